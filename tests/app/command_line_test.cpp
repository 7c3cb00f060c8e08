/*
 * Feeds argument lists to parse_command_line and compares the result with a table of expected
 * values, then looks for required and forbidden phrases in the usage text. A parse gives back an
 * ok flag, an error text and a command; the tests read the command only when ok is true and the
 * error when it is false. Expected messages are spelled out whole, with accents and French quotes
 * as UTF-8 byte escapes, so changing one character of a message in the parser means changing it
 * here. The tests share no state and can run in any order.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbiconf::testing {
namespace {

using app::CommandLine;
using app::parse_command_line;
using Action = CommandLine::Action;

// Lines that must parse, with every field of the command that these options can set. The rows also
// settle precedence: the first of --help and --version wins over the other, and --help after
// --print still turns the action to help although the file stays in report_files.
TEST(CommandLine, SoundLines) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string printer;
        std::vector<std::string> report_files;
        // Rows may leave this out and then expect no operand. Under --print plain operands join
        // report_files instead, even those typed before the option: a.dat --print b.dat c.dat
        // gives three report files and an empty operand.
        std::string operand = "";
    };
    // PRN is the printer expected wherever no --printer is given. The two ways of giving an
    // argument differ for dashes: "--print=--" prints a file called "--", while "--print" followed
    // by "--" ends the options and takes its files from what comes after.
    const Case cases[] = {
        {{}, Action::edit, "PRN", {}},
        {{"--printer", "out.prn"}, Action::edit, "out.prn", {}},
        {{"--printer=|lp -o raw"}, Action::edit, "|lp -o raw", {}},
        {{"--printer", "a", "--printer", "b"}, Action::edit, "b", {}},
        // An argument that looks like an option is still the argument.
        {{"--printer", "--help"}, Action::edit, "--help", {}},
        {{"--print", "PRINTER.SYS"}, Action::report, "PRN", {"PRINTER.SYS"}},
        {{"--print=x=y.dat"}, Action::report, "PRN", {"x=y.dat"}},
        // More files to print, as operands or options, in their order.
        {{"--print", "f", "salle1"}, Action::report, "PRN", {"f", "salle1"}},
        {{"a.dat", "--print", "b.dat", "c.dat"},
         Action::report,
         "PRN",
         {"a.dat", "b.dat", "c.dat"}},
        {{"--print", "a", "--print=b"}, Action::report, "PRN", {"a", "b"}},
        {{"--printer", "p", "--print", "f"}, Action::report, "p", {"f"}},
        {{
             "--",
         },
         Action::edit,
         "PRN",
         {}},
        {{"--version", "--help"}, Action::version, "PRN", {}},
        {{"--help", "--version"}, Action::help, "PRN", {}},
        {{"--print", "f", "--help"}, Action::help, "PRN", {"f"}},
        {{"-h"}, Action::help, "PRN", {}},
        {{"-V", "-h"}, Action::version, "PRN", {}},
        {{"salle1"}, Action::edit, "PRN", {}, "salle1"},
        {{"--printer", "p", "OC3.DAT"}, Action::edit, "p", {}, "OC3.DAT"},
        {{"printer.sys", "--printer=p"}, Action::edit, "p", {}, "printer.sys"},
        // After "--" and alone, dashes are names.
        {{"--", "--help"}, Action::edit, "PRN", {}, "--help"},
        {{"-"}, Action::edit, "PRN", {}, "-"},
        // "--print --": the options end, and the files to print follow.
        {{"--print", "--", "-x.dat"}, Action::report, "PRN", {"-x.dat"}},
        {{"--print", "--", "a.dat", "--help"}, Action::report, "PRN", {"a.dat", "--help"}},
        {{"--print", "a.dat", "--", "-b.dat"}, Action::report, "PRN", {"a.dat", "-b.dat"}},
        {{"--print=--"}, Action::report, "PRN", {"--"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.arguments) line += a + " ";
        // Names the row in any failure below; the empty argument list gives an empty trace.
        SCOPED_TRACE(line);
        const app::ParsedCommandLine parsed = parse_command_line(c.arguments);
        // ASSERT rather than EXPECT: a refused line has no command worth comparing, so the test
        // stops at this row and shows the parser's own error.
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.command.action, c.action);
        EXPECT_EQ(parsed.command.printer, c.printer);
        // Vector equality checks the order of the files as well as their names.
        EXPECT_EQ(parsed.command.report_files, c.report_files);
        EXPECT_EQ(parsed.command.operand, c.operand);
    }
}

// Every fault names itself, whatever else the line asks for: nothing is done.
TEST(CommandLine, FaultsNameTheArgument) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // An unknown option is quoted as typed, value included (--bogus=1), but a known one is quoted
    // without its value (-h=1 is reported as -h). An absent argument and an empty one have
    // separate messages, and "--" right after --print counts as absent when nothing follows it.
    const Case cases[] = {
        {{"--bogus"}, "orbiconf: option inconnue \xc2\xab --bogus \xc2\xbb"},
        {{"--version", "--bogus"}, "orbiconf: option inconnue \xc2\xab --bogus \xc2\xbb"},
        {{"--bogus", "--help"}, "orbiconf: option inconnue \xc2\xab --bogus \xc2\xbb"},
        {{"--bogus=1"}, "orbiconf: option inconnue \xc2\xab --bogus=1 \xc2\xbb"},
        // No abbreviations: --prin could be --print or --printer.
        {{"--prin", "x"}, "orbiconf: option inconnue \xc2\xab --prin \xc2\xbb"},
        {{"-x"}, "orbiconf: option inconnue \xc2\xab -x \xc2\xbb"},
        {{"-hV"}, "orbiconf: option inconnue \xc2\xab -hV \xc2\xbb"},
        {{"-h=1"}, "orbiconf: l'option \xc2\xab -h \xc2\xbb ne prend pas d'argument"},
        {{"a", "b"}, "orbiconf: op\xc3\xa9rande en trop \xc2\xab b \xc2\xbb"},
        {{"a", "--", "b"}, "orbiconf: op\xc3\xa9rande en trop \xc2\xab b \xc2\xbb"},
        {{""}, "orbiconf: op\xc3\xa9rande vide"},
        {{"--print", "f", ""}, "orbiconf: op\xc3\xa9rande vide"},
        {{"--version", "--printer"},
         "orbiconf: l'option \xc2\xab --printer \xc2\xbb demande un argument"},
        {{"--print"}, "orbiconf: l'option \xc2\xab --print \xc2\xbb demande un argument"},
        {{"--print", "--"}, "orbiconf: l'option \xc2\xab --print \xc2\xbb demande un argument"},
        {{"--printer="},
         "orbiconf: l'option \xc2\xab --printer \xc2\xbb demande un argument non vide"},
        {{"--print", ""},
         "orbiconf: l'option \xc2\xab --print \xc2\xbb demande un argument non vide"},
        {{"--help=yes"}, "orbiconf: l'option \xc2\xab --help \xc2\xbb ne prend pas d'argument"},
        {{"--version="}, "orbiconf: l'option \xc2\xab --version \xc2\xbb ne prend pas d'argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const app::ParsedCommandLine parsed = parse_command_line(c.arguments);
        // Both checks are EXPECT, so a row that fails does not keep the later rows from running.
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(CommandLine, DiskImageAndItsPartition) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        std::string image;
        // 0 stands for no --partition on the line. A typed 0 is refused, so the two cannot be
        // confused.
        int partition;
        // The operand when ok is true, the whole error message when it is false.
        std::string operand_or_error;
    };
    // Partition numbers run from 1 to 255 in plain digits: 255 passes, while 256, 05, +5 and 5x
    // are refused. --partition may come before --image, so whether the image is missing can only
    // be decided once the whole line is read.
    const Case cases[] = {
        {{"--image", "disk.img"}, true, "disk.img", 0, ""},
        {{"--image=disk.img", "ORBI\\OC3.DAT"}, true, "disk.img", 0, "ORBI\\OC3.DAT"},
        {{"--image", "hd.img", "--partition", "2", "ORBI"}, true, "hd.img", 2, "ORBI"},
        {{"--partition=4", "--image", "hd.img"}, true, "hd.img", 4, ""},
        {{"--image", "hd.img", "--partition", "5"}, true, "hd.img", 5, ""},
        {{"--image", "hd.img", "--partition", "255"}, true, "hd.img", 255, ""},
        {{"--image", "hd.img", "--partition", "0"},
         false,
         "",
         0,
         "orbiconf: num\xc3\xa9ro de partition invalide \xc2\xab 0 \xc2\xbb (1 \xc3\xa0 4, 5 et "
         "plus pour les lecteurs logiques)"},
        {{"--image", "hd.img", "--partition", "256"},
         false,
         "",
         0,
         "orbiconf: num\xc3\xa9ro de partition invalide \xc2\xab 256 \xc2\xbb (1 \xc3\xa0 4, 5 et "
         "plus pour les lecteurs logiques)"},
        {{"--image", "hd.img", "--partition", "05"},
         false,
         "",
         0,
         "orbiconf: num\xc3\xa9ro de partition invalide \xc2\xab 05 \xc2\xbb (1 \xc3\xa0 4, 5 et "
         "plus pour les lecteurs logiques)"},
        {{"--image", "hd.img", "--partition", "+5"},
         false,
         "",
         0,
         "orbiconf: num\xc3\xa9ro de partition invalide \xc2\xab +5 \xc2\xbb (1 \xc3\xa0 4, 5 et "
         "plus pour les lecteurs logiques)"},
        {{"--image", "hd.img", "--partition", "5x"},
         false,
         "",
         0,
         "orbiconf: num\xc3\xa9ro de partition invalide \xc2\xab 5x \xc2\xbb (1 \xc3\xa0 4, 5 et "
         "plus pour les lecteurs logiques)"},
        {{"--partition", "1"},
         false,
         "",
         0,
         "orbiconf: l'option \xc2\xab --partition \xc2\xbb demande \xc2\xab --image \xc2\xbb"},
        {{"--image"},
         false,
         "",
         0,
         "orbiconf: l'option \xc2\xab --image \xc2\xbb demande un argument"},
    };
    for (const Case& c : cases) {
        // front() needs a non-empty vector, so each row here must have at least one argument.
        SCOPED_TRACE(c.arguments.front());
        const app::ParsedCommandLine parsed = parse_command_line(c.arguments);
        // Past this line parsed.ok equals c.ok, which the branch below relies on.
        ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
        if (!c.ok) {
            EXPECT_EQ(parsed.error, c.operand_or_error);
            // The image and partition of a refused row are only fillers and are not compared.
            continue;
        }
        EXPECT_EQ(parsed.command.image, c.image);
        EXPECT_EQ(parsed.command.partition, c.partition);
        EXPECT_EQ(parsed.command.operand, c.operand_or_error);
    }
    // Checked apart because Case has no column for the action or the report files.
    const auto report = parse_command_line({"--image", "disk.img", "--print", "ORBI/OC3.DAT"});
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.command.action, app::CommandLine::Action::report);
    // A second file in these braces would need parentheses around the whole expression, since the
    // macro would take the comma as separating its own arguments.
    EXPECT_EQ(report.command.report_files, std::vector<std::string>{"ORBI/OC3.DAT"});
}

TEST(CommandLine, UsageNamesEveryOptionInTheSystemsOwnTerms) {
    const std::string usage = app::usage_text();
    for (const char* option :
         {"--printer FICHIER", "--print FICHIER", "-h, --help", "-V, --version",
          "R\xc3\x89PERTOIRE | FICHIER", "--image IMAGE", "--partition N"}) {
        // Only presence is checked, not place or order, so the usage text can be rearranged freely
        // around these phrases.
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // Both say what a FILE operand's run and an unwritable output end with.
    for (const char* status : {"0 apr\xc3\xa8s Q, apr\xc3\xa8s l'\xc3\xa9"
                               "dition d'un FICHIER donn\xc3\xa9",
                               "qu'un FICHIER donn\xc3\xa9 n'a pas pu \xc3\xaatre \xc3\xa9"
                               "dit\xc3\xa9 (absent et non cr\xc3\xa9\xc3\xa9",
                               "que la sortie ne peut pas \xc3\xaatre\n\xc3\xa9"
                               "crite ; 2 pour une erreur"}) {
        // One of these phrases contains a line break, so rewrapping that sentence of the usage
        // text fails here. The literals are cut after some escapes because a hex escape swallows
        // every hex digit that follows: the d of "dition" would otherwise become part of the byte.
        EXPECT_NE(usage.find(status), std::string::npos) << status;
    }
    // cmd takes double quotes only, and Windows has printers of its own, no Ctrl+Z
    // suspension, no signals and no manual page.
#ifdef _WIN32
    const char* present[] = {"--printer \"|COMMANDE\"",
                             "\xc3\xa0 cmd /c COMMANDE",
                             "--printer imprimante:NOM",
                             "l'imprimante Windows par d\xc3\xa9"
                             "faut",
                             "130 apr\xc3\xa8s Ctrl+C",
                             "--print *.DAT"};
    // Mostly phrases the other branch requires, so text for one system cannot slip into the
    // other's usage.
    const char* absent[] = {"'|", "Ctrl+Z", "SIGTERM", "orbiconf(1)", "/bin/sh"};
#else
    const char* present[] = {
        "--printer '|COMMANDE'", "\xc3\xa0 /bin/sh -c COMMANDE",  "|lp -o raw",
        "Ctrl+Z suspend",        "128 + num\xc3\xa9ro du signal", "orbiconf(1)"};
    const char* absent[] = {"cmd /c", "imprimante:NOM", "Ctrl+Pause"};
#endif
    for (const char* text : present) EXPECT_NE(usage.find(text), std::string::npos) << text;
    for (const char* text : absent) EXPECT_EQ(usage.find(text), std::string::npos) << text;
    // Compared whole, final newline included, unlike the usage text; the std::string makes this a
    // comparison of characters.
    EXPECT_EQ(std::string(app::try_help_text()), "Essayez \xc2\xab orbiconf --help \xc2\xbb.\n");
}

}  // namespace
}  // namespace orbiconf::testing
