/*
 * Drives toolbars, their collections and their entries by member name through IDispatch, and
 * checks the outcome on the C++ objects beneath. Each test loads a bare form and builds its bars
 * on it; the embedded controls those bars ask for collect in one shared list, in order of
 * creation. Errors that cross the late-bound boundary arrive as COM status codes, which the tests
 * compare directly. Other tests cover how long a face lives, copying state between bars, and
 * loading images from a picture object.
 */
#include <gtest/gtest.h>

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit_testing.h"
#include "platform/com/late.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/vb/convert.h"

namespace vb = platform::vb;
namespace com = platform::com;
using namespace panelkit;
using namespace panelkit::testing;
using com::Late;
using com::Variant;

namespace {

Variant V(const char* s) { return Variant::from_utf8(s); }
Variant V(std::int32_t i) { return Variant(i); }
// Wraps an object as an argument. The Variant takes over one reference and releases it when it is
// destroyed, so one is added first; without that, the caller's own reference would be lost. The
// pointer must not be null.
Variant O(com::IDispatch* d) {
    d->AddRef();
    return Variant::adopt(d);
}

// The failure of a late-bound statement: its status, source and description.
struct Failure {
    // Stays 0 when the statement succeeds, so comparing it with an error status also catches a
    // missing error.
    std::uint32_t hr = 0;
    std::string source, description;
};
// Runs a statement and returns the ComError it throws as plain values. The status is made unsigned
// so that it can be compared with literals such as 0x800A4E20.
Failure failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const com::ComError& e) {
        return {static_cast<std::uint32_t>(e.hr()), e.source(), e.description()};
    }
    return {};
}

class FacesTest : public ToolbarTest {};

// A manager reached by late binding: it records the bars it is told about.
class FakeManager final : public forms::Object {
public:
    std::string typeName() const override { return "FakeManager"; }
    std::vector<std::string> told;

protected:
    const forms::MemberMap& members() const override {
        // Chained to the base class's map so that the names every forms object answers still
        // resolve. It is static, so one map is built and shared by all instances.
        static const forms::MemberMap map(&forms::Object::classMembers(), {
            {.name = "UnderNewManagement", .call = [](forms::Object& o, forms::Args a) {
                 const Late bar(forms::argument(a, 0));
                 // Reads the tag by name, so this also checks that the argument is a usable face
                 // of the bar.
                 static_cast<FakeManager&>(o).told.push_back(vb::CStr(bar.get("Tag")));
                 return Variant();
             }},
        });
        return map;
    }
};

}  // namespace

TEST_F(FacesTest, ToolbarByName) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    const Late tb(bar.dispatch());
    // The arguments are command, image key, caption and tooltip, in that order.
    const Late open(tb.call("AddPushButton", {V("Open"), V("Std.Open"), V("Open"), V("Open a file")}));
    tb.call("AddPanel", {V("Status"), V("Ready and waiting"), Variant(true)});
    tb.call("AddSpin", {V("Angle"), V(-90), V(90)});
    EXPECT_EQ(vb::CLng(tb.get("buttonCount")), 3);
    EXPECT_EQ(vb::CStr(tb.get("ButtonTag")), "Angle") << "the newest entry is current";
    // The push button and the panel need no embedded control, so the spin's is the first in the
    // list.
    EXPECT_EQ(vb::CStr(controls[0]->props["DPChange"]), "10") << "AddSpin's own default";
    EXPECT_EQ(vb::CStr(open.get("Caption")), "Open");
    EXPECT_EQ(vb::CLng(open.get("buttonWidth")), 16);

    tb.put("Vertical", Variant(true));
    EXPECT_TRUE(bar.layout().Vertical);
    // Selects the current entry, counting from 1. Members such as ButtonTag and PushButtonCaption
    // act on this entry.
    tb.put("buttonIndex", V(1));
    EXPECT_EQ(vb::CStr(tb.get("PushButtonCaption")), "Open");
    tb.put("PushButtonFlags", V(129));
    EXPECT_TRUE(bar.buttons()->item(Variant(1))->Value());

    // The default member is the collection; its own is the item, by key in any case.
    const Late buttons(tb.invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYGET, {}, nullptr));
    const Late status(buttons.get("item", {V("STATUS")}));
    EXPECT_EQ(vb::CLng(status.get("ControlType")), bsPanel);
    // The argument is the entry's face, and the collection must lead it back to the entry behind
    // it to find position 2.
    EXPECT_EQ(vb::CLng(buttons.call("GetButtonIndex", {O(status.object())})), 2);
    std::vector<std::string> walked;
    buttons.for_each([&](const Variant& e) { walked.push_back(vb::CStr(Late(e).get("Command"))); });
    EXPECT_EQ(walked, (std::vector<std::string>{"Open", "Status", "Angle"}));

    // An out argument comes back.
    Variant a = V("one|two");
    Variant ref;
    // Passes a by reference, so the callee can write to it; a has to outlive the call. Token3
    // returns the text before the delimiter and leaves the rest in a with the delimiter still in
    // front: "one|two" gives "one" and "|two".
    ref.vt = com::VT_BYREF | com::VT_VARIANT;
    ref.pvarVal = &a;
    EXPECT_EQ(vb::CStr(tb.call("Token3", {ref, V("|")})), "one");
    EXPECT_EQ(vb::CStr(a), "|two");
}

