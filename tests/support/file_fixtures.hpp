#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/harness.hpp"

namespace orbiconf::testing {

// n bytes that differ from their neighbours, so that a shifted or misplaced byte shows.
inline std::string pattern(std::size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 37 + seed) % 251);
    return bytes;
}

inline const std::uint8_t* data(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// A file of the current directory holding bytes, with the given mode.
inline void make_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    write_file(path, bytes);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The lstat of a path, which must exist.
inline struct stat lstat_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The umask set for a scope, the old one given back at its end.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

}  // namespace orbiconf::testing
