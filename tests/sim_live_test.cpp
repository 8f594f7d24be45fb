// The files through which a test plays the technician: DIO_SIM_LIVE, which
// takes the cable off, puts it back and changes the faults between calls,
// and DIO_SIM_PROBE_FILE, what a meter reads at each terminal after a call.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

using namespace sim_test;

// A folder of the test's own for the two files.
class SimLive : public Fixture {
protected:
    // The base class goes first, so the board starts with every setting unset. mkdtemp writes the
    // real name over the X's in place, which is why it gets the string's own buffer and why
    // `folder` is copied only afterwards.
    void SetUp() override {
        Fixture::SetUp();
        std::string pattern = testing::TempDir() + "sim-live-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        live = folder + "/live";
        probe = folder + "/probe";
    }
    // The settings are unset and the board reset before the files go, so the board no longer has
    // these paths when they vanish. The folder is emptied first because rmdir removes only an
    // empty one; results are dropped, so a failed cleanup does not fail a test.
    void TearDown() override {
        Fixture::TearDown();
        for (const std::string &name : names()) {
            static_cast<void>(std::remove((folder + "/" + name).c_str()));
        }
        static_cast<void>(rmdir(folder.c_str()));
    }

    // The live file written whole, as a test playing the technician does: by a
    // rename.
    void writeLive(const std::string &text) const {
        // The temporary file sits in the same folder, so the rename stays within one file system
        // and replaces the live file in one step: a reader finds the old text or the new, not half
        // of either.
        const std::string temporary = live + ".new";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the rename. Binary mode and a std::string keep carriage returns and NUL
        // bytes as the test gave them.
        std::ofstream(temporary, std::ios::binary) << text;
        ASSERT_EQ(std::rename(temporary.c_str(), live.c_str()), 0);
    }

    // The whole probe file as text. A missing file and an empty one both give an empty string, so
    // a test that expects levels fails on either.
    std::string probed() const {
        std::ifstream file(probe, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // What the folder holds now, without the two entries that each folder has. A folder that
    // cannot be opened gives an empty list.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        if (DIR *dir = opendir(folder.c_str())) {
            while (const dirent *entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    found.push_back(name);
                }
            }
            closedir(dir);
        }
        return found;
    }

    // A drives `pattern` with B an input.
    static void driveA(std::uint16_t pattern) {
        // B becomes an input before A becomes an output, so the two ports do not drive the same
        // wires against each other. A failed ASSERT here leaves only this helper, and the test
        // itself runs on.
        ASSERT_EQ(cbDConfigPort(0, kB, kIn), SIM_NO_ERROR);
        ASSERT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
        ASSERT_EQ(cbDOut(0, kA, pattern), SIM_NO_ERROR);
    }

    std::string folder;
    std::string live;
    std::string probe;
};

// Wire faults of every kind beside faults of the lines themselves. With A
// driving 0xFF: b0 undriven (A0 dead), b1 undriven (open), 2 and 3 shorted
// high, 4 and 5 crossed, node 6 stuck low, B7's input stage reads high.
const char *const kMixed =
    "A0:no-drive,wire1:open,wire2-3:short,wire4-5:swap,A6:stuck=0,B7:reads=1";

TEST_F(SimLive, CableOffTakesItsFaultsAndLeavesTheLinesOwn) {
    use({.faults = kMixed, .live = live.c_str(), .probe = probe.c_str()});
    driveA(0xFF);
    EXPECT_EQ(read(kB), 0xBC);
    EXPECT_EQ(probed(), "0111110100111101\n");

    writeLive("cable=out\n");
    // B7 reads 1 while its terminal is probed at 0: a `reads` fault belongs to the input stage and
    // leaves the node alone.
    EXPECT_EQ(read(kB), 0x80) << "B's lines undriven, B7 still reads high";
    EXPECT_EQ(probed(), "0111110100000000\n") << "a0 undriven, a6 stuck low, B's pulled down";

    writeLive("cable=in\n");
    EXPECT_EQ(read(kB), 0xBC) << "the cable back with its faults";
    EXPECT_EQ(probed(), "0111110100111101\n");
}

