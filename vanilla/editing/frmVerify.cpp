/*
 * Lets the user pick one feature out of a set of candidates shared through VERIFY_MODULE, and
 * hands the answer back through the same module. A "REFRESH" signal starts a pick: the candidates
 * are drained into a flat, depth-marked array, the array becomes indented list rows, and a lone
 * row is accepted at once. Otherwise a click on a row flashes its feature in the view, and OK or
 * Cancel sets the result and hides the window. The list rows carry array indices, so the array
 * must stay unchanged while its rows are shown.
 */
#include "vanilla/editing/frmVerify.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/mainwin/frmBitmaps.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace v = VERIFY_MODULE;
using com::Late;
using com::Variant;

namespace {

// How long a tried row stays red.
constexpr std::int32_t kVerifyFlashMs = 500;
// The entries made at each build (indices 0 to 10), and the steps the array grows by.
constexpr std::int16_t kVerifyFirstCapacity = 10;
// Growth happens in AddEntry when an index passes the capacity: the twelfth entry, index 11, takes
// a capacity of 10 to 15, which is 16 slots.
constexpr std::int16_t kVerifyCapacityStep = 5;
// The list's margins, in pixels.
constexpr double kVerifyMarginPixels = 4;

// The code character of a feature class, drawn by the list as that icon of its strip; 0 for
// a class without one.
char VerifyKindCode(std::int32_t classID) {
    // The result becomes the first character of a row's text in EntryLabel, so these are control
    // characters 1 to 7 and not digits.
    switch (classID) {
        case 0x940000: return 1;  // polygon
        case 0xA0000: return 2;   // polyline
        case 0xB0000: return 3;   // symbol
        case 0x520000:
        case 0x440000: return 4;  // arcs
        case 0x290000:
        case 0x410000:
        case 0x900000: return 5;  // dimensions
        case 0x120000: return 6;  // raster
        case 0x3E0000: return 7;  // text
        default: return 0;
    }
}

Late VerifyDocument() { return Late(TREVAST_MODULE::MapDocument); }

// The document's "Verify" selection, made with its red display when the document has none
// (a document opened after the window was loaded gets it at its first flash).
Late VerifySelection() {
    // Empty when no document is open; the callers must expect an empty selection as the result.
    const Late document = VerifyDocument();
    if (!document) return {};
    const Variant name = Variant::from_utf8(v::kVerifySelection);
    // An existing selection is returned as it stands, so the display settings below are applied
    // just once per document, when the selection is made.
    Late selection = ENGINECALL::ObjectOf(document.call("GetSelection", {name}));
    if (selection) return selection;
    selection = ENGINECALL::ObjectOf(document.call("NewSelection", {name}));
    if (!selection) return {};
    for (const std::int32_t set : {100, 102, 3, 2}) {
        if (const Late p = ENGINECALL::ObjectOf(selection.call("GetProperty", {Variant(set)}))) {
            p.put("Color", Variant(std::int32_t{255}));
            p.put("LineThickness", Variant(std::int32_t{-2}));
            p.put("UseForSymbols", Variant(true));
            p.put("FillForeColor", Variant(std::int32_t{255}));
            p.put("LineStyleOnly", Variant(false));
            p.put("FillStyle", Variant(std::int32_t{0}));
            p.put("Priority", Variant(std::int32_t{0}));
            p.put("NodeBitmapNumber", Variant(std::int32_t{1}));
        }
        selection.call("SetOverrideMask", {Variant(set), Variant(std::int32_t{147514})});
    }
    return selection;
}

}  // namespace

frmVerify::frmVerify(forms::Module& module) : Form("frmVerify", module) {}

// In these accessors touch() must run before the pointer in c_ is read, and the comma operator
// guarantees that order; the pointers are filled in by createControls.
forms::HostedControl& frmVerify::List() { return touch(), *c_.List; }
forms::CheckBox& frmVerify::rbFeatures() { return touch(), *c_.rbFeatures; }
forms::CheckBox& frmVerify::rbObjects() { return touch(), *c_.rbObjects; }
forms::Frame& frmVerify::Frame3D1() { return touch(), *c_.Frame3D1; }
forms::CommandButton& frmVerify::cmdOK() { return touch(), *c_.cmdOK; }
forms::CommandButton& frmVerify::cmdCancel() { return touch(), *c_.cmdCancel; }
forms::Frame& frmVerify::panelButton() { return touch(), *c_.panelButton; }

