#include <csignal>

#include <windows.h>

#include "stop_request.h"

void requestStop(int signal) {
    // Ctrl-C for SIGINT, Ctrl-Break otherwise, to every process on this
    // console. The handler runs on a thread of its own: give it time.
    GenerateConsoleCtrlEvent(signal == SIGINT ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0);
    Sleep(1000);
}
