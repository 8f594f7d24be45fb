/* The simulated board: an implementation of the driver library's calls
 * (cbw32.h) for one board, number 0, built as the library itself so that
 * programs use it in place of the vendor's.
 *
 * Model
 *   Ports A (10) and B (11), 8 lines each, both inputs at power-on. A port
 *   set as output drives its lines with the last value written; reading it
 *   gives that value back, whatever its lines carry. An input port reads
 *   its lines. A loopback cable's wire n joins A's line n to B's line n.
 *
 *   The lines are electrical nodes. Points a0..a7 are A's line ends, b0..b7
 *   B's; wire w joins a(w) to b(w). Faults (DIO_SIM_FAULTS) apply in order:
 *   1. Driving ends: each point of an output port drives its latch bit,
 *      unless that line is no-drive.
 *   2. The cable joins points into nodes. An open wire, or a flaky one while
 *      open, joins nothing; a short joins two wires at A's connector (so
 *      also the A end of an open wire); a swap n,m joins a_n to b_m and a_m
 *      to b_n. A node carries the AND of what drives it (a low wins), or
 *      nothing when nothing drives it.
 *   3. Stuck lines force their node to their level; low wins over high.
 *   4. Reading ends: an input port's line reads its node, the pull level
 *      (DIO_SIM_PULL) if undriven; a reads=v line reads v.
 *   With port B held (DIO_SIM_PORTB, simHoldPortB) there is no cable, nor
 *   any wire fault: an outside driver holds B's points at the pattern, and
 *   A's points are on their own.
 *
 *   Counter 0 is 32 bits wide and counts rising edges at point a0 (its
 *   input wire's tap; the pull level when undriven), compared before and
 *   after every change of the board. It wraps from 0xFFFFFFFF to 0.
 *   Clearing it sets it to 0.
 *
 *   Analog inputs 0 to 7 at range 1 (-10 V to +10 V) and analog outputs 0 and
 *   1 at range 0 (-5 V to +5 V), all in 16-bit raw counts: count 0 is the
 *   range's bottom, 65536 would be its top. Output n is wired to input n, so
 *   input n reads 16384 + output / 2, the same voltage through the two
 *   ranges; an offset adds round(mV * 65536 / 20000) counts, clamped to 0 to
 *   65535. Outputs start at 32768 (0 V); inputs 2 to 7 read 32768 (0 V).
 *   Other range codes are refused with SIM_BAD_RANGE.
 *
 * Settings (environment, read on the first call after load or simReset)
 *   DIO_SIM_PORTB   unset or empty: the loopback cable.
 *                   0 to 255, or 0x00 to 0xFF: port B's lines are held at
 *                   that pattern instead, and the cable is gone.
 *   DIO_SIM_BOARD   unset, empty or "present": the board answers.
 *                   "absent": every call fails with SIM_NO_BOARD.
 *   DIO_SIM_PULL    unset, empty or "down": an undriven line reads 0.
 *                   "up": it reads 1.
 *   DIO_SIM_FAULTS  unset or empty: no faults. Otherwise items joined by
 *                   commas, no spaces (n, m 0 to 7, n != m; k 0 or 1):
 *                     A<n>: or B<n>:stuck=0, stuck=1, no-drive, reads=0,
 *                       reads=1
 *                     wire<n>:open, wire<n>:flaky (open after a port's
 *                       writes 3, 6, 9, ... since the reset, while it
 *                       drives), wire<n>-<m>:short, wire<n>-<m>:swap
 *                     counter:open (counts nothing), counter:no-clear
 *                       (clearing succeeds and changes nothing)
 *                     analog<k>:open (reads 32768), analog<k>:offset=+mV or
 *                       -mV (1 to 10000), analog0-1:swap
 *                   An item twice (wire2-5 and wire5-2 are one pair), a line
 *                   stuck or reading both ways, a wire in two swaps, or a
 *                   wire item with DIO_SIM_PORTB set is malformed.
 *   A malformed value gets one line on stderr, its bytes shown printable
 *   (others as \xNN, a long value cut at 64 characters with its length),
 *   for each malformed setting; every call then fails with SIM_BAD_SETTING.
 *
 * The back door below lets tests set inputs and read outputs directly. */
#ifndef SIMBOARD_H
#define SIMBOARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of the simulated board; 0 is success. */
enum {
    SIM_NO_ERROR = 0,
    SIM_BAD_BOARD = 1001,     /* board number is not 0 */
    SIM_NO_BOARD = 1002,      /* DIO_SIM_BOARD=absent */
    SIM_BAD_PORT = 1003,      /* port code is neither 10 nor 11 */
    SIM_BAD_DIRECTION = 1004, /* direction code is neither 1 nor 2 */
    SIM_PORT_IS_INPUT = 1005, /* write to a port set as input */
    SIM_BAD_VALUE = 1006,     /* value does not fit the port's 8 lines */
    SIM_BAD_POINTER = 1007,   /* null place for a read value */
    SIM_BAD_SETTING = 1008,   /* a setting is malformed */
    SIM_BAD_CHANNEL = 1009,   /* no such analog channel */
    SIM_BAD_RANGE = 1010,     /* range code this board does not offer here */
    SIM_BAD_COUNTER = 1011    /* no such counter */
};

/* Back door for tests. */

/* A fixed text, "dio-test simulated board". Programs look this symbol up
 * (also in cbw32.dll) to tell that the simulated board answers. */
const char *simIdentify(void);

/* Returns the board to its power-on state; settings are read again on the
 * next call. */
void simReset(void);

/* Holds port B's lines at `pattern` (0 to 255), taking the cable and its
 * faults away, or with -1 puts them back. Returns SIM_NO_ERROR, or
 * SIM_BAD_VALUE for any other value, changing nothing. */
int simHoldPortB(int pattern);

/* The direction code of a port (1 output, 2 input), or -1 for a bad port. */
int simDirection(int portNum);

/* The value a port's output latch holds, or -1 for a bad port. */
int simLatch(int portNum);

/* The count an analog output channel holds, or -1 for a bad channel. */
int simAnalogOutput(int channel);

/* Sets counter 0 to `count`, as if that many edges had been counted. */
void simSetCount(uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* SIMBOARD_H */
