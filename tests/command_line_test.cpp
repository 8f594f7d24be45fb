// board-check's command line: what good lines set, and the one line of
// error each bad line gets.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "number_cases.h"

namespace {

using command_line::Action;
using command_line::Options;

// Builds the argument list as a C program's main gets it and runs the parser on it. The text
// fields of Options are plain `const char *`, so a test that reads them keeps `arguments` alive
// meanwhile; the tests that pass a braced list, gone after the statement, read just numbers,
// flags, the error and fields expected to be null.
Options parseLine(const std::vector<std::string> &arguments) {
    std::vector<const char *> argv{"board-check"};
    for (const std::string &argument : arguments) {
        // Stores a pointer into the caller's string. The loop variable must stay a reference: with
        // a copy, each pointer would dangle as soon as its turn of the loop ended.
        argv.push_back(argument.c_str());
    }
    // Closes the array as argv[argc] does for main. It goes in before data() is taken, since a
    // push_back can move the array.
    argv.push_back(nullptr);
    // The count leaves the closing null out: {"--board", "3"} makes four entries, so argc is 3.
    return command_line::parse(static_cast<int>(argv.size() - 1), argv.data());
}

// A run of one character, letters too: digits(3, '0') is "000". Round brackets choose the
// count-and-character constructor; braces would choose the one that takes a list of characters.
std::string digits(std::size_t count, char digit) { return std::string(count, digit); }

// Which checks: digital, counter, analog.
using Checks = std::array<bool, 3>;
// What a line that names no check must give. The positions are those of Options::checks, which the
// last test ties to the order of kCheckNames.
constexpr Checks kDigital{true, false, false};

// A line that must parse and every value it must leave, defaults included, so that a row also
// fails when one option disturbs another. Rows are filled by position: a field added in the middle
// shifts the values in all of them.
struct GoodCase {
    const char *name;
    std::vector<std::string> arguments;
    int board;
    bool json;
    bool noPause;
    // 1 where the line has no --repeat.
    int repeat;
    // 20.0 where the line has no --tolerance-mv.
    double toleranceMv;
    Checks checks;
};

// The table is a local static, so it is built on the first call, inside a running test, and then
// lives to the program's end. The references and names handed out stay valid all that time.
const std::vector<GoodCase> &goodCases() {
    // The rows hold both ends of each range: board 0 and 2147483647, the largest 32-bit int;
    // repeat 1 and 1000; tolerance 0.001 and 20000. For a repeated option the last value counts,
    // and a repeated flag changes nothing. The first check named replaces the default and further
    // ones add to it: "counter" gives {false, true, false}, while "analog", "digital" gives {true,
    // false, true}, whatever their order on the line. Length alone is no fault: 1.000... with 400
    // zeros is 1.
    static const std::vector<GoodCase> cases = {
        {"nothing: the defaults, digital alone", {}, 0, false, false, 1, 20.0, kDigital},
        {"--board N", {"--board", "3"}, 3, false, false, 1, 20.0, kDigital},
        {"--board=N", {"--board=7"}, 7, false, false, 1, 20.0, kDigital},
        {"--board 0", {"--board", "0"}, 0, false, false, 1, 20.0, kDigital},
        {"--board largest int",
         {"--board=2147483647"},
         2147483647,
         false,
         false,
         1,
         20.0,
         kDigital},
        {"last --board wins", {"--board", "1", "--board=2"}, 2, false, false, 1, 20.0, kDigital},
        {"--json --no-pause", {"--json", "--no-pause"}, 0, true, true, 1, 20.0, kDigital},
        {"--json twice", {"--json", "--json"}, 0, true, false, 1, 20.0, kDigital},
        {"--repeat 1", {"--repeat", "1"}, 0, false, false, 1, 20.0, kDigital},
        {"--repeat=1000", {"--repeat=1000"}, 0, false, false, 1000, 20.0, kDigital},
        {"--repeat 5", {"--repeat", "5"}, 0, false, false, 5, 20.0, kDigital},
        {"--tolerance-mv 20", {"--tolerance-mv", "20"}, 0, false, false, 1, 20.0, kDigital},
        {"--tolerance-mv 0.5", {"--tolerance-mv", "0.5"}, 0, false, false, 1, 0.5, kDigital},
        {"--tolerance-mv .5", {"--tolerance-mv", ".5"}, 0, false, false, 1, 0.5, kDigital},
        {"--tolerance-mv 5.", {"--tolerance-mv", "5."}, 0, false, false, 1, 5.0, kDigital},
        {"--tolerance-mv 0.25", {"--tolerance-mv", "0.25"}, 0, false, false, 1, 0.25, kDigital},
        {"--tolerance-mv=0.001", {"--tolerance-mv=0.001"}, 0, false, false, 1, 0.001, kDigital},
        {"--tolerance-mv 20000",
         {"--tolerance-mv", "20000"},
         0,
         false,
         false,
         1,
         20000.0,
         kDigital},
        {"--tolerance-mv 123.456",
         {"--tolerance-mv", "123.456"},
         0,
         false,
         false,
         1,
         123.456,
         kDigital},
        {"--tolerance-mv with 400 zeros after the point",
         {"--tolerance-mv", "1." + digits(400, '0')},
         0,
         false,
         false,
         1,
         1.0,
         kDigital},
        {"counter alone", {"counter"}, 0, false, false, 1, 20.0, {false, true, false}},
        {"analog alone", {"analog"}, 0, false, false, 1, 20.0, {false, false, true}},
        {"analog then digital",
         {"analog", "digital"},
         0,
         false,
         false,
         1,
         20.0,
         {true, false, true}},
        {"analog twice", {"analog", "analog"}, 0, false, false, 1, 20.0, {false, false, true}},
        {"all", {"all"}, 0, false, false, 1, 20.0, {true, true, true}},
        {"counter and all", {"counter", "all"}, 0, false, false, 1, 20.0, {true, true, true}},
        {"everything, checks between options",
         {"counter", "--board=2", "--json", "analog", "--repeat", "3", "--no-pause",
          "--tolerance-mv=4.5"},
         2,
         true,
         true,
         3,
         4.5,
         {false, true, true}},
    };
    return cases;
}

TEST(CommandLine, GoodLinesSetTheirOptions) {
    for (const GoodCase &c : goodCases()) {
        // All rows run through the same lines below, so the row's name is what tells a failure's
        // origin.
        SCOPED_TRACE(c.name);
        const Options options = parseLine(c.arguments);
        // Fatal, with the parser's own message shown: once a good line is refused, comparing its
        // values would add only noise. It leaves the whole test, so later rows do not run.
        ASSERT_EQ(options.action, Action::Run) << options.error.data();
        EXPECT_EQ(options.board, c.board);
        EXPECT_EQ(options.json, c.json);
        EXPECT_EQ(options.noPause, c.noPause);
        EXPECT_EQ(options.repeat, c.repeat);
        // Equal to within a few units in the last place, so a value such as 123.456 need not be
        // rounded bit for bit as the compiler rounds the literal.
        EXPECT_DOUBLE_EQ(options.toleranceMv, c.toleranceMv);
        EXPECT_EQ(options.checks[0], c.checks[0]) << "digital";
        EXPECT_EQ(options.checks[1], c.checks[1]) << "counter";
        EXPECT_EQ(options.checks[2], c.checks[2]) << "analog";
        // An accepted line leaves no message behind, so the error text and the action never
        // disagree.
        EXPECT_STREQ(options.error.data(), "");
    }
}

// Soak runs and the modes.
struct ModeCase {
    const char *name;
    std::vector<std::string> arguments;
    command_line::Mode mode;
    // In seconds whatever the unit on the line, 0 without --for: 8h is 8 * 3600 = 28800.
    long forSeconds;
    bool untilFault;
    // Whether --repeat stood on the line. The count cannot tell, as an explicit --repeat 1 equals
    // the default.
    bool repeatGiven;
    // The letter 'A' or 'B'; outside hold it is the null character, not the digit '0'.
    char holdPort;
    // From 0 to 255. It is 0 outside hold too, so a held 0 is told from no hold by the mode or the
    // port, not by this.
    unsigned holdValue;
};

TEST(CommandLine, SoakRunsAndModesSetTheirOptions) {
    using command_line::Mode;
    // The longest duration is a year of 365 days: 8760 * 3600 = 31536000 seconds, which fits a
    // 32-bit long. --for, --until-fault and --repeat may stand together, each setting its own
    // field. The word hold comes first, but its PORT=VALUE may follow the options, and the hex
    // digits may mix cases: 0xfF is 255.
    const ModeCase cases[] = {
        {"no soak", {}, Mode::Checks, 0, false, false, 0, 0},
        {"--for 90s", {"--for", "90s"}, Mode::Checks, 90, false, false, 0, 0},
        {"--for=10m", {"--for=10m"}, Mode::Checks, 600, false, false, 0, 0},
        {"--for 8h", {"all", "--for", "8h"}, Mode::Checks, 28800, false, false, 0, 0},
        {"--for 1s", {"--for", "1s"}, Mode::Checks, 1, false, false, 0, 0},
        {"--for 8760h, a year", {"--for", "8760h"}, Mode::Checks, 31536000, false, false, 0, 0},
        {"--for 10m", {"--for", "10m"}, Mode::Checks, 600, false, false, 0, 0},
        {"--until-fault", {"--until-fault"}, Mode::Checks, 0, true, false, 0, 0},
        {"both, with --repeat",
         {"--until-fault", "--repeat", "5", "--for", "2m"},
         Mode::Checks,
         120,
         true,
         true,
         0,
         0},
        {"watch", {"watch"}, Mode::Watch, 0, false, false, 0, 0},
        {"watch with its options",
         {"watch", "--board", "2", "--json", "--no-pause"},
         Mode::Watch,
         0,
         false,
         false,
         0,
         0},
        {"hold A=0x08", {"hold", "A=0x08"}, Mode::Hold, 0, false, false, 'A', 8},
        {"hold B=255", {"hold", "B=255"}, Mode::Hold, 0, false, false, 'B', 255},
        {"hold A=0", {"hold", "A=0"}, Mode::Hold, 0, false, false, 'A', 0},
        {"hold B=0xfF", {"hold", "B=0xfF"}, Mode::Hold, 0, false, false, 'B', 255},
        {"hold A=0x00", {"hold", "A=0x00"}, Mode::Hold, 0, false, false, 'A', 0},
        {"hold, options first",
         {"hold", "--board=1", "--no-pause", "B=7"},
         Mode::Hold,
         0,
         false,
         false,
         'B',
         7},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = parseLine(c.arguments);
        ASSERT_EQ(options.action, Action::Run) << options.error.data();
        // Board, JSON and pause are not compared in this test. The rows that give them show that
        // the mode accepts them; their values are covered by the table of good lines.
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.forSeconds, c.forSeconds);
        EXPECT_EQ(options.untilFault, c.untilFault);
        EXPECT_EQ(options.repeatGiven, c.repeatGiven);
        EXPECT_EQ(options.holdPort, c.holdPort);
        EXPECT_EQ(options.holdValue, c.holdValue);
    }
}

