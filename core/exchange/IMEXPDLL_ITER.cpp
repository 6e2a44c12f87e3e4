// The entry points' iterators over shapes, a shape's members and feature-ID lists, and the
// feature-list walks over an area.
#include <memory>
#include <string>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/IMEXPDLL_internal.h"
#include "core/exchange/TVX.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/SHAPE.h"
#include "core/storage/IDPOOL.h"
#include "orbel/BASEKITS.h"

using tvx::Deliver;
using tvx::Transfer;
using tvx::WritingDoc;

namespace {

// The document's shapes in name order, by position: a shape added or removed meanwhile
// moves the walk on or back by one, never off the dictionary.
class clsShapesIterator : public clsTransferItem {
public:
    explicit clsShapesIterator(clsCoreDoc* doc) : m_pDoc(doc) {}
    clsShape* Next() {
        clsShapeDictionary* shapes = m_pDoc->GetVectorShapes();
        if (!shapes || m_nNext >= shapes->GetCount()) return nullptr;
        return shapes->ShapeAt(m_nNext++);
    }

private:
    clsCoreDoc* m_pDoc;
    std::int32_t m_nNext = 0;
};

class clsFeatureIterator : public clsTransferItem {
public:
    virtual clsDrawnObject* Next() = 0;
};

// A vector shape's members; the shape is held while the walk lives.
class clsShapeFeaturesIterator : public clsFeatureIterator {
public:
    explicit clsShapeFeaturesIterator(clsVectorShape* shape) : m_pShape(shape) { m_pShape->CoreAddRef(); }
    ~clsShapeFeaturesIterator() override { clsShape::ReleaseAndDestroy(m_pShape); }
    clsDrawnObject* Next() override {
        clsDrawnObject* member = nullptr;
        if (m_pShape->Elements().GetAt(m_nNext, &member) != 0) return nullptr;
        ++m_nNext;
        return member;
    }

private:
    clsVectorShape* m_pShape;
    std::int32_t m_nNext = 0;
};

// The features a feature-ID list file names, looked up in the document one by one; the walk
// ends with the list or at the first feature the document lacks.
class clsListedFeaturesIterator : public clsFeatureIterator {
public:
    clsListedFeaturesIterator(clsCoreDoc* doc, const std::string& path) : m_pDoc(doc), m_List(path) {}
    bool IsOpen() const { return m_List.m_hFile != platform::sys::File::hFileNull; }
    clsDrawnObject* Next() override {
        if (m_bEnded) return nullptr;
        clsFeatureIDPair pair{};
        clsDrawnObject* feature = nullptr;
        if (m_List.Next(&pair) == clsFeatureIDFile::PAIR_DONE)
            feature = m_pDoc->TryFindFeature(pair.featureID, pair.areaID, nullptr);
        if (!feature) m_bEnded = true;
        return feature;
    }

private:
    clsCoreDoc* m_pDoc;
    clsFeatureIDFile m_List;
    bool m_bEnded = false;
};

// The features of an area, found once.
class clsFeatureWalk : public clsTransferItem {
public:
    clsFeatureList list;
};

}  // namespace

// ---- Iterators ----

TVX_API TVX_HANDLE TVX_ShapesIterator(void) {
    clsCoreDoc* doc = WritingDoc();
    if (!doc) return 0;
    return Transfer().HandOut(TransferHandleKind::shapeIterator, std::make_unique<clsShapesIterator>(doc));
}

TVX_API TVX_HANDLE TVX_ShapeFeaturesIterator(TVX_HANDLE shape) {
    if (!WritingDoc()) return 0;
    clsShape* found = Transfer().ShapeOf(shape);
    if (!found || found->GetClassID() != CLASSID_VECTOR_SHAPE) return 0;
    return Transfer().HandOut(TransferHandleKind::featureIterator,
                              std::make_unique<clsShapeFeaturesIterator>(static_cast<clsVectorShape*>(found)));
}

