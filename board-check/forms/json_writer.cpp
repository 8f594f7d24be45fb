/*
 * Writes a document straight to the stream as the calls come, keeping only the nesting state in
 * Json. Keys, values and opening brackets go through one separator step, which decides from the
 * current depth's flags whether a comma is due. Callers must pair each begin with its end and
 * follow each key with one value; asserts check the nesting and the keys, and NDEBUG removes them.
 */
#include "json_writer.h"

#include <cassert>
#include <cstring>

#include "report_format.h"
#include "utf8.h"

namespace json {

namespace {

using report_format::put;
using report_format::putChar;

// Before every value and key: ", " after an earlier member, nothing after a
// key or for the first.
void separate(Json &json) {
    // The key has already placed the comma and counted the member, so its value only clears the
    // flag.
    if (json.afterKey) {
        json.afterKey = false;
        return;
    }
    auto &has = json.hasMember[static_cast<std::size_t>(json.depth)];
    if (has) {
        put(json.out, ", ");
    }
    has = true;
}

void enter(Json &json, char bracket, char closing) {
    assert(json.depth < kMaxDepth && "a document nested deeper than kMaxDepth");
    // The separator belongs to the parent, so it comes before the depth grows.
    separate(json);
    putChar(json.out, bracket);
    ++json.depth;
    json.closing[static_cast<std::size_t>(json.depth)] = closing;
    // An earlier sibling at this depth may have left the flag true, which would put a comma before
    // the first member.
    json.hasMember[static_cast<std::size_t>(json.depth)] = false;
}

void leave(Json &json, char bracket) {
    assert(json.depth > 0 && json.closing[static_cast<std::size_t>(json.depth)] == bracket &&
           !json.afterKey && "an end that closes what was not opened, or a key without a value");
    // The parent's flag was set on entry, so the next sibling gets its comma with no work here.
    --json.depth;
    putChar(json.out, bracket);
}

}  // namespace

void beginObject(Json &json) { enter(json, '{', '}'); }
void endObject(Json &json) { leave(json, '}'); }
void beginArray(Json &json) { enter(json, '[', ']'); }
void endArray(Json &json) { leave(json, ']'); }

void key(Json &json, const char *name) {
    assert(json.depth > 0 && json.closing[static_cast<std::size_t>(json.depth)] == '}' &&
           !json.afterKey && "a key outside an object, or after another key");
    separate(json);
    putChar(json.out, '"');
    put(json.out, name);
    put(json.out, "\": ");
    json.afterKey = true;
}

void literal(Json &json, const char *text) {
    separate(json);
    put(json.out, text);
}

// The cast picks the long overload; without it this function would call itself without end.
void number(Json &json, int value) { number(json, static_cast<long>(value)); }

void number(Json &json, long value) {
    separate(json);
    report_format::putLong(json.out, value);
}

void number(Json &json, unsigned long value) {
    separate(json);
    report_format::putUnsigned(json.out, value);
}

void boolean(Json &json, bool value) { literal(json, value ? "true" : "false"); }

void string(Json &json, const char *text, std::size_t length) {
    separate(json);
    putString(json.out, text, length);
}

void putString(std::FILE *out, const char *text, std::size_t length) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    putChar(out, '"');
    std::size_t i = 0;
    while (i < length) {
        const unsigned char byte = bytes[i];
        // Passing the bytes that remain bounds the sequence by the text's end.
        const std::size_t sequence = utf8::sequenceLength(&bytes[i], length - i);
        if (sequence == 0) {
            put(out, "\\ufffd");
            // Moves on one byte only, so valid text right after a bad byte is kept, and two bad
            // bytes in a row give two replacements.
            ++i;
            continue;
        }
        if (sequence > 1) {
            static_cast<void>(std::fwrite(&bytes[i], 1, sequence, out));
        } else if (byte == '"' || byte == '\\') {
            putChar(out, '\\');
            putChar(out, static_cast<char>(byte));
        } else if (byte == '\n') {
            put(out, "\\n");
        } else if (byte == '\r') {
            put(out, "\\r");
        } else if (byte == '\t') {
            put(out, "\\t");
        } else if (byte < 0x20 || byte == 0x7F) {
            static_cast<void>(std::fprintf(out, "\\u%04x", static_cast<unsigned int>(byte)));
        } else {
            putChar(out, static_cast<char>(byte));
        }
        i += sequence;
    }
    putChar(out, '"');
}

void string(Json &json, const char *text) { string(json, text, std::strlen(text)); }

// Without this overload a string would convert to bool and be written as true.
void field(Json &json, const char *name, const char *text) {
    key(json, name);
    string(json, text);
}

void field(Json &json, const char *name, int value) {
    key(json, name);
    number(json, value);
}

void field(Json &json, const char *name, long value) {
    key(json, name);
    number(json, value);
}

void field(Json &json, const char *name, unsigned long value) {
    key(json, name);
    number(json, value);
}

void field(Json &json, const char *name, bool value) {
    key(json, name);
    boolean(json, value);
}

}  // namespace json
