#include "checks_run.h"

#include <cstdio>

#include "program.h"
#include "report_writers.h"
#include "runner.h"

namespace modes {

namespace {

// The text report as the run goes: the header before the first call, each
// check's lines as soon as it is done. A progress line on standard error
// when that is a terminal, shown once the run has lasted a second, erased
// before anything else is written and at the end.
struct Live {
    bool text = false;
    bool progressLine = false;
    const Program *program = nullptr;
    const command_line::Options *options = nullptr;
};

void started(void *context, const report::Report &report) {
    const auto *live = static_cast<const Live *>(context);
    if (live->text) {
        report::writeTextHeader(stdout, report);
        static_cast<void>(std::fflush(stdout));
    }
}

void checkDone(void *context, const report::Report &report, int index) {
    const auto *live = static_cast<const Live *>(context);
    if (live->text) {
        live->program->eraseLine();
        report::writeTextCheck(stdout, report, index);
        static_cast<void>(std::fflush(stdout));
    }
}

// A soak run's record files, rewritten with the report so far; the log gets
// its one line at the end only.
void checkpoint(void *context, const report::Report &report) {
    const auto *live = static_cast<const Live *>(context);
    command_line::Options files = *live->options;
    files.appendFile = nullptr;
    static_cast<void>(live->program->writeFiles(files, report));
}

void showProgress(void *context, const progress::State &state) {
    const auto *live = static_cast<const Live *>(context);
    if (live->progressLine && state.elapsedSeconds > progress::kShowAfterSeconds) {
        live->program->showLine(progress::format(state).data());
    }
}

}  // namespace

int runChecks(const command_line::Options &options, report::Report &report,
              const Program &program) {
    Live live;
    live.text = !options.json;
    live.progressLine = program.errorIsTerminal();
    live.program = &program;
    live.options = &options;
    runner::Watcher watcher;
    watcher.context = &live;
    if (live.text) {
        watcher.started = started;
        watcher.checkDone = checkDone;
    }
    watcher.progress = showProgress;
    watcher.checkpoint = checkpoint;
    const runner::Ending ending = runner::run(options, report, watcher);
    program.eraseLine();
    if (ending.stopSignal != 0) {
        report.stoppedBy = program.signalName(ending.stopSignal);
    }
    // A stopped run's reports are written too, once the board is at rest:
    // a CI job and a database need the record.
    return finish(options, report, ending, report::writeTextEnd, program);
}

}  // namespace modes
