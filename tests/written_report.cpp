#include "written_report.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

namespace {

// A file of this run's own. The name is random and the file made new, since
// tmpfile() and names from an address or a counter collide under Wine, where
// test processes side by side have the same addresses.
std::FILE *ownFile(std::string &path) {
    static std::random_device seed;
    static std::mt19937_64 names(
        seed() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = testing::TempDir() + "report-" + std::to_string(names()) + ".txt";
        if (std::FILE *file = std::fopen(path.c_str(), "w+bx"); file != nullptr) {
            return file;
        }
    }
    return nullptr;
}

}  // namespace

std::string written(ReportWriter write, const report::Report &r) {
    std::string path;
    std::FILE *file = ownFile(path);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) {
        return "";
    }
    write(file, r);
    EXPECT_EQ(std::ferror(file), 0);
    std::rewind(file);
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    while (n > 0) {
        text.append(buffer.data(), n);
        n = std::fread(buffer.data(), 1, buffer.size(), file);
    }
    static_cast<void>(std::fclose(file));
    static_cast<void>(std::remove(path.c_str()));
    return text;
}
