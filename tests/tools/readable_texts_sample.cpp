// The texts tools/readable-texts.py meets in the sources, each kind once. The test compiles
// this file before and after the tool has written it out, and the two programs must print
// the same bytes.
#include <cstdio>
#include <string_view>

#define REPEATED "r\x82p\x82t\x82"  // a preprocessor line: left alone

namespace orbiconf {

int print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace {

// Help lines cut to end each escape, one of them over two lines.
constexpr std::string_view kLines[] = {
    "Fl\x8A"
    "che bas, fl\x8A"
    "che haut : champ pr\x82"
    "c\x82"
    "dent",
    "0 \x85 9, A \x85 F : les deux chiffres hexad\x82"
    "cimaux du caract\x8A"
    "re, puis Entr\x82"
    "e pour l'accepter",
    "sans accent",
};

constexpr char kArray[] = "tableau \x82tendu";  // an array: needs the literal itself
constexpr const char* kBox = "\xC9\xCD\xBB\xBA\xC8\xBC";
constexpr const char* kNoBreak =
    "a\xFF"
    "b";
constexpr const char* kControl =
    "\x1b[7m\x82"
    "\x1b"
    "ABC";
constexpr const char* kOctal = "caf\202";
constexpr const char* kUtf8 =
    "d'\xc3\xa9"
    "criture \xc2\xab ok \xc2\xbb \xc2\xa0";
constexpr char kCharacter = '\x82';
constexpr const char* kRaw = R"(r\x82aw)";
constexpr const char16_t* kWide = u"d\xe9j\xe0";  // prefixed: left alone

void show(const char* name, std::string_view bytes) {
    std::printf("%s:", name);
    for (char c : bytes) std::printf(" %02x", static_cast<unsigned char>(c));
    std::printf("\n");
}

}  // namespace

int print_formatted(const char* format, ...) {
    return std::printf("format: %s\n", format);
}

}  // namespace orbiconf

int main() {
    using namespace orbiconf;
    for (std::string_view line : kLines) show("line", line);
    show("array", kArray);
    show("box", kBox);
    show("no-break", kNoBreak);
    show("control", kControl);
    show("octal", kOctal);
    show("utf8", kUtf8);
    show("character", std::string_view(&kCharacter, 1));
    show("raw", kRaw);
    show("wide", std::string_view(reinterpret_cast<const char*>(kWide), 8));
    show("macro", REPEATED);
    print_formatted("%s mis \x85 jour (%d)\n", "OC3.DAT", 3);
    print_formatted("Param\x8Atre ignor\x82");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d \x82t\x82s (%s)", 2, "caf\x82");
    show("snprintf", buffer);
    show("nested", std::string_view("r\x82sultat", (sizeof buffer) - 55));
    // In a comment, "\x82" stays as it is.
    return 0;
}
