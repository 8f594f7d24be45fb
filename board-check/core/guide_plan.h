// The guide's planning: the boards the diagnosis's explanations may be,
// and the technician's next step that tells them apart, from a search for
// the fewest steps in the worst case. Pure code: no I/O, no heap.
//
// A step is the cable taken off (then both ports read as inputs), the cable
// put back, or a meter reading at one terminal while one port drives a
// pattern. The search counts a reading (the read with the cable off, or a
// meter answer) as one step and putting the cable back as none; the cable
// comes off once and goes back once at most.
#ifndef BOARD_CHECK_GUIDE_PLAN_H
#define BOARD_CHECK_GUIDE_PLAN_H

#include <array>
#include <cstdint>

#include "board_model.h"
#include "diagnosis.h"

namespace guide {

constexpr int kMaxLeft = 64;
constexpr int kMaxSkipped = 64;

enum class StepKind { None, CableOff, CableBack, Meter };

struct Step {
    StepKind kind = StepKind::None;
    bool cableOn = true;  // Meter: with the cable on or off
    int port = -1;        // Meter: the port that drives `pattern`
    std::uint8_t pattern = 0;
    int terminal = 0;  // Meter: the terminal measured, A0..A7 as 0..7, B0..B7 as 8..15
    friend bool operator==(const Step &, const Step &) = default;
};

struct Guide {
    digital::Diagnosis diagnosis;  // the check's, with every explanation
    int count = 0;
    std::array<digital::Pictured, kMaxLeft> boards{};
    std::array<int, kMaxLeft> explanation{};  // each board's, in diagnosis.alternatives
    // Each board's cause: boards of the same faults share one, and so do
    // boards that no step can tell apart.
    std::array<int, kMaxLeft> cause{};
    std::uint64_t alive = 0;  // bit i: boards[i] still fits
    // Not every board the explanations may be could be held (more than
    // kMaxLeft, or the diagnosis's list is cut): then none is, and the guide
    // takes no step.
    bool cut = false;
    bool cableOn = true;
    bool cableOffUsed = false;
    bool cableBackUsed = false;
    int skippedCount = 0;
    std::array<Step, kMaxSkipped> skipped{};
    bool contradicted = false;
};

// The guide at its start: every board the diagnosis's explanations may be,
// or none, `cut`, when they are too many to hold.
void start(const digital::Diagnosis &diagnosis, Guide &guide);

// The number of whole explanations left, causes multiplied out: the
// different causes among the boards left.
int wholeLeft(const Guide &guide);

// The next step: the first of the fewest readings that settle what is left
// in the worst case, or where none settles it, the step whose worst answer
// leaves the fewest causes. StepKind::None when one set of faults is left,
// when no step that is safe and not skipped can tell what is left apart, or
// when kMaxSkipped steps were skipped.
Step nextStep(const Guide &guide);

// The worst-case number of readings to one set of faults from here, by
// the same search; -1 when it finds none.
int worstReadings(const Guide &guide);

// What a step gives: a meter step, 1 for high; the cable taken off, the read
// of both ports (A in bits 0..7, B in 8..15); the cable back, nothing.
// Keeps the boards that give it; false when none does, and then keeps them
// all and marks the guide contradicted.
bool answer(Guide &guide, const Step &step, unsigned outcome);

// The step cannot be taken (skipped, or a meter that reads in between): it
// is not offered again.
void skip(Guide &guide, const Step &step);

// What one board gives for a step, as answer() takes it; -1 when the model
// does not know (a floating line).
long predicted(const digital::Board &board, const Step &step);

// Whether driving the step's pattern is safe on every board left: no line
// driven against a line that a board shorts to it or sticks at the other
// level, but for the node of the line measured.
bool safeStep(const Guide &guide, const Step &step);

// The check's diagnosis narrowed to the boards left: their explanations,
// each fault with only the causes left, merged where every combination is
// left.
digital::Diagnosis narrowed(const Guide &guide);

}  // namespace guide

#endif  // BOARD_CHECK_GUIDE_PLAN_H
