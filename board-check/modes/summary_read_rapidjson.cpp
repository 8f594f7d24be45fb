// The Windows build's reader of a log line: RapidJSON, which builds from
// its headers alone with mingw, validating the whole line and its UTF-8.
// simdjson is faster but Debian builds it for Linux only.
#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "summary_record.h"
#include "summary_walk.h"

namespace summary {

namespace {

struct Rapidjson {
    using Value = rapidjson::Value;
    static bool string(const Value &v, std::string_view &text) {
        if (!v.IsString()) {
            return false;
        }
        text = std::string_view(v.GetString(), v.GetStringLength());
        return true;
    }
    static bool integer(const Value &v, std::int64_t &n) {
        if (!v.IsInt64()) {
            return false;
        }
        n = v.GetInt64();
        return true;
    }
    static bool number(const Value &v, double &n) {
        if (!v.IsNumber()) {
            return false;
        }
        n = v.GetDouble();
        return true;
    }
    static bool boolean(const Value &v, bool &b) {
        if (!v.IsBool()) {
            return false;
        }
        b = v.GetBool();
        return true;
    }
    static bool null(const Value &v) { return v.IsNull(); }
    template <typename F>
    static bool members(const Value &v, F f) {
        if (!v.IsObject()) {
            return false;
        }
        for (const auto &member : v.GetObject()) {
            if (!f(std::string_view(member.name.GetString(), member.name.GetStringLength()),
                   member.value)) {
                return false;
            }
        }
        return true;
    }
    template <typename F>
    static bool elements(const Value &v, F f) {
        if (!v.IsArray()) {
            return false;
        }
        for (const auto &element : v.GetArray()) {
            if (!f(element)) {
                return false;
            }
        }
        return true;
    }
};

// Iterative, so that a deeply nested line cannot use up the stack; in
// place, since the line is ours; its UTF-8 checked, as simdjson does.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag |
                                 rapidjson::kParseValidateEncodingFlag |
                                 rapidjson::kParseIterativeFlag;

}  // namespace

Line readLine(char *line, std::size_t length, Record &record, Why &why) {
    why[0] = '\0';
    const Line screened = screenLine(line, length, why);
    if (screened != Line::Record) {
        return screened;
    }
    line[length] = '\0';  // in the padding
    // A record's values fit here; a larger line takes more from the heap
    // for that line only.
    static std::array<char, 1 << 16> values;
    rapidjson::MemoryPoolAllocator<> allocator(values.data(), values.size());
    rapidjson::Document document(&allocator);
    document.ParseInsitu<kParseFlags>(line);
    if (document.HasParseError()) {
        say(why, "not JSON");
        return Line::Bad;
    }
    const rapidjson::Value &root = document;
    return walk::record<Rapidjson>(root, record, why) ? Line::Record : Line::Bad;
}

}  // namespace summary
