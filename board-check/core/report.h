// What a board-check run found, as plain values: one result per check, with
// its faults and its evidence, for every form of the report.
#ifndef BOARD_CHECK_REPORT_H
#define BOARD_CHECK_REPORT_H

#include <array>
#include <cstdint>

#include "diagnosis.h"

namespace report {

// In the order a run makes them.
enum class Check { Digital, Counter, Analog };
constexpr int kChecks = 3;

// Stopped: a stop request cut the run, or this check's pass, short, before
// anything was found; a check, or a run, that saw a fault is a Fault
// whatever ended it, with its `stopped` set.
// NotRun: the run ended, by a stop or an error, before the check began.
enum class Verdict { Pass, Fault, Error, Stopped, NotRun };

// Why a run could not start: its library cannot answer, another program
// holds the board, or the board's lock could not be made.
enum class Refusal { Library, BoardInUse, Lock };

enum class Kind {
    Wiring,             // a digital fault, in `wiring`
    WiringAmbiguous,    // several explanations fit: the check's `diagnosis` lists them (`group`)
    WiringUnexplained,  // no one or two faults fit: the check's `diagnosis` has the readings
    Intermittent,       // digital: wires whose readings changed between passes, in `wiring.wires`
    CounterMiscount,    // the counter did not count the 5 edges driven
    CounterNoClear,     // clearing left the counter at `counted`
    AnalogCrossed,      // each analog input follows the other channel's output
    AnalogOpen,         // analog input `channel` does not follow its output
    AnalogError,        // analog input `channel` is off by `errorMv`, beyond the tolerance
    AnalogOutOfRange,   // analog input `channel` read an end of its range at some steps
};

constexpr int kExpectedEdges = 5;
constexpr int kAnalogChannels = 2;
constexpr int kAnalogSteps = 5;

struct Fault {
    Kind kind = Kind::Wiring;
    digital::Fault wiring{};
    std::uint32_t counted = 0;
    int channel = -1;
    double errorMv = 0.0;
    // AnalogOutOfRange: bit s for step s + 1 that read the top, or the
    // bottom, of the input's range.
    unsigned stepsAtTop = 0;
    unsigned stepsAtBottom = 0;
    int passes = 1;             // how many passes saw it
    bool intermittent = false;  // seen in some of the check's passes, not all
    // Intermittent: in how many passes each of the wires read wrong, in the
    // order of wiring.wires.
    std::array<int, digital::kWires> passesWrong{};
    // UTC, milliseconds since 1970: the first and the last pass that saw it;
    // 0 when the passes carried no time.
    std::int64_t firstSeenMs = 0;
    std::int64_t lastSeenMs = 0;
    // WiringAmbiguous: the list it tells, one group's of the diagnosis or
    // digital::kWholeBoard (`wiring.wires`: every wire the list names), how
    // many it lists, and whether more fit than are listed. Every other
    // kind's is kWholeBoard: it tells the whole board's readings.
    int group = digital::kWholeBoard;
    int alternatives = 0;
    bool moreAlternatives = false;
};

constexpr int kMaxFaults = digital::kMaxFaults;

// A library call, as a failed one is named: "cbDConfigPort(board 0, port A,
// input)".
enum class Operation { None, DConfigPort, DOut, DIn, CIn32, CClear, AOut, AIn };

struct Call {
    Operation operation = Operation::None;
    int board = 0;
    int target = 0;  // the port ('A' or 'B', else the layer's code), the counter or the channel
    long value = 0;  // DConfigPort: 1 output, 0 input; DOut, AOut: the value written
};

// One step of the analog sweep on one channel: the output driven and the
// input read.
struct AnalogPoint {
    double drivenV = 0.0;
    double readV = 0.0;
};

// One distinct set of the digital check's readings, and how many passes read it.
struct DigitalReadings {
    int passes = 0;
    digital::Readings aToB{};
    digital::Readings bToA{};
    digital::Idle idle{};
};

// Enough for any cable that settles to a few states; a run that reads more
// keeps exact counts per wire all the same.
constexpr int kMaxReadingSets = 16;

struct CheckResult {
    Check check = Check::Digital;
    Verdict verdict = Verdict::Pass;
    long calls = 0;        // library calls, over every pass
    int passes = 0;        // passes that ran to their end; a fault seen in fewer is intermittent
    int status = 0;        // Error: the first failing library status
    Call failedCall{};     // Error: the call that returned it
    bool stopped = false;  // a stop request cut one of its passes short
    bool cycles = false;   // a watch's: each pass is one cycle, and is told so
    int faultCount = 0;
    std::array<Fault, kMaxFaults> faults{};
    bool nothingDriven = false;                          // digital: no cable, or no drive
    std::array<double, kAnalogChannels> worstErrorMv{};  // analog: signed, largest size
    bool dependsOnFaultyWire0 = false;                   // counter: digital found wire 0 faulty
    std::int64_t durationUs = 0;                         // over every pass

