// The simulated board's settings: the one clean line that names a malformed
// one, and the settings' combinations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using SimSetting = Fixture;

// The settings whose messages are checked, and how to give each a value.
struct Named {
    const char *name;
    // Builds Settings with just this one field set. Only the pointer is kept, so the value must
    // outlive the call to use().
    Settings (*with)(const char *value);
};

const Named kNamed[] = {
    {"DIO_SIM_PORTB", [](const char *v) { return Settings{.portB = v}; }},
    {"DIO_SIM_BOARD", [](const char *v) { return Settings{.board = v}; }},
    {"DIO_SIM_FAULTS", [](const char *v) { return Settings{.faults = v}; }},
    {"DIO_SIM_PULL", [](const char *v) { return Settings{.pull = v}; }},
};

struct MessageCase {
    std::string name;
    std::string value;
    std::string shown;  // what follows NAME= in the message, up to " is not valid"
};

// A value is shown in at most 64 characters, and an escape takes four and is not split. 60 plain
// characters and one escape make 64 and fit; 62 and one would make 66, so the escape is dropped
// and "..." follows. Sixteen escaped newlines fill the 64 exactly, so the seventeenth is cut. The
// size in brackets counts the value's own bytes, not the characters shown.
std::vector<MessageCase> messageCases() {
    const std::string x60(60, 'x');
    return {
        {"newline", "5\n", "\"5\\x0a\""},
        {"terminal escape sequence", "\x1b[2J", "\"\\x1b[2J\""},
        {"tab", "0x\t55", "\"0x\\x0955\""},
        {"delete and a high byte", "\x7f\xff", "\"\\x7f\\xff\""},
        {"a whole UTF-8 character", "\xc3\xa9", "\"\\xc3\\xa9\""},
        {"10 kB", std::string(10240, '7'), "\"" + std::string(64, '7') + "\"... (10240 bytes)"},
        // Byte 64 is the second byte of the e-acute; its first byte's escape
        // would pass 64 characters.
        {"64-byte cut inside a UTF-8 character", std::string(63, 'x') + "\xc3\xa9y",
         "\"" + std::string(63, 'x') + "\"... (66 bytes)"},
        {"escape that would pass 64 characters", std::string(62, 'x') + "\x01",
         "\"" + std::string(62, 'x') + "\"... (63 bytes)"},
        {"escape that ends at 64 characters", x60 + "\x01", "\"" + x60 + "\\x01\""},
        {"64 characters of escapes and more", std::string(17, '\n'),
         "\"" + std::string("\\x0a\\x0a\\x0a\\x0a\\x0a\\x0a\\x0a\\x0a") +
             "\\x0a\\x0a\\x0a\\x0a\\x0a\\x0a\\x0a\\x0a\"... (17 bytes)"},
    };
}

// Every byte printable ASCII, and one newline, at the end.
void expectCleanLines(const std::string &message, std::size_t lines) {
    // `lines` is how many settings the message should name, one line for each.
    std::size_t newlines = 0;
    for (const char c : message) {
        if (c == '\n') {
            ++newlines;
        } else {
            // A byte above 0x7F fails whether char is signed or not: it is either negative or too
            // large. The cast through unsigned char prints it as 128 to 255 instead of a negative
            // number.
            EXPECT_TRUE(c >= 0x20 && c <= 0x7E)
                << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in " << message;
        }
    }
    EXPECT_EQ(newlines, lines) << message;
    // The empty test comes first because back() needs at least one character.
    EXPECT_TRUE(!message.empty() && message.back() == '\n') << message;
}

TEST_F(SimSetting, MessageShowsTheValueCleanOnOneLine) {
    for (const Named &setting : kNamed) {
        for (const MessageCase &c : messageCases()) {
            SCOPED_TRACE(std::string(setting.name) + ", " + c.name);
            // Resets the board as well, so each value gets its message even though a board reports
            // a bad setting once.
            use(setting.with(c.value.c_str()));
            testing::internal::CaptureStderr();
            EXPECT_EQ(cbDConfigPort(0, kA, kOut), SIM_BAD_SETTING);
            const std::string message = testing::internal::GetCapturedStderr();
            // For DIO_SIM_PULL and the newline case this is DIO_SIM_PULL="5\x0a" is not valid.
            const std::string expected =
                std::string(setting.name) + "=" + c.shown + " is not valid";
            EXPECT_NE(message.find(expected), std::string::npos)
                << "expected " << expected << "\nin " << message;
            expectCleanLines(message, 1);
        }
    }
}

TEST_F(SimSetting, EveryMalformedSettingIsNamed) {
    // All four are malformed at once, and a single call must report them all; stopping at the
    // first would leave three unnamed. In the fault list item 1 is good, so the message has to
    // point at item 2, the tab.
    use({.portB = "0x1\n", .board = "maybe\x1b[0m", .faults = "A1:stuck=0,\t", .pull = "sideways"});
    testing::internal::CaptureStderr();
    std::uint16_t value = 0;
    EXPECT_EQ(cbDIn(0, kB, &value), SIM_BAD_SETTING);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("DIO_SIM_PORTB=\"0x1\\x0a\""), std::string::npos) << message;
    EXPECT_NE(message.find("DIO_SIM_BOARD=\"maybe\\x1b[0m\""), std::string::npos) << message;
    EXPECT_NE(message.find("DIO_SIM_FAULTS=\"A1:stuck=0,\\x09\" is not valid (item 2:"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("DIO_SIM_PULL=\"sideways\""), std::string::npos) << message;
    expectCleanLines(message, 4);
}

TEST_F(SimSetting, AbsentBoardStillNamesAMalformedPortB) {
    // 0x1FF is more than eight lines can hold. The bad setting wins over the absent board: both
    // calls return SIM_BAD_SETTING, and the second adds no line.
    use({.portB = "0x1FF", .board = "absent"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(cbDConfigPort(0, kA, kOut), SIM_BAD_SETTING);
    EXPECT_EQ(cbDOut(0, kA, 1), SIM_BAD_SETTING);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("DIO_SIM_PORTB=\"0x1FF\" is not valid"), std::string::npos) << message;
    expectCleanLines(message, 1);
}

TEST_F(SimSetting, MessageComesOnceAndWellFormedSettingsPrintNothing) {
    use({.portB = "0x55", .board = "present"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(cbDConfigPort(0, kB, kIn), SIM_NO_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // use() resets the board, so it reads the settings afresh and the message is due again.
    use({.portB = "x"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(cbDConfigPort(0, kB, kIn), SIM_BAD_SETTING);
    // The error is returned again but not printed again, which is why one line is expected for two
    // calls.
    EXPECT_EQ(cbDConfigPort(0, kB, kIn), SIM_BAD_SETTING);
    expectCleanLines(testing::internal::GetCapturedStderr(), 1);
}

}  // namespace
