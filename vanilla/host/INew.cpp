/*
 * Gives automation clients a small set of map operations and describes them to COM through
 * compile-time tables. A late-bound call is matched in the member table, whose invoker unpacks the
 * arguments and calls the method; an early-bound client calls the same method through the
 * IOrbelGIS slots. The methods then pass the work to the main program's modules. One table serves
 * two interfaces and is cut in two by position, so its order matters.
 */
#include "vanilla/host/INew.h"

#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

// Named: the folder's sources are built as one unit.
namespace inew_members {

constexpr ParamDesc marqueeParams[] = {{"enable", VT_BOOL}, {"client", VT_DISPATCH}};
// Both ids are passed by reference, matching the std::int32_t& parameters of the three methods
// that share this description.
constexpr ParamDesc featureParams[] = {{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}};
constexpr ParamDesc documentParams[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc tableParams[] = {{"AreaID", VT_I4, PARAM_BYREF}, {"pVal", VT_BSTR, PARAM_RETVAL}};

// Named once because the member and its alias use the same invoker: "PanToFeature" and
// "IOrbelGIS_PanToFeature" end in the same method.
constexpr Invoker drawMarquee = &call_method<&INew::DrawMarquee, marqueeParams>;
constexpr Invoker panTo = &call_method<&INew::PanToFeature, featureParams>;
constexpr Invoker enquiry = &call_method<&INew::ShowFeatureEnquiry, featureParams>;
constexpr Invoker blink = &call_method<&INew::BlinkFeature, featureParams>;
constexpr Invoker document = &call_method<&INew::get_Document, documentParams>;
constexpr Invoker areaTableName = &call_method<&INew::AreaTableName, tableParams>;

// IOrbelGIS's identifiers are its own slots' (from 0x60020000); the aliases have a range of
// their own so that both sets answer through one table.
constexpr DISPID kAlias = 0x60030000;

// The IOrbelGIS members must stay first and together, because the interfaces below are cut from
// this table by position. The aliases carry explicit identifiers, kAlias to kAlias + 4;
// AreaTableName has none.
constexpr Member members[] = {
    {"DrawMarquee", DISPID_AUTO, INVOKE_FUNC, marqueeParams, drawMarquee},
    {"PanToFeature", DISPID_AUTO, INVOKE_FUNC, featureParams, panTo},
    {"ShowFeatureEnquiry", DISPID_AUTO, INVOKE_FUNC, featureParams, enquiry},
    {"BlinkFeature", DISPID_AUTO, INVOKE_FUNC, featureParams, blink},
    {"Document", DISPID_AUTO, INVOKE_PROPERTYGET, documentParams, document},
    {"AreaTableName", DISPID_AUTO, INVOKE_FUNC, tableParams, areaTableName},
    {"IOrbelGIS_DrawMarquee", kAlias, INVOKE_FUNC, marqueeParams, drawMarquee},
    {"IOrbelGIS_PanToFeature", kAlias + 1, INVOKE_FUNC, featureParams, panTo},
    {"IOrbelGIS_Document", kAlias + 2, INVOKE_PROPERTYGET, documentParams, document},
    {"IOrbelGIS_ShowFeatureEnquiry", kAlias + 3, INVOKE_FUNC, featureParams, enquiry},
    {"IOrbelGIS_BlinkFeature", kAlias + 4, INVOKE_FUNC, featureParams, blink},
};
// Must equal the number of rows before the first alias. Rows 0 to 5 go to IOrbelGIS and rows 6 to
// 10 to _INew; a member added to the first group without raising this would push AreaTableName
// into _INew.
constexpr std::size_t kOwnCount = 6;

constexpr auto funcs = describe_members(members);
constexpr InterfaceDesc orbelGISInterface{"IOrbelGIS", IID_IOrbelGIS, InterfaceKind::Dual,
                                          std::span<const FuncDesc>(funcs).first(kOwnCount)};
constexpr InterfaceDesc newInterface{"_INew", IID__INew, InterfaceKind::DispatchOnly,
                                     std::span<const FuncDesc>(funcs).subspan(kOwnCount)};

// _INew is flagged as the default, so a client that asks the class for its default interface gets
// the alias names.
constexpr ImplDesc newImplements[] = {{&newInterface, IMPLTYPEFLAG_FDEFAULT}, {&orbelGISInterface, 0}};
constexpr CoClassDesc newClasses[] = {{"INew", CLSID_INew, false, newImplements}};
constexpr const InterfaceDesc* libraryInterfaces[] = {&orbelGISInterface, &newInterface};
constexpr TypeLibDesc hostObjects{"HostObjects", LIBID_HostObjects, 1, 0, 0x409, "Orbel GIS host objects",
                                  newClasses, libraryInterfaces};

// Gives the forwarding methods one common wrapper that turns the outcome of the body into an
// HRESULT under the name "INew".
template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("INew", std::forward<F>(body));
}

}  // namespace inew_members

