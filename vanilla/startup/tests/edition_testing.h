// The main window over a document with several data sources (tile sources of the engine,
// named "GROUP:name") and a stand-in toolbar library whose bars hold buttons with the
// members the edition drives (Command, Value, Enabled, Caption, TextColor).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace edition_testing {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

// Parameter lists shared by the member tables below. An entry flagged PARAM_RETVAL is the result
// and not an argument, so kOneRet describes a get with one index and kPut a call with one plain
// argument.
inline constexpr com::ParamDesc kRet[] = {{"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kOneRet[] = {{"a", com::VT_VARIANT}, {"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kPut[] = {{"v", com::VT_VARIANT}};
inline constexpr com::ParamDesc kThree[] = {{"a", com::VT_VARIANT}, {"b", com::VT_VARIANT}, {"c", com::VT_VARIANT}};

// Wraps an object as a dispatch Variant that owns a reference. adopt takes over a reference
// without adding one, hence the AddRef first; without it the Variant's release would use up the
// reference held by the caller's Ptr. An empty Ptr gives an object value holding Nothing, not an
// Empty one.
template <class T>
Variant DispatchValue(const com::Ptr<T>& object) {
    if (!object) return Variant::adopt(static_cast<com::IDispatch*>(nullptr));
    object->AddRef();
    return Variant::adopt(static_cast<com::IDispatch*>(object.get()));
}

// A toolbar button; one that is `broken` refuses a new Value.
class Button final : public com::ObjectBase<Button, com::DispatchImpl<Button, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<Button, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        // The property's field by name.
        static const auto field = [](void* s, const char* name) -> Variant& {
            // operator[] creates an Empty field for a name not yet there; buttons made by Bar::add
            // have all five names set from the start.
            return static_cast<Button*>(s)->fields[name];
        };
        // Each get copies the field into a temporary Variant and detaches the copy into the
        // result, so the field keeps its own value. Value, Enabled, Caption and TextColor have a
        // get and a put entry under the same name; Command can only be read.
        static const Member members[] = {
            {"Command", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) { return Variant(field(s, "Command")).detach(c.result), S_OK; }},
            {"Value", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) { return Variant(field(s, "Value")).detach(c.result), S_OK; }},
            {"Value", DISPID_AUTO, INVOKE_PROPERTYPUT, kPut,
             [](void* s, const Call& c) -> HRESULT {
                 // Refused before the field is touched, so the old Value stays. This is how a test
                 // makes a group change fail after some of its steps are done.
                 if (static_cast<Button*>(s)->broken) return E_FAIL;
                 // Converted on the way in, so the field holds a Boolean whatever type the caller
                 // passed.
                 field(s, "Value") = Variant(vb::CBool(c.arg(0)));
                 return S_OK;
             }},
            {"Enabled", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) { return Variant(field(s, "Enabled")).detach(c.result), S_OK; }},
            {"Enabled", DISPID_AUTO, INVOKE_PROPERTYPUT, kPut,
             [](void* s, const Call& c) { return field(s, "Enabled") = Variant(vb::CBool(c.arg(0))), S_OK; }},
            {"Caption", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) { return Variant(field(s, "Caption")).detach(c.result), S_OK; }},
            {"Caption", DISPID_AUTO, INVOKE_PROPERTYPUT, kPut,
             [](void* s, const Call& c) { return field(s, "Caption") = Variant(c.arg(0)), S_OK; }},
            {"TextColor", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) { return Variant(field(s, "TextColor")).detach(c.result), S_OK; }},
            {"TextColor", DISPID_AUTO, INVOKE_PROPERTYPUT, kPut,
             [](void* s, const Call& c) { return field(s, "TextColor") = Variant(vb::CLng(c.arg(0))), S_OK; }},
        };
        static const MemberTable table(members);
        return table;
    }
    // Open to the tests, which set starting values here directly. That way bypasses the puts, so
    // `broken` does not stop it.
    std::map<std::string, Variant> fields;
    bool broken = false;
    std::string command() { return vb::CStr(fields["Command"]); }
    bool value() { return vb::CBool(fields["Value"]); }
    bool enabled() { return vb::CBool(fields["Enabled"]); }
    std::string caption() { return vb::CStr(fields["Caption"]); }
    std::int32_t textColor() { return vb::CLng(fields["TextColor"]); }
};

