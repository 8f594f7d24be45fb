// The guide's search: every step worked out once on every board left, then
// a depth-first search, deepened one reading at a time, for the step whose
// worst outcome leaves the fewest readings to go.
#include "guide_plan.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace guide {

namespace {

using digital::Board;
using digital::Pictured;

constexpr int kTerminals = 2 * digital::kWires;
constexpr int kMaxDepth = 8;

// The patterns a meter step drives on a port: one line high, one line low,
// all low, all high.
constexpr int kPatternsPerPort = 2 * digital::kWires + 2;
constexpr int kMaxSteps = 2 + 2 * 2 * kPatternsPerPort * kTerminals;

std::uint8_t meterPattern(int i) {
    if (i < digital::kWires) {
        return static_cast<std::uint8_t>(1U << static_cast<unsigned>(i));
    }
    if (i < 2 * digital::kWires) {
        return static_cast<std::uint8_t>(~(1U << static_cast<unsigned>(i - digital::kWires)));
    }
    return i == 2 * digital::kWires ? 0x00 : 0xFF;
}

bool has(std::uint64_t mask, int i) { return ((mask >> static_cast<unsigned>(i)) & 1U) != 0; }
std::uint64_t bitOf(int i) { return std::uint64_t{1} << static_cast<unsigned>(i); }

struct Candidate {
    Step step;
    std::array<long, kMaxLeft> key{};
    std::uint64_t unsafe = 0;  // the boards on which driving it is not safe
};

struct MemoEntry {
    std::uint64_t mask = 0;
    unsigned flags = 0;  // cable on, off used, back used, the limit; 0 for empty
    int cost = 0;
};

constexpr std::size_t kMemo = 4096;

struct Search {
    int count = 0;
    std::array<int, kMaxLeft> cause{};  // boards with the same faults share one
    int stepCount = 0;
    std::array<Candidate, kMaxSteps> steps{};
    std::array<MemoEntry, kMemo> memo{};
};

bool skipped(const Guide &g, const Step &s) {
    for (int i = 0; i < g.skippedCount; ++i) {
        if (g.skipped[static_cast<std::size_t>(i)] == s) {
            return true;
        }
    }
    return false;
}

bool unsafeOn(const Board &board, const Step &step) {
    if (step.kind != StepKind::Meter) {
        return false;
    }
    const digital::State state{
        .cableOn = step.cableOn, .driver = step.port, .pattern = step.pattern};
    const std::uint16_t fighting = digital::fights(board, state);
    return fighting != 0 && fighting != digital::nodeOf(board, state, step.terminal);
}

bool solved(const Search &s, std::uint64_t mask) {
    if (mask == 0) {
        return true;
    }
    const int first = s.cause[static_cast<std::size_t>(std::countr_zero(mask))];
    for (std::uint64_t m = mask; m != 0; m &= m - 1) {
        if (s.cause[static_cast<std::size_t>(std::countr_zero(m))] != first) {
            return false;
        }
    }
    return true;
}

// The causes among `mask`'s boards, a bit each.
std::uint64_t causeSet(const Search &s, std::uint64_t mask) {
    std::uint64_t causes = 0;
    for (std::uint64_t m = mask; m != 0; m &= m - 1) {
        causes |= bitOf(s.cause[static_cast<std::size_t>(std::countr_zero(m))]);
    }
    return causes;
}

// The children of `mask` by a step's outcomes; a board the model cannot
// tell goes with every outcome.
int split(const Candidate &c, std::uint64_t mask, std::array<std::uint64_t, kMaxLeft> &children) {
    int count = 0;
    std::uint64_t unknown = 0;
    std::array<long, kMaxLeft> keys{};
    for (std::uint64_t m = mask; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        const long key = c.key[static_cast<std::size_t>(i)];
        if (key < 0) {
            unknown |= bitOf(i);
            continue;
        }
        int at = 0;
        while (at < count && keys[static_cast<std::size_t>(at)] != key) {
            ++at;
        }
        if (at == count) {
            keys[static_cast<std::size_t>(count)] = key;
            children[static_cast<std::size_t>(count++)] = 0;
        }
        children[static_cast<std::size_t>(at)] |= bitOf(i);
    }
    if (count == 0) {
        children[0] = unknown;
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        children[static_cast<std::size_t>(i)] |= unknown;
    }
    return count;
}

struct Node {
    std::uint64_t mask;
    bool cableOn;
    bool offUsed;
    bool backUsed;
};

// The fewest readings that settle `node` in the worst case, or limit + 1
// when it takes more; the first step of the best, into `chosen`.
int best(Search &s, const Guide &g, const Node &node, int limit, int *chosen) {
    if (solved(s, node.mask)) {
        return 0;
    }
    if (limit <= 0) {
        return 1;
    }
    const unsigned flags = (node.cableOn ? 1U : 0U) | (node.offUsed ? 2U : 0U) |
                           (node.backUsed ? 4U : 0U) | (static_cast<unsigned>(limit) << 3U) |
                           0x100U;
    const std::size_t slot = (node.mask * 0x9E3779B97F4A7C15ULL + flags) % kMemo;
    MemoEntry &entry = s.memo[slot];
    if (chosen == nullptr && entry.flags == flags && entry.mask == node.mask) {
        return entry.cost;
    }
    int bestCost = limit + 1;
    for (int i = 0; i < s.stepCount && bestCost > 0; ++i) {
        const Candidate &c = s.steps[static_cast<std::size_t>(i)];
        const Step &step = c.step;
        Node next = node;
        if (step.kind == StepKind::Meter) {
            if (step.cableOn != node.cableOn || (c.unsafe & node.mask) != 0) {
                continue;
            }
        } else if (step.kind == StepKind::CableOff) {
            if (!node.cableOn || node.offUsed) {
                continue;
            }
            next.cableOn = false;
            next.offUsed = true;
        } else {
            if (node.cableOn || node.backUsed) {
                continue;
            }
            next.cableOn = true;
            next.backUsed = true;
        }
        if (skipped(g, step)) {
            continue;
        }
        std::array<std::uint64_t, kMaxLeft> children{};
        const int childCount = split(c, node.mask, children);
        // A reading that cannot split what is left can never help.
        if (step.kind == StepKind::Meter && children[0] == node.mask) {
            continue;
        }
        // A reading counts where its answer tells causes apart; one that
        // tells only the undriven level apart counts everywhere; the cable
        // moved alone counts nothing.
        const std::uint64_t causes = causeSet(s, node.mask);
        bool tells = false;
        for (int k = 0; k < childCount; ++k) {
            tells = tells || causeSet(s, children[static_cast<std::size_t>(k)]) != causes;
        }
        int worst = 0;
        for (int k = 0; k < childCount && worst < bestCost; ++k) {
            next.mask = children[static_cast<std::size_t>(k)];
            const bool told = causeSet(s, next.mask) != causes;
            const int cost = step.kind == StepKind::CableBack  ? 0
                             : step.kind == StepKind::CableOff ? (told ? 1 : 0)
                                                               : (told || !tells ? 1 : 0);
            if (cost > limit) {
                worst = bestCost;
                break;
            }
            const int childCost = cost + best(s, g, next, limit - cost, nullptr);
            worst = childCost > worst ? childCost : worst;
        }
        if (worst < bestCost) {
            bestCost = worst;
            if (chosen != nullptr) {
                *chosen = i;
            }
        }
    }
    if (chosen == nullptr) {
        entry = {.mask = node.mask, .flags = flags, .cost = bestCost};
    }
    return bestCost;
}

void prepare(const Guide &g, Search &s) {
    s.count = g.count;
    const auto add = [&](const Step &step) {
        Candidate &c = s.steps[static_cast<std::size_t>(s.stepCount)];
        c.step = step;
        c.unsafe = 0;
        for (int i = 0; i < g.count; ++i) {
            const Board &board = g.boards[static_cast<std::size_t>(i)].board;
            c.key[static_cast<std::size_t>(i)] = predicted(board, step);
            c.unsafe |= has(g.alive, i) && unsafeOn(board, step) ? bitOf(i) : 0;
        }
        // A meter step that gives every board what an earlier one gives,
        // as safely, is the same step.
        for (int j = 0; j < s.stepCount && step.kind == StepKind::Meter; ++j) {
            const Candidate &o = s.steps[static_cast<std::size_t>(j)];
            if (o.step.kind == StepKind::Meter && o.step.cableOn == step.cableOn &&
                o.unsafe == c.unsafe && o.key == c.key && !skipped(g, o.step)) {
                return;
            }
        }
        ++s.stepCount;
    };
    // Of steps that tell alike, the first is kept and asked: for a line of
    // the driving port, the two patterns that set its line apart come
    // first, so that the question names the line it drives.
    for (const bool cable : {true, false}) {
        for (int port = 0; port < 2; ++port) {
            for (int t = 0; t < kTerminals; ++t) {
                const int line = t % digital::kWires;
                const bool own = t / digital::kWires == port;
                std::array<int, kPatternsPerPort> order{};
                int n = 0;
                if (own) {
                    order[static_cast<std::size_t>(n++)] = line;
                    order[static_cast<std::size_t>(n++)] = digital::kWires + line;
                }
                for (int p = 0; p < kPatternsPerPort; ++p) {
                    if (!own || (p != line && p != digital::kWires + line)) {
                        order[static_cast<std::size_t>(n++)] = p;
                    }
                }
                for (const int p : order) {
                    add({.kind = StepKind::Meter,
                         .cableOn = cable,
                         .port = port,
                         .pattern = meterPattern(p),
                         .terminal = t});
                }
            }
        }
    }
    add({.kind = StepKind::CableOff});
    add({.kind = StepKind::CableBack});
    s.cause = g.cause;
}

// The search from the guide's state: the worst case's readings and the
// first step, or -1 and none.
Search planning;  // large: kept out of the stack

int plan(const Guide &g, Step &first) {
    Search &s = planning;
    s = Search{};
    prepare(g, s);
    const Node root{.mask = g.alive,
                    .cableOn = g.cableOn,
                    .offUsed = g.cableOffUsed,
                    .backUsed = g.cableBackUsed};
    first = Step{};
    if (solved(s, g.alive)) {
        return 0;
    }
    for (int limit = 1; limit <= kMaxDepth; ++limit) {
        int chosen = -1;
        const int cost = best(s, g, root, limit, &chosen);
        if (cost <= limit && chosen >= 0) {
            first = s.steps[static_cast<std::size_t>(chosen)].step;
            return cost;
        }
    }
    return -1;
}

// One cause left: named as that cause, as the diagnosis names it.
void narrow(digital::Fault &f) {
    using digital::Kind;
    if (f.kind != Kind::StuckLow && f.kind != Kind::StuckHigh) {
        return;
    }
    const bool low = f.kind == Kind::StuckLow;
    if (f.causes == digital::kWireOpen) {
        f.kind = Kind::Open;
    } else if (f.causes == digital::kOutputDead) {
        f.kind = Kind::NoDrive;
    } else if (f.causes == digital::kInputDead) {
        f.kind = low ? Kind::ReadsLow : Kind::ReadsHigh;
    }
    if (f.kind == Kind::NoDrive || f.kind == Kind::Open) {
        f.pattern = 0;
    }
}

}  // namespace