void frmVerify::createControls() {
    setCaption("Verify");
    // This size also becomes the smallest one allowed, since Form_Load reads it back as the
    // minimum for Form_Resize.
    Move(forms::kOmitted, forms::kOmitted, 4680, 3600);

    c_.List = &add<forms::HostedControl>("List", nullptr,
                                         [] { return TREVAST_MODULE::MakeFormControl("ObList.ObList"); });
    c_.List->setTypeName("ObList");
    c_.List->Move(60, 60, 4440, 2295);
    // The hosted control reports its events by name. The comparison ignores case, and events other
    // than Click are dropped.
    c_.List->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Click", vb::CompareMethod::Text) == 0)
            ENGINECALL::RelayEvent([this] { List_Click(); });
    };

    c_.panelButton = &add<forms::Frame>("panelButton");
    c_.panelButton->Move(75, 2430, 4410, 630);
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1", c_.panelButton);
    c_.Frame3D1->Move(0, 0, 2175, 615);
    c_.rbFeatures = &add<forms::CheckBox>("rbFeatures", c_.Frame3D1);
    c_.rbFeatures->setCaption("Features");
    c_.rbFeatures->Move(105, 240, 1035, 255);
    c_.rbObjects = &add<forms::CheckBox>("rbObjects", c_.Frame3D1);
    c_.rbObjects->setCaption("Objects");
    c_.rbObjects->Move(1140, 240, 975, 255);
    c_.cmdOK = &add<forms::CommandButton>("cmdOK", c_.panelButton);
    c_.cmdOK->setCaption("&OK");
    c_.cmdOK->Move(2265, 180, 1005, 375);
    c_.cmdOK->setDefault(true);
    c_.cmdCancel = &add<forms::CommandButton>("cmdCancel", c_.panelButton);
    c_.cmdCancel->setCaption("&Cancel");
    c_.cmdCancel->Move(3345, 180, 1005, 375);
    c_.cmdCancel->setCancel(true);

    c_.cmdOK->Click = [this] { cmdOK_Click(); };
    c_.cmdCancel->Click = [this] { cmdCancel_Click(); };
    c_.rbFeatures->Click = [this] { rbFeatures_Click(); };
    c_.rbObjects->Click = [this] { rbObjects_Click(); };
}

void frmVerify::Form_Load() {
    forms::HostedControl& list = *c_.List;
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    // Taken after the translation, so a size changed by it would count as the minimum.
    minWidth_ = Width();
    minHeight_ = Height();
    // The hosted list can be missing when its object could not be made; here and in the other
    // methods that is tested before its properties are used.
    if (c_.List->object()) {
        const Variant icons = forms::ThisModule().instance<frmBitmaps>().PictureObject("imgFeatureClasses");
        if (icons.vt == com::VT_DISPATCH) list.put("Icons", icons);
        list.put("IconWidth", Variant(std::int32_t{16}));
        list.put("IconHeight", Variant(std::int32_t{15}));
    }
    // Without a document there is nothing to flash; the selection comes with the first one.
    try {
        ENGINECALL::Engine([] { VerifySelection(); });
    } catch (const vb::VbError&) {
    }
}

