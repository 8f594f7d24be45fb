// What the XML and HTML forms share: text escaped for markup, attributes,
// and a check's sentences as every form says them.
#ifndef BOARD_CHECK_REPORT_MARKUP_H
#define BOARD_CHECK_REPORT_MARKUP_H

#include <algorithm>
#include <cstddef>

#include "report_format.h"
#include "shared_sentences.h"

namespace report_markup {

using report_format::Out;

// `length` bytes as markup text or an attribute value: the five specials as
// entities; tab, newline and carriage return as character references, so
// that an attribute keeps them; other control bytes and bytes that are no
// UTF-8, which XML cannot carry at all, as the text "\xNN".
inline void putEscaped(Out out, const char *text, std::size_t length) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (std::size_t i = 0; i < length;) {
        const std::size_t sequence = utf8::sequenceLength(&bytes[i], length - i);
        const unsigned char byte = bytes[i];
        // U+FFFE and U+FFFF are no XML characters either: EF BF BE/BF.
        const bool notXml =
            sequence == 3 && byte == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE;
        if (sequence == 0 || notXml ||
            (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')) {
            const std::size_t shown = sequence == 0 ? 1 : sequence;
            for (std::size_t k = 0; k < shown; ++k) {
                report_format::put(out, "\\x");
                report_format::putHexByte(out, bytes[i + k]);
            }
            i += shown;
            continue;
        }
        switch (byte) {
            case '&':
                report_format::put(out, "&amp;");
                break;
            case '<':
                report_format::put(out, "&lt;");
                break;
            case '>':
                report_format::put(out, "&gt;");
                break;
            case '"':
                report_format::put(out, "&quot;");
                break;
            case '\'':
                report_format::put(out, "&apos;");
                break;
            case '\t':
                report_format::put(out, "&#9;");
                break;
            case '\n':
                report_format::put(out, "&#10;");
                break;
            case '\r':
                report_format::put(out, "&#13;");
                break;
            default:
                report_format::putRaw(out, text + i, sequence);
                break;
        }
        i += sequence;
    }
}

inline void putEscaped(Out out, const char *text) { putEscaped(out, text, std::strlen(text)); }

template <std::size_t Size>
void putEscaped(Out out, const std::array<char, Size> &text) {
    const auto *end = std::find(text.begin(), text.end(), '\0');
    putEscaped(out, text.data(), static_cast<std::size_t>(end - text.begin()));
}

// ` name="value"`, the value escaped; the name is the writer's own word.
inline void putAttribute(Out out, const char *name, const char *value, std::size_t length) {
    report_format::putChar(out, ' ');
    report_format::put(out, name);
    report_format::put(out, "=\"");
    putEscaped(out, value, length);
    report_format::putChar(out, '"');
}

inline void putAttribute(Out out, const char *name, const char *value) {
    putAttribute(out, name, value, std::strlen(value));
}

template <std::size_t Size>
void putAttribute(Out out, const char *name, const std::array<char, Size> &value) {
    const auto *end = std::find(value.begin(), value.end(), '\0');
    putAttribute(out, name, value.data(), static_cast<std::size_t>(end - value.begin()));
}

// A check's sentences, one a line without an indent, and without the last
// line's end.
struct Sentences {
    report_format::Text lines;
    std::size_t firstLength = 0;  // the first line's
};

inline Sentences sentencesOf(const report::CheckResult &check, const report::Report &report) {
    Sentences sentences;
    report_format::Text &lines = sentences.lines;
    report::writeCheckSentences(lines, check, report, "");
    if (lines.length > 0 && lines.bytes[lines.length - 1] == '\n') {
        lines.bytes[--lines.length] = '\0';
    }
    const char *end = std::find(lines.bytes.data(), lines.bytes.data() + lines.length, '\n');
    sentences.firstLength = static_cast<std::size_t>(end - lines.bytes.data());
    return sentences;
}

}  // namespace report_markup

#endif  // BOARD_CHECK_REPORT_MARKUP_H
