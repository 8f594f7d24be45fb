/*
 * Delivers the stop request by raising the signal in the program itself.
 */
#include <csignal>

#include "stop_request.h"

// raise() returns only after a handler has run, so no wait is needed.
void requestStop(int signal) { std::raise(signal); }