void frmVerify::Form_Resize() {
    // A resize can arrive before createControls has made the controls.
    if (!c_.List || !c_.panelButton) return;
    if (WindowState() == forms::vbMinimized) return;
    // The minimum is enforced in the normal state only; a maximized window keeps the size it was
    // given.
    if (WindowState() == forms::vbNormal) {
        if (Width() < minWidth_) setWidth(minWidth_);
        if (Height() < minHeight_) setHeight(minHeight_);
    }
    try {
        const double px = forms::Screen().TwipsPerPixelX(), py = forms::Screen().TwipsPerPixelY();
        forms::Frame& panel = *c_.panelButton;
        // The button panel keeps its size and is centred along the bottom edge; the list takes
        // what is left above it.
        panel.Move((ScaleWidth() - panel.Width()) / 2, ScaleHeight() - panel.Height());
        // The list ends one pixel above the panel. At 15 twips a pixel and a panel top of 2430, it
        // starts at 60 and is 2430 - 15 - 60 = 2355 high, so it ends at 2415. The clamps to 0 keep
        // a small window from asking for a negative size.
        c_.List->Move(kVerifyMarginPixels * px, kVerifyMarginPixels * py, std::max(ScaleWidth() - 2 * kVerifyMarginPixels * px, 0.0),
                      std::max(panel.Top() - py - kVerifyMarginPixels * py, 0.0));
    } catch (const vb::VbError&) {
        // A window too small for the layout keeps the last one.
    }
}

void frmVerify::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

void frmVerify::Signal_Change() {
    // The signal's text works as a command, in either case. Clearing it at the end lets the same
    // word count as a change next time; the change made by the clearing itself stops at the empty
    // test.
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        RefreshPick();
    else
        TREVAST_MODULE::UnhandledSignal("frmVerify", *this);
    Signal().setText("");
}

void frmVerify::RefreshPick() {
    forms::HostedControl& list = *c_.List;
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    // Without a candidate list the pick ends as a cancelled one would: result false, window
    // hidden.
    if (!v::VerifyCandidates) {
        v::VerifyResult = false;
        TOPMOST_MODULE::HideTopmost(*this);
        return;
    }
    // The low two bits say which boxes are checked (1 features, 2 objects, 3 both). The enquiry
    // flag is kept apart from them and decides whether the user may change the boxes.
    mode_ = static_cast<std::int16_t>(v::VerifyMode & 3);
    const bool enquiry = (v::VerifyMode & v::kModeEnquiry) != 0;
    c_.rbObjects->setEnabled(enquiry);
    c_.rbFeatures->setEnabled(enquiry);
    forms::Screen().setMousePointer(forms::vbHourglass);
    // Restores the pointer on every way out, including an error thrown while building or filling.
    struct Pointer {
        ~Pointer() { forms::Screen().setMousePointer(forms::vbDefault); }
    } pointer;
    BuildEntries();
    FillList();
    // Must be cleared before the single-row case below, which sets it to true again.
    v::VerifyResult = false;
    const std::int32_t rows = c_.List->object() ? vb::CLng(list.get("ListCount")) : 0;
    // No rows means no dialog and a false result. One row means no dialog and a true result, with
    // the row selected first because cmdOK_Click reads ListIndex. With two or more rows the answer
    // waits for the user.
    v::VerifyNoDialog = rows == 0;
    if (rows == 1) {
        v::VerifyNoDialog = true;
        v::VerifyResult = true;
        list.put("ListIndex", Variant(std::int16_t{0}));
        cmdOK_Click();
    }
}

void frmVerify::GrowEntries(std::int16_t capacity) {
    // The capacity is the highest usable index, not a count, hence the extra slot.
    capacity_ = capacity;
    entries_.resize(static_cast<std::size_t>(capacity_) + 1);
}

