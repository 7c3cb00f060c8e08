// The user's state directory, where the journals of in-place saves go.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/file_calls.hpp"

namespace orbiconf::testing {
namespace {

// Sets an environment variable for the test's length, and puts it back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ScopedVariable(ScopedVariable&&) = delete;
    ScopedVariable& operator=(ScopedVariable&&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string make_scratch() {
    char pattern[] = "/tmp/orbiconf-state-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? made : "";
}

mode_t mode_of(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(StateDirectory, MadeWhereTheVariablesSayWithModeSevenHundred) {
    const std::string scratch = make_scratch();
    ASSERT_FALSE(scratch.empty());
    {
        // $XDG_STATE_HOME, its missing parents made too.
        ScopedVariable state("XDG_STATE_HOME", (scratch + "/deep/state/").c_str());
        EXPECT_EQ(platform::system_state_directory(), scratch + "/deep/state/orbiconf");
        EXPECT_EQ(mode_of(scratch + "/deep/state/orbiconf"), 0700u);
        // Found again as it is.
        EXPECT_EQ(platform::system_state_directory(), scratch + "/deep/state/orbiconf");
    }
    {
        // A relative $XDG_STATE_HOME is ignored: ~/.local/state.
        ScopedVariable state("XDG_STATE_HOME", "relative/state");
        ScopedVariable home("HOME", scratch.c_str());
        EXPECT_EQ(platform::system_state_directory(), scratch + "/.local/state/orbiconf");
        EXPECT_EQ(mode_of(scratch + "/.local/state/orbiconf"), 0700u);
    }
    {
        // Where it cannot be made (a file in the way): none, and the journal goes beside.
        ASSERT_EQ(::close(::creat((scratch + "/file").c_str(), 0600)), 0);
        ScopedVariable state("XDG_STATE_HOME", (scratch + "/file").c_str());
        EXPECT_EQ(platform::system_state_directory(), std::nullopt);
    }
    {
        ScopedVariable state("XDG_STATE_HOME", nullptr);
        ScopedVariable home("HOME", nullptr);
        EXPECT_EQ(platform::system_state_directory(), std::nullopt);
    }
    const std::string remove = "rm -rf '" + scratch + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0);
}

}  // namespace
}  // namespace orbiconf::testing
