// The "Gazetteer" shell extension: an in-process server of its own (program name
// "Orbel.Gazetteer") that the main window shows for the current data source and reconnects
// after a change of the gazetteer's configuration. So far it keeps the data source it was
// shown for and counts its connections; the search window comes with the gazetteer itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace {

using namespace platform::com;

constexpr CLSID kGazetteerClass{0x60C788FC, 0xFC47, 0x4233, {0xB6, 0x08, 0x34, 0xBE, 0x0A, 0x1C, 0x7F, 0x4C}};
constexpr std::string_view kTableWord = "GAZTAB:";

class GazetteerExtension final
    : public ObjectBase<GazetteerExtension, DispatchImpl<GazetteerExtension, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<GazetteerExtension, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table();

    // A word for the gazetteer: "GAZTAB:" and a data source's name shows it for that source;
    // other words are not the gazetteer's. The letters of the word compare in any case.
    void Take(const std::string& word) {
        if (word.size() < kTableWord.size()) return;
        for (std::size_t i = 0; i < kTableWord.size(); ++i) {
            const char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 'a' + 'A') : word[i];
            if (c != kTableWord[i]) return;
        }
        datasource = word.substr(kTableWord.size());
        shown = true;
    }

    // The data source the gazetteer was last shown for; "" before one.
    std::string datasource;
    bool shown = false;
    bool active = false;
    std::int32_t connections = 0;
    Ptr<IDispatch> application;
};

// The text of an argument given by value or by reference; false for anything else.
bool TextOf(const VARIANT& v, std::string& text) {
    const VARIANT& given = v.vt == (VT_BYREF | VT_VARIANT) ? *v.pvarVal : v;
    if (given.vt == VT_BSTR) {
        text = bstr_to_utf8(given.bstrVal);
        return true;
    }
    if (given.vt == (VT_BYREF | VT_BSTR)) {
        text = bstr_to_utf8(*given.pbstrVal);
        return true;
    }
    return false;
}

const MemberTable& GazetteerExtension::member_table() {
    static constexpr ParamDesc textResult[] = {{"result", VT_BSTR, PARAM_RETVAL}};
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc longResult[] = {{"result", VT_I4, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    static constexpr ParamDesc optionalWord[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
    static constexpr ParamDesc signal[] = {{"msg", VT_VARIANT}, {"Params", VT_VARIANT, PARAM_OPTIONAL}};
    static const Member members[] = {
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue,
         [](void* s, const Call& c) {
             const VARIANT& v = c.arg(0);
             static_cast<GazetteerExtension*>(s)->application =
                 v.vt == VT_DISPATCH ? Ptr<IDispatch>::retain_raw(v.pdispVal) : Ptr<IDispatch>();
             return S_OK;
         }},
        // Without a word (the host's own activation) the extension is active, shown for no
        // source yet.
        {"Activate", DISPID_AUTO, INVOKE_FUNC, optionalWord,
         [](void* s, const Call& c) {
             auto& e = *static_cast<GazetteerExtension*>(s);
             e.active = true;
             if (c.missing(0)) return S_OK;
             std::string word;
             if (!TextOf(c.arg(0), word)) return DISP_E_TYPEMISMATCH;
             e.Take(word);
             return S_OK;
         }},
        // The host's words: the gazetteer's own are taken as Activate takes them.
        {"Signal", DISPID_AUTO, INVOKE_FUNC, signal,
         [](void* s, const Call& c) {
             std::string word;
             if (TextOf(c.arg(0), word)) static_cast<GazetteerExtension*>(s)->Take(word);
             return S_OK;
         }},
        {"ConnectToDB", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             ++static_cast<GazetteerExtension*>(s)->connections;
             return S_OK;
         }},
        {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<GazetteerExtension*>(s)->active = false;
             return S_OK;
         }},
        {"Terminate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& e = *static_cast<GazetteerExtension*>(s);
             e.active = false;
             e.application = {};
             return S_OK;
         }},
        {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(static_cast<GazetteerExtension*>(s)->active);
             return S_OK;
         }},
        {"Datasource", DISPID_AUTO, INVOKE_PROPERTYGET, textResult,
         [](void* s, const Call& c) {
             c.return_text(utf16_from_utf8(static_cast<GazetteerExtension*>(s)->datasource));
             return S_OK;
         }},
        {"Shown", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             c.return_bool(static_cast<GazetteerExtension*>(s)->shown);
             return S_OK;
         }},
        {"Connections", DISPID_AUTO, INVOKE_PROPERTYGET, longResult,
         [](void* s, const Call& c) {
             c.return_i4(static_cast<GazetteerExtension*>(s)->connections);
             return S_OK;
         }},
    };
    static const MemberTable table(members);
    return table;
}

HRESULT MakeGazetteerExtension(ModuleState&, IUnknown* outer, IUnknown** object) {
    if (outer) return CLASS_E_NOAGGREGATION;
    *object = static_cast<IDispatch*>(make_object<GazetteerExtension>().detach());
    return S_OK;
}

constexpr const char* kGazetteerScript = R"(
HKCR
{
    Orbel.Gazetteer = s 'Gazetteer'
    {
        CLSID = s '{60C788FC-FC47-4233-B608-34BE0A1C7F4C}'
    }
    NoRemove CLSID
    {
        ForceRemove {60C788FC-FC47-4233-B608-34BE0A1C7F4C} = s 'Gazetteer'
        {
            ProgID = s 'Orbel.Gazetteer'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

const ModuleClass kClassTable[] = {{kGazetteerClass, &MakeGazetteerExtension, false, kGazetteerScript}};

}  // namespace

ORB_COM_MODULE(kClassTable)
