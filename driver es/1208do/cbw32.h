/* The seven calls of the board's driver library (cbw32) that the layer uses,
 * declared as the library exports them: C linkage, and stdcall on 32-bit
 * Windows. Any library that provides these seven symbols can stand behind the
 * layer: the vendor's, the simulated board, or a test's recording fake. */
#ifndef CBW32_H
#define CBW32_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define CBW32_CALL __stdcall
#else
#define CBW32_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Digital ports: set a port's direction, drive its lines, read its lines. */
int CBW32_CALL cbDConfigPort(int boardNum, int portNum, int direction);
int CBW32_CALL cbDOut(int boardNum, int portNum, uint16_t dataValue);
int CBW32_CALL cbDIn(int boardNum, int portNum, uint16_t *dataValue);

/* Analog channels, in raw converter counts, with the library's range code. */
int CBW32_CALL cbAIn(int boardNum, int channel, int range, uint16_t *dataValue);
int CBW32_CALL cbAOut(int boardNum, int channel, int range, uint16_t dataValue);

/* The 32-bit event counter. */
int CBW32_CALL cbCIn32(int boardNum, int counterNum, uint32_t *count);
int CBW32_CALL cbCClear(int boardNum, int counterNum);

#ifdef __cplusplus
}
#endif

#endif /* CBW32_H */
