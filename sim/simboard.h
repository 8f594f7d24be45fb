/* The simulated board: an implementation of the driver library's calls
 * (cbw32.h) for one board, number 0, built as the library itself so that
 * programs use it in place of the vendor's.
 *
 * Its model (ports, cable, counter, analog loop) and its settings
 * (environment variables, faults on command) are described once, in the
 * simulated board's guide, docs/simulator.md.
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
