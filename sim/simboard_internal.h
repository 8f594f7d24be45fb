// The simulated board's insides, shared by its parts: the settings' grammar
// (settings.cpp), the wiring model (wiring.cpp), the live file and the probe
// file (live.cpp, over files_posix.cpp or files_win32.cpp) and the exported
// calls with the back door (simboard.cpp). Not installed; the model is
// described in docs/simulator.md.
#ifndef SIMBOARD_INTERNAL_H
#define SIMBOARD_INTERNAL_H

#include <cstddef>
#include <cstdint>

namespace sim {

constexpr int kPortA = 10;
constexpr int kPortB = 11;
constexpr int kOutput = 1;
constexpr int kInput = 2;
constexpr int kLoopback = -1;  // port B's pattern while the cable is there
constexpr int kLines = 8;
constexpr int kAnalogOutputs = 2;
constexpr std::uint16_t kZeroVolts = 32768;  // mid-scale in either range

// One port's line faults, bit n for line n.
struct LineFaults {
    std::uint8_t stuckLow = 0;
    std::uint8_t stuckHigh = 0;
    std::uint8_t noDrive = 0;
    std::uint8_t readsLow = 0;
    std::uint8_t readsHigh = 0;
};

struct Faults {
    LineFaults a;
    LineFaults b;
    std::uint8_t open = 0;             // wire n broken
    std::uint8_t flaky = 0;            // wire n broken after every third write
    std::uint8_t shorts[kLines] = {};  // bit m of shorts[n]: wires n and m touch
    // The line of B that wire n's end at A's line n reaches.
    std::uint8_t reaches[kLines] = {0, 1, 2, 3, 4, 5, 6, 7};
    bool counterOpen = false;
    bool counterNoClear = false;
    bool analogOpen[kAnalogOutputs] = {};
    int analogOffset[kAnalogOutputs] = {};  // mV; 0 for none
    bool analogSwap = false;
};

constexpr std::size_t kMaxPath = 4096;      // bytes of a file's path
constexpr std::size_t kMaxLiveText = 4096;  // bytes of DIO_SIM_LIVE's file

// What an undriven input line reads: 0, 1, or the level its node had last.
enum class Pull { Down, Up, None };

// What the environment asks for, with what the live file changes of it.
struct Settings {
    int status = 0;  // non-zero: every call fails with it
    int portBPattern = kLoopback;
    Pull pull = Pull::Down;
    bool cableOff = false;  // the live file's cable=out
    Faults faults;
    char livePath[kMaxPath + 1] = {};   // DIO_SIM_LIVE; empty when unset
    char probePath[kMaxPath + 1] = {};  // DIO_SIM_PROBE_FILE; empty when unset
};

// What DIO_SIM_LIVE's file asks for.
struct LiveSetting {
    bool cableOff = false;
    Faults faults;
};

enum class FileRead { Whole, Missing, TooLong, Failed };

// The live file as last read.
struct LiveFile {
    bool read = false;  // `outcome` and `text` are those of the last read
    FileRead outcome = FileRead::Missing;
    char text[kMaxLiveText + 1] = {};
    std::size_t length = 0;
    int status = 0;            // SIM_BAD_SETTING while the file is malformed
    Faults environmentFaults;  // DIO_SIM_FAULTS's, for a file without faults=
};

struct Port {
    int direction = kInput;
    std::uint8_t latch = 0;
    std::uint32_t writes = 0;  // since the reset; a flaky wire opens on every third
};

constexpr int kPoints = 2 * kLines;

// The nodes of the points, each a mask of its points.
struct Wiring {
    std::uint16_t nodes[kPoints];
    int count;
};

// The cable's states, each with its wiring.
constexpr int kCableWhole = 0;
constexpr int kCableFlakyOpen = 1;  // flaky wires open
constexpr int kNoCable = 2;         // port B held
constexpr int kWirings = 3;

struct Board {
    bool settingsRead = false;
    Settings settings;
    Port a;
    Port b;
    Wiring wirings[kWirings] = {};
    std::uint16_t levels = 0;  // at each point, since the last change
    std::uint16_t analogOutputs[kAnalogOutputs] = {kZeroVolts, kZeroVolts};
    std::uint32_t count = 0;
    LiveFile live;
    bool probeFailed = false;  // the probe file's last write failed, and said so
};

// The grammar (settings.cpp).

// "0".."255" or "0x00".."0xFF" exactly; -1 for anything else.
int parsePattern(const char *text);

// One item of a fault list, the text from `begin` up to `end`, added to
// `faults`; returns what is wrong with it, or nullptr. `cable`: the loopback
// cable is there for wire faults to apply to.
const char *parseFaultItem(const char *begin, const char *end, bool cable, Faults &faults);

// Reads every setting from the environment, with one line on stderr for each
// malformed one.
Settings readSettings();

// Reads the live file's `text` of `length` bytes into `live`, which holds
// what the environment sets, for the lines that name something. False, with
// one line on stderr naming the first malformed line, when one is. `cable`:
// the loopback cable is there (DIO_SIM_PORTB unset).
bool parseLive(const char *text, std::size_t length, bool cable, LiveSetting &live);

// Prints the one line that says a file setting cannot be used: its variable,
// its path made clean, and `problem`.
void fileError(const char *name, const char *path, const char *problem);

// The model (wiring.cpp).

// Makes the cable's nodes for each of its states, from the settings' faults,
// and takes the levels they give: where the counter starts from, no edge.
void wireUp(Board &board);

// Makes the cable's nodes again after the faults changed; settle() then
// takes their levels.
void rewire(Board &board);

// Takes the levels after a change of the board, counting a rising edge at
// a0, where the counter's input wire is tapped.
void settle(Board &board);

// What a port's lines read: an output reads back its latch.
std::uint8_t lines(const Board &board, int portNum);

// What an analog input reads, in counts.
std::uint16_t analogInput(const Board &board, int channel);

// The live file and the probe file (live.cpp).

// Before a call: reads DIO_SIM_LIVE's file again when its text changed, and
// settles the board to what it asks for. Returns the status calls fail with
// while it is malformed, or SIM_NO_ERROR.
int followLive(Board &board);

// After a call: the level at each terminal, into DIO_SIM_PROBE_FILE's file.
void writeProbe(Board &board);

// The files themselves (files_posix.cpp, files_win32.cpp).

// Reads the regular file at `path` into `buffer`, at most `size` bytes, with
// their count in `length`. Missing when there is no such file.
FileRead readFile(const char *path, char *buffer, std::size_t size, std::size_t &length);

// Writes `length` bytes of `text` as the file at `path`, whole: into a
// temporary file beside it, renamed over it. False when it could not.
bool replaceFile(const char *path, const char *text, std::size_t length);

}  // namespace sim

#endif  // SIMBOARD_INTERNAL_H
