#pragma once

#include <string>
#include <vector>

namespace orbiconf::app {

// What the command line asks for. Every option is read before anything is done.
struct CommandLine {
    enum class Action {
        edit,     // the full-screen editor
        report,   // --print FILE...: the files' printouts on standard output
        help,     // --help
        version,  // --version
    };
    Action action = Action::edit;
    std::string printer = "PRN";            // --printer DESTINATION
    std::vector<std::string> report_files;  // --print FILE and the operands after it
    std::string operand;                    // DIR or FILE, to edit; empty when none was given
    std::string image;  // --image IMAGE: DIR, FILE and --print's FILEs lie in it
    int partition = 0;  // --partition N (1 to 4, 5 and up the logical drives); 0: the first FAT one
};

// The outcome of reading the arguments: the command line, or the French message that names
// the faulty argument (its first line; the hint to try --help is try_help_text()).
struct ParsedCommandLine {
    bool ok = false;
    CommandLine command;
    std::string error;
};

// Reads the arguments after the program name, as GNU tools do: long options, with their
// argument as the next word or after "=", -h and -V for --help and --version, "--" ending
// the options, and at most one operand (with --print, any number: more files to print). --help and
// --version answer only when the whole line is sound, the first of them given winning.
ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments);

// The usage text of --help, in UTF-8.
const char* usage_text();

// The second line of every command-line error, in UTF-8.
const char* try_help_text();

}  // namespace orbiconf::app
