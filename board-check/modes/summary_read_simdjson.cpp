// The Linux build's reader of a log line: simdjson's DOM parser, which
// validates the whole line, at about 20 times jq's speed (scripts/bench).
#include <simdjson.h>

#include <cstdint>
#include <string_view>

#include "summary_record.h"
#include "summary_walk.h"

namespace summary {

namespace {

// readLine tells the parser not to make a padded copy, so it may read up to SIMDJSON_PADDING bytes
// past the line's end. A library that needs more than the 64 bytes promised in kLinePadding stops
// the build here.
static_assert(simdjson::SIMDJSON_PADDING <= kLinePadding);

struct Simdjson {
    using Value = simdjson::dom::element;
    static bool string(const Value &v, std::string_view &text) {
        return v.get_string().get(text) == simdjson::SUCCESS;
    }
    // A number written with a fraction or an exponent is a double to simdjson, so 3 is read and
    // 3.0 is refused, as is one beyond 64 signed bits.
    static bool integer(const Value &v, std::int64_t &n) {
        return v.get_int64().get(n) == simdjson::SUCCESS;
    }
    // Whole numbers pass here too: 2 is read as 2.0.
    static bool number(const Value &v, double &n) {
        return v.get_double().get(n) == simdjson::SUCCESS;
    }
    static bool boolean(const Value &v, bool &b) {
        return v.get_bool().get(b) == simdjson::SUCCESS;
    }
    static bool null(const Value &v) { return v.is_null(); }
    template <typename F>
    static bool members(const Value &v, F f) {
        simdjson::dom::object object;
        if (v.get_object().get(object) != simdjson::SUCCESS) {
            return false;
        }
        // Members come in the line's order, and a repeated key is visited again, so the walk sees
        // both values.
        for (const simdjson::dom::key_value_pair member : object) {
            if (!f(member.key, member.value)) {
                return false;
            }
        }
        return true;
    }
    template <typename F>
    static bool elements(const Value &v, F f) {
        simdjson::dom::array array;
        if (v.get_array().get(array) != simdjson::SUCCESS) {
            return false;
        }
        for (const simdjson::dom::element element : array) {
            if (!f(element)) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

Line readLine(char *line, std::size_t length, Record &record, Why &why) {
    why[0] = '\0';
    // A line turned away here or by the parser leaves `record` untouched, still holding what it
    // held before the call.
    const Line screened = screenLine(line, length, why);
    if (screened != Line::Record) {
        return screened;
    }
    // One parser for the program's life: it keeps its buffers between lines.
    static simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The false means that the line is not copied to add padding: the bytes after `length` must be
    // the caller's and readable.
    if (parser.parse(reinterpret_cast<const std::uint8_t *>(line), length, false).get(root) !=
        simdjson::SUCCESS) {
        say(why, "not JSON");
        return Line::Bad;
    }
    return walk::record<Simdjson>(root, record, why) ? Line::Record : Line::Bad;
}

}  // namespace summary
