/*
 * Builds the guide's sentences in fixed arrays returned by value, so no caller frees or shares a
 * buffer. A prompt or a record's sentence picks its wording by the kind of step, and a meter step
 * puts together smaller pieces: the port's letter, the pattern in words and the terminal's name.
 * Prompts take their step as it stands, while record entries are range-checked first, since a
 * record may hold values that name no port, line or byte.
 */
#include "guide_sentences.h"

#include <cstdio>

namespace guide {

namespace {

// Any port other than kPortA becomes B, so a caller with an unchecked port must test it first, as
// entrySentence does.
char portLetter(int port) { return port == digital::kPortA ? 'A' : 'B'; }

// What the pattern makes of the port's lines: one line apart from the
// others, or all alike.
using Words = std::array<char, 64>;

// The longest text comes from six high lines: 5 characters for "lines", 18 for the names and 21
// for the ending, 44 in all, which fits the 64 with its terminator.
Words patternWords(int port, unsigned pattern) {
    Words words{};
    const char letter = portLetter(port);
    if (pattern == 0x00 || pattern == 0xFF) {
        static_cast<void>(std::snprintf(words.data(), words.size(), "every line %s",
                                        pattern == 0 ? "low" : "high"));
        return words;
    }
    for (int line = 0; line < digital::kWires; ++line) {
        const unsigned bit = 1U << static_cast<unsigned>(line);
        // 0x08 gives "line A3 high, the others low" and 0xF7 gives "line A3 low, the others high".
        // The mask drops the bits above the eighth that ~ sets; without it the second form would
        // not match.
        if (pattern == bit || pattern == (~bit & 0xFFU)) {
            const bool high = pattern == bit;
            static_cast<void>(std::snprintf(words.data(), words.size(),
                                            "line %c%d %s, the others %s", letter, line,
                                            high ? "high" : "low", high ? "low" : "high"));
            return words;
        }
    }
    // Any other pattern: each high line named.
    int at = std::snprintf(words.data(), words.size(), "lines");
    // Two to six high lines are left by now. `at` is the running length, so each name lands on the
    // previous terminator: 0x0B gives "lines A0 A1 A3 high, the others low".
    for (int line = 0; line < digital::kWires && at > 0; ++line) {
        if ((pattern & (1U << static_cast<unsigned>(line))) != 0) {
            at += std::snprintf(words.data() + at, words.size() - static_cast<std::size_t>(at),
                                " %c%d", letter, line);
        }
    }
    static_cast<void>(std::snprintf(words.data() + at, words.size() - static_cast<std::size_t>(at),
                                    " high, the others low"));
    return words;
}

}  // namespace

// Terminals number port A's lines first, then port B's: 3 is A3 and 11 is B3. The range is not
// checked here: 16 would also come out as B0.
Name terminalName(int terminal) {
    Name name{};
    static_cast<void>(std::snprintf(name.data(), name.size(), "%c%d",
                                    terminal < digital::kWires ? 'A' : 'B',
                                    terminal % digital::kWires));
    return name;
}

Sentence prompt(const Step &step) {
    Sentence text{};
    switch (step.kind) {
        case StepKind::CableOff:
            static_cast<void>(std::snprintf(text.data(), text.size(), "%s", kCableOffPrompt));
            break;
        case StepKind::CableBack:
            static_cast<void>(std::snprintf(text.data(), text.size(), "%s", kCableBackPrompt));
            break;
        case StepKind::Meter:
            // The temporary arrays behind both data() calls live until the whole snprintf
            // expression ends, so the pointers hold. With the longest pattern the question stays
            // under 140 characters of the 192.
            static_cast<void>(std::snprintf(
                text.data(), text.size(),
                "Port %c holds 0x%02X now: %s. Measure line %s against ground with a meter. "
                "Is it high? [y/n/s/q]",
                portLetter(step.port), static_cast<unsigned>(step.pattern),
                patternWords(step.port, step.pattern).data(), terminalName(step.terminal).data()));
            break;
        // No step to take leaves the text empty, not absent.
        case StepKind::None:
            break;
    }
    return text;
}

// Meter leaves the switch for the last return, so a value outside the enum also gets a word and
// never a null pointer.
const char *stepWord(report::GuideStepKind step) {
    switch (step) {
        case report::GuideStepKind::CableOff:
            return "cable_off";
        case report::GuideStepKind::CableBack:
            return "cable_back";
        case report::GuideStepKind::Meter:
            break;
    }
    return "meter";
}

const char *stepName(report::GuideStepKind step) {
    switch (step) {
        case report::GuideStepKind::CableOff:
            return "cable off";
        case report::GuideStepKind::CableBack:
            return "cable back";
        case report::GuideStepKind::Meter:
            break;
    }
    return "meter reading";
}

// The nullptr for an unanswered step must be tested before the word goes to a %s.
const char *answerWord(report::GuideAnswer answer) {
    switch (answer) {
        case report::GuideAnswer::High:
            return "high";
        case report::GuideAnswer::Low:
            return "low";
        case report::GuideAnswer::Skipped:
            return "skipped";
        case report::GuideAnswer::None:
            break;
    }
    return nullptr;
}

Sentence entrySentence(const report::GuideEntry &entry) {
    // The record's fields are ints: a negative one cast to unsigned would print as eight hex
    // digits, not two.
    Sentence text{};
    // Whatever a record holds: a value out of its range is left unsaid.
    const auto byte = [](int value) { return value >= 0 && value <= 0xFF; };
    switch (entry.step) {
        case report::GuideStepKind::CableOff:
            // Both readings must be bytes, or neither is told and the step's name stands alone.
            if (byte(entry.readA) && byte(entry.readB)) {
                static_cast<void>(
                    std::snprintf(text.data(), text.size(), "%s: A read 0x%02X, B read 0x%02X",
                                  stepName(entry.step), static_cast<unsigned>(entry.readA),
                                  static_cast<unsigned>(entry.readB)));
            } else {
                static_cast<void>(
                    std::snprintf(text.data(), text.size(), "%s", stepName(entry.step)));
            }
            break;
        case report::GuideStepKind::CableBack:
            static_cast<void>(std::snprintf(text.data(), text.size(), "%s", stepName(entry.step)));
            break;
        case report::GuideStepKind::Meter: {
            // Stays 0 when the port or the driven byte is out of range; the sentence then starts
            // at the terminal, as in "A3 measured: high".
            int at = 0;
            if ((entry.port == digital::kPortA || entry.port == digital::kPortB) &&
                byte(entry.driven)) {
                at = std::snprintf(text.data(), text.size(), "%c drove 0x%02X, ",
                                   portLetter(entry.port), static_cast<unsigned>(entry.driven));
            }
            const bool known = entry.terminal >= 0 && entry.terminal < 2 * digital::kWires;
            const char *answer = answerWord(entry.answer);
            // Skipped is tested apart from the null answer because it has a word of its own, which
            // would otherwise follow "not measured (skipped)". Only high and low reach the last
            // %s; the other cases pass it an empty string.
            static_cast<void>(std::snprintf(
                text.data() + at, text.size() - static_cast<std::size_t>(at), "%s %s%s",
                known ? terminalName(entry.terminal).data() : "a line",
                entry.answer == report::GuideAnswer::Skipped ? "not measured (skipped)"
                : answer == nullptr                          ? "not answered"
                                                             : "measured: ",
                answer == nullptr || entry.answer == report::GuideAnswer::Skipped ? "" : answer));
            break;
        }
    }
    return text;
}

// Only 1 is singular: 0 gives "0 explanations left".
Sentence leftLine(int left) {
    Sentence text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%d explanation%s left", left,
                                    left == 1 ? "" : "s"));
    return text;
}

}  // namespace guide
