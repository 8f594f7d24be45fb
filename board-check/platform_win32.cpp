// Windows: console control events, the loaded cbw32.dll's path, and whether
// the console window is this program's own.
#include <csignal>
#include <cstdio>

#include <windows.h>

#include "checks.h"
#include "console_pause.h"
#include "platform.h"

namespace platform {

namespace {

// Windows runs this on a thread of its own, so it only stores a signal number for the run to find.
// TRUE marks the event as handled; FALSE would pass Ctrl-C on to the default handler, which ends
// the process at once.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            checks::stopRequest.store(SIGINT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process when this handler returns: wait here
            // while the run puts the board at rest and exits, within the few
            // seconds Windows allows.
            checks::stopRequest.store(SIGTERM);
            Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

// GetConsoleMode fails for a file or a pipe, so a redirected stream counts as no console.
bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void catchStopRequests() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void identifyLibrary(std::array<char, report::kMaxPath> &path, bool &simulated) {
    path[0] = '\0';
    simulated = false;
    HMODULE library = GetModuleHandleW(L"cbw32.dll");
    if (library == nullptr) {
        return;
    }
    constexpr DWORD kWideMax = 32768;
    static wchar_t wide[kWideMax];
    const DWORD length = GetModuleFileNameW(library, wide, kWideMax);
    // A path cut short returns the whole buffer size, here 32768, hence the strict upper bound.
    // The + 1 converts the terminator as well, so `path` ends properly without another write.
    if (length > 0 && length < kWideMax &&
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length) + 1, path.data(),
                            static_cast<int>(path.size()), nullptr, nullptr) == 0) {
        // A conversion that fails, as for a path longer than `path` holds, can leave part of the
        // text behind without a terminator: report no path instead.
        path[0] = '\0';
    }
    simulated = GetProcAddress(library, "simIdentify") != nullptr;
}

void pauseIfOwnConsole(bool json, bool noPause) {
    console_pause::Situation situation;
    situation.json = json;
    situation.noPause = noPause;
    situation.inputIsConsole = isConsole(STD_INPUT_HANDLE);
    situation.outputIsConsole = isConsole(STD_OUTPUT_HANDLE);
    situation.errorIsConsole = isConsole(STD_ERROR_HANDLE);
    // The call returns how many processes share the console even when they are more than the two
    // slots, so 1 means this program alone and a larger number means a shell or another program
    // too.
    DWORD processes[2];
    situation.consoleProcesses = GetConsoleProcessList(processes, 2);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version, and the one of Windows does not.
    situation.underWine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    if (console_pause::shouldWait(situation)) {
        static_cast<void>(std::fputs("Press Enter to close this window.", stdout));
        static_cast<void>(std::fflush(stdout));
        static_cast<void>(std::getchar());
    }
}

const char *signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "Ctrl-C";
        case SIGTERM:
            return "the console closing";
        default:
            return "a console event";
    }
}

}  // namespace platform
