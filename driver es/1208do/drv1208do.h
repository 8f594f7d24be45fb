/* Board I/O layer: thin operations over the board's driver library.
 *
 * Each operation takes the board number first, fixes the codes the library
 * expects and returns the library's status code (0 is success). The layer
 * keeps no state; the caller owns every place a read fills. Usable from C
 * and C++. */
#ifndef DRV1208DO_H
#define DRV1208DO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fixed codes of the driver library. */
enum {
    DRV_PORT_A = 10,   /* first digital port, A */
    DRV_PORT_B = 11,   /* first digital port, B */
    DRV_OUTPUT = 1,    /* direction: the port drives its lines */
    DRV_INPUT = 2,     /* direction: the port reads its lines */
    DRV_AIN_RANGE = 1, /* analog input range: -10 V to +10 V */
    DRV_AOUT_RANGE = 0 /* analog output range: -5 V to +5 V */
};

/* Sets the direction of port A, then of port B; both are always attempted.
 * A non-zero flag makes the port an output, 0 an input.
 * Returns 0 when both succeeded, else the first failing status (A's first). */
int drvDConfigPorts(int boardNum, int portAIsOutput, int portBIsOutput);

/* Sets the direction of one port (DRV_PORT_A or DRV_PORT_B) alone, so that a
 * caller can make one port an input before it lets the other drive.
 * A non-zero flag makes the port an output, 0 an input.
 * Returns the library's status. */
int drvDConfigPort(int boardNum, int portNum, int isOutput);

/* Drives the lines of a port (DRV_PORT_A or DRV_PORT_B) with a value.
 * Only the low 16 bits of the value reach the library.
 * Returns the library's status. */
int drvDOut(int boardNum, int portNum, unsigned int value);

/* Reads the lines of a port; the library stores the value through `value`,
 * which the layer itself neither reads nor clears.
 * Returns the library's status. */
int drvDIn(int boardNum, int portNum, uint16_t *value);

/* Reads one sample of an analog input channel at range DRV_AIN_RANGE, in raw
 * converter counts; the library stores it through `value`.
 * Returns the library's status. */
int drvAIn(int boardNum, int channel, uint16_t *value);

/* Sets an analog output channel at range DRV_AOUT_RANGE, in raw converter
 * counts. Only the low 16 bits of the value reach the library.
 * Returns the library's status. */
int drvAOut(int boardNum, int channel, unsigned int value);

/* Reads a 32-bit counter; the library stores the count through `count`.
 * Returns the library's status. */
int drvCIn32(int boardNum, int counterNum, uint32_t *count);

/* Clears a counter to 0. Returns the library's status. */
int drvCClear(int boardNum, int counterNum);

#ifdef __cplusplus
}
#endif

#endif /* DRV1208DO_H */
