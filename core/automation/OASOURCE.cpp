/*
 * Publishes one data source record to COM clients and resolves a VARIANT to a record of a
 * document. A client call arrives through the vtable or through the member table and ends in Get
 * or Put, which fetch the record anew and answer the invalid-object error once it is gone. Only a
 * lambda handed to those two touches the record. The object keeps weak links to the record and to
 * its document, both set by NewMapDatasource before the object is returned. The constant arrays
 * after the class describe the same members again for dispatch and for the type library, so a
 * changed signature must be changed there too.
 */
#include "core/automation/OASOURCE.h"

#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OARENDER.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREAPP.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace oasource {
namespace {

// The parameter is 64 bits wide so that 16- and 32-bit integers both arrive with their sign intact
// and can be range-checked before narrowing. Without the check 65541 would be cut to 5 and find
// source 5, and -1 would become 65535.
clsDatasource* ByID(const clsCoreDoc& doc, std::int64_t id) {
    // 65535 is no source; wider numbers must not wrap onto a real one.
    if (id < 0 || id >= NO_SOURCE_ID) return nullptr;
    // The cast loses nothing here, as only 0 to 65534 get this far.
    return doc.FindDataSourceByID(static_cast<std::uint16_t>(id));
}

// Finds the record by its text. A number held in a text is looked up as a name, not as an ID: "7"
// looks for a source called 7.
clsDatasource* ByName(const clsCoreDoc& doc, BSTR name) {
    // The converted text needs a local of its own, since c_str() points into it and must stay
    // valid until the lookup returns.
    const std::string text = com::bstr_to_utf8(name);
    return doc.FindDataSource(text.c_str());
}

}  // namespace
}  // namespace oasource

// Tells an ID from a name by the VARIANT's type tag alone and passes it to ByID or ByName. Nothing
// is coerced: a double 5.0 or an unsigned 32-bit 5 resolves to no source although the number would
// fit. The returned pointer is not owned by the caller.
clsDatasource* ResolveDatasource(const clsCoreDoc& doc, const VARIANT& sourceNameOrID) {
    // A pointer is used so that the reference case below can move on to the inner VARIANT without
    // copying it, which for a text would raise the question of who frees the BSTR.
    const VARIANT* value = &sourceNameOrID;
    // A VARIANT by reference to a VARIANT holds the value one step further.
    if (value->vt == (com::VT_BYREF | com::VT_VARIANT)) {
        if (!value->pvarVal) return nullptr;
        // Only one step is taken. If the inner VARIANT is again a reference to a VARIANT, it
        // matches no case of the switch and the answer is null.
        value = value->pvarVal;
    }
    switch (value->vt) {
        // A 16-bit value is signed, so IDs above 32767 can't be given this way: the bits of 40000
        // read as -25536, which ByID rejects. Such IDs have to come as a 32-bit integer.
        case com::VT_I2: return oasource::ByID(doc, value->iVal);
        case com::VT_I4: return oasource::ByID(doc, value->lVal);
        case com::VT_BSTR: return oasource::ByName(doc, value->bstrVal);
        // The tag must match exactly, flag included, so each by-reference form needs its own case.
        // The pointer is tested before it is read, and a null one counts as no source.
        case com::VT_BYREF | com::VT_I2: return value->piVal ? oasource::ByID(doc, *value->piVal) : nullptr;
        case com::VT_BYREF | com::VT_I4: return value->plVal ? oasource::ByID(doc, *value->plVal) : nullptr;
        case com::VT_BYREF | com::VT_BSTR: return value->pbstrVal ? oasource::ByName(doc, *value->pbstrVal) : nullptr;
        default: return nullptr;
    }
}

// Takes the same values as ResolveDatasource and reads the ID from the record found, not from the
// argument. A name whose record has ID 7 gives 7, and an integer that no record answers to gives
// NO_SOURCE_ID instead of itself.
std::uint16_t ResolveDatasourceID(const clsCoreDoc& doc, const VARIANT& sourceNameOrID) {
    const clsDatasource* source = ResolveDatasource(doc, sourceNameOrID);
    return source ? source->GetSourceID() : NO_SOURCE_ID;
}