void frmVerify::BuildEntries() {
    entries_.assign(static_cast<std::size_t>(kVerifyFirstCapacity) + 1, VerifyEntry{});
    capacity_ = kVerifyFirstCapacity;
    count_ = 0;
    try {
        ENGINECALL::Engine([&] {
            const Late& candidates = v::VerifyCandidates;
            for (;;) {
                // Each round starts over from the first candidate, because AddEntry and the
                // removal below change the collection during the walk.
                candidates.call("First");
                const Late feature = ENGINECALL::ObjectOf(candidates.call("Next"));
                if (!feature) break;
                const std::int32_t before = vb::CLng(candidates.get("Count"));
                std::int32_t areaID = 0, id = 0;
                ENGINECALL::IdsOf(feature, areaID, id);
                std::int32_t topArea = areaID, topID = id;
                // A candidate inside a compound is listed through its top-level feature. Two
                // candidates from one compound therefore give one top row: the second finds the
                // compound already listed.
                COMPOUND_MODULE::GetTopLevelFeature(areaID, id, topArea, topID);
                AddEntry(topArea, topID, 0);
                // AddEntry removes what it adds, but it returns early on a duplicate and may list
                // only the parent, so the candidate itself can still be here.
                if (vb::CBool(candidates.call("IncludesFeature", {Variant(areaID), Variant(id)})))
                    candidates.call("Remove", {Variant(areaID), Variant(id)});
                // A list that will not give up its first feature would never end the walk.
                if (vb::CLng(candidates.get("Count")) >= before) break;
            }
        });
    } catch (const vb::VbError&) {
        // The building stops; what was built is shown.
    }
    // Makes room for a closing entry with cleared flags at index count_. With 11 entries and a
    // capacity of 10, index 11 does not exist yet, so the capacity becomes 11.
    if (count_ > capacity_) GrowEntries(static_cast<std::int16_t>(capacity_ + 1));
    entries_[static_cast<std::size_t>(count_)].Flags = 0;
}

void frmVerify::AddEntry(std::int32_t areaID, std::int32_t id, std::int16_t depth) {
    // A feature is listed once, at the place where it was met first; a repeat is ignored together
    // with its children.
    for (std::int16_t i = 0; i < count_; ++i)
        if (entries_[static_cast<std::size_t>(i)].AreaID == areaID && entries_[static_cast<std::size_t>(i)].ID == id)
            return;
    // The count and the capacity are 16-bit; the closing entry needs room beyond the last.
    if (count_ >= INT16_MAX - kVerifyCapacityStep) vb::raise(vb::err::Overflow);
    const std::int16_t index = count_;
    ++count_;
    if (index > capacity_) GrowEntries(static_cast<std::int16_t>(capacity_ + kVerifyCapacityStep));
    const bool compound = COMPOUND_MODULE::FeatureIsCompound(areaID, id);
    // Taken after any growth, which can move the array. For the same reason it must not be used
    // after the recursive calls below.
    VerifyEntry& entry = entries_[static_cast<std::size_t>(index)];
    entry.AreaID = areaID;
    entry.ID = id;
    entry.Flags = static_cast<std::int16_t>((depth & kDepthMask) | (compound ? kCompoundFlag : 0));
    entry.Label = EntryLabel(areaID, id);
    // Children are added directly after their parent, one level deeper. AddRows depends on this
    // order to rebuild the tree from the depths alone.
    if ((mode_ & v::kModeFeatures) && compound) {
        std::int16_t context = -1;
        COMPOUND_MODULE::CompoundChildrenIterate(context, areaID, id);
        // Ends the iteration even when a nested AddEntry throws, so no context stays open.
        struct Stop {
            std::int16_t& context;
            ~Stop() { COMPOUND_MODULE::CompoundChildrenStop(context); }
        } stop{context};
        std::int32_t childArea = 0, childID = 0;
        while (COMPOUND_MODULE::CompoundChildrenNext(context, childArea, childID))
            AddEntry(childArea, childID, static_cast<std::int16_t>(depth + 1));
    }
    // A listed feature that is also a candidate is taken out, so that the walk in BuildEntries
    // does not meet it again.
    const Late& candidates = v::VerifyCandidates;
    if (candidates && vb::CBool(candidates.call("IncludesFeature", {Variant(areaID), Variant(id)})))
        candidates.call("Remove", {Variant(areaID), Variant(id)});
}

