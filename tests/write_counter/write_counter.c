/* Preloaded into a program under test, counts its write() calls to a
 * terminal and, at exit, writes "CALLS BYTES LONGER" to the file named by
 * WRITE_COUNTER_LOG: the calls, the bytes they carried, and the calls that
 * carried more than one byte. With WRITE_COUNTER_KILL_AFTER naming a file,
 * the program is killed (SIGKILL) right after its first write() to that
 * file, as a power cut or a kill -9 would end it there. */
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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
    const ssize_t written = realWrite(fd, buffer, count);
    const char *killAfter = getenv("WRITE_COUNTER_KILL_AFTER");
    struct stat target;
    struct stat file;
    if (killAfter != NULL && stat(killAfter, &target) == 0 && fstat(fd, &file) == 0 &&
        target.st_dev == file.st_dev && target.st_ino == file.st_ino) {
        (void)raise(SIGKILL);
    }
    return written;
}

__attribute__((destructor)) static void report(void) {
    const char *path = getenv("WRITE_COUNTER_LOG");
    FILE *log = path != NULL ? fopen(path, "w") : NULL;
    if (log != NULL) {
        (void)fprintf(log, "%ld %ld %ld\n", calls, bytes, longer);
        (void)fclose(log);
    }
}
