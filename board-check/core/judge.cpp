/*
 * Gathers the readings of repeated passes of a board check and turns them into faults and
 * verdicts. Each finished pass is stamped with the time last given to passTime() and counted.
 * Counter and analog faults are merged into the check at once, while digital passes only store
 * readings and per-wire tallies. Digital faults are worked out from those at the end, when
 * conclude() or concludeNarrowed() also settles the verdicts. Both may run again on the same
 * report, because the digital fault list is rebuilt from the stored readings.
 */
#include "judge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "bits.h"

namespace judge {

namespace {

// A negative index would wrap to a huge one, so callers pass only counts and indexes from zero up.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

using bits::has;

// Bit n: line n read differently in the two sets of readings, at some
// pattern of either direction.
unsigned differingWires(const digital::Readings &aToB, const digital::Readings &bToA,
                        const digital::Readings &otherAToB, const digital::Readings &otherBToA) {
    // XOR leaves a bit set where two readings disagree, and OR keeps it over all patterns. If one
    // pattern reads 0x05 in one set and 0x01 in the other, bit 2 is set and stays set, however
    // well the other patterns agree.
    unsigned differ = 0;
    for (int p = 0; p < digital::kPatterns; ++p) {
        differ |= static_cast<unsigned>(aToB[at(p)] ^ otherAToB[at(p)]) |
                  static_cast<unsigned>(bToA[at(p)] ^ otherBToA[at(p)]);
    }
    return differ;
}

// With `crossingsToo`, a crossed fault also counts when wire 0 is where one of its wires ends up,
// not only where one starts.
bool touchesWire0(const digital::Fault &fault, bool crossingsToo) {
    for (int i = 0; i < fault.wireCount; ++i) {
        if (fault.wires[at(i)] == 0 ||
            (crossingsToo && fault.kind == digital::Kind::Crossed && fault.to[at(i)] == 0)) {
            return true;
        }
    }
    return false;
}

// Feeds the counter check's dependsOnFaultyWire0. `diagnosis` must be the one the fault was judged
// from, since `fault.group` is looked up in it.
bool touchesWire0(const report::Fault &fault, const digital::Diagnosis &diagnosis) {
    switch (fault.kind) {
        case report::Kind::Wiring:
            return touchesWire0(fault.wiring, true);
        case report::Kind::Intermittent:
            return touchesWire0(fault.wiring, false);
        case report::Kind::WiringAmbiguous: {
            // Faulty when it read wrong, or when every explanation has it.
            const int count = digital::choiceCount(diagnosis, fault.group);
            // Starts false when there are no choices, as a loop over nothing would otherwise claim
            // that every explanation has wire 0.
            bool always = count > 0;
            for (int a = 0; a < count; ++a) {
                const digital::Explanation e = digital::choiceOf(diagnosis, fault.group, a);
                bool here = false;
                for (int i = 0; i < e.faultCount; ++i) {
                    here = here || touchesWire0(e.faults[at(i)], true);
                }
                always = always && here;
            }
            // The misreading counts only when wire 0 belongs to this group; otherwise a wire 0
            // fault reported elsewhere would be pinned on this one too.
            const bool mine = has(digital::choiceWires(diagnosis, fault.group), 0);
            return always || (mine && (digital::misread(diagnosis.aToB, 0) != 0 ||
                                       digital::misread(diagnosis.bToA, 0) != 0));
        }
        // With no explanation there are no named wires to look at, so the raw readings of wire 0
        // decide.
        case report::Kind::WiringUnexplained:
            return digital::misread(diagnosis.aToB, 0) != 0 ||
                   digital::misread(diagnosis.bToA, 0) != 0;
        case report::Kind::CounterMiscount:
        case report::Kind::CounterNoClear:
        case report::Kind::AnalogCrossed:
        case report::Kind::AnalogOpen:
        case report::Kind::AnalogError:
        case report::Kind::AnalogOutOfRange:
            break;
    }
    return false;
}

// Once kMaxFaults are held, further faults are left out and the count stays at the limit.
void addJudged(report::CheckResult &check, const report::Fault &fault) {
    if (check.faultCount < report::kMaxFaults) {
        check.faults[at(check.faultCount++)] = fault;
    }
}

// The steady wires, those that read alike in every pass, are diagnosed from
// the first pass's readings; the wires whose readings changed are one
// intermittent fault, never the fault some pass happened to look like.
// `given`: the diagnosis to judge by in place of the readings' own.
void judgeDigital(report::CheckResult &check, const digital::Diagnosis *given) {
    // Clearing first lets a check be judged a second time, by a narrowed diagnosis, without its
    // old faults piling up under the new ones.
    check.faultCount = 0;
    check.nothingDriven = false;
    check.diagnosis = digital::Diagnosis{};
    if (check.readingSetCount == 0) {
        return;
    }
    // Sets are appended in order of arrival, so the first entry is always the first pass's.
    const report::DigitalReadings &first = check.readings[0];
    const unsigned changing = check.changingWires;
    // The changing wires are left out: no explanation is made to fit them.
    check.diagnosis =
        given != nullptr ? *given : digital::diagnose(first.aToB, first.bToA, first.idle, changing);
    const digital::Diagnosis &diagnosis = check.diagnosis;
    // A steady fault was there in every pass, so it takes the check's whole count and span. With
    // its passes equal to the check's, concludeBy() does not mark it intermittent.
    const auto seen = [&check](report::Fault fault) {
        fault.passes = check.passes;
        fault.firstSeenMs = check.firstPassMs;
        fault.lastSeenMs = check.lastPassMs;
        return fault;
    };
    const auto named = [&](const digital::Fault &wiring) {
        report::Fault fault;
        fault.wiring = wiring;
        // Claimed only when no wire changed: a wire that read differently in some pass speaks
        // against a board on which nothing is driven.
        check.nothingDriven =
            check.nothingDriven || (changing == 0 && wiring.kind == digital::Kind::NothingDriven);
        addJudged(check, seen(fault));
    };
    const auto ambiguous = [&](int group) {
        report::Fault fault;
        fault.kind = report::Kind::WiringAmbiguous;
        fault.group = group;
        const unsigned wires = digital::choiceWires(diagnosis, group);
        for (int n = 0; n < digital::kWires; ++n) {
            if (has(wires, n)) {
                fault.wiring.wires[at(fault.wiring.wireCount++)] = n;
            }
        }
        fault.alternatives = digital::choiceCount(diagnosis, group);
        // kWholeBoard is not an index into `groups`, so it must be tested before the lookup.
        fault.moreAlternatives = group == digital::kWholeBoard
                                     ? diagnosis.moreAlternatives
                                     : diagnosis.groups[at(group)].moreChoices;
        addJudged(check, seen(fault));
    };
    if (diagnosis.outcome == digital::Outcome::Explained) {
        const digital::Explanation &e = diagnosis.alternatives[0];
        for (int i = 0; i < e.faultCount; ++i) {
            named(e.faults[at(i)]);
        }
    } else if (diagnosis.outcome == digital::Outcome::Ambiguous && diagnosis.groupCount > 0) {
        // The faults every explanation has, and each group they differ on,
        // by their first wire.
        int certain = 0;
        // A merge of two lists by first wire: certain faults starting at wires 1 and 5 and a group
        // starting at wire 3 come out as 1, 3, 5. Once the groups run out, kWires stands in as a
        // wire above all real ones, so the remaining certain faults still go first.
        int group = 0;
        while (certain < diagnosis.certainCount || group < diagnosis.groupCount) {
            const int groupWire = group < diagnosis.groupCount
                                      ? std::countr_zero(diagnosis.groups[at(group)].wires)
                                      : digital::kWires;
            if (certain < diagnosis.certainCount &&
                diagnosis.certain[at(certain)].wires[0] < groupWire) {
                named(diagnosis.certain[at(certain++)]);
            } else {
                ambiguous(group++);
            }
        }
    } else if (diagnosis.outcome == digital::Outcome::Ambiguous) {
        // The explanations share no split into groups, so the whole board becomes one ambiguous
        // fault.
        ambiguous(digital::kWholeBoard);
    } else if (diagnosis.outcome != digital::Outcome::Good) {
        report::Fault fault;
        fault.kind = report::Kind::WiringUnexplained;
        addJudged(check, seen(fault));
    }
    // This fault is added without `seen`, because its span is that of its wrong readings and not
    // of the whole check.
    if (changing != 0) {
        report::Fault fault;
        fault.kind = report::Kind::Intermittent;
        fault.intermittent = true;
        fault.passes = check.passes;
        bool seenWrong = false;
        for (int n = 0; n < digital::kWires; ++n) {
            if (has(changing, n)) {
                // Must come before the next line raises wireCount, so that the tally and the wire
                // number share the same slot.
                fault.passesWrong[at(fault.wiring.wireCount)] = check.passesWrong[at(n)];
                fault.wiring.wires[at(fault.wiring.wireCount++)] = n;
                // Seen whenever one of its wires read wrong.
                if (check.passesWrong[at(n)] > 0) {
                    // The first wire sets the time outright, as there is no earlier sighting to
                    // compare with; later ones can only move it back. Wires first wrong at 500 and
                    // 200 give 200.
                    fault.firstSeenMs = seenWrong
                                            ? std::min(fault.firstSeenMs, check.firstWrongMs[at(n)])
                                            : check.firstWrongMs[at(n)];
                    fault.lastSeenMs = std::max(fault.lastSeenMs, check.lastWrongMs[at(n)]);
                    seenWrong = true;
                }
            }
        }
        addJudged(check, fault);
    }
}

}  // namespace

report::CheckResult start(report::Check check) {
    report::CheckResult result;
    result.check = check;
    return result;
}

// A bit is set for each wire that strays from the good readings at any pattern; the same good
// table serves both directions.
unsigned wrongWires(const digital::Readings &aToB, const digital::Readings &bToA) {
    const digital::Readings good = digital::goodReadings();
    return differingWires(aToB, bToA, good, good);
}

// Call this before adding a pass: the time is kept and stamped on every pass and fault until it is
// set again.
void passTime(report::CheckResult &check, std::int64_t utcMs) { check.passMs = utcMs; }

namespace {

// The pass being added, in the check's span of time.
void notePass(report::CheckResult &check) {
    // Tested before the count goes up, so only the first pass sets the start of the span.
    if (check.passes == 0) {
        check.firstPassMs = check.passMs;
    }
    check.lastPassMs = check.passMs;
    ++check.passes;
}

}  // namespace

void addDigitalPass(report::CheckResult &check, const digital::Readings &aToB,
                    const digital::Readings &bToA, const digital::Idle &idle) {
    notePass(check);
    // Wrong means differing from a good board, changing means differing from the first pass. A
    // wire that reads wrong the same way every time gains in passesWrong but never enters
    // changingWires.
    const unsigned wrong = wrongWires(aToB, bToA);
    for (int n = 0; n < digital::kWires; ++n) {
        if (has(wrong, n)) {
            if (check.passesWrong[at(n)] == 0) {
                check.firstWrongMs[at(n)] = check.passMs;
            }
            check.lastWrongMs[at(n)] = check.passMs;
            ++check.passesWrong[at(n)];
        }
    }
    // Comparing with the first pass is enough: if any two passes differ on a wire, at least one of
    // them differs from the first.
    if (check.readingSetCount > 0) {
        const report::DigitalReadings &first = check.readings[0];
        check.changingWires |= differingWires(aToB, bToA, first.aToB, first.bToA);
    }
    // A repeat of a stored set only raises its count. The idle readings must match too, so a
    // change in them alone makes a new set without marking any wire as changing.
    for (int i = 0; i < check.readingSetCount; ++i) {
        report::DigitalReadings &seen = check.readings[at(i)];
        if (seen.aToB == aToB && seen.bToA == bToA && seen.idle == idle) {
            ++seen.passes;
            return;
        }
    }
    if (check.readingSetCount < report::kMaxReadingSets) {
        check.readings[at(check.readingSetCount++)] = {1, aToB, bToA, idle};
    } else {
        // Only the raw readings of this pass are lost; its wrong and changing wires were already
        // counted above.
        ++check.passesNotKept;
    }
}

// Wiring faults match on their kind, direction and wires, others on kind and channel, so the same
// analog fault on two channels stays two faults.
bool sameFault(const report::Fault &a, const report::Fault &b) {
    if (a.kind != b.kind) {
        return false;
    }
    if (a.kind == report::Kind::Wiring || a.kind == report::Kind::Intermittent) {
        const digital::Fault &x = a.wiring;
        const digital::Fault &y = b.wiring;
        return x.kind == y.kind && x.direction == y.direction && x.wireCount == y.wireCount &&
               x.wires == y.wires && x.to == y.to;
    }
    return a.channel == b.channel;
}

// Adds one pass to a known fault or starts a new one. A fault should come at most once per pass,
// since concludeBy() compares its count with the check's passes.
void mergeFault(report::CheckResult &check, const report::Fault &fault) {
    for (int i = 0; i < check.faultCount; ++i) {
        report::Fault &seen = check.faults[at(i)];
        if (sameFault(seen, fault)) {
            ++seen.passes;
            seen.stepsAtTop |= fault.stepsAtTop;
            seen.stepsAtBottom |= fault.stepsAtBottom;
            seen.lastSeenMs = check.passMs;
            // The larger error wins by size but keeps its sign: -12 replaces 8.
            if (std::fabs(fault.errorMv) > std::fabs(seen.errorMv)) {
                seen.errorMv = fault.errorMv;
            }
            return;
        }
    }
    if (check.faultCount < report::kMaxFaults) {
        report::Fault &added = check.faults[at(check.faultCount++)];
        added = fault;
        added.passes = 1;
        added.firstSeenMs = check.passMs;
        added.lastSeenMs = check.passMs;
    }
}

// notePass() has to run first, as the test for the first pass below relies on the raised count.
void addCounterPass(report::CheckResult &check, const verdicts::CounterReadings &read) {
    notePass(check);
    std::array<report::Fault, 2> faults{};
    const int count = verdicts::counterFaults(read, faults);
    // Keeps the first pass's reading until a faulty one replaces it, and then holds that. Of good,
    // good, faulty, faulty, the third is kept.
    if (check.passes == 1 || (count > 0 && !check.counterReadFaulty)) {
        check.counterRead = {read.afterClear, read.afterEdges, read.afterSecondClear};
        check.counterReadFaulty = count > 0;
    }
    for (int i = 0; i < count; ++i) {
        mergeFault(check, faults[at(i)]);
    }
}

void addAnalogPass(report::CheckResult &check, const verdicts::AnalogReadings &read,
                   double toleranceMv) {
    notePass(check);
    const verdicts::AnalogVerdict verdict = verdicts::analogVerdict(read, toleranceMv);
    const double largest =
        std::fmax(std::fabs(verdict.worstErrorMv[0]), std::fabs(verdict.worstErrorMv[1]));
    // The whole sweep is kept from one pass, the one with the largest error on either channel; a
    // tie leaves the earlier sweep.
    if (largest > check.analogReadErrorMv) {
        for (std::size_t step = 0; step < verdicts::kSteps; ++step) {
            for (std::size_t channel = 0; channel < report::kAnalogChannels; ++channel) {
                check.analogRead[step][channel] = {
                    .drivenV = verdicts::outputVolts(verdicts::kSweep[step][channel]),
                    .readV = verdicts::inputVolts(read[step][channel])};
            }
        }
        check.analogReadErrorMv = largest;
    }
    // The worst error is kept per channel and may come from another pass than the kept sweep.
    // Errors of 3 and -9, then -5 and 2, leave the first sweep but worst errors of -5 and -9.
    for (std::size_t channel = 0; channel < verdict.worstErrorMv.size(); ++channel) {
        if (std::fabs(verdict.worstErrorMv[channel]) > std::fabs(check.worstErrorMv[channel])) {
            check.worstErrorMv[channel] = verdict.worstErrorMv[channel];
        }
    }
    for (int i = 0; i < verdict.faultCount; ++i) {
        mergeFault(check, verdict.faults[at(i)]);
    }
}

// The first failure is the one reported; later ones change nothing. A failed pass is not counted,
// and concludeBy() leaves the Error verdict standing.
void addFailedPass(report::CheckResult &check, int status, const report::Call &call) {
    if (check.verdict != report::Verdict::Error) {
        check.verdict = report::Verdict::Error;
        check.status = status;
        check.failedCall = call;
    }
}

// Only leaves a mark: the cut-short pass is not counted, and the verdict waits for concludeBy().
void addStoppedPass(report::CheckResult &check) { check.stopped = true; }

namespace {

// Takes two rounds over the checks. The counter check depends on wire 0, so every check's faults
// must be known before the second round marks it, whatever order the checks are in.
void concludeBy(report::Report &report, const digital::Diagnosis *given) {
    bool wire0Faulty = false;
    for (int i = 0; i < report.checkCount; ++i) {
        report::CheckResult &check = report.checks[at(i)];
        if (check.check == report::Check::Digital) {
            judgeDigital(check, given);
        }
        for (int f = 0; f < check.faultCount; ++f) {
            report::Fault &fault = check.faults[at(f)];
            if (fault.kind != report::Kind::Intermittent) {
                // A fault seen in 2 of 5 passes is intermittent, one seen in 5 of 5 is not. The
                // Intermittent kind is left out because it carries the full pass count and would
                // be unmarked here.
                fault.intermittent = fault.passes < check.passes;
            }
            wire0Faulty = wire0Faulty || touchesWire0(fault, check.diagnosis);
        }
    }
    report.result = report::Verdict::Pass;
    for (int i = 0; i < report.checkCount; ++i) {
        report::CheckResult &check = report.checks[at(i)];
        check.dependsOnFaultyWire0 = check.check == report::Check::Counter && wire0Faulty;
        // The faults of the passes it finished stay, whatever its verdict:
        // a fault seen is a fault, also when a stop cut a later pass short.
        if (check.verdict != report::Verdict::Error) {
            // The order ranks the verdicts: a fault hides a stop, and a stop before any finished
            // pass gives Stopped and not NotRun.
            check.verdict = check.faultCount > 0 ? report::Verdict::Fault
                            : check.stopped      ? report::Verdict::Stopped
                            : check.passes == 0  ? report::Verdict::NotRun
                                                 : report::Verdict::Pass;
        }
        // An error always takes over the result, while a fault does so only from Pass, so a fault
        // in a later check cannot hide an earlier error. A check that was stopped or not run
        // leaves the result alone here.
        if (check.verdict == report::Verdict::Error ||
            (check.verdict == report::Verdict::Fault && report.result == report::Verdict::Pass)) {
            report.result = check.verdict;
        }
    }
    // An error outranks a fault, which outranks a stop: a stopped run has
    // not shown the board good, but a fault it saw stands.
    if (report.result == report::Verdict::Pass && report.stopped) {
        report.result = report::Verdict::Stopped;
    }
}

}  // namespace

void conclude(report::Report &report) { concludeBy(report, nullptr); }

// `narrowed` must not be a diagnosis held inside `report`: judgeDigital() clears the check's own
// before copying the given one. It replaces the diagnosis of every digital check that has
// readings.
void concludeNarrowed(report::Report &report, const digital::Diagnosis &narrowed) {
    concludeBy(report, &narrowed);
}

}  // namespace judge
