// The MapDocument members that edit features already in the document at the taps: lines
// continued, sections replaced, juts, merges, vertices put in and taken out, splits and
// parts deleted. The core document's operations decide every code, operation and undo step;
// a member converts units, finds features by key and hands results out as wrappers.
#include <cstdint>

#include "core/automation/OADOC_internal.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"
#include "orbel/COMUTIL.h"

namespace oadocedit {
namespace {

// The count the merges and splits are given: they work from the newest tap.
constexpr std::int32_t NEWEST_TAP = 1;

// The feature of that key when it is one a split by index edits (a feature or a kind of it).
clsDrawnObject* FeatureByKey(const clsCoreDoc& doc, std::int32_t areaID, std::int32_t id) {
    clsDrawnObject* found = doc.TryFindFeature(id, areaID, nullptr);
    return found && found->IsKindOf(CLASSID_FEATURE) ? found : nullptr;
}

}  // namespace
}  // namespace oadocedit

using oadocedit::FeatureByKey;
using oadocedit::NEWEST_TAP;

HRESULT clsMapDocument::TapsToPolylineAndMerge(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToPolylineAndMerge(ALL_TAPS);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToPolylineAndInsert(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToPolylineAndInsert(ALL_TAPS);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToRectangularJut(double Offset, std::int16_t Side, VARIANT_BOOL Insert,
                                             std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToRectangularJut(ToCoreUnits(Offset), Side, FromVariantBool(Insert) ? 1 : 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToCurveAndMerge(VARIANT filter, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        std::int32_t level = NO_FILTER;
        if (!ReadOptionalLong(filter, NO_FILTER, &level)) return E_FAIL;
        *pVal = doc.TapsToCurveAndMerge(ALL_TAPS, level);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToCurveAndInsert(VARIANT filter, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        std::int32_t level = NO_FILTER;
        if (!ReadOptionalLong(filter, NO_FILTER, &level)) return E_FAIL;
        *pVal = doc.TapsToCurveAndInsert(ALL_TAPS, level);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsMerge(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsMerge(NEWEST_TAP);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsOSMerge(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsOSMerge(NEWEST_TAP);
        return S_OK;
    });
}

HRESULT clsMapDocument::FeaturesOSMerge(std::int32_t MasterAID, std::int32_t MasterFID, std::int32_t SubAID,
                                        std::int32_t SubFID, std::int32_t MasterIndex, std::int32_t SubIndex,
                                        std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.FeaturesOSMerge(MasterAID, MasterFID, SubAID, SubFID, MasterIndex, SubIndex);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsInsertPoints(std::int32_t Count, VARIANT_BOOL ForceExact, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsInsertPoints(Count, FromVariantBool(ForceExact));
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsSplit(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsSplit(NEWEST_TAP, nullptr);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsSplitNear(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsSplitNear(NEWEST_TAP, nullptr);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsDeletePart(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsDeletePart(nullptr, nullptr);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsDeletePart2(std::int32_t AID, std::int32_t FID, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return HandOutFeature(doc.TapsDeletePart2(AID, FID), pVal); });
}

// The key is looked up in the application's current document, which is this one whenever
// the application holds a single document.
HRESULT clsMapDocument::DeleteBetweenIndices(std::int32_t AreaID, std::int32_t featureID, std::int32_t start,
                                             std::int32_t end, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        clsCoreDoc* current = GetCurrentDoc();
        return HandOutFeature(current ? current->DeleteBetweenIndices(AreaID, featureID, start, end) : nullptr, pVal);
    });
}

HRESULT clsMapDocument::TapsDeletePoints(VARIANT Count, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        std::int32_t count = ALL_TAPS;
        if (!ReadOptionalLong(Count, ALL_TAPS, &count)) return E_FAIL;
        *pVal = doc.TapsDeletePoints(count);
        return S_OK;
    });
}

HRESULT clsMapDocument::FeatureForPointDeletion(std::int32_t TapIndex, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // A tap that is not there would search round the origin.
        const bool onStack = TapIndex >= 0 && TapIndex < doc.TapCount();
        return HandOutFeature(onStack ? doc.FeatureForPointDeletion(TapIndex) : nullptr, pVal);
    });
}

HRESULT clsMapDocument::SplitFeatureAtIndex(std::int32_t AID, std::int32_t FID, std::int32_t Index, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsDrawnObject* feature = FeatureByKey(doc, AID, FID);
        clsDrawnObject* result = nullptr;
        if (feature) {
            const bool closed = feature->IsClosed();
            clsDrawnObject* made = nullptr;
            // A closed line is opened, not cut: it is the result itself.
            if (doc.SplitFeatureAtIndex(feature, Index, &made) == DOC_DONE) result = closed ? feature : made;
        }
        return HandOutFeature(result, pVal);
    });
}