// A line that must be refused, with the whole message it must get. The message is an owned string
// because many rows join it from the shared texts below.
struct BadCase {
    const char *name;
    std::vector<std::string> arguments;
    std::string error;
};

// Used in two ways: alone when the value is missing, and followed by `, not "..."` when a value is
// there but wrong. --board followed by --json counts as missing, while --board followed by -1 is a
// wrong value and is quoted.
const std::string kBoardNeeds = "--board needs a board number: 0 or more";
// A count that is too large has no message of its own: 1001 gets this one, and so does 4294967297,
// which is 2^32 + 1 and would pass as 1 if it were cut to 32 bits.
const std::string kRepeatNeeds = "--repeat needs a count from 1 to 1000";
// For malformed values and for those below the range, however small: 0.000999 and a 1 after 300
// zeros are refused alike. Exponents, signs, hex and leading zeros are malformed here, so 1e3 and
// 020 are refused, though 1000 and 20 are in range.
const std::string kToleranceNeeds =
    "--tolerance-mv needs a tolerance in mV from 0.001 to 20000, such as 20 or 0.5";
// For well-formed values above the range, from 20000.001 up to 400 digits. Such a run of digits is
// past the largest double, yet must still be called too large and not malformed. The quoted value
// follows directly, without "not".
const std::string kTooLarge = "--tolerance-mv value too large, the largest is 20000: ";
// Follows the quoted name in the message on an unknown check.
const std::string kUseChecks = ": use digital, counter, analog or all";
const std::string kForNeeds = "--for needs a duration such as 90s, 10m or 8h";
// The limit holds in every unit: 8761h and 31536001s both pass it, the second by one second.
// Thirty digits must end here too and not wrap round to a short run.
const std::string kForTooLong = "--for duration too long, the longest is 8760h: ";
const std::string kHoldNeeds =
    "hold needs PORT=VALUE: port A or B, and a value from 0 to 255 in decimal, or 0x and two "
    "hex digits, such as A=0x08";
