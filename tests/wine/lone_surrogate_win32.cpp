// board-check.exe given a surrogate without its pair, as a script or a file
// name on NTFS may hold one: in a serial it is a usage error, in a report
// file's name the file is not written; never taken as U+FFFD, which would be
// another serial or another file.
//   lone_surrogate.exe BOARD_CHECK_EXE   (with cbw32.dll beside it)
#include <cstdio>
#include <string>

#include <windows.h>

namespace {

// The exit status of BOARD_CHECK_EXE run with `arguments`; -1 when it could
// not be started.
long run(const std::wstring &program, const std::wstring &arguments) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(status);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: lone_surrogate.exe BOARD_CHECK_EXE\n", stderr);
        return 2;
    }
    const std::string narrow = argv[1];
    const std::wstring program(narrow.begin(), narrow.end());
    // A folder and a lock of this run's own.
    const std::wstring scope = L"lone-surrogate-" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(L"DIO_LOCK_DIR", scope.c_str());
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetTempPathW(MAX_PATH, folder.data()));
    folder += scope;
    if (CreateDirectoryW(folder.c_str(), nullptr) == 0) {
        std::fputs("could not make the test's folder\n", stderr);
        return 1;
    }
    int failures = 0;
    const long serial = run(program, L"--serial a\xD800z");
    if (serial != 2) {
        std::fprintf(stderr, "a lone surrogate in --serial: exit %ld, expected 2\n", serial);
        ++failures;
    }
    const std::wstring report = folder + L"\\r\xDC00.json";
    const long file = run(program, L"--json-file \"" + report + L"\"");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*.json").c_str(), &found);
    if (file != 1 || search != INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "a lone surrogate in --json-file: exit %ld, expected 1%s\n", file,
                     search != INVALID_HANDLE_VALUE ? ", and a file was written" : "");
        ++failures;
    }
    if (search != INVALID_HANDLE_VALUE) {
        DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
    return failures == 0 ? 0 : 1;
}