// ---- MapDatasource ----

namespace oasource {
namespace {

// Capability bits of the record.
constexpr std::uint16_t CAN_CREATE_AREAS = 1;
constexpr std::uint16_t CAN_IMPORT = 2;
constexpr std::uint16_t CAN_UNLOAD = 4;
// The capabilities are separate bits and may be combined: a record with 11 (1 + 2 + 8) allows area
// creation, import and export but not unload.
constexpr std::uint16_t CAN_EXPORT = 8;

// Every view of the application's current document (not necessarily the record's) redraws.
void RedrawCurrentViews() {
    // With no current document there is nothing to redraw, and the call does nothing.
    if (clsCoreDoc* current = GetCurrentDoc()) current->UpdateAllViews();
}

// Implements IMapDatasource over a record it does not own. The base supplies the identity and the
// link to the record, and this class adds the members and a second link to the document. The two
// links end independently: without the document the plain properties still work, while CanImport
// answers false and GetProperty passes on no property map.
class clsMapDatasource final : public clsLinkedObject<clsMapDatasource, IMapDatasource, IID_IMapDatasource,
                                                      CLSID_MapDatasource, clsDatasource> {
public:
    ~clsMapDatasource() override { clsMemberFrame frame; }
    // Defined after kMembers, because the table is built from an array that takes the addresses of
    // this class's own methods.
    static const com::MemberTable& member_table();

    // Called once by NewMapDatasource, before a client can see the object.
    void SetDocument(clsCoreDoc* doc) { m_Doc.Reset(doc); }

    HRESULT get_SourceName(BSTR* pVal) override {
        // The string is a fresh BSTR, which the client frees under the usual COM rule. The
        // record's own text is not handed out.
        return Get(pVal, [](const clsDatasource& s) { return AnsiToBSTR(s.GetSourceName()); });
    }
    HRESULT put_SourceName(BSTR value) override {
        return Put([&](clsDatasource& s) { s.SetSourceName(com::bstr_to_utf8(value)); });
    }
    HRESULT get_Description(BSTR* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return AnsiToBSTR(s.GetDescriptionRef()); });
    }
    HRESULT put_Description(BSTR value) override {
        return Put([&](clsDatasource& s) { s.SetDescription(com::bstr_to_utf8(value)); });
    }
    HRESULT get_SourceID(std::int32_t* pVal) override {
        // The braces permit only a widening conversion, so an ID above 32767 stays positive: a
        // record without a source reads as 65535, not as -1.
        return Get(pVal, [](const clsDatasource& s) { return std::int32_t{s.GetSourceID()}; });
    }
    HRESULT put_SourceID(std::int32_t value) override {
        // Unlike ByID this narrows without a range check: 65541 is passed on as 5, and -1 as
        // 65535, the value for no source.
        return Put([&](clsDatasource& s) { s.SetSourceID(static_cast<std::uint16_t>(value)); });
    }
    HRESULT get_Type(std::int32_t* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return s.GetType(); });
    }
    HRESULT put_Type(std::int32_t value) override {
        return Put([&](clsDatasource& s) { s.SetType(value); });
    }
    HRESULT get_Attributes(std::int16_t* pVal) override {
        // The 16 flag bits pass through a signed type unchanged. With the top bit set the client
        // reads a negative number (0x8000 gives -32768), and putting that number back restores the
        // same bits. Capabilities work the same way.
        return Get(pVal, [](const clsDatasource& s) { return static_cast<std::int16_t>(s.GetAttributes()); });
    }
    HRESULT put_Attributes(std::int16_t value) override {
        return Put([&](clsDatasource& s) { s.SetAttributes(static_cast<std::uint16_t>(value)); });
    }
    HRESULT get_Capabilities(std::int16_t* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return static_cast<std::int16_t>(s.GetCapabilities()); });
    }
    HRESULT put_Capabilities(std::int16_t value) override {
        return Put([&](clsDatasource& s) { s.SetCapabilities(static_cast<std::uint16_t>(value)); });
    }
    HRESULT get_Visible(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return ToVariantBool(s.IsVisible()); });
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        return Put([&](clsDatasource& s) {
            s.SetVisible(FromVariantBool(value));
            // Inside the lambda, so a record that is gone causes no redraw. It is not compared
            // with the old value, so putting the same value again redraws too.
            RedrawCurrentViews();
        });
    }
    HRESULT get_Active(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return ToVariantBool(s.IsActive()); });
    }
    HRESULT put_Active(VARIANT_BOOL value) override {
        // No redraw follows a change of Active or of Enabled; of the single flags only Visible
        // brings one.
        return Put([&](clsDatasource& s) { s.SetActive(FromVariantBool(value)); });
    }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return ToVariantBool(s.IsEnabled()); });
    }
    HRESULT put_Enabled(VARIANT_BOOL value) override {
        return Put([&](clsDatasource& s) { s.SetEnabled(FromVariantBool(value)); });
    }
    // The data set reads it as it opens; handed out as stored, never traced.
    HRESULT get_ConnectString(BSTR* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return AnsiToBSTR(s.GetConnectString()); });
    }
    HRESULT put_ConnectString(BSTR value) override {
        return Put([&](clsDatasource& s) { s.SetConnectString(com::bstr_to_utf8(value)); });
    }
    HRESULT get_MinScale(std::int32_t* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return s.GetMinScale(); });
    }
    // Stored as given, registered or not: SetRenderMetrics alone applies the defaults.
    HRESULT put_MinScale(std::int32_t value) override {
        return Put([&](clsDatasource& s) { s.SetMinScale(value); });
    }
    HRESULT get_MaxScale(std::int32_t* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return s.GetMaxScale(); });
    }
    HRESULT put_MaxScale(std::int32_t value) override {
        return Put([&](clsDatasource& s) { s.SetMaxScale(value); });
    }
    HRESULT get_AllowsAreaCreation(VARIANT_BOOL* pVal) override { return Capability(CAN_CREATE_AREAS, pVal); }
    HRESULT get_AllowsImport(VARIANT_BOOL* pVal) override { return Capability(CAN_IMPORT, pVal); }
    // Answers in two stages: the record's own capability bit first, then the document's world data
    // source for this extension and source ID. A lost document or a missing world data source is
    // not an error but a plain false with S_OK.
    HRESULT CanImport(BSTR FilenameExtension, VARIANT_BOOL* pVal) override {
        return Get(pVal, [&](const clsDatasource& s) {
            if (!(s.GetCapabilities() & CAN_IMPORT)) return ToVariantBool(false);
            clsCoreDoc* doc = m_Doc.Get();
            clsDataset* world = doc ? doc->GetWorldDataSource() : nullptr;
            const std::string extension = com::bstr_to_utf8(FilenameExtension);
            return ToVariantBool(world && world->CanImport(extension.c_str(), s.GetSourceID()));
        });
    }
    HRESULT get_AllowsExport(VARIANT_BOOL* pVal) override { return Capability(CAN_EXPORT, pVal); }
    HRESULT get_AllowsUnload(VARIANT_BOOL* pVal) override { return Capability(CAN_UNLOAD, pVal); }
    HRESULT SetState(VARIANT_BOOL Visible, VARIANT_BOOL Active, VARIANT_BOOL Enabled, VARIANT NoRedraw) override {
        // Writes the three flags straight to the record instead of calling put_Visible, so there
        // is at most one redraw and it comes when all three are in place.
        return Put([&](clsDatasource& s) {
            s.SetVisible(FromVariantBool(Visible));
            s.SetActive(FromVariantBool(Active));
            s.SetEnabled(FromVariantBool(Enabled));
            // Passed at all, whatever its value, NoRedraw holds the redraw back.
            if (VariantIsMissing(NoRedraw)) RedrawCurrentViews();
        });
    }
    HRESULT SetRenderMetrics(std::int32_t min, std::int32_t max, std::int32_t oview, std::int16_t pri) override {
        return Put([&](clsDatasource& s) { s.SetRenderMetrics(min, max, oview, pri); });
    }
    HRESULT SetMetrics(std::int32_t Type, std::int16_t attribs, std::int16_t caps) override {
        return Put([&](clsDatasource& s) {
            s.SetMetrics(Type, static_cast<std::uint16_t>(attribs), static_cast<std::uint16_t>(caps));
        });
    }
    HRESULT get_NextGroupID(std::int16_t* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return s.GetGroupIDCount(); });
    }
    HRESULT get_PropertyOverride(VARIANT_BOOL* pVal) override {
        // The flag's own byte, 1 when set: callers compare it with 1.
        return Get(pVal, [](const clsDatasource& s) { return static_cast<VARIANT_BOOL>(s.GetPropertyOverride() ? 1 : 0); });
    }
    HRESULT put_PropertyOverride(VARIANT_BOOL value) override {
        return Put([&](clsDatasource& s) { s.SetPropertyOverride(FromVariantBool(value)); });
    }
    HRESULT GetProperty(std::int32_t pst, IMapProperty** pVal) override {
        // The lambda takes the record as non-const although this is a read, because
        // MakePropertyOverrides may have to create the table. A style without a property gives
        // S_OK and a null pointer, so clients must test the pointer as well as the HRESULT.
        return Get(pVal, [&](clsDatasource& s) {
            clsCoreDoc* doc = m_Doc.Get();
            clsPropertyOverrides& table = s.MakePropertyOverrides(doc ? doc->GetPropertyMap() : nullptr);
            clsProperty* property = table.GetProperty(pst);
            // The record goes along with the property, which lies in that record's table and is of
            // no use without it.
            return property ? NewMapProperty(property, doc, &s) : nullptr;
        });
    }
    // The older name has slots of its own in the interface, and forwarding keeps both names under
    // one rule.
    HRESULT get_SetOverrideMask(std::int32_t pst, std::int32_t* pVal) override { return get_OverrideMask(pst, pVal); }
    HRESULT put_SetOverrideMask(std::int32_t pst, std::int32_t value) override { return put_OverrideMask(pst, value); }
    HRESULT get_OverrideMask(std::int32_t pst, std::int32_t* pVal) override {
        return Get(pVal, [&](const clsDatasource& s) {
            // Uses GetPropertyOverrides, not MakePropertyOverrides, so asking for a mask never
            // creates a table.
            const clsPropertyOverrides* table = s.GetPropertyOverrides();
            return static_cast<std::int32_t>(table ? table->GetMask(pst) : 0);
        });
    }
    HRESULT put_OverrideMask(std::int32_t pst, std::int32_t value) override {
        return Put([&](clsDatasource& s) {
            // The table has to exist already, for example from an earlier GetProperty. Without it
            // the value is dropped and the client still gets S_OK.
            if (clsPropertyOverrides* table = s.GetPropertyOverrides())
                table->SetMask(pst, static_cast<std::uint32_t>(value));
        });
    }
    HRESULT get_DepthOrdered(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return ToVariantBool(s.IsDepthOrdered()); });
    }
    HRESULT put_DepthOrdered(VARIANT_BOOL value) override {
        return Put([&](clsDatasource& s) { s.SetDepthOrdered(FromVariantBool(value)); });
    }
    HRESULT get_Priority(std::int16_t* pVal) override {
        return Get(pVal, [](const clsDatasource& s) { return s.GetPriority(); });
    }
    HRESULT put_Priority(std::int16_t value) override {
        return Put([&](clsDatasource& s) { s.SetPriority(value); });
    }

