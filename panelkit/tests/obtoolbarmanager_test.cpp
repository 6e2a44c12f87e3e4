/*
 * Checks the two-way link between a manager and its bars: the manager lists bars by name and
 * position, and each bar names its manager. Add makes both ends, Remove drops the list entry
 * alone, a bar that unloads leaves the list, and a manager that unloads clears the link in its
 * bars. Calls go through the C++ members and also through the late-bound face. Failures inside Add
 * appear as a message box, so a test scripts the box before the call that shows it.
 */
#include <gtest/gtest.h>

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBARMANAGER.h"
#include "panelkit_testing.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

namespace com = platform::com;
using namespace panelkit;
using namespace panelkit::testing;
using com::Variant;

namespace {

class ObToolbarManagerTest : public ToolbarTest {
protected:
    // Two COM pointers belong to the same object when their IUnknown pointers are equal; other
    // interface pointers of one object may differ. If the first query yields nothing the answer is
    // false, so two nulls do not count as a match.
    static bool same(com::IUnknown* a, com::IUnknown* b) {
        const auto ia = com::Ptr<com::IUnknown>::query(a, com::IID_IUnknown);
        const auto ib = com::Ptr<com::IUnknown>::query(b, com::IID_IUnknown);
        return ia && ia.get() == ib.get();
    }
    // The manager the bar names, as its face gives it.
    static DispatchPtr managerOf(ObToolbar& bar) {
        // A bar without a manager gives no dispatch value, which becomes a null pointer here. The
        // result takes its own reference because m ends with the function.
        const Variant m = com::Late(bar.dispatch()).get("Manager");
        return m.vt == com::VT_DISPATCH ? DispatchPtr::retain_raw(m.pdispVal) : DispatchPtr();
    }
    // Builds the text of the box that Add shows: the step it had reached, the error text and the
    // type of the object being added.
    static std::string box(const char* step, const char* text, const char* type) {
        return std::string("ObToolbarManager: Error in Add line ") + step + " " + text + " " + type;
    }
};

}  // namespace

TEST_F(ObToolbarManagerTest, ListsBarsByNameAndPosition) {
    formstest::frmBare f(module);
    f.Load();
    auto& main = make(f, "main");
    auto& tools = make(f, "tools");
    auto& manager = f.add<ObToolbarManager>("mgr");
    manager.Add(main, "Main");
    // Added without a name, this bar can still be found by its position, 2.
    manager.Add(tools);
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(&manager.item(Variant::from_utf8("MAIN")), &main) << "names whatever their case";
    EXPECT_EQ(&manager.item(Variant(2)), &tools);
    EXPECT_TRUE(same(manager.ItemAsObject(Variant(1)).get(), main.dispatch().get()));
    EXPECT_TRUE(same(managerOf(main).get(), manager.dispatch().get())) << "the bar knows its manager";
    // An unknown name and a position past the end raise different errors, 5 and 9.
    EXPECT_EQ(formstest::errorOf([&] { manager.item(Variant::from_utf8("absent")); }), 5);
    EXPECT_EQ(formstest::errorOf([&] { manager.ItemAsObject(Variant(3)); }), 9);
    std::vector<std::string> walked;
    // Walks the list as a late-bound caller would. A string Tag on each item shows that the walk
    // yields usable objects.
    com::Late(manager.dispatch()).for_each([&](const Variant& bar) {
        walked.push_back(com::Late(bar).get("Tag").vt == com::VT_BSTR ? "bar" : "?");
    });
    EXPECT_EQ(walked.size(), 2u);

    // Through the face, as a host calls it.
    const com::Late face(manager.dispatch());
    EXPECT_EQ(platform::vb::CLng(face.get("Count")), 2);
    // The name matches "Main" whatever its case, just as item does.
    face.call("Remove", {Variant::from_utf8("main")});
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_TRUE(same(managerOf(main).get(), manager.dispatch().get())) << "Remove does not tell the bar";
}

TEST_F(ObToolbarManagerTest, AddEdgeCases) {
    formstest::frmBare f(module);
    f.Load();
    // A control array lets single bars be unloaded later while the form and the manager live on.
    auto& bars = f.addArray<ObToolbar>("bar");
    for (std::int16_t i = 1; i <= 3; ++i) bars.Load(i);
    auto& manager = f.add<ObToolbarManager>("mgr");
    auto& prompter = platform::testing::scriptedPrompter();

    // Two names differing only in case: the second fails while appending with a key.
    manager.Add(bars(1), "Layers");
    // The append at step 3 comes before the step that links the bar, so a refused bar is neither
    // listed nor given a manager.
    prompter.expect(1, box("3", "This key is already associated with an element of this collection", "ObToolbar"));
    manager.Add(bars(2), "LAYERS");
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(managerOf(bars(2)), nullptr);

    // The same bar under two names: listed once, under the second.
    manager.Add(bars(3), "first");
    // The count goes from 1 to 2 and not to 3, because the second name replaces the first.
    manager.Add(bars(3), "second");
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(&manager.item(Variant::from_utf8("second")), &bars(3));
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    EXPECT_EQ(formstest::errorOf([&] { manager.item(Variant::from_utf8("first")); }), 5);

    // An object that has no Manager: listed, without a link; the box says where Add stopped,
    // in the words users see.
    auto other = std::make_shared<FakeControl>();
    prompter.expect(1, "ObToolbarManager: Error in Add line 4 ");
    // Step 4 comes after the append, so this failure leaves the object in the list and the count
    // rises to 3.
    manager.Add(formsObjectFace(other).get(), "other");
    EXPECT_EQ(manager.Count(), 3);

    // A bar that ends leaves the list by itself; one removed first finds nothing to leave.
    bars.Unload(3);
    EXPECT_EQ(manager.Count(), 2);
    // After this only "other" is left, so unloading bar 1 must not take a further entry away: the
    // count stays at 1.
    manager.Remove(Variant::from_utf8("Layers"));
    bars.Unload(1);
    EXPECT_EQ(manager.Count(), 1);

    manager.RegisterGlobalButton("Zoom");
    manager.RegisterGlobalButton("ZOOM");
    manager.RegisterGlobalButton("Pan");
    EXPECT_EQ(manager.globalButtons().Count(), 2) << "a Command registered before is ignored";
}

TEST_F(ObToolbarManagerTest, EndingClearsEachBarsLinkAndSizeStaysSquare) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    // An array again, so that one manager can end while the form and the bar remain.
    auto& managers = f.addArray<ObToolbarManager>("mgr");
    auto& manager = managers.Load(1);
    manager.Add(bar, "Main");
    // Without this check the null after the unload could also mean that the link was never made.
    ASSERT_NE(bar.Manager(), nullptr);
    managers.Unload(1);
    EXPECT_EQ(bar.Manager(), nullptr);

    auto& sized = managers(0);
    // The requested size is ignored: 2000 by 1000 becomes 480 by 480 twips, which is 32 pixels at
    // 15 twips each.
    sized.Move(0, 0, 2000, 1000);
    EXPECT_EQ(sized.Width(), 32 * 15) << "twips in a twips container";
    EXPECT_EQ(sized.Height(), 32 * 15);
    auto& pic = f.add<formstest::PictureBox>("pic");
    // In a container that measures in pixels the same square reads as 32, so the size follows the
    // container's scale.
    pic.setScaleMode(formstest::vbPixels);
    auto& inPixels = f.add<ObToolbarManager>("mgrPixels", &pic);
    inPixels.Move(0, 0, 100, 100);
    EXPECT_EQ(inPixels.Width(), 32);
    EXPECT_EQ(inPixels.Height(), 32);
}
