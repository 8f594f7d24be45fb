// The checks' call sequences on the board, through the layer alone. Each
// check ends with what it drives back at rest, also when a call fails or a
// stop is asked for: ports as inputs (the last two calls), or both analog
// outputs at 0 V. A port is made an output only after the call making the
// other port an input has succeeded; a failing call stops the check there.
#ifndef BOARD_CHECK_CHECKS_H
#define BOARD_CHECK_CHECKS_H

#include <cstdint>

#include "diagnosis.h"
#include "stop_request.h"
#include "verdicts.h"

namespace checks {

// One board, and what the calls on it have come to so far.
struct Session {
    int board = 0;
    long calls = 0;              // library calls made
    int status = 0;              // the first failing library status; 0 while none
    report::Call failedCall{};   // the call that returned it
    bool mayHaveDriven = false;  // a call may have made a line or output drive
    bool restoreFailed = false;  // putting the board back at rest failed
};

enum class Outcome {
    Done,     // every call succeeded
    Failed,   // a call failed: session.status says which status
    Stopped,  // stopRequest was set
};

// Port A drives the patterns (all-high first, all-low last) and B reads,
// then B drives them (all-low first, all-high last) and A reads; both ports are read undriven in
// the turn, once A is an input, and after the restore. 40 calls: 2 safe start, 2 set-up, 14, A
// input, 2 undriven reads, B output, 14, 2 restore, 2 undriven reads. A failed or stopped check
// makes no reads after the restore.
constexpr long kDigitalCalls = 40;
Outcome digital(Session &session, digital::Readings &aToB, digital::Readings &bToA,
                digital::Idle &idle);

// Counter 0, wired to A0: clear and read, 5 rising edges, read, clear and
// read. 21 calls: 2 safe start, 2 set-up, 2, 10, 1, 2, 2 restore.
constexpr long kCounterCalls = 21;
Outcome counter(Session &session, verdicts::CounterReadings &read);

// Analog outputs 0 and 1 over the sweep, each input read at every step,
// then both outputs at 0 V. 22 calls: 5 x (2 writes + 2 reads), 2 restore.
constexpr long kAnalogCalls = 22;
Outcome analog(Session &session, verdicts::AnalogReadings &read);

// watch: one cycle of the digital check's sequence, A driving then B
// driving, each followed by both ports read undriven, without the restore.
// The first cycle starts with both ports as inputs (38 calls); each cycle
// ends by making B an input, so a later one starts with A an output (36
// calls). Made an input first, the other port never drives while one is
// made an output.
constexpr long kFirstCycleCalls = 38;
constexpr long kCycleCalls = 36;
Outcome watchCycle(Session &session, bool first, digital::Readings &aToB, digital::Readings &bToA,
                   digital::Idle &idle);

// hold: both ports as inputs, then `port` (DRV_PORT_A or DRV_PORT_B) an
// output driving `value`: 4 calls. The other port stays an input.
constexpr long kHoldStartCalls = 4;
Outcome holdStart(Session &session, int port, unsigned value);
// One read of `port`, the input, while the other holds.
Outcome holdRead(Session &session, int port, std::uint8_t &lines);

// guide, with the cable off: both ports as inputs, then each read: 4
// calls. What each line reads with nothing on it.
constexpr long kInputsReadCalls = 4;
Outcome readInputs(Session &session, std::uint8_t &a, std::uint8_t &b);

// station: whether a board answers, by one read of port A, which drives
// nothing whatever the port's direction: 1 call.
Outcome answers(Session &session);

// Both ports as inputs, whatever happened before (2 calls): what watch and
// hold end with. `completed` is false when the mode was cut short.
Outcome restorePorts(Session &session, bool completed);

}  // namespace checks

#endif  // BOARD_CHECK_CHECKS_H
