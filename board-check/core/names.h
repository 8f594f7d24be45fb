// The names a report gives its parts, written once: the command line reads
// the checks' names, and every form of the report writes them.
#ifndef BOARD_CHECK_NAMES_H
#define BOARD_CHECK_NAMES_H

#include "report.h"

namespace report {

// A check's name, as the command line, the usage and the reports write it.
constexpr const char *checkName(Check check) {
    switch (check) {
        case Check::Digital:
            return "digital";
        case Check::Counter:
            return "counter";
        case Check::Analog:
            return "analog";
    }
    return "unknown";
}

// The names every record form gives: "pass" in JSON, HTML classes; "PASS" for
// a person.
constexpr const char *verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return "pass";
        case Verdict::Fault:
            return "fault";
        case Verdict::Error:
            return "error";
        case Verdict::Stopped:
            return "stopped";
        case Verdict::NotRun:
            return "not-run";
    }
    return "error";
}

constexpr const char *verdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return "PASS";
        case Verdict::Fault:
            return "FAULT";
        case Verdict::Error:
            return "ERROR";
        case Verdict::Stopped:
            return "STOPPED";
        case Verdict::NotRun:
            return "NOT RUN";
    }
    return "ERROR";
}

// A wiring fault's kind as the JSON names it, and the HTML marks a wire.
constexpr const char *wiringKindName(digital::Kind kind) {
    switch (kind) {
        case digital::Kind::StuckLow:
            return "stuck-low";
        case digital::Kind::StuckHigh:
            return "stuck-high";
        case digital::Kind::Short:
            return "short";
        case digital::Kind::Swap:
            return "swap";
        case digital::Kind::Crossed:
            return "crossed";
        case digital::Kind::Reversed:
            return "reversed";
        case digital::Kind::Open:
            return "open";
        case digital::Kind::NoDrive:
            return "no-drive";
        case digital::Kind::ReadsLow:
            return "reads-low";
        case digital::Kind::ReadsHigh:
            return "reads-high";
        case digital::Kind::NothingDriven:
            return "nothing-driven";
        case digital::Kind::PortConstant:
            return "port-constant";
        case digital::Kind::PortHeld:
            return "port-held";
    }
    return "stuck-low";
}

// A fault's kind as the JSON names it; a Wiring fault is named by its
// wiring kind instead.
constexpr const char *kindName(Kind kind) {
    switch (kind) {
        case Kind::Wiring:
            return "wiring";
        case Kind::WiringAmbiguous:
            return "ambiguous";
        case Kind::WiringUnexplained:
            return "unexplained";
        case Kind::Intermittent:
            return "intermittent";
        case Kind::CounterMiscount:
            return "counter-miscount";
        case Kind::CounterNoClear:
            return "counter-no-clear";
        case Kind::AnalogCrossed:
            return "analog-crossed";
        case Kind::AnalogOpen:
            return "analog-open";
        case Kind::AnalogError:
            return "analog-error";
        case Kind::AnalogOutOfRange:
            return "analog-out-of-range";
    }
    return "wiring";
}

}  // namespace report

#endif  // BOARD_CHECK_NAMES_H
