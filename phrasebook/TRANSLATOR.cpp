/*
 * Translates texts through a lookup table in a database and applies this to the captions, tips and
 * texts of whole forms. Setting the database name opens the database read-only, resolves the
 * active language to an id and opens the translation table; Translate then needs both the id and
 * the table, and returns its input when either is unavailable. The form walk is one template over
 * two kinds of node, in-process form objects and late-bound dispatch objects, joined to it by
 * overloaded helper functions. During the walk each property is handled on its own, so a control
 * that lacks one is still translated in the others.
 */
#include "phrasebook/TRANSLATOR.h"

#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/com/typelib.h"
#include "platform/dao/dao.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"

namespace vb = platform::vb;
namespace dao = platform::dao;
namespace forms = platform::forms;
using platform::com::Late;
using platform::com::Variant;

namespace phrasebook {
namespace {

constexpr const char* kTitle = "Error: Orbel International Translator";
constexpr unsigned kCritical = 16;
constexpr unsigned kExclamation = 48;

// Used for language names and source texts alike, so differences in case never prevent a match.
bool sameNoCase(const std::string& a, const std::string& b) {
    return vb::StrComp(a, b, vb::CompareMethod::Text) == 0;
}

// The walk reaches forms and controls either as our forms' objects or as dispatch objects.
using Index = std::vector<Variant>;

// These overloads and the set for Late below are all that FormWalk knows about its nodes. Another
// node type would need getOf, putOf, childOf, typeOf and eachControl, and a default value. The
// pointers here are borrowed, not owned.
Variant getOf(forms::Object* o, const char* name, const Index& a) { return o->get(name, a); }
void putOf(forms::Object* o, const char* name, const Variant& v, const Index& a) { o->put(name, v, a); }
forms::Object* childOf(forms::Object* o, const char* name, const Index& a) { return &o->object(name, a); }
std::string typeOf(forms::Object* o) { return forms::TypeName(*o); }
template <class F>
void eachControl(forms::Object* form, F&& body) {
    forms::Object& controls = form->object("Controls");
    const std::int32_t count = vb::CLng(controls.get("Count"));
    // Controls are counted from 0. One that cannot be fetched is skipped and the loop goes on.
    for (std::int32_t i = 0; i < count; ++i) {
        forms::Object* control = nullptr;
        if (vb::resumeNext([&] { control = &controls.item(Index{Variant(i)}); }) && control) body(control);
    }
}

Variant getOf(const Late& o, const char* name, const Index& a) { return o.get(name, a); }
void putOf(const Late& o, const char* name, const Variant& v, const Index& a) { o.put(name, v, a); }
Late childOf(const Late& o, const char* name, const Index& a) { return Late(o.get(name, a)); }
// The class name, as TypeName answers it for a dispatch object.
std::string typeOf(const Late& o) {
    using namespace platform::com;
    // An object that offers no class information gets an empty name, which FormWalk treats like
    // any type it has no special case for.
    auto info = Ptr<IProvideClassInfo>::query(o.object(), IID_IProvideClassInfo);
    if (!info) return {};
    Ptr<ITypeInfo> type;
    if (FAILED(info->GetClassInfo(type.put())) || !type) return {};
    BSTR name = nullptr;
    if (FAILED(type->GetName(&name))) return {};
    std::string text = bstr_to_utf8(name);
    // GetName hands the string over to its caller, so it is freed once copied.
    SysFreeString(name);
    return text;
}
template <class F>
void eachControl(const Late& form, F&& body) {
    form.for_each("Controls", [&](const Variant& control) { body(Late(control)); });
}

// Keeps only a reference to the translator, so a walk must not outlive it. TranslateForm uses it
// as a temporary within one statement.
template <class Node>
class FormWalk {
public:
    FormWalk(Translator& translator) : translator_(translator) {}