long predicted(const Board &board, const Step &step) {
    switch (step.kind) {
        case StepKind::Meter: {
            const digital::Levels levels = digital::terminals(
                board, {.cableOn = step.cableOn, .driver = step.port, .pattern = step.pattern});
            const unsigned bit = 1U << static_cast<unsigned>(step.terminal);
            return (levels.known & bit) == 0 ? -1 : (levels.level & bit) != 0 ? 1 : 0;
        }
        case StepKind::CableOff: {
            const digital::Levels read =
                digital::portReads(board, {.cableOn = false, .driver = -1, .pattern = 0});
            return read.known == 0xFFFF ? static_cast<long>(read.level) : -1;
        }
        default:
            return 0;
    }
}

void start(const digital::Diagnosis &diagnosis, Guide &guide) {
    guide = Guide{};
    guide.diagnosis = diagnosis;
    if (diagnosis.outcome != digital::Outcome::Explained &&
        diagnosis.outcome != digital::Outcome::Ambiguous) {
        return;
    }
    for (int e = 0; e < diagnosis.alternativeCount; ++e) {
        std::array<Pictured, kMaxLeft> found{};
        const digital::Explanation &explanation =
            diagnosis.alternatives[static_cast<std::size_t>(e)];
        const digital::Undriven undriven = explanation.undriven;
        const std::array<bool, 3> pulls = {undriven != digital::Undriven::High,
                                           undriven != digital::Undriven::Low, diagnosis.floating};
        const int n = digital::boardsOf(explanation, diagnosis, pulls, found.data(), kMaxLeft);
        guide.cut = guide.cut || n > kMaxLeft;
        for (int i = 0; i < n && i < kMaxLeft; ++i) {
            bool seen = false;
            for (int j = 0; j < guide.count && !seen; ++j) {
                seen = guide.boards[static_cast<std::size_t>(j)].board ==
                       found[static_cast<std::size_t>(i)].board;
            }
            if (seen) {
                continue;
            }
            if (guide.count == kMaxLeft) {
                guide.cut = true;
                break;
            }
            guide.boards[static_cast<std::size_t>(guide.count)] =
                found[static_cast<std::size_t>(i)];
            guide.explanation[static_cast<std::size_t>(guide.count)] = e;
            guide.alive |= bitOf(guide.count);
            ++guide.count;
        }
    }
    // Steps weighed over part of what fits would name what is left wrongly,
    // and take the truth for a bad meter: with every board not held, none is.
    if (guide.cut || diagnosis.moreAlternatives) {
        guide.cut = true;
        guide.count = 0;
        guide.alive = 0;
        return;
    }
    // Boards of the same faults are one cause, and so are boards that no
    // step can tell apart, such as the ways a short settles when a stuck
    // line holds its node.
    Search &s = planning;
    s = Search{};
    prepare(guide, s);
    for (int i = 0; i < guide.count; ++i) {
        int cause = i;
        for (int j = 0; j < i && cause == i; ++j) {
            bool same = guide.boards[static_cast<std::size_t>(j)].board.faults ==
                        guide.boards[static_cast<std::size_t>(i)].board.faults;
            for (int k = 0; k < s.stepCount && !same; ++k) {
                const auto &key = s.steps[static_cast<std::size_t>(k)].key;
                if (key[static_cast<std::size_t>(i)] != key[static_cast<std::size_t>(j)]) {
                    break;
                }
                same = k == s.stepCount - 1;
            }
            cause = same ? guide.cause[static_cast<std::size_t>(j)] : cause;
        }
        guide.cause[static_cast<std::size_t>(i)] = cause;
    }
}