namespace im = inew_members;

// All three identifiers lead to the IOrbelGIS pointer. _INew is dispatch-only and adds no slots,
// so it needs no table of its own.
InterfaceMap INew::interface_map() {
    static const InterfaceEntry map[] = {own<INew, IOrbelGIS>(IID_IOrbelGIS), own<INew, IOrbelGIS>(IID__INew),
                                         own<INew, IOrbelGIS>(IID_IDispatch)};
    return map;
}

// Built on the first call and kept, since callers hold a reference to it. It covers the whole
// member list, so names of both sets resolve whichever interface the client asked for.
const MemberTable& INew::member_table() {
    static const MemberTable table(im::members, &im::newInterface);
    return table;
}

const InterfaceDesc& INew::interface_desc() { return im::newInterface; }

const TypeLibDesc& INew::type_library() { return im::hostObjects; }

// Automation's True is -1, not 1, so the flag is compared with VARIANT_FALSE and any nonzero value
// enables.
HRESULT INew::DrawMarquee(VARIANT_BOOL enable, IDispatch* client) {
    return im::run([&] { TREVAST_MODULE::DrawMarquee(enable != VARIANT_FALSE, Late(client)); });
}

// The active view is looked up on each call, so the command follows the user from window to
// window.
HRESULT INew::PanToFeature(std::int32_t& AreaID, std::int32_t& FeatureID) {
    return im::run([&] { TREVAST_MODULE::PanToFeature(AreaID, FeatureID, TREVAST_MODULE::ActiveView()); });
}

HRESULT INew::ShowFeatureEnquiry(std::int32_t& AreaID, std::int32_t& FeatureID) {
    return im::run([&] { TVXFORM_MODULE::ShowFeatureEnquiry(AreaID, FeatureID, TREVAST_MODULE::ActiveView()); });
}

HRESULT INew::BlinkFeature(std::int32_t& AreaID, std::int32_t& FeatureID) {
    // Fixed here because the interface has no parameters for them; clients cannot vary the blink.
    constexpr std::int32_t kDelay = 10;
    constexpr std::int16_t kCount = 6;
    return im::run([&] { COMPOUND_MODULE::BlinkFeature(TREVAST_MODULE::ActiveView(), AreaID, FeatureID, kDelay, kCount); });
}

// The caller receives its own reference and must release it, hence the AddRef. With no document
// open the result is S_OK with a null pointer, so clients must test the pointer as well as the
// HRESULT.
HRESULT INew::get_Document(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = TREVAST_MODULE::MapDocument.get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

// The result is cleared before the lookup, so a failure leaves the caller a null string and not an
// undefined pointer. On success the caller owns the BSTR and frees it.
HRESULT INew::AreaTableName(std::int32_t& AreaID, BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    return im::run([&] { *name = bstr_from_utf8(AREAS_MODULE::AreaTableName(AreaID)); });
}
