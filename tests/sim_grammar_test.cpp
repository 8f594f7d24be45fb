// The simulated board's settings grammar, called directly: a fault item and
// what it adds, an item refused with its reason, and port B's pattern. The
// same tests run natively and under Wine, so both builds read numbers alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "number_cases.h"
#include "simboard_internal.h"

namespace {

// Runs the parser on a whole C string: the end passed is one past the last character, so the NUL
// is not part of the item. Null means the item was taken and `faults` holds it; any other result
// is the reason for refusing it. The cable counts as present unless a test says otherwise, so wire
// items parse by default.
const char *parse(const char *item, sim::Faults &faults, bool cable = true) {
    return sim::parseFaultItem(item, item + std::strlen(item), cable, faults);
}

struct EffectCase {
    const char *item;
    // A lambda that captures nothing converts to this plain function pointer, so each row can
    // carry its own check.
    bool (*holds)(const sim::Faults &faults);
};

// Bit n of a mask is line or wire n.
const EffectCase kEffects[] = {
    {"A2:stuck=0", [](const sim::Faults &f) { return f.a.stuckLow == 0x04 && f.a.stuckHigh == 0; }},
    {"B7:stuck=1",
     [](const sim::Faults &f) { return f.b.stuckHigh == 0x80 && f.a.stuckHigh == 0; }},
    {"A0:no-drive", [](const sim::Faults &f) { return f.a.noDrive == 0x01; }},
    {"B3:reads=0", [](const sim::Faults &f) { return f.b.readsLow == 0x08; }},
    {"A4:reads=1", [](const sim::Faults &f) { return f.a.readsHigh == 0x10; }},
    {"wire6:open", [](const sim::Faults &f) { return f.open == 0x40 && f.flaky == 0; }},
    {"wire1:flaky", [](const sim::Faults &f) { return f.flaky == 0x02 && f.open == 0; }},
    {"wire5-2:short",
     [](const sim::Faults &f) { return f.shorts[2] == 0x20 && f.shorts[5] == 0x04; }},
    {"wire3-6:swap",
     [](const sim::Faults &f) {
         // A swap is entered from both ends, while a wire outside it keeps reaching itself: 0
         // still maps to 0.
         return f.reaches[3] == 6 && f.reaches[6] == 3 && f.reaches[0] == 0;
     }},
    {"counter:open", [](const sim::Faults &f) { return f.counterOpen && !f.counterNoClear; }},
    {"counter:no-clear", [](const sim::Faults &f) { return f.counterNoClear && !f.counterOpen; }},
    {"analog1:open", [](const sim::Faults &f) { return f.analogOpen[1] && !f.analogOpen[0]; }},
    {"analog0:offset=+1", [](const sim::Faults &f) { return f.analogOffset[0] == 1; }},
    {"analog1:offset=-10000", [](const sim::Faults &f) { return f.analogOffset[1] == -10000; }},
    {"analog0:offset=+9999", [](const sim::Faults &f) { return f.analogOffset[0] == 9999; }},
    {"analog0:offset=+10000", [](const sim::Faults &f) { return f.analogOffset[0] == 10000; }},
    {"analog1-0:swap", [](const sim::Faults &f) { return f.analogSwap; }},
};

TEST(SimGrammar, AnItemAddsItsFaultAndNothingElse) {
    for (const EffectCase &c : kEffects) {
        SCOPED_TRACE(c.item);
        // New for each row, so a fault left by an earlier item cannot satisfy a later check.
        sim::Faults faults;
        EXPECT_EQ(parse(c.item, faults), nullptr);
        EXPECT_TRUE(c.holds(faults));
    }
}

struct RefusedCase {
    const char *item;
    const char *problem;
};

const char *const kUnknown = "not a fault this board knows";
const char *const kOffset = "an offset is a sign and 1 to 10000 mV";

// The run-together rows hold two fault names in one item, so the parser must match all that
// follows the target and not just its start. The two longest offsets are 2^32 + 1 and 2^64 + 1:
// wrapped to 32 or 64 bits they would become 1, which is in range, so a parser that let them
// overflow would accept them.
const RefusedCase kRefused[] = {
    {"", "empty"},
    {"wire1:openflaky", kUnknown},
    {"wire1:open:flaky", kUnknown},
    {"counter:openno-clear", kUnknown},
    {"counter:open:no-clear", kUnknown},
    {"analog0:open:offset=+500", kUnknown},
    {"analog0:openoffset=+500", kUnknown},
    {"A1:no-drivereads=1", kUnknown},
    {"A1:stuck=0:reads=1", kUnknown},
    {"wire1-2:shortswap", kUnknown},
    {"wire1-2:swap:short", kUnknown},
    {"analog0-1:swap:open", kUnknown},
    {"wire2-2:short", "a wire cannot pair with itself"},
    {"analog1-1:swap", "an analog wire cannot pair with itself"},
    {"analog0:offset=+0", kOffset},
    {"analog0:offset=-0", kOffset},
    {"analog0:offset=+01", kOffset},
    {"analog0:offset=+10001", kOffset},
    {"analog0:offset=+4294967297", kOffset},
    {"analog0:offset=-18446744073709551617", kOffset},
    {"analog0:offset=+-5", kOffset},
    {"analog0:offset=++5", kOffset},
    {"analog0:offset=+ 5", kOffset},
    {"analog0:offset=+5 ", kOffset},
    {"analog0:offset=+1e3", kOffset},
    {"analog0:offset=+0x10", kOffset},
    {"analog0:offset=5", kOffset},
    {"analog0:offset=+", kOffset},
};

TEST(SimGrammar, AMalformedItemIsRefusedWithItsReason) {
    for (const RefusedCase &c : kRefused) {
        SCOPED_TRACE(c.item);
        sim::Faults faults;
        const char *problem = parse(c.item, faults);
        // A null reason becomes the word "accepted", because a std::string cannot be built from
        // null and the failure should say what happened.
        EXPECT_EQ(std::string(problem != nullptr ? problem : "accepted"), c.problem);
    }
}

TEST(SimGrammar, AWireItemNeedsTheCable) {
    sim::Faults faults;
    const char *problem = parse("wire1:open", faults, false);
    ASSERT_NE(problem, nullptr);
    EXPECT_STREQ(problem, "a wire fault needs the cable, which DIO_SIM_PORTB takes away");
    EXPECT_EQ(parse("A1:stuck=0", faults, false), nullptr) << "a line fault does not";
}

TEST(SimGrammar, AnItemEndsWhereItsEndSays) {
    // The list's reader hands over an item up to its comma.
    const char list[] = "wire1:open,flaky";
    sim::Faults faults;
    // "wire1:open" is 10 characters, so the end passed here is the comma. Reading on to the NUL
    // would take in "wire1:open,flaky".
    EXPECT_EQ(sim::parseFaultItem(list, list + 10, true, faults), nullptr);
    EXPECT_EQ(faults.open, 0x02);
    EXPECT_EQ(faults.flaky, 0);
}

TEST(SimGrammar, PortBPatternIsAPortValueByTheOneRule) {
    for (const NumberCase &c : kPortValueCases) {
        SCOPED_TRACE(c.text);
        // Any negative value in the table marks text that is no port value, and is folded into the
        // parser's one answer for a refusal, -1.
        EXPECT_EQ(sim::parsePattern(c.text), c.value >= 0 ? c.value : -1);
    }
}

}  // namespace
