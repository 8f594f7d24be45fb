/*
 * Sleeps with nanosleep; when a signal interrupts it, sleeps again for the time left.
 */
#include <cerrno>
#include <ctime>

#include "call_delay.h"

void waitMicroseconds(long microseconds) {
    constexpr long kPerSecond = 1000000;
    timespec left{microseconds / kPerSecond, (microseconds % kPerSecond) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
