#include "app/command_line.hpp"

#include <string_view>

#include "platform/system.hpp"

namespace orbiconf::app {
namespace {

constexpr std::string_view kOptionPrefix = "--";

enum class Option { printer, print, image, partition, help, version };

struct OptionSpec {
    std::string_view name;
    Option option;
    bool takes_argument;
};

constexpr OptionSpec kOptions[] = {
    {"--printer", Option::printer, true}, {"--print", Option::print, true},
    {"--image", Option::image, true},     {"--partition", Option::partition, true},
    {"--help", Option::help, false},      {"--version", Option::version, false},
};

// The short forms, each standing alone (no grouping, no argument).
struct ShortOption {
    std::string_view name;
    std::string_view long_name;
};

constexpr ShortOption kShortOptions[] = {
    {"-h", "--help"},
    {"-V", "--version"},
};

const OptionSpec* find_option(std::string_view name) {
    for (const ShortOption& short_option : kShortOptions) {
        if (short_option.name == name) name = short_option.long_name;
    }
    for (const OptionSpec& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// The argument quoted as French typography quotes it, in UTF-8 as the message around it.
std::string quoted(std::string_view text) {
    return "« " + platform::path_text(std::string(text)) + " »";
}

ParsedCommandLine failure(std::string message) {
    ParsedCommandLine parsed;
    parsed.error = "orbiconf: " + std::move(message);
    return parsed;
}

// One option as given: its name and value, or why it is refused.
struct OptionRead {
    std::string_view name;
    Option option = Option::help;
    std::string value;
    std::string error;          // empty when the option is good
    bool ends_options = false;  // "--print --": no value, the files follow the "--"
};

// Reads the option at arguments[i] and its value, which is either after "=" or the next
// argument (i then moves past it).
OptionRead read_option(const std::vector<std::string>& arguments, std::size_t& i) {
    const std::string_view argument = arguments[i];
    const std::size_t equals = argument.find('=');
    OptionRead read;
    read.name = argument.substr(0, equals);
    const OptionSpec* option = find_option(read.name);
    if (option == nullptr) {
        read.error = "option inconnue " + quoted(argument);
        return read;
    }
    read.option = option->option;
    if (!option->takes_argument) {
        if (equals != std::string_view::npos) {
            read.error = "l'option " + quoted(read.name) + " ne prend pas d'argument";
        }
    } else if (equals != std::string_view::npos) {
        read.value = argument.substr(equals + 1);
    } else if (option->option == Option::print && i + 1 < arguments.size() &&
               arguments[i + 1] == kOptionPrefix) {
        read.ends_options = true;
        ++i;
        return read;
    } else if (i + 1 < arguments.size()) {
        read.value = arguments[++i];
    } else {
        read.error = "l'option " + quoted(read.name) + " demande un argument";
    }
    if (read.error.empty() && option->takes_argument && read.value.empty()) {
        read.error = "l'option " + quoted(read.name) + " demande un argument non vide";
    }
    return read;
}

// "-" alone is an operand, as GNU tools take it; any other dash starts an option.
bool is_option(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// With --print, the operands are more files to print, in their order among its values;
// without it, at most one operand is the directory or file to edit. The fault, if any.
std::string take_named_files(CommandLine& command, bool asked_report,
                             std::vector<std::string> named_files) {
    if (asked_report) {
        if (named_files.empty()) return "l'option « --print » demande un argument";
        command.report_files = std::move(named_files);
    } else if (named_files.size() > 1) {
        return "opérande en trop " + quoted(named_files[1]);
    } else if (!named_files.empty()) {
        command.operand = std::move(named_files.front());
    }
    return {};
}

// The most partitions a disk is given a number for (the logical drives included).
constexpr int kMostPartitions = 255;

// A partition's number, "1" to "255" in decimal digits; 0 for anything else.
int partition_number(const std::string& value) {
    if (value.empty() || value.size() > 3 || value[0] == '0') return 0;
    int number = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9') return 0;
        number = number * 10 + (digit - '0');
    }
    return number <= kMostPartitions ? number : 0;
}

// Takes what one sound option asks for; the fault of its value, or "".
std::string apply_option(CommandLine& command, OptionRead& option, bool& asked_help_or_version,
                         std::vector<std::string>& named_files) {
    if (option.option == Option::printer) {
        command.printer = std::move(option.value);
    } else if (option.option == Option::print) {
        if (!option.ends_options) named_files.push_back(std::move(option.value));
    } else if (option.option == Option::image) {
        command.image = std::move(option.value);
    } else if (option.option == Option::partition) {
        command.partition = partition_number(option.value);
        if (command.partition == 0) {
            return "numéro de partition invalide " + quoted(option.value) +
                   " (1 à 4, 5 et plus pour les lecteurs logiques)";
        }
    } else if (!asked_help_or_version) {
        asked_help_or_version = true;
        command.action = option.option == Option::help ? CommandLine::Action::help
                                                       : CommandLine::Action::version;
    }
    return {};
}

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
    CommandLine command;
    bool asked_help_or_version = false;
    bool asked_report = false;
    bool options_ended = false;
    // The operands and the values of --print, in their order.
    std::vector<std::string> named_files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (options_ended || !is_option(argument)) {
            if (argument.empty()) return failure("opérande vide");
            named_files.emplace_back(argument);
            continue;
        }
        if (argument == kOptionPrefix) {
            options_ended = true;
            continue;
        }
        OptionRead option = read_option(arguments, i);
        if (!option.error.empty()) return failure(std::move(option.error));
        options_ended = option.ends_options;
        if (option.option == Option::print) asked_report = true;
        std::string error = apply_option(command, option, asked_help_or_version, named_files);
        if (!error.empty()) return failure(std::move(error));
    }
    if (command.partition != 0 && command.image.empty()) {
        return failure("l'option « --partition » demande « --image »");
    }
    std::string error = take_named_files(command, asked_report, std::move(named_files));
    if (!error.empty()) return failure(std::move(error));
    if (!asked_help_or_version && asked_report) command.action = CommandLine::Action::report;
    ParsedCommandLine parsed;
    parsed.ok = true;
    parsed.command = std::move(command);
    return parsed;
}

const char* try_help_text() {
    return "Essayez « orbiconf --help ».\n";
}

}  // namespace orbiconf::app