private:
    // A member with one result, read from the live record.
    template <class T, class F>
    HRESULT Get(T* out, F&& read) {
        // Declared first, so the frame is in place before the record is looked up and is the last
        // local to be destroyed, after the lambda has finished.
        clsMemberFrame frame;
        clsDatasource* source = GetTarget();
        // The record is tested before the pointer: a null out pointer on a dead object gives the
        // invalid-object error, not E_POINTER. On either failure the client's variable is left
        // untouched.
        if (!source) return InvalidObject();
        if (!out) return com::E_POINTER;
        *out = read(*source);
        return S_OK;
    }
    // A member that changes the live record; a change the record refuses is no failure.
    template <class F>
    HRESULT Put(F&& write) {
        // The lambda's result is not looked at, so S_OK means only that the record was there. A
        // client that has to know whether the value was taken must read it back.
        clsMemberFrame frame;
        clsDatasource* source = GetTarget();
        if (!source) return InvalidObject();
        write(*source);
        return S_OK;
    }
    // Tests one bit of the mask. With capabilities 12 the unload bit gives 12 & 4 = 4, so true,
    // and the import bit gives 12 & 2 = 0, so false.
    HRESULT Capability(std::uint16_t bit, VARIANT_BOOL* pVal) {
        return Get(pVal, [bit](const clsDatasource& s) { return ToVariantBool((s.GetCapabilities() & bit) != 0); });
    }

    // Asked only for its world data source (CanImport) and its property sets.
    clsWeakLink<clsCoreDoc> m_Doc;
};

