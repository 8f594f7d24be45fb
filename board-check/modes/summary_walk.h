// The walk from a parsed line to a Record, written once for both JSON
// libraries: each reader gives it an access struct J with
//   J::Value                       a parsed value, passed by const reference
//   J::string(v, std::string_view&), J::integer(v, std::int64_t&),
//   J::number(v, double&), J::boolean(v, bool&), J::null(v)
//                                  true when v is that type, with its value
//   J::members(v, f), J::elements(v, f)
//                                  f(key, value) or f(value) for each in
//                                  order; false when v is no object (no
//                                  array), or at once when f returns false
// so that both builds read a line the same way.
#ifndef BOARD_CHECK_SUMMARY_WALK_H
#define BOARD_CHECK_SUMMARY_WALK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "summary_record.h"

namespace summary::walk {

// Back to its defaults, but for the arrays that the counts cover: a line is
// read in a fraction of the time that setting them all would take.
inline void clear(RecordCheck &check) {
    // Slots of `faults` from faultCount on may still hold an earlier line's values, so go by the
    // count. check() resets a slot just before it fills it.
    check.name = {};
    check.result = Result::NotRun;
    check.stopped = false;
    check.hasDuration = false;
    check.durationS = 0.0;
    check.faultCount = 0;
}

// Done before the walk, since a member that the line lacks is never assigned: without this, a
// Record used again would keep the last line's serial or station.
inline void clear(Record &record) {
    record.format = 0;
    record.hasStarted = false;
    record.started = 0;
    record.hasSerial = false;
    record.serial = {};
    record.hasStation = false;
    record.station = {};
    record.hasOperator = false;
    record.operatorName = {};
    record.mode = {};
    record.result = Result::Pass;
    record.refused = false;
    record.hasDuration = false;
    record.durationS = 0.0;
    record.checkCount = 0;
}

// A null counts as absent and is good. Any other value must be a string; if it is not, `has` is
// true although `text` was not read, but the caller then refuses the line.
template <typename J>
bool optionalText(const typename J::Value &value, bool &has, std::string_view &text) {
    has = !J::null(value);
    return !has || J::string(value, text);
}

// A string that is no result's name fails just as a value of another type does.
template <typename J>
bool result(const typename J::Value &value, Result &into) {
    std::string_view name;
    return J::string(value, name) && resultFromName(name, into);
}

// Wire or channel numbers into a mask.
template <typename J>
bool numbers(const typename J::Value &value, std::uint32_t &mask) {
    // Adds to `mask`, so the caller clears it first: [0, 3] gives 1 | 8 = 9, and a repeated number
    // changes nothing. The upper limit of 31 also keeps the shift within the mask's 32 bits.
    return J::elements(value, [&](const typename J::Value &element) {
        std::int64_t n = 0;
        if (!J::integer(element, n) || n < 0 || n > kMaxWire) {
            return false;
        }
        mask |= 1U << static_cast<unsigned>(n);
        return true;
    });
}

// A cause that is not in the list is passed over, but one that is not a string fails the fault.
// ["wire-open", "no-cable"] gives 4 | 32 = 36.
template <typename J>
bool causes(const typename J::Value &value, std::uint32_t &bits) {
    return J::elements(value, [&](const typename J::Value &element) {
        std::string_view name;
        if (!J::string(element, name)) {
            return false;
        }
        bits |= causeBit(name);
        return true;
    });
}

// Declared ahead because fault() and alternatives() call each other.
template <typename J>
bool fault(const typename J::Value &value, RecordFault &into, int depth);

// An ambiguous result's alternatives: the wires of every fault of each.
template <typename J>
bool alternatives(const typename J::Value &value, std::uint32_t &wires, int depth) {
    // An array of arrays: each alternative is itself a list of faults. Only their wires are kept,
    // so alternatives with wires [1] and [2, 3] give 2 | 12 = 14; kinds, channels and causes are
    // read for their form and dropped.
    return J::elements(value, [&](const typename J::Value &alternative) {
        return J::elements(alternative, [&](const typename J::Value &one) {
            RecordFault inner;
            // A check's own fault has depth 0 and those in its alternatives have 1. An entry in
            // the alternatives of one of these is refused, so nesting in a line cannot drive the
            // recursion deeper.
            if (depth > 0 || !fault<J>(one, inner, depth + 1)) {
                return false;
            }
            wires |= inner.wires;
            return true;
        });
    });
}

template <typename J>
bool fault(const typename J::Value &value, RecordFault &into, int depth) {
    bool hasKind = false;
    const bool object = J::members(value, [&](std::string_view key, const typename J::Value &v) {
        if (key == "kind") {
            hasKind = J::string(v, into.kind);
            return hasKind;
        }
        if (key == "wires") {
            into.wires = 0;
            return numbers<J>(v, into.wires);
        }
        if (key == "channel") {
            // Held to the same range as a wire. A fault without this member keeps -1, but a null
            // here is an error.
            std::int64_t n = 0;
            if (!J::integer(v, n) || n < 0 || n > kMaxWire) {
                return false;
            }
            into.channel = static_cast<int>(n);
            return true;
        }
        if (key == "causes") {
            into.causes = 0;
            return causes<J>(v, into.causes);
        }
        if (key == "alternatives") {
            return alternatives<J>(v, into.wires, depth);
        }
        // Members not named above are accepted unread, so a record may carry more than the summary
        // uses.
        return true;
    });
    // The kind is the one member a fault must have; the others keep their defaults when absent.
    return object && hasKind;
}

template <typename J>
bool check(const typename J::Value &value, RecordCheck &into, Why &why) {
    bool hasName = false;
    bool hasResult = false;
    bool hasFaults = false;
    // The callback can only answer true or false, so the key it refused is kept here for the
    // message. The walk stops at the first bad member, so there is at most one.
    std::string_view failed;
    const bool object = J::members(value, [&](std::string_view key, const typename J::Value &v) {
        bool good = true;
        if (key == "name") {
            // Sets both at once: `good` decides whether the walk goes on, and hasName is looked at
            // after it.
            good = hasName = J::string(v, into.name);
        } else if (key == "result") {
            good = hasResult = result<J>(v, into.result);
        } else if (key == "stopped") {
            good = J::boolean(v, into.stopped);
        } else if (key == "duration_s") {
            // Null means that no duration is known, as does leaving the member out.
            into.hasDuration = !J::null(v);
            good = !into.hasDuration || J::number(v, into.durationS);
        } else if (key == "faults") {
            into.faultCount = 0;
            good = hasFaults = J::elements(v, [&](const typename J::Value &one) {
                // Fault 65 makes the whole line bad, with "faults" as the member named; the list
                // is not cut short to fit.
                if (into.faultCount == kMaxCheckFaults) {
                    return false;
                }
                RecordFault &next = into.faults[static_cast<std::size_t>(into.faultCount)];
                next = RecordFault{};
                ++into.faultCount;
                return fault<J>(one, next, 0);
            });
        }
        if (!good) {
            failed = key;
        }
        return good;
    });
    // No key was refused, yet the walk failed: the element of "checks" is not an object.
    if (!object && failed.empty()) {
        sayMember(why, "bad", "checks");
        return false;
    }
    if (!failed.empty()) {
        sayMember(why, "bad check's", failed);
        return false;
    }
    // Of several missing members only the first in this order is named. An empty list of faults
    // counts as present.
    const char *missing = !hasName     ? "name"
                          : !hasResult ? "result"
                          : !hasFaults ? "faults"
                                       : nullptr;
    if (missing != nullptr) {
        sayMember(why, "no check's", missing);
        return false;
    }
    return true;
}

// The whole line, parsed, into `record`.
template <typename J>
bool record(const typename J::Value &value, Record &into, Why &why) {
    clear(into);
    bool hasFormat = false;
    std::int64_t format = 0;
    bool hasResult = false;
    bool hasChecks = false;
    // Kept out of the Record: it only decides `refused`, once the walk is over.
    std::string_view error;
    bool hasError = false;
    std::string_view failed;  // the member that was wrong
    const bool object = J::members(value, [&](std::string_view key, const typename J::Value &v) {
        bool good = true;
        if (key == "format") {
            good = hasFormat = J::integer(v, format);
            // An integer outside 1 to 3 becomes 0 and does not stop the walk. With format 4,
            // `format` keeps the 4 for the message below, while a format that is no integer fails
            // at once as a bad member.
            into.format = format >= 1 && format <= 3 ? static_cast<int>(format) : 0;
        } else if (key == "started") {
            std::string_view text;
            into.hasStarted = !J::null(v);
            // Null leaves the start unknown, but a text that is no time makes the line bad.
            good = !into.hasStarted || (J::string(v, text) && parseStarted(text, into.started));
        } else if (key == "serial") {
            good = optionalText<J>(v, into.hasSerial, into.serial);
        } else if (key == "station") {
            good = optionalText<J>(v, into.hasStation, into.station);
        } else if (key == "operator") {
            good = optionalText<J>(v, into.hasOperator, into.operatorName);
        } else if (key == "mode") {
            good = J::string(v, into.mode);
        } else if (key == "result") {
            good = hasResult = result<J>(v, into.result);
        } else if (key == "error") {
            good = optionalText<J>(v, hasError, error);
        } else if (key == "duration_s") {
            into.hasDuration = !J::null(v);
            good = !into.hasDuration || J::number(v, into.durationS);
        } else if (key == "checks") {
            into.checkCount = 0;
            good = J::elements(v, [&](const typename J::Value &one) {
                // A ninth check fails the array without setting `why`; the general reason is
                // filled in after the walk.
                if (into.checkCount == kMaxRecordChecks) {
                    return false;
                }
                RecordCheck &next = into.checks[static_cast<std::size_t>(into.checkCount)];
                clear(next);
                ++into.checkCount;
                return check<J>(one, next, why);
            });
            // An empty array is enough: a record may have no checks.
            hasChecks = good;
            if (!good) {
                // Leaves early, with `why` perhaps already set by check(), which names the member
                // at fault more closely than "checks" would.
                failed = "checks";
                return false;
            }
        }
        if (!good) {
            failed = key;
        }
        return good;
    });
    // As in check(), a failed walk with no key kept means that the value was no object.
    if (!object && failed.empty()) {
        say(why, "not a record: no JSON object");
        return false;
    }
    // Tested ahead of the bad member: a record of another format may well have members of another
    // form, and the format is then the better reason. This works only if "format" was met before
    // the walk stopped.
    if (hasFormat && into.format == 0) {
        static_cast<void>(std::snprintf(why.data(), why.size(), "format %lld is not known",
                                        static_cast<long long>(format)));
        return false;
    }
    if (failed == "checks") {
        // Needs `why` to be empty at the start, which readLine sees to. It is still empty here
        // when "checks" is no array or holds too many; otherwise check() has given the reason.
        if (why[0] == '\0') {
            sayMember(why, "bad", "checks");
        }
        return false;
    }
    if (!failed.empty()) {
        sayMember(why, "bad", failed);
        return false;
    }
    // From here on the walk reached the end and what it read was good; only members that were
    // never met can still make the line bad.
    if (!hasFormat) {
        sayMember(why, "no", "format");
        return false;
    }
    if (!hasResult) {
        sayMember(why, "no", "result");
        return false;
    }
    if (!hasChecks) {
        sayMember(why, "no", "checks");
        return false;
    }
    // Decided last because "error" may come anywhere in the line. A null or absent error is no
    // refusal.
    into.refused = hasError && isRefusal(error);
    return true;
}

}  // namespace summary::walk

#endif  // BOARD_CHECK_SUMMARY_WALK_H
