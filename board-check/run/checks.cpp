#include "checks.h"

#include "drv1208do.h"

namespace checks {

namespace {

// A port's call names the port by its letter, so that the reports need not
// know the layer's codes.
report::Call call(const Session &session, report::Operation operation, int target, long value = 0) {
    const bool onPort = operation == report::Operation::DConfigPort ||
                        operation == report::Operation::DOut || operation == report::Operation::DIn;
    if (onPort && (target == DRV_PORT_A || target == DRV_PORT_B)) {
        target = target == DRV_PORT_A ? static_cast<unsigned char>('A')
                                      : static_cast<unsigned char>('B');
    }
    return {operation, session.board, target, value};
}

// The first failing status, and the call that returned it.
void note(Session &session, const report::Call &made, int status) {
    if (status != 0 && session.status == 0) {
        session.status = status;
        session.failedCall = made;
    }
}

// Notes one call's status; true while the check may go on.
bool went(Session &session, const report::Call &made, int status) {
    session.calls += 1;
    note(session, made, status);
    return session.status == 0 && stopRequest.load() == 0;
}

// One port's direction, one library call. Callers make a port an output only
// after the call making the other port an input has succeeded, so a refused
// call never leaves both ports driving against each other.
bool configPort(Session &session, int port, int isOutput) {
    if (isOutput != 0) {
        session.mayHaveDriven = true;
    }
    return went(session, call(session, report::Operation::DConfigPort, port, isOutput),
                drvDConfigPort(session.board, port, isOutput));
}

// Both ports as inputs first: an earlier run may have been killed with
// either driving. Then B as input before A drives.
bool startPorts(Session &session) {
    return configPort(session, DRV_PORT_A, 0) && configPort(session, DRV_PORT_B, 0) &&
           configPort(session, DRV_PORT_B, 0) && configPort(session, DRV_PORT_A, 1);
}

bool write(Session &session, int port, unsigned int value) {
    return went(session, call(session, report::Operation::DOut, port, value),
                drvDOut(session.board, port, value));
}

bool read(Session &session, int port, std::uint8_t &lines) {
    std::uint16_t value = 0;
    const bool ok = went(session, call(session, report::Operation::DIn, port),
                         drvDIn(session.board, port, &value));
    lines = static_cast<std::uint8_t>(value & 0xFFU);  // a port has 8 lines
    return ok;
}

bool readCount(Session &session, std::uint32_t &count) {
    return went(session, call(session, report::Operation::CIn32, 0),
                drvCIn32(session.board, 0, &count));
}

bool clearCount(Session &session) {
    return went(session, call(session, report::Operation::CClear, 0), drvCClear(session.board, 0));
}

// B drives the patterns in kDriven's order, ending at all-high; A drives
// all-high first and all-low last, the five between in the same order. So
// the undriven reads that follow come right after a low drive and right
// after a high one. The readings are kept in kDriven's order.
std::size_t patternAt(int driver, int i) {
    const bool swapEnds = driver == DRV_PORT_A && (i == 0 || i == digital::kPatterns - 1);
    return static_cast<std::size_t>(swapEnds ? digital::kPatterns - 1 - i : i);
}

bool drivePatterns(Session &session, int driver, int reader, digital::Readings &readings) {
    for (int i = 0; i < digital::kPatterns; ++i) {
        const std::size_t index = patternAt(driver, i);
        if (!write(session, driver, digital::kDriven[index]) ||
            !read(session, reader, readings[index])) {
            return false;
        }
    }
    return true;
}

// Both ports read with nothing driven, both being inputs.
bool readUndriven(Session &session, std::uint8_t &a, std::uint8_t &b) {
    return read(session, DRV_PORT_A, a) && read(session, DRV_PORT_B, b);
}

// A call that puts the board back at rest: made whatever happened before.
void restoring(Session &session, const report::Call &made, int status) {
    session.calls += 1;
    if (status != 0) {
        session.restoreFailed = true;
    }
    note(session, made, status);
}

Outcome outcome(const Session &session, bool completed) {
    if (session.status != 0) {
        return Outcome::Failed;
    }
    return completed && stopRequest.load() == 0 ? Outcome::Done : Outcome::Stopped;
}

}  // namespace

// Both ports end as inputs: the last two calls, both made whatever happened.
Outcome restorePorts(Session &session, bool completed) {
    restoring(session, call(session, report::Operation::DConfigPort, DRV_PORT_A),
              drvDConfigPort(session.board, DRV_PORT_A, 0));
    restoring(session, call(session, report::Operation::DConfigPort, DRV_PORT_B),
              drvDConfigPort(session.board, DRV_PORT_B, 0));
    return outcome(session, completed);
}

Outcome digital(Session &session, digital::Readings &aToB, digital::Readings &bToA,
                digital::Idle &idle) {
    // B drives only once A is an input; the undriven reads come once both are.
    const bool completed =
        startPorts(session) && drivePatterns(session, DRV_PORT_A, DRV_PORT_B, aToB) &&
        configPort(session, DRV_PORT_A, 0) && readUndriven(session, idle.lowA, idle.lowB) &&
        configPort(session, DRV_PORT_B, 1) && drivePatterns(session, DRV_PORT_B, DRV_PORT_A, bToA);
    const Outcome restored = restorePorts(session, completed);
    if (restored != Outcome::Done) {
        return restored;
    }
    return outcome(session, readUndriven(session, idle.a, idle.b));
}

Outcome counter(Session &session, verdicts::CounterReadings &read) {
    bool completed =
        startPorts(session) && clearCount(session) && readCount(session, read.afterClear);
    for (int edge = 0; completed && edge < report::kExpectedEdges; ++edge) {
        completed = write(session, DRV_PORT_A, 0) && write(session, DRV_PORT_A, 1);
    }
    completed = completed && readCount(session, read.afterEdges) && clearCount(session) &&
                readCount(session, read.afterSecondClear);
    return restorePorts(session, completed);
}

Outcome analog(Session &session, verdicts::AnalogReadings &read) {
    session.mayHaveDriven = true;
    bool completed = true;
    for (std::size_t step = 0; completed && step < verdicts::kSweep.size(); ++step) {
        // Both outputs first, then both inputs: crossed wires then show.
        for (int channel = 0; completed && channel < report::kAnalogChannels; ++channel) {
            const auto index = static_cast<std::size_t>(channel);
            const unsigned int value = verdicts::kSweep[step][index];
            completed = went(session, call(session, report::Operation::AOut, channel, value),
                             drvAOut(session.board, channel, value));
        }
        for (int channel = 0; completed && channel < report::kAnalogChannels; ++channel) {
            const auto index = static_cast<std::size_t>(channel);
            completed = went(session, call(session, report::Operation::AIn, channel),
                             drvAIn(session.board, channel, &read[step][index]));
        }
    }
    // Both outputs back at 0 V, whatever happened.
    for (int channel = 0; channel < report::kAnalogChannels; ++channel) {
        restoring(session, call(session, report::Operation::AOut, channel, verdicts::kZeroVolts),
                  drvAOut(session.board, channel, verdicts::kZeroVolts));
    }
    return outcome(session, completed);
}

Outcome watchCycle(Session &session, bool first, digital::Readings &aToB, digital::Readings &bToA,
                   digital::Idle &idle) {
    const bool inputs =
        !first || (configPort(session, DRV_PORT_A, 0) && configPort(session, DRV_PORT_B, 0));
    const bool completed =
        inputs && configPort(session, DRV_PORT_A, 1) &&
        drivePatterns(session, DRV_PORT_A, DRV_PORT_B, aToB) &&
        configPort(session, DRV_PORT_A, 0) && readUndriven(session, idle.lowA, idle.lowB) &&
        configPort(session, DRV_PORT_B, 1) &&
        drivePatterns(session, DRV_PORT_B, DRV_PORT_A, bToA) &&
        configPort(session, DRV_PORT_B, 0) && readUndriven(session, idle.a, idle.b);
    return outcome(session, completed);
}

Outcome holdStart(Session &session, int port, unsigned value) {
    const bool completed = configPort(session, DRV_PORT_A, 0) &&
                           configPort(session, DRV_PORT_B, 0) && configPort(session, port, 1) &&
                           write(session, port, value);
    return outcome(session, completed);
}

Outcome readInputs(Session &session, std::uint8_t &a, std::uint8_t &b) {
    return outcome(session, configPort(session, DRV_PORT_A, 0) &&
                                configPort(session, DRV_PORT_B, 0) && readUndriven(session, a, b));
}

Outcome answers(Session &session) {
    std::uint8_t lines = 0;
    return outcome(session, read(session, DRV_PORT_A, lines));
}

Outcome holdRead(Session &session, int port, std::uint8_t &lines) {
    return outcome(session, read(session, port, lines));
}

}  // namespace checks