TVX_API TVX_HANDLE TVX_NamedExportListIterator(const char* path) {
    clsCoreDoc* doc = WritingDoc();
    if (!doc || !path) return 0;
    auto iterator = std::make_unique<clsListedFeaturesIterator>(doc, path);
    // A list that cannot be read gives no walk at all rather than an empty one.
    if (!iterator->IsOpen()) return 0;
    return Transfer().HandOut(TransferHandleKind::featureIterator, std::move(iterator));
}

TVX_API TVX_HANDLE TVX_ExportListIterator(void) {
    // The transfer's own list has no name in this engine.
    return TVX_NamedExportListIterator("");
}

TVX_API TVX_HANDLE TVX_AreaFeaturesIterator(int32_t) { return 0; }

TVX_API TVX_HANDLE TVX_CompoundFeaturesIterator(TVX_HANDLE) { return 0; }

TVX_API TVX_HANDLE TVX_ShapesNext(TVX_HANDLE iterator) {
    if (!WritingDoc()) return 0;
    auto* shapes = static_cast<clsShapesIterator*>(Transfer().ItemOf(iterator, TransferHandleKind::shapeIterator));
    return shapes ? Transfer().ShapeHandleOf(shapes->Next()) : 0;
}

TVX_API TVX_HANDLE TVX_FeaturesNext(TVX_HANDLE iterator, int32_t* kind) {
    auto* features = WritingDoc() ? static_cast<clsFeatureIterator*>(
                                        Transfer().ItemOf(iterator, TransferHandleKind::featureIterator))
                                  : nullptr;
    return Deliver(features ? features->Next() : nullptr, kind);
}

TVX_API int32_t TVX_ShapesEnd(TVX_HANDLE iterator) {
    return Transfer().EndItem(iterator, TransferHandleKind::shapeIterator) ? -1 : 0;
}

TVX_API int32_t TVX_FeaturesEnd(TVX_HANDLE iterator) {
    return Transfer().EndItem(iterator, TransferHandleKind::featureIterator) ? -1 : 0;
}

// ---- Feature-list walks ----

TVX_API TVX_HANDLE TVX_FLArea(int32_t areaID) {
    clsCoreDoc* doc = WritingDoc();
    clsArea* area = doc ? doc->GetArea(areaID) : nullptr;
    if (!area) return 0;
    auto walk = std::make_unique<clsFeatureWalk>();
    clsFeatureQuery query(&walk->list);
    query.SetDocument(doc);
    query.SetRect(area->GetFeatureBounds());
    query.SetPropertyFilter(UNASSIGNED_LONG, doc->GetCurrentSequence(UNASSIGNED_LONG));
    doc->RunQuery(&query, -1);
    query.KeepResultsOfArea(areaID);
    return Transfer().HandOut(TransferHandleKind::walk, std::move(walk));
}

TVX_API TVX_HANDLE TVX_FLGetFeature(TVX_HANDLE list, int32_t areaID, int32_t featureID, int32_t* kind) {
    auto* walk = WritingDoc() ? static_cast<clsFeatureWalk*>(Transfer().ItemOf(list, TransferHandleKind::walk))
                              : nullptr;
    clsDrawnObject* feature = nullptr;
    if (walk && walk->list.Find(featureID, areaID, &feature) != 0) feature = nullptr;
    return Deliver(feature, kind);
}

TVX_API int32_t TVX_FLEnd(TVX_HANDLE* list) {
    if (!list || !Transfer().EndItem(*list, TransferHandleKind::walk)) return 0;
    *list = 0;
    return -1;
}

TVX_API TVX_HANDLE TVX_TryFindFeature(int32_t areaID, int32_t featureID, int32_t* kind) {
    clsCoreDoc* doc = WritingDoc();
    return Deliver(doc ? doc->TryFindFeature(featureID, areaID, nullptr) : nullptr, kind);
}
