// The network members of MapDocument: polygons and routes traced along the line network
// through the taps, traversals and solvers handed out, the shapefile polygon conversion,
// structuring, merging and tidying of linework. Each member converts units, checks that its
// objects are this engine's and calls the core document's operation.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OASOLVER.h"
#include "core/automation/OATRAVERSE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SOLVER.h"
#include "core/objects/STRCTRER.h"
#include "core/view/COREAPP.h"
#include "orbel/DPOINT.h"

namespace com = platform::com;

namespace oadocnetwork {
namespace {

// The fixed modes of the traces started at a point or near the newest tap.
constexpr std::uint16_t POINT_TRACE_MODE = trfTX | trfClean;
// The tap trace is the point trace with trfVirtual added; a change to the common flags has to be
// made in both constants.
constexpr std::uint16_t TAP_TRACE_MODE = trfTX | trfClean | trfVirtual;
constexpr int TRACE_START_PRECISION = 3;

// The optional visualFeedback of the tracing members, read as a byte.
bool ReadFeedback(const VARIANT& visualFeedback, bool* feedback) {
    // Zero stands for no feedback and is what a missing argument gives. Only the low byte counts
    // in the end: -1, the usual automation True, gives 0xFF and turns feedback on, while 256 gives
    // 0 and leaves it off.
    std::int32_t shown = 0;
    // On a value that cannot be read the output is left alone, so the callers set it to false
    // first and stop with E_FAIL.
    if (!ReadOptionalLong(visualFeedback, 0, &shown)) return false;
    *feedback = static_cast<std::uint8_t>(shown) != 0;
    return true;
}

// A trace started at the point (core units), wrapped; null when no junction is there.
IMapTraverse* TraceStartedAt(std::uint16_t mode, const clsDPoint& point) {
    // The trace stays in the unique_ptr until it has started, so one that finds no junction is
    // freed on the way out.
    auto trace = std::make_unique<clsNetworkTrace>(mode);
    if (!trace->StartAt(point)) return nullptr;
    // From here the trace is the wrapper's, to which the raw pointer is handed.
    return NewMapTraverse(trace.release());
}

// The NT polygon behind a feature of this engine; null for anything else.
clsNTPolygon* PolygonBehind(IUnknown* object) {
    clsDrawnObject* feature = FeatureBehind(object);
    // The class ID has to be tested before the cast, because static_cast does no check at run time
    // and would treat any other feature as a polygon.
    return feature && feature->GetClassID() == CLASSID_NT_POLYGON ? static_cast<clsNTPolygon*>(feature) : nullptr;
}

using Trace = clsFeature* (clsCoreDoc::*)(std::int32_t, bool);

HRESULT PolygonTraced(clsMapDocument& self, Trace trace, const VARIANT& deleteUtilised,
                      const VARIANT& visualFeedback, IMapFeature** pVal) {
    return self.Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        *pVal = nullptr;
        // A missing argument leaves this at 0. The whole long is passed to the core, unlike the
        // feedback, which is reduced to a flag.
        std::int32_t remove = 0;
        bool feedback = false;
        // Both arguments are read before the trace runs, so a bad second argument cannot stop the
        // call after the core has already worked on the linework.
        if (!ReadOptionalLong(deleteUtilised, 0, &remove) || !ReadFeedback(visualFeedback, &feedback)) return E_FAIL;
        return HandOutMapFeature((doc.*trace)(remove, feedback), pVal);
    });
}

using Structure = std::int32_t (clsCoreDoc::*)(clsFeatureList*, double);

// The two list members differ only in the core operation they pass. The list stays with the
// caller's collection, so it is neither released nor freed here.
HRESULT StructureList(clsMapDocument& self, Structure structure, IMapFeatures* features, double cleantol) {
    return self.Member([&](clsCoreDoc& doc) -> HRESULT {
        clsFeatureList* list = MapFeaturesList(features);
        // A null list means there is nothing the core could work on, and the call fails before the
        // document is touched.
        if (!list) return E_FAIL;
        (doc.*structure)(list, ToCoreUnits(cleantol));
        return S_OK;
    });
}

}  // namespace
}  // namespace oadocnetwork

using oadocnetwork::PolygonBehind;
using oadocnetwork::TraceStartedAt;

