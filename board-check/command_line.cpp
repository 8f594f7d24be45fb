// Numbers are read by hand: the C library's readers accept signs, spaces,
// hex, exponents and the locale's decimal point, none of which a bench
// command should mean.
#include "command_line.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace command_line {

namespace {

constexpr int kMaxRepeat = 1000;
constexpr double kMinToleranceMv = 0.001;
constexpr double kMaxToleranceMv = 20000.0;
constexpr std::size_t kShownCharacters = 40;

constexpr const char *kUsage =
    "usage: board-check [--board N] [--json] [--no-pause] [--repeat N] [--tolerance-mv X] "
    "[CHECK...]\n"
    "\n"
    "Checks a board's digital wiring, its counter and its analog loop, and\n"
    "reports PASS, FAULT or ERROR for each check.\n"
    "\n"
    "Checks (digital alone when none is named; each named runs once, in this\n"
    "order):\n"
    "  digital   drives patterns from port A to port B and back, and names each\n"
    "            faulty wire: stuck, open, shorted or crossed\n"
    "  counter   drives rising edges on line A0 and checks that the counter\n"
    "            counts each one, and that clearing it sets it to 0\n"
    "  analog    sets each analog output and checks that the analog input of\n"
    "            the same number follows it within the tolerance\n"
    "  all       all three\n"
    "\n"
    "WARNING: the checks DRIVE the lines of both ports and the analog outputs.\n"
    "Anything else wired to them is driven too: unplug it first.\n"
    "\n"
    "Wiring: a loopback cable joins line n of port A to line n of port B\n"
    "(n = 0 to 7); line A0 also goes to the counter input; analog output n goes\n"
    "to analog input n (n = 0, 1).\n"
    "\n"
    "Options:\n"
    "  --board N          the board number, 0 or more (default 0)\n"
    "  --json             write the report as one JSON document\n"
    "  --no-pause         on Windows, never wait for Enter before exiting\n"
    "  --repeat N         run the checks N times, 1 to 1000 (default 1); a fault\n"
    "                     seen in some passes only is called intermittent\n"
    "  --tolerance-mv X   the analog check's tolerance in mV, a decimal number\n"
    "                     from 0.001 to 20000 such as 20 or 0.5 (default 20)\n"
    "  --help, -h         print this text and drive nothing\n"
    "  --version          print the version and drive nothing\n"
    "Options that take a value also take it as --board=N; the last one given\n"
    "counts.\n"
    "\n"
    "Exit status: 0 every check passed, 3 a check found a fault, 1 a library\n"
    "call failed, 2 usage error; stopped by a signal, 128 + its number: 130\n"
    "SIGINT (Ctrl+C), 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT.\n";

enum class Number { Ok, Bad, TooLarge };

// Plain decimal digits, at least one, no more than `limit`.
Number readCount(const char *text, long limit, long *value) {
    if (text[0] == '\0') {
        return Number::Bad;
    }
    long result = 0;
    bool tooLarge = false;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return Number::Bad;
        }
        const long digit = *c - '0';
        if (result > (limit - digit) / 10) {
            tooLarge = true;  // still refused as Bad if a non-digit follows
        } else {
            result = result * 10 + digit;
        }
    }
    if (tooLarge) {
        return Number::TooLarge;
    }
    *value = result;
    return Number::Ok;
}

// Ten to the power `count` applied to `value`, in steps that stay within a
// double's range when the result does.
double scaleByTen(double value, long count, bool up) {
    constexpr long kStep = 300;
    for (long left = count; left > 0; left -= kStep) {
        double scale = 1.0;
        for (long i = 0; i < left && i < kStep; ++i) {
            scale *= 10.0;
        }
        value = up ? value * scale : value / scale;
    }
    return value;
}

// Digits with at most one '.', and at least one digit; above 0 and finite.
// Up to 19 significant digits make the mantissa, the rest only its scale.
// The size is judged from the digits, before any arithmetic: on x87 an
// overflow or underflow can hide in a register's wider range.
Number readTolerance(const char *text, double *value) {
    std::uint64_t mantissa = 0;
    long significant = 0;
    long exponent = 0;  // value = mantissa * 10^exponent
    int digits = 0;
    bool point = false;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '.' && !point) {
            point = true;
            continue;
        }
        if (*c < '0' || *c > '9') {
            return Number::Bad;
        }
        ++digits;
        const auto digit = static_cast<std::uint64_t>(*c - '0');
        if (mantissa == 0 && digit == 0) {
            exponent -= point ? 1 : 0;
        } else if (significant < 19) {
            mantissa = mantissa * 10U + digit;
            ++significant;
            exponent -= point ? 1 : 0;
        } else {
            exponent += point ? 0 : 1;
        }
    }
    if (digits == 0 || mantissa == 0) {
        return Number::Bad;
    }
    // The value is below 10^order and at least 10^(order - 1). The largest
    // double is 1.8e308; below 1e-300 nothing is a tolerance.
    const long order = significant + exponent;
    if (order > 308) {
        return Number::TooLarge;
    }
    if (order < -300) {
        return Number::Bad;
    }
    // One division by an exact power of ten for all usual values.
    const bool up = exponent > 0;
    *value = scaleByTen(static_cast<double>(mantissa), up ? exponent : -exponent, up);
    return Number::Ok;
}

