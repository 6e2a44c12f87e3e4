/*
 * Shows the fields of a record set's current record as rows of name and value, and can replace a
 * value by a text looked up in a second database. Refresh does the work: it clears the list, skips
 * hidden fields and sends each value through lookup when a lookup database is named. Most setters
 * only store a value and announce it, so changed lookup settings or a new record set show at the
 * next Refresh, which a click on the list also starts. The inner list is made by list() on first
 * use, and every path that changes it goes through there. Stored properties are read and written
 * with matching defaults.
 */
#include "panelkit/RecordPane/RECORDVIEW.h"

#include <algorithm>
#include <utility>

#include "panelkit/FACES.h"
#include "panelkit/STRINGTOOLS.h"
#include "platform/com/bstr.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"

namespace recordpane {

namespace vb = platform::vb;
using com::Variant;

namespace {

// OLE colours with the high bit set name a system colour by its index: 5 is the window background,
// 8 the window text. They follow the user's colour scheme instead of being fixed values.
constexpr std::int32_t kWindow = static_cast<std::int32_t>(0x80000005u);
constexpr std::int32_t kWindowText = static_cast<std::int32_t>(0x80000008u);
// Room left beside the value column for the list's frame and scroll bar (twips).
constexpr double kValueColumnMargin = 650;

bool isNull(const Variant& v) { return v.vt == com::VT_NULL; }

// A lookup query: the text, with a "?" for each value, and the values in order.
struct Query {
    std::string sql;
    std::vector<Variant> params;
};

// What a field's value is bound as: its text for a Text field, else the value itself; a
// Null or an empty text is bound as Null, so that the query runs and finds nothing.
Variant boundValue(const dao::Field& field, const Variant& value) {
    // Null is tested first, so CStr is not called on it.
    if (isNull(value)) return Variant::null();
    const std::string text = vb::CStr(value);
    if (text.empty()) return Variant::null();
    if (field.type() == dao::FieldType::Text) return Variant::from_utf8(text);
    return value;
}

// Inside a literal or a bracketed name a closing character is written twice to stand for itself:
// O'Brien becomes O''Brien with close ', and A]B becomes A]]B with close ].
std::string doubledIn(const std::string& text, char close) {
    std::string out;
    for (char c : text) {
        if (c == close) out += close;
        out += c;
    }
    return out;
}

// The template with its markers filled: outside literals and brackets the table is a
// bracketed name and the field and the value are parameters ('%Value%' with its quotes
// too); inside a literal or a bracketed name a marker becomes its text, escaped for it.
Query fromTemplate(const std::string& sql, const std::string& table, const std::string& field,
                   const Variant& value) {
    static const std::string kTable = "%Table%", kField = "%Field%", kValue = "%Value%", kQuotedValue = "'%Value%'";
    Query q;
    // Used only where the marker stands inside a longer literal or a name; a Null leaves nothing
    // there.
    const std::string valueText = isNull(value) ? std::string() : vb::CStr(value);
    // compare stops at the end of sql, so a marker cut off by the end does not match and nothing
    // is read past it.
    const auto at = [&](std::size_t i, const std::string& marker) {
        return sql.compare(i, marker.size(), marker) == 0;
    };
    std::size_t i = 0;
    // One pass from left to right. Filled-in text goes straight to the output and is not scanned
    // again, so a value that contains "%Table%" stays as it is. For the table Orders, "FROM
    // %Table% WHERE F = '%Value%'" becomes "FROM [Orders] WHERE F = ?".
    while (i < sql.size()) {
        // The quoted marker must be tested before the quote branch below, which would otherwise
        // open a literal and fill in text instead of binding a parameter.
        if (at(i, kQuotedValue) || at(i, kValue)) {
            q.sql += '?';
            // Parameters go by position, so a marker used twice adds its value twice.
            q.params.push_back(value);
            i += at(i, kQuotedValue) ? kQuotedValue.size() : kValue.size();
        } else if (at(i, kField)) {
            q.sql += '?';
            // Outside brackets the field's name is data to compare with, not a column. A template
            // that needs it as a column writes [%Field%].
            q.params.push_back(Variant::from_utf8(field));
            i += kField.size();
        } else if (at(i, kTable)) {
            q.sql += dao::bracketed(table);
            i += kTable.size();
        } else if (sql[i] == '\'' || sql[i] == '"' || sql[i] == '[') {
            // The opening character decides which one closes the part: ] for [, and the same quote
            // for a quote.
            const char close = sql[i] == '[' ? ']' : sql[i];
            q.sql += sql[i++];
            // If the closing character is missing, the loop runs to the end of the template and
            // copies the rest.
            while (i < sql.size()) {
                if (sql[i] == close) {
                    q.sql += sql[i++];
                    // A doubled closing character, as in 'it''s', is part of the literal. Both are
                    // copied and the literal goes on.
                    if (i < sql.size() && sql[i] == close) {
                        q.sql += sql[i++];
                        continue;
                    }
                    break;
                }
                if (at(i, kTable)) {
                    // Within brackets the plain name is enough, since the template supplies the
                    // brackets. Within quotes the name gets its own brackets first and is then
                    // escaped for the quote.
                    q.sql += doubledIn(close == ']' ? table : dao::bracketed(table), close);
                    i += kTable.size();
                } else if (at(i, kField)) {
                    q.sql += doubledIn(field, close);
                    i += kField.size();
                } else if (at(i, kValue)) {
                    // Reached when the marker is only part of a literal: '%Value%*' with O'Brien
                    // becomes 'O''Brien*'.
                    q.sql += doubledIn(valueText, close);
                    i += kValue.size();
                } else {
                    q.sql += sql[i++];
                }
            }
        } else {
            q.sql += sql[i++];
        }
    }
    return q;
}

// The container's font for the list: a new control starts with it, as does one stored without a font.
void takeAmbientFont(const forms::UserControl& control, forms::ListView& l) {
    const auto ambient = control.Ambient();
    // Without an ambient font name the list keeps its own; the size is taken either way.
    if (!ambient.FontName.empty()) l.setFontName(ambient.FontName);
    l.setFontSize(ambient.FontSize);
}

}  // namespace

// a is shortened: the token and its separator are taken off its front.
std::string Token(std::string& a, const std::string& t) { return panelkit::NextToken(a, t); }

RecordView::RecordView(forms::Form& form, std::string name, forms::Control* container)
    : UserControl(form, std::move(name), container), form_(form) {
    // Gives the hidden-field arrays their shape from the start. The list itself is not made here
    // but on first use.
    parseHideFields();
}

// Makes the list on the first call and answers the same one afterwards. The form holds the
// control; list_ only points to it.
forms::ListView& RecordView::list() {
    if (!list_) {
        // list_ must be set before resize() below, which calls list() again and would otherwise
        // make another list without end.
        list_ = &form_.add<forms::ListView>(Name() + "_list", this);
        list_->setBackColor(kWindow);
        list_->setForeColor(kWindowText);
        // Initialize: the two columns.
        auto& columns = list_->ColumnHeaders();
        columns.Clear();
        // The order matters: resize() widens column 2, and Refresh writes the value as sub-item 1,
        // the one after the name.
        columns.Add(1, "Name", "Name");
        columns.Add(2, "Value", "Value");
        list_->ColumnClick = [this](forms::PackageItem& column) { columnClick(column); };
        // A click on the list reads the record again instead of raising Click; a double click is
        // passed on as an event.
        list_->Click = [this] { Refresh(); };
        list_->DblClick = [this] { raiseClick(DblClick, indexOrNone(), evDblClick); };
        list_->KeyPress = [this](std::int16_t& ascii) { raiseKeyPress(KeyPress, indexOrNone(), evKeyPress, ascii); };
        list_->MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) {
            raiseMouse(MouseMove, indexOrNone(), evMouseMove, b, s, x, y);
        };
        resize();
    }
    return *list_;
}

