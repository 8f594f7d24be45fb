// How the recording library asks the program it is loaded in to stop, as a
// user would: a signal on POSIX, a console control event on Windows.
#ifndef FAKE_STOP_REQUEST_H
#define FAKE_STOP_REQUEST_H

// `signal` is SIGINT or SIGTERM; returns once the program has seen it.
void requestStop(int signal);

#endif  // FAKE_STOP_REQUEST_H
