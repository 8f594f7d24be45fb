// POSIX: signals, and the loader's record of where the library came from.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform.h"
#include "stop_request.h"

namespace platform {

namespace {

extern "C" void onStopSignal(int signal) { checks::stopRequest.store(signal); }

}  // namespace

void holdClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) == -1) {
            // open returns the lowest free number: this closed one.
            const int standIn = open("/dev/null", O_RDONLY | O_CLOEXEC);
            static_cast<void>(standIn);
        }
    }
    // A reader that went away is a failed write (of the usage, a usage
    // error's line or the report), not a death.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

void catchStopRequests() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Ctrl-C, kill, a terminal that closes, Ctrl-\: each would otherwise end
    // the process with lines still driven. One ignored when the program
    // started (nohup, or a parent that set SIG_IGN) stays ignored, as
    // shells and nohup expect.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
    // A report file beyond the file size limit (ulimit -f) is a failed
    // write, not a death.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

const char *const *utf8Arguments(int & /*argc*/, char **argv) { return argv; }

void hostName(report::Label &name) {
    name.fill('\0');
    if (gethostname(name.data(), name.size() - 1) != 0) {
        name[0] = '\0';
    }
}

// The library is bound when the program loads: it is there, or the program
// never started.
LibraryError identifyLibrary(std::array<char, report::kMaxPath> &path, bool &simulated) {
    path[0] = '\0';
    simulated = false;
    // The object that provides the calls the layer makes.
    void *call = dlsym(RTLD_DEFAULT, "cbDIn");
    Dl_info info{};
    if (call == nullptr || dladdr(call, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    char resolved[PATH_MAX];
    const char *name = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    if (std::strlen(name) < path.size()) {
        std::strcpy(path.data(), name);
    }
    // The simulated board's back door shows in that same object only.
    if (void *library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD); library != nullptr) {
        simulated = dlsym(library, "simIdentify") != nullptr;
        dlclose(library);
    }
    return {};
}

void pauseIfOwnConsole(bool /*json*/, bool /*noPause*/) {
    // A terminal outlives the programs run in it.
}

std::FILE *openToRead(const char *path) { return std::fopen(path, "rb"); }

const char *signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "a signal";
    }
}

}  // namespace platform