TEST_F(SimLive, AShortGoesWithTheCableFromPortAsConnector) {
    use({.faults = "wire2-3:short,A2:stuck=0", .live = live.c_str(), .probe = probe.c_str()});
    driveA(0xFF);
    // The short joins wires 2 and 3, so the stuck A2 pulls both down: 0xFF without 0x04 and 0x08
    // is 0xF3.
    EXPECT_EQ(read(kB), 0xF3);
    EXPECT_EQ(probed(), "1100111111001111\n");
    writeLive("cable=out\n");
    // This read also makes the board take in the new live file and write the probe file again.
    // Without a call in between, the probe would still show the cable on.
    EXPECT_EQ(read(kA), 0xFF) << "an output reads its latch";
    EXPECT_EQ(probed(), "1101111100000000\n") << "a3 no longer joined to the stuck a2";
}

TEST_F(SimLive, WithTheCableOffPortBDrivesItsOwnLinesAlone) {
    use({.pull = "up", .live = live.c_str(), .probe = probe.c_str()});
    writeLive("cable=out");  // no line end after the last line
    ASSERT_EQ(cbDConfigPort(0, kA, kIn), SIM_NO_ERROR);
    ASSERT_EQ(cbDConfigPort(0, kB, kOut), SIM_NO_ERROR);
    ASSERT_EQ(cbDOut(0, kB, 0x0F), SIM_NO_ERROR);
    // With the cable on, A would follow B and read 0x0F.
    EXPECT_EQ(read(kA), 0xFF) << "A pulled up";
    EXPECT_EQ(probed(), "1111111111110000\n");
}

TEST_F(SimLive, AFaultsLineReplacesTheSettingAndALineLeftOutMeansTheEnvironments) {
    use({.faults = "A1:stuck=0", .live = live.c_str()});
    driveA(0xFF);
    EXPECT_EQ(read(kB), 0xFD);
    writeLive("faults=A2:stuck=0\n");
    EXPECT_EQ(read(kB), 0xFB) << "replaced, not added";
    // Each version of the file stands for the whole state, not for a change to the one before, so
    // the fault is repeated beside the cable line. B reads 0 because its undriven lines are pulled
    // down.
    writeLive("faults=A2:stuck=0\ncable=out\n");
    EXPECT_EQ(read(kB), 0x00);
    writeLive("cable=in\n");
    EXPECT_EQ(read(kB), 0xFD) << "DIO_SIM_FAULTS's again";
    // An empty list is a setting of its own: it hides the environment's faults, where leaving the
    // line out brings them back.
    writeLive("faults=\n");
    EXPECT_EQ(read(kB), 0xFF) << "an empty list: no faults";
}

TEST_F(SimLive, EveryChangeIsSeenHoweverQuickTheRenames) {
    // Same length, in quick succession: a file's time alone could not tell
    // them apart, and a freed inode comes back.
    use({.live = live.c_str()});
    driveA(0xFF);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        // Neighbouring rounds stick different lines, so a stale file shows as a wrong value. At i
        // = 10 the line is 2 and B must read 0xFB; the round before it gave 0xFD. One digit keeps
        // the length equal.
        const int line = i % 8;
        writeLive("faults=A" + std::to_string(line) + ":stuck=0\n");
        ASSERT_EQ(read(kB), 0xFF & ~(1 << line));
    }
}

TEST_F(SimLive, ARemovedFileChangesNothing) {
    use({.live = live.c_str()});
    driveA(0xFF);
    EXPECT_EQ(read(kB), 0xFF) << "no file yet: the environment's board";
    writeLive("cable=out\n");
    EXPECT_EQ(read(kB), 0x00);
    ASSERT_EQ(std::remove(live.c_str()), 0);
    // The board keeps the last settings it read. Falling back to the environment would put the
    // cable on again and read 0xFF.
    EXPECT_EQ(read(kB), 0x00);
    writeLive("cable=in\n");
    EXPECT_EQ(read(kB), 0xFF);
}

TEST_F(SimLive, AChangeSettlesAsAnyOtherCountingAnEdge) {
    use({.live = live.c_str()});
    EXPECT_EQ(count(), 0U);
    writeLive("faults=A0:stuck=1\n");
    EXPECT_EQ(count(), 1U) << "a0 rose when the file stuck it high";
    // Frees a0 so that it falls, which does not count. Without this step a0 would stay high and
    // the next file would bring no new rising edge.
    writeLive("faults=\n");
    EXPECT_EQ(count(), 1U);
    writeLive("faults=A0:stuck=1\n");
    EXPECT_EQ(count(), 2U);
}

struct BadFileCase {
    std::string text;
    const char *message;  // a piece of the one line
};

