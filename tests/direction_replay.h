// Replays the port directions from a log of library calls, one a line as the
// recording library writes them ("cbDConfigPort 0 10 1"), to find a call that
// makes a port an output while the other may still be one. Each port's
// direction is unknown until a call that sets it succeeds; a refused call
// changes nothing. Other calls leave the directions as they are.
#ifndef DIRECTION_REPLAY_H
#define DIRECTION_REPLAY_H

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace replay {

// `refused` is the 1-based number of the call the library refused, 0 for
// none. Returns "" when every call that makes a port an output comes while
// the other port is known to be an input; else a sentence naming the first
// call that does not.
inline std::string bothOutputs(const std::vector<std::string> &log, long refused) {
    enum class Direction { Unknown, Output, Input };
    std::array<Direction, 2> ports = {Direction::Unknown, Direction::Unknown};  // A (10), B (11)
    const std::array<const char *, 2> names = {"A", "B"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        std::istringstream fields(log[i]);
        std::string name;
        int board = 0;
        int port = 0;
        int direction = 0;
        if (!(fields >> name >> board >> port >> direction) || name != "cbDConfigPort") {
            continue;
        }
        const long number = static_cast<long>(i) + 1;
        const std::string call = "call " + std::to_string(number) + " (" + log[i] + ")";
        if ((port != 10 && port != 11) || (direction != 1 && direction != 2)) {
            return call + " is not a port direction this replay knows";
        }
        const auto self = static_cast<std::size_t>(port - 10);
        const std::size_t other = 1 - self;
        if (direction == 1 && ports[other] != Direction::Input) {
            return call + " makes " + names[self] + " an output while " + names[other] +
                   (ports[other] == Direction::Output ? " is one" : " may be one");
        }
        if (number != refused) {
            ports[self] = direction == 1 ? Direction::Output : Direction::Input;
        }
    }
    return "";
}

}  // namespace replay

#endif  // DIRECTION_REPLAY_H