using D = clsMapDatasource;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using namespace oainvoke::params;
using namespace oainvoke::kinds;

// The names and types in these arrays are what clients see. Each array must follow the parameter
// order of its method and agree with the types listed in its kMembers row, with the return value
// last.
constexpr com::ParamDesc kCanImport[] = {{"FilenameExtension", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// NoRedraw is a VARIANT because SetState must tell an argument left out from one passed as false,
// which a VARIANT_BOOL could not express.
constexpr com::ParamDesc kSetState[] = {{"Visible", com::VT_BOOL},
                                        {"Active", com::VT_BOOL},
                                        {"Enabled", com::VT_BOOL},
                                        {"NoRedraw", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr com::ParamDesc kRenderMetrics[] = {
    {"min", com::VT_I4}, {"max", com::VT_I4}, {"oview", com::VT_I4}, {"pri", com::VT_I2}};
constexpr com::ParamDesc kMetrics[] = {{"Type", com::VT_I4}, {"attribs", com::VT_I2}, {"caps", com::VT_I2}};
// The MapProperty travels as a plain VT_UNKNOWN interface pointer, as the GetProperty row in
// kMembers also says.
constexpr com::ParamDesc kStyleProperty[] = {{"pst", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr com::ParamDesc kStyleRetMask[] = {{"pst", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// For a property with a parameter the style comes first and the new value last, in line with
// put_OverrideMask.
constexpr com::ParamDesc kStyleMask[] = {{"pst", com::VT_I4}, {"newVal", com::VT_I4}};

// The rows stand in the slot order of IMapDatasource, get before put. Keep them so: a dual
// interface is also called by vtable position, and its description is made from this array. A new
// method needs its row at the same place as in the interface. In Calls the result type and its tag
// come before the tags of the arguments.
constexpr com::Member kMembers[] = {
    {"SourceName", AUTO, GET, kRetText, &Gives<&D::get_SourceName, com::VT_BSTR>},
    {"SourceName", AUTO, PUT, kText, &Takes<&D::put_SourceName, com::VT_BSTR>},
    {"Description", AUTO, GET, kRetText, &Gives<&D::get_Description, com::VT_BSTR>},
    {"Description", AUTO, PUT, kText, &Takes<&D::put_Description, com::VT_BSTR>},
    {"SourceID", AUTO, GET, kRetLong, &Gives<&D::get_SourceID, com::VT_I4>},
    {"SourceID", AUTO, PUT, kLong, &Takes<&D::put_SourceID, com::VT_I4>},
    {"Type", AUTO, GET, kRetLong, &Gives<&D::get_Type, com::VT_I4>},
    {"Type", AUTO, PUT, kLong, &Takes<&D::put_Type, com::VT_I4>},
    {"Attributes", AUTO, GET, kRetShort, &Gives<&D::get_Attributes, com::VT_I2>},
    {"Attributes", AUTO, PUT, kShort, &Takes<&D::put_Attributes, com::VT_I2>},
    {"Capabilities", AUTO, GET, kRetShort, &Gives<&D::get_Capabilities, com::VT_I2>},
    {"Capabilities", AUTO, PUT, kShort, &Takes<&D::put_Capabilities, com::VT_I2>},
    {"Visible", AUTO, GET, kRetBool, &Gives<&D::get_Visible, com::VT_BOOL>},
    {"Visible", AUTO, PUT, kBool, &Takes<&D::put_Visible, com::VT_BOOL>},
    {"Active", AUTO, GET, kRetBool, &Gives<&D::get_Active, com::VT_BOOL>},
    {"Active", AUTO, PUT, kBool, &Takes<&D::put_Active, com::VT_BOOL>},
    {"Enabled", AUTO, GET, kRetBool, &Gives<&D::get_Enabled, com::VT_BOOL>},
    {"Enabled", AUTO, PUT, kBool, &Takes<&D::put_Enabled, com::VT_BOOL>},
    {"ConnectString", AUTO, GET, kRetText, &Gives<&D::get_ConnectString, com::VT_BSTR>},
    {"ConnectString", AUTO, PUT, kText, &Takes<&D::put_ConnectString, com::VT_BSTR>},
    {"MinScale", AUTO, GET, kRetLong, &Gives<&D::get_MinScale, com::VT_I4>},
    {"MinScale", AUTO, PUT, kLong, &Takes<&D::put_MinScale, com::VT_I4>},
    {"MaxScale", AUTO, GET, kRetLong, &Gives<&D::get_MaxScale, com::VT_I4>},
    {"MaxScale", AUTO, PUT, kLong, &Takes<&D::put_MaxScale, com::VT_I4>},
    {"AllowsAreaCreation", AUTO, GET, kRetBool, &Gives<&D::get_AllowsAreaCreation, com::VT_BOOL>},
    {"AllowsImport", AUTO, GET, kRetBool, &Gives<&D::get_AllowsImport, com::VT_BOOL>},
    {"CanImport", AUTO, FUNC, kCanImport, &Calls<&D::CanImport, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"AllowsExport", AUTO, GET, kRetBool, &Gives<&D::get_AllowsExport, com::VT_BOOL>},
    {"AllowsUnload", AUTO, GET, kRetBool, &Gives<&D::get_AllowsUnload, com::VT_BOOL>},
    {"SetState", AUTO, FUNC, kSetState,
     &Does<&D::SetState, com::VT_BOOL, com::VT_BOOL, com::VT_BOOL, com::VT_VARIANT>},
    {"SetRenderMetrics", AUTO, FUNC, kRenderMetrics,
     &Does<&D::SetRenderMetrics, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I2>},
    {"SetMetrics", AUTO, FUNC, kMetrics, &Does<&D::SetMetrics, com::VT_I4, com::VT_I2, com::VT_I2>},
    {"NextGroupID", AUTO, GET, kRetShort, &Gives<&D::get_NextGroupID, com::VT_I2>},
    // The flag as its byte, 1 when set, not VARIANT_TRUE.
    {"PropertyOverride", AUTO, GET, kRetBool,
     [](void* s, const com::Call& c) {
         VARIANT_BOOL value = 0;
         const HRESULT hr = static_cast<D*>(s)->get_PropertyOverride(&value);
         // The tag and the value are set together and only on success, so a failed call leaves the
         // caller's result as it was.
         if (SUCCEEDED(hr)) {
             c.result->vt = com::VT_BOOL;
             c.result->boolVal = value;
         }
         return hr;
     }},
    {"PropertyOverride", AUTO, PUT, kBool, &Takes<&D::put_PropertyOverride, com::VT_BOOL>},
    {"GetProperty", AUTO, FUNC, kStyleProperty, &Calls<&D::GetProperty, IMapProperty*, com::VT_UNKNOWN, com::VT_I4>},
    {"SetOverrideMask", AUTO, GET, kStyleRetMask, &Calls<&D::get_SetOverrideMask, std::int32_t, com::VT_I4, com::VT_I4>},
    {"SetOverrideMask", AUTO, PUT, kStyleMask, &Does<&D::put_SetOverrideMask, com::VT_I4, com::VT_I4>},
    {"OverrideMask", AUTO, GET, kStyleRetMask, &Calls<&D::get_OverrideMask, std::int32_t, com::VT_I4, com::VT_I4>},
    {"OverrideMask", AUTO, PUT, kStyleMask, &Does<&D::put_OverrideMask, com::VT_I4, com::VT_I4>},
    {"DepthOrdered", AUTO, GET, kRetBool, &Gives<&D::get_DepthOrdered, com::VT_BOOL>},
    {"DepthOrdered", AUTO, PUT, kBool, &Takes<&D::put_DepthOrdered, com::VT_BOOL>},
    {"Priority", AUTO, GET, kRetShort, &Gives<&D::get_Priority, com::VT_I2>},
    {"Priority", AUTO, PUT, kShort, &Takes<&D::put_Priority, com::VT_I2>},
};

// The description is derived from kMembers at compile time, so the type information and the
// dispatch table share one source.
constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapDatasourceDesc{"IMapDatasource", IID_IMapDatasource, com::InterfaceKind::Dual, kFuncs};
// Marks IMapDatasource as the default interface of the class, the one a client gets when it names
// only the class.
const com::ImplDesc kMapDatasourceFaces[] = {{&kIMapDatasourceDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: MapDatasources come from the document's members only.
const com::CoClassDesc kMapDatasourceClassDesc{"MapDatasource", CLSID_MapDatasource, false, kMapDatasourceFaces};

// The entry is given the function and not a table, because the table is built only when
// member_table is first called.
const clsOrbelCoreEntry kIMapDatasourceEntry(kIMapDatasourceDesc, &clsMapDatasource::member_table);
const clsOrbelCoreEntry kMapDatasourceClassEntry(kMapDatasourceClassDesc);

// The enumerations a MapDatasource's values take, as the type library publishes them.
constexpr com::EnumValue kDatasourceAttrValues[] = {{"dsrcAttrUnknown", dsrcAttrUnknown},
                                                    {"dsrcAttrBackdrop", dsrcAttrBackdrop},
                                                    {"dsrcAttrReadOnly", dsrcAttrReadOnly},
                                                    {"dsrcAttrEditable", dsrcAttrEditable}};
// The values come from the enumerators themselves, so the published numbers follow any change to
// them. The names are spelled out as text and have to be kept in step by hand.
constexpr com::EnumDesc kDatasourceAttrs{"DatasourceAttrs", kDatasourceAttrValues};
const clsOrbelCoreEntry kDatasourceAttrsEntry(kDatasourceAttrs);
constexpr com::EnumValue kOverrideFlagValues[] = {
    {"omStyleID", omStyleID},           {"omColor", omColor},
    {"omLineStyle", omLineStyle},       {"omFillStyle", omFillStyle},
    {"omLineThickness", omLineThickness}, {"omFillForeColor", omFillForeColor},
    {"omFillBackColor", omFillBackColor}, {"omMinVScl", omMinVScl},
    {"omMaxVScl", omMaxVScl},           {"omVisible", omVisible},
    {"omHitable", omHitable},           {"omSelectable", omSelectable},
    {"omLocked", omLocked},             {"omSnapRequired", omSnapRequired},
    {"omNodeBitmap", omNodeBitmap},     {"omNearNodeBitmap", omNearNodeBitmap},
    {"omFarNodeBitmap", omFarNodeBitmap}, {"omPriority", omPriority},
    {"omActive", omActive},
};
// These are the bits that OverrideMask reads and writes for a style, published so that clients can
// combine them by name.
constexpr com::EnumDesc kOverrideFlags{"OverrideFlags", kOverrideFlagValues};
const clsOrbelCoreEntry kOverrideFlagsEntry(kOverrideFlags);

// The table is a local static: built at the first call, shared by all MapDatasource objects and
// alive until the program ends, so handing out a reference is sound.
const com::MemberTable& clsMapDatasource::member_table() {
    static const com::MemberTable table(kMembers, &kIMapDatasourceDesc);
    return table;
}

}  // namespace
}  // namespace oasource

// The lambda sets both links while the object is still private to this function, so no client can
// meet one that is half set up. The client must release the reference it gets, which does not
// affect the record.
IMapDatasource* NewMapDatasource(clsDatasource* source, clsCoreDoc* doc) {
    return NewAutomationObject<oasource::clsMapDatasource>([&](oasource::clsMapDatasource& object) {
        object.SetTarget(source);
        object.SetDocument(doc);
    });
}
