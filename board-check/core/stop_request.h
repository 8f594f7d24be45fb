// The stop request, on its own: the platform's handlers set it, and the
// checks, the modes and the report files' writes read it, without the
// platform knowing the checks.
#ifndef BOARD_CHECK_STOP_REQUEST_H
#define BOARD_CHECK_STOP_REQUEST_H

#include <atomic>

namespace checks {

// The signal (or console event, as a signal number) that asks the run to
// stop; 0 while none has. Set from a handler, read after every call.
extern std::atomic<int> stopRequest;

}  // namespace checks

#endif  // BOARD_CHECK_STOP_REQUEST_H