// ---- properties ----

void RecordView::AutoRedraw(bool v) {
    autoRedraw_ = v;
    PropertyChanged("AutoRedraw");
}

// The getters must not create the list, so until it exists they answer the defaults it would start
// with.
std::int32_t RecordView::BackColor() const { return list_ ? list_->BackColor() : kWindow; }
void RecordView::BackColor(std::int32_t c) {
    list().setBackColor(c);
    PropertyChanged("BackColor");
}
bool RecordView::Sorted() const { return list_ && list_->Sorted(); }
void RecordView::Sorted(bool v) {
    list().setSorted(v);
    PropertyChanged("Sorted");
}
std::int16_t RecordView::SortKey() const { return list_ ? list_->SortKey() : 0; }
void RecordView::SortKey(std::int16_t v) {
    list().setSortKey(v);
    PropertyChanged("SortKey");
}
std::int16_t RecordView::SortOrder() const { return list_ ? list_->SortOrder() : 0; }
void RecordView::SortOrder(std::int16_t v) {
    list().setSortOrder(v);
    PropertyChanged("SortOrder");
}
void RecordView::WhatsThisHelpID(std::int32_t v) {
    whatsThisHelpId_ = v;
    PropertyChanged("WhatsThisHelpID");
}
std::int32_t RecordView::ForeColor() const { return list_ ? list_->ForeColor() : kWindowText; }
void RecordView::ForeColor(std::int32_t c) {
    list().setForeColor(c);
    PropertyChanged("ForeColor");
}
// A font object needs a real list, so this getter may have to create it; the const_cast allows for
// that.
com::Ptr<com::IDispatch> RecordView::Font() const {
    return panelkit::fontObjectOf(const_cast<RecordView*>(this)->list());
}
void RecordView::Font(com::IDispatch* font) {
    panelkit::takeFont(list(), font);
    PropertyChanged("Font");
}
bool RecordView::HideColumnHeaders() const { return list_ && list_->HideColumnHeaders(); }
void RecordView::HideColumnHeaders(bool v) {
    list().setHideColumnHeaders(v);
    PropertyChanged("HideColumnHeaders");
}
void RecordView::MouseIcon(com::IDispatch* picture) {
    // Takes a reference of its own, so the picture lives as long as the control holds it.
    mouseIcon_ = com::Ptr<com::IDispatch>::retain_raw(picture);
    PropertyChanged("MouseIcon");
}
void RecordView::MousePointer(std::int16_t v) {
    mousePointer_ = v;
    PropertyChanged("MousePointer");
}
// Only stored here; the column follows at the next resize().
void RecordView::AutoColumnWidth(bool v) {
    autoColumnWidth_ = v;
    PropertyChanged("AutoColumnWidth");
}

