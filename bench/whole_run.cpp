// Times whole runs of dio-test against the floor program, each with a fresh
// pseudo-terminal as its controlling terminal, alternating the two. Reports
// medians of wall and CPU time per run and per cycle, the median of the
// pairwise ratios, and peak memory.
//
//   whole_run DIO_TEST FLOOR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// runOnce starts one program on its own pseudo-terminal, drains what it writes and returns the
// measurements as a Run. main calls it for the program and then the floor in each round, so the
// same index in both vectors means the same round, and it stops at the first round with a wrong
// byte count or exit status. For the table and the memory figure, each picks one field out of the
// Runs and median reduces it. The time ratios are instead formed round by round before their
// median is taken.
struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    std::size_t bytes = 0;
    int exitStatus = -1;
};

double seconds(const timeval &t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

Run runOnce(const char *program) {
    termios raw{};
    // Raw mode turns output processing off. Otherwise the terminal could turn a newline into two
    // bytes and upset the byte count that main checks.
    cfmakeraw(&raw);
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    // In the child the new terminal is standard input, output and error as well as the controlling
    // terminal, which is what the floor's open of /dev/tty needs.
    const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
    if (pid == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and main then reports status 127.
        _exit(127);
    }
    Run run;
    char buffer[8192];
    // Draining comes before wait4, since a child facing a full terminal buffer would block and
    // never exit. On Linux the read fails once the child's side is closed, so a negative result is
    // a normal end too.
    for (ssize_t n = 0; (n = read(master, buffer, sizeof buffer)) > 0;) {
        run.bytes += static_cast<std::size_t>(n);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone; getrusage for children would add up all the runs
    // so far.
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    close(master);
    run.wallSeconds = std::chrono::duration<double>(end - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    // A child ended by a signal gets -1, which main refuses like any nonzero status.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Needs at least one value. The copy is sorted, so the caller's order survives. An even count
// averages the middle two: 1, 2, 4, 10 gives 3. For long values the half is cut off.
template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename F>
auto each(const std::vector<Run> &runs, F field) {
    std::vector<decltype(field(runs[0]))> values;
    values.reserve(runs.size());
    for (const Run &run : runs) {
        values.push_back(field(run));
    }
    return values;
}

void printRow(const char *name, const std::vector<Run> &runs) {
    const double wall = median(each(runs, [](const Run &r) { return r.wallSeconds; }));
    const double cpu = median(each(runs, [](const Run &r) { return r.cpuSeconds; }));
    // The division by 1000 is by the cycles in a run: 0.004 s of wall time prints as 4.000 ms a
    // run and 4.00 us a cycle.
    std::printf("%-10s %10.3f ms %10.3f ms %10.2f us %10.2f us %8ld KiB\n", name, wall * 1e3,
                cpu * 1e3, wall * 1e6 / 1000, cpu * 1e6 / 1000,
                median(each(runs, [](const Run &r) { return r.peakKiB; })));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        static_cast<void>(std::fprintf(stderr, "usage: %s DIO_TEST FLOOR [RUNS]\n", argv[0]));
        return 2;
    }
    // Text without leading digits reads as 0, which the range check below refuses.
    const long runsGiven = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 200;
    if (runsGiven < 1 || runsGiven > 100000) {
        static_cast<void>(std::fprintf(stderr, "RUNS must be 1 to 100000\n"));
        return 2;
    }
    const int runs = static_cast<int>(runsGiven);
    std::vector<Run> program;
    std::vector<Run> floor;
    for (int i = 0; i < runs; ++i) {
        // Running both in the same round lets a slow drift in the machine's load fall on both
        // alike.
        program.push_back(runOnce(argv[1]));
        floor.push_back(runOnce(argv[2]));
        // A line of "%5u : %8.8X\r" is 5 + 3 + 8 + 1 = 17 characters, and 1000 cycles make 17000.
        if (program.back().bytes != 17000 || floor.back().bytes != 17000 ||
            program.back().exitStatus != 0 || floor.back().exitStatus != 0) {
            static_cast<void>(std::fprintf(stderr,
                                           "run %d went wrong: %zu and %zu bytes, exit %d and %d\n",
                                           i, program.back().bytes, floor.back().bytes,
                                           program.back().exitStatus, floor.back().exitStatus));
            return 1;
        }
    }

    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    for (int i = 0; i < runs; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        wallRatios.push_back(program[k].wallSeconds / floor[k].wallSeconds);
        // The floor's CPU time can be reported as 0, so the divisor is held to at least a
        // microsecond, the smallest step of a timeval.
        cpuRatios.push_back(program[k].cpuSeconds / std::max(floor[k].cpuSeconds, 1e-6));
    }

    std::printf("Whole run: %d runs of each, alternating, a pseudo-terminal each (medians)\n",
                runs);
    std::printf("%-10s %13s %13s %13s %13s %12s\n", "", "wall/run", "cpu/run", "wall/cycle",
                "cpu/cycle", "peak RSS");
    printRow("dio-test", program);
    printRow("floor", floor);
    std::printf("ratio dio-test / floor, median of pairs: wall %.3f, cpu %.3f (goal: <= 1.05)\n",
                median(wallRatios), median(cpuRatios));
    // A difference of two medians, not a median of pairs, and it can be negative. The goals are
    // only printed; missing one does not change the exit status.
    const long extraKiB = median(each(program, [](const Run &r) { return r.peakKiB; })) -
                          median(each(floor, [](const Run &r) { return r.peakKiB; }));
    std::printf("peak memory above the floor: %ld KiB (goal: <= 1024 KiB)\n", extraKiB);
    return 0;
}
