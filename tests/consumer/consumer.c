/* Calls all seven operations of the installed layer on the simulated board
 * and checks what comes back. Exits 0 when every check holds. */
#include <stdio.h>

#include "drv1208do.h"
#include "simboard.h"

static int failures = 0;

static void check(const char *what, long got, long expected) {
    if (got != expected) {
        printf("FAIL: %s: got %ld, expected %ld\n", what, got, expected);
        ++failures;
    }
}

int main(void) {
    uint16_t value = 0;
    uint32_t count = 0xDEADBEEF;

    check("drvDConfigPort B in", drvDConfigPort(0, DRV_PORT_B, 0), 0);
    check("drvDConfigPort A out", drvDConfigPort(0, DRV_PORT_A, 1), 0);
    check("drvDConfigPorts", drvDConfigPorts(0, 1, 0), 0);
    /* Bit 16 is dropped on the way, so the board sees 0x55. */
    check("drvDOut", drvDOut(0, DRV_PORT_A, 0x10055U), 0);
    check("drvDIn", drvDIn(0, DRV_PORT_B, &value), 0);
    check("port B through the cable", value, 0x55);

    /* Full scale out (0x1FFFF narrowed to 0xFFFF) reads back through the
     * wider input range; the board refuses any other range codes. */
    check("drvAOut", drvAOut(0, 0, 0x1FFFFU), 0);
    check("drvAIn", drvAIn(0, 0, &value), 0);
    check("analog loop", value, 49151);

    check("drvCClear", drvCClear(0, 0), 0);
    check("drvCIn32 after clear", drvCIn32(0, 0, &count), 0);
    check("count after clear", (long)count, 0);
    drvDOut(0, DRV_PORT_A, 0x54);
    drvDOut(0, DRV_PORT_A, 0x55);
    check("drvCIn32", drvCIn32(0, 0, &count), 0);
    check("one rising edge of A0", (long)count, 1);

    /* Failing statuses come back as the board gave them. */
    check("bad board", drvDIn(1, DRV_PORT_B, &value), SIM_BAD_BOARD);
    check("bad port", drvDConfigPort(0, 12, 0), SIM_BAD_PORT);
    check("bad channel", drvAIn(0, 8, &value), SIM_BAD_CHANNEL);
    check("bad output channel", drvAOut(0, 2, 0), SIM_BAD_CHANNEL);
    check("bad counter", drvCIn32(0, 1, &count), SIM_BAD_COUNTER);
    check("bad counter clear", drvCClear(0, 1), SIM_BAD_COUNTER);

    printf("consumer: %s\n", failures == 0 ? "every check passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