// The quoted text that follows is the whole argument, port included, such as "B=999".
const std::string kHoldTooLarge = "hold value too large, the largest is 255 (0xFF): ";

// Where a line could be faulted in more than one way, the rows fix which message wins. The first
// mistake on the line is the one named. The form of a number is judged before its size, so
// 99999999999x is no board number rather than one too large. An option that the chosen mode does
// not take is named together with that mode, and watch or hold anywhere but first is told where it
// belongs.
const std::vector<BadCase> &badCases() {
    // A refused value is quoted with at most 40 characters and "..." after a cut. Control and high
    // bytes become four characters such as \x7F and are never split: "a" and ten of them show as 1
    // + 9 * 4 = 37 characters, because a tenth would make 41, while ten alone fill the 40 exactly.
    // The two dashes of a long option count as well, which leaves room for 38 letters.
    static const std::vector<BadCase> cases = {
        {"unknown option", {"--bord"}, "unknown option \"--bord\""},
        {"unknown option with a value", {"--bord=1"}, "unknown option \"--bord=1\""},
        {"short option", {"-b"}, "unknown option \"-b\""},
        {"a lone dash", {"-"}, "unknown option \"-\""},
        {"a double dash", {"--"}, "unknown option \"--\""},
        {"a prefix of an option", {"--tol", "5"}, "unknown option \"--tol\""},
        {"--help with a value", {"--help=1"}, "unknown option \"--help=1\""},
        {"--json with a value", {"--json=1"}, "--json takes no value: \"--json=1\""},
        {"--no-pause with a value", {"--no-pause="}, "--no-pause takes no value: \"--no-pause=\""},

        {"--board missing", {"--board"}, kBoardNeeds},
        {"--repeat missing", {"digital", "--repeat"}, kRepeatNeeds},
        {"--tolerance-mv missing", {"--tolerance-mv"}, kToleranceNeeds},

        {"--board x", {"--board", "x"}, kBoardNeeds + ", not \"x\""},
        {"--board -1", {"--board", "-1"}, kBoardNeeds + ", not \"-1\""},
        {"--board 1x", {"--board", "1x"}, kBoardNeeds + ", not \"1x\""},
        {"--board empty", {"--board", ""}, kBoardNeeds + ", not \"\""},
        {"--board= empty", {"--board="}, kBoardNeeds + ", not \"\""},
        {"--board +1", {"--board", "+1"}, kBoardNeeds + ", not \"+1\""},
        {"--board space 1", {"--board", " 1"}, kBoardNeeds + ", not \" 1\""},
        {"--board 1 space", {"--board", "1 "}, kBoardNeeds + ", not \"1 \""},
        {"--board hex", {"--board", "0x1"}, kBoardNeeds + ", not \"0x1\""},
        {"--board hex of two digits", {"--board", "0x01"}, kBoardNeeds + ", not \"0x01\""},
        {"--board a leading zero", {"--board", "010"}, kBoardNeeds + ", not \"010\""},
        {"--board leading zeros", {"--board=007"}, kBoardNeeds + ", not \"007\""},
        {"--board two zeros", {"--board", "00"}, kBoardNeeds + ", not \"00\""},
        {"--board with an option for its value", {"--board", "--json"}, kBoardNeeds},
        {"--board one past int",
         {"--board", "2147483648"},
         "--board number too large, the largest is 2147483647: \"2147483648\""},
        {"--board 20 digits",
         {"--board=99999999999999999999"},
         "--board number too large, the largest is 2147483647: \"99999999999999999999\""},
        {"--board too large and not a number",
         {"--board", "99999999999x"},
         kBoardNeeds + ", not \"99999999999x\""},

        {"--repeat 0", {"--repeat", "0"}, kRepeatNeeds + ", not \"0\""},
        {"--repeat a leading zero", {"--repeat", "05"}, kRepeatNeeds + ", not \"05\""},
        {"--repeat leading zeros", {"--repeat", "0005"}, kRepeatNeeds + ", not \"0005\""},
        {"--repeat 1001", {"--repeat", "1001"}, kRepeatNeeds + ", not \"1001\""},
        {"--repeat -1", {"--repeat", "-1"}, kRepeatNeeds + ", not \"-1\""},
        {"--repeat 1.5", {"--repeat=1.5"}, kRepeatNeeds + ", not \"1.5\""},
        {"--repeat empty", {"--repeat="}, kRepeatNeeds + ", not \"\""},
        {"--repeat huge", {"--repeat", "4294967297"}, kRepeatNeeds + ", not \"4294967297\""},

        {"--tolerance-mv 0", {"--tolerance-mv", "0"}, kToleranceNeeds + ", not \"0\""},
        {"--tolerance-mv 0.0", {"--tolerance-mv", "0.0"}, kToleranceNeeds + ", not \"0.0\""},
        {"--tolerance-mv 000.000",
         {"--tolerance-mv=000.000"},
         kToleranceNeeds + ", not \"000.000\""},
        {"--tolerance-mv -5", {"--tolerance-mv", "-5"}, kToleranceNeeds + ", not \"-5\""},
        {"--tolerance-mv +5", {"--tolerance-mv", "+5"}, kToleranceNeeds + ", not \"+5\""},
        {"--tolerance-mv inf", {"--tolerance-mv", "inf"}, kToleranceNeeds + ", not \"inf\""},
        {"--tolerance-mv nan", {"--tolerance-mv", "nan"}, kToleranceNeeds + ", not \"nan\""},
        {"--tolerance-mv 1e999", {"--tolerance-mv", "1e999"}, kToleranceNeeds + ", not \"1e999\""},
        {"--tolerance-mv 1e3", {"--tolerance-mv", "1e3"}, kToleranceNeeds + ", not \"1e3\""},
        {"--tolerance-mv abc", {"--tolerance-mv", "abc"}, kToleranceNeeds + ", not \"abc\""},
        {"--tolerance-mv 1,5", {"--tolerance-mv", "1,5"}, kToleranceNeeds + ", not \"1,5\""},
        {"--tolerance-mv .", {"--tolerance-mv", "."}, kToleranceNeeds + ", not \".\""},
        {"--tolerance-mv 1.2.3", {"--tolerance-mv", "1.2.3"}, kToleranceNeeds + ", not \"1.2.3\""},
        {"--tolerance-mv empty", {"--tolerance-mv", ""}, kToleranceNeeds + ", not \"\""},
        {"--tolerance-mv space 5", {"--tolerance-mv", " 5"}, kToleranceNeeds + ", not \" 5\""},
        {"--tolerance-mv 5 space", {"--tolerance-mv", "5 "}, kToleranceNeeds + ", not \"5 \""},
        {"--tolerance-mv hex", {"--tolerance-mv", "0x10"}, kToleranceNeeds + ", not \"0x10\""},
        {"--tolerance-mv leading zeros",
         {"--tolerance-mv", "007.25"},
         kToleranceNeeds + ", not \"007.25\""},
        {"--tolerance-mv a leading zero",
         {"--tolerance-mv", "020"},
         kToleranceNeeds + ", not \"020\""},
        {"--tolerance-mv 00.5", {"--tolerance-mv", "00.5"}, kToleranceNeeds + ", not \"00.5\""},
        {"--tolerance-mv below 1e-301",
         {"--tolerance-mv", "0." + digits(301, '0') + "1"},
         kToleranceNeeds + ", not \"0." + digits(38, '0') + "...\""},
        {"--tolerance-mv 1e308 in digits",
         {"--tolerance-mv", "1" + digits(308, '0')},
         kTooLarge + "\"1" + digits(39, '0') + "...\""},
        {"--tolerance-mv 400 digits",
         {"--tolerance-mv", digits(400, '1')},
         kTooLarge + "\"" + digits(40, '1') + "...\""},
        {"--tolerance-mv with 24 digits",
         {"--tolerance-mv", "123456789012345678901234"},
         kTooLarge + "\"123456789012345678901234\""},
        {"--tolerance-mv just above 20000",
         {"--tolerance-mv", "20000.001"},
         kTooLarge + "\"20000.001\""},
        {"--tolerance-mv just below 0.001",
         {"--tolerance-mv", "0.000999"},
         kToleranceNeeds + ", not \"0.000999\""},
        {"--tolerance-mv 1e-301 in digits",
         {"--tolerance-mv", "0." + digits(300, '0') + "1"},
         kToleranceNeeds + ", not \"0." + digits(38, '0') + "...\""},

        {"--for missing", {"--for"}, kForNeeds},
        {"--for without a unit", {"--for", "90"}, kForNeeds + ", not \"90\""},
        {"--for 0s", {"--for", "0s"}, kForNeeds + ", not \"0s\""},
        {"--checkpoint without a soak run",
         {"--checkpoint", "30s"},
         "--checkpoint needs a soak run: --for or --until-fault"},
        {"--checkpoint 0s",
         {"--for", "1h", "--checkpoint", "0s"},
         "--checkpoint needs a duration such as 30s, 1m or 1h, not \"0s\""},
        {"--checkpoint of no unit",
         {"--until-fault", "--checkpoint", "30"},
         "--checkpoint needs a duration such as 30s, 1m or 1h, not \"30\""},
        {"--checkpoint in watch",
         {"watch", "--checkpoint", "1m"},
         "--checkpoint cannot be used with watch"},
        {"--for a unit alone", {"--for", "s"}, kForNeeds + ", not \"s\""},
        {"--for in capitals", {"--for", "10M"}, kForNeeds + ", not \"10M\""},
        {"--for in days", {"--for", "2d"}, kForNeeds + ", not \"2d\""},
        {"--for a fraction", {"--for", "1.5h"}, kForNeeds + ", not \"1.5h\""},
        {"--for two units", {"--for", "1h30m"}, kForNeeds + ", not \"1h30m\""},
        {"--for a sign", {"--for", "+5m"}, kForNeeds + ", not \"+5m\""},
        {"--for a space", {"--for", "5 m"}, kForNeeds + ", not \"5 m\""},
        {"--for a word", {"--for", "10min"}, kForNeeds + ", not \"10min\""},
        {"--for leading zeros", {"--for", "007m"}, kForNeeds + ", not \"007m\""},
        {"--for a leading zero", {"--for", "010s"}, kForNeeds + ", not \"010s\""},
        {"--for hex", {"--for", "0x10s"}, kForNeeds + ", not \"0x10s\""},
        {"--for empty", {"--for="}, kForNeeds + ", not \"\""},
        {"--for just over a year", {"--for", "8761h"}, kForTooLong + "\"8761h\""},
        {"--for in seconds, too long", {"--for", "31536001s"}, kForTooLong + "\"31536001s\""},
        {"--for 30 digits",
         {"--for", digits(30, '9') + "s"},
         kForTooLong + "\"" + digits(30, '9') + "s\""},
        {"--until-fault with a value",
         {"--until-fault=1"},
         "--until-fault takes no value: \"--until-fault=1\""},

        {"watch with a check", {"watch", "digital"}, "watch takes no CHECK: \"digital\""},
        {"watch with --repeat", {"watch", "--repeat", "3"}, "--repeat cannot be used with watch"},
        {"watch with --for", {"watch", "--for=1m"}, "--for cannot be used with watch"},
        {"watch with --until-fault",
         {"watch", "--until-fault"},
         "--until-fault cannot be used with watch"},
        {"watch with --tolerance-mv",
         {"watch", "--tolerance-mv", "5"},
         "--tolerance-mv cannot be used with watch"},
        {"watch not first",
         {"--board", "1", "watch"},
         "watch is a mode and comes first: board-check watch"},
        {"hold not first",
         {"digital", "hold"},
         "hold is a mode and comes first: board-check hold PORT=VALUE"},
        {"watch twice", {"watch", "watch"}, "watch is a mode and comes first: board-check watch"},
        {"hold without a value", {"hold"}, kHoldNeeds},
        {"hold with --json", {"hold", "A=1", "--json"}, "--json cannot be used with hold"},
        {"hold with --repeat", {"hold", "A=1", "--repeat=2"}, "--repeat cannot be used with hold"},
        {"hold two ports", {"hold", "A=1", "B=2"}, "hold drives one port, given once: \"B=2\""},
        // A station is a line's own: a unit's serial is scanned, and its
        // records are its folder's.
        {"--records without station", {"--records", "r"}, "--records is for board-check station"},
        {"station with --serial",
         {"station", "--serial", "SN-1"},
         "--serial cannot be used with station"},
        {"station with --json", {"station", "--json"}, "--json cannot be used with station"},
        {"station with --for", {"station", "--for", "1h"}, "--for cannot be used with station"},
        {"watch with --records",
         {"watch", "--records", "r"},
         "--records cannot be used with watch"},
        {"hold with a check", {"hold", "A=1", "all"}, "hold takes no CHECK: \"all\""},
        {"hold port C", {"hold", "C=1"}, kHoldNeeds + ", not \"C=1\""},
        {"hold a small port name", {"hold", "a=1"}, kHoldNeeds + ", not \"a=1\""},
        {"hold no =", {"hold", "A1"}, kHoldNeeds + ", not \"A1\""},
        {"hold a dash for =", {"hold", "A-8"}, kHoldNeeds + ", not \"A-8\""},
        {"hold a colon for =", {"hold", "B:8"}, kHoldNeeds + ", not \"B:8\""},
        {"hold two =", {"hold", "A==8"}, kHoldNeeds + ", not \"A==8\""},
        {"hold a space for =", {"hold", "A 8"}, kHoldNeeds + ", not \"A 8\""},
        {"hold no value", {"hold", "A="}, kHoldNeeds + ", not \"A=\""},
        {"hold a space", {"hold", "A= 1"}, kHoldNeeds + ", not \"A= 1\""},
        {"hold a check's name", {"hold", "digital"}, kHoldNeeds + ", not \"digital\""},
        {"hold 20 digits",
         {"hold", "B=" + digits(20, '9')},
         kHoldTooLarge + "\"B=" + digits(20, '9') + "\""},

        {"unknown check", {"digtal"}, "unknown check \"digtal\"" + kUseChecks},
        {"check in capitals", {"Digital"}, "unknown check \"Digital\"" + kUseChecks},
        {"empty check", {""}, "unknown check \"\"" + kUseChecks},
        {"unknown check after good ones",
         {"digital", "all", "analogue"},
         "unknown check \"analogue\"" + kUseChecks},
        {"the first mistake is named", {"--bord", "digtal"}, "unknown option \"--bord\""},
        {"the first mistake is named, check first",
         {"digtal", "--bord"},
         "unknown check \"digtal\"" + kUseChecks},

        // What a bad value looks like in the message.
        {"control and high bytes as \\xNN",
         {"--board", "\x01\xff a\t"},
         kBoardNeeds + ", not \"\\x01\\xFF a\\x09\""},
        {"40 characters shown whole",
         {"--board", digits(40, 'a')},
         kBoardNeeds + ", not \"" + digits(40, 'a') + "\""},
        {"41 characters cut after 40",
         {"--board", digits(41, 'a')},
         kBoardNeeds + ", not \"" + digits(40, 'a') + "...\""},
        {"an escape is never split",
         {"--board", "a" + std::string(10, '\x7f')},
         kBoardNeeds + ", not \"a\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F...\""},
        {"ten escapes fill the 40",
         {"--board", std::string(10, '\x80')},
         kBoardNeeds + ", not \"\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\""},
        {"a long unknown check",
         {std::string(200, '\x1b')},
         "unknown check \"\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B...\"" + kUseChecks},
        {"one file for two reports",
         {"--junit", "r", "--json-file=r"},
         "--json-file and --junit name the same file: \"r\""},
        {"the log in the HTML record's file",
         {"--append", "out/r", "--html", "out/r"},
         "--html and --append name the same file: \"out/r\""},
        {"a long unknown option",
         {"--" + digits(100, 'z')},
         "unknown option \"--" + digits(38, 'z') + "...\""},
    };
    return cases;
}

