// A JSON writer that places its own separators: a document on one line,
// ", " between members and ": " after keys, strings escaped to valid JSON
// and valid UTF-8. It asserts its nesting: each end closes what the last
// begin opened, no deeper than kMaxDepth.
#ifndef BOARD_CHECK_JSON_WRITER_H
#define BOARD_CHECK_JSON_WRITER_H

#include <array>
#include <cstddef>
#include <cstdio>

namespace json {

// Deeper than any report nests (report, checks, a check, its faults, a
// fault, its alternatives, one of them, its faults, their wires).
constexpr int kMaxDepth = 12;

// Where the document is: what each open object or array closes with,
// whether it has a member yet, and whether a key waits for its value.
struct Json {
    std::FILE *out = nullptr;
    int depth = 0;
    std::array<char, kMaxDepth + 1> closing{};
    std::array<bool, kMaxDepth + 1> hasMember{};
    bool afterKey = false;
};

void beginObject(Json &json);
void endObject(Json &json);
void beginArray(Json &json);
void endArray(Json &json);

// Keys are the writer's own words, never outside text: written as they are.
void key(Json &json, const char *name);

// Values. A literal is written as it stands: a number's text, true, false
// or null. Strings are escaped; bytes that are no UTF-8 become U+FFFD.
void literal(Json &json, const char *text);
void number(Json &json, int value);
void number(Json &json, long value);
void number(Json &json, unsigned long value);
void boolean(Json &json, bool value);
void string(Json &json, const char *text, std::size_t length);
void string(Json &json, const char *text);

// A string's form alone, escaped as above, with no separator before it:
// for a document whose separators its writer places itself.
void putString(std::FILE *out, const char *text, std::size_t length);

// A key and its value.
void field(Json &json, const char *name, const char *text);
void field(Json &json, const char *name, int value);
void field(Json &json, const char *name, long value);
void field(Json &json, const char *name, unsigned long value);
void field(Json &json, const char *name, bool value);

}  // namespace json

#endif  // BOARD_CHECK_JSON_WRITER_H