// Makes the setter of a text property. #NAME turns the method's name into the announced property
// name, so the two cannot drift apart.
#define RECORDVIEW_TEXT(NAME, MEMBER)                  \
    void RecordView::NAME(const std::string& v) {      \
        MEMBER = v;                                    \
        PropertyChanged(#NAME);                        \
    }
RECORDVIEW_TEXT(LookupSQL, lookupSql_)
RECORDVIEW_TEXT(LookupDatabase, lookupDatabase_)
RECORDVIEW_TEXT(LookupMapSourceTable, mapSourceTable_)
RECORDVIEW_TEXT(LookupMapSourceField, mapSourceField_)
RECORDVIEW_TEXT(LookupMapTargetTable, mapTargetTable_)
RECORDVIEW_TEXT(LookupMapTargetField, mapTargetField_)
RECORDVIEW_TEXT(LookupMapTable, mapTable_)
RECORDVIEW_TEXT(LookupMapTargetValue, mapTargetValue_)
#undef RECORDVIEW_TEXT

void RecordView::SearchMode(std::int16_t v) {
    searchMode_ = v;
    PropertyChanged("SearchMode");
}

// Ownership is shared with the host. A null record set is allowed, and the next Refresh then
// leaves the list empty.
void RecordView::RecordSet(std::shared_ptr<dao::Recordset> rs) {
    recordSet_ = std::move(rs);
    PropertyChanged("RecordSet");
}

void RecordView::HideFields(const std::string& v) {
    hideFields_ = v;
    PropertyChanged("HideFields");
    // The parsed arrays must follow the text, because hidden() uses both.
    parseHideFields();
}

// ---- layout, sorting, hidden fields ----

void RecordView::resize() {
    auto& l = list();
    l.Move(0, 0, Width() * scale(), Height() * scale());
    auto& columns = l.ColumnHeaders();
    // The value column takes what the first column and the margin leave: a width of 5000 with a
    // first column of 1440 gives 2910.
    if (columns.Count() == 2 && autoColumnWidth_) {
        // A control narrower than the first column and the margin gets an empty value column.
        const double width = Width() * scale() - columns.Item(std::int16_t{1}).Width() - kValueColumnMargin;
        columns.Item(std::int16_t{2}).setWidth(width > 0 ? width : 0);
    }
}

// The first click on a column sorts by it ascending, and further clicks switch between descending
// and ascending.
void RecordView::columnClick(forms::PackageItem& column) {
    auto& l = list();
    const std::int16_t i = column.Index();
    // Column indexes start at 1 and sort keys at 0. Clicking column 2 while the key is 0 sets the
    // key to 1. An unsorted list also starts here, even when its key already matches.
    if (i != l.SortKey() + 1 || !l.Sorted()) {
        l.setSortKey(static_cast<std::int16_t>(i - 1));
        l.setSorted(true);
        l.setSortOrder(0);
    } else if (l.SortOrder() == 0) {
        l.setSortOrder(1);
    } else if (l.SortOrder() == 1) {
        l.setSortOrder(0);
    }
}

// Splits the list into two parallel arrays that are used from index 1. "Orders.Id,Note" gives
// table Orders with name Id at 1, and no table with name Note at 2.
void RecordView::parseHideFields() {
    const std::size_t count = static_cast<std::size_t>(std::count(hideFields_.begin(), hideFields_.end(), ',')) + 1;
    // Refilling every slot with empty text removes what an earlier, longer list left behind.
    hiddenNames_.assign(count + 1, std::string());
    hiddenTables_.assign(count + 1, std::string());
    std::string rest = hideFields_;
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string entry = Token(rest, ",");
        // Only the first dot separates the table; later dots stay in the field's name.
        if (const auto dot = entry.find('.'); dot != std::string::npos) {
            hiddenTables_[i] = entry.substr(0, dot);
            hiddenNames_[i] = entry.substr(dot + 1);
        } else {
            hiddenNames_[i] = entry;
        }
    }
}

