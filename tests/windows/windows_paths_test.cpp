// Paths on Windows as its users have them: characters code page 437 lacks, folders named
// like devices, folders deeper than 260 characters, drives that do not exist, wildcards,
// attributes a save keeps, and standard output on a closed pipe.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "files/file_ops.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "platform/system.hpp"
#include "platform/windows/text.hpp"
#include "platform/windows/win32_path.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using files::FileOps;
using platform::bytes_to_wide;
using platform::wide_to_bytes;

// Fixtures made by Windows itself, from UTF-16 names, never through the code under test.
void make_folder(const std::wstring& path) {
    ASSERT_NE(CreateDirectoryW(path.c_str(), nullptr), 0) << GetLastError();
}

void make_file(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

std::string contents(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(absent)";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// Removes a folder and what it holds through "\\?\" paths: the C++ library's own removal
// takes a folder named like a device for the device, and stops at 260 characters.
void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                remove_tree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(found, &entry) != 0);
        FindClose(found);
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring prefixed(const std::string& path) {
    return L"\\\\?\\" + platform::full_path(path);
}

// The folder removed when the test leaves, however it leaves, before its ScopedTempDir.
struct TreeRemoved {
    explicit TreeRemoved(const std::string& folder) : path(prefixed(folder)) {}
    ~TreeRemoved() { remove_tree(path); }
    TreeRemoved(const TreeRemoved&) = delete;
    TreeRemoved& operator=(const TreeRemoved&) = delete;
    std::wstring path;
};

bool save(FileOps& files, const std::string& name, std::size_t offset, const std::string& bytes) {
    return files::save_region(files, name, offset,
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              nullptr);
}

TEST(WindowsPaths, EveryUtf16NameComesBackAsWindowsGaveIt) {
    const wchar_t* names[] = {
        L"\u00c9l\u00e8ves",     // in code page 437: its bytes
        L"\u2554l\u03a6ves",     // "╔lΦves", code page 437 too, another folder
        L"\u0141\u00f3d\u017a",  // "Łódź": Ł and ź are not in code page 437
        L"\u20ac \u65e5\u672c",  // the euro and CJK
        L"\U0001F600.DAT",       // a character beyond the first plane: two units
        L"a\u00e9\u0141",
    };
    for (const wchar_t* name : names) {
        SCOPED_TRACE(wide_to_bytes(name));
        EXPECT_EQ(bytes_to_wide(wide_to_bytes(name)), name);
    }
    EXPECT_EQ(wide_to_bytes(L"\u00c9l\u00e8ves"), "\x90l\x8Aves");
    EXPECT_EQ(wide_to_bytes(L"\u0141"),
              "\x01"
              "0141");
}

TEST(WindowsPaths, OnlyTheExactEscapeStandsForACharacter) {
    struct Case {
        const char* bytes;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"\x01"
         "0141",
         L"\u0141"},
        {"\x01"
         "00E9",
         L"\x01"
         L"00E9"},  // é has its code page 437 byte: no escape
        {"\x01"
         "0041",
         L"\x01"
         L"0041"},  // nor has ASCII
        {"\x01"
         "01a1",
         L"\x01"
         L"01a1"},  // lower case is not the escape's form
        {"\x01"
         "014",
         L"\x01"
         L"014"},  // cut short
        {"\x01", L"\x01"},
        {"\x82t\x82", L"\u00e9t\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(bytes_to_wide(c.bytes), c.wide);
    }
}

// Two folders whose names are each other's code page 1252 and 437 readings: the one named
// is the one checked, listed, entered and saved in, never the other.
TEST(WindowsPaths, AnAccentedFolderIsTheOneNamedAndNoOther) {
    ScopedTempDir dir;
    make_folder(L"\u00c9l\u00e8ves");
    make_folder(L"\u2554l\u03a6ves");
    make_folder(L"\u0141\u00f3d\u017a");
    make_file(L"\u00c9l\u00e8ves\\OC3.DAT", "accents");
    make_file(L"\u2554l\u03a6ves\\OC3.DAT", "boxes");
    make_file(L"\u0141\u00f3d\u017a\\OC3.DAT", "polish");
    FileOps files;
    const std::string eleves = wide_to_bytes(L"\u00c9l\u00e8ves");
    const std::string lodz = wide_to_bytes(L"\u0141\u00f3d\u017a");
    struct stat info {};
    ASSERT_EQ(files.stat(lodz.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Spaces and dots that end a name are no part of it, as everywhere on Windows.
    info = {};
    ASSERT_EQ(files.stat((lodz + ". ").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    const auto listed = files.list_directory(".");
    ASSERT_TRUE(listed.has_value());
    EXPECT_NE(std::find(listed->begin(), listed->end(), lodz), listed->end());
    ASSERT_TRUE(save(files, lodz + "\\OC3.DAT", 0, "P"));
    ASSERT_TRUE(save(files, eleves + "/OC3.DAT", 0, "A"));
    EXPECT_EQ(contents(L"\u0141\u00f3d\u017a\\OC3.DAT"), "Polish");
    EXPECT_EQ(contents(L"\u00c9l\u00e8ves\\OC3.DAT"), "Accents");
    EXPECT_EQ(contents(L"\u2554l\u03a6ves\\OC3.DAT"), "boxes");
    // Entered, relative names are taken there.
    const std::string back = dir.path();
    ASSERT_EQ(platform::system_change_directory(lodz.c_str()), 0);
    ASSERT_TRUE(save(files, "oc3.dat", 1, "O"));
    EXPECT_EQ(files.real_path("OC3.DAT").value_or("").find(lodz + "/OC3.DAT") != std::string::npos,
              true);
    ASSERT_EQ(platform::system_change_directory(back.c_str()), 0);
    EXPECT_EQ(contents(L"\u0141\u00f3d\u017a\\OC3.DAT"), "POlish");
}

// Shares and disks made on Linux have folders named as Windows' devices: they are folders
// there, entered and saved in as any other. Only a file of such a name is refused.
TEST(WindowsPaths, AFolderNamedLikeADeviceIsAFolder) {
    const char* folders[] = {"prn", "aux", "con.d", "LPT1", "nul.old", "COM1"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        ScopedTempDir dir;
        make_folder(prefixed(folder));
        const TreeRemoved removed(folder);
        make_file(prefixed(std::string(folder) + "\\PRINTER.SYS"), "0123456789");
        FileOps files;
        struct stat info {};
        ASSERT_EQ(files.stat(folder, &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        const std::string file = std::string(folder) + "/PRINTER.SYS";
        ASSERT_TRUE(save(files, file, 2, "ab"));
        EXPECT_EQ(read_file(file), "01ab456789");
        ASSERT_EQ(files::create_file_with(files, std::string(folder) + "/NEW.DAT",
                                          [](std::vector<std::uint8_t>& c) {
                                              c = {'n'};
                                              return true;
                                          }),
                  files::CreationOutcome::created);
        const std::string back = dir.path();
        ASSERT_EQ(platform::system_change_directory(folder), 0);
        ASSERT_TRUE(save(files, "printer.sys", 0, "Z"));
        const auto listed = files.list_directory(".");
        ASSERT_EQ(platform::system_change_directory(back.c_str()), 0);
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(*listed, (std::vector<std::string>{"NEW.DAT", "PRINTER.SYS"}));
        EXPECT_EQ(read_file(file), "Z1ab456789");
        // A file of such a name is never one: not opened, not created.
        EXPECT_LT(files.open((std::string(folder) + "/AUX.DAT").c_str(),
                             O_WRONLY | O_CREAT | O_EXCL, 0666),
                  0);
    }
}

TEST(WindowsPaths, AFolderDeeperThan260CharactersIsReachedAndSavedIn) {
    ScopedTempDir dir;
    const TreeRemoved removed("dossier_aux_noms_longs_a");
    std::string folder;
    for (int i = 0; i < 12; ++i) {
        folder += (folder.empty() ? "" : "\\") + std::string("dossier_aux_noms_longs_") +
                  static_cast<char>('a' + i);
        make_folder(prefixed(folder));
    }
    ASSERT_GT(platform::full_path(folder).size(), 300u);
    make_file(prefixed(folder + "\\XMENU.MO5"), "hello world");
    FileOps files;
    struct stat info {};
    ASSERT_EQ(files.stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    const std::string back = dir.path();
    ASSERT_EQ(platform::system_change_directory(folder.c_str()), 0);
    const bool saved = save(files, "xmenu.mo5", 0, "J");
    const auto listed = files.list_directory(".");
    ASSERT_EQ(platform::system_change_directory(back.c_str()), 0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(contents(prefixed(folder + "\\XMENU.MO5")), "Jello world");
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, std::vector<std::string>{"XMENU.MO5"});
}

// A creation on a drive that does not exist is refused as a creation, before anything is
// written: "Impossible de créer le fichier".
TEST(WindowsPaths, ACreationOnADriveThatDoesNotExistIsRefused) {
    wchar_t missing = 0;
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        if ((drives & (1U << (letter - L'A'))) == 0) {
            missing = letter;
            break;
        }
    }
    ASSERT_NE(missing, 0);
    const std::string name = std::string(1, static_cast<char>(missing)) + ":ESSAI.MO5";
    FileOps files;
    EXPECT_EQ(files::create_file_with(files, name,
                                      [](std::vector<std::uint8_t>& c) {
                                          c = {'x'};
                                          return true;
                                      }),
              files::CreationOutcome::not_created);
}

TEST(WindowsPaths, WildcardsAreExpandedByTheProgram) {
    ScopedTempDir dir;
    make_folder(L"sub");
    make_folder(L"DIR.DAT");
    for (const wchar_t* name :
         {L"b.dat", L"A.DAT", L"OC3.DAT.txt", L"x.data", L"sub\\S1.DAT", L"\u00e9l\u00e8ve.dat"}) {
        make_file(name, "x");
    }
    using Names = std::vector<std::string>;
    EXPECT_EQ(platform::expand_file_pattern("*.DAT"),
              (Names{"A.DAT", "b.dat", wide_to_bytes(L"\u00e9l\u00e8ve.dat")}));
    EXPECT_EQ(platform::expand_file_pattern("sub\\*.dat"), Names{"sub\\S1.DAT"});
    EXPECT_EQ(platform::expand_file_pattern("?.DAT"), (Names{"A.DAT", "b.dat"}));
    // Nothing matches: the word itself, which the report names as missing.
    EXPECT_EQ(platform::expand_file_pattern("*.TO7"), Names{"*.TO7"});
    EXPECT_EQ(platform::expand_file_pattern("OC3.DAT"), Names{"OC3.DAT"});
}

// A file set hidden, system and archive in an ordinary folder (NTFS) keeps them after a
// save through the temporary and the rename, and keeps its creation time.
TEST(WindowsPaths, ASaveKeepsHiddenSystemAndTheCreationTime) {
    ScopedTempDir dir;
    make_file(L"PRINTER.SYS", "0123456789");
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_NE(SetFileAttributesW(L"PRINTER.SYS", kept), 0);
    WIN32_FILE_ATTRIBUTE_DATA before;
    ASSERT_NE(GetFileAttributesExW(L"PRINTER.SYS", GetFileExInfoStandard, &before), 0);
    ASSERT_EQ(before.dwFileAttributes, kept);
    // Dated well before the save, so that a new file's date cannot pass for it.
    FILETIME old_time{0x3A0B0000, 0x01D00000};
    {
        HANDLE file = CreateFileW(L"PRINTER.SYS", FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ASSERT_NE(SetFileTime(file, &old_time, nullptr, nullptr), 0);
        CloseHandle(file);
    }
    // Wine on a Linux file system keeps the file's own birth time whatever is set: the
    // creation time is checked where it can be set at all (NTFS).
    ASSERT_NE(GetFileAttributesExW(L"PRINTER.SYS", GetFileExInfoStandard, &before), 0);
    const bool dated = CompareFileTime(&before.ftCreationTime, &old_time) == 0;
    FileOps files;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(save(files, "printer.sys", 3, i == 0 ? "abc" : "xyz"));
        WIN32_FILE_ATTRIBUTE_DATA after;
        ASSERT_NE(GetFileAttributesExW(L"PRINTER.SYS", GetFileExInfoStandard, &after), 0);
        EXPECT_EQ(after.dwFileAttributes, kept);
        if (dated) {
            EXPECT_EQ(CompareFileTime(&after.ftCreationTime, &old_time), 0);
        }
    }
    EXPECT_EQ(contents(L"PRINTER.SYS"), "012xyz6789");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

// Standard output on a pipe whose reader is gone: a failure with EPIPE, never a success and
// never "erreur système".
TEST(WindowsPaths, AClosedPipeOnStandardOutputIsEpipe) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 0), 0);
    CloseHandle(read_end);
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    errno = 0;
    const bool written = platform::write_standard_output("orbiconf\n");
    const int error = errno;
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(write_end);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EPIPE);
}

// A pipe or a file takes the UTF-8 bytes as they are.
TEST(WindowsPaths, StandardOutputOnAPipeIsUtf8) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 0), 0);
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    const bool written = platform::write_standard_output("R\xc3\x89PERTOIRE\n");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(write_end);
    char buffer[32];
    DWORD read = 0;
    ReadFile(read_end, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(read_end);
    EXPECT_TRUE(written);
    EXPECT_EQ(std::string(buffer, read), "R\xc3\x89PERTOIRE\n");
}

}  // namespace
}  // namespace orbiconf::testing
