#include "runner.h"

#include <cmath>

#include "checks.h"
#include "verdicts.h"

namespace runner {

namespace {

constexpr int kSignalBase = 128;
constexpr int kFaultStatus = 3;

bool sameWiring(const digital::Fault &a, const digital::Fault &b) {
    return a.kind == b.kind && a.direction == b.direction && a.wireCount == b.wireCount &&
           a.wires == b.wires && a.to == b.to;
}

// The same fault seen again, in another pass.
bool sameFault(const report::Fault &a, const report::Fault &b) {
    if (a.kind != b.kind) {
        return false;
    }
    if (a.kind == report::Kind::Wiring) {
        return sameWiring(a.wiring, b.wiring);
    }
    return a.channel == b.channel;
}

// Adds one pass's fault: a new one, or one more pass for one already seen,
// which keeps its first values but the largest analog error.
void addFault(report::CheckResult &result, const report::Fault &fault) {
    for (int i = 0; i < result.faultCount; ++i) {
        report::Fault &seen = result.faults[static_cast<std::size_t>(i)];
        if (sameFault(seen, fault)) {
            ++seen.passes;
            if (std::fabs(fault.errorMv) > std::fabs(seen.errorMv)) {
                seen.errorMv = fault.errorMv;
            }
            return;
        }
    }
    if (result.faultCount < report::kMaxFaults) {
        result.faults[static_cast<std::size_t>(result.faultCount++)] = fault;
        result.faults[static_cast<std::size_t>(result.faultCount - 1)].passes = 1;
    }
}

bool touchesWire0(const report::Fault &fault) {
    if (fault.kind != report::Kind::Wiring) {
        return false;
    }
    for (int i = 0; i < fault.wiring.wireCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (fault.wiring.wires[index] == 0 ||
            (fault.wiring.kind == digital::Kind::Crossed && fault.wiring.to[index] == 0)) {
            return true;
        }
    }
    return false;
}

// One pass of one check. Returns false when the run must stop.
bool runOnce(checks::Session &session, report::CheckResult &result, int pass, double toleranceMv) {
    const long before = session.calls;
    checks::Outcome outcome = checks::Outcome::Done;
    switch (result.check) {
        case report::Check::Digital: {
            digital::Readings aToB{};
            digital::Readings bToA{};
            outcome = checks::digital(session, aToB, bToA);
            if (outcome == checks::Outcome::Done) {
                const digital::Diagnosis diagnosis = digital::diagnose(aToB, bToA);
                result.nothingDriven =
                    diagnosis.nothingDriven && (pass == 0 || result.nothingDriven);
                for (int i = 0; i < diagnosis.faultCount; ++i) {
                    report::Fault fault;
                    fault.wiring = diagnosis.faults[static_cast<std::size_t>(i)];
                    addFault(result, fault);
                }
            }
            break;
        }
        case report::Check::Counter: {
            verdicts::CounterReadings read;
            outcome = checks::counter(session, read);
            if (outcome == checks::Outcome::Done) {
                std::array<report::Fault, 2> faults{};
                const int count = verdicts::counterFaults(read, faults);
                for (int i = 0; i < count; ++i) {
                    addFault(result, faults[static_cast<std::size_t>(i)]);
                }
            }
            break;
        }
        case report::Check::Analog: {
            verdicts::AnalogReadings read{};
            outcome = checks::analog(session, read);
            if (outcome == checks::Outcome::Done) {
                const verdicts::AnalogVerdict verdict = verdicts::analogVerdict(read, toleranceMv);
                for (std::size_t channel = 0; channel < verdict.worstErrorMv.size(); ++channel) {
                    if (std::fabs(verdict.worstErrorMv[channel]) >
                        std::fabs(result.worstErrorMv[channel])) {
                        result.worstErrorMv[channel] = verdict.worstErrorMv[channel];
                    }
                }
                for (int i = 0; i < verdict.faultCount; ++i) {
                    addFault(result, verdict.faults[static_cast<std::size_t>(i)]);
                }
            }
            break;
        }
    }
    result.calls += session.calls - before;
    if (outcome == checks::Outcome::Done) {
        ++result.passes;
    }
    if (outcome == checks::Outcome::Failed) {
        result.verdict = report::Verdict::Error;
        result.status = session.status;
    }
    return outcome == checks::Outcome::Done;
}

}  // namespace

Ending run(const command_line::Options &options, report::Report &report) {
    report.board = options.board;
    report.repeat = options.repeat;
    report.toleranceMv = options.toleranceMv;
    report.checkCount = 0;

    checks::Session session;
    session.board = options.board;
    bool going = checks::stopRequest.load() == 0;
    for (int pass = 0; going && pass < options.repeat; ++pass) {
        int slot = 0;
        for (int check = 0; going && check < report::kChecks; ++check) {
            if (!options.checks[static_cast<std::size_t>(check)]) {
                continue;
            }
            report::CheckResult &result = report.checks[static_cast<std::size_t>(slot++)];
            if (pass == 0) {
                result = report::CheckResult{};
                result.check = static_cast<report::Check>(check);
                report.checkCount = slot;
            }
            going = runOnce(session, result, pass, options.toleranceMv) &&
                    checks::stopRequest.load() == 0;
        }
    }

    bool wire0Faulty = false;
    for (int i = 0; i < report.checkCount; ++i) {
        const report::CheckResult &result = report.checks[static_cast<std::size_t>(i)];
        for (int f = 0; result.check == report::Check::Digital && f < result.faultCount; ++f) {
            wire0Faulty = wire0Faulty || touchesWire0(result.faults[static_cast<std::size_t>(f)]);
        }
    }
    report.result = report::Verdict::Pass;
    for (int i = 0; i < report.checkCount; ++i) {
        report::CheckResult &result = report.checks[static_cast<std::size_t>(i)];
        result.dependsOnFaultyWire0 = result.check == report::Check::Counter && wire0Faulty;
        if (result.verdict != report::Verdict::Error && result.faultCount > 0) {
            result.verdict = report::Verdict::Fault;
        }
        if (result.verdict == report::Verdict::Error ||
            (result.verdict == report::Verdict::Fault && report.result == report::Verdict::Pass)) {
            report.result = result.verdict;
        }
    }
    return {checks::stopRequest.load(), session.mayHaveDriven, session.restoreFailed};
}

int exitStatus(const report::Report &report, const Ending &ending) {
    if (ending.restoreFailed && ending.mayHaveDriven) {
        return 1;
    }
    if (ending.stopSignal != 0) {
        return kSignalBase + ending.stopSignal;
    }
    switch (report.result) {
        case report::Verdict::Pass:
            return 0;
        case report::Verdict::Fault:
            return kFaultStatus;
        case report::Verdict::Error:
            break;
    }
    return 1;
}

}  // namespace runner
