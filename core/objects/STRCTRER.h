// Two edits of linework topology. The structurer nodes lines and NT polygons: it finds
// where they cross (existing features take part as obstacles), puts the crossings in as
// vertices, cuts overshoots of open lines shorter than the clean tolerance and splits lines
// at their crossings into separate features. SplitPolygonWithLine cuts one NT polygon in
// two along a line. Each is one document operation and one undo step.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/document/CROSSING.h"
#include "core/export.h"
#include "orbel/DPOINT.h"

class clsCoreDoc;
class clsDrawnObject;
class clsNTPolygon;

// Document operations and undo labels.
inline constexpr std::int32_t OPERATION_STRUCTURE = 218;
inline constexpr std::int32_t OPERATION_SPLIT_POLYGON = 221;
inline constexpr std::int32_t UNDO_STRUCTURE = 10004;
inline constexpr std::int32_t UNDO_SPLIT_POLYGON = 10417;

// The question about a pair of features (NOTIFY_DOCUMENT_REQUEST, a clsDocumentRequest whose
// words are the first feature's area ID and ID, then the second's): the operation field comes
// as this answer and a receiver may replace it. Bits 0 and 2 ask to split the first
// feature, bits 1 and 3 the second.
inline constexpr std::int32_t STRUCTURE_SPLIT_BOTH = 6;

// The operation named in the NOTIFY_NTPOLYGON_MERGED record of a split.
inline constexpr std::int32_t POLYGON_SPLIT = 4;
// How far the ends of a split line may stop short of the outer ring.
inline constexpr double SPLIT_LINE_REACH = 1.0e6;

// The finder's decision (bit 0 split the first, bit 1 the second) for a 4-bit answer.
constexpr std::int32_t StructureDecision(std::int32_t answer) {
    return ((answer & 5) != 0 ? 1 : 0) | ((answer & 10) != 0 ? 2 : 0);
}
// The answer for (A, B) as it serves (B, A).
constexpr std::int32_t SwapPairAnswer(std::int32_t answer) { return ((answer & 5) << 1) | ((answer & 10) >> 1); }

class ORBEL_API clsStructurer : public clsCrossingFinder {
public:
    // A clean tolerance of 0 cuts no overshoot.
    clsStructurer(clsCoreDoc* doc, double cleanTolerance);
    ~clsStructurer() override;

    // Polylines and NT polygons take part; other objects, and those listed twice, are
    // passed over. Nothing happens when features holds none.
    void Structure(const std::vector<clsDrawnObject*>& existing, const std::vector<clsDrawnObject*>& features);

    double GetCleanTolerance() const { return m_dCleanTolerance; }
    // Polylines and NT polygons; other objects are passed over.
    static bool Takes(const clsDrawnObject* object);

protected:
    // The pair's decision (bit 0 split the first-added, bit 1 the other) as Classify's mask.
    std::int32_t Classify(const clsSweepEvent& a, const clsSweepEvent& b) override;

private:
    struct Cut {
        double position;
        clsDPoint point;
    };
    struct RunOwner {
        std::int32_t item;
        std::int32_t ring;
    };

    // Bit 0 split the first feature, bit 1 the second: the answer kept for the pair in either
    // order, else the receivers' answer to the question, kept.
    std::int32_t Decide(std::int32_t firstOwner, std::int32_t secondOwner);
    // False when the document refused a piece (which aborts its open transaction).
    bool Rebuild(std::int32_t item, std::int32_t first, std::int32_t count);
    void InsertIntoPolygon(clsNTPolygon* polygon, std::int32_t ring, const std::vector<Cut>& cuts);
    void CleanStart(clsDrawnObject* line, std::vector<Cut>& cuts);
    void CleanEnd(clsDrawnObject* line, std::vector<Cut>& cuts);
    bool SplitOpen(clsDrawnObject* line, const std::vector<Cut>& cuts);
    bool SplitClosed(clsDrawnObject* line, std::vector<Cut>& cuts);

    clsCoreDoc* m_pDoc;
    double m_dCleanTolerance;
    std::vector<clsDrawnObject*> m_Items;  // by run ID: the key order
    std::vector<RunOwner> m_Runs;          // by polyline number - 1
    // The answers obtained, by the (first, second) features as asked; kept as long as the
    // structurer, so that a later run reuses them in either order.
    std::map<std::pair<const clsDrawnObject*, const clsDrawnObject*>, std::uint8_t> m_Answers;
    std::vector<std::int32_t> m_Question;  // area ID and ID of the first, then of the second
};

// Cuts the polygon in two along the line of count points: answers the new polygon (the
// current document's, in the polygon's area), or none when the line does not split it, an
// inner point of the line lies outside the outer ring, or there is no current document; then
// nothing is changed.
ORBEL_API clsNTPolygon* SplitPolygonWithLine(clsNTPolygon* polygon, const clsDPoint* points, std::int32_t count);
