// The files through which a test plays the technician: DIO_SIM_LIVE's, read
// again before a call whenever its text changed, and DIO_SIM_PROBE_FILE's,
// written after each call with what a meter would read at each terminal.
#include <cstring>

#include "simboard.h"
#include "simboard_internal.h"

namespace sim {

int followLive(Board &board) {
    LiveFile &live = board.live;
    char text[kMaxLiveText + 1];
    std::size_t length = 0;
    const FileRead outcome = readFile(board.settings.livePath, text, kMaxLiveText, length);
    if (outcome == FileRead::Missing) {
        return live.status;  // a removed file changes nothing
    }
    // The text itself tells a change, however close in time two renames were.
    if (live.read && outcome == live.outcome &&
        (outcome != FileRead::Whole ||
         (length == live.length && std::memcmp(text, live.text, length) == 0))) {
        return live.status;
    }
    live.read = true;
    live.outcome = outcome;
    live.length = outcome == FileRead::Whole ? length : 0;
    std::memcpy(live.text, text, live.length);
    if (outcome != FileRead::Whole) {
        fileError("DIO_SIM_LIVE", board.settings.livePath,
                  outcome == FileRead::TooLong ? "is not valid (a file of more than 4096 bytes)"
                                               : "cannot be read as a file");
        live.status = SIM_BAD_SETTING;
        return live.status;
    }
    LiveSetting setting{.cableOff = false, .faults = live.environmentFaults};
    if (!parseLive(text, length, board.settings.portBPattern == kLoopback, setting)) {
        live.status = SIM_BAD_SETTING;
        return live.status;
    }
    live.status = SIM_NO_ERROR;
    board.settings.cableOff = setting.cableOff;
    board.settings.faults = setting.faults;
    rewire(board);
    settle(board);
    return SIM_NO_ERROR;
}

void writeProbe(Board &board) {
    char text[kPoints + 1];
    for (int p = 0; p < kPoints; ++p) {
        text[p] = ((board.levels >> static_cast<unsigned>(p)) & 1U) != 0 ? '1' : '0';
    }
    text[kPoints] = '\n';
    const bool written = replaceFile(board.settings.probePath, text, sizeof text);
    if (!written && !board.probeFailed) {
        fileError("DIO_SIM_PROBE_FILE", board.settings.probePath, "cannot be written");
    }
    board.probeFailed = !written;
}

}  // namespace sim
