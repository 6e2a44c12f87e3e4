// The polygon clipper: difference, intersection, exclusive-or and union of two polygons of
// several contours, each read by the even-odd rule, by noding all their edges exactly on an
// integer grid and walking the faces. Regions do all their booleans here.
//
// Plain code over doubles. Every array it hands out comes from its allocator (malloc unless a
// test replaces it) and goes back with free; a polygon's arrays belong to whoever holds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"

struct gpc_point {
    double x;
    double y;
};

// A closed ring: the last vertex joins the first. No array when the count is 0.
struct gpc_contour {
    std::int32_t vertex_count;
    gpc_point* vertices;
};

// Contours with one hole flag each (1 = a hole). Inside is decided by the even-odd rule over
// all contours, whatever their orientation; the hole flags of an input are not read.
struct gpc_polygon {
    std::int32_t contour_count;
    std::int32_t* hole;
    gpc_contour* contours;
};

enum gpc_op : std::int32_t {
    GPC_DIFF = 0,  // subject minus clip
    GPC_INT = 1,   // area in both
    GPC_XOR = 2,   // area in exactly one
    GPC_UNION = 3  // area in either
};

// Computes op on subject and clip into result and answers true. result's previous contents are
// not freed, except that result may be the subject or the clip object itself: that input is then
// freed and replaced by the result. The inputs are not changed otherwise.
//
// Answers false when an allocation fails or a coordinate is not finite: the failure is reported
// (level 2), everything the call made is freed, a result distinct from both inputs is left empty
// and a result that is one of the inputs keeps that input as it was.
ORBEL_API bool gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                                gpc_polygon* result);

// As gpc_polygon_clip, with every vertex of the result on the grid of the given step (a
// multiple of it), crossings and all, when the step is coarser than the finest grid the
// coordinates allow: a result clean at a precision. Inside the engine only.
bool gpc_polygon_clip_on_grid(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result,
                              double step);

// Frees every contour's vertices, the hole flags and the contours; the polygon is left empty.
ORBEL_API void gpc_free_polygon(gpc_polygon* polygon);

// Appends a copy of contour with the given hole flag. False (reported, polygon unchanged) when
// the memory cannot be had.
ORBEL_API bool gpc_append_contour(gpc_polygon* polygon, const gpc_contour* contour, std::int32_t hole);

// Replaces the allocator behind every array and working record of the clipper; returns the
// previous one. Null puts malloc back. What it returns must be freeable with free. Tests make
// allocation fail with it.
using PolygonClipAllocFunc = void* (*)(std::size_t bytes);
ORBEL_API PolygonClipAllocFunc SetPolygonClipAllocator(PolygonClipAllocFunc allocator);