bool RecordView::hidden(const dao::Field& field) const {
    const std::string& name = field.name();
    // A quick way out for fields not mentioned at all. A hit proves nothing yet: "Id" is also
    // found in "OrderId", so the loop compares whole names.
    if (hideFields_.find(name) == std::string::npos) return false;
    // Starts at 1 because slot 0 is an empty placeholder. An entry without a table hides the field
    // whichever table it comes from.
    for (std::size_t i = 1; i < hiddenNames_.size(); ++i)
        if (hiddenNames_[i] == name && (hiddenTables_[i].empty() || hiddenTables_[i] == field.source_table()))
            return true;
    return false;
}

// ---- refresh ----

Variant RecordView::lookup(dao::Database& db, const dao::Recordset& rs, const dao::Field& field, const Variant& value) {
    // query tells whether a lookup was made at all, which decides at the end whether a missing
    // result is marked.
    Query q;
    bool query = false;
    // The mapping table goes before the template: LookupSQL is used only when LookupMapTable is
    // blank, and its stored default is not blank.
    if (!vb::Trim(mapTable_).empty()) {
        // With the default names this asks for the row WHERE [TableName] = ? AND [FieldName] = ?,
        // bound to the record set's name and the field's name.
        const std::string sql = "SELECT * FROM " + dao::bracketed(mapTable_) + " WHERE " +
                                dao::bracketed(mapSourceTable_) + " = ? AND " + dao::bracketed(mapSourceField_) +
                                " = ?";
        const Variant texts[] = {Variant::from_utf8(rs.name()), Variant::from_utf8(field.name())};
        auto mapping = db.open_recordset(sql, dao::Database::Kind::Snapshot, 0, texts);
        // Without a mapping row the field has no lookup, and its plain value is shown without a
        // mark.
        if (!mapping->eof()) {
            // The row names the code table and the column to show. With Colours and Label, and the
            // default target field, the query is SELECT [Label] FROM [Colours] WHERE [CodeNum] =
            // ?.
            const std::string codeTable = vb::CStr((*mapping)[mapTargetTable_].value());
            const std::string codeColumn = vb::CStr((*mapping)[mapTargetValue_].value());
            q.sql = "SELECT " + dao::bracketed(codeColumn) + " FROM " + dao::bracketed(codeTable) + " WHERE " +
                    dao::bracketed(mapTargetField_) + " = ?";
            q.params.push_back(boundValue(field, value));
            query = true;
        }
    } else if (!lookupSql_.empty()) {
        q = fromTemplate(lookupSql_, rs.name(), field.name(), boundValue(field, value));
        query = true;
    }
    if (query) {
        auto found = db.open_recordset(q.sql, dao::Database::Kind::Snapshot, 0, q.params);
        // The first column of the first row counts. It may be Null, which Refresh then shows as
        // "<not set>".
        if (!found->eof()) return found->fields().at(0).value();
    }
    // A value of 7 that finds nothing becomes "7  <No Match>". Null has a text of its own here, so
    // after a lookup it reads "<Null>", not "<not set>".
    std::string shown = isNull(value) ? std::string("<Null>") : vb::CStr(value);
    if (query) shown += "  <No Match>";
    return Variant::from_utf8(shown);
}