// A soak run rewrites its records every minute unless --checkpoint says
// otherwise, from a second up.
TEST(CommandLine, ACheckpointIntervalIsADuration) {
    // Each row has --for or --until-fault, because --checkpoint is refused without a soak run. The
    // first row leaves the interval out and so shows the default.
    const struct {
        std::vector<std::string> arguments;
        // The interval in seconds. It may exceed the run itself: 2h in a run of 1h is accepted and
        // gives 7200.
        long seconds;
    } cases[] = {
        {{"--for", "8h"}, 60},
        {{"--for", "8h", "--checkpoint", "1s"}, 1},
        {{"--until-fault", "--checkpoint", "5m"}, 300},
        {{"all", "--for", "1h", "--checkpoint=2h"}, 7200},
    };
    // The row's type has no name, so only auto can declare the variable.
    for (const auto &c : cases) {
        const Options options = parseLine(c.arguments);
        ASSERT_EQ(options.action, Action::Run) << options.error.data();
        EXPECT_EQ(options.checkpointSeconds, c.seconds);
    }
}

// Runs every refused line through the parser. The message is compared whole, so a change of
// wording must be made in the shared texts or the rows as well.
TEST(CommandLine, BadLinesAreUsageErrorsNamingTheProblem) {
    for (const BadCase &c : badCases()) {
        SCOPED_TRACE(c.name);
        const Options options = parseLine(c.arguments);
        // Not fatal, unlike the check for good lines: the message is worth comparing even when the
        // action is wrong, and later rows still run.
        EXPECT_EQ(options.action, Action::UsageError);
        EXPECT_EQ(std::string(options.error.data()), c.error);
    }
}