// A value as an error message shows it: printable ASCII as it is, any other
// byte as \xNN, cut after 40 characters with "...".
using Shown = std::array<char, kShownCharacters + 8>;

Shown show(const char *text) {
    Shown shown{};
    std::size_t at = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool printable = byte >= 0x20 && byte <= 0x7E;
        const std::size_t width = printable ? 1 : 4;
        if (at + width > kShownCharacters) {
            std::memcpy(&shown[at], "...", 4);
            return shown;
        }
        if (printable) {
            shown[at] = *c;
        } else {
            static_cast<void>(std::snprintf(&shown[at], 5, "\\x%02X", byte));
        }
        at += width;
    }
    shown[at] = '\0';
    return shown;
}

Options usageError(const char *message, const char *value) {
    Options options;
    options.action = Action::UsageError;
    if (value == nullptr) {
        static_cast<void>(std::snprintf(options.error.data(), options.error.size(), "%s", message));
    } else {
        static_cast<void>(std::snprintf(options.error.data(), options.error.size(), "%s\"%s\"",
                                        message, show(value).data()));
    }
    return options;
}

bool nameIs(const char *argument, std::size_t length, const char *name) {
    return std::strlen(name) == length && std::strncmp(argument, name, length) == 0;
}

// Sets the checks that `name` names; false when it names none.
bool selectCheck(const char *name, Options *options) {
    constexpr const char *kNames[report::kChecks] = {"digital", "counter", "analog"};
    const bool all = std::strcmp(name, "all") == 0;
    bool found = all;
    for (int i = 0; i < report::kChecks; ++i) {
        if (all || std::strcmp(name, kNames[i]) == 0) {
            options->checks[static_cast<std::size_t>(i)] = true;
            found = true;
        }
    }
    return found;
}

}  // namespace

Options parse(int argc, const char *const *argv) {
    Options options;
    // The first --help or --version wins over everything else on the line,
    // mistakes included: asking for help must never be refused.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "/?") == 0) {
            options.action = Action::Help;
            return options;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            options.action = Action::Version;
            return options;
        }
    }

    bool checkNamed = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] != '-') {
            if (!selectCheck(argument, &options)) {
                Options error = usageError("unknown check ", argument);
                const std::size_t length = std::strlen(error.error.data());
                static_cast<void>(std::snprintf(&error.error[length], error.error.size() - length,
                                                ": use digital, counter, analog or all"));
                return error;
            }
            checkNamed = true;
            continue;
        }

        const char *equals = std::strchr(argument, '=');
        const std::size_t length =
            equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
        const bool json = nameIs(argument, length, "--json");
        const bool noPause = nameIs(argument, length, "--no-pause");
        if (json || noPause) {
            if (equals != nullptr) {
                return usageError(json ? "--json takes no value: " : "--no-pause takes no value: ",
                                  argument);
            }
            if (json) {
                options.json = true;
            } else {
                options.noPause = true;
            }
            continue;
        }

        const bool board = nameIs(argument, length, "--board");
        const bool repeat = nameIs(argument, length, "--repeat");
        const bool tolerance = nameIs(argument, length, "--tolerance-mv");
        if (!board && !repeat && !tolerance) {
            return usageError("unknown option ", argument);
        }
        const char *needs = board    ? "--board needs a board number: 0 or more"
                            : repeat ? "--repeat needs a count from 1 to 1000"
                                     : "--tolerance-mv needs a tolerance in mV from 0.001 to "
                                       "20000, such as 20 or 0.5";
        const char *value = equals != nullptr ? equals + 1 : nullptr;
        if (value == nullptr) {
            if (i + 1 >= argc) {
                return usageError(needs, nullptr);
            }
            value = argv[++i];
        }

        std::array<char, 96> notThis{};
        static_cast<void>(std::snprintf(notThis.data(), notThis.size(), "%s, not ", needs));
        if (board) {
            long number = 0;
            const Number read = readCount(value, INT_MAX, &number);
            if (read == Number::TooLarge) {
                return usageError("--board number too large, the largest is 2147483647: ", value);
            }
            if (read != Number::Ok) {
                return usageError(notThis.data(), value);
            }
            options.board = static_cast<int>(number);
        } else if (repeat) {
            long number = 0;
            if (readCount(value, kMaxRepeat, &number) != Number::Ok || number < 1) {
                return usageError(notThis.data(), value);
            }
            options.repeat = static_cast<int>(number);
        } else {
            double number = 0.0;
            const Number read = readTolerance(value, &number);
            // Below a microvolt means nothing at the input's 0.3 mV steps;
            // beyond its whole 20 V span any reading would pass.
            if (read == Number::TooLarge || (read == Number::Ok && number > kMaxToleranceMv)) {
                return usageError("--tolerance-mv value too large, the largest is 20000: ", value);
            }
            if (read != Number::Ok || number < kMinToleranceMv) {
                return usageError(notThis.data(), value);
            }
            options.toleranceMv = number;
        }
    }
    if (!checkNamed) {
        options.checks[static_cast<std::size_t>(report::Check::Digital)] = true;
    }
    return options;
}

const char *usage() { return kUsage; }

}  // namespace command_line
