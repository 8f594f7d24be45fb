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

}  // namespace report

#endif  // BOARD_CHECK_NAMES_H