    // The readings the HTML record shows: the counter's from its first pass
    // that found a fault (else its first), after the clear, the edges and
    // the second clear; the analog loop's from its pass with the largest
    // error, each channel at each step, in volts as the verdict took them.
    std::array<std::uint32_t, 3> counterRead{};
    bool counterReadFaulty = false;
    std::array<std::array<AnalogPoint, kAnalogChannels>, kAnalogSteps> analogRead{};
    double analogReadErrorMv = -1.0;  // that pass's largest error's size; below 0: none yet

    // The digital check's evidence, pass by pass. The first set is the first
    // pass's readings.
    int readingSetCount = 0;
    std::array<DigitalReadings, kMaxReadingSets> readings{};
    int passesNotKept = 0;                           // read yet another set, beyond those kept
    std::array<int, digital::kWires> passesWrong{};  // passes in which wire n read wrong
    unsigned changingWires = 0;  // bit n: wire n read differently in some passes

    // When the passes ran (UTC ms, as judge::passTime gave them): the pass
    // being added, the first and the last, and per wire its first and last
    // pass read wrong.
    std::int64_t passMs = 0;
    std::int64_t firstPassMs = 0;
    std::int64_t lastPassMs = 0;
    std::array<std::int64_t, digital::kWires> firstWrongMs{};
    std::array<std::int64_t, digital::kWires> lastWrongMs{};
    // The diagnosis of the wires that read alike in every pass.
    digital::Diagnosis diagnosis{};
};

// One step the guide took, as its records give it: the cable taken off
// (and what both ports then read), put back, or a meter reading while one
// port drove a pattern. What does not apply is -1.
enum class GuideStepKind { CableOff, CableBack, Meter };
enum class GuideAnswer { None, High, Low, Skipped };
struct GuideEntry {
    GuideStepKind step = GuideStepKind::CableOff;
    int port = -1;      // Meter: the port driving, digital::kPortA or kPortB
    int driven = -1;    // Meter: the pattern it drove
    int terminal = -1;  // Meter: the line measured, A0..A7 as 0..7, B0..B7 as 8..15
    GuideAnswer answer = GuideAnswer::None;
    int readA = -1;  // CableOff: what port A read, an input, with nothing on it
    int readB = -1;
    int left = 0;  // whole explanations left after it, causes multiplied out
};
constexpr int kMaxGuideSteps = 64;

constexpr int kMaxPath = 4096;
// 64 characters of up to 4 bytes each, and the terminating 0.
constexpr int kMaxLabel = 64 * 4 + 1;
using Label = std::array<char, kMaxLabel>;
// Room for why a run could not start: the board's lock, with the system's
// reason, takes the most.
constexpr int kMaxError = 256;

struct Report {
    // Who and what was tested: UTF-8, empty when not known.
    Label serial{};
    Label station{};
    Label operatorName{};
    const char *version = "";     // board-check's own
    std::int64_t startedMs = 0;   // the run's start, in ms since 1970-01-01 UTC
    std::int64_t durationUs = 0;  // the whole run
    int board = 0;
    std::array<char, kMaxPath> library{};  // UTF-8 path; empty when not known
    // Why no check could run, such as "cbw32.dll not found" or "board 0 is in
    // use by another program (process 4242)"; empty when they could.
    std::array<char, kMaxError> error{};
    Refusal refusal = Refusal::Library;  // with `error`: what refused the run
    bool simulated = false;
    int repeat = 1;  // the pass limit; 0: none (a soak run without --repeat)
    double toleranceMv = 20.0;
    // A soak run: passes until the time is up (forSeconds) or a pass finds
    // a fault (untilFault).
    bool soak = false;
    long forSeconds = 0;
    bool untilFault = false;
    long passes = 0;  // every run's: the passes of every check made whole
    // A watch: the digital check, one pass a cycle.
    bool watch = false;
    long cycles = 0;
    // A guide: the digital check, then the steps the technician took; the
    // check's diagnosis is what they left. Contradicted: an answer fit
    // none of the explanations left, and the guide ended there.
    bool guide = false;
    int guideCount = 0;
    std::array<GuideEntry, kMaxGuideSteps> guideSteps{};
    bool guideContradicted = false;
    // A station's unit: the how-manieth record of its serial in the
    // station's log this is, this one included; 0 for any other run.
    int attempt = 0;
    bool stopped = false;  // a stop request ended the run
    // A soak run's checkpoint: the run goes on, and the result is so far.
    bool running = false;
    // What stopped it, as the stop message names it ("SIGINT"); empty when
    // not known.
    const char *stoppedBy = "";
    Verdict result = Verdict::Pass;
    int checkCount = 0;
    std::array<CheckResult, kChecks> checks{};
};

}  // namespace report

#endif  // BOARD_CHECK_REPORT_H