// The same table as the simulated board's DIO_SIM_PORTB.
TEST(CommandLine, HoldsValueIsAPortValueByTheOneRule) {
    // Both ports go through the whole table, so a rule that held for one port only would fail
    // here.
    for (const char *port : {"A=", "B="}) {
        for (const NumberCase &c : kPortValueCases) {
            // `port` is a bare pointer, so the other side of the + has to be a string for the two
            // to be joined.
            const std::string argument = port + std::string(c.text);
            SCOPED_TRACE(argument);
            const Options options = parseLine({"hold", argument});
            // A value of 0 or more is what the text must parse to. A negative one marks a text
            // that must be refused, and which one it is picks the message further down.
            if (c.value >= 0) {
                ASSERT_EQ(options.action, Action::Run) << options.error.data();
                // The letter in front of the "=" in "A=" or "B=".
                EXPECT_EQ(options.holdPort, port[0]);
                EXPECT_EQ(options.holdValue, static_cast<unsigned>(c.value));
                continue;
            }
            EXPECT_EQ(options.action, Action::UsageError);
            // Builds the argument as the message shows it. Only a tab is turned into its escape
            // here, and nothing is cut at 40 characters, so a table row with another control byte
            // or a very long text would need more work in this loop.
            std::string shown;
            for (const char ch : argument) {
                shown += ch == '\t' ? std::string("\\x09") : std::string(1, ch);
            }
            // The brackets around the choice matter: + binds tighter than ?:, so without them the
            // quoted argument would be joined to the second message only, and the one for a value
            // too large would be expected to end at its colon.
            EXPECT_EQ(std::string(options.error.data()),
                      (c.value == kNumberTooLarge ? kHoldTooLarge : kHoldNeeds + ", not ") + "\"" +
                          shown + "\"");
        }
    }
}