std::string frmVerify::EntryLabel(std::int32_t areaID, std::int32_t id) {
    std::string label;
    try {
        if (COMPOUND_MODULE::FeatureIsCompound(areaID, id)) {
            label = " ";
        } else {
            // A polyline on a layer named Roads reads as character 2, a space and "Roads". A class
            // without an icon reads "[feature] Roads", and a compound gets just the leading space.
            const char code = VerifyKindCode(COMPOUND_MODULE::FeatureClassID(areaID, id));
            label = code ? std::string(1, code) : std::string("[feature]");
            label += " ";
        }
        std::string name = FORMMGR_MODULE::GetFormNameForFeature(areaID, id);
        // The layer name stands in when the feature has no form name, or only the generic
        // "ArcView".
        if (name.empty() || vb::UCase(name) == "ARCVIEW") name = FEATURES_MODULE::GetFeatureLayerName(Late(), id, areaID);
        label += name;
    } catch (const vb::VbError&) {
        // The text made so far.
    }
    return label;
}

void frmVerify::FillList() {
    forms::HostedControl& list = *c_.List;
    // Setting a box from code can raise its Click; while busy_ is set, ModeBoxClicked ignores it
    // and does not call back into this method.
    busy_ = true;
    struct Busy {
        bool& flag;
        ~Busy() { flag = false; }
    } busy{busy_};
    switch (mode_) {
        case 1:
            setCaption(STDFMT_MODULE::StdFmtMsg("Verify (Features Only)"));
            c_.rbObjects->setValue(0);
            c_.rbFeatures->setValue(1);
            break;
        case 2:
            setCaption(STDFMT_MODULE::StdFmtMsg("Verify (Objects Only)"));
            c_.rbObjects->setValue(1);
            c_.rbFeatures->setValue(0);
            break;
        case 3:
            setCaption(STDFMT_MODULE::StdFmtMsg("Verify"));
            c_.rbObjects->setValue(1);
            c_.rbFeatures->setValue(1);
            break;
        default: break;
    }
    busy_ = false;
    if (!c_.List->object()) return;
    list.call("Clear");
    // Redrawing is off while the rows are added, so the list paints once at the end.
    list.put("AutoRedraw", Variant(false));
    std::int16_t i = 0;
    if (count_ > 0) AddRows("", i);
    list.put("AutoRedraw", Variant(true));
}

// Adds the run of entries at the depth of entry i, and recurses for deeper ones with two more
// spaces of indent. The index is shared by reference, so the caller continues where the recursion
// stopped. For depths 0, 1, 1, 0 the outer call adds entry 0, the inner call adds 1 and 2 and
// returns at 3, and the outer call adds 3. On entry i must be below count_.
void frmVerify::AddRows(const std::string& prefix, std::int16_t& i) {
    forms::HostedControl& list = *c_.List;
    const auto depthOf = [this](std::int16_t at) {
        return static_cast<std::uint16_t>(entries_[static_cast<std::size_t>(at)].Flags) & kDepthMask;
    };
    const std::uint16_t depth = depthOf(i);
    const std::string deeper = prefix + "  ";
    do {
        if (depthOf(i) > depth) {
            AddRows(deeper, i);
        } else {
            list.call("AddItem", {Variant::from_utf8(prefix + entries_[static_cast<std::size_t>(i)].Label)});
            // Stores the array index with the row; List_Click and cmdOK_Click find the entry
            // through it and not by the row's position.
            list.put("ItemData", Variant(std::int32_t{i}), {list.get("NewIndex")});
            ++i;
        }
    } while (i < count_ && depthOf(i) >= depth);
}

void frmVerify::ModeBoxClicked(forms::CheckBox& clicked) {
    if (busy_) return;
    const bool features = c_.rbFeatures->Value() == 1, objects = c_.rbObjects->Value() == 1;
    // One box must stay checked: clearing the last one checks it again, with busy_ set so that
    // this change is not taken for a click.
    if (!features && !objects) {
        busy_ = true;
        clicked.setValue(1);
        busy_ = false;
        return;
    }
    const std::int16_t mode = features && objects ? 3 : features ? 1 : 2;
    if (mode == mode_) return;
    mode_ = mode;
    FillList();
}

void frmVerify::rbFeatures_Click() { ModeBoxClicked(*c_.rbFeatures); }
void frmVerify::rbObjects_Click() { ModeBoxClicked(*c_.rbObjects); }

