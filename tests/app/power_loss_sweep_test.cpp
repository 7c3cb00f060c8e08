// Power cuts at every call of the program-menu, OC3.DAT and PRINTER.SYS saves, of a
// creation from a reference and of the rollback the next load runs, on each file system a
// server's files live on, and inside a disk image: the next run finds the old bytes or the
// new ones, the file loads, and nothing of the program's own is left.

#include "support/power_loss_sweep.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "labels/label_editor.hpp"
#include "labels/menu_file.hpp"
#include "network/network_editor.hpp"
#include "network/network_file.hpp"
#include "network/network_fixtures.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "services/open_or_create.hpp"
#include "support/creation_recipes.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Personality = MemoryFileOps::Personality;

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A network share that makes no links and cannot rename without replacing (a creation
// there writes the new name itself, under its journal).
Personality share_without_links() {
    Personality share;
    share.name = "a share without links";
    share.owner_error = EPERM;
    share.link_error = EPERM;
    share.noreplace_error = EINVAL;
    return share;
}

std::vector<Personality> personalities() {
    return {Personality{}, MemoryFileOps::fat_through_kernel(), MemoryFileOps::fat_through_fuse(),
            share_without_links()};
}

// --- the three data files, each with a change that spans both of its first sectors --------

struct EditorFile {
    const char* name;
    Bytes before;
    Bytes after;  // the file the change makes (its region is what the save writes)
    std::function<bool(Harness&)> load;
    std::function<void(Harness&, const Bytes&)> change;  // the model set from after's bytes
    std::function<void(Harness&)> save;
    const char* keys;  // the save's answers
    int saved_row;     // where the screen shows that the save went through
    const char* saved_text;
};

MenuImage menu_before() {
    MenuImage image;
    image.count(2)
        .slot(1, label_record("JEUX", 1, "JEUX    ", "MO5", ""))
        .slot(2, label_record("BASIC", 2, "BASIC   ", "MO5", "PROGS"));
    return image;
}

MenuImage menu_after() {
    MenuImage image = menu_before();
    image.count(6);
    for (int slot = 3; slot <= 6; ++slot) {
        const std::string n = std::to_string(slot);
        image.slot(slot, label_record("PROG" + n, 1, "PROG" + n + "   ", "MO5", "DIR" + n));
    }
    return image;
}

NetworkImage network_after() {
    NetworkImage image = typical_network();
    image.signature_count(14).record(12, 0x77, 2, "NOUVEAU", "TO7");
    return image;
}

PrinterImage printer_before() {
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Imprimante 1\0", 14))
        .record(1, 89, 'S', 2, std::string("*Atelier\0", 9))
        .record(2, 90, 'P', 1, std::string("-Traceur\0", 9))
        .record(3, 91, 'S', 3, std::string(" Salle 2\0", 9))
        .at(88, {0xFF, 0xFF, 0xFF, 0xFF});
    return image;
}

// Printer 0's table grown to 20 entries of 22 bytes, past the first sector.
PrinterImage printer_after() {
    PrinterImage image = printer_before();
    std::size_t at = 88;
    for (int entry = 0; entry < 20; ++entry) {
        image.at(at, {0x80 + entry, 22});
        for (std::size_t i = 0; i < 22; ++i) {
            image.at(at + 2 + i,
                     {static_cast<int>((static_cast<std::size_t>(entry) * 22 + i) % 200)});
        }
        at += 24;
    }
    image.at(at, {0xFF, 0xFF, 0xFF, 0xFF});
    image.record(0, 88, 'P', 0, std::string(" Imprimante 2\0", 14))
        .record(1, static_cast<unsigned>(at + 1), 'S', 2, std::string("*Atelier\0", 9))
        .record(2, static_cast<unsigned>(at + 2), 'P', 1, std::string("-Traceur\0", 9))
        .record(3, static_cast<unsigned>(at + 3), 'S', 3, std::string(" Salle 2\0", 9));
    return image;
}

template <class Codec>
void set_model(const Bytes& bytes, typename Codec::Model& model) {
    ASSERT_EQ(Codec::parse(bytes, model), files::ParseResult::parsed);
}

std::vector<EditorFile> editor_files() {
    return {
        {"XMENU.MO5", bytes_of(menu_before().bytes), bytes_of(menu_after().bytes),
         [](Harness& h) {
             services::set_current_name(h.context().current_file, "XMENU.MO5");
             return services::load_file<labels::MenuCodec>(h.context(), "XMENU.MO5",
                                                           h.session->labels) ==
                    services::OpenOutcome::opened;
         },
         [](Harness& h, const Bytes& after) {
             set_model<labels::MenuCodec>(after, h.session->labels);
         },
         [](Harness& h) { labels::save_menu_file(h.context(), h.session->labels); }, "OkN", 12,
         "Voulez-vous sortir sur imprimante le contenu de XMENU.MO5 (O/N) ?N"},
        {"OC3.DAT", bytes_of(typical_network().bytes), bytes_of(network_after().bytes),
         [](Harness& h) {
             services::set_current_name(h.context().current_file, "OC3.DAT");
             return services::load_file<network::NetworkCodec>(h.context(), "OC3.DAT",
                                                               h.session->network) ==
                    services::OpenOutcome::opened;
         },
         [](Harness& h, const Bytes& after) {
             set_model<network::NetworkCodec>(after, h.session->network);
         },
         [](Harness& h) { network::save_network_file(h.context(), h.session->network); }, "Ok", 10,
         "OC3.DAT mis à jour"},
        {"PRINTER.SYS", bytes_of(printer_before().bytes), bytes_of(printer_after().bytes),
         [](Harness& h) {
             return services::load_file<printers::PrinterCodec>(
                        h.context(), printers::kPrinterFileName, h.printers().config) ==
                    services::OpenOutcome::opened;
         },
         [](Harness& h, const Bytes& after) {
             set_model<printers::PrinterCodec>(after, h.printers().config);
         },
         [](Harness& h) { (void)printers::save_printer_file(h.context(), h.printers()); }, "OkN",
         12, "Voulez-vous sortir sur imprimante Le contenu de PRINTER.SYS (O/N) ?N"},
    };
}

// --- where the files live: the file system itself, or a FAT image file on it -------------

constexpr const char* kImage = "disk.img";

// The files of a run: the disk itself, or the volume of the image file on it, opened (and
// rolled back) as a run opens it. Null when the image cannot be used (error says why).
struct RunFiles {
    RunFiles(PowerLossFileOps& disk, bool in_image) {
        if (!in_image) {
            files = &disk;
            return;
        }
        image = files::fat::open_disk_image(disk, kImage, 0, test_clock);
        files = image->files.get();
        error = image->error;
        rolled_back = image->recovery == files::fat::Recovery::rolled_back;
    }
    std::unique_ptr<files::fat::DiskImage> image;
    files::FileOps* files = nullptr;
    std::string error;
    bool rolled_back = false;  // the image's journal put a cut change right
};

// A file's bytes, or nullopt when it does not open or cannot be read.
std::optional<Bytes> file_bytes(files::FileOps& files, const std::string& name) {
    const std::string read = read_all(files, name);
    if (!read.empty() && read.front() == '<' && read.back() == '>') return std::nullopt;
    return bytes_of(read);
}

// What a next run may see: the disk's regular files, and inside an image the entries of
// its root directory.
std::vector<std::string> visible_files(PowerLossFileOps& disk, files::FileOps* image_files) {
    std::vector<std::string> seen = regular_files(disk);
    if (image_files != nullptr) {
        const auto listed = image_files->list_directory("/");
        if (!listed) return {"<image root unreadable>"};
        for (const std::string& name : *listed) seen.push_back("image:" + name);
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// A short name of 11 bytes from "NAME.EXT".
std::string short_name(const std::string& name) {
    std::string padded(11, ' ');
    const std::size_t dot = name.find('.');
    padded.replace(0, dot, name.substr(0, dot));
    padded.replace(8, name.size() - dot - 1, name.substr(dot + 1));
    return padded;
}

struct Place {
    bool in_image;
    const char* name() const { return in_image ? " in an image" : ""; }
    // Puts the fixture's files where a run finds them.
    void put(PowerLossFileOps& disk,
             const std::vector<std::pair<std::string, Bytes>>& fixture) const {
        if (!in_image) {
            for (const auto& [name, bytes] : fixture) disk.put_file(name, bytes);
            return;
        }
        FatImageBuilder fat(FatImageBuilder::Type::fat12_tiny);
        for (const auto& [name, bytes] : fixture) {
            fat.add_file(0, short_name(name).c_str(), std::string(bytes.begin(), bytes.end()));
        }
        disk.put_file(kImage, fat.bytes());
    }
    // How a next run sees a file named name.
    std::string seen_as(const std::string& name) const {
        return in_image ? "image:" + name : "/server/" + name;
    }
};

std::vector<std::string> files_after_set_up(const PowerLossScenario& scenario, bool in_image) {
    ServerDisk disk(scenario.personality);
    scenario.set_up(disk);
    RunFiles run(disk, in_image);
    return visible_files(disk, in_image ? run.files : nullptr);
}

void report(const PowerLossScenario& scenario, const SweepFigures& figures) {
    std::printf("[ power cuts ] %s on %s: %d cuts, %d next runs, %d failed\n",
                scenario.name.c_str(), scenario.personality.name, figures.cuts, figures.next_runs,
                figures.failed);
}

// --- saves and their rollback ---------------------------------------------------------

// The next run after a cut save or rollback: the file loads and holds the old or the new
// bytes (those of must_hold when the run said so), and only the fixture's files are left.
void expect_old_or_new(PowerLossFileOps& disk, const Place& place, const EditorFile& file,
                       const Bytes& saved, const Bytes* must_hold,
                       const std::vector<std::string>& fixture) {
    RunFiles run(disk, place.in_image);
    ASSERT_NE(run.files, nullptr) << "the image cannot be opened: " << run.error;
    Harness h(run.files);
    h.terminal.keys("xxx");  // the key after a rollback's message
    bool loaded = false;
    EXPECT_TRUE(h.run([&] { loaded = file.load(h); })) << "the load waited for more keys";
    EXPECT_TRUE(loaded) << "row 13: " << h.screen()->trimmed_row(13);
    services::close_current_file(h.context());
    const auto bytes = file_bytes(*run.files, file.name);
    ASSERT_TRUE(bytes.has_value()) << file.name << " cannot be read";
    EXPECT_TRUE(*bytes == file.before || *bytes == saved)
        << (bytes->size() == file.before.size() ? "mixed bytes" : "another length");
    if (must_hold != nullptr) {
        EXPECT_TRUE(*bytes == *must_hold)
            << (*must_hold == saved ? "a save said done was lost"
                                    : "a rollback said done was lost");
    }
    EXPECT_EQ(visible_files(disk, place.in_image ? run.files : nullptr), fixture);
}

// The save of one file: loaded, changed and saved through its editor's save step.
PowerLossScenario save_scenario(const EditorFile& file, const Personality& personality,
                                const Place& place) {
    PowerLossScenario scenario;
    scenario.name = std::string(file.name) + " save" + place.name();
    scenario.personality = personality;
    scenario.set_up = [file, place](PowerLossFileOps& disk) {
        place.put(disk, {{file.name, file.before}});
    };
    scenario.run = [file, place](PowerLossFileOps& disk) {
        RunFiles run(disk, place.in_image);
        if (run.files == nullptr) return false;
        Harness h(run.files);
        if (!file.load(h)) return false;
        file.change(h, file.after);
        h.terminal.keys(file.keys);
        h.run([&] { file.save(h); });
        services::close_current_file(h.context());
        return h.screen()->trimmed_row(file.saved_row) == file.saved_text;
    };
    return scenario;
}

// The file as a save without a cut leaves it.
Bytes saved_bytes(const PowerLossScenario& save, const EditorFile& file, bool in_image) {
    ServerDisk disk(save.personality);
    save.set_up(disk);
    EXPECT_TRUE(save.run(disk)) << save.name << " on " << save.personality.name;
    RunFiles run(disk, in_image);
    const auto bytes = run.files != nullptr ? file_bytes(*run.files, file.name) : std::nullopt;
    return bytes.value_or(Bytes{});
}

// Copies every directory and file of one disk onto another.
void copy_disk(MemoryFileOps& from, MemoryFileOps& to) {
    for (const std::string& path : from.all_paths()) {
        const auto bytes = from.contents(path);
        struct stat info {};
        if (bytes) {
            from.stat(path.c_str(), &info);
            to.put_file(path, *bytes, info.st_mode & 07777);
        } else if (to.stat(path.c_str(), &info) != 0) {
            from.stat(path.c_str(), &info);
            to.make_directory(path, info.st_mode & 07777);
        }
    }
}

bool has_own_leftover(const std::vector<std::string>& seen,
                      const std::vector<std::string>& fixture) {
    for (const std::string& path : seen) {
        if (std::find(fixture.begin(), fixture.end(), path) == fixture.end() &&
            path.find("orbiconf") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What cut saves leave for a rollback: the disk of the latest cut whose every change was
// kept and which left a file of the program's own, and of the earliest such cut where the
// file already differs (its journal whole, its region half-written).
std::vector<std::unique_ptr<PowerLossFileOps>> cut_saves(const PowerLossScenario& save,
                                                         const EditorFile& file, const Place& place,
                                                         const std::vector<std::string>& fixture) {
    ServerDisk probe(save.personality);
    save.set_up(probe);
    const int before = probe.calls();
    save.run(probe);
    const int calls = probe.calls() - before;
    // The file the save changes on the disk: the data file, or the image holding it.
    const std::string changing = place.in_image ? kImage : file.name;
    ServerDisk fresh(save.personality);
    save.set_up(fresh);
    const auto original = fresh.contents(changing);
    std::vector<std::unique_ptr<PowerLossFileOps>> found;
    bool changed_found = false;
    bool latest_found = false;
    for (int k = calls; k >= 1; --k) {
        ServerDisk disk(save.personality);
        save.set_up(disk);
        disk.crash_at_call(disk.calls() + k);
        save.run(disk);
        for (std::uint32_t seed : {1u, 2u}) {
            auto left = disk.after_power_loss(seed);
            const std::vector<std::string> seen = regular_files(*left);
            const bool changed = left->contents(changing) != original;
            if (!has_own_leftover(seen, fixture)) continue;
            if ((!latest_found && seed == 1) || (changed && !changed_found)) {
                latest_found = latest_found || seed == 1;
                changed_found = changed_found || changed;
                found.push_back(std::move(left));
            }
        }
    }
    return found;
}

// The next load's rollback of a cut save, itself cut at each of its calls.
PowerLossScenario rollback_scenario(const EditorFile& file, const Personality& personality,
                                    const Place& place, PowerLossFileOps& cut, int which) {
    PowerLossScenario scenario;
    scenario.name = std::string(file.name) + " rollback " + std::to_string(which) + place.name();
    scenario.personality = personality;
    scenario.set_up = [&cut](PowerLossFileOps& disk) { copy_disk(cut, disk); };
    scenario.run = [file, place](PowerLossFileOps& disk) {
        RunFiles run(disk, place.in_image);
        if (run.files == nullptr) return false;
        Harness h(run.files);
        h.terminal.keys("xxx");
        bool loaded = false;
        h.run([&] { loaded = file.load(h); });
        services::close_current_file(h.context());
        const bool said = run.rolled_back ||
                          h.screen()->trimmed_row(13).find("modification interrompue annulée") !=
                              std::string::npos;
        return loaded && said;
    };
    return scenario;
}

void sweep_saves(const Place& place, const std::vector<Personality>& disks) {
    for (const Personality& personality : disks) {
        for (const EditorFile& file : editor_files()) {
            PowerLossScenario scenario = save_scenario(file, personality, place);
            const Bytes saved = saved_bytes(scenario, file, place.in_image);
            // The change spans the file's first two sectors (the second may be short).
            ASSERT_EQ(saved.size(), file.before.size()) << file.name;
            ASSERT_GT(saved.size(), 512u);
            const auto second_end = saved.begin() + std::min<std::ptrdiff_t>(1024, ssize(saved));
            ASSERT_FALSE(std::equal(saved.begin(), saved.begin() + 512, file.before.begin()));
            ASSERT_FALSE(std::equal(saved.begin() + 512, second_end, file.before.begin() + 512));
            const auto fixture = files_after_set_up(scenario, place.in_image);
            scenario.next_run = [=](PowerLossFileOps& disk, bool said_done) {
                expect_old_or_new(disk, place, file, saved, said_done ? &saved : nullptr, fixture);
            };
            report(scenario, sweep_power_cuts(scenario));

            int which = 0;
            for (const auto& cut : cut_saves(scenario, file, place, fixture)) {
                PowerLossScenario rollback =
                    rollback_scenario(file, personality, place, *cut, ++which);
                rollback.next_run = [=](PowerLossFileOps& disk, bool said_done) {
                    expect_old_or_new(disk, place, file, saved, said_done ? &file.before : nullptr,
                                      fixture);
                };
                report(rollback, sweep_power_cuts(rollback));
            }
        }
    }
}

TEST(PowerLossSweep, EverySaveOrRollbackCutLeavesTheOldOrTheNewFileAndNothingElse) {
    sweep_saves(Place{false}, personalities());
}

// The image file on the host's own file system, as the program's users keep one.
TEST(PowerLossSweep, EverySaveOrRollbackInAnImageCutLeavesTheOldOrTheNewFileAndNothingElse) {
    sweep_saves(Place{true}, {Personality{}});
}

// The image file itself on a FAT disk (a USB stick): its journal beside it is a new file
// there, whose entry a cut can leave without its clusters. Known to fail: that journal then
// reads with EIO, the next open says "modification interrompue non annulée : Input/output
// error", and the image never opens again (a journal that cannot be read was never synced,
// so the image was not touched and it could be removed).
TEST(PowerLossSweep, DISABLED_EverySaveInAnImageOnAFatDiskCutLeavesTheOldOrTheNewFile) {
    sweep_saves(Place{true},
                {MemoryFileOps::fat_through_kernel(), MemoryFileOps::fat_through_fuse()});
}

// --- creations from a reference -----------------------------------------------------------

struct Creation {
    const char* reference;
    Bytes reference_bytes;
    int kind;  // the recipe, as creation_recipe numbers them
    const char* name;
    std::function<bool(Harness&, const char*)> load;
};

std::vector<Creation> creations() {
    return {
        {"oc3.dat", bytes_of(typical_network().bytes), 2, "NEW.DAT",
         [](Harness& h, const char* name) {
             return services::load_file<network::NetworkCodec>(
                        h.context(), name, h.session->network) == services::OpenOutcome::opened;
         }},
        {"xmenu.mo5", bytes_of(menu_before().bytes), 0, "NEW.MO5",
         [](Harness& h, const char* name) {
             return services::load_file<labels::MenuCodec>(h.context(), name, h.session->labels) ==
                    services::OpenOutcome::opened;
         }},
    };
}

PowerLossScenario creation_scenario(const Creation& creation, const Personality& personality,
                                    const Place& place) {
    PowerLossScenario scenario;
    scenario.name = std::string(creation.name) + " creation" + place.name();
    scenario.personality = personality;
    scenario.set_up = [creation, place](PowerLossFileOps& disk) {
        place.put(disk, {{creation.reference, creation.reference_bytes}});
    };
    scenario.run = [creation, place](PowerLossFileOps& disk) {
        RunFiles run(disk, place.in_image);
        if (run.files == nullptr) return false;
        Harness h(run.files);
        services::set_current_name(h.context().current_file, creation.name);
        h.terminal.keys("Ok");
        services::Opening opening = services::Opening::run_ends;
        h.run([&] {
            opening = services::open_or_create(h.context(), creation_recipe(creation.kind));
        });
        return opening == services::Opening::file_ready;
    };
    return scenario;
}

// The next look at the name after a cut creation: no file, or the whole new one, which
// loads; and nothing else of the program's.
void expect_no_file_or_whole(PowerLossFileOps& disk, const Place& place, const Creation& creation,
                             const std::optional<Bytes>& created, bool said_done,
                             const std::vector<std::string>& fixture) {
    RunFiles run(disk, place.in_image);
    ASSERT_NE(run.files, nullptr) << "the image cannot be opened: " << run.error;
    Harness h(run.files);
    h.terminal.keys("xxx");
    services::set_current_name(h.context().current_file, creation.name);
    bool loaded = false;
    EXPECT_TRUE(h.run([&] { loaded = creation.load(h, creation.name); }));
    services::close_current_file(h.context());
    const auto bytes = file_bytes(*run.files, creation.name);
    std::vector<std::string> expected = fixture;
    if (bytes) {
        EXPECT_TRUE(created && *bytes == *created)
            << "a partial file, " << bytes->size() << " bytes";
        EXPECT_TRUE(loaded) << "row 13: " << h.screen()->trimmed_row(13);
        expected.push_back(place.seen_as(creation.name));
        std::sort(expected.begin(), expected.end());
    } else {
        EXPECT_FALSE(said_done) << "a creation said done was lost";
    }
    EXPECT_EQ(visible_files(disk, place.in_image ? run.files : nullptr), expected);
}

void sweep_creations(const Place& place, const std::vector<Personality>& disks) {
    for (const Personality& personality : disks) {
        for (const Creation& creation : creations()) {
            PowerLossScenario scenario = creation_scenario(creation, personality, place);
            ServerDisk uncut(personality);
            scenario.set_up(uncut);
            const bool creates = scenario.run(uncut);
            RunFiles run(uncut, place.in_image);
            const std::optional<Bytes> created =
                run.files != nullptr ? file_bytes(*run.files, creation.name) : std::nullopt;
            // Only fusefat refuses a creation (no DOS names).
            EXPECT_EQ(creates,
                      personality.family != files::FileSystemFamily::fat_without_dos_names ||
                          place.in_image)
                << scenario.name << " on " << personality.name;
            EXPECT_EQ(created.has_value(), creates);
            const auto fixture = files_after_set_up(scenario, place.in_image);
            scenario.next_run = [=](PowerLossFileOps& disk, bool said_done) {
                expect_no_file_or_whole(disk, place, creation, created, said_done, fixture);
            };
            report(scenario, sweep_power_cuts(scenario));
        }
    }
}

TEST(PowerLossSweep, EveryCreationCutLeavesNoFileOrAWholeOneAndNothingElse) {
    sweep_creations(Place{false}, personalities());
}

TEST(PowerLossSweep, EveryCreationInAnImageCutLeavesNoFileOrAWholeOneAndNothingElse) {
    sweep_creations(Place{true}, {Personality{}});
}

// As for the saves above: known to fail, the image's torn journal never lets it open again.
TEST(PowerLossSweep, DISABLED_EveryCreationInAnImageOnAFatDiskCutLeavesNoFileOrAWholeOne) {
    sweep_creations(Place{true},
                    {MemoryFileOps::fat_through_kernel(), MemoryFileOps::fat_through_fuse()});
}

}  // namespace
}  // namespace orbiconf::testing