void RecordView::Refresh() {
    auto& items = list().ListItems();
    // Cleared before anything can fail or return, so rows of an earlier record do not remain.
    items.Clear();
    if (!recordSet_) return;
    auto& rs = *recordSet_;
    std::shared_ptr<dao::Database> db;
    // A lookup database is optional; without one the values are shown as they are. It is opened
    // shared and read-only, as lookups only read.
    if (!lookupDatabase_.empty())
        db = dao::Engine::instance().open(lookupDatabase_, dao::OpenFlags{.exclusive = false, .read_only = true});
    // Stays true from the first lookup on, across all later fields, and changes how errors are
    // treated.
    bool attempted = false;
    // Ends the refresh: the database is closed before the message box, so it is not held open
    // while the user reads the message.
    const auto fail = [&](const vb::VbError& e) {
        if (db) db->close();
        vb::MsgBox(e.description(), 0);
    };
    int count = 0;
    try {
        count = rs.fields().count();
    } catch (const vb::VbError& e) {
        return fail(e);
    }
    for (int i = 0; i < count; ++i) {
        // Stays null for a field that got no row, so nothing is written for it after the catch.
        forms::PackageItem* item = nullptr;
        Variant value = Variant::null();
        try {
            const dao::Field field = rs.fields().at(i);
            if (hidden(field)) continue;
            // The row is added before the value is read, so a field whose value or lookup fails
            // still shows its name.
            item = &items.Add(0, "", field.name());
            value = field.value();
            if (db) {
                attempted = true;
                // If lookup throws, the assignment does not happen and value keeps the field's own
                // content.
                value = lookup(*db, rs, field, value);
            }
        } catch (const vb::VbError& e) {
            // From the first lookup on, a failure only costs the field its looked-up text.
            if (!attempted) return fail(e);
        }
        // A field that could not be read after the first lookup still holds Null and shows as
        // "<not set>".
        if (item) item->setSubItems(1, isNull(value) ? std::string("<not set>") : vb::CStr(value));
    }
    if (db) db->close();
}

// ---- events ----

