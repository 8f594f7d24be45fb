/*
 * Waits with Sleep: 1500 microseconds give 2499 / 1000 = 2 milliseconds.
 */
#include <windows.h>

#include "call_delay.h"

void waitMicroseconds(long microseconds) { Sleep(static_cast<DWORD>((microseconds + 999) / 1000)); }