HRESULT clsMapDocument::FindPolygon(VARIANT deleteUtilised, VARIANT visualFeedback, IMapFeature** pVal) {
    return oadocnetwork::PolygonTraced(*this, &clsCoreDoc::FindPolygon, deleteUtilised, visualFeedback, pVal);
}

HRESULT clsMapDocument::TracePolygon(VARIANT deleteUtilised, VARIANT visualFeedback, IMapFeature** pVal) {
    return oadocnetwork::PolygonTraced(*this, &clsCoreDoc::TracePolygon, deleteUtilised, visualFeedback, pVal);
}

HRESULT clsMapDocument::RationalisePolygons(IUnknown* poly, IMapFeatures* others) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsNTPolygon* polygon = PolygonBehind(poly);
        clsFeatureList* list = MapFeaturesList(others);
        // Both objects are resolved before either is used, so a wrong second argument leaves the
        // polygon as it was.
        if (!polygon || !list) return E_FAIL;
        doc.RationalisePolygons(polygon, list);
        return S_OK;
    });
}

// A line the document refused is handed out as well; its wrapper fails once the document
// disposes of it.
HRESULT clsMapDocument::FindRoute(VARIANT visualFeedback, IMapFeature** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        *pVal = nullptr;
        bool feedback = false;
        // The argument is read before the route is sought, so a value that cannot be read costs no
        // search.
        if (!oadocnetwork::ReadFeedback(visualFeedback, &feedback)) return E_FAIL;
        return HandOutMapFeature(doc.FindRoute(feedback), pVal);
    });
}

HRESULT clsMapDocument::TraceNetworkAt(double X, double Y, IMapTraverse** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        // The host gives two coordinates only, so the third is marked unassigned rather than set
        // to 0, which would be a real value. The precision is the fixed one of the traces, not the
        // DEFAULT_PRECISION that FeatureEndsAt uses.
        const clsDPoint start(ToCoreUnits(X), ToCoreUnits(Y), UNASSIGNED_DOUBLE,
                              oadocnetwork::TRACE_START_PRECISION);
        *pVal = TraceStartedAt(oadocnetwork::POINT_TRACE_MODE, start);
        // A place without a junction is an ordinary answer: S_OK with a null traverse.
        return S_OK;
    });
}

HRESULT clsMapDocument::TraceNetworkNearTap(IMapTraverse** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = nullptr;
        clsDPoint start;
        // The start point is used only when the document says it has filled it. Otherwise the
        // result stays null and the call still succeeds.
        if (doc.NetworkStartNearTap(&start)) *pVal = TraceStartedAt(oadocnetwork::TAP_TRACE_MODE, start);
        return S_OK;
    });
}

HRESULT clsMapDocument::CreateSolver(IMapSolver** pVal) {
    return Member(pVal, [&](clsCoreDoc&) -> HRESULT {
        *pVal = NewMapSolver(new clsSolver, true);
        // Here null can only mean that no wrapper was made, so it is an error, whereas the traced
        // members use null for nothing found.
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapDocument::CreateTraverse(std::int16_t TraceFlags, IMapTraverse** pVal) {
    return Member(pVal, [&](clsCoreDoc&) -> HRESULT {
        *pVal = NewMapTraverse(new clsNetworkTrace(static_cast<std::uint16_t>(TraceFlags)));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

// The core checks each handle (ValidateHAD with its element size) before it reads.
HRESULT clsMapDocument::PolygonToFeatures(std::intptr_t Points, std::int32_t PointCount, std::intptr_t Parts,
                                          std::int32_t PartCount, std::intptr_t ResultPoints,
                                          std::int32_t ResultPointCount, std::intptr_t CausewayPoints,
                                          std::int32_t CausewayPointCount, std::intptr_t Suggestions,
                                          std::int32_t SuggestionCount, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        // Each handle is the address of a SAFEARRAY carried as an integer; the cast alone checks
        // nothing.
        const auto array = [](std::intptr_t handle) { return reinterpret_cast<com::SAFEARRAY*>(handle); };
        // A count is cut to its low 16 bits and widened again with its sign, so only values up to
        // 32767 arrive as given: 65537 becomes 1 and 40000 becomes -25536.
        const auto count = [](std::int32_t n) { return static_cast<std::int32_t>(static_cast<std::int16_t>(n)); };
        *pVal = clsCoreDoc::PolygonToFeatures(array(Points), count(PointCount), array(Parts), count(PartCount),
                                              array(ResultPoints), count(ResultPointCount), array(CausewayPoints),
                                              count(CausewayPointCount), array(Suggestions), count(SuggestionCount));
        return S_OK;
    });
}

HRESULT clsMapDocument::StructureFeatures(IMapFeatures* Ftrs, double cleantol) {
    // The tolerance goes on in the caller's units, as StructureList does the conversion;
    // converting it here too would scale it twice.
    return oadocnetwork::StructureList(*this, &clsCoreDoc::StructureFeatures, Ftrs, cleantol);
}

HRESULT clsMapDocument::StructureFeaturesWithExisting(IMapFeatures* Ftrs, double cleantol) {
    return oadocnetwork::StructureList(*this, &clsCoreDoc::StructureFeaturesWithExisting, Ftrs, cleantol);
}

HRESULT clsMapDocument::StructureFeatureWithExisting(IUnknown* Ftr, double cleantol) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsDrawnObject* feature = FeatureBehind(Ftr);
        // An object that is not one of the engine's features is refused before the tolerance is
        // converted or the document changed.
        if (!feature) return E_FAIL;
        doc.StructureFeatureWithExisting(feature, ToCoreUnits(cleantol));
        return S_OK;
    });
}

HRESULT clsMapDocument::MergeFeatures(IUnknown* master, IUnknown* Other, double X, double Y) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsDrawnObject* kept = FeatureBehind(master);
        clsDrawnObject* joined = FeatureBehind(Other);
        // Both features must be found before the merge starts. The order matters to the core: the
        // master goes first and the other is the one joined to it.
        if (!kept || !joined) return E_FAIL;
        doc.MergeFeatures(kept, joined, ToCoreUnits(X), ToCoreUnits(Y));
        return S_OK;
    });
}

