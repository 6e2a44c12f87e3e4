// The phrasebook module: Translator and TypeConversion as automation classes with their dual interfaces,
// the type library and the registry scripts.
#include "phrasebook/PHRASEBOOK.h"

#include "phrasebook/DISPATCH.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/vb/convert.h"

using namespace platform::com;

namespace phrasebook {
namespace {

// These parameter lists serve both the type library description and the member tables that run the
// calls, so the two cannot disagree about types. Where a member returns a value, its PARAM_RETVAL
// entry comes last, and the handlers number their arguments from 0 in the order given here.
constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc inX[] = {{"X", VT_VARIANT}, {"pVal", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc inXSng[] = {{"X", VT_VARIANT}, {"pVal", VT_R4, PARAM_RETVAL}};
constexpr ParamDesc inV[] = {{"v", VT_VARIANT, PARAM_BYREF}, {"pVal", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc inValue[] = {{"Value", VT_VARIANT, PARAM_BYREF}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inDblStr[] = {{"DblStr", VT_BSTR, PARAM_BYREF}, {"pVal", VT_R8, PARAM_RETVAL}};
// Only Expression is required. The handler reads these four inputs as arguments 0 to 3, so
// reordering them here means changing it too.
constexpr ParamDesc inFormat[] = {{"Expression", VT_VARIANT, PARAM_BYREF},
                                  {"fmt", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                  {"FirstDayOfWeek", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                  {"FirstWeekOfYear", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                  {"pVal", VT_VARIANT, PARAM_RETVAL}};
// This is the value being assigned, not a result, hence no PARAM_RETVAL. It is passed by value,
// unlike the one in inName; textArg reads both forms.
constexpr ParamDesc inText[] = {{"pVal", VT_BSTR}};

// Describes the members for the type library, while typeConversionMembers holds the code that runs
// them. Both list the same members in the same order with automatic ids, so a member added,
// renamed or moved in one must be changed likewise in the other. ActiveLanguage takes two rows,
// one for reading and one for assigning.
constexpr FuncDesc typeConversionFuncs[] = {
    {"decimalSeparator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"CurrencySeparator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"CurrencyGrouping", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"CurrencyThousandSeparator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"DateSeparator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"ThousandSeparator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"TimeSeparator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"XDbl", DISPID_AUTO, INVOKE_FUNC, inX},
    {"XSng", DISPID_AUTO, INVOKE_FUNC, inXSng},
    {"xval", DISPID_AUTO, INVOKE_FUNC, inV},
    {"CStr_EnglishFormat", DISPID_AUTO, INVOKE_FUNC, inValue},
    {"CDbl_EnglishFormat", DISPID_AUTO, INVOKE_FUNC, inDblStr},
    {"XFormat", DISPID_AUTO, INVOKE_FUNC, inFormat},
    {"DecimalSeparatorProblem", DISPID_AUTO, INVOKE_FUNC, retBool},
    {"ShortDateWithFourDigitYear", DISPID_AUTO, INVOKE_FUNC, retText},
    {"ActiveLanguage", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"ActiveLanguage", DISPID_AUTO, INVOKE_PROPERTYPUT, inText},
};

constexpr ParamDesc retVariant[] = {{"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc inName[] = {{"pVal", VT_BSTR, PARAM_BYREF}};
// ID is accepted from callers, but the handler passes on only the text.
constexpr ParamDesc inTranslate[] = {{"Text", VT_BSTR, PARAM_BYREF},
                                     {"ID", VT_I4, PARAM_BYREF | PARAM_OPTIONAL},
                                     {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inForm[] = {{"Form", VT_DISPATCH, PARAM_BYREF}};

// Must be kept in step with translatorMembers, in the same way as the TypeConversion pair of
// tables.
constexpr FuncDesc translatorFuncs[] = {
    {"ActiveLanguageID", DISPID_AUTO, INVOKE_PROPERTYGET, retVariant},
    {"DatabaseName", DISPID_AUTO, INVOKE_PROPERTYPUT, inName},
    {"Translate", DISPID_AUTO, INVOKE_FUNC, inTranslate},
    {"TranslateForm", DISPID_AUTO, INVOKE_FUNC, inForm},
};

// The descriptions refer to one another by address, from library down to parameter list, so each
// has to be defined before the one that uses it.
constexpr InterfaceDesc translatorInterface{"_Translator", IID__Translator, InterfaceKind::Dual, translatorFuncs};
constexpr InterfaceDesc typeConversionInterface{"_TypeConversion", IID__TypeConversion, InterfaceKind::Dual,
                                                typeConversionFuncs};
constexpr ImplDesc typeConversionImpls[] = {{&typeConversionInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc translatorImpls[] = {{&translatorInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr CoClassDesc coclasses[] = {
    {"Translator", CLSID_Translator, true, translatorImpls},
    {"TypeConversion", CLSID_TypeConversion, true, typeConversionImpls},
};
constexpr const InterfaceDesc* interfaces[] = {&translatorInterface, &typeConversionInterface};
// Lists the classes and, separately, the interfaces they implement; a new class needs its entry in
// both arrays as well as a row in classes below.
constexpr TypeLibDesc library{"phrasebook", LIBID_phrasebook, 1, 0, 0x409, "phrasebook", coclasses, interfaces};

// An optional whole-number argument, `fallback` when omitted.
int optionalInt(const Call& c, UINT i, int fallback) {
    // The reference is followed first, so an omitted or Empty value is recognised when it arrives
    // by reference too. Empty has to be tested before the conversion, which would turn it into 0
    // instead of the fallback.
    const VARIANT& v = valueOf(c.arg(i));
    if (is_missing(v) || v.vt == VT_EMPTY) return fallback;
    return platform::vb::CLng(v);
}

// Each automation object owns its conversion by value, so the two live and die together. The base
// class supplies the interfaces and holds the module lock meanwhile.
class TypeConversionObject final : public phrasebook::DualObject<TypeConversionObject, IID__TypeConversion> {
public:
    using DualObject::DualObject;
    static const MemberTable& member_table();
    TypeConversion conversion;
};

// The untyped pointer must be a TypeConversionObject, which holds as long as only
// typeConversionMembers uses this. The result is const, so the one member that assigns does its
// own cast.
const TypeConversion& tc(void* p) { return static_cast<TypeConversionObject*>(p)->conversion; }

// The handlers run their bodies through here, so that a run-time error leaves as a status with an
// error record instead of as an exception crossing the COM boundary. The name given is used as the
// source when the error carries none.
template <class F>
HRESULT run(F&& body) {
    return guarded("phrasebook", std::forward<F>(body));
}

// NAME is both turned into the automation name and used as the method called, so the two must be
// spelled alike: PB_TEXT_GET(DateSeparator) yields a row "DateSeparator" that calls
// DateSeparator(). The lambda captures nothing, which lets it stand in a constexpr table as a
// function pointer.
#define PB_TEXT_GET(NAME)                                                                             \
    {#NAME, DISPID_AUTO, INVOKE_PROPERTYGET, retText, [](void* s, const Call& c) {                    \
         return run([&] { returnText(c, tc(s).NAME()); });                                            \
     }}

// Variant arguments go through valueOf and text through textArg, so a handler works the same for
// values passed directly and by reference.
constexpr Member typeConversionMembers[] = {
    PB_TEXT_GET(decimalSeparator),
    PB_TEXT_GET(CurrencySeparator),
    PB_TEXT_GET(CurrencyGrouping),
    PB_TEXT_GET(CurrencyThousandSeparator),
    PB_TEXT_GET(DateSeparator),
    PB_TEXT_GET(ThousandSeparator),
    PB_TEXT_GET(TimeSeparator),
    {"XDbl", DISPID_AUTO, INVOKE_FUNC, inX,
     [](void* s, const Call& c) { return run([&] { c.return_r8(tc(s).XDbl(valueOf(c.arg(0)))); }); }},
    {"XSng", DISPID_AUTO, INVOKE_FUNC, inXSng,
     [](void* s, const Call& c) {
         return run([&] {
             // A Single result is written by hand: the VT_R4 tag must go with fltVal and with the
             // type declared in inXSng.
             c.result->vt = VT_R4;
             c.result->fltVal = tc(s).XSng(valueOf(c.arg(0)));
         });
     }},
    {"xval", DISPID_AUTO, INVOKE_FUNC, inV,
     [](void* s, const Call& c) { return run([&] { c.return_r8(tc(s).xval(valueOf(c.arg(0)))); }); }},
    {"CStr_EnglishFormat", DISPID_AUTO, INVOKE_FUNC, inValue,
     [](void* s, const Call& c) {
         return run([&] { returnText(c, tc(s).CStr_EnglishFormat(valueOf(c.arg(0)))); });
     }},
    {"CDbl_EnglishFormat", DISPID_AUTO, INVOKE_FUNC, inDblStr,
     [](void* s, const Call& c) { return run([&] { c.return_r8(tc(s).CDbl_EnglishFormat(textArg(c.arg(0)))); }); }},
    {"XFormat", DISPID_AUTO, INVOKE_FUNC, inFormat,
     [](void* s, const Call& c) {
         return run([&] {
             // An omitted format becomes an empty pattern, and the two calendar arguments fall
             // back to 1 each. A call with only an expression thus runs as XFormat(x, "", 1, 1),
             // and one that gives only "0.00" and a FirstWeekOfYear of 2 as XFormat(x, "0.00", 1,
             // 2). The result is declared as a Variant and always holds text.
             const VARIANT& fmt = valueOf(c.arg(1));
             const std::string pattern = is_missing(fmt) ? std::string() : platform::vb::CStr(fmt);
             returnText(c, tc(s).XFormat(valueOf(c.arg(0)), pattern, optionalInt(c, 2, 1), optionalInt(c, 3, 1)));
         });
     }},
    {"DecimalSeparatorProblem", DISPID_AUTO, INVOKE_FUNC, retBool,
     [](void* s, const Call& c) { return run([&] { c.return_bool(tc(s).DecimalSeparatorProblem()); }); }},
    {"ShortDateWithFourDigitYear", DISPID_AUTO, INVOKE_FUNC, retText,
     [](void* s, const Call& c) { return run([&] { returnText(c, tc(s).ShortDateWithFourDigitYear()); }); }},
    PB_TEXT_GET(ActiveLanguage),
    {"ActiveLanguage", DISPID_AUTO, INVOKE_PROPERTYPUT, inText,
     [](void* s, const Call& c) {
         return run([&] { static_cast<TypeConversionObject*>(s)->conversion.setActiveLanguage(textArg(c.arg(0))); });
     }},
};
#undef PB_TEXT_GET

const MemberTable& TypeConversionObject::member_table() {
    // Built on first use and shared by all objects of the class. It joins the handlers to the
    // interface description, so both must concern the same interface.
    static const MemberTable table(typeConversionMembers, &typeConversionInterface);
    return table;
}

// A newly created object starts with a Translator of its own, which TranslatorFace replaces.
class TranslatorObject final : public phrasebook::DualObject<TranslatorObject, IID__Translator> {
public:
    using DualObject::DualObject;
    static const MemberTable& member_table();
    // Shared, so that a face can stand for a translator its owner keeps.
    std::shared_ptr<Translator> translator = std::make_shared<Translator>();
};

// Dereferences without a test, so translator must never be null. The initializer ensures that, and
// TranslatorFace turns a null one away.
Translator& tr(void* p) { return *static_cast<TranslatorObject*>(p)->translator; }

// TranslateForm wraps its argument in Late, which selects the overload that walks the form through
// automation calls.
constexpr Member translatorMembers[] = {
    {"ActiveLanguageID", DISPID_AUTO, INVOKE_PROPERTYGET, retVariant,
     [](void* s, const Call& c) { return run([&] { c.return_i4(tr(s).ActiveLanguageID()); }); }},
    {"DatabaseName", DISPID_AUTO, INVOKE_PROPERTYPUT, inName,
     [](void* s, const Call& c) { return run([&] { tr(s).setDatabaseName(textArg(c.arg(0))); }); }},
    {"Translate", DISPID_AUTO, INVOKE_FUNC, inTranslate,
     [](void* s, const Call& c) { return run([&] { returnText(c, tr(s).Translate(textArg(c.arg(0)))); }); }},
    {"TranslateForm", DISPID_AUTO, INVOKE_FUNC, inForm,
     [](void* s, const Call& c) { return run([&] { tr(s).TranslateForm(Late(c.arg(0))); }); }},
};

const MemberTable& TranslatorObject::member_table() {
    static const MemberTable table(translatorMembers, &translatorInterface);
    return table;
}

// The same identifier as LIBID_phrasebook, needed as a literal because the registry script is
// pasted together by the preprocessor. The two forms have to be changed together, and so do the
// class identifiers in the rows below.
#define PHRASEBOOK_LIBID "{A46721C0-9537-FCB3-CBAD-833861EE840E}"

// Each row ties a class identifier to its creator and its registry script. For "Translator" the
// script registers the ProgID phrasebook.Translator.
const ModuleClass classes[] = {
    {CLSID_Translator, &phrasebook::makeObject<TranslatorObject>, false,
     PHRASEBOOK_CLASS_SCRIPT("phrasebook", "Translator", "{A46721CA-9537-FCB3-CBAD-833861EE840E}", PHRASEBOOK_LIBID)},
    {CLSID_TypeConversion, &phrasebook::makeObject<TypeConversionObject>, false,
     PHRASEBOOK_CLASS_SCRIPT("phrasebook", "TypeConversion", "{A46721CC-9537-FCB3-CBAD-833861EE840E}", PHRASEBOOK_LIBID)},
};

}  // namespace
}  // namespace phrasebook

// Stands at global scope, which is why the names are qualified and the namespace is reopened
// afterwards.
ORB_COM_MODULE(phrasebook::classes, &phrasebook::library)

namespace phrasebook {

Ptr<IDispatch> TranslatorFace(std::shared_ptr<Translator> translator) {
    if (!translator) return {};
    // The object is made with a default Translator, which the next line replaces with the
    // caller's. Ownership is shared, so the translator lives as long as either side holds it.
    auto* object = new TranslatorObject(orb_com_module_state);
    object->translator = std::move(translator);
    // Holds a reference across the query. When held goes out of scope, the returned pointer keeps
    // the object alive, or the object is released if the query gave nothing.
    const Ptr<IUnknown> held = Ptr<IUnknown>::retain_raw(object->identity());
    return Ptr<IDispatch>::query(held.get(), IID_IDispatch);
}

}  // namespace phrasebook