TEST_F(FacesTest, EntryByName) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    auto b = bar.AddToggleButton("Grid", "Std.Grid", "Grid");
    const Late e(b->dispatch());
    // Asking twice must give the same object, since callers compare faces by identity, as the
    // OwnerBar and ObButtons checks below do.
    EXPECT_EQ(e.object(), b->dispatch().get()) << "one face per entry";
    e.put("Value", Variant(true));
    EXPECT_TRUE(b->IsDown);
    e.put("Left", V(10));
    e.put("Width", V(20));
    // 10 + 20 = 30, which is also the first column outside the entry, so Contains is false there.
    EXPECT_EQ(vb::CLng(e.get("Right")), 30);
    EXPECT_FALSE(vb::CBool(e.call("Contains", {V(30), V(0)})));
    e.put("Progress", V(150));
    EXPECT_EQ(b->Progress(), 100);
    EXPECT_EQ(vb::CLng(e.get("Index")), 1);
    EXPECT_EQ(Late(e.get("OwnerBar")).object(), bar.dispatch().get());
    EXPECT_EQ(Late(e.get("ObButtons")).object(), bar.buttons()->dispatch().get());

    // _ObButton: the same entry's nine properties.
    const auto ob = com::Ptr<com::IDispatch>::query(e.object(), IID__ObButton);
    ASSERT_TRUE(ob);
    EXPECT_EQ(vb::CStr(Late(ob).get("Image")), "Std.Grid");
    // The put goes through the second interface and must land in the same entry.
    Late(ob).put("Caption", V("Raster"));
    EXPECT_EQ(b->Caption(), "Raster");
}

TEST_F(FacesTest, FailuresByName) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    const Late tb(bar.dispatch());
    const Late e(tb.call("AddPushButton", {V("A")}));
    const Late buttons(tb.get("buttons"));
    // Errors raised with a Visual Basic number arrive as 0x800A0000 plus that number: 20000 is
    // 0x4E20, giving 0x800A4E20, and 13, a type mismatch, gives 0x800A000D. An unknown name and an
    // argument that cannot be converted have the dispatch statuses 0x80020006 and 0x80020005
    // instead.
    struct Case {
        const char* what;
        std::function<void()> statement;
        std::uint32_t hr;
        const char* description;
    } cases[] = {
        {"a name nobody has", [&] { e.get("Colour"); }, 0x80020006u, ""},
        {"text for an Integer", [&] { e.put("Width", V("wide")); }, 0x80020005u, ""},
        {"the entry's own error", [&] { e.put("LayoutDirty", Variant(true)); }, 0x800A4E20u,
         "Can Only Set LayoutDirty=False"},
        {"a duplicate Command", [&] { tb.call("AddPushButton", {V("a")}); }, 0x800A4E20u,
         "Duplicate Command already on toolbar"},
        {"a collection where an entry goes", [&] { e.call("CopyStateFrom", {tb.get("buttons")}); }, 0x800A000Du, ""},
        {"a Command change", [&] { e.put("Command", V("B")); }, 0x800A4E20u, "Cant change Button.Command"},
        {"no current button", [&] { tb.put("buttonIndex", V(0)), tb.get("ButtonEnabled"); }, 0x800A4E20u,
         "Attempted to get ButtonEnabled without current button"},
    };
    for (const auto& c : cases) {
        const auto failure = failureOf(c.statement);
        EXPECT_EQ(failure.hr, c.hr) << c.what;
        // An empty description in the table means that the status alone is compared.
        if (*c.description) {
            EXPECT_EQ(failure.description, c.description) << c.what;
        }
    }
    // None of the failed statements may leave a trace: the command is still "A" and no second
    // entry has joined.
    EXPECT_EQ(bar.buttons()->item(Variant(1))->Command(), "A");
    EXPECT_EQ(vb::CLng(buttons.get("Count")), 1);
    EXPECT_EQ(buttons.get("item", {V("nothing")}).pdispVal, nullptr) << "an absent key is no entry";
}

