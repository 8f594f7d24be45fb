// What both readers of a record share: the names and the forms of its
// values.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dates.h"
#include "summary_record.h"

namespace summary {

namespace {

// In the order of enum Result, because resultFromName casts the position: "stopped" is at 3, which
// is Result::Stopped. A new result needs its place in both.
constexpr std::array<std::string_view, 6> kResultNames = {"pass",    "fault",   "error",
                                                          "stopped", "not-run", "running"};

}  // namespace

// An unlisted name leaves `result` as it was.
bool resultFromName(std::string_view name, Result &result) {
    const auto *found = std::find(kResultNames.begin(), kResultNames.end(), name);
    if (found == kResultNames.end()) {
        return false;
    }
    result = static_cast<Result>(found - kResultNames.begin());
    return true;
}

bool parseStarted(std::string_view text, std::int64_t &seconds) {
    return dates::parseStarted(text, seconds);
}

// The position in kCauseNames is the bit: "wire-open" is at 2 and gives 4. An unlisted name gives
// 0, which adds nothing to a mask.
std::uint32_t causeBit(std::string_view name) {
    const auto *found = std::find(kCauseNames.begin(), kCauseNames.end(), name);
    return found == kCauseNames.end() ? 0U
                                      : 1U << static_cast<unsigned>(found - kCauseNames.begin());
}

// "board " is six characters; a shorter text is compared as it is and fails. The board's number
// and the process are not looked at.
bool isRefusal(std::string_view error) {
    return error.substr(0, 6) == "board " &&
           error.find(" is in use by another program") != std::string_view::npos;
}

void say(Why &why, const char *text) {
    static_cast<void>(std::snprintf(why.data(), why.size(), "%s", text));
}

// The member is a view with no NUL to end it, so its length must be given. At most 40 bytes are
// shown, which leaves room for the closing quote in the 96 of Why.
void sayMember(Why &why, const char *what, std::string_view member) {
    static_cast<void>(std::snprintf(why.data(), why.size(), "not a record: %s \"%.*s\"", what,
                                    static_cast<int>(std::min<std::size_t>(member.size(), 40)),
                                    member.data()));
}

// What both readers do before their library sees the line.
Line screenLine(const char *line, std::size_t length, Why &why) {
    // An empty line is blank too, since all_of holds for no characters; '\r' covers what a CRLF
    // line end leaves behind.
    const bool blank =
        std::all_of(line, line + length, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    if (blank) {
        return Line::Blank;
    }
    // A NUL would end RapidJSON's text early and not simdjson's.
    if (std::memchr(line, '\0', length) != nullptr) {
        say(why, "not JSON");
        return Line::Bad;
    }
    return Line::Record;
}

}  // namespace summary
