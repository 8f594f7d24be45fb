// A recording fake of the driver library's seven calls, linked into a test
// executable in place of the library: it records each call and returns the
// statuses a test queues.
#ifndef RECORDING_FAKE_H
#define RECORDING_FAKE_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace fake {

struct Call {
    std::string name;
    int board;
    int selector;         // port, channel or counter number
    int code;             // direction or range code; -1 where the call has none
    std::uint32_t value;  // value written; 0 where the call writes none
    const void *place;    // place for a read value; nullptr where none
};

inline std::vector<Call> calls;
inline std::deque<int> statuses;       // returned in order; 0 once empty
inline std::uint16_t value16 = 0;      // what the analog and digital reads store
inline std::uint32_t value32 = 0;      // what the counter read stores
inline void (*afterCall)() = nullptr;  // run after each call is recorded

inline void reset() {
    calls.clear();
    statuses.clear();
    value16 = 0;
    value32 = 0;
    afterCall = nullptr;
}

}  // namespace fake

#endif  // RECORDING_FAKE_H
