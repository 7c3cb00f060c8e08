/*
 * Gives a test a directory of its own and helpers for whole files. The object changes the current
 * directory of the process, so relative paths given to the helpers land in the scratch directory
 * while it lives.
 */
#include "support/harness.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orbiconf::testing {

ScopedTempDir::ScopedTempDir() {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
    previous_ = cwd;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orbiconf-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    if (::chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

ScopedTempDir::~ScopedTempDir() {
    // Leaves the directory before deleting it; if the way back is gone, the directory stays on
    // disk.
    if (::chdir(previous_.c_str()) != 0) return;
    std::error_code ignored;
    // Read-only fixtures need their write bit back before they can be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that doesn't open reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::vector<std::string> directory_listing(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orbiconf::testing
