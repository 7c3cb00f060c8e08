// The opening step over the files of a disk image: a damaged file is no missing one.

#include <gtest/gtest.h>

#include "services/open_or_create.hpp"
#include "support/creation_recipes.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

// A file of an image that is there but damaged (its clusters shared with another file) is
// not offered for creation: it goes to its load, which says it is defective. A missing one
// is still offered.
TEST(ImageOpening, DamagedFileGoesToItsLoad) {
    FatImageBuilder fat(FatImageBuilder::Type::fat12_floppy);
    fat.add_file(0, "XMENU   MO5", pattern(1500, 1));
    fat.add_entry(0, "OTHER   MO5", 0x20, 2, 1500);  // XMENU.MO5's clusters
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    struct Case {
        const char* name;
        const char* keys;
        int status;
        const char* row_18;
    };
    const Case cases[] = {
        {"XMENU.MO5", "", 0, ""},
        {"OTHER.MO5", "", 0, ""},
        {"NEW.MO5", "N", 1, "Fichier inexistant voulez-vous le créer (O/N) ?N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(files);
        services::set_current_name(h.context().current_file, c.name);
        h.terminal.keys(c.keys);
        int status = -1;
        ASSERT_TRUE(h.run([&] {
            status = opening_status(services::open_or_create(h.context(), creation_recipe(0)));
        }));
        EXPECT_TRUE(h.terminal.script_done());
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(h.screen()->trimmed_row(18), c.row_18);
    }
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
}

}  // namespace
}  // namespace orbiconf::testing
