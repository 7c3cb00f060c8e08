#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/disk_formats/vhd_file_ops.hpp"
#include "files/fat_image/disk_image.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/vhd_builder.hpp"

namespace orbiconf::testing {
namespace {

using Type = FatImageBuilder::Type;
constexpr const char* kJournal = ".disk.img.orbiconf-journal";

bool save(files::FileOps& files, const std::string& name, const std::string& region) {
    return files::save_region(files, name, 0, reinterpret_cast<const std::uint8_t*>(region.data()),
                              region.size());
}

bool create(files::FileOps& files, const std::string& name, const std::string& content) {
    return files::create_file_with(files, name, [&](std::vector<std::uint8_t>& bytes) {
               bytes.assign(content.begin(), content.end());
               return true;
           }) == files::CreationOutcome::created;
}

// "disk.img" in memory, a VHD, opened as the program opens one: through the VHD's view.
struct VhdOnMemory {
    explicit VhdOnMemory(const std::vector<std::uint8_t>& file) { host.put_file("disk.img", file); }
    files::fat::ImageFileOps* open(files::FileOps* through = nullptr) {
        image.reset();
        view = std::make_unique<files::disk_formats::VhdFileOps>(
            through != nullptr ? *through : host, "disk.img");
        image = files::fat::open_disk_image(*view, "disk.img", 0, test_clock);
        return image->files.get();
    }
    void close() {
        image.reset();
        view.reset();
    }
    std::vector<std::uint8_t> file() const { return *host.contents("disk.img"); }

    MemoryFileOps host;
    std::unique_ptr<files::disk_formats::VhdFileOps> view;
    std::unique_ptr<files::fat::DiskImage> image;
};

// A floppy with three files; OC3.DAT holds only zeros, and so does the file before it, so
// that in a dynamic VHD of 4 KiB blocks its clusters lie in a block never allocated.
struct Floppy {
    Floppy() {
        fat.add_file(0, "PRINTER SYS", pattern(1024, 1));
        fat.add_file(0, "ZEROS   BIN", std::string(4096, '\0'));
        const std::size_t entry = fat.add_file(0, "OC3     DAT", std::string(732, '\0'));
        oc3 = fat.cluster_offset(fat.bytes()[entry + 26] |
                                 (std::uint32_t{fat.bytes()[entry + 27]} << 8));
    }
    FatImageBuilder fat{Type::fat12_floppy};
    std::size_t oc3 = 0;
};

// The same change on the raw image and on its VHD: the VHD then holds the raw image's bytes.
TEST(VhdDisk, ChangesGiveTheBytesTheyGiveOnTheRawImage) {
    const std::function<bool(files::FileOps&)> changes[] = {
        [](files::FileOps& f) { return save(f, "OC3.DAT", pattern(732, 2)); },
        [](files::FileOps& f) { return save(f, "PRINTER.SYS", pattern(1024, 3)); },
        [](files::FileOps& f) { return create(f, "NEW.DAT", pattern(3000, 4)); },
    };
    struct Shape {
        const char* name;
        VhdShape shape;
    };
    const Shape shapes[] = {
        {"fixed", {true, 0, "qem2"}},
        {"dynamic, 4 KiB blocks", {false, 4096, "qem2"}},
        {"dynamic, 2 MiB blocks", {false, 2U << 20, "qem2"}},
    };
    Floppy floppy;
    ImageOnMemory raw(floppy.fat.bytes());
    files::FileOps* raw_files = raw.open();
    ASSERT_NE(raw_files, nullptr) << raw.image->error;
    for (const auto& change : changes) ASSERT_TRUE(change(*raw_files));
    raw.close();
    const std::vector<std::uint8_t> changed = raw.bytes();

    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::vector<std::uint8_t> before = make_vhd(floppy.fat.bytes(), s.shape);
        ASSERT_EQ(vhd_contents(before), floppy.fat.bytes());
        VhdOnMemory vhd(before);
        files::FileOps* files = vhd.open();
        ASSERT_NE(files, nullptr) << vhd.image->error << vhd.view->fault();
        for (const auto& change : changes) EXPECT_TRUE(change(*files));
        vhd.close();
        const std::vector<std::uint8_t> after = vhd.file();
        EXPECT_EQ(vhd_contents(after), changed);
        // The footer ends the file, as it was.
        EXPECT_TRUE(std::equal(before.end() - 512, before.end(), after.end() - 512));
        if (s.shape.fixed) {
            EXPECT_EQ(after.size(), before.size());
        }
        EXPECT_FALSE(vhd.host.contents(kJournal));
        // Opened again, the VHD reads as the raw image does.
        files = vhd.open();
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(read_all(*files, "NEW.DAT"), pattern(3000, 4));
        EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 2));
    }
}

