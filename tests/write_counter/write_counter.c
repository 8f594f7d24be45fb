/* Preloaded into a program under test, counts its write() calls to a
 * terminal and, at exit, writes "CALLS BYTES LONGER" to the file named by
 * WRITE_COUNTER_LOG: the calls, the bytes they carried, and the calls that
 * carried more than one byte. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef ssize_t (*WriteFunction)(int, const void *, size_t);

static long calls = 0;
static long bytes = 0;
static long longer = 0;

/* glibc declares it with reserved names, which this definition cannot take. */
/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t write(int fd, const void *buffer, size_t count) {
    static WriteFunction realWrite = NULL;
    if (realWrite == NULL) {
        /* POSIX guarantees this conversion; ISO C needs it spelt out. */
        void *symbol = dlsym(RTLD_NEXT, "write");
        memcpy(&realWrite, &symbol, sizeof realWrite);
    }
    if (isatty(fd)) {
        ++calls;
        bytes += (long)count;
        longer += count > 1 ? 1 : 0;
    }
    return realWrite(fd, buffer, count);
}

__attribute__((destructor)) static void report(void) {
    const char *path = getenv("WRITE_COUNTER_LOG");
    FILE *log = path != NULL ? fopen(path, "w") : NULL;
    if (log != NULL) {
        (void)fprintf(log, "%ld %ld %ld\n", calls, bytes, longer);
        (void)fclose(log);
    }
}
