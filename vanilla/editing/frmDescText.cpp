/*
 * Turns a typed two-character prefix into a list of standard texts. The prefix box's Change event
 * calls FillList, which gets a numeric key from PrefixKey, reads the matching rows through
 * EntriesFor and puts them in the list box. Activation seeds the box from the text editor's label
 * and fills the list again. A click on a row hides the window without asking for an unload, and
 * SplitEntry takes a chosen row apart. EntriesFor and SplitEntry share one row format, so a change
 * to either needs the same change in the other.
 */
#include "vanilla/editing/frmDescText.h"

#include <algorithm>
#include <array>

#include "phrasebook/TRANSLATOR.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;

namespace {

constexpr double kPrefixWidth = 1215;
constexpr double kPrefixHeight = 375;
constexpr double kMargin = 120;

// A field's value as text: "" for a Null and for a field the table lacks.
std::string textOf(dao::Recordset& rs, std::string_view name) {
    dao::FieldList fields = rs.fields();
    // The fields are searched one by one, ignoring case, so a column that is not there ends the
    // loop and gives "" instead of an error.
    for (int i = 0; i < fields.count(); ++i) {
        dao::Field f = fields.at(i);
        if (vb::StrComp(f.name(), name, vb::CompareMethod::Text) != 0) continue;
        const com::Variant v = f.value();
        if (v.vt == com::VT_NULL || v.vt == com::VT_EMPTY) return {};
        return vb::CStr(v);
    }
    return {};
}

}  // namespace

frmDescText::frmDescText(forms::Module& module) : Form("frmDescText", module) {}

// The comma operator completes touch() before c_ is read, so pointers set by a load it causes are
// the ones used here.
forms::HostedControl& frmDescText::bedPrefix() { return touch(), *c_.bedPrefix; }
forms::ListBox& frmDescText::lbDescText() { return touch(), *c_.lbDescText; }

void frmDescText::createControls() {
    setCaption("Standard Text");
    Move(forms::kOmitted, forms::kOmitted, 4800, 3600);
    c_.lbDescText = &add<forms::ListBox>("lbDescText");
    c_.lbDescText->Move(kMargin, kMargin, 4000, 2000);
    c_.lbDescText->Click = [this] { lbDescText_Click(); };
    c_.bedPrefix = &add<forms::HostedControl>("bedPrefix", nullptr,
                                              [] { return TREVAST_MODULE::MakeFormControl("ObEdit.ObEdit"); });
    c_.bedPrefix->setTypeName("ObEdit");
    c_.bedPrefix->Move(kMargin, 2400, kPrefixWidth, kPrefixHeight);
    // The factory may yield no object, so uses of the hosted control in this file test object()
    // first. Form_Resize reads this CellHeight back for its minimum height.
    if (c_.bedPrefix->object()) {
        try {
            c_.bedPrefix->put("CellHeight", com::Variant(static_cast<std::int32_t>(kPrefixHeight)));
        } catch (const vb::VbError&) {
            // The layout then takes the box's own height.
        }
    }
    // One handler receives the control's events by name, so the name has to be compared before the
    // list is filled.
    c_.bedPrefix->ObjectEvent = [this](const std::string& event, std::vector<com::Variant>&) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) FillList();
    };
}

std::string frmDescText::PrefixText() {
    touch();
    if (!c_.bedPrefix->object()) return {};
    return vb::CStr(c_.bedPrefix->get("Text"));
}

void frmDescText::setPrefixText(const std::string& text) {
    touch();
    if (c_.bedPrefix->object()) c_.bedPrefix->put("Text", com::Variant::from_utf8(text));
}

std::optional<std::int16_t> frmDescText::PrefixKey(std::string_view prefix) {
    const std::string p = vb::UCase(vb::Trim(prefix));
    if (vb::Len(p) != 2) return std::nullopt;
    std::array<std::int32_t, 2> codes{};
    for (int i = 0; i < 2; ++i) {
        const std::string c = vb::Mid(p, i + 1, 1);
        // A character is accepted when its code converts back to the same character; otherwise a
        // real "?" and a character replaced by "?" would give the same key.
        const std::int32_t code = vb::Asc(c);
        // Asc answers "?" for a character Windows-1252 lacks: no row is keyed by one.
        if (vb::Chr(code) != c) return std::nullopt;
        codes[static_cast<std::size_t>(i)] = code;
    }
    // The sum is at most 255 * 256 + 255 = 65535, which fits the unsigned step; the signed step
    // then wraps the upper half. "Ab" is upper-cased to "AB" and gives 65 * 256 + 66 = 16706,
    // while "ÉA" gives 201 * 256 + 65 = 51521, stored as -14015.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(codes[0] * 256 + codes[1]));
}

std::vector<frmDescText::Entry> frmDescText::EntriesFor(dao::Database& config, std::int16_t key) {
    std::vector<Entry> entries;
    const com::Variant params[] = {com::Variant(key)};
    // Selecting every column and picking them out with textOf keeps a table without Abbreviation
    // or Category usable; naming a missing column in the SQL would fail the whole query.
    auto rs = config.open_recordset("SELECT * FROM StandardText WHERE Prefix=?", dao::Database::Kind::Snapshot,
                                    dao::Database::None, params);
    while (!rs->eof()) {
        Entry e;
        e.text = textOf(*rs, "Text");
        const std::string abbreviation = textOf(*rs, "Abbreviation");
        // Text "Wall" with abbreviation "WL" becomes "Wall", a TAB, then "[WL]". SplitEntry looks
        // for exactly these marks.
        if (!abbreviation.empty()) e.text += "\t[" + abbreviation + "]";
        const std::string category = textOf(*rs, "Category");
        // An empty category is kept away from the conversion, as "" is not a number. A VbError
        // raised here reaches FillList, which then shows no entries rather than part of them.
        e.data = category.empty() ? 0 : vb::CLng(com::Variant::from_utf8(category));
        entries.push_back(std::move(e));
        rs->move_next();
    }
    rs->close();
    return entries;
}