TEST(VhdDisk, WriteIntoAnUnallocatedBlockAllocatesItAtTheEnd) {
    Floppy floppy;
    const std::uint32_t block = 4096;
    const std::vector<std::uint8_t> before = make_vhd(floppy.fat.bytes());
    const std::size_t entry = 1536 + floppy.oc3 / block * 4;
    ASSERT_EQ(get_be(before, entry, 4), 0xFFFFFFFFU);

    VhdOnMemory vhd(before);
    files::FileOps* files = vhd.open();
    ASSERT_NE(files, nullptr) << vhd.image->error;
    ASSERT_TRUE(save(*files, "OC3.DAT", pattern(732, 5)));
    vhd.close();
    const std::vector<std::uint8_t> after = vhd.file();

    // The new block, its bitmap first, where the footer was; the footer after it.
    ASSERT_EQ(after.size(), before.size() + 512 + block);
    EXPECT_EQ(get_be(after, entry, 4), (before.size() - 512) / 512);
    EXPECT_TRUE(std::equal(before.end() - 512, before.end(), after.end() - 512));
    const std::size_t bitmap = before.size() - 512;
    EXPECT_EQ(after[bitmap], 0xFF);
    // Nothing else of the table moved.
    for (std::size_t at = 1536; at < 2048; at += 4) {
        if (at != entry) {
            EXPECT_EQ(get_be(after, at, 4), get_be(before, at, 4)) << at;
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + 1536),
              std::vector<std::uint8_t>(before.begin(), before.begin() + 1536));
    const std::vector<std::uint8_t> disk = vhd_contents(after);
    const std::string oc3(disk.begin() + static_cast<std::ptrdiff_t>(floppy.oc3),
                          disk.begin() + static_cast<std::ptrdiff_t>(floppy.oc3 + 732));
    EXPECT_EQ(oc3, pattern(732, 5));
}

// Unused bytes before a footer that lies off the sector grid (a file whose length is not a
// whole number of sectors): new blocks go there only when they and a footer fit before the
// old one, never half over it.
TEST(VhdDisk, AllocationsBeforeAFooterOffTheSectorGridKeepTheFileSound) {
    Floppy floppy;
    std::vector<std::uint8_t> file = make_vhd(floppy.fat.bytes());
    file.insert(file.end() - 512, 4096 + 512 + 56, 0);  // room for one block, and 56 bytes more
    VhdOnMemory vhd(file);
    files::FileOps* files = vhd.open();
    ASSERT_NE(files, nullptr) << vhd.image->error << vhd.view->fault();
    ASSERT_TRUE(save(*files, "OC3.DAT", pattern(732, 9)));  // one block allocated
    vhd.close();
    const std::vector<std::uint8_t> once = vhd.file();
    EXPECT_TRUE(std::equal(file.end() - 512, file.end(), once.end() - 512));
    files = vhd.open();
    ASSERT_NE(files, nullptr) << vhd.image->error << vhd.view->fault();
    ASSERT_TRUE(create(*files, "NEW.DAT", pattern(20000, 10)));  // and then several
    vhd.close();
    const std::vector<std::uint8_t> after = vhd.file();
    EXPECT_TRUE(std::equal(file.end() - 512, file.end(), after.end() - 512));
    EXPECT_GE(after.size(), once.size());
    files = vhd.open();
    ASSERT_NE(files, nullptr) << vhd.image->error << vhd.view->fault();
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 9));
    EXPECT_EQ(read_all(*files, "NEW.DAT"), pattern(20000, 10));
}

