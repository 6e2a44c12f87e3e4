// What the tap edits' own units share, included by them only; other code uses COREDOC.h.
#pragma once

#include <cstdint>

class clsCoreDoc;
class clsHitQuery;
class Rectangle;

namespace coredtap {
// The features under the rectangle into the query's results, under the query's own filters.
void FindUnderRect(clsCoreDoc* doc, clsHitQuery* query, const Rectangle& rect);
// The editable features under tap i's hit rectangle into the query's results.
void FindEditableUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap);
// The same kept to polylines.
void FindLinesUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap);
}  // namespace coredtap
