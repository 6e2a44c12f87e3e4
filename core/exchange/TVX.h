/* The map engine's entry points for format libraries: plain C functions, exported from the
 * engine's shared library under their own names, that read the features of the document
 * being exported while the document holds a transfer open (IMapDocument.BeginExporting to
 * EndExporting).
 *
 * Yes/no results are -1 for yes and 0 for no. Areas are named by their IDs; features,
 * shapes, iterators and walks by handles: numbers the transfer hands out, 0 for none. A
 * number the transfer did not hand out, or one ended or handed out by an earlier transfer,
 * answers the entry point's failure value. Texts are 8-bit and zero-terminated; a text for
 * the caller goes into the caller's buffer, cut to fit and terminated, while the length field
 * tells its full length.
 *
 * This header is plain C as well as C++: a format library built apart includes it and may
 * reach the functions by name (dlsym). The records are the layouts a library is built
 * against; a field that holds a pointer of the caller's is pointer-sized. */
#ifndef ORBEL_CORE_EXCHANGE_TVX_H
#define ORBEL_CORE_EXCHANGE_TVX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
typedef VARIANT TVX_VARIANT;
typedef SAFEARRAY* TVX_SAFEARRAY_PTR;
typedef BSTR TVX_BSTR;
#define TVX_STATIC_ASSERT(condition, message) static_assert(condition, message)
#define TVX_EXTERN_C extern "C"
#else
/* Automation values: a VARIANT, a SAFEARRAY descriptor pointer and a system string. */
typedef struct TVX_VARIANT TVX_VARIANT;
typedef void* TVX_SAFEARRAY_PTR;
typedef uint16_t* TVX_BSTR;
#define TVX_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#define TVX_EXTERN_C
#endif

#define TVX_API TVX_EXTERN_C __attribute__((visibility("default")))

typedef uint32_t TVX_HANDLE;

/* What TVX_Version answers. */
#define TVX_ENTRY_POINTS_VERSION 2
/* The area ID of no area (TVX_GetAreaByName, TVX_CreateArea). */
#define TVX_NO_AREA ((int32_t)0x80000000u)

/* Kind codes. */
#define TVX_KIND_OTHER 0
#define TVX_KIND_TEXT 1
#define TVX_KIND_SYMBOL 2
#define TVX_KIND_POLYLINE 3
#define TVX_KIND_ARC 5

/* Notification mask bits: a set bit suppresses the notice. */
#define TVX_MASK_PROGRESS 1
#define TVX_MASK_FEATURE_ADDED 2
#define TVX_MASK_ATTRIBUTES 4
#define TVX_MASK_ROWS 8
#define TVX_MASK_AREA_CREATED 16
#define TVX_MASK_AREA_CHANGE 32

#pragma pack(push, 4)

/* The part every feature description starts with. The caller sets the kind. */
typedef struct TVX_FeatureHeader {
    int32_t kind;
    int32_t featureID;
    int32_t areaID;
    int32_t time; /* the time stamp's seconds since 1970 */
    int16_t reserved;
    int16_t charSize;
    double left;
    double top;
    double bottom;
    double right;
    int32_t is3D; /* -1 with heights, else 0 */
} TVX_FeatureHeader;

typedef struct TVX_TextDesc {
    TVX_FeatureHeader header;
    char* text;           /* in: the caller's buffer, or 0 */
    uint16_t bufferSize;  /* in: its size in bytes */
    uint16_t textLength;  /* out: the text's full length */
    double x, y, z;
    double angle; /* degrees */
    int32_t verticalAlignment;
    int32_t horizontalAlignment;
    int32_t reserved;
    double fontSize;
    double width;
    int32_t fontCode;
    int32_t underline; /* -1 or 0 */
    int32_t strikeout; /* -1 or 0 */
} TVX_TextDesc;

typedef struct TVX_SymbolDesc {
    TVX_FeatureHeader header;
    char* name;           /* in: the caller's buffer, or 0 */
    uint16_t bufferSize;  /* in */
    uint16_t nameLength;  /* out: always 0, the name is left empty */
    double scaleX, scaleY;
    double angle; /* degrees */
    double x, y, z;
} TVX_SymbolDesc;

typedef struct TVX_PolylineDesc {
    TVX_FeatureHeader header;
    int32_t closed;      /* out: -1 or 0 */
    int32_t pointCount;  /* out */
    int32_t capacity;    /* in: points the buffer holds */
    double* points;      /* in: x, y, z of each point */
} TVX_PolylineDesc;

typedef struct TVX_ArcDesc {
    TVX_FeatureHeader header;
    double x, y, z; /* the centre */
    double radius;
    double startAngle; /* degrees */
    double endAngle;   /* degrees: the start plus the sweep */
} TVX_ArcDesc;

typedef struct TVX_ShapeDesc {
    char* name;           /* in: the caller's buffer, or 0 */
    uint16_t bufferSize;  /* in */
    uint16_t nameLength;  /* out: the name's full length */
    double x, y, z;       /* the anchor point */
    double left, top, bottom, right;
} TVX_ShapeDesc;