int wholeLeft(const Guide &guide) {
    std::uint64_t causes = 0;
    for (int i = 0; i < guide.count; ++i) {
        causes |= has(guide.alive, i) ? bitOf(guide.cause[static_cast<std::size_t>(i)]) : 0;
    }
    return std::popcount(causes);
}

// When no plan settles what is left, still the step whose worst answer
// leaves the fewest causes, if one tells any apart: a reading that helps is
// not withheld for want of one that settles it all. From plan()'s search.
Step tellingStep(const Guide &g) {
    const Search &s = planning;
    int fewest = std::popcount(causeSet(s, g.alive));
    Step chosen;
    for (int i = 0; i < s.stepCount; ++i) {
        const Candidate &c = s.steps[static_cast<std::size_t>(i)];
        const Step &step = c.step;
        const bool fits = step.kind == StepKind::Meter
                              ? step.cableOn == g.cableOn && (c.unsafe & g.alive) == 0
                              : step.kind == StepKind::CableOff && g.cableOn && !g.cableOffUsed;
        if (!fits || skipped(g, step)) {
            continue;
        }
        std::array<std::uint64_t, kMaxLeft> children{};
        const int n = split(c, g.alive, children);
        int worst = 0;
        for (int k = 0; k < n; ++k) {
            worst =
                std::max(worst, std::popcount(causeSet(s, children[static_cast<std::size_t>(k)])));
        }
        if (worst < fewest) {
            fewest = worst;
            chosen = step;
        }
    }
    return chosen;
}

