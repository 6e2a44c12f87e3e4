// What the tap edits' own units share, included by them only; other code uses COREDOC.h.
#pragma once

#include <cstdint>

class clsUndoManager;

class clsCoreDoc;
class clsHitQuery;

namespace coredtap {
// The editable features under tap i's hit rectangle into the query's results.
void FindEditableUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap);
// The same kept to polylines.
void FindLinesUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap);
// Takes back what a failed step recorded and closes its level: the whole transaction when the
// step opened it, only the step's own records (since the mark) when it joined a caller's.
void TakeBack(clsUndoManager& undo, bool joined, std::int32_t mark);
}  // namespace coredtap
