// The type library against the interfaces, the module's registration and the creation of
// the control by its program name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pagecomposer/PCCONTROL.h"
#include "pagecomposer/PCLIB.h"
#include "platform/com/automation.h"
#include "platform/com/categories.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

using namespace platform::com;
using namespace pagecomposer;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

// The vtable slot of a virtual member, from its member pointer (the Itanium C++ ABI keeps
// one plus the slot's byte offset in the pointer's first word).
template <class F>
std::ptrdiff_t slotOf(F member) {
    // Mirrors the two words of a member pointer. Only ptr is used; adj, the adjustment of the this
    // pointer, plays no part in finding the slot.
    struct Raw {
        std::ptrdiff_t ptr, adj;
    } raw;
    // Stops the build where a member pointer has another size than these two words, since the copy
    // below would then read the wrong bytes.
    static_assert(sizeof(F) == sizeof(Raw));
    std::memcpy(&raw, &member, sizeof raw);
    // Slot 7 with 8-byte pointers lies at offset 56, so ptr is 57 and (57 - 1) / 8 gives 7. This
    // holds for virtual members only; for others ptr is the function's address.
    return (raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One member as the compiler laid it out. The slot counts from 0 at the start of the vtable, so
// the inherited IUnknown or IDispatch entries are included.
struct Slot {
    std::string_view member;
    std::ptrdiff_t slot;
};
// Takes the text and the slot from the same token, so the name can't drift from the member it
// stands for. A member removed from the class or misspelt here fails to compile.
#define SLOT(I, m) Slot{#m, slotOf(&I::m)}

// The name is the key given to FindLibraryInterface, so it has to match the type library's
// spelling.
struct InterfaceSlots {
    const char* name;
    std::vector<Slot> slots;
};

// Every member of every interface, in no particular order: the slots come from the classes.
const std::vector<InterfaceSlots>& allSlots() {
    // Built once, on the first call, and shared by reference afterwards. A member added to an
    // interface needs an entry here as well, or the size check in EveryMemberSitsInItsTableSlot
    // fails.
    static const std::vector<InterfaceSlots> all = {
    {"IPageComposer", {
        SLOT(IPageComposer, Refresh), SLOT(IPageComposer, get_Appearance), SLOT(IPageComposer, get_BackColor),
        SLOT(IPageComposer, get_BorderStyle), SLOT(IPageComposer, get_Enabled),
        SLOT(IPageComposer, get_ScrollBars), SLOT(IPageComposer, get_View), SLOT(IPageComposer, get_hWnd),
        SLOT(IPageComposer, put_Appearance), SLOT(IPageComposer, put_BackColor),
        SLOT(IPageComposer, put_BorderStyle), SLOT(IPageComposer, put_Enabled),
        SLOT(IPageComposer, put_ScrollBars),
    }},
    {"IPageshow", {
        SLOT(IPageshow, GetProgIDUserType), SLOT(IPageshow, GetProgIDsImplementing),
        SLOT(IPageshow, GetServer), SLOT(IPageshow, GraphicAt), SLOT(IPageshow, GraphicsIn),
        SLOT(IPageshow, InstallTool), SLOT(IPageshow, PanTo), SLOT(IPageshow, Paste), SLOT(IPageshow, Print),
        SLOT(IPageshow, RefreshViewFrames), SLOT(IPageshow, SelectAt), SLOT(IPageshow, SelectIn),
        SLOT(IPageshow, get_Bottom), SLOT(IPageshow, get_CurrentTool), SLOT(IPageshow, get_GridClipping),
        SLOT(IPageshow, get_Left), SLOT(IPageshow, get_Right), SLOT(IPageshow, get_ScrollTracking),
        SLOT(IPageshow, get_Snapping), SLOT(IPageshow, get_Template), SLOT(IPageshow, get_ToPaperX),
        SLOT(IPageshow, get_ToPaperY), SLOT(IPageshow, get_Top), SLOT(IPageshow, get_ViewMode),
        SLOT(IPageshow, get_Zoom), SLOT(IPageshow, put_BufferedPrint), SLOT(IPageshow, put_GridClipping),
        SLOT(IPageshow, put_PseudoRenderScale), SLOT(IPageshow, put_ScrollTracking),
        SLOT(IPageshow, put_Snapping), SLOT(IPageshow, put_Template), SLOT(IPageshow, put_ViewMode),
        SLOT(IPageshow, put_Zoom),
    }},
    {"IPlotTemplate", {
        SLOT(IPlotTemplate, AddGraphic), SLOT(IPlotTemplate, Close), SLOT(IPlotTemplate, CreateGraphic),
        SLOT(IPlotTemplate, DeleteGraphic), SLOT(IPlotTemplate, FindGraphic), SLOT(IPlotTemplate, GraphicAt),
        SLOT(IPlotTemplate, GraphicsIn), SLOT(IPlotTemplate, New), SLOT(IPlotTemplate, Open),
        SLOT(IPlotTemplate, Save), SLOT(IPlotTemplate, SaveAs), SLOT(IPlotTemplate, Select),
        SLOT(IPlotTemplate, SelectAll), SLOT(IPlotTemplate, SelectAt), SLOT(IPlotTemplate, SelectIn),
        SLOT(IPlotTemplate, SelectionAlignBottom), SLOT(IPlotTemplate, SelectionAlignCentre),
        SLOT(IPlotTemplate, SelectionAlignLeft), SLOT(IPlotTemplate, SelectionAlignMiddle),
        SLOT(IPlotTemplate, SelectionAlignRight), SLOT(IPlotTemplate, SelectionAlignTop),
        SLOT(IPlotTemplate, SelectionBack), SLOT(IPlotTemplate, SelectionClear),
        SLOT(IPlotTemplate, SelectionClose), SLOT(IPlotTemplate, SelectionDelete),
        SLOT(IPlotTemplate, SelectionDuplicate), SLOT(IPlotTemplate, SelectionFront),
        SLOT(IPlotTemplate, SelectionLower), SLOT(IPlotTemplate, SelectionMove),
        SLOT(IPlotTemplate, SelectionOpen), SLOT(IPlotTemplate, SelectionRaise),
        SLOT(IPlotTemplate, SelectionRotate), SLOT(IPlotTemplate, SelectionScale),
        SLOT(IPlotTemplate, get_Bottom), SLOT(IPlotTemplate, get_DefaultBackColour),
        SLOT(IPlotTemplate, get_DefaultFillStyle), SLOT(IPlotTemplate, get_DefaultFontSpec),
        SLOT(IPlotTemplate, get_DefaultForeColour), SLOT(IPlotTemplate, get_DefaultLineColour),
        SLOT(IPlotTemplate, get_DefaultLineStyle), SLOT(IPlotTemplate, get_DefaultShadowColour),
        SLOT(IPlotTemplate, get_DefaultTextAlign), SLOT(IPlotTemplate, get_DefaultTextColour),
        SLOT(IPlotTemplate, get_Filename), SLOT(IPlotTemplate, get_Focus), SLOT(IPlotTemplate, get_Graphics),
        SLOT(IPlotTemplate, get_Grid), SLOT(IPlotTemplate, get_IsOpen), SLOT(IPlotTemplate, get_IsSaveNeeded),
        SLOT(IPlotTemplate, get_Left), SLOT(IPlotTemplate, get_Page), SLOT(IPlotTemplate, get_Right),
        SLOT(IPlotTemplate, get_Selection), SLOT(IPlotTemplate, get_Top),
        SLOT(IPlotTemplate, put_DefaultBackColour), SLOT(IPlotTemplate, put_DefaultFillStyle),
        SLOT(IPlotTemplate, put_DefaultFontSpec), SLOT(IPlotTemplate, put_DefaultForeColour),
        SLOT(IPlotTemplate, put_DefaultLineColour), SLOT(IPlotTemplate, put_DefaultLineStyle),
        SLOT(IPlotTemplate, put_DefaultShadowColour), SLOT(IPlotTemplate, put_DefaultTextAlign),
        SLOT(IPlotTemplate, put_DefaultTextColour), SLOT(IPlotTemplate, put_Focus),
    }},
    {"IPlotPage", {
        SLOT(IPlotPage, SetPaperExtent), SLOT(IPlotPage, SetPaperSizes),
        SLOT(IPlotPage, get_AvailablePaperSizes), SLOT(IPlotPage, get_BottomMargin),
        SLOT(IPlotPage, get_IsPortrait), SLOT(IPlotPage, get_LeftMargin), SLOT(IPlotPage, get_PaperColour),
        SLOT(IPlotPage, get_PaperHeight), SLOT(IPlotPage, get_PaperType), SLOT(IPlotPage, get_PaperWidth),
        SLOT(IPlotPage, get_RightMargin), SLOT(IPlotPage, get_ShowMargins),
        SLOT(IPlotPage, get_StandardPaperSizes), SLOT(IPlotPage, get_TopMargin),
        SLOT(IPlotPage, put_BottomMargin), SLOT(IPlotPage, put_IsPortrait), SLOT(IPlotPage, put_LeftMargin),
        SLOT(IPlotPage, put_PaperColour), SLOT(IPlotPage, put_PaperType), SLOT(IPlotPage, put_RightMargin),
        SLOT(IPlotPage, put_ShowMargins), SLOT(IPlotPage, put_TopMargin),
    }},
    {"IPlotGrid", {
        SLOT(IPlotGrid, get_Colour), SLOT(IPlotGrid, get_Interval), SLOT(IPlotGrid, get_MajorCount),
        SLOT(IPlotGrid, get_MajorStyle), SLOT(IPlotGrid, get_Style), SLOT(IPlotGrid, get_Units),
        SLOT(IPlotGrid, put_Colour), SLOT(IPlotGrid, put_Interval), SLOT(IPlotGrid, put_MajorCount),
        SLOT(IPlotGrid, put_MajorStyle), SLOT(IPlotGrid, put_Style), SLOT(IPlotGrid, put_Units),
    }},
    {"IPlotGraphics", {
        SLOT(IPlotGraphics, First), SLOT(IPlotGraphics, Next), SLOT(IPlotGraphics, get_Count),
    }},
    {"IPlotGraphic", {
        SLOT(IPlotGraphic, ClearMask), SLOT(IPlotGraphic, Duplicate), SLOT(IPlotGraphic, GetImageType),
        SLOT(IPlotGraphic, GetViewGrid), SLOT(IPlotGraphic, LoadImage), SLOT(IPlotGraphic, MapToPaper),
        SLOT(IPlotGraphic, PaperToMap), SLOT(IPlotGraphic, SetExtent), SLOT(IPlotGraphic, SetMask),
        SLOT(IPlotGraphic, SetViewCentre), SLOT(IPlotGraphic, SetViewGridOrigin),
        SLOT(IPlotGraphic, ShowSelectedAreas), SLOT(IPlotGraphic, get_BackColour),
        SLOT(IPlotGraphic, get_ClassID), SLOT(IPlotGraphic, get_ExtentHeight),
        SLOT(IPlotGraphic, get_ExtentWidth), SLOT(IPlotGraphic, get_FillStyle),
        SLOT(IPlotGraphic, get_FontSpec), SLOT(IPlotGraphic, get_ForeColour), SLOT(IPlotGraphic, get_HasMask),
        SLOT(IPlotGraphic, get_Height), SLOT(IPlotGraphic, get_LineColour), SLOT(IPlotGraphic, get_LineStyle),
        SLOT(IPlotGraphic, get_MetaTextServer), SLOT(IPlotGraphic, get_Name),
        SLOT(IPlotGraphic, get_NorthArrowLetter), SLOT(IPlotGraphic, get_NorthArrowOutline),
        SLOT(IPlotGraphic, get_OriginX), SLOT(IPlotGraphic, get_OriginY), SLOT(IPlotGraphic, get_PictureMode),
        SLOT(IPlotGraphic, get_ScalebarDivisions), SLOT(IPlotGraphic, get_ScalebarStyle),
        SLOT(IPlotGraphic, get_ScalebarUnits), SLOT(IPlotGraphic, get_SelectedAreas),
        SLOT(IPlotGraphic, get_ShadowColour), SLOT(IPlotGraphic, get_TargetViewFrame),
        SLOT(IPlotGraphic, get_Text), SLOT(IPlotGraphic, get_TextAlign), SLOT(IPlotGraphic, get_TextColour),
        SLOT(IPlotGraphic, get_ViewBinding), SLOT(IPlotGraphic, get_ViewBitmapSymbolScaling),
        SLOT(IPlotGraphic, get_ViewCentreX), SLOT(IPlotGraphic, get_ViewCentreY),
        SLOT(IPlotGraphic, get_ViewGridAbbreviationMask), SLOT(IPlotGraphic, get_ViewGridAnnotationMask),
        SLOT(IPlotGraphic, get_ViewGridAnnotationStyle), SLOT(IPlotGraphic, get_ViewGridOriginX),
        SLOT(IPlotGraphic, get_ViewGridOriginY), SLOT(IPlotGraphic, get_ViewMinLineThickness),
        SLOT(IPlotGraphic, get_ViewRotation), SLOT(IPlotGraphic, get_ViewScale),
        SLOT(IPlotGraphic, get_ViewVectorSymbolScaling), SLOT(IPlotGraphic, get_VisibleAreas),
        SLOT(IPlotGraphic, get_Width), SLOT(IPlotGraphic, put_BackColour), SLOT(IPlotGraphic, put_FillStyle),
        SLOT(IPlotGraphic, put_FontSpec), SLOT(IPlotGraphic, put_ForeColour),
        SLOT(IPlotGraphic, put_LineColour), SLOT(IPlotGraphic, put_LineStyle),
        SLOT(IPlotGraphic, put_MetaTextServer), SLOT(IPlotGraphic, put_Name),
        SLOT(IPlotGraphic, put_NorthArrowLetter), SLOT(IPlotGraphic, put_NorthArrowOutline),
        SLOT(IPlotGraphic, put_PictureMode), SLOT(IPlotGraphic, put_ScalebarDivisions),
        SLOT(IPlotGraphic, put_ScalebarStyle), SLOT(IPlotGraphic, put_ScalebarUnits),
        SLOT(IPlotGraphic, put_SelectedAreas), SLOT(IPlotGraphic, put_ShadowColour),
        SLOT(IPlotGraphic, put_TargetViewFrame), SLOT(IPlotGraphic, put_Text),
        SLOT(IPlotGraphic, put_TextAlign), SLOT(IPlotGraphic, put_TextColour),
        SLOT(IPlotGraphic, put_ViewBinding), SLOT(IPlotGraphic, put_ViewBitmapSymbolScaling),
        SLOT(IPlotGraphic, put_ViewGridAbbreviationMask), SLOT(IPlotGraphic, put_ViewGridAnnotationMask),
        SLOT(IPlotGraphic, put_ViewGridAnnotationStyle), SLOT(IPlotGraphic, put_ViewMinLineThickness),
        SLOT(IPlotGraphic, put_ViewRotation), SLOT(IPlotGraphic, put_ViewScale),
        SLOT(IPlotGraphic, put_ViewVectorSymbolScaling),
    }},
    {"IPlotServer", {
        SLOT(IPlotServer, GetAvailableAreas), SLOT(IPlotServer, GetAvailableServers),
        SLOT(IPlotServer, IsAvailable), SLOT(IPlotServer, Poll), SLOT(IPlotServer, get_Server),
        SLOT(IPlotServer, put_Server),
    }},
    };
    return all;
}

}  // namespace

// Compares the vtables with the type library's descriptions. Equal sizes, indexes in range and no
// index used twice together mean that each described member is matched by exactly one slot.
TEST(PageComposerLib, EveryMemberSitsInItsTableSlot) {
    for (const InterfaceSlots& itf : allSlots()) {
        const InterfaceDesc* desc = FindLibraryInterface(itf.name);
        // The description is dereferenced from here on, so an interface unknown to the library
        // ends the test.
        ASSERT_NE(desc, nullptr) << itf.name;
        // A dual interface starts with the three IUnknown and four IDispatch entries, the other
        // kind with the three of IUnknown alone. The library lists members without these, so in a
        // dual interface slot 9 is member 2.
        const std::ptrdiff_t first = desc->kind == InterfaceKind::Dual ? 7 : 3;
        EXPECT_EQ(itf.slots.size(), desc->members.size()) << itf.name;
        std::set<std::ptrdiff_t> taken;
        for (const Slot& s : itf.slots) {
            const std::ptrdiff_t index = s.slot - first;
            // Has to stop the test rather than just record a failure, because the index is used to
            // read desc->members below.
            ASSERT_TRUE(index >= 0 && index < static_cast<std::ptrdiff_t>(desc->members.size()))
                << itf.name << "::" << s.member;
            // insert reports false for an index seen before, which would mean that two listed
            // members claim the same slot.
            EXPECT_TRUE(taken.insert(index).second) << itf.name << "::" << s.member;
            const FuncDesc& f = desc->members[static_cast<std::size_t>(index)];
            std::string_view name = s.member;
            // A name without an accessor prefix is a plain method. The library stores property
            // names bare and tells getter from putter by the kind: get_Zoom becomes Zoom with
            // INVOKE_PROPERTYGET, put_Zoom becomes Zoom with INVOKE_PROPERTYPUT.
            WORD kind = INVOKE_FUNC;
            if (name.starts_with("get_")) kind = INVOKE_PROPERTYGET, name.remove_prefix(4);
            else if (name.starts_with("put_")) kind = INVOKE_PROPERTYPUT, name.remove_prefix(4);
            // Name and kind are both needed, since the getter and the putter of a property share
            // one name in the library.
            EXPECT_EQ(name, f.name) << itf.name << " slot " << s.slot;
            EXPECT_EQ(kind, f.kind) << itf.name << "::" << s.member;
        }
    }
}

// Pins the vtable lengths as plain numbers. The slot test compares classes and library with each
// other, so a member added to both would pass there and still change the layout that compiled
// clients rely on.
TEST(PageComposerLib, ClientsBindingByVtableReachTheLastMembers) {
    // Three IUnknown entries before the members; entries count from 1.
    EXPECT_EQ(slotOf(&IPlotGraphic::put_ViewBinding) + 1, 86);
    EXPECT_EQ(slotOf(&IPlotTemplate::SelectionClose) + 1, 67);
    // 83 members after the three IUnknown entries make 86, and 64 make 67, which agrees with the
    // entry numbers above.
    EXPECT_EQ(FindLibraryInterface("IPlotGraphic")->members.size(), 83u);
    EXPECT_EQ(FindLibraryInterface("IPlotTemplate")->members.size(), 64u);
    EXPECT_EQ(FindLibraryInterface("_PageComposerEvents")->members.size(), 16u);
}

TEST(PageComposerLib, ControlMemberTableMatchesItsInterface) {
    // The table used for late binding is compared with the library's description. The matcher
    // prints the differences when the list isn't empty, so a failure names the members concerned.
    EXPECT_THAT(member_table_differences(PageComposer::member_table(), *FindLibraryInterface("IPageComposer")),
                ::testing::IsEmpty());
}

// Pins values that clients take from the type library and keep in their own binaries: identifiers,
// version, default interfaces and enumeration numbers. Changing one here means changing what those
// clients depend on.
TEST(PageComposerLib, IdentityClassesAndSharedEnumerationValues) {
    const TypeLibDesc& lib = PageComposerLibrary;
    EXPECT_STREQ(lib.name, "PageComposerLib");
    EXPECT_EQ(lib.libid.to_string(), "{2DE29719-B53A-9C0D-6645-E0C39D0ACDBC}");
    EXPECT_EQ(lib.major, 1);
    EXPECT_EQ(lib.lcid, 0x409u);
    EXPECT_STREQ(lib.help, "Orbel PageComposer Control 1.0");
    ASSERT_EQ(lib.coclasses.size(), 8u);
    // Looks the control up by its class id, so the order of the coclasses doesn't matter.
    const CoClassDesc* control = find_coclass(lib, CLSID_PageComposer);
    ASSERT_NE(control, nullptr);
    // The flag picks the direction: false asks for the interface the control implements, true for
    // the event interface it calls on its clients.
    EXPECT_EQ(default_interface(*control, false), FindLibraryInterface("IPageComposer"));
    EXPECT_EQ(default_interface(*control, true), FindLibraryInterface("_PageComposerEvents"));
    // This is only what the library says of its classes. The module's class object entry refuses
    // some of them, as CreatesTheControlByProgIdAndServesNoOtherClass shows.
    for (const CoClassDesc& c : lib.coclasses) EXPECT_TRUE(c.creatable) << c.name;

    struct Case {
        const char* enumeration;
        const char* member;
        std::int32_t value;
    };
    // Several names share one number on purpose of the check: lsSolid and lsSolidMin are both 100,
    // sbBoth and sbBelow both 0. A lookup from value to name is therefore not unique, and the
    // cases go from name to value.
    const Case cases[] = {
        {"LineStyleConstants", "lsSolid", 100},      {"LineStyleConstants", "lsSolidMin", 100},
        {"LineStyleConstants", "lsSolidMax", 199},   {"ScalebarStyleConstants", "sbBoth", 0},
        {"ScalebarStyleConstants", "sbBelow", 0},    {"ScalebarStyleConstants", "sbAbove", 4},
        {"GridAnnotationFlags", "gasAll", 15},       {"PrintResult", "prUserDefinedPaperNotSupported", -5},
        {"ViewBindingConstants", "pvbSubview10", 12}, {"UnitConstants", "unNautical", 6},
        {"OPAppearanceConstants", "op3D", 1},
    };
    for (const Case& c : cases) {
        const EnumDesc* found = nullptr;
        // The names are C strings, so they are compared as string_view; comparing the pointers
        // would test addresses, not text.
        for (const EnumDesc& e : lib.enums)
            if (std::string_view(e.name) == c.enumeration) found = &e;
        ASSERT_NE(found, nullptr) << c.enumeration;
        // Tells a missing member from a wrong value. Without it, a name absent from the
        // enumeration would run no check at all and pass.
        bool seen = false;
        for (const EnumValue& v : found->values)
            if (std::string_view(v.name) == c.member) {
                seen = true;
                EXPECT_EQ(v.value, c.value) << c.member;
            }
        EXPECT_TRUE(seen) << c.member;
    }
    // A style inside the solid range is a solid line, not an unknown member.
    EXPECT_TRUE(IsSolidLineStyle(150));
    // The solid range runs from lsSolidMin to lsSolidMax, 100 to 199, so 150 counts as solid while
    // the dash-dot-dot style does not.
    EXPECT_FALSE(IsSolidLineStyle(lsDashDotDot));
    // Ends the test unless there is exactly one record, since the next lines read element 0.
    ASSERT_EQ(lib.records.size(), 1u);
    EXPECT_EQ(lib.records[0].guid.to_string(), "{4660725B-D287-78D7-F997-F4F0A505C209}");
    EXPECT_EQ(lib.records[0].fields.size(), 2u);
}

// ---- the module ----

namespace {

// These texts are compared with registry paths and with GUID::to_string, so braces and letter case
// have to match what those give. kLibrary is the same id as the one checked on the library
// description above.
constexpr const char* kControl = "{445F06BE-2DD4-9E4F-6645-E0C39D0ACDBC}";
constexpr const char* kLibrary = "{2DE29719-B53A-9C0D-6645-E0C39D0ACDBC}";
constexpr const char* kCategory = "{00CDEE6C-7C24-819E-5ED4-9506B60F48E6}";

// Flattens a key and everything below it into lines of text, so a whole registration can be
// compared as one set. The order in which the registry lists names then makes no difference.
void listKey(const Key& key, const std::string& path, const std::string& module, std::set<std::string>& out) {
    // Stays the bare path if the key has no default value, so an empty marker key such as
    // Programmable still leaves a line.
    std::string line = path;
    for (const std::string& name : key.valueNames()) {
        // A value that can't be read as a string shows as a question mark, so it still appears in
        // the comparison.
        std::string text = key.getString(name).value_or("?");
        // The module's location differs from build to build, so a leading path becomes a fixed
        // mark. What follows is kept: the path followed by ', 205' turns into '<module>, 205'.
        if (text.starts_with(module)) text = "<module>" + text.substr(module.size());
        // An unnamed value is the key's default and joins the key's own line; a named one gets a
        // line of its own, as ThreadingModel does.
        if (name.empty())
            line = path + " = '" + text + "'";
        else
            out.insert(path + " : " + name + " = '" + text + "'");
    }
    out.insert(line);
    // Passes the grown path down, so each line carries its full place in the tree.
    for (const std::string& sub : key.subkeys()) listKey(*key.openSub(sub), path + "\\" + sub, module, out);
}

// Loads the built module and calls its exported entry points by name, as a registration tool or
// the COM runtime would. The registry isn't cleared here, so each test registers for itself what
// it needs.
class PageComposerModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module_ = ModuleLoader::load(PAGECOMPOSER_MODULE, &error);
        // The tests call through this pointer, so a failed load ends the set-up and shows the
        // loader's message.
        ASSERT_NE(module_, nullptr) << error;
        // Brought to canonical form, because listKey recognises the module only where a registered
        // value starts with exactly this text.
        path_ = std::filesystem::weakly_canonical(PAGECOMPOSER_MODULE).string();
    }
    // Calls an export that takes no arguments. A missing export comes back as E_FAIL, so it fails
    // the caller's comparison instead of calling a null pointer.
    HRESULT entry(const char* name) {
        auto function = module_->function<HRESULT (*)()>(name);
        return function ? function() : E_FAIL;
    }
    // Collects the control's two program names and its class key. Roots that don't exist add
    // nothing, so the set is empty once the control is unregistered; the type library's key lies
    // outside these roots and is checked separately.
    std::set<std::string> classKeys() const {
        std::set<std::string> out;
        const std::vector<std::string> roots = {"PageComposer.PageComposer", "PageComposer.PageComposer.1",
                                                std::string("CLSID\\") + kControl};
        for (const std::string& name : roots)
            if (auto key = Key::open(HKEY_CLASSES_ROOT, name)) listKey(*key, name, path_, out);
        return out;
    }
    // Counts entries rather than looking for one, so a category registered twice shows as 2.
    int categoryCount() const {
        int n = 0;
        for (const GUID& g : Categories::categories()) n += g.to_string() == kCategory;
        return n;
    }

    // Obtained from the loader and never released by this fixture.
    platform::sys::NativeLibrary* module_ = nullptr;
    std::string path_;
};

}  // namespace

