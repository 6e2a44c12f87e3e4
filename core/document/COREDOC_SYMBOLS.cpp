// The document's symbol and template library: deleting a symbol or a template from its file,
// and exploding a placed symbol or a template into ordinary features.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/UNDO.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/SYMFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/LINE.h"
#include "orbel/STRUTIL.h"

namespace {

// The element at i of a list of texts; empty past its end.
std::string AttributeTextAt(const clsList* texts, std::int32_t i) {
    char* text = nullptr;
    if (!texts || texts->GetAt(i, &text) != 0 || !text) return {};
    return text;
}

void DeleteTexts(clsList* texts) {
    for (std::int32_t i = 0; texts && i < texts->GetCount(); ++i) {
        char* text = nullptr;
        if (texts->GetAt(i, &text) == 0) delete[] text;
    }
    delete texts;
}

}  // namespace

std::string clsCoreDoc::JoinSymbolPath(const std::string& folder, const std::string& file) {
    // A leading separator for an empty folder would name the root of the file system.
    if (file.find_first_of("\\/") != std::string::npos) return file;
    return AddTrailingBackslash(folder) + file;
}

void clsCoreDoc::DeleteSymbol(const char* shapeName) {
    const std::string path = MakeFullPath(PathsSetting("Symbols", ""), PathsSetting("SymbolFile", "orbelgis.sym").c_str());
    clsSymbolFile symbols;
    SetSymbolBitmapFolder(symbols);
    if (!symbols.Open(path, clsSymbolFile::modeReadWrite)) {
        CORE_REPORT(CORE_ERROR, "Could not find  symbol file %s", path.c_str());
        return;
    }
    try {
        symbols.Close();
    } catch (const platform::sys::FileException&) {
    }
    // The file names the shape as the dictionary holds it, which need not be as asked.
    if (const clsShape* shape = shapeName ? GetShapeDictionary(1)->Find(shapeName) : nullptr)
        symbols.RewriteSymbolFile(path, shape->GetName());
}

bool clsCoreDoc::DeleteTemplate(const char* shapeName) {
    clsShapeDictionary* templates = GetShapeDictionary(3);
    clsShape* shape = shapeName ? templates->Find(shapeName) : nullptr;
    // Held by more than the dictionary: something places it.
    if (!shape || shape->GetCoreRefCount() > 1) return false;
    const std::string path = JoinSymbolPath(PathsSetting("Symbols", ""), PathsSetting("TemplateFile", "template.sym"));
    clsSymbolFile symbols;
    if (!symbols.RewriteSymbolFile(path, shape->GetName())) return false;
    shape->CoreAddRef();
    templates->Remove(shape);
    clsShape::ReleaseAndDestroy(shape);
    return true;
}

std::int32_t clsCoreDoc::TestAssignment(clsDrawnObject* feature, clsDrawnObject* parent) {
    const std::int32_t own = feature->GetAreaID();
    if (own == UNASSIGNED_LONG) {
        std::unique_ptr<clsList> areas = FindCandidateAreas(feature, parent);
        const std::int32_t given = feature->GetAreaID();
        // Nothing is placed yet: the assignment asks the listeners again.
        feature->SetAreaID(UNASSIGNED_LONG);
        if (given != UNASSIGNED_LONG) return DOC_DONE;
        if (areas->GetCount() == 0) {
            Notify(NOTIFY_NO_AREA, feature);
            return DOC_REFUSED;
        }
        for (std::int32_t i = 0; i < areas->GetCount(); ++i) {
            std::int32_t areaID = UNASSIGNED_LONG;
            // The base area takes anything, unprotected.
            if (areas->GetAt(i, &areaID) == 0 && areaID == SYSTEM_AREA_ID) return DOC_DONE;
        }
    } else if (own == SYSTEM_AREA_ID) {
        return DOC_DONE;
    }
    return CheckEditRegion(feature, Rectangle(), 0, 1);
}

void clsCoreDoc::PlaceExploded(clsList* features, clsList* attributes, clsDrawnObject* parent) {
    const std::vector<clsDrawnObject*> objects = coredoc::ObjectsOf(features);
    for (clsDrawnObject* object : objects) {
        const std::int32_t result = TestAssignment(object, parent);
        if (result == DOC_DONE) continue;
        SetErrorStatus(result);
        for (clsDrawnObject* each : objects) delete each;
        return;
    }
    BeginOperation(OPERATION_TEMPLATE_FEATURE);
    m_pUndo->Begin(UNDO_INSERT_TEMPLATE);
    *m_pAttributeBlock = clsAttributeBlock{nullptr, nullptr, 0, UNASSIGNED_LONG};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        clsDrawnObject* object = objects[i];
        // The shape's own styles give way to the document's, or SetProperties would report
        // a list of another size.
        object->GetPropertyRef()->FreeEntries();
        if (m_pPropertyMap) object->SetProperties(*m_pPropertyMap);
        const std::string text = AttributeTextAt(attributes, static_cast<std::int32_t>(i));
        const std::size_t bar = text.find('|');
        const std::string name = text.substr(0, bar);
        const std::string value = bar == std::string::npos ? std::string() : text.substr(bar + 1);
        if (!text.empty()) *m_pAttributeBlock = clsAttributeBlock{name.c_str(), value.c_str(), 0, UNASSIGNED_LONG};
        const std::int32_t result = AssignFeatureUndoable(object, parent, UNDO_INSERT_TEMPLATE, 0);
        // A refused feature waits on the pending list; one that failed otherwise is no one's.
        if (result != DOC_DONE && result != DOC_REFUSED) ReleaseFeature(object);
        *m_pAttributeBlock = clsAttributeBlock{nullptr, nullptr, 0, UNASSIGNED_LONG};
    }
    m_pUndo->End();
    EndOperation();
}

void clsCoreDoc::ExplodeSymbol(clsSymbol* symbol) {
    SetErrorStatus(DOC_DONE);
    if (!symbol) return;
    clsList* features = symbol->Explode();
    if (!features) return;
    PlaceExploded(features, nullptr, symbol);
    delete features;
}

void clsCoreDoc::ExplodeShape(clsTemplateShape* shape, const clsSegment& segment, bool mirror) {
    SetErrorStatus(DOC_DONE);
    if (!shape) return;
    clsList* elements = shape->FitToSegment(segment, mirror);
    clsList* attributes = shape->GetElementAttributes();
    const std::vector<clsDrawnObject*> objects = coredoc::ObjectsOf(elements);
    const double unit = GetUnitFactor();
    const double target = segment.Length() / unit;
    if (!coredoc::HostAccepts(this, QUERY_TRANSFORM_SELECTION, coredoc::PolylineExtent(objects) / unit, target) ||
        !coredoc::HostAccepts(this, QUERY_EXPLODE_SHAPE, shape->GetAnchorSegment().Length() / unit, target)) {
        SetErrorStatus(EXPLODE_REFUSED_BY_HOST);
        for (clsDrawnObject* object : objects) delete object;
    } else {
        PlaceExploded(elements, attributes, nullptr);
    }
    delete elements;
    DeleteTexts(attributes);
    *m_pAttributeBlock = clsAttributeBlock{nullptr, nullptr, 0, UNASSIGNED_LONG};
}