// Zeros written into an unallocated block (a rollback's old bytes) allocate nothing.
TEST(VhdDisk, ZerosIntoAnUnallocatedBlockLeaveTheFileAsItIs) {
    Floppy floppy;
    const std::vector<std::uint8_t> before = make_vhd(floppy.fat.bytes());
    MemoryFileOps host;
    host.put_file("disk.img", before);
    files::disk_formats::VhdFileOps view(host, "disk.img");
    const int fd = view.open("disk.img", O_RDWR);
    ASSERT_GE(fd, 0);
    const std::vector<std::uint8_t> zeros(512, 0);
    EXPECT_EQ(view.pwrite(fd, zeros.data(), zeros.size(), static_cast<off_t>(floppy.oc3)), 512);
    view.close(fd);
    EXPECT_EQ(*host.contents("disk.img"), before);
}

// Two descriptors open on the image at once (a save's read-back through a fresh one, by its
// name or its real path) see one disk: a block one allocates is the other's too, never
// allocated twice.
TEST(VhdDisk, DescriptorsOpenAtOnceShareTheBlocksAllocated) {
    Floppy floppy;
    const std::vector<std::uint8_t> before = make_vhd(floppy.fat.bytes());
    MemoryFileOps host;
    host.put_file("disk.img", before);
    files::disk_formats::VhdFileOps view(host, "disk.img");
    const int first = view.open("disk.img", O_RDWR);
    const int second = view.open("/scratch/disk.img", O_RDWR);  // its real path
    ASSERT_GE(second, 0);
    std::vector<std::uint8_t> zeros(512, 0);
    ASSERT_EQ(view.pread(second, zeros.data(), zeros.size(), static_cast<off_t>(floppy.oc3)), 512);
    const std::string one = pattern(512, 7);
    const std::string two = pattern(512, 8);
    const auto at = static_cast<off_t>(floppy.oc3);
    ASSERT_EQ(view.pwrite(first, one.data(), one.size(), at), 512);
    std::string read(512, '\0');
    ASSERT_EQ(view.pread(second, read.data(), read.size(), at), 512);
    EXPECT_EQ(read, one);
    ASSERT_EQ(view.pwrite(second, two.data(), two.size(), at + 512), 512);
    view.close(first);
    view.close(second);
    const std::vector<std::uint8_t> after = *host.contents("disk.img");
    EXPECT_EQ(after.size(), before.size() + 512 + 4096);
    const std::vector<std::uint8_t> disk = vhd_contents(after);
    EXPECT_EQ(std::string(disk.begin() + at, disk.begin() + at + 1024), one + two);
}

// Sectors the bitmap marks absent read as zeros whatever the file holds; a write into one
// writes the whole sector, zeros around its bytes, and marks it present.
TEST(VhdDisk, AbsentSectorsReadAsZerosAndAreWrittenWhole) {
    std::vector<std::uint8_t> disk(8192, 0);
    std::fill(disk.begin(), disk.begin() + 4096, 0x11);
    std::vector<std::uint8_t> file = make_vhd(disk);
    const std::size_t block = static_cast<std::size_t>(get_be(file, 1536, 4)) * 512;
    file[block] = 0x7F;  // sector 0 of the block absent; its bytes stay 0x11 in the file
    MemoryFileOps host;
    host.put_file("disk.img", file);
    files::disk_formats::VhdFileOps view(host, "disk.img");
    const int fd = view.open("disk.img", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> read(1024);
    ASSERT_EQ(view.pread(fd, read.data(), read.size(), 0), 1024);
    EXPECT_EQ(std::count(read.begin(), read.begin() + 512, 0), 512);
    EXPECT_EQ(std::count(read.begin() + 512, read.end(), 0x11), 512);

    const std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(view.pwrite(fd, ten, sizeof ten, 100), 10);
    view.close(fd);
    const std::vector<std::uint8_t> after = *host.contents("disk.img");
    EXPECT_EQ(after[block], 0xFF);
    std::vector<std::uint8_t> expected(512, 0);
    std::copy(ten, ten + 10, expected.begin() + 100);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + static_cast<std::ptrdiff_t>(block + 512),
                                        after.begin() + static_cast<std::ptrdiff_t>(block + 1024)),
              expected);
}