void frmVerify::List_Click() {
    forms::HostedControl& list = *c_.List;
    if (flashing_ || !c_.List->object()) return;
    const std::int32_t row = vb::CLng(list.get("ListIndex"));
    // ListIndex is negative when no row is selected.
    if (row < 0) return;
    const std::int32_t index = vb::CLng(list.get("ItemData", {Variant(row)}));
    if (index < 0 || index >= count_) return;
    HighlightEntry(static_cast<std::int16_t>(index));
}

void frmVerify::HighlightEntry(std::int16_t index) {
    // The wait at the end can let further clicks in; they are ignored until this flash is over.
    if (flashing_ || index < 0 || index >= count_) return;
    const Late view = v::VerifyView;
    if (!view) return;
    flashing_ = true;
    struct Flash {
        bool& flag;
        ~Flash() { flag = false; }
    } flash{flashing_};
    // A copy, so the flash does not depend on the array staying in place.
    const VerifyEntry entry = entries_[static_cast<std::size_t>(index)];
    std::vector<COMPOUND_MODULE::LeafEntry> leaves;
    if (static_cast<std::uint16_t>(entry.Flags) & kCompoundFlag) {
        COMPOUND_MODULE::CollectLeafFeatures(entry.AreaID, entry.ID);
        const COMPOUND_MODULE::LeafList& found = COMPOUND_MODULE::LeafFeatures;
        // The leaf list is shared by its module, so its first count entries are copied before
        // other calls can refill it.
        leaves.assign(found.entries.begin(), found.entries.begin() + found.count);
    } else {
        leaves.push_back({entry.AreaID, entry.ID});
    }
    Late selection;
    ENGINECALL::Engine([&] {
        view.put("DoubleBuffer", Variant(true));
        selection = VerifySelection();
        if (!selection) return;
        const Late document = VerifyDocument();
        for (const auto& leaf : leaves) {
            const Variant feature = document.call("TryFindFeature", {Variant(leaf.AreaID), Variant(leaf.ID)});
            // A leaf that the document cannot find is skipped, and the others still flash.
            if (ENGINECALL::ObjectOf(feature)) selection.call("AddFeature", {feature});
        }
        // Draws the red now, before the wait begins.
        view.call("UpdateNow");
    });
    // The red goes whatever the wait let happen meanwhile.
    struct Unflash {
        const Late& view;
        const Late& selection;
        ~Unflash() {
            // Each step is guarded by itself, so a failed one does not keep the next from running.
            // This object is declared after the flashing_ guard and so is destroyed before it:
            // clicks stay ignored until the view is restored.
            vb::resumeNext([&] {
                if (selection) selection.call("RemoveAll");
            });
            vb::resumeNext([&] { view.call("UpdateNow"); });
            vb::resumeNext([&] { view.put("DoubleBuffer", Variant(false)); });
        }
    } unflash{view, selection};
    TREVAST_MODULE::DelayMs(kVerifyFlashMs);
}

void frmVerify::cmdOK_Click() {
    forms::HostedControl& list = *c_.List;
    if (!c_.List->object()) return;
    const std::int32_t row = vb::CLng(list.get("ListIndex"));
    // With no row selected, OK does nothing and the window stays open.
    if (row < 0) return;
    const std::int32_t i = vb::CLng(list.get("ItemData", {Variant(row)}));
    if (i < 0 || i >= count_) return;
    const VerifyEntry& entry = entries_[static_cast<std::size_t>(i)];
    v::VerifyResult = true;
    // The answer is always a single feature, stored at index 0. For an indented row it is the
    // child itself, not its compound.
    v::SetVerifyNum(1);
    v::ReDimVerifyID(0, 0);
    v::SetVerifyAreaID(0, entry.AreaID);
    v::SetVerifyID(0, entry.ID);
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmVerify::cmdCancel_Click() {
    // Only the result flag changes; the number and IDs of an earlier pick stay, so they mean
    // something only while VerifyResult is true.
    v::VerifyResult = false;
    TOPMOST_MODULE::HideTopmost(*this);
}