// The reader is strict to the byte: a carriage return, a leading space, capitals and an empty line
// are all refused. The row with a NUL gives its length, 11, because a plain C string would end at
// the NUL; its message shows the line only up to there.
const BadFileCase kBadFiles[] = {
    {"cable=sideways\n",
     "DIO_SIM_LIVE line 1, \"cable=sideways\", is not valid (the cable is "
     "in or out); use lines cable=in, cable=out or faults="},
    {"cable=in\r\n", "DIO_SIM_LIVE line 1, \"cable=in\\x0d\", is not valid"},
    {"cable=IN\n", "\"cable=IN\", is not valid (the cable is in or out)"},
    {" cable=in\n", "(not a setting of this file)"},
    {"faults=A9:stuck=0\n",
     "DIO_SIM_LIVE line 1, \"faults=A9:stuck=0\", is not valid (item 1: not a fault this board "
     "knows); use comma-separated items"},
    {"cable=out\nfaults=A1:stuck=0,A1:stuck=0\n",
     "line 2, \"faults=A1:stuck=0,A1:stuck=0\", is "
     "not valid (item 2: given twice)"},
    {"cable=in\ncable=out\n", "line 2, \"cable=out\", is not valid (given twice)"},
    {"faults=\nfaults=\n", "line 2, \"faults=\", is not valid (given twice)"},
    {"colour=red\n", "line 1, \"colour=red\", is not valid (not a setting of this file)"},
    {"cable\n", "(not a setting of this file)"},
    {"\n", "line 1, \"\", is not valid (an empty line)"},
    {"cable=out\n\n", "line 2, \"\", is not valid (an empty line)"},
    {"cable=out\n\x1b[2J\n", "line 2, \"\\x1b[2J\", is not valid"},
    {std::string("cable=o\0ut\n", 11),
     "DIO_SIM_LIVE line 1, \"cable=o\", is not valid (a NUL byte)"},
};