// The labels and the report files: what each sets, and what is refused.
struct TextCase {
    const char *name;
    std::vector<std::string> arguments;
    // Which text field of Options the row is about, as a pointer to member, so that one table and
    // one loop serve the labels and the file paths alike.
    const char *Options::*field;
    const char *value;  // null: a usage error, with `error`
    // Compared only when `value` is null; the rows that are accepted leave it empty.
    std::string error;
};

// The table of text options. Its rows for labels test what counts as printable, those for files
// only that a path is there and not empty.
const std::vector<TextCase> &textCases() {
    // The part of the message that the three labels share; each row puts its option's name in
    // front.
    const std::string kLabelNeeds = "needs printable text of 1 to 64 characters";
    // Exactly 64 characters in 70 bytes: 61 of one byte and one each of two, three and four. It
    // passes only if the limit counts characters and not bytes. It is static because a row keeps
    // its c_str() in a table that outlives this call; an ordinary local would leave that pointer
    // dangling.
    static const std::string sixtyFour =
        std::string(61, 's') + "\xc3\xbc\xe2\x82\xac\xf0\x9f\x94\x8c";
    // A label must be valid UTF-8 without control characters. That rules out tab, newline and DEL,
    // and also U+0080 to U+009F, which are the bytes C2 80 to C2 9F. C0 AF is a two-byte form of
    // the one-byte "/", and E2 82 lacks its third byte. A message shows each byte beyond ASCII as
    // an escape of its own. Characters special to XML are taken as they are, and so is a value
    // like -x-, although it starts with a dash.
    static const std::vector<TextCase> cases = {
        {"--serial S", {"--serial", "SN-0042"}, &Options::serial, "SN-0042", ""},
        {"--serial=S", {"--serial=SN 7"}, &Options::serial, "SN 7", ""},
        {"XML specials are text", {"--serial", "<&\"'>"}, &Options::serial, "<&\"'>", ""},
        {"letters beyond ASCII",
         {"--operator", "J\xc3\xb6rg"},
         &Options::operatorName,
         "J\xc3\xb6rg",
         ""},
        {"64 characters, of 1 to 4 bytes",
         {"--station", sixtyFour},
         &Options::station,
         sixtyFour.c_str(),
         ""},
        {"last --station wins", {"--station", "a", "--station=b"}, &Options::station, "b", ""},
        {"a value that starts with a dash",
         {"--operator", "-x-"},
         &Options::operatorName,
         "-x-",
         ""},
        {"--json-file",
         {"--json-file", "out dir/r.json"},
         &Options::jsonFile,
         "out dir/r.json",
         ""},
        {"--junit=PATH", {"--junit=r.xml"}, &Options::junitFile, "r.xml", ""},
        {"--html", {"--html", "r.html"}, &Options::htmlFile, "r.html", ""},
        {"--append", {"--append", "log.jsonl"}, &Options::appendFile, "log.jsonl", ""},
        {"65 characters",
         {"--serial", std::string(65, 'x')},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"" + std::string(40, 'x') + "...\""},
        {"65 characters, 72 bytes",
         {"--serial", sixtyFour + "x"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"" + std::string(40, 's') + "...\""},
        {"empty",
         {"--serial="},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"\""},
        {"missing", {"--operator"}, &Options::operatorName, nullptr, "--operator " + kLabelNeeds},
        {"a tab",
         {"--station", "a\tb"},
         &Options::station,
         nullptr,
         "--station " + kLabelNeeds + ", not \"a\\x09b\""},
        {"a newline",
         {"--serial", "a\n"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"a\\x0A\""},
        {"DEL",
         {"--serial", "a\x7f"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"a\\x7F\""},
        {"a C1 control",
         {"--serial", "a\xc2\x85"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"a\\xC2\\x85\""},
        {"the last C1 control",
         {"--serial", "a\xc2\x9f"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"a\\xC2\\x9F\""},
        {"not UTF-8",
         {"--serial", "a\xff"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"a\\xFF\""},
        {"an overlong form",
         {"--serial", "\xc0\xaf"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"\\xC0\\xAF\""},
        {"a cut sequence",
         {"--serial", "a\xe2\x82"},
         &Options::serial,
         nullptr,
         "--serial " + kLabelNeeds + ", not \"a\\xE2\\x82\""},
        {"an empty path",
         {"--html="},
         &Options::htmlFile,
         nullptr,
         "--html needs a file path, not \"\""},
        {"no path", {"--append"}, &Options::appendFile, nullptr, "--append needs a file path"},
    };
    return cases;
}

TEST(CommandLine, LabelsAndReportFilesAreTakenOrRefused) {
    for (const TextCase &c : textCases()) {
        SCOPED_TRACE(c.name);
        const Options options = parseLine(c.arguments);
        if (c.value == nullptr) {
            EXPECT_EQ(options.action, Action::UsageError);
            EXPECT_EQ(std::string(options.error.data()), c.error);
            // The refused text must not be left in the field either.
            EXPECT_EQ(options.*(c.field), nullptr);
        } else {
            ASSERT_EQ(options.action, Action::Run) << options.error.data();
            // Fatal, because the next line makes a string from the pointer, which is undefined for
            // null.
            ASSERT_NE(options.*(c.field), nullptr);
            // Made into a string so that the texts are compared; two `const char *` would be
            // compared as addresses.
            EXPECT_EQ(std::string(options.*(c.field)), c.value);
        }
    }
    // Null in these fields means that the option was not given. An empty text cannot stand for
    // that, and is refused when given. The list below is kept by hand, so a new text option has to
    // be added to it.
    const Options none = parseLine({});
    for (const char *Options::*field :
         {&Options::serial, &Options::station, &Options::operatorName, &Options::jsonFile,
          &Options::junitFile, &Options::htmlFile, &Options::appendFile}) {
        EXPECT_EQ(none.*field, nullptr);
    }
}

// Nothing of a refused line is half-applied: a caller that ignored the
// action would still not drive another board.
TEST(CommandLine, AUsageErrorKeepsTheDefaults) {
    // The mistake comes last on purpose. By then --board 5, --json and analog have all been read
    // and are good, so a parser that wrote straight into its result would return board 5, JSON on
    // and checks[2] set.
    const Options options = parseLine({"--board", "5", "--json", "analog", "--repeat", "0"});
    EXPECT_EQ(options.action, Action::UsageError);
    EXPECT_EQ(options.board, 0);
    EXPECT_FALSE(options.json);
    EXPECT_FALSE(options.checks[2]);
}

// Only the action is compared for these lines, not the message or any option.
struct HelpCase {
    const char *name;
    std::vector<std::string> arguments;
    Action action;
};

TEST(CommandLine, TheFirstHelpOrVersionWinsOverEverythingElse) {
    // --help and --version win wherever they stand: after a mistake, after a bad value, and even
    // where --board expects its number. Between the two, the earlier one decides. The spelling
    // must be exact, since --help=1 is an unknown option in the table of bad lines.
    const HelpCase cases[] = {
        {"--help", {"--help"}, Action::Help},
        {"-h", {"-h"}, Action::Help},
        {"/? as on Windows", {"/?"}, Action::Help},
        {"--version", {"--version"}, Action::Version},
        {"--help among options", {"--json", "analog", "--help"}, Action::Help},
        {"--help then --version", {"--help", "--version"}, Action::Help},
        {"--version then --help", {"--version", "--help"}, Action::Version},
        {"--help after an unknown option", {"--bord", "--help"}, Action::Help},
        {"--version after an unknown check", {"digtal", "--version"}, Action::Version},
        {"--help after a bad value", {"--repeat", "0", "--help"}, Action::Help},
        {"--help where a value would be", {"--board", "--help"}, Action::Help},
    };
    for (const HelpCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLine(c.arguments).action, c.action);
    }
}

// Splits a text at its newlines and drops them. Empty lines are kept, so "a\n\nb\n" gives "a", ""
// and "b". Whatever follows the last newline is left out: "a\nb" gives only "a". The caller
// therefore checks that the usage text ends with a newline.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        // substr takes a length as its second argument, not an end position, hence the
        // subtraction.
        result.push_back(text.substr(start, end - start));
        // Must move past the newline before the loop's own step searches again from `start`;
        // otherwise the same newline would be found for ever.
        start = end + 1;
    }
    return result;
}

TEST(CommandLine, UsageGivesTheLineTheWarningTheWiringAndTheExitStatus) {
    const std::string usage = command_line::usage();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // usage begins with this text. It fixes the order of the options and the indent of each
    // synopsis line, so a new option or mode changes it here too.
    EXPECT_EQ(usage.rfind("usage: board-check [--board N] [--json] [--no-pause] [--repeat N] "
                          "[--tolerance-mv X] [--for DURATION] [--until-fault] "
                          "[--checkpoint DURATION] [--serial S] "
                          "[--station S] [--operator S] [--json-file PATH] [--junit PATH] "
                          "[--html PATH] [--append PATH] [CHECK...]\n"
                          "       board-check watch [--board N] [--json] [--no-pause] [--serial S] "
                          "[--station S] [--operator S] [--json-file PATH] [--junit PATH] "
                          "[--html PATH] [--append PATH]\n"
                          "       board-check hold PORT=VALUE [--board N] [--no-pause]\n"
                          "       board-check guide [--board N] [--no-pause] [--serial S] "
                          "[--station S] [--operator S] [--json-file PATH] [--junit PATH] "
                          "[--html PATH] [--append PATH]\n"
                          "       board-check summary [--json] [--html PATH] "
                          "[--by station|operator|day|check] [--since DATE] [--until DATE] "
                          "FILE...\n",
                          0),
              0U);
    // Fatal, because back() on an empty string is undefined.
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage.back(), '\n');

    // What a person must learn before driving anything.
    for (const char *fact : {"  digital ", "  counter ", "  analog ", "  all ", "DRIVE",
                             "both ports", "analog outputs", "port A to line n of port B",
                             "A0 also goes to the counter input", "analog output n goes",
                             "analog input n", "0 every check passed", "3 a check found a fault",
                             "1 a library", "2 usage error", "130", "SIGINT", "143", "SIGTERM"}) {
        SCOPED_TRACE(fact);
        // Looks for presence only, not for order or place. The spaces in "  all " and the other
        // check names keep them from being found inside longer words.
        EXPECT_NE(usage.find(fact), std::string::npos);
    }

    // Beyond the synopsis, a line for each mode, every line fits an
    // 80-column console.
    const std::vector<std::string> all = lines(usage);
    // Guards the loop below, which would pass without checking anything if the split gave too few
    // lines.
    ASSERT_GT(all.size(), 10U);
    // The synopsis has one line for each row of kModes, at the very top, and those lines may be
    // longer than a console is wide. The loop starts just after them.
    for (std::size_t i = command_line::kModes.size(); i < all.size(); ++i) {
        SCOPED_TRACE(all[i]);
        // One less than 80, since a line that fills the last column makes some consoles wrap.
        // size() counts bytes, so a character beyond ASCII would count more than once.
        EXPECT_LE(all[i].size(), 79U);
    }
}

// A row added to the table is parsed and shown without more: each option
// in the usage, a missing value named by its own message, and every check
// name accepted and listed.
TEST(CommandLine, EveryRowOfTheTablesIsParsedAndShown) {
    const std::string usage = command_line::usage();
    for (const command_line::Option &option : command_line::kOptions) {
        SCOPED_TRACE(option.name);
        // The newline and two spaces tie the name to the start of a line in the option list, so
        // that a mention in the synopsis alone is not enough.
        const std::string shown = std::string("\n  ") + option.name;
        EXPECT_NE(usage.find(shown), std::string::npos);
        // Options with an action of their own, such as --help, are complete lines by themselves.
        // They have no value to forget and are not looked up in a mode's synopsis, so the rest of
        // the loop is skipped.
        if (option.action != Action::Run) {
            EXPECT_EQ(parseLine({option.name}).action, option.action);
            continue;
        }
        // In the synopsis of the first mode that takes it, and parsed there.
        const command_line::ModeRow *mode = nullptr;
        for (const command_line::ModeRow &row : command_line::kModes) {
            for (const char *name : row.options) {
                // The loops run on after a match, so the null test is what keeps the first mode
                // found. The names are C strings, and == would compare their addresses.
                if (mode == nullptr && std::strcmp(name, option.name) == 0) {
                    mode = &row;
                }
            }
        }
        // Fatal, because `mode` is used from here on. It also catches an option added to kOptions
        // but to no mode's list.
        ASSERT_NE(mode, nullptr) << "no mode takes it";
        // Gives "[--board N]" for an option with a value and "[--json]" for a flag.
        const std::string synopsis =
            std::string("[") + option.name +
            (option.value != nullptr ? std::string(" ") + option.value : std::string()) + "]";
        // The mode without a name is the plain run of checks, whose line opens the usage. A named
        // mode's `usage` is joined directly to its name, so it has to bring its own leading space:
        // " PORT=VALUE" after hold gives "board-check hold PORT=VALUE ".
        const std::string start = mode->name != nullptr
                                      ? std::string("board-check ") + mode->name + mode->usage + " "
                                      : std::string("usage: board-check ");
        const std::size_t line = usage.find(start);
        ASSERT_NE(line, std::string::npos);
        // The search stays within this one line, up to its newline. Otherwise an option shown only
        // in another mode's synopsis would satisfy it.
        EXPECT_NE(usage.substr(line, usage.find('\n', line) - line).find(synopsis),
                  std::string::npos);
        std::vector<std::string> words;
        // The mode's name has to be the first word, since anywhere else it is refused.
        if (mode->name != nullptr) {
            words.emplace_back(mode->name);
        }
        words.emplace_back(option.name);
        const Options alone = parseLine(words);
        // A flag makes a complete line on its own. An option with a value does not, and must
        // answer with exactly the text in its `needs`.
        if (option.value == nullptr) {
            EXPECT_EQ(alone.action, Action::Run) << alone.error.data();
        } else {
            EXPECT_EQ(alone.action, Action::UsageError);
            EXPECT_STREQ(alone.error.data(), option.needs);
            // With an option where the value should be, the message must be the same as with
            // nothing there. Taking "--json" as a label or a file name would hide the forgotten
            // value.
            words.emplace_back("--json");
            const Options forgotten = parseLine(words);
            EXPECT_EQ(forgotten.action, Action::UsageError);
            EXPECT_STREQ(forgotten.error.data(), option.needs) << "the next option is no value";
        }
    }
    for (const command_line::ModeName &mode : command_line::kModeNames) {
        SCOPED_TRACE(mode.name);
        // The space after the name keeps a mode from being found as the beginning of a longer
        // word.
        EXPECT_NE(usage.find(std::string("\n  ") + mode.name + " "), std::string::npos);
        // The seven spaces line a named mode up under the first synopsis line, after "usage: ".
        // The " [" requires its options to follow directly on the name and its argument.
        EXPECT_NE(usage.find(std::string("\n       board-check ") + mode.name + mode.usage + " ["),
                  std::string::npos);
    }
    // One index serves for kCheckNames, for Options::checks and for report::Check, so the three
    // must keep the same order. Moving an entry in just one of them would start the wrong check or
    // report it under the wrong name, and fails here.
    for (std::size_t i = 0; i < command_line::kCheckNames.size(); ++i) {
        const char *name = command_line::kCheckNames[i].name;
        SCOPED_TRACE(name);
        EXPECT_NE(usage.find(std::string("\n  ") + name + " "), std::string::npos);
        const Options options = parseLine({name});
        ASSERT_EQ(options.action, Action::Run);
        // Only the named check's own flag is looked at; that the others stay off is covered by the
        // table of good lines.
        EXPECT_TRUE(options.checks[i]);
        // The way back from the number to the name must give the word that the command line
        // accepted.
        EXPECT_STREQ(command_line::checkName(static_cast<report::Check>(i)), name);
    }
}

}  // namespace
