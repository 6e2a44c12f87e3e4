// What the tap edits' own units share, included by them only; other code uses COREDOC.h.
#pragma once

#include <cstdint>

class clsCoreDoc;
class clsDPoint;
class clsDrawnObject;
class clsFeature;
class clsHitQuery;
class clsUndoManager;
class Rectangle;

namespace coredtap {
// The features under the rectangle into the query's results, under the query's own filters.
void FindUnderRect(clsCoreDoc* doc, clsHitQuery* query, const Rectangle& rect);
// The editable features under tap i's hit rectangle into the query's results.
void FindEditableUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap);
// The same kept to polylines.
void FindLinesUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap);
// The index of the feature's first vertex equal to the point, or -1.
std::int32_t FirstVertexAt(const clsFeature* feature, const clsDPoint& point);
// Takes back what a failed step recorded and closes its level: the whole transaction when the
// step opened it, only the step's own records (since mark) when it joined a caller's.
void TakeBack(clsUndoManager& undo, bool joined, std::int32_t mark);
// A copy of the line (the document's property list, ID 0) added to the document with the line
// as its parent and recorded for undo in the open step: the piece a cut leaves beyond it. None
// when the document refuses it (the copy is destroyed); the caller reports that.
clsDrawnObject* AddPieceOf(clsCoreDoc* doc, clsDrawnObject* line);
}  // namespace coredtap