// Registration has to be repeatable: a second run leaves the same keys and a single category
// entry. Unregistering is checked last, as it removes the keys the earlier checks read.
TEST_F(PageComposerModule, RegistersTheControlAndItsCategoryOnce) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    const std::string c = std::string("CLSID\\") + kControl;
    // The complete list, compared for equality, so a key too many fails as surely as one missing.
    // Lines follow listKey's format: a path alone for a key without values, ' = ' for a default
    // value and ' : ' before a named one.
    const std::set<std::string> expected = {
        "PageComposer.PageComposer.1 = 'PageComposer Class'",
        std::string("PageComposer.PageComposer.1\\CLSID = '") + kControl + "'",
        "PageComposer.PageComposer = 'PageComposer Class'",
        std::string("PageComposer.PageComposer\\CLSID = '") + kControl + "'",
        "PageComposer.PageComposer\\CurVer = 'PageComposer.PageComposer.1'",
        c + " = 'PageComposer Class'",
        c + "\\ProgID = 'PageComposer.PageComposer.1'",
        c + "\\VersionIndependentProgID = 'PageComposer.PageComposer'",
        c + "\\Programmable",
        c + "\\Control",
        c + "\\Insertable",
        c + "\\InprocServer32 = '<module>'",
        c + "\\InprocServer32 : ThreadingModel = 'Apartment'",
        c + "\\ToolboxBitmap32 = '<module>, 205'",
        c + "\\MiscStatus = '0'",
        c + "\\MiscStatus\\1 = '131473'",
        c + "\\TypeLib = '" + kLibrary + "'",
        c + "\\Version = '1.0'",
    };
    EXPECT_THAT(classKeys(), ::testing::ContainerEq(expected));
    EXPECT_EQ(categoryCount(), 1);
    // value_or turns a missing description into an empty text, which fails the comparison without
    // reading an absent value.
    EXPECT_EQ(Categories::description(CATID_MetaTextServers, 0x409).value_or(""), "MetaText Servers");
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLibrary + "\\1.0"));

    // Unregistering takes the control's keys; the category and the library stay.
    EXPECT_EQ(entry("DllUnregisterServer"), S_OK);
    EXPECT_THAT(classKeys(), ::testing::IsEmpty());
    EXPECT_EQ(categoryCount(), 1);
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLibrary + "\\1.0"));
}