TEST_F(FacesTest, FacesOutliveWhatTheyShow) {
    // Declared outside the block so that both faces outlive the form and its bar.
    com::Ptr<com::IDispatch> barFace, entryFace;
    {
        formstest::frmBare f(module);
        f.Load();
        auto& bar = make(f);
        bar.setTag("first");
        barFace = bar.dispatch();
        // The Variant returned by the call is a temporary that releases its reference at the end
        // of this statement, so the pointer needs a reference of its own.
        entryFace = com::Ptr<com::IDispatch>::retain_raw(
            Late(barFace).call("AddPushButton", {V("A"), V(""), V("Alpha")}).pdispVal);
        bar.ClearButtons();
        EXPECT_EQ(vb::CStr(Late(entryFace).get("Caption")), "Alpha") << "a removed entry lives on while held";
        EXPECT_EQ(vb::CLng(Late(entryFace).get("Index")), -1);

        auto manager = std::make_shared<FakeManager>();
        const Late tb(barFace);
        // detach gives up the reference and adopt takes it over, so the count stays balanced.
        tb.putref("Manager", Variant::adopt(formsObjectFace(manager).detach()));
        tb.putref("Manager", Variant::adopt(formsObjectFace(std::make_shared<FakeManager>()).detach()));
        // Exactly one entry: the manager is told when it is replaced, not when it is first set.
        EXPECT_EQ(manager->told, (std::vector<std::string>{"first"})) << "the first manager hears of the second";
    }
    // A face does not keep its bar alive. Using it afterwards gives error 91, object variable not
    // set (0x5B), rather than a crash.
    EXPECT_EQ(failureOf([&] { Late(barFace).get("buttonCount"); }).hr, 0x800A005Bu) << "the bar has gone";
}