HRESULT clsMapDocument::FeatureEndsAt(double X, double Y, std::int32_t PropertySet, VARIANT cid,
                                      IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        *pVal = nullptr;
        std::int32_t classID = ANY_CLASS;
        // A class filter that cannot be read fails the call. The rectangle searches treat the same
        // value as no filter, so the two are not interchangeable.
        if (!ReadOptionalLong(cid, ANY_CLASS, &classID)) return E_FAIL;
        const clsDPoint point(ToCoreUnits(X), ToCoreUnits(Y), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
        // The list is owned here until a collection takes it, so every return before that point
        // frees it.
        std::unique_ptr<clsFeatureList> found(doc.FeatureEndsAt(point, PropertySet));
        // The core search takes no class, so the list is thinned out afterwards, and only if a
        // class was asked for.
        if (found && classID != ANY_CLASS) found->KeepClass(classID, false);
        // The count must be tested after the filter: three ends found with none of the wanted
        // class leave an empty list, and the host then gets null with S_OK instead of an empty
        // collection.
        if (!found || found->GetCount() == 0) return S_OK;
        *pVal = NewMapFeatures(found.get(), true, MAPFEATURES_BY_REFERENCE, &doc);
        if (!*pVal) return E_OUTOFMEMORY;
        // The list is let go only once the collection exists. Releasing it earlier would leak it
        // when no collection could be made, and not releasing it would free it twice.
        found.release();
        return S_OK;
    });
}

// The taps are those of the application's current document, most recent first.
HRESULT clsMapDocument::SplitPolygonUsingTaps(IUnknown* Ftr, IMapFeature** pVal) {
    return Member(pVal, [&](clsCoreDoc&) -> HRESULT {
        *pVal = nullptr;
        clsNTPolygon* polygon = PolygonBehind(Ftr);
        if (!polygon) return E_FAIL;
        // The current document need not be the one this member was called on, so the taps can come
        // from another document.
        const clsCoreDoc* current = GetCurrentDoc();
        // A line needs at least two points. S_FALSE counts as success in a SUCCEEDED test, so
        // callers should look at the result pointer, which is null here.
        if (!current || current->TapCount() < 2) return S_FALSE;
        std::vector<clsDPoint> points;
        // The taps are copied into one contiguous array because the split takes a pointer and a
        // count. The vector has to outlive that call, as the pointer refers to its storage.
        for (std::int32_t i = 0; i < current->TapCount(); ++i) points.push_back(current->TapsRetrieve(i));
        return HandOutMapFeature(SplitPolygonWithLine(polygon, points.data(), static_cast<std::int32_t>(points.size())),
                              pVal);
    });
}