    // Reads, translates and writes back, also when nothing changes.
    void replace(const Node& o, const char* name, const Index& a = {}) {
        // Reading and writing share one guarded statement, so a property that cannot be read is
        // not written either. An error ends this property only, and the caller goes on to the
        // next.
        vb::resumeNext([&] {
            const std::string text = vb::CStr(getOf(o, name, a));
            putOf(o, name, Variant::from_utf8(translator_.Translate(text, 0)), a);
        });
    }
    // Each item of a collection, from `first` to its Count (less one when `first` is 0).
    template <class F>
    void items(const Node& o, const char* collection, std::int32_t first, F&& body) {
        vb::resumeNext([&] {
            const Node list = childOf(o, collection, {});
            const std::int32_t count = vb::CLng(getOf(list, "Count", {}));
            // With a Count of 3 the indexes run 0 to 2 when first is 0 and 1 to 3 when it is 1. An
            // empty collection gives -1 or 0 as the last index, so the loop does not run.
            const std::int32_t last = first == 0 ? count - 1 : count;
            for (std::int32_t i = first; i <= last; ++i) {
                Node item{};
                // An item that cannot be fetched is passed over without ending the loop.
                if (vb::resumeNext([&] { item = childOf(list, "Item", Index{Variant(i)}); })) body(item);
            }
        });
    }
    void indexed(const Node& o, const char* name, const char* countName) {
        // Serves properties that take an index, counted from 0, with the number of entries in a
        // second property: for an SSTab, TabCaption(i) with i below Tabs. If that number cannot be
        // read, nothing is replaced.
        std::int32_t count = 0;
        if (!vb::resumeNext([&] { count = vb::CLng(getOf(o, countName, {})); })) return;
        for (std::int32_t i = 0; i < count; ++i) replace(o, name, Index{Variant(static_cast<std::int16_t>(i))});
    }

    void control(const Node& c) {
        replace(c, "Caption");
        replace(c, "ToolTipText");
        std::string type;
        // If the type name cannot be had, type stays empty and the last branch below tries Text.
        vb::resumeNext([&] { type = vb::UCase(typeOf(c)); });
        auto captionAndTip = [&](const Node& item) {
            replace(item, "Caption");
            replace(item, "ToolTipText");
        };
        auto text = [&](const Node& item) { replace(item, "Text"); };
        // Each type is matched in upper case and leads to the parts that hold its texts. The
        // number passed to items is the collection's first index: 0 for the grid's columns, 1 for
        // the others. Text of the control itself is tried only for types not named here, so the
        // edit text of a combo box is left alone.
        if (type == "LISTBOX" || type == "COMBOBOX") indexed(c, "List", "ListCount");
        else if (type == "DBGRID") items(c, "Columns", 0, [&](const Node& col) { replace(col, "Caption"); });
        else if (type == "TABSTRIP") items(c, "Tabs", 1, captionAndTip);
        else if (type == "SSTAB") indexed(c, "TabCaption", "Tabs");
        else if (type == "TOOLBAR") items(c, "Buttons", 1, captionAndTip);
        else if (type == "TREEVIEW") items(c, "Nodes", 1, text);
        else if (type == "LISTVIEW") items(c, "ColumnHeaders", 1, text);
        else if (type == "STATUSBAR") items(c, "Panels", 1, [&](const Node& panel) {
            replace(panel, "Text");
            replace(panel, "ToolTipText");
        });
        else replace(c, "Text");
    }

