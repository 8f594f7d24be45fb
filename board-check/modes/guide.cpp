#include "guide.h"

#include <chrono>
#include <cstdio>

#include "checks.h"
#include "drv1208do.h"
#include "guide_plan.h"
#include "guide_sentences.h"
#include "judge.h"
#include "program.h"
#include "report_writers.h"

namespace guide {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeyWaitMs = 100;

// What a prompt's wait came to.
enum class Key { Enter, Yes, No, Skip, Quit, Stop, None };

void say(const watch::Console &console, const char *line) {
    std::array<char, 256> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%s\n", line));
    console.write(console.context, text.data());
}

// Keys pressed before a question is shown are not its answer: a bounced
// key, or one pressed while the last step ran, would answer unread.
void dropKeys(const watch::Console &console) {
    while (console.key(console.context, 0) != 0) {
    }
}

// Waits for one of the keys a prompt takes, up to `waitMs` (0: without
// end): Enter for the cable's prompts, y, n and s besides for a meter's.
Key waitFor(const watch::Console &console, bool meter, int waitMs) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (checks::stopRequest.load() == 0) {
        switch (console.key(console.context, kKeyWaitMs)) {
            case 'q':
            case 'Q':
                return Key::Quit;
            case '\n':
                if (!meter) {
                    return Key::Enter;
                }
                break;
            case 'y':
            case 'Y':
                if (meter) {
                    return Key::Yes;
                }
                break;
            case 'n':
            case 'N':
                if (meter) {
                    return Key::No;
                }
                break;
            case 's':
            case 'S':
                if (meter) {
                    return Key::Skip;
                }
                break;
            default:
                break;
        }
        if (waitMs > 0 && Clock::now() >= until) {
            return Key::None;
        }
    }
    return Key::Stop;
}

int driverPort(int port) { return port == digital::kPortA ? DRV_PORT_A : DRV_PORT_B; }

// The walk: the board's session, the plan and the steps so far.
struct Walk {
    const watch::Console &console;
    report::Report &report;
    Guide &plan;
    checks::Session session;
    bool ended = false;       // q, a stop, a failed call or an answer that fits nothing
    bool failed = false;      // a call failed
    bool quitAtBack = false;  // q at the cable-back prompt: the cable stays off
};

void record(Walk &walk, const report::GuideEntry &entry) {
    report::Report &report = walk.report;
    if (report.guideCount < report::kMaxGuideSteps) {
        report.guideSteps[static_cast<std::size_t>(report.guideCount++)] = entry;
    }
}

// Whether a step's calls all succeeded. If not, a call failed or a stop
// was asked for: the board is put at rest, and the walk ends.
bool went(Walk &walk, checks::Outcome outcome) {
    if (outcome == checks::Outcome::Done && !walk.session.restoreFailed) {
        return true;
    }
    if (outcome != checks::Outcome::Done) {
        checks::restorePorts(walk.session, false);
    }
    walk.ended = true;
    if (walk.session.status != 0) {
        walk.failed = true;
        judge::addFailedPass(walk.report.checks[0], walk.session.status, walk.session.failedCall);
    }
    return false;
}

// Keeps what fits `outcome`, and says what is left, or that nothing fits.
void answered(Walk &walk, const Step &step, unsigned outcome, report::GuideEntry &entry) {
    if (!answer(walk.plan, step, outcome)) {
        say(walk.console, kFitsNothing);
        walk.report.guideContradicted = true;
        walk.ended = true;
    }
    entry.left = wholeLeft(walk.plan);
    record(walk, entry);
    if (!walk.ended) {
        say(walk.console, leftLine(entry.left).data());
    }
}

