// The main window's interface set-up after an opening, on the real window and document with
// the recording DocSink: the Extensions menu built from what the sink leaves, rebuilt at the
// next opening; the view's colouring and the status counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// A menu entry as an extension hands one over.
class FakeMenuEntry final
    : public com::ObjectBase<FakeMenuEntry, com::DispatchImpl<FakeMenuEntry, com::IDispatch>> {
public:
    // The window joins name, Index and tag with the separator to make a menu item's tag, so all
    // three show up in the tags the tests expect.
    std::u16string caption, name, tag;
    bool topLevel = false, checked = false;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FakeMenuEntry, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    // Each handler is a lambda without captures that gets the object as a void pointer and casts
    // it back to FakeMenuEntry, so one table serves all the entries. The tables are function-local
    // statics: they are built at the first call and outlive every object, which keeps the returned
    // reference valid.
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc text[] = {{"result", VT_BSTR, PARAM_RETVAL}};
        static constexpr ParamDesc flag[] = {{"result", VT_BOOL, PARAM_RETVAL}};
        static constexpr ParamDesc number[] = {{"result", VT_I4, PARAM_RETVAL}};
        static const Member members[] = {
            {"Caption", DISPID_AUTO, INVOKE_PROPERTYGET, text,
             [](void* s, const Call& c) {
                 c.return_text(static_cast<FakeMenuEntry*>(s)->caption);
                 return S_OK;
             }},
            {"Name", DISPID_AUTO, INVOKE_PROPERTYGET, text,
             [](void* s, const Call& c) {
                 c.return_text(static_cast<FakeMenuEntry*>(s)->name);
                 return S_OK;
             }},
            {"Tag", DISPID_AUTO, INVOKE_PROPERTYGET, text,
             [](void* s, const Call& c) {
                 c.return_text(static_cast<FakeMenuEntry*>(s)->tag);
                 return S_OK;
             }},
            {"Checked", DISPID_AUTO, INVOKE_PROPERTYGET, flag,
             [](void* s, const Call& c) {
                 c.return_bool(static_cast<FakeMenuEntry*>(s)->checked);
                 return S_OK;
             }},
            {"Enabled", DISPID_AUTO, INVOKE_PROPERTYGET, flag,
             [](void*, const Call& c) {
                 c.return_bool(true);
                 return S_OK;
             }},
            {"Visible", DISPID_AUTO, INVOKE_PROPERTYGET, flag,
             [](void*, const Call& c) {
                 c.return_bool(true);
                 return S_OK;
             }},
            {"Index", DISPID_AUTO, INVOKE_PROPERTYGET, number,
             [](void*, const Call& c) {
                 // This fixed 0 is the middle field of the tags expected below, as in mnuSink, 0,
                 // &Stations...
                 c.return_i4(0);
                 return S_OK;
             }},
            {"isTopLevel", DISPID_AUTO, INVOKE_PROPERTYGET, flag,
             [](void* s, const Call& c) {
                 c.return_bool(static_cast<FakeMenuEntry*>(s)->topLevel);
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// The sink's result: its members by position from 1.
class FakeEntries final : public com::ObjectBase<FakeEntries, com::DispatchImpl<FakeEntries, com::IDispatch>> {
public:
    // Holds a reference to each member, so the entries live at least as long as the collection.
    std::vector<com::Ptr<com::IDispatch>> items;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FakeEntries, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc count[] = {{"result", VT_I4, PARAM_RETVAL}};
        static constexpr ParamDesc item[] = {{"index", VT_I4}, {"result", VT_DISPATCH, PARAM_RETVAL}};
        static const Member members[] = {
            {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, count,
             [](void* s, const Call& c) {
                 c.return_i4(static_cast<std::int32_t>(static_cast<FakeEntries*>(s)->items.size()));
                 return S_OK;
             }},
            {"Item", DISPID_AUTO, INVOKE_FUNC, item,
             [](void* s, const Call& c) {
                 FakeEntries& self = *static_cast<FakeEntries*>(s);
                 // lVal is the VARIANT field for VT_I4, the type declared for index above; the two
                 // have to change together.
                 const std::int32_t at = c.arg(0).lVal;
                 // With three items, 1 to 3 pass while 0 and 4 get the failure code. An empty
                 // collection refuses every position.
                 if (at < 1 || at > static_cast<std::int32_t>(self.items.size())) return make_hresult(0x800A0009u);
                 c.return_dispatch(self.items[static_cast<std::size_t>(at - 1)].get());
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// The caption doubles as the tag, so the last field of a built item tag tells which entry it came
// from. The name is the same for every entry made here.
com::Ptr<com::IDispatch> Entry(const char16_t* caption, bool topLevel = false) {
    com::Ptr<FakeMenuEntry> entry = com::make_object<FakeMenuEntry>();
    entry->caption = caption;
    entry->name = u"mnuSink";
    entry->tag = caption;
    entry->topLevel = topLevel;
    // The local pointer gives up its reference on return, so the result has to take one of its
    // own.
    return com::Ptr<com::IDispatch>::retain_raw(entry.get());
}

// Gives each test an open window with a document but no sink. A test calls Sink to load one, then
// InitUserInterface to have the window read its result.
class InterfaceSetUp : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    void TearDown() override {
        // The fixture's own reference goes first, then the loaded extension, and the base class
        // tears down last. DocSink has to be gone before the next test, since the first one begins
        // by expecting a hidden menu without a sink.
        sink = {};
        host_testing::UnloadAll({"DocSink"});
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        // Counts down, so that a form leaving the collection can only shift positions already
        // visited. The counter is signed: with no forms loaded it starts at -1 and the loop does
        // not run.
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i)
            if (loaded.Item(i).Name() == "frmToolbarSetup") loaded.Item(i).Unload();
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    // The sink loaded, leaving these members as its result.
    void Sink(std::vector<com::Ptr<com::IDispatch>> members) {
        // Loaded only when the fixture holds none. A second call in the same test swaps the result
        // but keeps the recorded calls and the answer set earlier.
        if (!sink) sink = host_testing::LoadFake("DocSink");
        com::Ptr<FakeEntries> entries = com::make_object<FakeEntries>();
        entries->items = std::move(members);
        // The reference taken here is detached and adopted by the Variant, so the collection stays
        // alive in the result after the local pointer is gone.
        sink->result = Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(entries.get()).detach());
    }
    // The captions of the Extensions menu's items shown.
    std::vector<std::string> Shown() {
        std::vector<std::string> captions;
        // Items that exist but are hidden are skipped, which is why the item at index 0 does not
        // appear in the expected lists.
        for (forms::Menu* item : W().mnuExtensions().items())
            if (item->Visible()) captions.push_back(item->Caption());
        return captions;
    }
    com::Ptr<host_testing::FakeExtension> sink;
};

TEST_F(InterfaceSetUp, TheSinkNamesTheExtensionsMenuAndGivesItsItems) {
    // Without a sink the menu is hidden.
    W().InitUserInterface();
    EXPECT_FALSE(W().mnuExtensions().Visible());
    // A top-level entry, three items and a separator; a member that is no menu entry is
    // passed over.
    Sink({Entry(u"&Survey", true), Entry(u"&Stations..."), Entry(u"-"), Entry(u"&Observations..."),
          com::Ptr<com::IDispatch>::retain_raw(com::make_object<FakeEntries>().get()), Entry(u"&Reports")});
    W().InitUserInterface();
    ASSERT_FALSE(sink->calls.empty());
    // The set-up fires the sink with the window's handle before anything else is recorded.
    EXPECT_EQ(sink->calls[0], "Fire INITUSERINTERFACE " + std::to_string(W().hWnd()));
    EXPECT_TRUE(W().mnuExtensions().Visible());
    // The top-level entry gives the menu its caption and gets no item of its own, so six members
    // leave four items shown.
    EXPECT_EQ(W().mnuExtensions().Caption(), "&Survey");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&Stations...", "-", "&Observations...", "&Reports"}));
    // Index 0 stays hidden and the entries start at 1, so &Stations... is item 1.
    EXPECT_FALSE(W().mnuExtFirst(0).Visible());
    // The item's tag names the entry for the sink.
    const std::string sep = TREVAST_MODULE::Separator;
    EXPECT_EQ(W().mnuExtFirst(1).Tag(), "mnuSink" + sep + "0" + sep + "&Stations...");
    // The next opening rebuilds it without the first one's items.
    Sink({Entry(u"&Tables...")});
    W().InitUserInterface();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&Tables..."}));
    // The hidden item 0 and the one new entry; the four items of the first opening would have made
    // it five.
    EXPECT_EQ(W().mnuExtFirstCount(), 2);
    // A sink that answers otherwise hides it.
    sink->fireAnswer = 1;
    // The test changes nothing but the answer since the last opening, so the answer alone has to
    // hide the menu.
    W().InitUserInterface();
    EXPECT_FALSE(W().mnuExtensions().Visible());
}

TEST_F(InterfaceSetUp, TheSetUpColoursByLayerAndResetsThePointerAndTheStatus) {
    const com::Late view = W().View();
    // Every value set from here to the call differs from the one expected after it, so a set-up
    // that skipped one of them would fail the test.
    view.put("PropertySet", Variant(std::int32_t{3}));
    view.put("PenMode", Variant(std::int32_t{1}));
    frmTrevast::PenModeFlag = true;
    W().PendingSpinScale = 5000;
    W().dragToleranceX = 9;
    W().InitUserInterface();
    EXPECT_EQ(vb::CLng(view.get("PropertySet")), 100);
    // The menu's check marks have to agree with the view: by layer is checked and the date range
    // is not.
    EXPECT_TRUE(W().mnuViewAttribByLayer().Checked());
    EXPECT_FALSE(W().mnuViewAttribDateRange().Checked());
    EXPECT_EQ(vb::CLng(view.get("PenMode")), 0);
    EXPECT_FALSE(frmTrevast::PenModeFlag);
    EXPECT_EQ(W().PendingSpinScale, -1);
    EXPECT_EQ(W().dragToleranceX, 5);
    EXPECT_EQ(W().TapCountPanel().Caption(), "Taps: 0");
    EXPECT_EQ(W().SelCountPanel().Caption(), "Sel: 0");
    // The palette set-up hears that the toolbar configuration may have changed.
    EXPECT_EQ(forms::ThisModule().instance<frmToolbarSetup>().LastSignal, "REMAPINI");
}

// An extension entry's click: the tag's command text and entry number go to the sink, the
// rest of the tag stays on the entry; a sink that answers gives the entry back as the first
// item of its result.
TEST_F(InterfaceSetUp, AnExtensionEntryHandsItsCommandToTheSink) {
    const std::string sep = TREVAST_MODULE::Separator;
    // Shared by all the cases, but only the answered one may copy it to the item. The failed sink
    // and the missing one also have it waiting in the result, which shows that it is not applied
    // there.
    com::Ptr<FakeMenuEntry> changed = com::make_object<FakeMenuEntry>();
    changed->caption = u"&Stations (on)";
    changed->name = u"mnuSink";
    changed->tag = u"again";
    changed->checked = true;
    const struct {
        const char* name;
        bool sinkLoaded;
        std::int32_t answer;
        int result;  // 0 the entry in a collection, 1 Empty, 2 a text, 3 an empty collection
        // Split at the separators into command, number and rest. The fields stations, 7 and x fire
        // the command stations with 7; a missing or empty number goes out as -1.
        std::string tag;
        std::string fired;  // the sink's Fire line; "" none
        // Normally the third field, or an empty text when there is none: cmd, 2, rest leaves rest,
        // and cmd, 2 leaves nothing. In the answered case the tag is built anew from the returned
        // entry's name, index and tag.
        std::string tagAfter;
        const char* captionAfter;
    } cases[] = {
        {"answered", true, 0, 0, "stations" + sep + "7" + sep + "x", "Fire mnuExtFirst_Click 7 stations",
         "mnuSink" + sep + "0" + sep + "again", "&Stations (on)"},
        {"a tag without separator", true, 0, 1, "whole", "Fire mnuExtFirst_Click -1 whole", "", "&Stations..."},
        {"an empty number", true, 0, 1, "cmd" + sep + sep + "rest", "Fire mnuExtFirst_Click -1 cmd", "rest",
         "&Stations..."},
        {"a text for a result", true, 0, 2, "cmd" + sep + "2" + sep + "rest", "Fire mnuExtFirst_Click 2 cmd",
         "rest", "&Stations..."},
        {"an empty collection", true, 0, 3, "cmd" + sep + "2", "Fire mnuExtFirst_Click 2 cmd", "", "&Stations..."},
        {"the sink failed", true, -1, 0, "cmd" + sep + "2" + sep + "rest", "Fire mnuExtFirst_Click 2 cmd", "rest",
         "&Stations..."},
        {"no sink", false, 0, 0, "cmd" + sep + "3" + sep + "rest", "", "rest", "&Stations..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sink({Entry(u"&Stations...")});
        W().InitUserInterface();
        forms::Menu& item = W().mnuExtFirst(1);
        item.setTag(c.tag);
        // Starts unchecked, so a check mark after the click can only come from the returned entry.
        item.setChecked(false);
        // The set-up has fired the sink too; without clearing, calls[0] would be its line and not
        // the click's.
        sink->calls.clear();
        sink->fireAnswer = c.answer;
        switch (c.result) {
            case 0: {
                com::Ptr<FakeEntries> entries = com::make_object<FakeEntries>();
                entries->items = {com::Ptr<com::IDispatch>::retain_raw(changed.get())};
                sink->result = Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(entries.get()).detach());
                break;
            }
            case 1: sink->result = Variant(); break;
            case 2: sink->result = Variant::from_utf8("done"); break;
            default:
                sink->result = Variant::adopt(
                    com::Ptr<com::IDispatch>::retain_raw(com::make_object<FakeEntries>().get()).detach());
        }
        // Unloaded only after the set-up, so the item still exists to be clicked. The fixture
        // keeps its pointer to the fake, and its call list can still be checked.
        if (!c.sinkLoaded) host_testing::UnloadAll({"DocSink"});
        item.click();
        if (c.sinkLoaded) {
            ASSERT_FALSE(sink->calls.empty());
            EXPECT_EQ(sink->calls[0], c.fired);
            // A failed sink leaves no result to read.
            EXPECT_EQ(sink->calls.size(), c.answer < 0 ? 1u : 2u);
        } else {
            EXPECT_TRUE(sink->calls.empty());
            // Dropping the pointer makes the next call of Sink load the extension again.
            sink = {};
        }
        EXPECT_EQ(item.Tag(), c.tagAfter);
        EXPECT_EQ(item.Caption(), c.captionAfter);
        // Three of the cases have result 0, so the answer and the loaded sink are needed as well
        // to single out the answered one.
        EXPECT_EQ(item.Checked(), c.result == 0 && c.answer >= 0 && c.sinkLoaded);
    }
}

TEST_F(InterfaceSetUp, AnEntryNumberThatIsNoNumberLeavesTheTagAsItWas) {
    const std::string sep = TREVAST_MODULE::Separator;
    Sink({Entry(u"&Stations...")});
    W().InitUserInterface();
    // The first is not numeric; the second is, but lies above 32767, the largest 16-bit integer.
    // Both have to raise an error.
    for (const std::string& field : {std::string("seven"), std::string("70000")}) {
        const std::string tag = "cmd" + sep + field + sep + "rest";
        W().mnuExtFirst(1).setTag(tag);
        sink->calls.clear();
        // The handler is called directly instead of through click, so its error goes straight to
        // raisedError. Any number but 0 passes.
        EXPECT_NE(vanilla_testing::raisedError([&] { W().mnuExtFirst_Click(1); }), 0) << field;
        // The number has to be converted before the tag is cut and the sink is fired. A sink that
        // fails is different: by then the tag has already been cut down to its rest.
        EXPECT_EQ(W().mnuExtFirst(1).Tag(), tag);
        EXPECT_TRUE(sink->calls.empty());
    }
}

}  // namespace
