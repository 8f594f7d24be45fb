// What the guide says at each step, as it says it: the cable's two prompts,
// the meter's question with the pattern board-check holds, the line of what
// is left, and the answer that fits nothing.
#ifndef BOARD_CHECK_GUIDE_SENTENCES_H
#define BOARD_CHECK_GUIDE_SENTENCES_H

#include <array>

#include "guide_plan.h"
#include "report.h"

namespace guide {

constexpr const char *kCableOffPrompt = "Take the cable off the board, then press Enter.";
constexpr const char *kCableBackPrompt = "Put the cable back on, then press Enter.";
constexpr const char *kNoStepLeft =
    "No step board-check can take safely tells what is left apart; the report lists it all.";
constexpr const char *kTooMany =
    "More explanations fit than the guide can weigh step by step; the report lists them.";
constexpr const char *kFitsNothing =
    "that reading fits none of the explanations left: check the meter's ground and the line";

using Sentence = std::array<char, 192>;
using Name = std::array<char, 4>;

// A terminal's name, A0..A7 or B0..B7.
Name terminalName(int terminal);

// The records' words for a step of the guide, "cable_off", "cable_back" or
// "meter", and for its answer, "high", "low" or "skipped" (nullptr for
// none).
const char *stepWord(report::GuideStepKind step);
const char *answerWord(report::GuideAnswer answer);
// And as a person reads it: "cable off", "cable back", "meter reading".
const char *stepName(report::GuideStepKind step);

// A step of a guide's record, as every form but the JSON says it, without
// what it left: "cable off: A read 0x00, B read 0x08", "cable back", "A
// drove 0x08, A3 measured: high", "A drove 0x08, A3 not measured
// (skipped)".
Sentence entrySentence(const report::GuideEntry &entry);

// The prompt of `step`: for a meter step, the pattern held and the
// question, such as "Port A holds 0x08 now: line A3 high, the others low.
// Measure line A3 against ground with a meter. Is it high? [y/n/s/q]".
Sentence prompt(const Step &step);

// "3 explanations left", "1 explanation left".
Sentence leftLine(int left);

}  // namespace guide

#endif  // BOARD_CHECK_GUIDE_SENTENCES_H