void cableStep(Walk &walk, const Step &step) {
    dropKeys(walk.console);
    say(walk.console, prompt(step).data());
    const Key key = waitFor(walk.console, false, 0);
    if (key != Key::Enter) {
        walk.quitAtBack = key == Key::Quit && step.kind == StepKind::CableBack;
        walk.ended = true;
        return;
    }
    report::GuideEntry entry{.step = step.kind == StepKind::CableOff
                                         ? report::GuideStepKind::CableOff
                                         : report::GuideStepKind::CableBack};
    if (step.kind == StepKind::CableBack) {
        answered(walk, step, 0, entry);
        return;
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    if (!went(walk, checks::readInputs(walk.session, a, b))) {
        return;
    }
    entry.readA = a;
    entry.readB = b;
    answered(walk, step, a | (static_cast<unsigned>(b) << 8U), entry);
}

void meterStep(Walk &walk, const Step &step, int letGoMs) {
    Key key = Key::None;
    while (key == Key::None) {
        if (!went(walk, checks::holdStart(walk.session, driverPort(step.port), step.pattern))) {
            return;
        }
        dropKeys(walk.console);
        say(walk.console, prompt(step).data());
        key = waitFor(walk.console, true, letGoMs);
        // Let go whatever the wait came to; a stop ends the walk below.
        const checks::Outcome letGo = checks::restorePorts(walk.session, true);
        if (letGo == checks::Outcome::Failed && !went(walk, letGo)) {
            return;
        }
        if (key == Key::None) {
            std::array<char, 160> line{};
            static_cast<void>(std::snprintf(
                line.data(), line.size(),
                "No answer for %g s: the pattern is let go. Press Enter to hold it again.",
                letGoMs / 1000.0));
            say(walk.console, line.data());
            const Key again = waitFor(walk.console, false, 0);
            if (again != Key::Enter) {
                key = again;
            }
        }
    }
    if (key == Key::Quit || key == Key::Stop) {
        walk.ended = true;
        return;
    }
    report::GuideEntry entry{.step = report::GuideStepKind::Meter,
                             .port = step.port,
                             .driven = step.pattern,
                             .terminal = step.terminal};
    if (key == Key::Skip) {
        skip(walk.plan, step);
        entry.answer = report::GuideAnswer::Skipped;
        entry.left = wholeLeft(walk.plan);
        record(walk, entry);
        say(walk.console, leftLine(entry.left).data());
        return;
    }
    entry.answer = key == Key::Yes ? report::GuideAnswer::High : report::GuideAnswer::Low;
    answered(walk, step, key == Key::Yes ? 1U : 0U, entry);
}

}  // namespace

runner::Ending walk(const command_line::Options &options, report::Report &report,
                    const watch::Console &console, int letGoMs) {
    const Clock::time_point began = Clock::now();
    command_line::Options digitalOnly = options;
    digitalOnly.checks = {true, false, false};
    digitalOnly.repeat = 1;
    digitalOnly.repeatGiven = true;
    digitalOnly.forSeconds = 0;
    digitalOnly.untilFault = false;
    say(console, "Running the digital check.");
    const runner::Ending checked = runner::run(digitalOnly, report);
    report.guide = true;
    report::CheckResult &digital = report.checks[0];
    if (checked.stopSignal != 0 || checked.restoreFailed ||
        digital.verdict == report::Verdict::Error) {
        return checked;
    }

    // The plan holds every board the explanations may be: large for a
    // stack, and one guide runs at a time.
    static Guide plan;
    plan = Guide{};
    start(digital.diagnosis, plan);
    Walk walk{.console = console, .report = report, .plan = plan, .session = {}};
    walk.session.board = options.board;
    if (walk.plan.cut) {
        say(console, kTooMany);
        walk.ended = true;
    }
    if (wholeLeft(walk.plan) > 1) {
        say(console, leftLine(wholeLeft(walk.plan)).data());
    }
    while (!walk.ended && checks::stopRequest.load() == 0) {
        const Step step = nextStep(walk.plan);
        if (step.kind == StepKind::None) {
            if (wholeLeft(walk.plan) > 1) {
                say(console, kNoStepLeft);
            }
            break;
        }
        if (step.kind == StepKind::Meter) {
            meterStep(walk, step, letGoMs);
        } else {
            cableStep(walk, step);
        }
    }
    // The cable goes back before the report, unless it was the cable's
    // own prompt that q ended or a stop was asked for.
    if (!walk.plan.cableOn && !walk.quitAtBack && !walk.failed && checks::stopRequest.load() == 0) {
        const Step back{.kind = StepKind::CableBack};
        walk.ended = false;
        cableStep(walk, back);
    }
    if (walk.quitAtBack) {
        say(console, "The cable is still off.");
    }
    // What the answers left stands also when a later call failed.
    judge::concludeNarrowed(report, narrowed(walk.plan));
    // Ctrl-C is a stop here, as in a run of the checks.
    const int stop = checks::stopRequest.load();
    report.stopped = stop != 0;
    report.durationUs =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count();
    return {stop, checked.mayHaveDriven || walk.session.mayHaveDriven,
            checked.restoreFailed || walk.session.restoreFailed};
}

}  // namespace guide

namespace modes {

int runGuide(const command_line::Options &options, report::Report &report, const Program &program) {
    if (!startScreen(program, "guide")) {
        return 1;
    }
    const runner::Ending ending = guide::walk(options, report, program.console);
    program.endScreen();
    if (ending.stopSignal != 0) {
        report.stoppedBy = program.signalName(ending.stopSignal);
    }
    return finish(options, report, ending, report::writeText, program);
}

}  // namespace modes
