// The drawing of the active selection made into a new symbol or template shape of the
// document's library, written to the library's file at once.
#include <cstdint>
#include <string>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPSTACK.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMFILE.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/LINE.h"

namespace {

constexpr std::int32_t NO_TAP = -15;

// The one neutral style every element of a new shape carries: solid lines, no fill.
clsProperty ElementStyle() {
    clsProperty style;
    style.SetLineStyle(0);
    style.SetFillStyle(PROPERTY_NO_FILL);
    return style;
}

// A copy of the feature as a shape element: the ID given, moved so that the origin becomes
// (0, 0), its own styles replaced by the element style alone.
clsDrawnObject* ElementOf(const clsDrawnObject* feature, std::int32_t id, const clsDPoint& origin) {
    clsDrawnObject* element = feature->Clone();
    if (!element) return nullptr;
    element->SetID(id);
    clsTransform shift;
    shift.Translate(clsDPoint(-origin.x, -origin.y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
    element->Transform(shift, 0);
    element->GetPropertyRef()->FreeEntries();
    clsPropertyList list;
    list.SetSize(1, &SYMFILE_PROPERTY_SET);
    element->SetProperties(list);
    if (clsProperty* style = element->SetReferenceProperty(SYMFILE_PROPERTY_SET, ElementStyle())) style->SetNull(false);
    return element;
}

// Every selected feature in selection order, each made an element of the shape; elements
// the shape refuses are nobody's and go. The visitor hears of each feature and its element.
template <class Visit>
void AddSelectionElements(clsSelection* selection, clsVectorShape* shape, const clsDPoint& origin, Visit visit) {
    std::int32_t next = 1;
    for (std::int32_t i = 0; i < selection->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        if (selection->GetAt(i, &feature) != 0 || !feature) continue;
        clsDrawnObject* element = ElementOf(feature, next++, origin);
        if (!element) continue;
        if (shape->AddElement(element) != 0) {
            delete element;
            continue;
        }
        visit(feature, element);
    }
}

// The shape into the dictionary and appended to the file: 0; the dictionary's refusal (the
// shape destroyed); -1 when the file was not written, reported, with the shape taken out of
// the dictionary again: a shape only the dictionary held would be gone at the next opening.
std::int32_t AddAndWrite(clsShapeDictionary* dictionary, clsShape* shape, const std::string& path) {
    const std::int32_t added = dictionary->Add(shape);
    if (added != 0) {
        shape->DestroyIfUnreferenced();
        return added;
    }
    clsSymbolFile file;
    bool written = file.Open(path, clsSymbolFile::modeWrite) && file.BeginAppend(dictionary, shape->GetName(), shape);
    try {
        file.Close();
    } catch (const platform::sys::FileException&) {
        written = false;
    }
    if (written) return 0;
    CORE_REPORT(CORE_ERROR, "Could not write shape %s to symbol file %s", shape->GetName(), path.c_str());
    shape->CoreAddRef();
    dictionary->Remove(shape);
    clsShape::ReleaseAndDestroy(shape);
    return -1;
}

bool SelectionEmpty(clsSelection* selection) { return !selection || selection->GetCount() == 0; }

}  // namespace

std::int32_t clsCoreDoc::SelectionToSymbol(const char* name, bool useTap) {
    clsSelection* selection = GetActiveSelection();
    if (SelectionEmpty(selection)) return DOC_FAILED;
    clsDPoint origin;
    if (useTap) {
        clsTap tap;
        if (m_Taps.GetCount() == 0 || m_Taps.Pop(&tap) != 0) return NO_TAP;
        origin = tap.GetPoint();
    } else {
        Rectangle extent;
        selection->GetBounds(&extent);
        origin = clsDPoint(extent.MinX() + extent.Width() / 2, extent.MinY() + extent.Height() / 2);
    }
    auto* shape = new clsVectorShape(name ? name : "");
    AddSelectionElements(selection, shape, origin, [](clsDrawnObject*, clsDrawnObject*) {});
    return AddAndWrite(GetShapeDictionary(1), shape,
                       JoinSymbolPath(PathsSetting("Symbols", ""), PathsSetting("SymbolFile", "orbelgis.sym")));
}

std::int32_t clsCoreDoc::SelectionToTemplate(const char* name, const clsSegment& anchor, const char* attributeName) {
    clsSelection* selection = GetActiveSelection();
    if (SelectionEmpty(selection)) return DOC_FAILED;
    const clsDPoint a = anchor.GetStart();
    const clsDPoint b = anchor.GetEnd();
    const clsDPoint origin((a.x + b.x) / 2, (a.y + b.y) / 2);
    auto* shape = new clsTemplateShape(name ? name : "");
    const std::string attribute = attributeName ? attributeName : "";
    std::int32_t lastArea = UNASSIGNED_LONG;
    bool first = true;
    AddSelectionElements(selection, shape, origin, [&](clsDrawnObject* feature, clsDrawnObject* element) {
        if (attribute.empty()) return;
        if (first || feature->GetAreaID() != lastArea) {
            first = false;
            lastArea = feature->GetAreaID();
            clsAreaNotice notice;
            notice.areaID = lastArea;
            if (const clsArea* area = GetArea(lastArea)) notice.name = area->GetSheetName();
            Notify(EXPORT_NOTIFY_AREA, &notice);
        }
        clsRowsRequest request;
        request.table = attribute;
        request.id = feature->GetID();
        Notify(EXPORT_NOTIFY_ROWS, &request);
        if (!request.rows.empty()) shape->SetElementAttribute(element, (attribute + "|" + request.rows.front()).c_str());
    });
    shape->SetAnchorSegment(clsSegment(clsDPoint(a.x - origin.x, a.y - origin.y), clsDPoint(b.x - origin.x, b.y - origin.y)));
    return AddAndWrite(GetShapeDictionary(3), shape,
                       JoinSymbolPath(PathsSetting("Symbols", ""), PathsSetting("TemplateFile", "template.sym")));
}