Step nextStep(const Guide &guide) {
    Step first;
    // A skip no longer kept would bring its step back at once.
    if (guide.skippedCount >= kMaxSkipped) {
        return first;
    }
    if (plan(guide, first) < 0) {
        first = tellingStep(guide);
    }
    return first;
}

int worstReadings(const Guide &guide) {
    Step first;
    return plan(guide, first);
}

bool answer(Guide &guide, const Step &step, unsigned outcome) {
    if (step.kind == StepKind::CableOff) {
        guide.cableOn = false;
        guide.cableOffUsed = true;
    } else if (step.kind == StepKind::CableBack) {
        guide.cableOn = true;
        guide.cableBackUsed = true;
        return true;
    }
    std::uint64_t kept = 0;
    for (int i = 0; i < guide.count; ++i) {
        const long p = predicted(guide.boards[static_cast<std::size_t>(i)].board, step);
        if (has(guide.alive, i) && (p < 0 || static_cast<unsigned long>(p) == outcome)) {
            kept |= bitOf(i);
        }
    }
    if (kept == 0) {
        guide.contradicted = true;
        return false;
    }
    guide.alive = kept;
    return true;
}

void skip(Guide &guide, const Step &step) {
    if (guide.skippedCount < kMaxSkipped) {
        guide.skipped[static_cast<std::size_t>(guide.skippedCount++)] = step;
    }
}