// Virtual PC and QEMU's first VHDs size the disk by its geometry, the others by the
// footer's size; the largest geometry stands for "see the size".
TEST(VhdDisk, DiskSizeFollowsTheCreatorsRule) {
    struct Case {
        const char* creator;
        std::uint32_t cylinders;
        std::uint64_t size;
    };
    const std::uint64_t current = 1474560;
    const Case cases[] =
        {
            {"qem2", 2, current},           {"win ", 2, current},
            {"vpc ", 2, 2 * 16 * 63 * 512}, {"qemu", 2, 2 * 16 * 63 * 512},
            {"vpc ", 65535, current},  // with 16 heads and 255 sectors: the largest
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creator);
        std::vector<std::uint8_t> file(current, 0);
        std::vector<std::uint8_t> footer = vhd_footer(current, true, c.creator);
        put_be(footer, 56, 2, c.cylinders);
        footer[59] = c.cylinders == 65535 ? 255 : 63;
        set_vhd_checksum(footer, 0, 512, 64);
        file.insert(file.end(), footer.begin(), footer.end());
        MemoryFileOps host;
        host.put_file("disk.img", file);
        files::disk_formats::VhdFileOps view(host, "disk.img");
        const int fd = view.open("disk.img", O_RDONLY);
        EXPECT_EQ(view.lseek(fd, 0, SEEK_END), static_cast<off_t>(c.size));
        struct stat info;
        ASSERT_EQ(view.fstat(fd, &info), 0);
        EXPECT_EQ(info.st_size, static_cast<off_t>(c.size));
        view.close(fd);
    }
}

