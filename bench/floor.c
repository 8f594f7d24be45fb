/* The floor for a whole run: the same 1000 status lines written to the
 * terminal one write call a character, and nothing else. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
    const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    char line[32];
    for (unsigned int cycle = 0; cycle < 1000; ++cycle) {
        const int length = snprintf(line, sizeof line, "%5u : %8.8X\r", cycle, 0xFFU);
        for (int i = 0; i < length; ++i) {
            if (write(fd, &line[i], 1) < 0) {
                return 1;
            }
        }
    }
    return 0;
}