// Follows the control from its program name to a live object and back to an unloadable module,
// then asks the module directly for classes it doesn't serve.
TEST_F(PageComposerModule, CreatesTheControlByProgIdAndServesNoOtherClass) {
    // Creation by program name goes through the registry, so the keys have to be there first.
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    {
        Ptr<IPageComposer> control;
        ASSERT_EQ(Runtime::create_by_progid("PageComposer.PageComposer.1", nullptr, IID_IPageComposer,
                                            control.put_void()),
                  S_OK);
        ASSERT_TRUE(control);
        // The live control has to keep the module loaded; unloading now would take away the code
        // behind its vtable.
        EXPECT_EQ(entry("DllCanUnloadNow"), S_FALSE);
        // Late binding reaches the members through the control's table.
        Ptr<IDispatch> dispatch = Ptr<IDispatch>::query(control.get(), IID_IDispatch);
        ASSERT_TRUE(dispatch);
        DISPID id = 0;
        // LPOLESTR points to writable characters, so the name sits in a string object instead of
        // being passed as a literal.
        std::u16string name = u"Refresh";
        LPOLESTR names[] = {name.data()};
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK);
        // Scripts and other late-bound clients may keep this number, so it is checked as well as
        // the lookup's success.
        EXPECT_EQ(id, 3);
    }
    // Both pointers were released at the end of the block above. That scope is what lets this call
    // answer S_OK; with either still held, the control would remain alive.
    EXPECT_EQ(entry("DllCanUnloadNow"), S_OK);

    auto getClassObject = module_->function<HRESULT (*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    // The type library lists classes beyond the control, but asking the module for a factory for
    // one of these three is refused.
    for (const CLSID& clsid : {CLSID_PlotTemplate, CLSID_PlotGraphic, CLSID_Pageshow}) {
        // Starts as a non-null value, so the check below proves that the call cleared the pointer
        // on failure and didn't just leave it alone.
        void* factory = reinterpret_cast<void*>(1);
        EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(factory, nullptr);
    }
}
