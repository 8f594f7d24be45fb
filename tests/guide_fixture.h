// A guide's report built by hand, for the tests of its record forms: the
// digital check's final diagnosis (wire 3 stuck low, line A3 the cause
// left) after a step of each kind, one meter reading skipped; or a guide
// whose last answer fit nothing.
#ifndef GUIDE_FIXTURE_H
#define GUIDE_FIXTURE_H

#include <cstring>

#include "board_model.h"
#include "report.h"

// Builds the report field by field without running a check or a guide, so the fields that depend
// on each other (counts, causes, what is left) must be kept in step by hand.
inline report::Report guideReport(bool contradicted) {
    report::Report r;
    r.version = "1.0.0";
    r.startedMs = 1789043696678;  // 2026-09-10 12:34:56.678 UTC
    r.durationUs = 123456;
    r.simulated = true;
    r.passes = 1;
    r.guide = true;
    // Each length counts the terminating zero, 20 characters plus 1 here, so a changed text needs
    // its count changed too.
    std::memcpy(r.library.data(), "/path/to/libcbw32.so", 21);
    std::memcpy(r.station.data(), "bench-1", 8);
    std::memcpy(r.serial.data(), "SN-7", 5);
    r.result = report::Verdict::Fault;
    r.checkCount = 1;
    report::CheckResult &check = r.checks[0];
    check.check = report::Check::Digital;
    check.verdict = report::Verdict::Fault;
    check.calls = 40;
    check.passes = 1;
    check.durationUs = 40500;
    check.faultCount = 1;
    report::Fault &fault = check.faults[0];
    fault.kind = report::Kind::Wiring;
    fault.wiring.kind = digital::Kind::StuckLow;
    fault.wiring.direction = digital::Direction::Both;
    fault.wiring.wireCount = 1;
    fault.wiring.wires[0] = 3;
    fault.wiring.to[0] = 3;
    using report::GuideAnswer;
    using report::GuideStepKind;
    // Both endings start from this step. 0x08 is bit 3 alone: with the cable off B3 reads high and
    // A3 low, which leaves two causes. The -1 fields do not apply, as nothing is driven or
    // measured.
    const report::GuideEntry cableOff = {.step = GuideStepKind::CableOff,
                                         .port = -1,
                                         .driven = -1,
                                         .terminal = -1,
                                         .answer = GuideAnswer::None,
                                         .readA = 0x00,
                                         .readB = 0x08,
                                         .left = 2};
    if (contradicted) {
        // Both causes left fit A3 low with the cable off; the meter said high.
        fault.wiring.causes = digital::kLineAStuck | digital::kWireOpen;
        r.guideSteps[0] = cableOff;
        // 0x08 drives only A3 high, and terminal 3 is A3. The answer fits no cause, so none is
        // ruled out and 2 stay left.
        r.guideSteps[1] = {.step = GuideStepKind::Meter,
                           .port = digital::kPortA,
                           .driven = 0x08,
                           .terminal = 3,
                           .answer = GuideAnswer::High,
                           .readA = -1,
                           .readB = -1,
                           .left = 2};
        // Counts the entries filled above; it has to change with them.
        r.guideCount = 2;
        r.guideContradicted = true;
        return r;
    }
    // One cause bit, to agree with the 1 left after the last step.
    fault.wiring.causes = digital::kLineAStuck;
    r.guideSteps[0] = cableOff;
    // A skipped reading tells nothing, so the count left stays at 2.
    r.guideSteps[1] = {.step = GuideStepKind::Meter,
                       .port = digital::kPortA,
                       .driven = 0x08,
                       .terminal = 3,
                       .answer = GuideAnswer::Skipped,
                       .readA = -1,
                       .readB = -1,
                       .left = 2};
    // 0xF7 clears bit 3 alone, so port B drives B3 low and its other lines high. Terminals number
    // port B after the eight lines of port A, so 11 is 8 + 3, line B3.
    r.guideSteps[2] = {.step = GuideStepKind::Meter,
                       .port = digital::kPortB,
                       .driven = 0xF7,
                       .terminal = 11,
                       .answer = GuideAnswer::Low,
                       .readA = -1,
                       .readB = -1,
                       .left = 1};
    // Putting the cable back takes no reading, so both reads are -1 and 1 stays left.
    r.guideSteps[3] = {.step = GuideStepKind::CableBack,
                       .port = -1,
                       .driven = -1,
                       .terminal = -1,
                       .answer = GuideAnswer::None,
                       .readA = -1,
                       .readB = -1,
                       .left = 1};
    r.guideCount = 4;
    return r;
}

#endif  // GUIDE_FIXTURE_H
