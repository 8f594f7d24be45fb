// Windows: console control events, cbw32.dll loaded on first use and its
// path, and whether the console window is this program's own.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include "console_pause.h"
#include "platform.h"
#include "stop_request.h"

namespace platform {

namespace {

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

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// One argument as UTF-8, with its NUL, into `bytes`; 0 when it does not fit.
// A surrogate without its pair, which UTF-16 may carry and UTF-8 may not,
// keeps its own three bytes (ED A0 80 to ED BF BF): every check then refuses
// it as bytes that are no UTF-8, where the system's conversion would make
// it U+FFFD and another serial or another file's name.
int toUtf8(const wchar_t *wide, char *bytes, int room) {
    int used = 0;
    for (const wchar_t *c = wide;; ++c) {
        auto code = static_cast<unsigned long>(*c);
        if (code >= 0xD800 && code < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned long>(c[1]) - 0xDC00);
            ++c;
        }
        const int count = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (used + count > room) {
            return 0;
        }
        if (count == 1) {
            bytes[used++] = static_cast<char>(code);
        } else {
            constexpr unsigned long kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
            bytes[used++] = static_cast<char>(kLead[count] | (code >> (6 * (count - 1))));
            for (int shift = 6 * (count - 2); shift >= 0; shift -= 6) {
                bytes[used++] = static_cast<char>(0x80 | ((code >> shift) & 0x3F));
            }
        }
        if (code == 0) {
            return used;
        }
    }
}

}  // namespace

// A closed standard handle takes no number a later file could reuse.
void holdClosedStandardStreams() {}

void catchStopRequests() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

LibraryError identifyLibrary(std::array<char, report::kMaxPath> &path, bool &simulated) {
    path[0] = '\0';
    simulated = false;
    LibraryError problem;
    // Found as the loader would have found it at start, and kept loaded: the
    // first call then binds to this one.
    HMODULE library = LoadLibraryW(L"cbw32.dll");
    if (library == nullptr) {
        static_cast<void>(
            std::snprintf(problem.error.data(), problem.error.size(), "cbw32.dll not found"));
        static_cast<void>(std::snprintf(
            problem.message.data(), problem.message.size(),
            "the board's driver library `cbw32.dll` was not found; install the board's driver "
            "software, or put the library beside the program"));
        return problem;
    }
    constexpr DWORD kWideMax = 32768;
    static wchar_t wide[kWideMax];
    const DWORD length = GetModuleFileNameW(library, wide, kWideMax);
    if (length > 0 && length < kWideMax &&
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length) + 1, path.data(),
                            static_cast<int>(path.size()), nullptr, nullptr) == 0) {
        path[0] = '\0';
    }
    simulated = GetProcAddress(library, "simIdentify") != nullptr;
    // A call missing from it would end the program at that call, perhaps
    // with lines driven: refuse it before the first.
    for (const char *call :
         {"cbDConfigPort", "cbDOut", "cbDIn", "cbAIn", "cbAOut", "cbCIn32", "cbCClear"}) {
        if (GetProcAddress(library, call) == nullptr) {
            static_cast<void>(std::snprintf(problem.error.data(), problem.error.size(),
                                            "cbw32.dll lacks %s", call));
            static_cast<void>(std::snprintf(problem.message.data(), problem.message.size(),
                                            "the board's driver library `cbw32.dll` has no call "
                                            "%s; install the board's driver software again",
                                            call));
            return problem;
        }
    }
    return problem;
}

const char *const *utf8Arguments(int &argc, char **argv) {
    // At most 32767 UTF-16 units on a command line, each up to 3 bytes of
    // UTF-8, and at most one argument for every two of them.
    constexpr int kMaxBytes = 3 * 32768;
    constexpr int kMaxArguments = 16384;
    static char bytes[kMaxBytes];
    static const char *arguments[kMaxArguments + 1];
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count > kMaxArguments) {
        return argv;
    }
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const int length = toUtf8(wide[i], &bytes[used], kMaxBytes - used);
        if (length == 0) {
            LocalFree(wide);
            return argv;
        }
        arguments[i] = &bytes[used];
        used += length;
    }
    arguments[count] = nullptr;
    LocalFree(wide);
    argc = count;
    return arguments;
}

void hostName(report::Label &name) {
    name.fill('\0');
    wchar_t wide[256];
    DWORD length = 256;
    if (GetComputerNameExW(ComputerNameDnsHostname, wide, &length) == 0 ||
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), name.data(),
                            static_cast<int>(name.size()) - 1, nullptr, nullptr) == 0) {
        name[0] = '\0';
    }
}

void pauseIfOwnConsole(bool json, bool noPause) {
    console_pause::Situation situation;
    situation.json = json;
    situation.noPause = noPause;
    situation.inputIsConsole = isConsole(STD_INPUT_HANDLE);
    situation.outputIsConsole = isConsole(STD_OUTPUT_HANDLE);
    situation.errorIsConsole = isConsole(STD_ERROR_HANDLE);
    DWORD processes[2];
    situation.consoleProcesses = GetConsoleProcessList(processes, 2);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    situation.underWine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    if (console_pause::shouldWait(situation)) {
        static_cast<void>(std::fputs("Press Enter to close this window.", stdout));
        static_cast<void>(std::fflush(stdout));
        static_cast<void>(std::getchar());
    }
}

std::FILE *openToRead(const char *path) {
    // A name that is no UTF-8 names no file.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        errno = ENOENT;
        return nullptr;
    }
    std::vector<wchar_t> wide(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    return _wfopen(wide.data(), L"rb");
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