TEST_F(FacesTest, CopyStateFromABarByLateBinding) {
    formstest::frmBare f(module);
    f.Load();
    auto& docked = make(f, "docked");
    auto& floating = make(f, "floating");
    // Both bars get the same four entries in the same order, because the copy pairs entries by
    // position. Each bar adds one combo, so controls[0] belongs to docked and controls[1] to
    // floating.
    for (ObToolbar* bar : {&docked, &floating}) {
        bar->AddToggleButton("Grid", "Std.Grid", "Grid");
        bar->AddPanel("Status", "Ready and waiting");
        bar->AddCombo("Scale", "1:100000", "Scale");
        bar->AddPushButton("Open", "", "Open");
    }
    docked.buttons()->item(Variant(1))->Value(true);
    docked.buttons()->item(Variant(2))->Caption("Busy");
    docked.buttons()->item(Variant(2))->Visible(false);
    docked.buttons()->item(Variant(4))->Enabled(false);
    docked.buttons()->item(Variant(4))->Caption("Not copied");
    controls[0]->list = {{"1:500", 5}, {"1:1000", 10}};
    controls[0]->listIndex = 1;
    // Taken before the copy to show that no layout runs during it. The request is left pending,
    // and suppression must be lifted again at the end.
    const auto layouts = floating.layout().layoutCount;

    Late(floating.dispatch()).call("CopyStateFromObToolbarAsObject", {O(docked.dispatch().get())});
    const auto& mine = floating.buttons()->entries();
    EXPECT_TRUE(mine[0]->Value());
    EXPECT_TRUE(mine[0]->IsDown);
    EXPECT_EQ(mine[1]->Caption(), "Busy");
    EXPECT_FALSE(mine[1]->Visible());
    EXPECT_EQ(controls[1]->list, controls[0]->list) << "the combo's items and their data";
    EXPECT_EQ(controls[1]->listIndex, 1);
    EXPECT_FALSE(mine[3]->Enabled()) << "every kind takes Enabled";
    EXPECT_EQ(mine[3]->Caption(), "Open") << "a push button takes nothing else";
    EXPECT_EQ(floating.layout().layoutCount, layouts) << "what the copy asks to lay out waits";
    EXPECT_TRUE(floating.layout().mLayoutPending);
    EXPECT_FALSE(floating.layout().mLayoutSuppressed);

    // Another definition: the failing entry leaves layout as it found it.
    floating.buttons()->Remove(Variant(1));
    // The new Grid goes to the end, so the Status panel is now first and meets the source's Grid
    // toggle, which is incompatible.
    floating.AddToggleButton("Grid");
    EXPECT_EQ(formstest::errorOf([&] { floating.CopyStateFromObToolbarAsObject(docked.dispatch().get()); }), 20000);
    EXPECT_FALSE(floating.layout().mLayoutSuppressed);
    // One entry against four: the first pair is copied, then the second source entry finds no
    // partner. The copy is not undone on failure.
    auto& shorter = make(f, "shorter");
    shorter.AddToggleButton("Grid");
    EXPECT_EQ(formstest::errorOf([&] { shorter.CopyStateFromObToolbarAsObject(docked.dispatch().get()); }), 91)
        << "past this bar's last entry";
    EXPECT_TRUE(shorter.buttons()->item(Variant(1))->Value()) << "what came before stays copied";
    EXPECT_EQ(formstest::errorOf([&] { floating.CopyStateFromObToolbarAsObject(nullptr); }), 91);
    const auto notABar = formsObjectFace(std::make_shared<FakeControl>());
    // The copy asks the source for its members by name, so an object of another kind fails with an
    // unknown name.
    EXPECT_EQ(failureOf([&] { floating.CopyStateFromObToolbarAsObject(notABar.get()); }).hr, 0x80020006u);
}

TEST_F(FacesTest, ImageSetFromAPictureObject) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    // 48 pixels across three names come to 16 for each cell, the default width of an entry.
    QImage pixels(48, 15, QImage::Format_RGB32);
    pixels.fill(qRgb(0, 0, 160));
    auto bitmap = std::make_shared<platform::gdi::BitmapObject>();
    qimage(bitmap->image) = pixels;
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = platform::gdi::addObject(bitmap);
    com::Ptr<com::IDispatch> picture;
    // The 1 hands ownership of the bitmap handle to the picture, which frees it, so the test must
    // not delete the handle itself.
    ASSERT_EQ(com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, picture.put_void()), com::S_OK);
    const Late tb(bar.dispatch());
    tb.call("AddImageSet", {O(picture.get()), V("Std"), V("open,save,grid")});
    // The key is X, the set's name, a dot and the image's name. Checking the last name shows that
    // the strip was read through to its third cell.
    EXPECT_TRUE(bar.painter().ImageKeyExists("XStd.grid"));
    EXPECT_EQ(failureOf([&] { tb.call("AddImageSet", {O(picture.get()), V("Odd"), V("a"), V(0)}); }).hr, 0x800A4E20u)
        << "a cell size below 1";
    EXPECT_FALSE(bar.painter().ImageKeyExists("XOdd.a"));
    // The bar's face is a valid object but no picture, so this is a type mismatch, error 13.
    EXPECT_EQ(failureOf([&] { tb.call("AddImageSet", {O(bar.dispatch().get())}); }).hr, 0x800A000Du)
        << "not a picture";
}