TEST_F(SimLive, ABadLineFailsEveryCallWithOneLineUntilTheFileIsMended) {
    for (const BadFileCase &c : kBadFiles) {
        SCOPED_TRACE(c.message);
        // A fresh board each round, so the message is due again. The file left by the round before
        // says cable=in, which lets driveA's calls succeed.
        use({.faults = "A1:stuck=0", .live = live.c_str()});
        driveA(0xFF);
        writeLive("faults=A2:stuck=0\n");
        EXPECT_EQ(read(kB), 0xFB);
        writeLive(c.text);
        testing::internal::CaptureStderr();
        std::uint16_t value = 0;
        EXPECT_EQ(cbDIn(0, kB, &value), SIM_BAD_SETTING);
        EXPECT_EQ(cbDOut(0, kA, 0x00), SIM_BAD_SETTING);
        EXPECT_EQ(cbCClear(0, 0), SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The first newline being the last byte means a single line for three failed calls.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
        // Read through simLatch, since a port read would be refused as well at this point.
        EXPECT_EQ(simLatch(kA), 0xFF) << "a refused write changes nothing";

        writeLive("cable=in\n");
        testing::internal::CaptureStderr();
        // 0xFD means A1 is stuck, as the environment says. The A2 fault of the last good file
        // would give 0xFB.
        EXPECT_EQ(read(kB), 0xFD) << "mended: the file's setting, the environment's faults";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(SimLive, ALongFileAndOneThatIsNoFileAreRefused) {
    use({.live = live.c_str()});
    driveA(0xFF);
    // 7 + 5000 + 1 bytes make 5008, past the limit of 4096, so the size is the reason given and
    // not the unknown fault.
    writeLive("faults=" + std::string(5000, 'x') + "\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(cbDOut(0, kA, 0x00), SIM_BAD_SETTING);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("is not valid (a file of more than 4096 bytes)"), std::string::npos)
        << message;
    writeLive("cable=in\n");
    // Also shows that the refused write of 0x00 did not reach A's latch.
    EXPECT_EQ(read(kB), 0xFF);

    // The name must be free, since mkfifo fails on a path that exists. Opening a FIFO to read
    // normally waits for a writer, and this one has none.
    ASSERT_EQ(std::remove(live.c_str()), 0);
    ASSERT_EQ(mkfifo(live.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cbDOut(0, kA, 0x00), SIM_BAD_SETTING) << "a FIFO: refused, never waited on";
    message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("DIO_SIM_LIVE=\"" + live + "\" cannot be read as a file"),
              std::string::npos)
        << message;
}

TEST_F(SimLive, CableLinesNeedTheCableThatPortBsPatternTakesAway) {
    // Even cable=in is refused, though it asks for no change: a held port B leaves no cable to
    // speak of.
    for (const char *text : {"cable=out\n", "cable=in\n", "faults=wire1:open\n"}) {
        SCOPED_TRACE(text);
        use({.portB = "0x55", .pull = "up", .live = live.c_str()});
        writeLive(text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(cbDConfigPort(0, kA, kIn), SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("DIO_SIM_PORTB takes"), std::string::npos) << message;
    }
    writeLive("faults=A1:stuck=0\n");
    EXPECT_EQ(read(kA), 0xFD) << "mended: A1 stuck low, the rest of A pulled up";
}

struct ProbeCase {
    Settings settings;
    int driver;  // 0: both inputs
    std::uint16_t pattern;
    const char *probe;  // A0..A7, then B0..B7
};

const ProbeCase kProbes[] = {
    {{}, 0, 0, "0000000000000000\n"},
    {{.pull = "up"}, 0, 0, "1111111111111111\n"},
    {{}, kA, 0x5A, "0101101001011010\n"},
    {{}, kB, 0x81, "1000000110000001\n"},
    // A dead input stage does not change the node a meter touches.
    {{.faults = "B3:reads=1,A5:reads=0"}, kA, 0x20, "0000010000000100\n"},
    {{.faults = "A3:stuck=0,B5:reads=0"},
     kA,
     0x28,
     "0000010000000100\n"},  // simulator.md's example
    // A dead output stage leaves its node undriven: the pull shows.
    {{.faults = "A3:no-drive", .pull = "up"}, kA, 0x00, "0001000000010000\n"},
    {{.faults = "A3:no-drive"}, kA, 0xFF, "1110111111101111\n"},
    {{.faults = "B6:stuck=1"}, kA, 0x00, "0000001000000010\n"},
    {{.faults = "wire2:open", .pull = "up"}, kA, 0x00, "0000000000100000\n"},
    {{.faults = "wire0-7:swap"}, kA, 0x01, "1000000000000001\n"},
    // Port B held: its terminals at the pattern, A's on their own.
    {{.portB = "0x0F"}, kA, 0x30, "0000110011110000\n"},
};

TEST_F(SimLive, TheProbeFileHoldsTheLevelAtEachTerminalAfterEachCall) {
    for (const ProbeCase &c : kProbes) {
        SCOPED_TRACE(c.probe);
        Settings settings = c.settings;
        settings.probe = probe.c_str();
        use(settings);
        // The port that does not drive, made an input first. With no driver it is A, and B stays
        // as the fresh board has it.
        const int reader = c.driver == kA ? kB : kA;
        ASSERT_EQ(cbDConfigPort(0, reader, kIn), SIM_NO_ERROR);
        if (c.driver != 0) {
            ASSERT_EQ(cbDConfigPort(0, c.driver, kOut), SIM_NO_ERROR);
            ASSERT_EQ(cbDOut(0, c.driver, c.pattern), SIM_NO_ERROR);
        }
        EXPECT_EQ(probed(), c.probe);
        // With the file gone, text found after the refused call can only come from that call.
        ASSERT_EQ(std::remove(probe.c_str()), 0);
        std::uint16_t value = 0;
        EXPECT_EQ(cbAIn(0, 9, 1, &value), SIM_BAD_CHANNEL);
        EXPECT_EQ(probed(), c.probe) << "written again after a refused call";
        EXPECT_EQ(names(), std::vector<std::string>{"probe"}) << "no temporary file left";
    }
}

TEST_F(SimLive, AProbeFileThatCannotBeWrittenIsSaidOnceAndTheCallsGoOn) {
    // The parent folder does not exist, so the file cannot be created whatever the user's rights.
    const std::string nowhere = folder + "/no-such-folder/probe";
    use({.probe = nowhere.c_str()});
    testing::internal::CaptureStderr();
    EXPECT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
    EXPECT_EQ(cbDOut(0, kA, 0x01), SIM_NO_ERROR);
    EXPECT_EQ(read(kB), 0x01);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("DIO_SIM_PROBE_FILE=\"" + nowhere + "\" cannot be written."),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

TEST_F(SimLive, APathTooLongForTheBoardIsABadSetting) {
    const std::string longPath(5000, 'p');
    for (const Settings &settings :
         {Settings{.live = longPath.c_str()}, Settings{.probe = longPath.c_str()}}) {
        use(settings);
        testing::internal::CaptureStderr();
        EXPECT_EQ(cbDConfigPort(0, kA, kIn), SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("is not valid (a path of more than 4096 bytes)"), std::string::npos)
            << message;
    }
}

}  // namespace