bool frmDescText::SplitEntry(const std::string& entry, std::int32_t data, std::string& text, std::string& abbreviation) {
    // Both results are emptied first, so the placeholder row hands back no leftovers from an
    // earlier call.
    text.clear();
    abbreviation.clear();
    if (data == kNoMatchData) return false;
    const std::size_t tab = entry.find('\t');
    // Without a TAB, find gives npos and substr takes the whole entry as the text.
    text = entry.substr(0, tab);
    if (tab != std::string::npos) {
        const std::size_t open = entry.find('[', tab + 1);
        if (open != std::string::npos) {
            const std::size_t close = entry.find(']', open + 1);
            // In "Wall<TAB>[WL]" the bracket opens at 5 and closes at 8, so 8 - 5 - 1 = 2
            // characters are taken. With no closing bracket the rest of the entry is the
            // abbreviation.
            abbreviation = entry.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        }
    }
    return !text.empty();
}

std::string frmDescText::PrefixFromEditorText(const std::string& editorText) {
    // The cut comes before the trim, so a blank among the first two characters leads to the
    // default: "Brick" gives "Br", but "A wall" is cut to "A ", trimmed to "A" and replaced by
    // "Ab".
    const std::string p = vb::Trim(vb::Left(editorText, 2));
    return vb::Len(p) == 2 ? p : std::string("Ab");
}

void frmDescText::FillList() {
    touch();
    const std::optional<std::int16_t> key = PrefixKey(PrefixText());
    // The length is tested apart from the key because an empty key has two causes. A half-typed
    // prefix keeps the present list, while two characters without a key go on and show the
    // no-match row.
    const bool twoCharacters = vb::Len(vb::Trim(PrefixText())) == 2;
    if (!twoCharacters) return;
    std::vector<Entry> entries;
    // A character outside the table's code page has no row; so has a configuration without
    // the table, which must not take the editor down with it.
    if (key && DBMGR_MODULE::ConfigDB && DBMGR_MODULE::ConfigDB->is_open()) {
        try {
            entries = EntriesFor(*DBMGR_MODULE::ConfigDB, *key);
        } catch (const vb::VbError&) {
            entries.clear();
        }
    }
    forms::ListBox& list = *c_.lbDescText;
    if (list.ListCount() > 0) list.Clear();
    if (entries.empty()) {
        list.AddItem(kNoMatchText);
        // NewIndex is the row just added, so the item data has to be set before another AddItem.
        // The placeholder is an ordinary row that can be clicked; its data is what makes
        // SplitEntry refuse it.
        list.setItemData(list.NewIndex(), kNoMatchData);
        return;
    }
    for (const Entry& e : entries) {
        list.AddItem(e.text);
        list.setItemData(list.NewIndex(), e.data);
    }
}

void frmDescText::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
}

void frmDescText::Form_Activate() {
    if (c_.bedPrefix->Visible()) {
        try {
            c_.bedPrefix->SetFocus();
        } catch (const vb::VbError&) {
            // Not yet able to take the focus: the user clicks into it.
        }
    }
    // The editor that opened the picker is loaded; one that is not has no text to offer.
    std::string editorText;
    frmTextCreateEdit& editor = forms::ThisModule().instance<frmTextCreateEdit>();
    if (editor.loaded()) editorText = editor.lblText().Caption();
    // FillList is called outright afterwards, so the list is filled whether or not this assignment
    // raises a Change event.
    setPrefixText(PrefixFromEditorText(editorText));
    FillList();
}

void frmDescText::Form_Resize() {
    // A resize can arrive before createControls has set the pointers.
    if (!c_.bedPrefix || !c_.lbDescText) return;
    forms::HostedControl& box = *c_.bedPrefix;
    forms::ListBox& list = *c_.lbDescText;
    // The list's left gap serves as the margin on every side, so moving the list in createControls
    // changes the whole layout.
    const double m = list.Left() - ScaleLeft();
    double cell = box.Height();
    try {
        if (c_.bedPrefix->object()) {
            const double h = vb::CLng(c_.bedPrefix->get("CellHeight"));
            if (h > 0) cell = h;
        }
    } catch (const vb::VbError&) {
        // No cell height: the box's own.
    }
    const double frameW = Width() - ScaleWidth(), frameH = Height() - ScaleHeight();
    // The minimum leaves room for the box, a list one cell high and three margins. With a cell of
    // 375 and a margin of 120 that is 2 * 375 + 3 * 120 = 1110 high, plus the window frame.
    const double minW = box.Width() + 2 * m + frameW, minH = 2 * cell + 3 * m + frameH;
    if (Width() < minW) setWidth(minW);
    if (Height() < minH) setHeight(minH);
    try {
        // The inner size is read only now, since the lines above may have enlarged the window.
        const double innerW = ScaleWidth(), innerH = ScaleHeight();
        box.Move((innerW - box.Width()) / 2, innerH - m - box.Height());
        // The three margins lie above the list, between list and box, and below the box. At an
        // inner height of 3000 the list is 3000 - 375 - 360 = 2265 high and ends at 2385, 120
        // above the box at 2505. The max calls keep a small window from giving negative sizes.
        list.Move(list.Left(), m, std::max(innerW - 2 * m, 0.0), std::max(innerH - box.Height() - 3 * m, 0.0));
    } catch (const vb::VbError&) {
        // A window too small for the layout keeps the last one.
    }
}

void frmDescText::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

void frmDescText::lbDescText_Click() { TOPMOST_MODULE::HideTopmost(*this); }