bool safeStep(const Guide &guide, const Step &step) {
    for (int i = 0; i < guide.count; ++i) {
        if (has(guide.alive, i) &&
            unsafeOn(guide.boards[static_cast<std::size_t>(i)].board, step)) {
            return false;
        }
    }
    return true;
}

digital::Diagnosis narrowed(const Guide &guide) {
    digital::Diagnosis d = guide.diagnosis;
    if (guide.count == 0) {
        return d;
    }
    d.alternativeCount = 0;
    d.moreAlternatives = guide.diagnosis.moreAlternatives || guide.cut;
    const auto push = [&d](const digital::Explanation &e) {
        if (d.alternativeCount == digital::kMaxAlternatives) {
            d.moreAlternatives = true;
            return;
        }
        d.alternatives[static_cast<std::size_t>(d.alternativeCount++)] = e;
    };
    for (int e = 0; e < guide.diagnosis.alternativeCount; ++e) {
        const digital::Explanation &original =
            guide.diagnosis.alternatives[static_cast<std::size_t>(e)];
        // The different choices left of this explanation, undriven levels
        // aside, and each fault's choices among them.
        std::array<std::array<std::int8_t, digital::kMaxExplanationFaults>, kMaxLeft> choices{};
        int distinct = 0;
        std::array<unsigned, digital::kMaxExplanationFaults> perFault{};
        for (int i = 0; i < guide.count; ++i) {
            if (!has(guide.alive, i) || guide.explanation[static_cast<std::size_t>(i)] != e) {
                continue;
            }
            const auto &choice = guide.boards[static_cast<std::size_t>(i)].choice;
            bool seen = false;
            for (int j = 0; j < distinct && !seen; ++j) {
                seen = choices[static_cast<std::size_t>(j)] == choice;
            }
            if (!seen) {
                choices[static_cast<std::size_t>(distinct++)] = choice;
                for (int f = 0; f < original.faultCount; ++f) {
                    perFault[static_cast<std::size_t>(f)] |=
                        1U << static_cast<unsigned>(choice[static_cast<std::size_t>(f)]);
                }
            }
        }
        if (distinct == 0) {
            continue;
        }
        long product = 1;
        for (int f = 0; f < original.faultCount; ++f) {
            product *= std::popcount(perFault[static_cast<std::size_t>(f)]);
        }
        const auto merged = [&original](const auto &fits) {
            digital::Explanation out = original;
            for (int f = 0; f < original.faultCount; ++f) {
                const digital::Fault &was = original.faults[static_cast<std::size_t>(f)];
                digital::Fault joined = digital::chosenFault(was, std::countr_zero(fits(f)));
                for (unsigned m = fits(f) & (fits(f) - 1); m != 0; m &= m - 1) {
                    const digital::Fault one = digital::chosenFault(was, std::countr_zero(m));
                    joined.causes |= one.causes;
                    joined.settle |= one.settle;
                    joined.winners = static_cast<std::uint8_t>(joined.winners | one.winners);
                }
                narrow(joined);
                out.faults[static_cast<std::size_t>(f)] = joined;
            }
            return out;
        };
        if (product == distinct) {
            push(merged([&perFault](int f) { return perFault[static_cast<std::size_t>(f)]; }));
            continue;
        }
        for (int j = 0; j < distinct; ++j) {
            const auto &choice = choices[static_cast<std::size_t>(j)];
            push(merged([&choice](int f) {
                return 1U << static_cast<unsigned>(choice[static_cast<std::size_t>(f)]);
            }));
        }
    }
    d.outcome = d.alternativeCount == 1 ? digital::Outcome::Explained : digital::Outcome::Ambiguous;
    digital::groupAlternatives(d);
    return d;
}

}  // namespace guide
