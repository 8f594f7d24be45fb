/* Preloaded into a program under test: raises the signal that
 * SIGNAL_AT_START names (its number) the moment the program has set a
 * handler for it, as if it had come then. Whatever the program does before
 * that moment, it does with the signal not yet caught. */
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

typedef int (*SigactionFunction)(int, const struct sigaction *, struct sigaction *);

/* glibc declares it with reserved names, which this definition cannot take. */
/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
int sigaction(int signal, const struct sigaction *action, struct sigaction *before) {
    static SigactionFunction realSigaction = NULL;
    static int raised = 0;
    if (realSigaction == NULL) {
        /* POSIX guarantees this conversion; ISO C needs it spelt out. */
        void *symbol = dlsym(RTLD_NEXT, "sigaction");
        memcpy(&realSigaction, &symbol, sizeof realSigaction);
    }
    const int result = realSigaction(signal, action, before);
    const char *wanted = getenv("SIGNAL_AT_START");
    if (result == 0 && !raised && action != NULL && action->sa_handler != SIG_DFL &&
        action->sa_handler != SIG_IGN && wanted != NULL && strtol(wanted, NULL, 10) == signal) {
        raised = 1;
        (void)raise(signal);
    }
    return result;
}
