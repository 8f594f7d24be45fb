// How long each call of the recording library takes, as a real board's USB
// round trip would.
#ifndef FAKE_CALL_DELAY_H
#define FAKE_CALL_DELAY_H

// Waits `microseconds` (on Windows, whole milliseconds, rounded up).
void waitMicroseconds(long microseconds);

#endif  // FAKE_CALL_DELAY_H
