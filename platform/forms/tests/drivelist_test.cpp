#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/forms/drivelist.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/sys/disk.h"
#include "platform/sys/mounts.h"
#include "platform/vb/convert.h"

using namespace formstest;

namespace {

struct frmDrives : Form {
    explicit frmDrives(Module& m) : Form("frmDrives", m) {}
    DriveListBox* drv = nullptr;
    void createControls() override { drv = &add<DriveListBox>("Drive1"); }
};

}  // namespace

TEST_F(FormsTest, TheDriveListHoldsTheMountPointsAndStartsOnTheCurrentOne) {
    frmDrives f(module);
    f.Load();
    const auto mounted = platform::sys::mountedFileSystems();
    ASSERT_EQ(f.drv->ListCount(), static_cast<std::int16_t>(mounted.size()));
    for (std::int16_t i = 0; i < f.drv->ListCount(); ++i) EXPECT_EQ(f.drv->List(i), mounted[static_cast<std::size_t>(i)]);
    // The current folder's drive, or the first when the list leaves it out (a folder under /dev).
    const std::filesystem::path current = platform::sys::mountPoint(std::filesystem::current_path());
    const bool listed = std::find(mounted.begin(), mounted.end(), current) != mounted.end();
    EXPECT_EQ(f.drv->Drive(), listed ? current.string() : mounted.front().string());
    EXPECT_EQ(f.drv->List(f.drv->ListIndex()), f.drv->Drive());
    EXPECT_EQ(errorOf([&] { f.drv->List(f.drv->ListCount()); }), 381);
    EXPECT_EQ(errorOf([&] { f.drv->List(-1); }), 381);
    EXPECT_EQ(platform::vb::CStr(f.drv->get("Drive")), f.drv->Drive());
}

TEST_F(FormsTest, ChoosingADriveTakesTheMountOfAPathAndRaisesChangeOnlyOnADifference) {
    frmDrives f(module);
    f.Load();
    int changes = 0;
    f.drv->Change = [&] { ++changes; };
    // A folder deep inside the root's file system chooses the root's mount.
    const std::string rootMount = platform::sys::mountPoint("/usr/share").string();
    f.drv->setDrive("/usr/share");
    const int first = changes;
    EXPECT_EQ(f.drv->Drive(), rootMount);
    f.drv->setDrive(rootMount);
    EXPECT_EQ(changes, first);  // the same drive again
    // A mount that is no drive (the kernel's own) is unavailable; the choice stays.
    EXPECT_EQ(errorOf([&] { f.drv->setDrive("/proc"); }), 68);
    EXPECT_EQ(errorOf([&] { f.drv->setListIndex(f.drv->ListCount()); }), 380);
    EXPECT_EQ(f.drv->Drive(), rootMount);
    EXPECT_EQ(changes, first);
    if (f.drv->ListCount() > 1) {
        const std::int16_t other = f.drv->List(0) == rootMount ? 1 : 0;
        f.drv->put("ListIndex", platform::com::Variant(other));
        EXPECT_EQ(f.drv->Drive(), f.drv->List(other));
        EXPECT_EQ(changes, first + 1);
    }
}
