// What every test of the simulated board starts from: a fresh board that
// reads the settings the test names, and helpers that read it.
#ifndef TESTS_SIM_FIXTURE_H
#define TESTS_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "cbw32.h"
#include "simboard.h"

namespace sim_test {

constexpr int kA = 10;
constexpr int kB = 11;
constexpr int kOut = 1;
constexpr int kIn = 2;

// The simulator's environment settings; nullptr leaves one unset.
struct Settings {
    const char *portB = nullptr;
    const char *board = nullptr;
    const char *faults = nullptr;
    const char *pull = nullptr;
    const char *live = nullptr;   // DIO_SIM_LIVE
    const char *probe = nullptr;  // DIO_SIM_PROBE_FILE
};

inline void setOrUnset(const char *name, const char *value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { use({}); }
    void TearDown() override { use({}); }

public:  // for the tests' own helper functions too
    // A fresh board that reads these settings on its next call.
    static void use(const Settings &settings) {
        setOrUnset("DIO_SIM_PORTB", settings.portB);
        setOrUnset("DIO_SIM_BOARD", settings.board);
        setOrUnset("DIO_SIM_FAULTS", settings.faults);
        setOrUnset("DIO_SIM_PULL", settings.pull);
        setOrUnset("DIO_SIM_LIVE", settings.live);
        setOrUnset("DIO_SIM_PROBE_FILE", settings.probe);
        simReset();
    }

    static std::uint16_t read(int port) {
        std::uint16_t value = 0xDEAD;
        EXPECT_EQ(cbDIn(0, port, &value), SIM_NO_ERROR);
        return value;
    }
    static std::uint16_t sample(int channel) {
        std::uint16_t value = 0xDEAD;
        EXPECT_EQ(cbAIn(0, channel, 1, &value), SIM_NO_ERROR);
        return value;
    }
    static std::uint32_t count() {
        std::uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(cbCIn32(0, 0, &value), SIM_NO_ERROR);
        return value;
    }
};

}  // namespace sim_test

#endif  // TESTS_SIM_FIXTURE_H
