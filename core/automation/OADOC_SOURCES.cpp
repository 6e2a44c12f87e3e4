// The data-source members of MapDocument.
#include <memory>
#include <string>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OASOURCE.h"
#include "core/document/COREDOC.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "orbel/BASEKITS_SORTED.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

namespace oadocsources {
namespace {

// The source that holds the area; none for an area of no source (0xFFFF).
clsDatasource* SourceOfArea(const clsCoreDoc& doc, std::int32_t areaID) {
    // The source ID is worked out from the area ID alone; the document is only asked afterwards,
    // and only for the source record.
    const std::uint16_t id = SourceIDOfArea(areaID);
    // The sentinel is answered before any lookup, so 0xFFFF is never searched for as if it were
    // the ID of a real source.
    return id == NO_SOURCE_ID ? nullptr : doc.FindDataSourceByID(id);
}

// A null source gives a null BSTR, which automation callers read as an empty string, so both path
// members answer an unknown name or area without an error.
BSTR DatabasePathOf(const clsDatasource* source) {
    return source ? AnsiToBSTR(source->GetAttributeDatabase()) : nullptr;
}

}  // namespace
}  // namespace oadocsources

HRESULT clsMapDocument::Datasource(VARIANT SourceNameOrID, IMapDatasource** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // A name or ID that resolves to nothing is not a failure: the caller gets S_OK and a null
        // object, and has to test the pointer.
        clsDatasource* source = ResolveDatasource(doc, SourceNameOrID);
        *pVal = source ? NewMapDatasource(source, &doc) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::DatasourceFor(std::int32_t AID, IMapDatasource** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsDatasource* source = oadocsources::SourceOfArea(doc, AID);
        *pVal = source ? NewMapDatasource(source, &doc) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::DBPathForDatasource(BSTR Name, BSTR* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // The converted text needs a named local, because c_str() points into it and must stay
        // valid while the core searches.
        const std::string name = com::bstr_to_utf8(Name);
        *pVal = oadocsources::DatabasePathOf(doc.FindDataSource(name.c_str()));
        return S_OK;
    });
}

HRESULT clsMapDocument::DBPathForArea(std::int32_t AID, BSTR* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = oadocsources::DatabasePathOf(oadocsources::SourceOfArea(doc, AID));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Datasources(IIntegers** pVal) {
    // release() gives the list away, and OwnedIntegers takes charge of it even when no collection
    // can be made, so nothing here may delete it.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = OwnedIntegers(doc.GetDatasourceList().release());
        return S_OK;
    });
}

HRESULT clsMapDocument::ConnectTo(BSTR SourceName, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // A refused connection shows only in *pVal, since the HRESULT is S_OK once the core has
        // been asked.
        const std::string name = com::bstr_to_utf8(SourceName);
        *pVal = doc.ConnectTo(name.c_str(), nullptr);
        return S_OK;
    });
}

HRESULT clsMapDocument::DisconnectFrom(VARIANT SourceNameOrID, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // By the ID of what resolves: the core disconnects the record it lists under it.
        const clsDatasource* named = ResolveDatasource(doc, SourceNameOrID);
        // Either lookup can come back empty, and both cases end in DS_NOT_SUPPORTED without a call
        // to the core's disconnect.
        clsDatasource* source = named ? doc.FindDataSourceByID(named->GetSourceID()) : nullptr;
        *pVal = source ? doc.DisconnectFrom(source) : DS_NOT_SUPPORTED;
        return S_OK;
    });
}

HRESULT clsMapDocument::IsConnected(VARIANT SourceNameOrID, VARIANT_BOOL* pVal) {
    // Connected means that the name or ID resolves to a source of this document; the source itself
    // is asked nothing.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(ResolveDatasource(doc, SourceNameOrID) != nullptr);
        return S_OK;
    });
}
