// The fixed sets of readings: the simulated board's faults, read by the
// digital check itself, and readings made up.
#include "reading_sets.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "checks.h"
#include "simboard.h"

namespace reading_sets {

namespace {

// What the simulated board reads with `faults` set, under either pull.
void readBoard(const std::string &faults, std::vector<Read> &reads) {
    for (const char *pull : {"down", "up"}) {
        setSimSetting("DIO_SIM_FAULTS", faults.c_str());
        setSimSetting("DIO_SIM_PULL", pull);
        simReset();
        checks::Session session;
        Read read;
        if (checks::digital(session, read.aToB, read.bToA, read.idle) == checks::Outcome::Done) {
            reads.push_back(read);
        }
    }
}

// The simulated board as it was: no faults, its own pull.
void clearBoard() {
    setSimSetting("DIO_SIM_FAULTS", nullptr);
    setSimSetting("DIO_SIM_PULL", nullptr);
    simReset();
}

// The pairs the simulator refuses: a line stuck or reading both ways, and a
// wire in two swaps.
bool refused(const std::string &a, const std::string &b) {
    const auto levelled = [](const std::string &item) {
        return item.find(":stuck=") != std::string::npos ||
               item.find(":reads=") != std::string::npos;
    };
    if (levelled(a) && levelled(b)) {
        return a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1);
    }
    // "wire2-5:swap": its wires are the characters at 4 and 6.
    const auto swap = [](const std::string &item) {
        return item.find(":swap") != std::string::npos;
    };
    return swap(a) && swap(b) && (a[4] == b[4] || a[4] == b[6] || a[6] == b[4] || a[6] == b[6]);
}

// The simulator's single faults.
std::vector<std::string> singleItems() {
    std::vector<std::string> items;
    for (int n = 0; n < 8; ++n) {
        const std::string w = std::to_string(n);
        for (const char *port : {"A", "B"}) {
            for (const char *fault :
                 {":stuck=0", ":stuck=1", ":reads=0", ":reads=1", ":no-drive"}) {
                items.push_back(port + w + fault);
            }
        }
        items.push_back("wire" + w + ":open");
        for (int m = n + 1; m < 8; ++m) {
            items.push_back("wire" + w + "-" + std::to_string(m) + ":short");
            items.push_back("wire" + w + "-" + std::to_string(m) + ":swap");
        }
    }
    return items;
}

}  // namespace

std::vector<Read> singleReadings() {
    std::vector<Read> reads;
    for (const std::string &item : singleItems()) {
        readBoard(item, reads);
    }
    clearBoard();
    return reads;
}

std::vector<Read> pairReadings() {
    const std::vector<std::string> items = singleItems();
    std::vector<Read> reads;
    for (std::size_t i = 0; i < items.size(); ++i) {
        readBoard(items[i], reads);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (!refused(items[i], items[j])) {
                readBoard(items[i] + "," + items[j], reads);
            }
        }
    }
    clearBoard();
    return reads;
}

// The grouped search's sample.
std::vector<Read> threeReadings() {
    const std::vector<std::string> items = singleItems();
    std::mt19937 draw(21);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<std::size_t> any(0, items.size() - 1);
    std::vector<Read> reads;
    for (int sets = 0; sets < 300;) {
        const std::size_t a = any(draw);
        const std::size_t b = any(draw);
        const std::size_t c = any(draw);
        if (a == b || b == c || a == c || refused(items[a], items[b]) ||
            refused(items[a], items[c]) || refused(items[b], items[c])) {
            continue;
        }
        readBoard(items[a] + "," + items[b] + "," + items[c], reads);
        ++sets;
    }
    clearBoard();
    return reads;
}

std::vector<Read> randomReadings() {
    std::vector<Read> reads;
    std::mt19937 draw(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 2000; ++i) {
        Read read;
        for (std::size_t p = 0; p < read.aToB.size(); ++p) {
            read.aToB[p] = static_cast<std::uint8_t>(byte(draw));
            read.bToA[p] = static_cast<std::uint8_t>(byte(draw));
        }
        read.idle = {.a = static_cast<std::uint8_t>(byte(draw)),
                     .b = static_cast<std::uint8_t>(byte(draw)),
                     .lowA = static_cast<std::uint8_t>(byte(draw)),
                     .lowB = static_cast<std::uint8_t>(byte(draw))};
        reads.push_back(read);
    }
    return reads;
}

std::vector<Read> alikeReadings() {
    std::vector<Read> reads;
    const digital::Readings good = digital::goodReadings();
    for (unsigned lines = 1; lines < 256; ++lines) {
        // The chosen lines all read line 0's bits, one way, or both.
        for (int way = 0; way < 3; ++way) {
            Read read{good, good, {}};
            for (std::size_t p = 0; p < good.size(); ++p) {
                const unsigned bit = good[p] & 1U;
                const auto same =
                    static_cast<std::uint8_t>((good[p] & ~lines) | (bit != 0 ? lines : 0));
                read.aToB[p] = way != 1 ? same : good[p];
                read.bToA[p] = way != 0 ? same : good[p];
            }
            reads.push_back(read);
        }
    }
    return reads;
}

}  // namespace reading_sets