// Each fault is refused with its reason, and the file stays byte for byte as it was.
TEST(VhdDisk, UnsoundVhdIsRefusedWithItsReasonAndNothingWritten) {
    Floppy floppy;
    const std::vector<std::uint8_t> good = make_vhd(floppy.fat.bytes());
    const std::size_t footer = good.size() - 512;
    struct Case {
        const char* why;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"footer checksum", [&](auto& f) { f[footer + 64] ^= 1; },
         "image VHD défectueuse : somme de contrôle du pied d'image fausse"},
        {"footer cut off", [](auto& f) { f.erase(f.end() - 100, f.end()); },
         "image VHD défectueuse : pied d'image absent"},
        {"header checksum", [](auto& f) { f[512 + 40] ^= 1; },
         "image VHD défectueuse : somme de contrôle de l'en-tête dynamique fausse"},
        {"block size",
         [](auto& f) {
             put_be(f, 512 + 32, 4, 3000);
             set_vhd_checksum(f, 512, 1024, 36);
         },
         "image VHD défectueuse : taille de bloc fausse"},
        {"table too short",
         [](auto& f) {
             put_be(f, 512 + 28, 4, 3);
             set_vhd_checksum(f, 512, 1024, 36);
         },
         "image VHD défectueuse : table d'allocation trop courte pour le disque"},
        {"disk far larger than the file",
         [&](auto& f) {
             put_be(f, footer + 48, 8, std::uint64_t{1} << 34);
             set_vhd_checksum(f, footer, 512, 64);
             put_be(f, 512 + 28, 4, 0xFFFFFFFF);
             set_vhd_checksum(f, 512, 1024, 36);
         },
         "image VHD défectueuse : table d'allocation hors du fichier"},
        {"disk past any table",
         [&](auto& f) {
             put_be(f, footer + 48, 8, std::uint64_t{1} << 40);
             set_vhd_checksum(f, footer, 512, 64);
             put_be(f, 512 + 28, 4, 0xFFFFFFFF);
             set_vhd_checksum(f, 512, 1024, 36);
         },
         "image VHD défectueuse : table d'allocation trop grande"},
        {"block past the end", [](auto& f) { put_be(f, 1536, 4, f.size() / 512); },
         "image VHD défectueuse : bloc 0 hors du fichier"},
        {"blocks overlapping", [](auto& f) { put_be(f, 1536 + 4, 4, get_be(f, 1536, 4)); },
         "image VHD défectueuse : blocs superposés dans la table d'allocation"},
        {"block over the table", [](auto& f) { put_be(f, 1536, 4, 3); },
         "image VHD défectueuse : blocs superposés dans la table d'allocation"},
        {"unknown type",
         [&](auto& f) {
             put_be(f, footer + 60, 4, 7);
             set_vhd_checksum(f, footer, 512, 64);
         },
         "image VHD défectueuse : type de disque inconnu"},
        {"differencing",
         [&](auto& f) {
             put_be(f, footer + 60, 4, 4);
             set_vhd_checksum(f, footer, 512, 64);
         },
         "image VHD différentielle : son disque parent n'est pas lu ici, fusionnez-la "
         "d'abord (qemu-img convert -O vpc)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> spoilt = good;
        c.spoil(spoilt);
        VhdOnMemory vhd(spoilt);
        EXPECT_EQ(vhd.open(), nullptr);
        EXPECT_EQ(vhd.view->fault(), c.reason);
        vhd.close();
        EXPECT_EQ(vhd.file(), spoilt);
        EXPECT_FALSE(vhd.host.contents(kJournal));
    }
}

// A save that allocates a block, killed at each call made to the system: at the next start
// the VHD is sound and holds the old disk or the new one.
TEST(VhdDisk, KillAtAnyCallOfAnAllocatingSaveLeavesTheOldOrTheNewDisk) {
    Floppy floppy;
    const std::vector<std::uint8_t> before = make_vhd(floppy.fat.bytes());
    const std::string region = pattern(732, 6);
    auto run = [&](VhdOnMemory& vhd, files::FileOps* through) {
        files::FileOps* files = vhd.open(through);
        if (files != nullptr) save(*files, "OC3.DAT", region);
        vhd.close();
    };
    VhdOnMemory reference(before);
    FaultyFileOps probe(&reference.host);
    run(reference, &probe);
    const std::vector<std::uint8_t> saved = vhd_contents(reference.file());
    ASSERT_NE(saved, floppy.fat.bytes());
    ASSERT_GT(reference.file().size(), before.size());
    const int calls = probe.total_calls();

    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE(probe.describe(k));
        VhdOnMemory vhd(before);
        FaultyFileOps killed(&vhd.host);
        killed.kill_at_call(k);
        run(vhd, &killed);
        files::FileOps* files = vhd.open();
        ASSERT_NE(files, nullptr) << vhd.image->error << vhd.view->fault();
        vhd.close();
        const std::vector<std::uint8_t> file = vhd.file();
        const std::vector<std::uint8_t> disk = vhd_contents(file);
        EXPECT_TRUE(disk == floppy.fat.bytes() || disk == saved);
        // The footer ends the file again, whatever the cut tore after it.
        EXPECT_TRUE(std::equal(before.end() - 512, before.end(), file.end() - 512));
        EXPECT_FALSE(vhd.host.contents(kJournal));
    }
}

}  // namespace
}  // namespace orbiconf::testing