// A bar's buttons: Count, and item by position from 1 or by its command (Nothing when none
// has it).
class Buttons final : public com::ObjectBase<Buttons, com::DispatchImpl<Buttons, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<Buttons, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static const Member members[] = {
            {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) {
                 return Variant(static_cast<std::int32_t>(static_cast<Buttons*>(s)->items.size())).detach(c.result),
                        S_OK;
             }},
            {"item", DISPID_VALUE, INVOKE_PROPERTYGET, kOneRet,
             [](void* s, const Call& c) -> HRESULT {
                 auto& items = static_cast<Buttons*>(s)->items;
                 const Variant key(c.arg(0));
                 com::Ptr<Button> found;
                 if (key.vt == VT_BSTR) {
                     // The comparison is exact, including case, and the scan does not stop at a
                     // match: of two buttons with the same command the later one is answered.
                     for (auto& b : items)
                         if (b->command() == vb::CStr(key)) found = b;
                 } else {
                     const std::int32_t i = vb::CLng(key);
                     // Positions run from 1 to Count: with five buttons, 1 gives items[0], 5 gives
                     // items[4], and 0 or 6 is a bad index. Only a position can fail this way; an
                     // unknown command leaves `found` empty and succeeds with Nothing.
                     if (i < 1 || i > static_cast<std::int32_t>(items.size())) return DISP_E_BADINDEX;
                     found = items[static_cast<std::size_t>(i - 1)];
                 }
                 DispatchValue(found).detach(c.result);
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
    // Holds references and not the buttons themselves, so a Button& handed out earlier stays valid
    // when the vector grows.
    std::vector<com::Ptr<Button>> items;
};

class Bar final : public com::ObjectBase<Bar, com::DispatchImpl<Bar, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<Bar, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static const Member members[] = {
            {"buttons", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) {
                 // The same collection object each time, so a button added later also shows in a
                 // collection fetched before.
                 return DispatchValue(static_cast<Bar*>(s)->buttons).detach(c.result), S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
    com::Ptr<Buttons> buttons = com::make_object<Buttons>();
    // Appends an unpressed, enabled button with no caption and colour 0. The collection owns it;
    // the reference returned is good only while the collection lives, so callers may keep its
    // address for that long.
    Button& add(const std::string& command) {
        com::Ptr<Button> b = com::make_object<Button>();
        b->fields["Command"] = Variant::from_utf8(command);
        b->fields["Value"] = Variant(false);
        b->fields["Enabled"] = Variant(true);
        b->fields["Caption"] = Variant::from_utf8("");
        b->fields["TextColor"] = Variant(std::int32_t{0});
        buttons->items.push_back(b);
        return *b;
    }
};

// The toolbar library: a scan over its bars (ObTBeginScan, OBTNextScan, aBar; the bars the
// stand-in's or real toolbars' faces) and the function enabling, recorded as "ZOOMIN True"
// ("no window ZOOMIN True" when no window was given).
class Library final : public com::ObjectBase<Library, com::DispatchImpl<Library, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<Library, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static const Member members[] = {
            {"ObTBeginScan", DISPID_AUTO, INVOKE_FUNC, kPut,
             [](void* s, const Call&) { return static_cast<Library*>(s)->at = 0, S_OK; }},
            {"OBTNextScan", DISPID_AUTO, INVOKE_FUNC, kRet,
             [](void* s, const Call& c) {
                 auto* self = static_cast<Library*>(s);
                 // With two bars, the first two calls answer True and set `current` to bars[0] and
                 // bars[1]. The third writes no result, leaving the caller's variant as it was
                 // passed in, and `at` stays at the end, so further calls answer the same.
                 if (self->at < self->bars.size()) {
                     self->current = self->bars[self->at++];
                     Variant(true).detach(c.result);
                 } else {
                     // After the end of the scan aBar gives Nothing and not the last bar.
                     self->current = {};
                 }
                 return S_OK;
             }},
            {"aBar", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) {
                 return DispatchValue(static_cast<Library*>(s)->current).detach(c.result), S_OK;
             }},
            // The main window's button states (UNDO, the zooms) are not the edition's: taken, not recorded.
            {"ObSetButtonEnable", DISPID_AUTO, INVOKE_FUNC, kThree, [](void*, const Call&) { return S_OK; }},
            {"ObSetFunctionEnabled", DISPID_AUTO, INVOKE_FUNC, kThree,
             [](void* s, const Call& c) {
                 const VARIANT& form = c.arg(0);
                 // Both tests are needed: a Nothing argument also has the type VT_DISPATCH, but
                 // with a null pointer.
                 const bool given = form.vt == VT_DISPATCH && form.pdispVal;
                 // Kept in call order. A test clears the list, makes its change and compares the
                 // whole list, so a surplus or reordered call fails it too.
                 static_cast<Library*>(s)->calls.push_back((given ? "" : "no window ") + vb::CStr(c.arg(1)) + " " +
                                                           (vb::CBool(c.arg(2)) ? "True" : "False"));
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
    // The bars' faces: the stand-in's, or a real toolbar's.
    std::vector<com::Ptr<com::IDispatch>> bars;
    // Index of the bar the next OBTNextScan will give, one past `current` while a scan is under
    // way.
    std::size_t at = 0;
    com::Ptr<com::IDispatch> current;
    std::vector<std::string> calls;
    Bar& addBar() {
        com::Ptr<Bar> bar = com::make_object<Bar>();
        bars.push_back(com::Ptr<com::IDispatch>::retain_raw(bar.get()));
        return *bar;
    }
};

// Tile sources of the engine, each a square area; the Default source stays as the document
// makes it.
struct TileSource {
    // left and bottom are the lower left corner: {5000, 5000, 100} covers 5000 to 5100 both ways.
    // Names have the form "GROUP:name", and the part before the colon is the group the tests
    // select by.
    const char* name;
    double left, bottom, side;
};

// Fixture that opens the main window on a document and puts the program's globals back afterwards.
// A derived SetUp calls this one first, then Connect, and UseLibrary before it adds bars.
class EditionTest : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The lower bound is also an expected value: a startup Level that is no number ends at
        // MinZoomScale. The upper one lies far above the largest zoom the tests make, 90000.
        TREVAST_MODULE::MinZoomScale = 50;
        TREVAST_MODULE::MaxZoomScale = 5000000;
        OpenWindowDocument();
        window_->Show();
    }
    void TearDown() override {
        // These globals outlive a test, so a group, position or guard left set would carry over
        // into the next one. The library is held both here and in `library`, and goes only when
        // both are emptied. All of it is done before the base TearDown.
        TREVAST_MODULE::ObctrlsLibrary = {};
        TREVAST_MODULE::CurrentDatasourceGroup.clear();
        TREVAST_MODULE::StoredPositionX = TREVAST_MODULE::StoredPositionY = 0;
        TREVAST_MODULE::ScaleLimitGuard = false;
        TREVAST_MODULE::ActiveViewForm = nullptr;
        TREVAST_MODULE::ActiveMapView = {};
        library = {};
        MainWindowTest::TearDown();
    }
    // Registers and connects the sources; the names in the document's order, Default first.
    void Connect(const std::vector<TileSource>& sources) {
        // Opening truncates the file, so each call replaces the earlier registrations. HomeDir is
        // joined as it stands and has to end with a separator. {"AERIAL:Photo", 0, 0, 2000}
        // becomes the section [AERIAL:Photo] with "Connect=tile.ntf 0 0 2000 2000", the side
        // serving as width and height.
        std::ofstream registry(TREVAST_MODULE::HomeDir + "sources.ini");
        for (const TileSource& s : sources)
            registry << "[" << s.name << "]\nType=3\nConnect=tile.ntf " << s.left << " " << s.bottom << " " << s.side
                     << " " << s.side << "\n";
        // Closed before the first ConnectTo, so that the buffered text is in the file by then.
        registry.close();
        // A failed ASSERT leaves only this function and the caller runs on, which is why a derived
        // SetUp checks the number of sources itself.
        for (const TileSource& s : sources)
            ASSERT_EQ(vb::CLng(Document().call("ConnectTo", {Variant::from_utf8(s.name)})), 0) << s.name;
    }
    // Reads the global at each call, so while a test has put a proxy in MapDocument, this and the
    // helpers built on it go through the proxy.
    com::Late Document() { return com::Late(TREVAST_MODULE::MapDocument); }
    com::Late View() { return window_->View(); }
    com::Late Source(const std::string& name) {
        return com::Late(Document().call("Datasource", {Variant::from_utf8(name)}));
    }
    // Tests shift this ID left by 16 and add an area number in the low bits to form an area's ID.
    std::int32_t SourceID(const std::string& name) { return vb::CLng(Source(name).get("SourceID")); }
    // The names of the document's sources in its order.
    std::vector<std::string> SourceNames() {
        std::vector<std::string> names;
        // Fetched once and kept, because First and Next have to work on the same list object; Next
        // answers -1 after the last ID.
        const com::Late ids(Document().get("Datasources"));
        ids.call("First");
        for (std::int32_t id = vb::CLng(ids.call("Next")); id != -1; id = vb::CLng(ids.call("Next")))
            names.push_back(vb::CStr(com::Late(Document().call("Datasource", {Variant(id)})).get("SourceName")));
        return names;
    }
    // The view's record of the source as the edition reads it.
    bool VisibleInView(const std::string& name) {
        // Not a pure read: OverrideMask is put before Visible is fetched, with the same value and
        // in the same order as the tests do before they put Visible.
        const com::Late property(View().get("DatasourceProperty", {Variant::from_utf8(name)}));
        property.put("OverrideMask", Variant(std::int32_t{512}));
        return vb::CBool(property.get("Visible"));
    }
    // The stand-in library as the program's, the main window marked the active view.
    Library& UseLibrary() {
        // One reference goes to the program's global, the other stays here so that tests can reach
        // the bars and the recorded calls. A second call starts with a new library without bars.
        library = com::make_object<Library>();
        TREVAST_MODULE::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(library.get());
        return *library;
    }
    // Hands over a bare pointer to the window; TearDown resets ActiveViewForm before the base
    // TearDown runs.
    void MarkMainWindowActive() { TREVAST_MODULE::SetActiveViewForm(window_.get()); }
    com::Ptr<Library> library;
};

}  // namespace edition_testing