#pragma pack(pop)

TVX_STATIC_ASSERT(sizeof(char*) == 8, "the records are laid out for 64-bit pointers");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, featureID) == 4, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, areaID) == 8, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, time) == 12, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, reserved) == 16, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, charSize) == 18, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, left) == 20, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, top) == 28, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, bottom) == 36, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, right) == 44, "header layout");
TVX_STATIC_ASSERT(offsetof(TVX_FeatureHeader, is3D) == 52, "header layout");
TVX_STATIC_ASSERT(sizeof(TVX_FeatureHeader) == 56, "header layout");
/* The text record: its buffer pointer takes 8 bytes, so what follows sits 4 further on. */
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, text) == 56, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, bufferSize) == 64, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, textLength) == 66, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, x) == 68, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, y) == 76, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, z) == 84, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, angle) == 92, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, verticalAlignment) == 100, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, horizontalAlignment) == 104, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, reserved) == 108, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, fontSize) == 112, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, width) == 120, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, fontCode) == 128, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, underline) == 132, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_TextDesc, strikeout) == 136, "text layout");
TVX_STATIC_ASSERT(sizeof(TVX_TextDesc) == 140, "text layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, name) == 56, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, bufferSize) == 64, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, nameLength) == 66, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, scaleX) == 68, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, scaleY) == 76, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, angle) == 84, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, x) == 92, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, y) == 100, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_SymbolDesc, z) == 108, "symbol layout");
TVX_STATIC_ASSERT(sizeof(TVX_SymbolDesc) == 116, "symbol layout");
TVX_STATIC_ASSERT(offsetof(TVX_PolylineDesc, closed) == 56, "polyline layout");
TVX_STATIC_ASSERT(offsetof(TVX_PolylineDesc, pointCount) == 60, "polyline layout");
TVX_STATIC_ASSERT(offsetof(TVX_PolylineDesc, capacity) == 64, "polyline layout");
TVX_STATIC_ASSERT(offsetof(TVX_PolylineDesc, points) == 68, "polyline layout");
TVX_STATIC_ASSERT(sizeof(TVX_PolylineDesc) == 76, "polyline layout");
TVX_STATIC_ASSERT(offsetof(TVX_ArcDesc, x) == 56, "arc layout");
TVX_STATIC_ASSERT(offsetof(TVX_ArcDesc, y) == 64, "arc layout");
TVX_STATIC_ASSERT(offsetof(TVX_ArcDesc, z) == 72, "arc layout");
TVX_STATIC_ASSERT(offsetof(TVX_ArcDesc, radius) == 80, "arc layout");
TVX_STATIC_ASSERT(offsetof(TVX_ArcDesc, startAngle) == 88, "arc layout");
TVX_STATIC_ASSERT(offsetof(TVX_ArcDesc, endAngle) == 96, "arc layout");
TVX_STATIC_ASSERT(sizeof(TVX_ArcDesc) == 104, "arc layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, bufferSize) == 8, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, nameLength) == 10, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, x) == 12, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, y) == 20, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, z) == 28, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, left) == 36, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, top) == 44, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, bottom) == 52, "shape layout");
TVX_STATIC_ASSERT(offsetof(TVX_ShapeDesc, right) == 60, "shape layout");
TVX_STATIC_ASSERT(sizeof(TVX_ShapeDesc) == 68, "shape layout");

/* ---- The transfer, progress and errors ---- */
TVX_API int32_t TVX_Version(void);
/* The fraction times the progress weight as a percentage (0 to 100) to the document's
 * listeners, unless the mask suppresses it; -1. */
TVX_API int32_t TVX_Progress(double fraction);
/* Shows the text as it stands: an error when isError is not 0, else a warning; 1. */
TVX_API int32_t TVX_SendError(const char* text, int32_t isError);
/* Always 0: nothing sets an error value. */
TVX_API int32_t TVX_GetError(void);
TVX_API uint16_t TVX_GetNotificationMask(void);
TVX_API uint16_t TVX_SetNotificationMask(uint16_t mask);
TVX_API TVX_HANDLE TVX_GetShapeByName(const char* name);
/* The first area whose sheet name is the name, letter case counting; TVX_NO_AREA. */
TVX_API int32_t TVX_GetAreaByName(const char* name);

/* ---- The area's info-block container; 0 for an area without one ---- */
TVX_API int32_t TVX_InfoSetType(int32_t areaID, const char* typeName, uint16_t typeCode);
/* The name into an 80-byte buffer (79 characters at most); the code when code is not 0. */
TVX_API int32_t TVX_InfoGetType(int32_t areaID, char* name80, uint16_t* code);
TVX_API int32_t TVX_InfoRemoveBlock(int32_t areaID, int32_t block);

/* ---- Writing into the document: the engine opens no such transfer, so all fail ---- */
TVX_API int32_t TVX_CreateArea(const void* description); /* TVX_NO_AREA */
TVX_API TVX_HANDLE TVX_CreateShape(const void* description);
TVX_API int32_t TVX_DeleteShape(TVX_HANDLE shape);
TVX_API TVX_HANDLE TVX_CreateFeature(const void* description);
TVX_API int32_t TVX_FeatureSetPoints(TVX_HANDLE feature, int32_t first, int32_t count, const double* points);
/* An elliptical arc's nine values after the feature and a flag word. */
TVX_API int32_t TVX_FeatureSetPointsEllipticalArc(TVX_HANDLE feature, int32_t flags, double a, double b, double c,
                                                  double d, double e, double f, double g, double h, double i);
TVX_API int32_t TVX_AreaAddFeature(TVX_HANDLE feature);
TVX_API int32_t TVX_ShapeAddFeature(TVX_HANDLE shape, TVX_HANDLE feature);
TVX_API int32_t TVX_FeatureExplode(TVX_HANDLE feature);
TVX_API int32_t TVX_SetAttributes(const char* table, const char* row);
TVX_API int32_t TVX_SetFeatureAttributes(TVX_HANDLE feature, const char* table, const char* row);
TVX_API int32_t TVX_CompoundAddFeature(TVX_HANDLE compound, TVX_HANDLE feature);

/* ---- Iterators: each lives until its End or the end of the transfer ---- */
TVX_API TVX_HANDLE TVX_ShapesIterator(void);
/* Over a vector shape's members; 0 for another shape. */
TVX_API TVX_HANDLE TVX_ShapeFeaturesIterator(TVX_HANDLE shape);
/* Over the features a feature-ID list file names; 0 when the file does not open. The walk
 * ends at the first listed feature the document lacks. */
TVX_API TVX_HANDLE TVX_NamedExportListIterator(const char* path);
TVX_API TVX_HANDLE TVX_ExportListIterator(void);
TVX_API TVX_HANDLE TVX_AreaFeaturesIterator(int32_t areaID);          /* 0 */
TVX_API TVX_HANDLE TVX_CompoundFeaturesIterator(TVX_HANDLE feature);  /* 0 */
TVX_API TVX_HANDLE TVX_ShapesNext(TVX_HANDLE iterator);
TVX_API TVX_HANDLE TVX_FeaturesNext(TVX_HANDLE iterator, int32_t* kind);
TVX_API int32_t TVX_ShapesEnd(TVX_HANDLE iterator);
TVX_API int32_t TVX_FeaturesEnd(TVX_HANDLE iterator);

/* ---- Feature-list walks over an area ---- */
TVX_API TVX_HANDLE TVX_FLArea(int32_t areaID);
TVX_API TVX_HANDLE TVX_FLGetFeature(TVX_HANDLE list, int32_t areaID, int32_t featureID, int32_t* kind);
/* Ends the walk and sets the caller's handle to 0. */
TVX_API int32_t TVX_FLEnd(TVX_HANDLE* list);

/* ---- Read-out ---- */
/* The record of the header's kind (TVX_TextDesc, TVX_SymbolDesc, TVX_PolylineDesc,
 * TVX_ArcDesc); 0 when the kind is not the feature's. */
TVX_API int32_t TVX_FeatureGetDesc(TVX_HANDLE feature, TVX_FeatureHeader* description);
/* The time stamp into the variant, then the record without a polyline's points. */
TVX_API int32_t TVX_VBFeatureGetDesc(TVX_HANDLE feature, TVX_FeatureHeader* description, TVX_VARIANT* time);
TVX_API int32_t TVX_VBFeatureGetTimestamp(TVX_HANDLE feature, TVX_VARIANT* time);
/* A polyline's points from first on, three doubles each; the number copied. */
TVX_API int32_t TVX_FeatureGetPoints(TVX_HANDLE polyline, int32_t first, int32_t count, double* buffer);
/* Point i into element i of the array (elements of three doubles), from its lower bound on,
 * count times; the index after the last element written. */
TVX_API int32_t TVX_VBFeatureGetPoints(TVX_HANDLE polyline, int32_t reserved, int32_t count,
                                       TVX_SAFEARRAY_PTR* array);
/* The text's bytes as a byte-length string, freeing the one passed in. */
TVX_API int32_t TVX_VBTextGetText(TVX_HANDLE text, TVX_BSTR* string);
TVX_API int32_t TVX_ShapeGetDesc(TVX_HANDLE shape, TVX_ShapeDesc* description);
TVX_API TVX_HANDLE TVX_TryFindFeature(int32_t areaID, int32_t featureID, int32_t* kind);

/* ---- Attribute rows, asked of the document's listeners ---- */
/* The attribute block: a pointer per row, then the rows, each zero-terminated. The size
 * entry points answer the size of the block, pointers included. */
TVX_API int32_t TVX_GetFeatureAttributesSize(TVX_HANDLE feature, const char* table);
TVX_API int32_t TVX_GetAttributesSize(const char* table);
TVX_API int16_t TVX_GetFeatureAttributes(TVX_HANDLE feature, const char* table, void* block);
TVX_API int16_t TVX_GetAttributes(const char* table, void* block);

#endif
