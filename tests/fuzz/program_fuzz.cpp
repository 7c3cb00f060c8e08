// The whole program on any key stream, over the sample files in a scratch directory held
// in memory: it never fails, it ends when the keys end, and it writes nothing outside the
// scratch directory, on the memory file system or on the real one.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/main_menu.hpp"
#include "app/session.hpp"
#include "console/console.hpp"
#include "fuzz_check.hpp"
#include "scratch_files.hpp"
#include "support/memory_file_ops.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

using namespace orbiconf;

namespace {

// Pause marker: 0xFE never occurs in UTF-8, so it can stand for the user waiting, which
// lets a lone Esc expire.
constexpr std::uint8_t kPause = 0xFE;

bool directory_is_empty(const char* path) {
    DIR* dir = ::opendir(path);
    if (dir == nullptr) return false;
    int entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ++entries;
    }
    ::closedir(dir);
    return entries == 0;
}

}  // namespace

// The process works in an empty real directory: anything that reached the real file
// system instead of the memory one would show up there.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/orbiconf-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) {
        std::perror("orbiconf fuzz: scratch directory");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing::ScriptedTerminal terminal;
    std::string chunk;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == kPause) {
            terminal.keys(chunk).pause(150);
            chunk.clear();
        } else {
            chunk.push_back(static_cast<char>(data[i]));
        }
    }
    terminal.keys(chunk);

    testing::MemoryPrinter printer;
    console::Console console(terminal, printer);
    testing::MemoryFileOps files(fuzzing::kScratch);
    fuzzing::put_samples(files);
    files.forget_changes();
    std::map<std::string, std::size_t> sizes;
    for (const std::string& path : files.all_paths()) {
        if (auto bytes = files.contents(path)) sizes[path] = bytes->size();
    }
    auto session = std::make_unique<app::Session>(console, files);
    bool quit = false;
    try {
        app::run_main_loop(*session);
        quit = true;
    } catch (const console::InputClosed&) {
    }
    // Either Q was pressed or every key was used up: the program waits for nothing else.
    FUZZ_CHECK(quit || terminal.script_done());
    FUZZ_CHECK(fuzzing::changes_stay_in_scratch(files));
    FUZZ_CHECK(files.open_descriptors() == 0);
    FUZZ_CHECK(directory_is_empty("."));
    // No save leaves a temporary behind, and none shortens a file.
    for (const std::string& path : files.all_paths()) {
        FUZZ_CHECK(path.find(".orbiconf-") == std::string::npos);
    }
    for (const auto& [path, old_size] : sizes) {
        const auto bytes = files.contents(path);
        FUZZ_CHECK(bytes.has_value() && bytes->size() >= old_size);
    }
    return 0;
}
