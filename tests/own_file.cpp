/*
 * Creates a fresh temporary file for a test, handing back its open stream and path, and reads such
 * a stream back whole as a string.
 */
#include "own_file.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

std::FILE *ownFile(std::string &path) {
    static std::random_device seed;
    static std::mt19937_64 names(
        seed() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = testing::TempDir() + "own-" + std::to_string(names()) + ".txt";
        // The x makes opening fail if the name exists, so another name is tried.
        if (std::FILE *file = std::fopen(path.c_str(), "w+bx"); file != nullptr) {
            return file;
        }
    }
    return nullptr;
}

std::string readBack(std::FILE *file) {
    // Reading starts at the beginning, wherever earlier writes left the position.
    std::rewind(file);
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    while (n > 0) {
        text.append(buffer.data(), n);
        n = std::fread(buffer.data(), 1, buffer.size(), file);
    }
    return text;
}
