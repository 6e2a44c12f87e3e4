/*
 * Keeps a text journal of database rows and feature times for the engine's undo list, and carries
 * those texts out again when the engine hands them back. Recording writes a row as a chain of
 * name=value pairs headed by its database, table and index, and passes it to the undo manager
 * under a negative tag. Replay looks the tag up in a table of actions; the row actions take the
 * heading off the text, open the table, seek the row by its unique index and then rewrite, re-add
 * or delete it. The undo state ties the two halves together: 1 lets edits be journalled, 2 keeps
 * the replayed tables open between entries, and leaving 2 closes them. The order in which the
 * pairs are written is a contract, since the heading and the feature ids are read back by
 * position.
 */
#include "vanilla/docdb/UNDO_MODULE.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/safearray.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/shapefile/DGNINFO_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmPtsOfInterest.h"

namespace UNDO_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

// 0 means no undo manager is held. 1 means changes are journalled as they are made. 2 means the
// engine is undoing: nothing is journalled and replayed tables stay open. Change it through
// HookNewUndo, which also closes those tables.
std::int16_t UndoState = 0;
com::Ptr<com::IDispatch> UndoManager;
// The database of the entry being replayed. UndoDatabaseFromName sets it afresh for each row
// entry, so code that needs it for longer takes its own copy.
DBMGR_MODULE::DatabasePtr UndoDatabase;
// Scratch space for the keys of the latest seek. Only the leading ones that SeekRow counted belong
// to that seek; later elements may be left from an earlier one.
Variant UndoKeyValues[MaxKeyValues];

