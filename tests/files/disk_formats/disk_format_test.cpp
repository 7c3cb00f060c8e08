/*
 * Checks two steps in handling a disk image: choosing how to open it from its contents, and
 * building the QEMU arguments that export it. The first writes signatures into files held in
 * memory and compares the way and driver guessed; the second compares the argument list with the
 * expected text, so neither test starts QEMU.
 */
#include "files/disk_formats/disk_format.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/qemu_export.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Way = files::disk_formats::DiskFormat::Way;

// The format comes from the bytes, whatever the file is called.
TEST(DiskFormat, ToldFromTheMagicBytesNeverTheName) {
    struct Case {
        const char* why;
        std::size_t at;
        std::vector<std::uint8_t> magic;
        // Counts the offset from the start of the last 512 bytes instead of from the start of the
        // file.
        bool at_end;
        Way way;
        // Empty when the way is not qemu, as no QEMU driver is then named.
        const char* driver;
    };
    // The two qcow rows differ only in their last version byte, 3 or 1, which picks the driver.
    // The last row puts the vdi signature four bytes too far, at 0x44, and must fall back to raw.
    const Case cases[] = {
        {"qcow2", 0, {'Q', 'F', 'I', 0xFB, 0, 0, 0, 3}, false, Way::qemu, "qcow2"},
        {"qcow version 1", 0, {'Q', 'F', 'I', 0xFB, 0, 0, 0, 1}, false, Way::qemu, "qcow"},
        {"vmdk sparse extent", 0, {'K', 'D', 'M', 'V'}, false, Way::qemu, "vmdk"},
        {"vdi signature at 0x40", 0x40, {0x7F, 0x10, 0xDA, 0xBE}, false, Way::qemu, "vdi"},
        {"vhdx", 0, {'v', 'h', 'd', 'x', 'f', 'i', 'l', 'e'}, false, Way::qemu, "vhdx"},
        {"fixed vhd: footer at the end",
         0,
         {'c', 'o', 'n', 'e', 'c', 't', 'i', 'x'},
         true,
         Way::vhd,
         ""},
        {"dynamic vhd: footer copy first",
         0,
         {'c', 'o', 'n', 'e', 'c', 't', 'i', 'x'},
         false,
         Way::vhd,
         ""},
        {"a FAT boot sector", 0, {0xEB, 0x3C, 0x90, 'M', 'S', 'D', 'O', 'S'}, false, Way::raw, ""},
        {"vdi signature elsewhere", 0x44, {0x7F, 0x10, 0xDA, 0xBE}, false, Way::raw, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each signature is tried under all three names, so most pairings have an extension that
        // contradicts the bytes.
        for (const char* name : {"SALLE.VHD", "disque.qcow2", "serveur.img"}) {
            SCOPED_TRACE(name);
            std::vector<std::uint8_t> file(4096, 0);
            // For the fixed VHD this gives 4096 - 512 + 0 = 3584, with zeros left at offset 0, so
            // only a look at the end of the file can find it.
            const std::size_t at = c.at_end ? file.size() - 512 + c.at : c.at;
            std::memcpy(file.data() + at, c.magic.data(), c.magic.size());
            MemoryFileOps host;
            host.put_file(name, file);
            const auto format = files::disk_formats::guess_disk_format(host, name);
            EXPECT_EQ(format.way, c.way);
            EXPECT_EQ(format.qemu_driver, c.driver);
        }
    }
}

TEST(DiskFormat, ShortOrMissingFilesAreRawForTheImageLayerToJudge) {
    MemoryFileOps host;
    // Two bytes that begin the qcow signature but stop before it is complete: a partial match must
    // not count.
    host.put_file("short.img", {'Q', 'F'});
    EXPECT_EQ(files::disk_formats::guess_disk_format(host, "short.img").way, Way::raw);
    // Never put in the host, so the guess must return raw for a failed open too.
    EXPECT_EQ(files::disk_formats::guess_disk_format(host, "missing.img").way, Way::raw);
}

// The image's path reaches QEMU as one JSON string, whatever it holds: a comma, a quote, a
// backslash or an equals sign never become options.
TEST(QemuArguments, ImagePathIsOneJsonStringNeverOptions) {
    const std::string path = "/srv/a,b\"c\\d=e,file.driver=nbd\n.qcow2";
    const std::vector<std::string> arguments =
        platform::qemu_export_arguments(path, "qcow2", false, "/run/x/disque.img", "/run/x/pid");
    // Stops the test here on a wrong count, as the checks below index up to 5.
    ASSERT_EQ(arguments.size(), 6U);
    EXPECT_EQ(arguments[0], "--blockdev");
    EXPECT_EQ(arguments[1],
              "{\"driver\":\"qcow2\",\"node-name\":\"disque\",\"read-only\":false,\"file\":"
              "{\"driver\":\"file\",\"filename\":\"/srv/a,b\\\"c\\\\d=e,file.driver=nbd\\u000a"
              ".qcow2\"}}");
    EXPECT_EQ(arguments[2], "--export");
    // The export's writable flag is the inverse of the read-only argument, and must agree with the
    // block device's own flag.
    EXPECT_NE(arguments[3].find("\"writable\":true"), std::string::npos);
    EXPECT_NE(arguments[3].find("\"mountpoint\":\"/run/x/disque.img\""), std::string::npos);
    EXPECT_EQ(arguments[4], "--pidfile");
    EXPECT_EQ(arguments[5], "/run/x/pid");

    // The same path with read-only set: both flags must flip together.
    const auto read_only =
        platform::qemu_export_arguments(path, "vmdk", true, "/run/x/disque.img", "/run/x/pid");
    EXPECT_NE(read_only[1].find("\"read-only\":true"), std::string::npos);
    EXPECT_NE(read_only[3].find("\"writable\":false"), std::string::npos);
}

}  // namespace
}  // namespace orbiconf::testing
