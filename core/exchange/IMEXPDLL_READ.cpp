// The entry points' read-out: feature and shape descriptions, points (also into automation
// arrays), texts, time stamps and the attribute rows the document's listeners give.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/IMEXPDLL_internal.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/TVX.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/COMUTIL.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

using tvx::KindOf;
using tvx::Masked;
using tvx::Transfer;
using tvx::WritingDoc;
using tvx::WritingFeature;

namespace {

// A length as a 16-bit field holds it.
std::uint16_t Length16(std::size_t length) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(length, std::numeric_limits<std::uint16_t>::max()));
}

// Copies what fits of the text, terminated within the buffer; nothing for no buffer or size 0.
void CopyText(const std::string& text, char* buffer, std::uint16_t size) {
    if (!buffer || size == 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void PutPoint(double* out, const clsDPoint& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Points from first on into the buffer, at most count, stopping at one that cannot be read.
std::int32_t CopyPoints(const clsDrawnObject* feature, std::int32_t first, std::int32_t count, double* buffer) {
    if (!buffer || count < 1 || first < 0) return 0;
    // In runs: a packed point list decodes once per run rather than once per point.
    constexpr std::int32_t RUN = 256;
    clsDPoint run[RUN];
    std::int32_t copied = 0;
    while (copied < count) {
        const std::int32_t wanted = std::min(RUN, count - copied);
        const std::int32_t got = feature->GetPoints(run, first + copied, wanted);
        for (std::int32_t i = 0; i < got; ++i) PutPoint(buffer + 3 * static_cast<std::size_t>(copied + i), run[i]);
        copied += std::max(got, 0);
        if (got < wanted) break;
    }
    return copied;
}

// The horizontal alignment as a library reads it: 1 and 2 change places, 3 becomes 0.
std::int32_t LibraryAlignment(std::int32_t horizontal) {
    switch (horizontal) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

void FillHeader(const clsDrawnObject* feature, TVX_FeatureHeader* d) {
    d->featureID = feature->GetID();
    d->areaID = feature->GetAreaID();
    d->time = static_cast<std::int32_t>(feature->GetTimestamp().GetValue());
    d->charSize = feature->GetCharSize();
    Rectangle bounds;
    feature->GetBounds(&bounds);
    d->left = bounds.MinX();
    d->top = bounds.MaxY();
    d->bottom = bounds.MinY();
    d->right = bounds.MaxX();
    d->is3D = feature->Is3D() ? -1 : 0;
}

bool FillDescription(const clsDrawnObject* feature, TVX_FeatureHeader* header, bool copyPoints) {
    if (!feature || !header) return false;
    const std::int32_t kind = KindOf(feature);
    if (kind == TVX_KIND_OTHER || header->kind != kind) return false;
    FillHeader(feature, header);
    clsDPoint p;
    switch (kind) {
    case TVX_KIND_TEXT: {
        const auto* text = static_cast<const clsText*>(feature);
        auto* d = reinterpret_cast<TVX_TextDesc*>(header);
        CopyText(text->GetText(), d->text, d->bufferSize);
        d->textLength = Length16(text->GetText().size());
        feature->GetPoint(0, &p);
        d->x = p.x;
        d->y = p.y;
        d->z = p.z;
        d->angle = BinaryAngleToDegrees(text->GetAngle());
        std::int32_t vertical = 0, horizontal = 0;
        text->GetAlignment(&vertical, &horizontal);
        d->verticalAlignment = vertical;
        d->horizontalAlignment = LibraryAlignment(horizontal);
        d->reserved = 0;
        d->fontSize = text->GetFontSize();
        d->width = text->GetTextWidth();
        d->fontCode = text->GetFontCode();
        d->underline = text->IsUnderline() ? -1 : 0;
        d->strikeout = text->IsStrikeout() ? -1 : 0;
        return true;
    }
    case TVX_KIND_SYMBOL: {
        const auto* symbol = static_cast<const clsSymbol*>(feature);
        auto* d = reinterpret_cast<TVX_SymbolDesc*>(header);
        CopyText(std::string(), d->name, d->bufferSize);
        d->nameLength = 0;
        d->scaleX = symbol->GetScaleX();
        d->scaleY = symbol->GetScaleY();
        d->angle = BinaryAngleToDegrees(symbol->GetAngle());
        feature->GetPoint(0, &p);
        d->x = p.x;
        d->y = p.y;
        d->z = p.z;
        return true;
    }
    case TVX_KIND_POLYLINE: {
        auto* d = reinterpret_cast<TVX_PolylineDesc*>(header);
        d->closed = feature->IsClosed() ? -1 : 0;
        d->pointCount = feature->GetCount();
        if (copyPoints) CopyPoints(feature, 0, d->capacity, d->points);
        return true;
    }
    case TVX_KIND_ARC: {
        const auto* arc = static_cast<const clsCircularArc*>(feature);
        auto* d = reinterpret_cast<TVX_ArcDesc*>(header);
        const clsDPoint centre = arc->GetCentre();
        d->x = centre.x;
        d->y = centre.y;
        d->z = centre.z;
        d->radius = arc->GetRadius();
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        d->startAngle = BinaryAngleToDegrees(start);
        d->endAngle = d->startAngle + sweep * 180.0 / 2147483648.0;
        return true;
    }
    default: return false;
    }
}

bool PutTimestamp(const clsDrawnObject* feature, TVX_VARIANT* time) {
    if (!feature || !time) return false;
    VariantClear(time);
    time->vt = VT_DATE;
    time->date = TimeToOleDate(static_cast<std::time_t>(feature->GetTimestamp().GetValue()));
    return true;
}

// The rows of the table for the feature (none: the whole table) into the transfer's list,
// unless they are the last request's.
bool LoadRows(clsDrawnObject* feature, const char* table) {
    clsCoreDoc* doc = WritingDoc();
    clsFormatDll& t = Transfer();
    if (!doc || !t.GetAttributes()) return false;
    // The rows asked for last stand, whatever table is named now.
    if (feature == t.GetCachedFeature()) return true;
    std::int32_t lastArea = t.GetLastAreaID();
    if (feature && feature->GetAreaID() != lastArea) {
        lastArea = feature->GetAreaID();
        if (!Masked(TRANSFER_MASK_AREA_CHANGE)) {
            clsAreaNotice notice;
            notice.areaID = lastArea;
            if (const clsArea* area = doc->GetArea(lastArea)) notice.name = area->GetSheetName();
            doc->Notify(EXPORT_NOTIFY_AREA, &notice);
        }
    }
    if (!Masked(TRANSFER_MASK_ROWS)) {
        clsRowsRequest request;
        request.table = table ? table : "";
        request.id = feature ? feature->GetID() : UNASSIGNED_LONG;
        doc->Notify(EXPORT_NOTIFY_ROWS, &request);
        // The listener may have ended the transfer meanwhile.
        if (!t.GetAttributes()) return false;
        *t.GetAttributes() = std::move(request.rows);
    }
    t.SetAttributeCache(feature, table ? table : "", lastArea);
    return true;
}

std::int32_t BlockSize(const std::vector<std::string>& rows) {
    std::size_t size = sizeof(char*) * rows.size();
    for (const std::string& row : rows) size += row.size() + 1;
    return static_cast<std::int32_t>(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

std::int16_t WriteBlock(const std::vector<std::string>& rows, void* block) {
    if (!block) return 0;
    auto* pointers = static_cast<char**>(block);
    char* text = static_cast<char*>(block) + sizeof(char*) * rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, rows[i].c_str(), rows[i].size() + 1);
        text += rows[i].size() + 1;
    }
    return static_cast<std::int16_t>(rows.size());
}

// A feature's number given: one that is no live feature fails; 0 stands for no feature.
bool FeatureArgument(TVX_HANDLE handle, clsDrawnObject** feature) {
    *feature = handle != 0 ? WritingFeature(handle) : nullptr;
    return handle == 0 || *feature;
}

}  // namespace

// ---- Descriptions ----

TVX_API int32_t TVX_FeatureGetDesc(TVX_HANDLE feature, TVX_FeatureHeader* description) {
    return FillDescription(WritingFeature(feature), description, true) ? -1 : 0;
}

TVX_API int32_t TVX_VBFeatureGetDesc(TVX_HANDLE feature, TVX_FeatureHeader* description, TVX_VARIANT* time) {
    const clsDrawnObject* found = WritingFeature(feature);
    if (!found) return 0;
    PutTimestamp(found, time);
    return FillDescription(found, description, false) ? -1 : 0;
}

TVX_API int32_t TVX_VBFeatureGetTimestamp(TVX_HANDLE feature, TVX_VARIANT* time) {
    return PutTimestamp(WritingFeature(feature), time) ? -1 : 0;
}

TVX_API int32_t TVX_ShapeGetDesc(TVX_HANDLE shape, TVX_ShapeDesc* description) {
    const clsShape* found = WritingDoc() ? Transfer().ShapeOf(shape) : nullptr;
    if (!found || !description) return 0;
    CopyText(found->GetNameRef(), description->name, description->bufferSize);
    description->nameLength = Length16(found->GetNameRef().size());
    const clsDPoint anchor = found->GetAnchor();
    description->x = anchor.x;
    description->y = anchor.y;
    description->z = anchor.z;
    const Rectangle bounds = found->GetBounds();
    description->left = bounds.MinX();
    description->top = bounds.MaxY();
    description->bottom = bounds.MinY();
    description->right = bounds.MaxX();
    return -1;
}

// ---- Points and texts ----

TVX_API int32_t TVX_FeatureGetPoints(TVX_HANDLE polyline, int32_t first, int32_t count, double* buffer) {
    const clsDrawnObject* found = WritingFeature(polyline);
    if (!found || KindOf(found) != TVX_KIND_POLYLINE) return 0;
    return CopyPoints(found, first, count, buffer);
}

TVX_API int32_t TVX_VBFeatureGetPoints(TVX_HANDLE polyline, int32_t, int32_t count, TVX_SAFEARRAY_PTR* array) {
    const clsDrawnObject* found = WritingFeature(polyline);
    if (!found || KindOf(found) != TVX_KIND_POLYLINE) return 0;
    SAFEARRAY* points = array ? *array : nullptr;
    // Each element takes three doubles: an array of smaller ones is no array of points.
    if (!points || points->cbElements < 3 * sizeof(double)) {
        CORE_REPORT(CORE_ERROR, "%s", "Bad VB array handle");
        return 0;
    }
    LONG lower = 0, upper = 0;
    if (FAILED(SafeArrayGetLBound(points, 1, &lower)) || FAILED(SafeArrayGetUBound(points, 1, &upper))) {
        CORE_REPORT(CORE_ERROR, "%s", "Can't get VB array bounds");
        return 0;
    }
    const std::int64_t elements = static_cast<std::int64_t>(upper) - lower + 1;
    if (count < 1 || elements < count) return 0;
    std::int32_t index = lower;
    clsDPoint p;
    for (std::int32_t n = 0; n < count; ++n, ++index) {
        void* element = nullptr;
        if (index < 0 || found->GetPoint(index, &p) != 0) break;
        if (FAILED(SafeArrayPtrOfIndex(points, &index, &element)) || !element) break;
        PutPoint(static_cast<double*>(element), p);
    }
    return index;
}

TVX_API int32_t TVX_VBTextGetText(TVX_HANDLE text, TVX_BSTR* string) {
    const clsDrawnObject* found = WritingFeature(text);
    if (!found || !string || KindOf(found) != TVX_KIND_TEXT) return 0;
    const std::string& bytes = static_cast<const clsText*>(found)->GetText();
    SysFreeString(*string);
    *string = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
    return -1;
}

// ---- Attribute rows ----

TVX_API int32_t TVX_GetFeatureAttributesSize(TVX_HANDLE feature, const char* table) {
    clsDrawnObject* found = nullptr;
    if (!FeatureArgument(feature, &found) || !LoadRows(found, table)) return 0;
    return BlockSize(*Transfer().GetAttributes());
}

TVX_API int32_t TVX_GetAttributesSize(const char* table) { return TVX_GetFeatureAttributesSize(0, table); }

TVX_API int16_t TVX_GetFeatureAttributes(TVX_HANDLE feature, const char* table, void* block) {
    clsDrawnObject* found = nullptr;
    if (!FeatureArgument(feature, &found) || !LoadRows(found, table)) return 0;
    return WriteBlock(*Transfer().GetAttributes(), block);
}

TVX_API int16_t TVX_GetAttributes(const char* table, void* block) { return TVX_GetFeatureAttributes(0, table, block); }