void RecordView::UserControl_MouseDown(std::int16_t b, std::int16_t s, float x, float y) {
    raiseMouse(MouseDown, indexOrNone(), evMouseDown, b, s, x, y);
}
// Mouse moves have two sources, this surface and the list on it; both raise the same event.
void RecordView::UserControl_MouseMove(std::int16_t b, std::int16_t s, float x, float y) {
    raiseMouse(MouseMove, indexOrNone(), evMouseMove, b, s, x, y);
}
void RecordView::UserControl_MouseUp(std::int16_t b, std::int16_t s, float x, float y) {
    raiseMouse(MouseUp, indexOrNone(), evMouseUp, b, s, x, y);
}
// Raised only for clicks on the control's own surface, since the list's clicks go to Refresh.
void RecordView::UserControl_Click() { raiseClick(Click, indexOrNone(), evClick); }
void RecordView::UserControl_DblClick() { raiseClick(DblClick, indexOrNone(), evDblClick); }
void RecordView::UserControl_Hide() { raiseClick(Hide, indexOrNone(), evHide); }

// ---- persistence ----

void RecordView::UserControl_InitProperties() {
    takeAmbientFont(*this, list());
}

void RecordView::UserControl_ReadProperties(const forms::PropertyBag& bag) {
    // Made first, because many of the properties below live in the list and not in members.
    auto& l = list();
    // A property that cannot be read keeps its value; reading goes on.
    const auto read = [&](const char* name, const Variant& fallback, const auto& apply) {
        // The conversion in apply is inside the try as well, so a stored value of the wrong kind
        // is passed over like an unreadable one.
        try {
            apply(bag.ReadProperty(name, fallback));
        } catch (const vb::VbError&) {
        }
    };
    const auto text = [](const char* s) { return Variant::from_utf8(s); };
    // Members and the list are set directly instead of through the setters, so loading does not
    // announce changes.
    read("AutoRedraw", Variant(false), [&](const Variant& v) { autoRedraw_ = vb::CBool(v); });
    // Each fallback must equal the default in UserControl_WriteProperties. A value equal to its
    // default is left out when saving and comes back from here.
    read("BackColor", Variant(kWindow), [&](const Variant& v) { l.setBackColor(vb::CLng(v)); });
    read("Sorted", Variant(false), [&](const Variant& v) { l.setSorted(vb::CBool(v)); });
    read("SortKey", Variant(std::int16_t{0}), [&](const Variant& v) { l.setSortKey(vb::CInt(v)); });
    read("SortOrder", Variant(std::int16_t{0}), [&](const Variant& v) { l.setSortOrder(vb::CInt(v)); });
    read("WhatsThisHelpID", Variant(std::int32_t{0}), [&](const Variant& v) { whatsThisHelpId_ = vb::CLng(v); });
    read("ForeColor", Variant(kWindowText), [&](const Variant& v) { l.setForeColor(vb::CLng(v)); });
    // The empty fallback is not an object, so a control stored without a font takes the
    // container's.
    read("Font", Variant(), [&](const Variant& v) {
        if (v.vt == com::VT_DISPATCH && v.pdispVal) {
            panelkit::takeFont(l, v.pdispVal);
        } else {
            takeAmbientFont(*this, l);
        }
    });
    read("HideColumnHeaders", Variant(false), [&](const Variant& v) { l.setHideColumnHeaders(vb::CBool(v)); });
    read("LabelWrap", Variant(true), [&](const Variant& v) { l.setLabelWrap(vb::CBool(v)); });
    read("MouseIcon", Variant(), [&](const Variant& v) {
        // The Variant keeps its own reference, so the member takes another. Anything but an object
        // means no icon.
        mouseIcon_ = v.vt == com::VT_DISPATCH ? com::Ptr<com::IDispatch>::retain_raw(v.pdispVal) : nullptr;
    });
    read("MousePointer", Variant(std::int16_t{0}), [&](const Variant& v) { mousePointer_ = vb::CInt(v); });
    read("AutoColumnWidth", Variant(true), [&](const Variant& v) { autoColumnWidth_ = vb::CBool(v); });
    // Must follow AutoColumnWidth, which decides whether the value column is fitted.
    resize();
    read("LookupSQL", text(""), [&](const Variant& v) { lookupSql_ = vb::CStr(v); });
    read("LookupDatabase", text(""), [&](const Variant& v) { lookupDatabase_ = vb::CStr(v); });
    // These defaults are column names of the mapping table that lookup() reads; LookupMapTable
    // below names the table itself.
    read("LookupMapSourceTable", text("TableName"), [&](const Variant& v) { mapSourceTable_ = vb::CStr(v); });
    read("LookupMapSourceField", text("FieldName"), [&](const Variant& v) { mapSourceField_ = vb::CStr(v); });
    read("LookupMapTargetTable", text("CodeTable"), [&](const Variant& v) { mapTargetTable_ = vb::CStr(v); });
    read("LookupMapTargetField", text("CodeNum"), [&](const Variant& v) { mapTargetField_ = vb::CStr(v); });
    read("SearchMode", Variant(std::int16_t{0}), [&](const Variant& v) { searchMode_ = vb::CInt(v); });
    // A record set is never stored: the host hands one over at run time.
    read("LookupMapTable", text("ListMappings"), [&](const Variant& v) { mapTable_ = vb::CStr(v); });
    read("LookupMapTargetValue", text("CodeField"), [&](const Variant& v) { mapTargetValue_ = vb::CStr(v); });
    read("HideFields", text(""), [&](const Variant& v) { hideFields_ = vb::CStr(v); });
    // Rebuilds the arrays from the text just read, as the setter would have done.
    parseHideFields();
}