namespace undo_detail {

// Written in place of a value that is null or empty, so that a null can be told from a text of no
// length, which is written as nothing after the equals sign.
constexpr std::string_view kNullText = "__#NULL#__";
constexpr char kEscape = '\x02';
// The most keys one seek takes.
constexpr int kMaxSeekKeys = 13;

const std::string& Sep() { return TREVAST_MODULE::Separator; }

// The shortest text that reads back to the same double, "." as decimal point and "E" for the
// exponent, as the run time writes numbers.
std::string ShortestNumber(double value) {
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
    // the result's error code is not looked at. The conversion ignores the locale: 0.1 gives "0.1"
    // and 1e30 gives "1e+30", which becomes "1E+30" below.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// Takes the float's own short digits where they survive a reading as double, so 0.1f is written
// "0.1" and not as the long expansion of its double. The largest float shows the other case: its
// digits "3.4028235e+38" read as a double slightly above the type's range, so the double's digits
// "3.4028234663852886E+38" are written instead.
std::string ShortestSingle(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // The reader parses a double and narrows it: take the float's digits only when that
    // lands on the same value within the type's range, else the double's exact ones.
    if ((static_cast<float>(back) != value || std::fabs(back) > std::numeric_limits<float>::max()) &&
        std::isfinite(value))
        return ShortestNumber(static_cast<double>(value));
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// The separator and the escape character inside a value would break the pairs apart: each
// is written as the escape and "1" or "2".
std::string EscapeText(const std::string& text) {
    // Most values hold neither character and go back unchanged. Otherwise "a", \x01, "b" becomes
    // "a", \x02, "1", "b", so a search for the separator cannot stop inside a value.
    if (text.find_first_of("\x01\x02") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\x01') {
            out += kEscape;
            out += '1';
        } else if (c == kEscape) {
            out += kEscape;
            out += '2';
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes EscapeText in one pass from left to right, without reading its own output again: \x02 "2"
// "1" gives \x02 followed by a plain "1", not a separator. An escape character followed by
// anything else, or standing last, is kept as it is.
std::string UnescapeText(const std::string& text) {
    if (text.find(kEscape) == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEscape && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? '\x01' : kEscape;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string HexOf(const VARIANT& value) {
    // A value that is not a byte array gives an empty text.
    if (value.vt != (com::VT_ARRAY | com::VT_UI1) || value.parray == nullptr) return {};
    com::LONG lower = 0, upper = -1;
    com::SafeArrayGetLBound(value.parray, 1, &lower);
    com::SafeArrayGetUBound(value.parray, 1, &upper);
    // Both bounds are inclusive, so bounds 0 and 3 make four bytes. An array without elements has
    // its upper bound below the lower one and counts as zero.
    const std::size_t count = upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0;
    void* data = nullptr;
    std::string out;
    if (count == 0 || com::SafeArrayAccessData(value.parray, &data) < 0) return out;
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: the byte 0xAF gives 10 and 15, hence "AF". BytesOf relies on this order
        // and on exactly two digits for each byte.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    com::SafeArrayUnaccessData(value.parray);
    return out;
}

// The value of one digit in either case, or -1 for another character, which BytesOf takes as the
// sign that the text holds no bytes.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Hexadecimal back into bytes. A text that is no such digits (the single "0" written for
// long binary before the content was kept) reads as Null: the content was never journalled.
Variant BytesOf(const std::string& text) {
    // Two digits make a byte, so an odd length cannot come from HexOf; the single "0" ends here.
    // An empty text passes and gives an array of no bytes, not Null.
    if (text.size() % 2 != 0) return Variant::null();
    std::vector<unsigned char> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return Variant::null();
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // The lower bound is 0 and the element type is bytes, which is what the variant type set below
    // declares.
    com::SAFEARRAY* array = com::SafeArrayCreateVector(com::VT_UI1, 0, static_cast<com::ULONG>(bytes.size()));
    if (!bytes.empty()) {
        void* data = nullptr;
        com::SafeArrayAccessData(array, &data);
        std::memcpy(data, bytes.data(), bytes.size());
        com::SafeArrayUnaccessData(array);
    }
    Variant out;
    out.vt = com::VT_ARRAY | com::VT_UI1;
    out.parray = array;
    return out;
}

// A field's value as the undo text writes it.
std::string EncodeValue(const dao::Field& field) {
    // The field's type, not the variant's, chooses the form below, and DecodeValue chooses by the
    // same type. A form changed here must be changed there too, and texts already journalled must
    // still read.
    const Variant value = field.value();
    if (VALUE_MODULE::IsNullOrEmpty(value)) return std::string(kNullText);
    switch (field.type()) {
    case dao::FieldType::Boolean: return vb::CBool(value) ? "1" : "0";
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long: return std::to_string(vb::CLng(value));
    case dao::FieldType::Single: return ShortestSingle(static_cast<float>(vb::CDbl(value)));
    case dao::FieldType::Double: return ShortestNumber(vb::CDbl(value));
    // A date goes as its serial number, with the time as the fraction: noon on 1 January 1900 is
    // "2.5". This keeps the time and does not depend on the local date format.
    case dao::FieldType::Date: return ShortestNumber(value.vt == com::VT_DATE ? value.date : vb::CDbl(value));
    case dao::FieldType::Text:
    case dao::FieldType::Memo: return EscapeText(vb::CStr(value));
    case dao::FieldType::Binary:
    case dao::FieldType::LongBinary: return HexOf(value);
    default: return phrasebook::TypeConversion().CStr_EnglishFormat(value);
    }
}

// A journalled value text as the value for a field of that type.
Variant DecodeValue(dao::FieldType type, const Variant& text) {
    // Null can arrive in two ways: already turned into a Null variant by UndoExtractField, or
    // still as the marker text, as SeekRow passes it. Both give Null.
    if (text.vt == com::VT_NULL) return Variant::null();
    const std::string s = vb::CStr(text);
    if (s == kNullText) return Variant::null();
    switch (type) {
    case dao::FieldType::Single:
    case dao::FieldType::Double: return Variant(phrasebook::TypeConversion().CDbl_EnglishFormat(s));
    case dao::FieldType::Date: return Variant::from_date(phrasebook::TypeConversion().CDbl_EnglishFormat(s));
    case dao::FieldType::Text:
    case dao::FieldType::Memo: return Variant::from_utf8(UnescapeText(s));
    case dao::FieldType::Binary:
    case dao::FieldType::LongBinary: return BytesOf(s);
    // Booleans and whole numbers stay as their digits, "1" or "250", and are handed to the field
    // or the seek as text.
    default: return Variant::from_utf8(s);
    }
}

// The primary index, else the last unique one; -1 for none.
std::int16_t UniqueIndexOf(const std::vector<dao::IndexDef>& indexes) {
    // With a unique index, a primary one and another unique one in that order, the loop stops at
    // the primary and gives 1. Without the primary it runs to the end and gives the later of the
    // two unique ones.
    std::int16_t found = -1;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (!indexes[i].unique && !indexes[i].primary) continue;
        found = static_cast<std::int16_t>(i);
        if (indexes[i].primary) break;
    }
    return found;
}

// Callers test that UndoState is 1 first, since a manager is needed here. The text is passed on
// even when it is empty.
void AddEntry(std::int32_t tag, const std::string& text) {
    ENGINECALL::Engine([&] {
        com::Late(UndoManager).call("AddAsTransaction", {Variant(tag), Variant::from_utf8(text)});
    });
}

// Compares at one position, folding the letters A to Z alone; bytes outside ASCII must match
// exactly. A text too short for the whole word gives false, so nothing is read past its end.
bool EqualsNoCaseAt(const std::string& text, std::size_t at, const std::string& what) {
    if (at + what.size() > text.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        char a = text[at + i], b = what[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || (c >= '0' && c <= '9'); }

// NotFound and BadKey must stay apart: a restore answers NotFound by adding the row anew, but
// gives the entry up on BadKey, where it can't tell whether the row exists.
enum class Seek { Found, NotFound, BadKey };

// The seek of the row replay; a key the text lacks or too many keys is BadKey, after the
// message.
Seek SeekRow(dao::Recordset& table, const dao::IndexDef& index, const std::string& text) {
    // The index's fields as one text, split at semicolons and used up entry by entry. The order
    // matters, since the seek takes its keys in the order of the index.
    std::string list = index.fields_text();
    int count = 0;
    const std::string& sep = Sep();
    while (!list.empty()) {
        std::string entry;
        const std::size_t semi = list.find(';');
        if (semi == std::string::npos) {
            entry = list;
            list.clear();
        } else {
            entry = list.substr(0, semi);
            list.erase(0, semi + 1);
        }
        // Cuts the entry down to the field name: "+AreaID" loses its sort sign and gives "AreaID".
        // Characters before the first letter and after the last letter or digit go.
        std::size_t first = 0;
        while (first < entry.size() && !IsAsciiAlpha(entry[first])) ++first;
        std::size_t last = entry.size();
        while (last > first && !IsAsciiAlnum(entry[last - 1])) --last;
        const std::string name = entry.substr(first, last - first);

        const std::string key = name + "=";
        std::size_t start = std::string::npos;
        // The first pair has no separator before it, so it is tested on its own. With the text
        // "AreaID=3", separator, "FeatureID=17", the key AreaID is found here and its value starts
        // at 7.
        if (EqualsNoCaseAt(text, 0, key)) {
            start = key.size();
        } else {
            // Looking for the separator together with the name keeps "ID=" from matching the end
            // of "AreaID=". In the example above the separator is at 8 and "FeatureID=" adds ten
            // characters, so that value starts at 19.
            const std::string marked = sep + key;
            for (std::size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, at + 1)) {
                if (EqualsNoCaseAt(text, at, marked)) {
                    start = at + marked.size();
                    break;
                }
            }
        }
        if (start == std::string::npos) {
            vb::MsgBox(STDFMT_MODULE::StdFmtMsg("Error - can't find index field! ^1", {Variant::from_utf8(name)}), 48);
            return Seek::BadKey;
        }
        const std::size_t end = text.find(sep, start);
        const std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Tested before the key is stored, so thirteen keys are taken, the last at position 12,
        // and a fourteenth is refused without touching the array.
        if (count >= kMaxSeekKeys) {
            vb::MsgBox(STDFMT_MODULE::StdFmtMsg("Too many fields in index!"), 48);
            return Seek::BadKey;
        }
        // The key is decoded by the type of the table's own field, so that it compares with the
        // stored value as a number, date or text of the same kind.
        UndoKeyValues[count] = DecodeValue(table[name].type(), Variant::from_utf8(value));
        ++count;
    }
    // The index is set at each seek, because a table kept open between entries may still stand on
    // the index of the one before.
    table.set_index(index.name);
    std::vector<Variant> keys(UndoKeyValues, UndoKeyValues + count);
    return table.seek(dao::Compare::Equal, keys) ? Seek::Found : Seek::NotFound;
}

// The first three pairs of a row or key text: the table opened on the named index. Empty
// when the entry cannot be carried out (no text, a database no look-up answers, a table or
// index that is not there): the replay skips it.
struct OpenedRow {
    // Points either at the table owned below or at one kept in the replay list. Both are held
    // through a unique_ptr, so the address stays good when this struct is moved or the list grows.
    dao::Recordset* table = nullptr;
    dao::IndexDef index;
    std::unique_ptr<dao::Recordset> owned;  // opened for this entry alone
    // Done with the entry: a table opened for it alone is closed.
    void release() {
        // During an engine undo nothing is owned here and the call does nothing, which leaves the
        // table open for the next entry.
        if (owned) owned->close();
    }
};

// An undo hands its entries back one by one, often thousands on one table: while the engine
// undoes, the tables the replay opens stay open for the next entry, until the undo ends.
struct ReplayTable {
    // The database is part of the match along with the name, since two databases may each have a
    // table of that name.
    DBMGR_MODULE::DatabasePtr db;
    std::string name;
    std::unique_ptr<dao::Recordset> table;
};

std::vector<ReplayTable>& ReplayTables() {
    static std::vector<ReplayTable> tables;
    return tables;
}

void CloseReplayTables() {
    // Each close is guarded separately, so one that fails does not keep the rest from closing. The
    // list is emptied afterwards in either case.
    for (ReplayTable& t : ReplayTables())
        vb::resumeNext([&] {
            if (t.table->is_open()) t.table->close();
        });
    ReplayTables().clear();
}

dao::Recordset& ReplayTableOf(OpenedRow& row, const std::string& name) {
    // Outside an engine undo no later change of state would close a kept table, so the entry owns
    // its table and closes it itself.
    if (UndoState != 2) {
        row.owned = UndoDatabase->open_recordset(name, dao::Database::Kind::Table);
        return *row.owned;
    }
    for (ReplayTable& t : ReplayTables())
        if (t.db == UndoDatabase && t.table->is_open() && vb::UCase(t.name) == vb::UCase(name)) return *t.table;
    ReplayTables().push_back({UndoDatabase, name, UndoDatabase->open_recordset(name, dao::Database::Kind::Table)});
    return *ReplayTables().back().table;
}

// Uses up the first three pairs of the text and leaves the rest to the caller: "DB=FORMS.MDB",
// "Table=T", "Index=PK", "ID=5" leaves "ID=5". The values are taken by position and the names are
// not checked. As a side effect UndoDatabase is set to the entry's database.
std::optional<OpenedRow> OpenJournalled(std::string& text) {
    if (text.empty()) return std::nullopt;
    std::string name;
    Variant value;
    UndoExtractField(text, name, value, Sep());
    std::string dbName = vb::CStr(value);
    UndoDatabaseFromName(dbName);
    if (!UndoDatabase || !UndoDatabase->is_open()) return std::nullopt;
    UndoExtractField(text, name, value, Sep());
    const std::string tableName = value.vt == com::VT_NULL ? std::string() : vb::CStr(value);
    UndoExtractField(text, name, value, Sep());
    const std::string indexName = value.vt == com::VT_NULL ? std::string() : vb::CStr(value);
    if (tableName.empty() || indexName.empty()) return std::nullopt;
    OpenedRow out;
    try {
        // A table that can't be opened raises a database error, which is turned into a skipped
        // entry so that one lost table does not stop the rest of the undo.
        out.table = &ReplayTableOf(out, tableName);
    } catch (const dao::Error&) {
        return std::nullopt;
    }
    bool found = false;
    for (auto& index : out.table->indexes()) {
        if (vb::UCase(index.name) == vb::UCase(indexName)) {
            out.index = index;
            found = true;
            break;
        }
    }
    if (!found) return std::nullopt;
    return out;
}

// Two or three pairs by position: the ids of a feature text.
void TakeIds(std::string& text, std::int32_t& areaID, std::int32_t& id) {
    // The names are read but not looked at; area first, then feature, as SerialiseFeature writes
    // them. The pairs are taken off the text, so what follows them is next in line for the caller.
    std::string name;
    Variant value;
    UndoExtractField(text, name, value, Sep());
    areaID = vb::CLng(value);
    UndoExtractField(text, name, value, Sep());
    id = vb::CLng(value);
}

Variant ViewVariant(const com::Late& view) {
    if (!view) return Variant();
    // The variant adopts a reference and gives it up when it is destroyed, so one is added for it
    // first. Without this the caller's view would lose a reference at each call.
    view.object()->AddRef();
    return Variant::adopt(view.object());
}

void FireDocSink(const com::Late& view, std::int32_t tag, const std::string& text) {
    Variant values[3] = {ViewVariant(view), Variant(tag), Variant::from_utf8(text)};
    ShellExtensionManager().Fire("DocSink", "UndoAction", values, 3);
}

void RestoreTimestamp(std::string& text, std::int32_t changeCode) {
    std::int32_t areaID = 0, id = 0;
    TakeIds(text, areaID, id);
    std::string name;
    Variant value;
    UndoExtractField(text, name, value, Sep());
    const double oldTime = phrasebook::TypeConversion().CDbl_EnglishFormat(vb::CStr(value));
    // A feature that no longer exists has no time to put back, and the entry is dropped without a
    // message.
    if (!COMPOUND_MODULE::FeatureExists(areaID, id)) return;
    TREVAST_MODULE::RefreshFeature(com::Late(), areaID, id, changeCode);
    // The old time is written after the refresh, so it is the value that stands, and the enquiry
    // is rebuilt last so that it is made with that time in place.
    COMPOUND_MODULE::FeatureSetTimeStamp(areaID, id, oldTime);
    TREVAST_MODULE::RebuildEnquiry(com::Late(), areaID, id);
}

void RemoveAttributeRecord(std::string& text) {
    std::int32_t areaID = 0, id = 0;
    TakeIds(text, areaID, id);
    std::string name;
    Variant value;
    UndoExtractField(text, name, value, Sep());
    const std::string tableName = value.vt == com::VT_NULL ? std::string() : vb::CStr(value);
    // The notice goes out before the checks below, so it is sent even when no attribute row can be
    // deleted.
    TREVAST_MODULE::NotifyFeatureDeleted(com::Late(), areaID, id);
    const auto& db = ATTRMGR_MODULE::AttribsDB;
    if (!db || !db->is_open() || tableName.empty()) return;
    // Only a table the attribute database holds, named as an identifier, the ids as values.
    auto tables = db->tables();
    // A table name can't be a query parameter and has to go into the statement itself. It must
    // therefore match a table of the database, and the stored name, quoted, is used instead of the
    // journalled text.
    if (!tables.contains(tableName)) return;
    const std::string table = tables.find(tableName).name;
    auto query = db->query("PARAMETERS [pUndoAreaID] Long, [pUndoFeatureID] Long; DELETE FROM " +
                           dao::quote_name(table) +
                           " WHERE [AreaID] = [pUndoAreaID] AND [FeatureID] = [pUndoFeatureID]");
    query->set_param("pUndoAreaID", Variant(areaID));
    query->set_param("pUndoFeatureID", Variant(id));
    query->execute();
}

void ValidateFromText(std::string& text) {
    std::int32_t areaID = 0, id = 0;
    TakeIds(text, areaID, id);
    ValidateUndoObject(areaID, id);
    Variant result;
    HOOKS_MODULE::EmptyHook1(result);
}

void ValidateNothing() {
    // Goes through the same broadcast with no object named: both ids are NoID, so
    // ValidateUndoObject skips the walk over children.
    std::int32_t areaID = DBMGR_MODULE::NoID, id = DBMGR_MODULE::NoID;
    ValidateUndoObject(areaID, id);
    Variant result;
    HOOKS_MODULE::EmptyHook1(result);
}

// The forms' controls are reached by name, so the widget headers (and the macros they
// bring) stay out of these sources.
void RefreshMapView() {
    // Does nothing unless the current main form is loaded and is the one that holds the map
    // control under this name.
    platform::forms::Form* main = TREVAST_MODULE::CurrentMainForm;
    if (main == nullptr || !main->loaded() || main->Name() != "frmTrevast") return;
    main->object("tvxView").call("Refresh");
}

void RefreshDimensionForm() {
    // Never load the form for this: only a form on show has a display to renew.
    auto& form = platform::forms::ThisModule().instance<frmDimension>();
    if (!form.loaded()) return;
    form.object("Signal").put("Text", Variant::from_utf8("Refresh"));
}

// The saved views' list follows its table's rows put back; a window not loaded has none.
void RefreshPointsOfInterest() {
    auto& form = platform::forms::ThisModule().instance<frmPtsOfInterest>();
    if (!form.loaded()) return;
    form.object("Signal").put("Text", Variant::from_utf8("REFRESH"));
}

void LaserUndo(std::int32_t tag, const std::string& text) {
    // The message carries just its two names; the text and the tag travel in the shared variables
    // and so must be set before it is sent.
    TREVAST_MODULE::aString = text;
    TREVAST_MODULE::aValue = Variant(tag);
    ShellExtensionManager().sendMsg("Laser", "UNDOACTION");
}

// What undoing an entry makes the program do. Nothing marks tags that are listed for their menu
// text alone. Sink is also the choice for a tag that is not listed at all.
enum class Action {
    Sink,
    Nothing,
    LastDatasource,
    DatasourceVisibility,
    PointsOfInterest,
    ValidateThenRefresh,
    Validate,
    RefreshThenValidateNothing,
    Gps,
    Laser,
    UnloadLaser,
    UnloadTotalStation,
    FeatureChanged,
    RemoveAttributes,
    DimensionRefresh,
    RemoveAdded,
    Restore,
    TimestampRecode,
    TimestampRestore,
};

struct TagEntry {
    std::int32_t tag;
    const char* text;  // nullptr: the document sink names it
    Action action;
};

// The program's tags: the Undo menu's text and what undoing the entry does. Tags not listed
// are named by the document sink and carried out by it.
constexpr TagEntry kTags[] = {
    {-76, nullptr, Action::LastDatasource},
    {-75, "Undo Layer change", Action::DatasourceVisibility},
    {-74, "Delete Point of Interest", Action::PointsOfInterest},
    {-73, "Add Polygon Hole/Island", Action::Sink},
    {-72, "Delete Polygon Hole", Action::Sink},
    {-71, "Add Polygon Hole", Action::Sink},
    {-70, "Create Polygon", Action::Sink},
    {-67, "Delete object.", Action::ValidateThenRefresh},
    {-66, "Update object.", Action::Validate},
    {-65, "Create object.", Action::RefreshThenValidateNothing},
    {-64, "Create GPS Feature", Action::Gps},
    {-63, "Create Point of Interest", Action::PointsOfInterest},
    {-62, "Delete Station", Action::Sink},
    {-61, "Create Trace Line", Action::Sink},
    {-60, "Synchronise features", Action::Sink},
    {-59, "Move polygon causeway", Action::Sink},
    {-58, "Convert features to polygon", Action::Sink},
    {-57, nullptr, Action::Laser},
    {-56, "Set laser position", Action::UnloadLaser},
    {-55, "Abort Position Laser", Action::Laser},
    {-36, "Set Laser Coordinates", Action::Sink},
    {-35, "Calibrate Laser", Action::Laser},
    {-32, "Use Laser Reading", Action::Laser},
    {-30, "Position Laser", Action::Laser},
    {-29, "Position Laser", Action::Sink},
    {-28, "Create Object", Action::Nothing},
    {-27, "Create Image", Action::Sink},
    {-26, "Create Backsight", Action::FeatureChanged},
    {-25, "Delete Backsight", Action::FeatureChanged},
    {-24, "Delete dimensions", Action::Sink},
    {-23, "Rotate Feature", Action::Sink},
    {-22, "Move Node", Action::Sink},
    {-21, "Move Feature", Action::Sink},
    {-20, "Edit Attributes", Action::FeatureChanged},
    {-19, "Create Attributes", Action::RemoveAttributes},
    {-18, "Assign record to feature", Action::Sink},
    {-17, "Edit Attributes", Action::Sink},
    {-16, "Create Station", Action::UnloadTotalStation},
    {-15, "Bilateration", Action::DimensionRefresh},
    {-14, "Plus Measurement", Action::DimensionRefresh},
    {-13, "Change Circle/Arc", Action::Nothing},
    {-12, "Change Text", Action::Nothing},
    {-11, "Change Line", Action::Nothing},
    {-10, "Chain && Offset", Action::Sink},
    {-9, "Commit Feature", Action::Nothing},
    {-8, "Extend/Cutback", Action::Nothing},
    {-7, "Change Symbol", Action::Nothing},
    {-6, "Add Record", Action::RemoveAdded},
    {-5, "Delete Record", Action::Restore},
    {-4, "Edit Record", Action::Restore},
    {-3, "Recode Feature", Action::TimestampRecode},
    {-2, "Restore Feature", Action::TimestampRestore},
    {-1, "Delete Features", Action::TimestampRestore},
};

const TagEntry* FindTag(std::int32_t tag) {
    for (const auto& entry : kTags)
        if (entry.tag == tag) return &entry;
    return nullptr;
}

}  // namespace undo_detail

using namespace undo_detail;

// ---- recording ----

void AddNewRecordUpdate(dao::Database& db, dao::Recordset& table) {
    // The row is journalled after it is saved, when its key is settled, an automatic number
    // included. Saving does not move to the new row, so the table is first placed on it; otherwise
    // the key of another row would be written.
    table.update();
    table.go_to(table.last_modified());
    if (UndoState == 1) AddEntry(TagAddRecord, SerialiseRecordKey(db, table));
}

void EditRecord(dao::Database& db, dao::Recordset& table) {
    // The text is made before the edit begins, while the fields still hold the old values an undo
    // must bring back. A table without a unique index gives an empty text, which the replay skips.
    if (UndoState == 1) AddEntry(TagEditRecord, SerialiseRecord(db, table));
    table.edit();
}

void DeleteRecord(dao::Database& db, dao::Recordset& table) {
    // Must come before the removal, since afterwards there is no row to read. The whole row is
    // kept, because the undo has to build it again.
    if (UndoState == 1) AddEntry(TagDeleteRecord, SerialiseRecord(db, table));
    table.remove();
}

std::int16_t GetUndoState() { return UndoState; }

void HookNewUndo(std::int16_t& code, com::Ptr<com::IDispatch>& manager) {
    // A call with the state already in force changes nothing, the manager included. On a real
    // change out of state 2 the kept tables are closed before the new state is set.
    if (code == UndoState) return;
    if (UndoState == 2) undo_detail::CloseReplayTables();
    UndoState = code;
    if (code == 0)
        UndoManager = {};
    else
        UndoManager = manager;
}

// ---- texts ----

namespace undo_detail {

// Chooses the index by which the replay will find the row again. Without a unique one the row
// could not be told from others, so the user gets a message and the caller writes no text.
std::optional<dao::IndexDef> JournalIndex(dao::Recordset& table) {
    auto indexes = table.indexes();
    const std::int16_t n = UniqueIndexOf(indexes);
    if (n < 0) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Can't serialise record - no unique index found!"), 48);
        return std::nullopt;
    }
    return std::move(indexes[static_cast<std::size_t>(n)]);
}

// The three pairs that OpenJournalled takes off by position. A pair added or moved here must be
// followed there.
std::string Heading(dao::Database& db, dao::Recordset& table, const dao::IndexDef& index) {
    const std::string& sep = Sep();
    return "DB=" + UndoDatabaseName(db) + sep + "Table=" + table.name() + sep + "Index=" + index.name;
}

}  // namespace undo_detail

// The heading and then each field in the table's order, key fields among them, so the same text
// serves both to find the row and to refill it.
std::string SerialiseRecord(dao::Database& db, dao::Recordset& table) {
    const auto index = JournalIndex(table);
    if (!index) return {};
    std::string out = Heading(db, table, *index);
    auto fields = table.fields();
    for (int i = 0; i < fields.count(); ++i) {
        const dao::Field field = fields.at(i);
        out += Sep() + field.name() + "=" + EncodeValue(field);
    }
    return out;
}

// The heading and the index's own fields only: undoing an addition just has to find the row and
// delete it, so its other values are not needed.
std::string SerialiseRecordKey(dao::Database& db, dao::Recordset& table) {
    const auto index = JournalIndex(table);
    if (!index) return {};
    std::string out = Heading(db, table, *index);
    for (const auto& key : index->keys) {
        const dao::Field field = table[key.field];
        out += Sep() + field.name() + "=" + EncodeValue(field);
    }
    return out;
}

// Gives for example "AreaID=3", "FeatureID=17" and "OldTime=45000.25", joined by the separator. A
// negative id is a compound object.
std::string SerialiseFeature(std::int32_t& areaID, std::int32_t& id) {
    // A compound object's own time: its members' times are theirs to put back, and writing the
    // newest of them into the object would leave it newer after an undo than before.
    const double time = id < 0 ? COMPOUND_MODULE::CompoundLastChanged(areaID, id)
                               : COMPOUND_MODULE::FeatureGetTimestamp(areaID, id);
    return "AreaID=" + std::to_string(areaID) + Sep() + "FeatureID=" + std::to_string(id) + Sep() +
           "OldTime=" + ShortestNumber(time);
}

void UndoExtractField(std::string& text, std::string& name, Variant& value, const std::string& separator) {
    std::string pair;
    const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
    if (at == std::string::npos) {
        // The last pair, or the whole text when the separator is empty. The text is cleared after
        // the move because a moved-from string has no promised content, and callers loop until it
        // is empty.
        pair = std::move(text);
        text.clear();
    } else {
        pair = text.substr(0, at);
        text.erase(0, at + separator.size());
    }
    // The first equals sign divides the pair, so "Note=a=b" is the name Note with the value "a=b".
    // A pair without one is all name, with an empty value.
    const std::size_t equals = pair.find('=');
    std::string valueText;
    if (equals == std::string::npos) {
        name = pair;
    } else {
        name = pair.substr(0, equals);
        valueText = pair.substr(equals + 1);
    }
    // The value is still in its escaped form here; DecodeValue turns it back once the field's type
    // is known.
    value = valueText == kNullText ? Variant::null() : Variant::from_utf8(valueText);
}

// The journal keeps the file name without its folder: "run/sample/state/TREVAST.MDB" gives
// "TREVAST.MDB". UndoDatabaseFromName matches on that name.
std::string UndoDatabaseName(dao::Database& db) {
    // Our paths use "/"; the engine's names "\".
    const std::string& path = db.name();
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void UndoDatabaseFromName(std::string& name) {
    // Cleared first, so that a name nobody answers leaves no database from the entry before, and
    // OpenJournalled then skips the entry instead of writing to the wrong one.
    UndoDatabase = {};
    const std::string upper = vb::UCase(name);
    if (upper == "TREVAST.MDB") {
        UndoDatabase = DBMGR_MODULE::TrevastDB;
    } else if (upper == "ATTRIBS.MDB") {
        UndoDatabase = ATTRMGR_MODULE::AttribsDB;
    } else if (upper == "FORMS.MDB") {
        UndoDatabase = FORMMGR_MODULE::FormsDB;
    } else if (const auto& ext = DGNINFO_MODULE::ExtAttrDB;
               ext && ext->is_open() && vb::UCase(UndoDatabaseName(*ext)) == upper) {
        UndoDatabase = ext;
    } else {
        // A name that is none of the program's own databases is offered to the hook, which gets
        // the chance to supply the handle.
        HOOKS_MODULE::HookDatabaseNameToHandle(name);
    }
}

std::int16_t UndoFindUniqueIndex(dao::Recordset& table) { return UniqueIndexOf(table.indexes()); }

std::string UndoTagToText(std::int32_t& tag) {
    if (const TagEntry* entry = FindTag(tag); entry != nullptr && entry->text != nullptr) {
        // With GPS off the text is empty, which matches DoUndoAction doing nothing for that entry.
        if (entry->action == Action::Gps && !TREVAST_MODULE::GPSEnabled) return {};
        return STDFMT_MODULE::StdFmtMsg(entry->text);
    }
    // The sink gets this text as the second value and may replace it. If it leaves the value
    // alone, or sets it to null, empty or an error, the fallback stays.
    std::string text = STDFMT_MODULE::StdFmtMsg("<<Error>>");
    Variant values[2] = {Variant(tag), Variant::from_utf8(text)};
    ShellExtensionManager().Fire("DocSink", "UndoTagToText", values, 2);
    if (values[1].vt != com::VT_NULL && values[1].vt != com::VT_EMPTY && values[1].vt != com::VT_ERROR)
        text = vb::CStr(values[1]);
    return text;
}

// ---- replay ----

void DoUndoAction(const com::Late& view, std::int32_t& tag, std::string& text) {
    // Tags outside the table, and those listed as Sink, go to the document sink with the text as
    // it stands.
    const TagEntry* entry = FindTag(tag);
    const Action action = entry != nullptr ? entry->action : Action::Sink;
    switch (action) {
    case Action::Sink: FireDocSink(view, tag, text); break;
    case Action::Nothing: break;
    case Action::LastDatasource: TREVAST_MODULE::UndoLastDatasource(view, tag, text); break;
    case Action::DatasourceVisibility: TREVAST_MODULE::UndoDatasourceVisibility(view, tag, text); break;
    case Action::PointsOfInterest: RefreshPointsOfInterest(); break;
    case Action::ValidateThenRefresh: {
        // The readers use up the text they are given, so the actions that parse it work on a copy
        // and the caller's text stays whole.
        std::string rest = text;
        ValidateFromText(rest);
        RefreshMapView();
        break;
    }
    case Action::Validate: {
        std::string rest = text;
        ValidateFromText(rest);
        break;
    }
    case Action::RefreshThenValidateNothing:
        RefreshMapView();
        ValidateNothing();
        break;
    case Action::Gps:
        if (TREVAST_MODULE::GPSEnabled) TREVAST_MODULE::GPSMessage("UNDOGPSCREATE;" + text);
        break;
    case Action::Laser: LaserUndo(tag, text); break;
    case Action::UnloadLaser: ShellExtensionManager().Unload("Laser"); break;
    case Action::UnloadTotalStation: ShellExtensionManager().Unload("TotalStation"); break;
    case Action::FeatureChanged: {
        std::string rest = text;
        std::int32_t areaID = 0, id = 0;
        TakeIds(rest, areaID, id);
        TREVAST_MODULE::NotifyFeatureChanged(com::Late(), areaID, id);
        break;
    }
    case Action::RemoveAttributes: {
        std::string rest = text;
        RemoveAttributeRecord(rest);
        break;
    }
    case Action::DimensionRefresh: RefreshDimensionForm(); break;
    case Action::RemoveAdded: UndoRemoveAddedRecord(text); break;
    case Action::Restore: UndoRestoreRecord(text); break;
    case Action::TimestampRecode: {
        std::string rest = text;
        // The code 100 goes to the feature refresh for a recoding, where the other time restores
        // pass 0; that is the only difference between the two actions.
        RestoreTimestamp(rest, 100);
        break;
    }
    case Action::TimestampRestore: {
        std::string rest = text;
        RestoreTimestamp(rest, 0);
        break;
    }
    }
}

void UndoRestoreRecord(std::string& text) {
    std::string rest = text;
    auto opened = OpenJournalled(rest);
    if (!opened) return;
    dao::Recordset& table = *opened->table;
    // A copy of the handle, so that the database stays in hand even if UndoDatabase is set anew
    // while the row is being written.
    const auto db = UndoDatabase;
    // A row that is still there is an edit to reverse, and one that is gone is a deletion to
    // reverse. Going by the seek lets both kinds of entry share this method.
    const Seek seek = SeekRow(table, opened->index, rest);
    if (seek == Seek::BadKey) return;
    const bool found = seek == Seek::Found;
    if (found)
        EditRecord(*db, table);
    else
        table.add_new();
    // The seek only read the text, so the key pairs are still in it and are written back with the
    // others; a row added anew needs them.
    while (!rest.empty()) {
        std::string name;
        Variant value;
        UndoExtractField(rest, name, value, Sep());
        dao::Field field = table[name];
        // An automatic number can't be assigned like other fields. On a row that was found it is
        // already right and is passed over.
        if ((field.attributes() & dao::FieldDef::AutoIncrement) != 0) {
            // A row put back keeps its own number while no other row has taken it.
            if (!found && value.vt != com::VT_NULL) field.claim_number(DecodeValue(field.type(), value));
            continue;
        }
        field.set_value(DecodeValue(field.type(), value));
    }
    // Both ways journal the change themselves when the state is 1: the edit did so before it
    // began, and the addition does so here once the row is saved.
    if (found)
        table.update();
    else
        AddNewRecordUpdate(*db, table);
    opened->release();
}

void UndoRemoveAddedRecord(std::string& text) {
    std::string rest = text;
    auto opened = OpenJournalled(rest);
    if (!opened) return;
    const auto db = UndoDatabase;
    // Going through DeleteRecord journals the whole row first when the state is 1. A row that is
    // already gone, or a key that can't be read, needs no further work.
    if (SeekRow(*opened->table, opened->index, rest) == Seek::Found) DeleteRecord(*db, *opened->table);
    opened->release();
}

bool UndoSeekRecord(dao::Recordset& table, const dao::IndexDef& index, const std::string& text) {
    // A caller gets false both for a row that is absent and for a key that can't be used; in the
    // second case the message has already been shown.
    return SeekRow(table, index, text) == Seek::Found;
}

void ValidateUndoObject(std::int32_t& areaID, std::int32_t& id) {
    // The walk refreshes the children of the object one after another; the context starts at -1
    // and is passed to each call of the walk. NoID means there is no object to walk.
    if (id != DBMGR_MODULE::NoID) {
        std::int16_t context = -1;
        COMPOUND_MODULE::CompoundChildrenIterate(context, areaID, id);
        std::int32_t childArea = 0, childID = 0;
        while (COMPOUND_MODULE::CompoundChildrenNext(context, childArea, childID))
            TREVAST_MODULE::RefreshFeature(com::Late(), childArea, childID, 0);
        COMPOUND_MODULE::CompoundChildrenStop(context);
    }
    // The broadcast carries only its name, so the ids are put in the shared variables first. They
    // go back to NoID afterwards, so that a later reader does not take this object for its own.
    TREVAST_MODULE::anAreaID = areaID;
    TREVAST_MODULE::anID = id;
    TREVAST_MODULE::Broadcast("VALIDATE_OBJECT");
    TREVAST_MODULE::anAreaID = DBMGR_MODULE::NoID;
    TREVAST_MODULE::anID = DBMGR_MODULE::NoID;
}

// Gives callers outside the journal the same text form, with the null marker, escapes and number
// format included.
std::string FieldValueText(const dao::Field& field) { return EncodeValue(field); }

}  // namespace UNDO_MODULE
