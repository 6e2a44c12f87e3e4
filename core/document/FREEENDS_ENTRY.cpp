// The end-junction analysis as the engine's C entry points: the host names its lines in
// host arrays and reads the table back in batches of whole groups.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "core/automation/OAHAD.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/FREEENDS.h"
#include "core/document/FREEENDS_internal.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/LINE.h"

namespace {

constexpr std::int32_t ANY_AREA = 0x7fffffff;
constexpr std::int32_t ANY_PROPERTY_SET = 0x7fffffff;
constexpr std::int32_t BASE_AREA = 1;
constexpr std::size_t ID_SIZE = 4;

// The progress the caller set comes back however the entry point is left.
class clsProgressKept {
public:
    clsProgressKept() { freeends::GetProgress(&m_nBase, &m_nSpan); }
    ~clsProgressKept() { SetEndJunctionProgress(m_nBase, m_nSpan); }
    clsProgressKept(const clsProgressKept&) = delete;
    clsProgressKept& operator=(const clsProgressKept&) = delete;
    std::int16_t Base() const { return m_nBase; }
    std::int16_t Span() const { return m_nSpan; }

private:
    std::int16_t m_nBase = 0;
    std::int16_t m_nSpan = 0;
};

// The end-junction query of the analysis: of one area (or any), the property set at the
// document's current sequence.
class clsRunner {
public:
    clsRunner(clsCoreDoc* doc, std::int32_t areaFilter, std::int16_t relationMode, std::int32_t propertySet)
        : m_pDoc(doc), m_Query(areaFilter, relationMode) {
        m_Query.SetDocument(doc);
        m_Query.SetPropertyFilter(propertySet, doc->GetCurrentSequence(propertySet));
    }
    clsFeatureList* Run(const Rectangle& rect) {
        m_Query.SetRect(rect);
        m_pDoc->RunQuery(&m_Query, -1);
        return m_Query.GetResults();
    }
    clsEndJunctionQuery& Query() { return m_Query; }

private:
    clsCoreDoc* m_pDoc;
    clsEndJunctionQuery m_Query;
};

// The lines a host array names, with the rectangle round them. The margin is ten precision
// steps of the first line found; whoever collects several lists hands the same one on.
struct clsNamedLines {
    clsFeatureList lines;
    Rectangle rect;
    void Add(clsCoreDoc* doc, std::int32_t areaID, std::int32_t id, double* margin) {
        clsDrawnObject* found = doc->TryFindFeature(id, areaID, nullptr);
        if (!found || !found->IsKindOf(CLASSID_POLYLINE)) return;
        if (*margin < 0) {
            const int p = std::clamp<int>(static_cast<clsFeature*>(found)->GetPrecision(), 0, PRECISION_COUNT - 1);
            *margin = 10.0 * PrecisionStep[p];
        }
        lines.Add(found);
        Rectangle bounds;
        found->GetBounds(&bounds);
        rect.Union(bounds);
    }
    Rectangle Widened(double margin) const {
        Rectangle out = rect;
        if (margin > 0) out.Inflate(margin, margin);
        return out;
    }
};

// Reads count IDs from the host array starting at index first; false (reported) at the
// first element that cannot be reached. The report names the element and the two bounds.
template <class Each>
bool ReadIDs(SAFEARRAY* array, std::int32_t first, std::int32_t count, const char* format, std::int32_t shownLow,
             std::int32_t shownHigh, Each each) {
    for (std::int32_t i = first; i < first + count; ++i) {
        const void* element = HADElementPtr(array, i);
        if (!element) {
            CORE_REPORT(CORE_ERROR, format, static_cast<long>(i), static_cast<long>(shownLow), static_cast<long>(shownHigh));
            return false;
        }
        std::int32_t id = 0;
        std::memcpy(&id, element, sizeof id);
        each(id);
    }
    return true;
}

// Both ID arrays of an entry point checked, the first first: 0 with their lower bounds, or
// the first failure's code.
std::int32_t ValidateIDArrays(SAFEARRAY* first, std::int16_t firstCount, std::int32_t* firstLower, SAFEARRAY* second,
                              std::int16_t secondCount, std::int32_t* secondLower) {
    const std::int32_t valid = ValidateHAD(first, ID_SIZE, firstCount, firstLower, nullptr);
    return valid < 0 ? valid : ValidateHAD(second, ID_SIZE, secondCount, secondLower, nullptr);
}

// Progress over n equal pieces of the span: piece i from base + i x span / n, so that the
// pieces add up to the whole span.
std::int16_t PieceBase(std::int16_t base, std::int16_t span, std::int32_t i, std::int32_t n) {
    return static_cast<std::int16_t>(base + static_cast<std::int32_t>(span) * i / n);
}

// Runs the query over each rectangle and adds the ends it finds, each with its share of the
// caller's progress (restored at the end).
void AnalyseAlong(clsRunner& runner, const std::vector<Rectangle>& pieces, const clsProgressKept& progress) {
    const std::int32_t n = static_cast<std::int32_t>(pieces.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int16_t from = PieceBase(progress.Base(), progress.Span(), i, n);
        const std::int16_t to = PieceBase(progress.Base(), progress.Span(), i + 1, n);
        SetEndJunctionProgress(from, static_cast<std::int16_t>(to - from));
        clsFeatureList* found = runner.Run(pieces[i]);
        ComputeEndJunctions(pieces[i], found, found, false);
    }
}

// The current document when there is a table to fill; else none (the entry point answers -1).
clsCoreDoc* AnalysisDoc() { return GetEndJunctionTable() ? GetCurrentDoc() : nullptr; }

// Both edge analyses: the area current, the table reset, the area's lines (relation mode
// 0) searched along what `along` picks, the caller's progress back at the end. The table's
// record count; -1 without a table or a current document.
template <class Along>
std::int32_t AnalyseEdges(std::int32_t areaID, std::int32_t propertySet, Along along) {
    clsCoreDoc* doc = AnalysisDoc();
    if (!doc) return -1;
    const clsProgressKept progress;
    SetEndJunctionArea(areaID);
    freeends::ResetTable();
    if (clsArea* area = GetAreaInDoc(doc, areaID)) {
        clsRunner runner(doc, areaID, 0, propertySet);
        along(*area, runner, progress);
    }
    return GetEndJunctionCount();
}

Rectangle Band(const clsSegment& piece) {
    const clsDPoint a = piece.GetStart(), b = piece.GetEnd();
    Rectangle rect(clsDPoint(std::min(a.x, b.x), std::min(a.y, b.y)), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    rect.Inflate(END_JUNCTION_BAND_HALF_WIDTH, END_JUNCTION_BAND_HALF_WIDTH);
    return rect;
}

}  // namespace

void EndJunctionsSetProgress(std::int16_t base, std::int16_t span) {
    clsFPGuard fp;
    SetEndJunctionProgress(base, span);
}

std::int32_t EndJunctionsIn(std::int32_t areaID, std::int32_t propertySet, double x1, double x2, double y1,
                            double y2) {
    clsFPGuard fp;
    clsCoreDoc* doc = AnalysisDoc();
    if (!doc) return -1;
    const double f = GetUnitFactor();
    Rectangle rect(clsDPoint(x1 * f, y2 * f), clsDPoint(x2 * f, y1 * f));
    rect.Normalize();
    SetEndJunctionArea(areaID);
    clsRunner runner(doc, areaID, GetEndJunctionRelationMode(), propertySet);
    clsFeatureList* found = runner.Run(rect);
    return ComputeEndJunctions(rect, found, found, true);
}

std::int32_t EndJunctionsEdges(std::int32_t areaID, std::int32_t propertySet, std::int32_t neighbour) {
    clsFPGuard fp;
    return AnalyseEdges(areaID, propertySet, [neighbour](clsArea& area, clsRunner& runner, const clsProgressKept& progress) {
        std::vector<Rectangle> pieces;
        if (neighbour == 0) {
            // Every edge of every ring, the last point back to the first.
            const clsPolyRegion& coverage = area.GetCoverage();
            for (std::int32_t r = 0; r < coverage.GetRingCount(); ++r) {
                PointRun ring;
                if (!coverage.GetRing(&ring, r)) continue;
                for (std::int32_t i = 0; i < ring.count; ++i)
                    pieces.push_back(Band(clsSegment(ring.points[i], ring.points[(i + 1) % ring.count])));
            }
        } else {
            // -1 stands for every neighbour.
            const std::int32_t which = neighbour == -1 ? clsArea::ALL_AREAS : neighbour;
            std::unique_ptr<clsList> shared(area.NeighboursOfCoverageEdges(which, nullptr));
            // The edge list can name one piece twice (once from each side's ring); a piece is
            // searched once, or its ends would be recorded twice.
            std::vector<clsSegment> seen;
            clsSegment piece;
            for (std::int32_t i = 0; shared && shared->GetAt(i, &piece) == LIST_DONE; ++i) {
                const clsSegment reversed(piece.GetEnd(), piece.GetStart());
                const auto same = [&](const clsSegment& s) { return s == piece || s == reversed; };
                if (std::find_if(seen.begin(), seen.end(), same) != seen.end()) continue;
                seen.push_back(piece);
                pieces.push_back(Band(piece));
            }
        }
        AnalyseAlong(runner, pieces, progress);
    });
}

std::int32_t ObsoleteEndJunctionsEdges(std::int32_t areaID, std::int32_t propertySet, std::int16_t edges) {
    clsFPGuard fp;
    return AnalyseEdges(areaID, propertySet, [edges](clsArea& area, clsRunner& runner, const clsProgressKept& progress) {
        Rectangle sheet = area.GetSheetBounds();
        sheet.Normalize();
        constexpr double T = END_JUNCTION_BAND_HALF_WIDTH;
        const double w = sheet.Width(), h = sheet.Height();
        // Bottom, top, right, left: each band the side's length, 2T across, its own quarter
        // of the span.
        const struct {
            std::int16_t bit;
            Rectangle band;
        } sides[] = {
            {2, Rectangle(clsDPoint(sheet.MinX(), sheet.MinY() - T), w, 2 * T)},
            {1, Rectangle(clsDPoint(sheet.MinX(), sheet.MaxY() - T), w, 2 * T)},
            {4, Rectangle(clsDPoint(sheet.MaxX() - T, sheet.MinY()), 2 * T, h)},
            {8, Rectangle(clsDPoint(sheet.MinX() - T, sheet.MinY()), 2 * T, h)},
        };
        for (std::int32_t k = 0; k < 4; ++k) {
            if (!(edges & sides[k].bit)) continue;
            SetEndJunctionProgress(PieceBase(progress.Base(), progress.Span(), k, 4),
                                   static_cast<std::int16_t>(progress.Span() / 4));
            clsFeatureList* found = runner.Run(sides[k].band);
            ComputeEndJunctions(sides[k].band, found, found, false);
        }
    });
}

std::int32_t EndJunctionsFor(std::int32_t areaID, std::int32_t propertySet, SAFEARRAY* ids, std::int16_t count) {
    clsFPGuard fp;
    const std::int32_t valid = ValidateHAD(ids, ID_SIZE, count, nullptr, nullptr);
    if (valid < 0) return valid;
    clsCoreDoc* doc = AnalysisDoc();
    if (!doc) return -1;
    clsNamedLines named;
    double margin = -1;
    // From element 0 whatever the array's lower bound.
    if (!ReadIDs(ids, 0, count, "EndJunctionsFor: Array access error [%ld, %ld, %ld]!", 0, count,
                 [&](std::int32_t id) { named.Add(doc, areaID, id, &margin); }))
        return END_JUNCTION_ARRAY_ACCESS;
    const Rectangle rect = named.Widened(margin);
    SetEndJunctionArea(areaID);
    clsRunner runner(doc, areaID, GetEndJunctionRelationMode(), propertySet);
    return ComputeEndJunctions(rect, &named.lines, runner.Run(rect), true);
}

std::int32_t EndJunctionsRelated(std::int32_t areaID, std::int32_t propertySet, SAFEARRAY* ids, std::int16_t count,
                                 SAFEARRAY* relatedIDs, std::int16_t relatedCount) {
    clsFPGuard fp;
    std::int32_t lower = 0, relatedLower = 0;
    const std::int32_t valid = ValidateIDArrays(ids, count, &lower, relatedIDs, relatedCount, &relatedLower);
    if (valid < 0) return valid;
    clsCoreDoc* doc = AnalysisDoc();
    if (!doc) return -1;
    const clsProgressKept progress;
    SetEndJunctionArea(areaID);
    clsRunner runner(doc, areaID, GetEndJunctionRelationMode(), propertySet);

    double margin = -1;
    clsNamedLines first;
    if (!ReadIDs(ids, lower, count, "EndJunctionsRelated(hFtrIDs): Array access error [%ld, %ld, %ld]!", lower,
                 lower + count, [&](std::int32_t id) { first.Add(doc, areaID, id, &margin); }))
        return END_JUNCTION_ARRAY_ACCESS;
    const Rectangle firstRect = first.Widened(margin);
    first.lines.AddList(runner.Run(firstRect));
    const std::int16_t half = static_cast<std::int16_t>(progress.Span() / 2);
    SetEndJunctionProgress(progress.Base(), half);
    std::int32_t result = ComputeEndJunctions(firstRect, &first.lines, &first.lines, true);

    // Read after the first pass: a failure here leaves its records in the table.
    clsNamedLines second;
    if (!ReadIDs(relatedIDs, relatedLower, relatedCount,
                 "EndJunctionsRelated(hRelatedIDs): Array access error [%ld, %ld, %ld]!", relatedLower,
                 relatedLower + relatedCount, [&](std::int32_t id) { second.Add(doc, areaID, id, &margin); }))
        return END_JUNCTION_ARRAY_ACCESS;
    if (second.lines.GetCount() > 0) {
        const Rectangle secondRect = second.Widened(margin);
        SetEndJunctionProgress(static_cast<std::int16_t>(progress.Base() + half), half);
        result = ComputeEndJunctions(secondRect, &second.lines, runner.Run(secondRect), false);
    }
    return result;
}

std::int32_t EndJunctionsExcluded(std::int32_t areaID, std::int32_t propertySet, SAFEARRAY* excludedIDs,
                                  std::int16_t excludedCount, SAFEARRAY* ids, std::int16_t count) {
    clsFPGuard fp;
    std::int32_t excludedLower = 0, lower = 0;
    const std::int32_t valid = ValidateIDArrays(excludedIDs, excludedCount, &excludedLower, ids, count, &lower);
    if (valid < 0) return valid;
    clsCoreDoc* doc = AnalysisDoc();
    if (!doc) return -1;
    SetEndJunctionArea(areaID);
    clsRunner runner(doc, areaID, GetEndJunctionRelationMode(), propertySet);
    const char* message = "EndJunctionsExcluded: Array access error [%ld, %ld, %ld]!";
    std::set<std::uint32_t>& excluded = *runner.Query().GetExcludedIDs();
    if (!ReadIDs(excludedIDs, excludedLower, excludedCount, message, excludedLower, excludedLower + excludedCount,
                 [&](std::int32_t id) { excluded.insert(static_cast<std::uint32_t>(id)); }))
        return END_JUNCTION_ARRAY_ACCESS;
    clsNamedLines named;
    double margin = -1;
    if (!ReadIDs(ids, lower, count, message, lower, lower + count,
                 [&](std::int32_t id) { named.Add(doc, areaID, id, &margin); }))
        return END_JUNCTION_ARRAY_ACCESS;
    if (named.lines.GetCount() == 0) return 0;
    const Rectangle rect = named.Widened(margin);
    return ComputeEndJunctions(rect, &named.lines, runner.Run(rect), true);
}

std::int32_t EndJunctionCount() {
    clsFPGuard fp;
    return GetEndJunctionCount();
}

std::int32_t EndJunctionsGet(SAFEARRAY* records, std::int16_t restart) {
    clsFPGuard fp;
    clsBlockArray* table = GetEndJunctionTable();
    if (!table) return -1;
    std::int32_t lower = 0, upper = 0;
    const std::int32_t valid = ValidateHAD(records, END_JUNCTION_RECORD_SIZE, 1, &lower, &upper);
    if (valid < 0) return valid;
    if (restart != 0) SetEndJunctionReadCursor(0);

    std::int32_t cursor = GetEndJunctionReadCursor();
    std::int32_t copied = 0;
    std::int32_t groupCursor = cursor, groupCopied = 0;
    for (std::int32_t i = lower; i <= upper; ++i) {
        clsEndJunction record;
        if (!GetEndJunction(cursor, &record)) {
            SetEndJunctionReadCursor(cursor);
            return copied;
        }
        if (record.junction != END_JUNCTION_CONTINUES) {
            groupCursor = cursor;
            groupCopied = copied;
        }
        void* element = HADElementPtr(records, i);
        if (!element) {
            SetEndJunctionReadCursor(cursor);
            CORE_REPORT(CORE_ERROR, "EndJunctionsGet: Array access error [%ld, %ld, %ld]!", static_cast<long>(i),
                        static_cast<long>(lower), static_cast<long>(upper));
            return END_JUNCTION_ARRAY_ACCESS;
        }
        std::memcpy(element, table->ElementPtr(cursor), END_JUNCTION_RECORD_SIZE);
        ++cursor;
        ++copied;
    }
    // A full array leaves its last group, which may go on past it, for the next call.
    SetEndJunctionReadCursor(groupCursor);
    return groupCopied == 0 ? HAD_TOO_FEW : groupCopied;
}

std::int16_t EdgeFeatureCheck(std::int32_t areaID, std::int32_t featureID) {
    clsFPGuard fp;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return 0;
    clsDrawnObject* line = doc->TryFindFeature(featureID, areaID, nullptr);
    if (!line || !line->IsKindOf(CLASSID_POLYLINE) || line->IsClosed() || line->GetCount() == 0) return 0;
    SetEndJunctionArea(areaID);
    clsArea* area = GetAreaInDoc(doc, areaID);
    if (!area) return 0;
    clsRunner runner(doc, ANY_AREA, 0, ANY_PROPERTY_SET);
    const std::int32_t series = static_cast<std::int32_t>(static_cast<std::uint32_t>(areaID) >> 16);
    std::int16_t result = 0;
    const std::int32_t ends[2] = {0, line->GetCount() - 1};
    for (std::int32_t k = 0; k < 2; ++k) {
        clsDPoint end;
        line->GetVertex(ends[k], &end);
        if (!area->GetCoverage().IsPointOnEdge(end)) continue;
        // The square of side T round the end.
        constexpr double half = END_JUNCTION_EDGE_HALF_SIDE;
        clsFeatureList* found = runner.Run(Rectangle(clsDPoint(end.x - half, end.y - half), 2 * half, 2 * half));
        clsDrawnObject* other = nullptr;
        for (std::int32_t i = 0; found->GetAt(i, &other) == 0; ++i) {
            if (!other) continue;
            const std::int32_t otherArea = other->GetAreaID();
            if (otherArea == areaID || otherArea == BASE_AREA ||
                static_cast<std::int32_t>(static_cast<std::uint32_t>(otherArea) >> 16) != series)
                continue;
            if (freeends::FindVertex(other, end, 0) >= 0) {
                result = static_cast<std::int16_t>(result | (k == 0 ? 1 : 2));
                break;
            }
        }
    }
    return result;
}