    void form(const Node& f) {
        replace(f, "Caption");
        // The outer guard covers a form whose Controls cannot be reached, which then has only its
        // caption translated.
        vb::resumeNext([&] { eachControl(f, [&](const Node& c) { control(c); }); });
    }

private:
    Translator& translator_;
};

}  // namespace

Translator::Translator() = default;
Translator::~Translator() { close(); }

// The table is closed before the database it was opened from. Errors in closing are swallowed, as
// the destructor comes through here too, and the pointers are dropped regardless, so a second call
// does nothing.
void Translator::close() {
    if (table_) vb::resumeNext([&] { table_->close(); });
    table_.reset();
    if (db_) vb::resumeNext([&] { db_->close(); });
    db_.reset();
}

void Translator::setDatabaseName(const std::string& name) {
    // Assigning the name already in use keeps the open database and the resolved language.
    if (name == name_) return;
    close();
    // Language ids come from the Languages table of the database, so an id found in the previous
    // one means nothing in the next.
    language_ = kLanguageUnknown;
    name_ = name;
    if (!name_.empty()) {
        try {
            db_ = dao::Engine::instance().open(name_, dao::OpenFlags{.read_only = true});
        } catch (const vb::VbError&) {
            db_.reset();
        }
    }
    if (!db_) {
        // The name is copied for the message because name_ is cleared. Clearing it lets the same
        // name be tried again later, which the comparison at the top would otherwise stop.
        const std::string shown = name_;
        name_.clear();
        vb::MsgBox("Cannot open translation database '" + shown + "'", kCritical, kTitle);
        return;
    }
    determineLanguage();
    try {
        table_ = db_->open_recordset("StringTranslations");
    } catch (const vb::VbError&) {
        table_.reset();
    }
    // Without the table the database is of no use, so it is closed again and the name forgotten.
    if (!table_) {
        vb::MsgBox("Error OpenTranslationTable: 'StringTranslations' table not found.", kExclamation);
        vb::MsgBox("Cannot open translation table in '" + name_ + "' database", kCritical, kTitle);
        name_.clear();
        close();
    }
}

// Maps the active language's name to the id used in the table's column names. "Code" is settled
// without the database.
void Translator::determineLanguage() {
    const std::string& active = activeLanguage();
    if (active == "Code") {
        language_ = kLanguageCode;
        return;
    }
    if (active.empty() || !db_) {
        language_ = kLanguageUnknown;
        return;
    }
    // Read in table order; the name is compared here, never put into a query.
    auto languages = db_->open_recordset("Languages");
    while (!languages->eof()) {
        const Variant name = (*languages)["Language"].value();
        // A Null name is skipped before CStr, which cannot convert Null. The first matching row
        // wins.
        if (name.vt != VT_NULL && sameNoCase(vb::CStr(name), active)) {
            language_ = vb::CLng((*languages)["LanguageID"].value());
            return;
        }
        languages->move_next();
    }
    language_ = kLanguageMissing;
    // The message appears once per translator, however often the language is looked up afterwards.
    if (!missingShown_) {
        missingShown_ = true;
        vb::MsgBox("Language '" + active + "' was not found in " + name_, kExclamation);
    }
}

std::int32_t Translator::ActiveLanguageID() {
    // The id is looked up only while unknown, so a language found to be missing is not searched
    // for on every call. An error leaves it unknown, and the next call tries again.
    if (language_ == kLanguageUnknown) {
        try {
            determineLanguage();
        } catch (const vb::VbError&) {
            language_ = kLanguageUnknown;
        }
    }
    return language_;
}

std::string Translator::Translate(const std::string& text, std::int32_t) {
    // An id below 0 stands for no usable language, so the text goes back untouched, blanks
    // included.
    if (ActiveLanguageID() < 0 || activeLanguage() == "Code") return text;
    const std::string trimmed = vb::Trim(text);
    // A text of blanks alone comes back empty, not unchanged.
    if (trimmed.empty()) return {};
    try {
        if (!table_) return text;
        // The index is searched with a lower-case key: "  Save " becomes "save". A text of 255
        // characters or more is instead cut to its first 255, untrimmed.
        const std::string key = vb::Len(text) >= 255 ? vb::LCase(vb::Left(text, 255)) : vb::LCase(trimmed);
        table_->set_index("StringIDX");
        if (!table_->seek("=", Variant::from_utf8(key))) return text;
        const std::string lowered = vb::LCase(text);
        // Each language has its own column, so id 3 reads LanguageID3. LanguageID1 holds the
        // source text that rows are compared with.
        const std::string column = "LanguageID" + std::to_string(language_);
        while (!table_->eof()) {
            // The key alone does not settle the match: the row's full source text must equal the
            // trimmed input, ignoring case. Otherwise the walk moves on only while SearchString
            // equals the whole lowered text.
            if (sameNoCase(vb::Trim(vb::CStr((*table_)["LanguageID1"].value())), trimmed))
                return vb::CStr((*table_)[column].value());
            if (vb::LCase(vb::CStr((*table_)["SearchString"].value())) != lowered) break;
            table_->move_next();
        }
    } catch (const vb::VbError&) {
    } catch (const platform::com::ComError&) {
    }
    // A VbError or ComError during the lookup also ends here, so the caller shows its own text
    // instead of failing.
    return text;
}

void Translator::TranslateForm(forms::Object& form) {
    // Tested before the walk, which would otherwise write every property back even though
    // Translate changes nothing.
    if (activeLanguage() == "Code") return;
    FormWalk<forms::Object*>(*this).form(&form);
}

void Translator::TranslateForm(const Late& form) {
    if (activeLanguage() == "Code") return;
    FormWalk<Late>(*this).form(form);
}

}  // namespace phrasebook
