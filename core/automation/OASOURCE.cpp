#include "core/automation/OASOURCE.h"

#include <string>

#include "core/document/COREDOC.h"
#include "core/storage/DATASRC.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

namespace oasource {
namespace {

clsDatasource* ByID(const clsCoreDoc& doc, std::int64_t id) {
    // 65535 is no source; wider numbers must not wrap onto a real one.
    if (id < 0 || id >= NO_SOURCE_ID) return nullptr;
    return doc.FindDataSourceByID(static_cast<std::uint16_t>(id));
}

clsDatasource* ByName(const clsCoreDoc& doc, BSTR name) {
    const std::string text = com::bstr_to_utf8(name);
    return doc.FindDataSource(text.c_str());
}

}  // namespace
}  // namespace oasource

clsDatasource* ResolveDatasource(const clsCoreDoc& doc, const VARIANT& sourceNameOrID) {
    const VARIANT* value = &sourceNameOrID;
    // A VARIANT by reference to a VARIANT holds the value one step further.
    if (value->vt == (com::VT_BYREF | com::VT_VARIANT)) {
        if (!value->pvarVal) return nullptr;
        value = value->pvarVal;
    }
    switch (value->vt) {
        case com::VT_I2: return oasource::ByID(doc, value->iVal);
        case com::VT_I4: return oasource::ByID(doc, value->lVal);
        case com::VT_BSTR: return oasource::ByName(doc, value->bstrVal);
        case com::VT_BYREF | com::VT_I2: return value->piVal ? oasource::ByID(doc, *value->piVal) : nullptr;
        case com::VT_BYREF | com::VT_I4: return value->plVal ? oasource::ByID(doc, *value->plVal) : nullptr;
        case com::VT_BYREF | com::VT_BSTR: return value->pbstrVal ? oasource::ByName(doc, *value->pbstrVal) : nullptr;
        default: return nullptr;
    }
}

std::uint16_t ResolveDatasourceID(const clsCoreDoc& doc, const VARIANT& sourceNameOrID) {
    const clsDatasource* source = ResolveDatasource(doc, sourceNameOrID);
    return source ? source->GetSourceID() : NO_SOURCE_ID;
}

// ---- to be built: MapDatasource ----
IMapDatasource* NewMapDatasource(clsDatasource*, clsCoreDoc*) { return nullptr; }
