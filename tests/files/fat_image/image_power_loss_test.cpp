// A disk image's own journal across a power cut of its host, and the failures its commit
// must survive: every step of a save or of the next start's rollback may be the last that
// reached the host's disk.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "files/fat_image/rollback_journal.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/power_loss_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Type = FatImageBuilder::Type;

constexpr const char* kJournal = "/scratch/.disk.img.orbiconf-journal";

bool save(files::FileOps& files, const std::string& region) {
    return files::save_region(files, "OC3.DAT", 0,
                              reinterpret_cast<const std::uint8_t*>(region.data()), region.size());
}

// The file as the image holds it once a run has opened it (and rolled back what was cut).
std::string file_after_start(MemoryFileOps& host) {
    auto image = files::fat::open_disk_image(host, "disk.img", 0, test_clock);
    if (!image->files) return "<" + image->error + ">";
    return read_all(*image->files, "OC3.DAT");
}

// Cut at each call of a save (every pending write of the host kept, lost or torn at a
// sector), then at each call of the next start's rollback: the file is old or new, a save
// said done stays done, and the image's journal is gone once a start ran whole.
TEST(ImagePowerLoss, ACutAtAnyCallOfASaveOrOfItsRollbackLeavesTheOldOrTheNewFile) {
    FatImageBuilder fat(Type::fat12_tiny);  // small: each cut copies the image
    const std::string old_bytes = pattern(732, 50);
    const std::string new_bytes = pattern(732, 51);
    fat.add_file(0, "OC3     DAT", old_bytes);
    auto fresh = [&] {
        auto host = std::make_unique<PowerLossFileOps>("/scratch");
        host->put_file("disk.img", fat.bytes());
        return host;
    };
    int calls = 0;
    {
        auto host = fresh();
        auto image = files::fat::open_disk_image(*host, "disk.img", 0, test_clock);
        ASSERT_TRUE(image->files);
        ASSERT_TRUE(save(*image->run_files, new_bytes));
        image.reset();
        calls = host->calls();
    }
    for (int k = 1; k <= calls + 1; ++k) {
        for (std::uint32_t seed = 0; seed < 16; ++seed) {
            auto host = fresh();
            host->crash_at_call(k);
            bool saved = false;
            {
                auto image = files::fat::open_disk_image(*host, "disk.img", 0, test_clock);
                if (image->files) saved = save(*image->run_files, new_bytes);
            }
            SCOPED_TRACE("cut at call " + std::to_string(k) + " (" + host->crashing_call() +
                         "), seed " + std::to_string(seed));
            const auto cut = host->after_power_loss(seed);
            int start_calls = 0;
            {
                auto probe = cut->after_power_loss(1u);
                (void)file_after_start(*probe);
                start_calls = probe->calls();
            }
            for (int r = 1; r <= start_calls + 1; ++r) {
                auto next = cut->after_power_loss(1u);
                next->crash_at_call(r);
                (void)file_after_start(*next);
                const auto last = next->after_power_loss(seed);
                SCOPED_TRACE("start cut at call " + std::to_string(r) + " (" +
                             next->crashing_call() + ")");
                const std::string now = file_after_start(*last);
                EXPECT_TRUE(now == old_bytes || now == new_bytes) << [&] {
                    std::size_t from_old = 0;
                    std::size_t from_new = 0;
                    for (std::size_t i = 0; i < now.size() && i < old_bytes.size(); ++i) {
                        if (now[i] == old_bytes[i]) ++from_old;
                        if (now[i] == new_bytes[i]) ++from_new;
                    }
                    return std::to_string(now.size()) + " bytes, " + std::to_string(from_old) +
                           " as old, " + std::to_string(from_new) + " as new";
                }();
                if (saved) {
                    EXPECT_EQ(now, new_bytes);
                }
                EXPECT_FALSE(last->contents(kJournal).has_value());
            }
        }
    }
}

// A journal whose old bytes were changed (inside its bounds, its spans still in the image)
// is not whole: it is removed and nothing of it goes into the image.
TEST(ImagePowerLoss, AJournalWithAByteChangedInItsOldBytesIsTorn) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 52));
    const std::uint64_t data = fat.cluster_offset(2);
    const Bytes old_cluster(512, 0x11);
    Bytes journal = files::fat::encode_journal({{data, old_cluster}});
    // Past the header (16 bytes) and the span's offset and length (12): its old bytes.
    journal[16 + 12 + 100] ^= 0x40;
    std::vector<files::fat::SavedSpan> spans;
    EXPECT_FALSE(files::fat::decode_journal(journal, fat.bytes().size(), spans));
    ImageOnMemory disk(fat.bytes());
    disk.host.put_file(".disk.img.orbiconf-journal", journal);
    ASSERT_NE(disk.open(), nullptr) << disk.image->error;
    EXPECT_EQ(disk.image->recovery, files::fat::Recovery::torn_removed);
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
}

// The host reports writes to the image done and loses them: the commit reads its sectors
// back, fails, and puts the old ones back; where the image then refuses the old bytes too,
// the journal stays for the next start.
class LosingImage : public MemoryFileOps {
public:
    LosingImage() : MemoryFileOps("/scratch") {}
    bool lose_image_writes = false;
    bool refuse_image_writes = false;

    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        if (is_image(fd)) {
            if (refuse_image_writes) {
                errno = EIO;
                return -1;
            }
            if (lose_image_writes) {
                refuse_image_writes = refuse_after_loss;
                return static_cast<ssize_t>(size);
            }
        }
        return MemoryFileOps::pwrite(fd, buffer, size, offset);
    }
    bool refuse_after_loss = false;

private:
    bool is_image(int fd) {
        struct stat info;
        struct stat image;
        return fstat(fd, &info) == 0 && MemoryFileOps::stat("/scratch/disk.img", &image) == 0 &&
               info.st_ino == image.st_ino;
    }
};

TEST(ImagePowerLoss, ACommitWhoseSectorsDoNotReadBackFailsAndKeepsWhatPutsThemBack) {
    for (const bool restore_refused : {false, true}) {
        SCOPED_TRACE(restore_refused ? "the old sectors refused too" : "the old sectors put back");
        FatImageBuilder fat(Type::fat12_floppy);
        const std::string old_bytes = pattern(732, 53);
        fat.add_file(0, "OC3     DAT", old_bytes);
        LosingImage host;
        host.put_file("disk.img", fat.bytes());
        {
            auto image = files::fat::open_disk_image(host, "disk.img", 0, test_clock);
            ASSERT_TRUE(image->files);
            host.lose_image_writes = true;
            host.refuse_after_loss = restore_refused;
            EXPECT_FALSE(save(*image->run_files, pattern(732, 54)));
            host.lose_image_writes = host.refuse_image_writes = false;
        }
        EXPECT_EQ(host.contents(kJournal).has_value(), restore_refused);
        EXPECT_EQ(file_after_start(host), old_bytes);
        EXPECT_FALSE(host.contents(kJournal).has_value());
    }
}

}  // namespace
}  // namespace orbiconf::testing