void RecordView::UserControl_WriteProperties(forms::PropertyBag& bag) {
    auto& l = list();
    const auto text = [](const std::string& s) { return Variant::from_utf8(s); };
    bag.WriteProperty("AutoRedraw", Variant(autoRedraw_), Variant(false));
    bag.WriteProperty("BackColor", Variant(l.BackColor()), Variant(kWindow));
    bag.WriteProperty("Sorted", Variant(l.Sorted()), Variant(false));
    bag.WriteProperty("SortKey", Variant(l.SortKey()), Variant(std::int16_t{0}));
    bag.WriteProperty("SortOrder", Variant(l.SortOrder()), Variant(std::int16_t{0}));
    bag.WriteProperty("WhatsThisHelpID", Variant(whatsThisHelpId_), Variant(std::int32_t{0}));
    bag.WriteProperty("ForeColor", Variant(l.ForeColor()), Variant(kWindowText));
    // Written without a default, unlike the plain values. Detaching hands the reference to the
    // Variant, which releases it.
    bag.WriteProperty("Font", Variant::adopt(Font().detach()));
    bag.WriteProperty("HideColumnHeaders", Variant(l.HideColumnHeaders()), Variant(false));
    bag.WriteProperty("LabelWrap", Variant(l.LabelWrap()), Variant(true));
    // A copy of the pointer is detached, because detaching the member itself would leave the
    // control without its icon. No icon is not stored and reads back as none.
    if (mouseIcon_) bag.WriteProperty("MouseIcon", Variant::adopt(com::Ptr<com::IDispatch>(mouseIcon_).detach()));
    bag.WriteProperty("MousePointer", Variant(mousePointer_), Variant(std::int16_t{0}));
    bag.WriteProperty("AutoColumnWidth", Variant(autoColumnWidth_), Variant(true));
    bag.WriteProperty("LookupSQL", text(lookupSql_), text(""));
    bag.WriteProperty("LookupDatabase", text(lookupDatabase_), text(""));
    bag.WriteProperty("LookupMapSourceTable", text(mapSourceTable_), text("TableName"));
    bag.WriteProperty("LookupMapSourceField", text(mapSourceField_), text("FieldName"));
    bag.WriteProperty("LookupMapTargetTable", text(mapTargetTable_), text("CodeTable"));
    bag.WriteProperty("LookupMapTargetField", text(mapTargetField_), text("CodeNum"));
    bag.WriteProperty("SearchMode", Variant(searchMode_), Variant(std::int16_t{0}));
    bag.WriteProperty("LookupMapTable", text(mapTable_), text("ListMappings"));
    bag.WriteProperty("LookupMapTargetValue", text(mapTargetValue_), text("CodeField"));
    // Only the text is stored; the parsed arrays are built again on reading.
    bag.WriteProperty("HideFields", text(hideFields_), text(""));
}

}  // namespace recordpane
