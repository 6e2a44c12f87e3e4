/* A format library as one built apart would be: plain C, linked with nothing of the engine's,
 * reaching every entry point by name in the engine library already loaded. It reads what
 * the tests ask and writes what it read as text, one line per feature or shape. */
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/exchange/TVX.h"

/* The attribute keeps the three reader functions visible to dlsym even in a build whose default
   visibility is hidden. */
#define CALLER_API __attribute__((visibility("default")))

/* tvx_caller_missing looks these up as plain strings, so each must match the exported symbol
   letter for letter; a function exported under a mangled C++ name counts as missing. */
static const char* const ENTRY_POINTS[] = {
    "TVX_Version", "TVX_Progress", "TVX_SendError", "TVX_GetError", "TVX_GetNotificationMask",
    "TVX_SetNotificationMask", "TVX_GetShapeByName", "TVX_GetAreaByName", "TVX_InfoSetType", "TVX_InfoGetType",
    "TVX_InfoRemoveBlock", "TVX_CreateArea", "TVX_CreateShape", "TVX_DeleteShape", "TVX_CreateFeature",
    "TVX_FeatureSetPoints", "TVX_FeatureSetPointsEllipticalArc", "TVX_AreaAddFeature", "TVX_ShapeAddFeature",
    "TVX_FeatureExplode", "TVX_SetAttributes", "TVX_SetFeatureAttributes", "TVX_CompoundAddFeature",
    "TVX_ShapesIterator", "TVX_ShapeFeaturesIterator", "TVX_NamedExportListIterator", "TVX_ExportListIterator",
    "TVX_AreaFeaturesIterator", "TVX_CompoundFeaturesIterator", "TVX_ShapesNext", "TVX_FeaturesNext",
    "TVX_ShapesEnd", "TVX_FeaturesEnd", "TVX_FLArea", "TVX_FLGetFeature", "TVX_FLEnd", "TVX_FeatureGetDesc",
    "TVX_VBFeatureGetDesc", "TVX_VBFeatureGetTimestamp", "TVX_FeatureGetPoints", "TVX_VBFeatureGetPoints",
    "TVX_VBTextGetText", "TVX_ShapeGetDesc", "TVX_TryFindFeature", "TVX_GetFeatureAttributesSize",
    "TVX_GetAttributesSize", "TVX_GetFeatureAttributes", "TVX_GetAttributes"};

/* Text written so far into the caller's buffer. */
typedef struct Out {
    /* Memory of the calling test; it is written here but never freed. */
    char* text;
    size_t size;
    /* Bytes written, terminator not counted; put keeps it below size, so text + used is a valid
       place to go on writing. */
    size_t used;
} Out;

/* Appends formatted text and cuts what does not fit. vsnprintf answers the length it wanted, not
   what it wrote, so used may overshoot and is pulled back: with size 10 and used 8, a
   five-character text stores one character and the terminator, used becomes 13 and then 9. Later
   calls then add nothing. */
static void put(Out* out, const char* format, ...) {
    va_list args;
    int n;
    /* Also catches a size of zero, where size - 1 below would wrap round. */
    if (out->used >= out->size) return;
    va_start(args, format);
    n = vsnprintf(out->text + out->used, out->size - out->used, format, args);
    va_end(args);
    if (n > 0) out->used += (size_t)n;
    if (out->used >= out->size) out->used = out->size - 1;
}

/* The engine counts micro-units; the lines show metres. */
#define M(v) ((v) / 1e6)

/* The engine as the test process loaded it. */
static void* engine_of(const char* path) { return dlopen(path, RTLD_NOW | RTLD_NOLOAD); }

/* __typeof__ takes only the type of the function from TVX.h, without a reference the linker would
   have to resolve. The call is checked against the header's prototype while the address comes from
   the loaded engine. */
#define ENTRY(engine, name) ((__typeof__(&name))dlsym(engine, #name))

/* The names of the entry points the engine does not export, one a line; their number. */
CALLER_API int tvx_caller_missing(const char* enginePath, char* text, size_t size) {
    Out out = {text, size, 0};
    /* RTLD_NOLOAD makes dlopen answer null unless the library is already in the process, so no
       second engine with its own state is loaded. A handle that is found counts as a reference,
       given back by dlclose. */
    void* engine = engine_of(enginePath);
    size_t i;
    int missing = 0;
    if (size) text[0] = '\0';
    if (!engine) {
        put(&out, "engine not loaded\n");
        /* Minus one keeps an engine that was not found apart from 0, which means that every name
           was found. */
        return -1;
    }
    for (i = 0; i < sizeof ENTRY_POINTS / sizeof ENTRY_POINTS[0]; ++i) {
        if (!dlsym(engine, ENTRY_POINTS[i])) {
            put(&out, "%s\n", ENTRY_POINTS[i]);
            ++missing;
        }
    }
    dlclose(engine);
    return missing;
}

/* Bounds are printed as left, top, bottom, right, the order the expected strings in tvx_test.cpp
   use. Flags are printed as raw numbers, so a true is3D shows as -1. */
static void put_header(Out* out, const TVX_FeatureHeader* h) {
    put(out, "kind=%d id=%d area=%d time=%d cs=%d bounds=%.2f,%.2f,%.2f,%.2f 3d=%d", h->kind, h->featureID,
        h->areaID, h->time, h->charSize, M(h->left), M(h->top), M(h->bottom), M(h->right), h->is3D);
}

/* One line per feature of the feature-ID list: its description read through a text buffer
 * of textBuffer bytes and a point buffer of capacity points (at most 16). */
CALLER_API int tvx_caller_read_list(const char* enginePath, const char* listPath, unsigned textBuffer, int capacity,
                                    char* text, size_t size) {
    Out out = {text, size, 0};
    void* engine = engine_of(enginePath);
    TVX_HANDLE iterator, feature;
    int32_t kind = -1;
    int features = 0;
    char buffer[256];
    /* Three doubles a point: x, y and height. */
    double points[16 * 3];
    if (size) text[0] = '\0';
    /* The sizes handed to the engine must not exceed the local arrays, since the engine can only
       go by what it is told. */
    if (!engine || textBuffer > sizeof buffer || capacity > 16) return -1;
    iterator = ENTRY(engine, TVX_NamedExportListIterator)(listPath);
    if (!iterator) {
        dlclose(engine);
        return -1;
    }
    /* The kind that comes with the handle decides which record of the union is prepared and
       printed. */
    while ((feature = ENTRY(engine, TVX_FeaturesNext)(iterator, &kind)) != 0) {
        /* One piece of storage serves every kind. This relies on each record beginning with the
           header, so that d.header.kind and &d.header mean the same for all of them. */
        union {
            TVX_FeatureHeader header;
            TVX_TextDesc text;
            TVX_SymbolDesc symbol;
            TVX_PolylineDesc polyline;
            TVX_ArcDesc arc;
        } d;
        int32_t ok;
        int i;
        /* The fill patterns make a field or character the engine did not write show up as an odd
           value in the line, not as a plausible zero. The points are zeroed instead, because zero
           marks an unused slot below. */
        memset(&d, 0x5A, sizeof d);
        memset(buffer, '#', sizeof buffer);
        memset(points, 0, sizeof points);
        /* Set after the fill and before the call: the engine compares it with the feature's own
           kind and refuses a record of another kind. */
        d.header.kind = kind;
        if (kind == TVX_KIND_TEXT) {
            d.text.text = textBuffer ? buffer : NULL;
            d.text.bufferSize = (uint16_t)textBuffer;
        } else if (kind == TVX_KIND_SYMBOL) {
            d.symbol.name = textBuffer ? buffer : NULL;
            d.symbol.bufferSize = (uint16_t)textBuffer;
        } else if (kind == TVX_KIND_POLYLINE) {
            d.polyline.points = points;
            d.polyline.capacity = capacity;
        }
        ok = ENTRY(engine, TVX_FeatureGetDesc)(feature, &d.header);
        ++features;
        put(&out, "ok=%d ", ok);
        /* A refused record holds only the fill pattern, so nothing but the kind is worth printing. */
        if (ok == 0) {
            put(&out, "kind=%d\n", kind);
            continue;
        }
        put_header(&out, &d.header);
        switch (kind) {
        case TVX_KIND_TEXT:
            /* Without a buffer the engine was given null, so an empty string is printed and not
               the '#' filling, which has no terminator. */
            put(&out, " text='%s' length=%u at=%.2f,%.2f angle=%.2f align=%d,%d,%d font=%.2f width=%.2f code=%d u=%d s=%d",
                textBuffer ? buffer : "", d.text.textLength, M(d.text.x), M(d.text.y), d.text.angle,
                d.text.verticalAlignment, d.text.horizontalAlignment, d.text.reserved, d.text.fontSize,
                d.text.width, d.text.fontCode, d.text.underline, d.text.strikeout);
            break;
        case TVX_KIND_SYMBOL:
            put(&out, " name='%s' length=%u scale=%.2f,%.2f angle=%.2f at=%.2f,%.2f", textBuffer ? buffer : "",
                d.symbol.nameLength, d.symbol.scaleX, d.symbol.scaleY, d.symbol.angle, M(d.symbol.x), M(d.symbol.y));
            break;
        case TVX_KIND_POLYLINE:
            put(&out, " closed=%d count=%d points=", d.polyline.closed, d.polyline.pointCount);
            /* Walks all 16 slots and not pointCount, which tells the length of the whole line even
               when fewer points were copied: capacity 4 on a 10-point line prints count=10 and
               four points. A slot with x and y both zero counts as unused, so test lines must keep
               clear of the origin. */
            for (i = 0; i < 16; ++i) {
                if (points[3 * i] == 0 && points[3 * i + 1] == 0) continue;
                put(&out, "%s%.0f,%.0f", i ? ";" : "", M(points[3 * i]), M(points[3 * i + 1]));
                /* A point without a height holds 1e308 there. */
                if (points[3 * i + 2] < 1e300) put(&out, ",%.0f", M(points[3 * i + 2]));
            }
            break;
        case TVX_KIND_ARC:
            put(&out, " centre=%.2f,%.2f radius=%.2f angles=%.2f,%.2f", M(d.arc.x), M(d.arc.y), M(d.arc.radius),
                d.arc.startAngle, d.arc.endAngle);
            break;
        default: break;
        }
        put(&out, "\n");
    }
    ENTRY(engine, TVX_FeaturesEnd)(iterator);
    dlclose(engine);
    return features;
}

/* One line per shape: its description and the kinds of its members. */
CALLER_API int tvx_caller_read_shapes(const char* enginePath, unsigned nameBuffer, char* text, size_t size) {
    Out out = {text, size, 0};
    void* engine = engine_of(enginePath);
    TVX_HANDLE shapes, shape;
    int count = 0;
    char name[64];
    if (size) text[0] = '\0';
    if (!engine || nameBuffer > sizeof name) return -1;
    shapes = ENTRY(engine, TVX_ShapesIterator)();
    while (shapes && (shape = ENTRY(engine, TVX_ShapesNext)(shapes)) != 0) {
        TVX_ShapeDesc d;
        TVX_HANDLE members, member;
        int32_t kind = -1;
        memset(&d, 0x5A, sizeof d);
        memset(name, '#', sizeof name);
        d.name = nameBuffer ? name : NULL;
        d.bufferSize = (uint16_t)nameBuffer;
        /* Unlike the list reader, this prints the record whatever the answer, so a refusal would
           show as ok=0 followed by fill values. */
        put(&out, "ok=%d", ENTRY(engine, TVX_ShapeGetDesc)(shape, &d));
        put(&out, " name='%s' length=%u anchor=%.2f,%.2f bounds=%.2f,%.2f,%.2f,%.2f members=", nameBuffer ? name : "",
            d.nameLength, M(d.x), M(d.y), M(d.left), M(d.top), M(d.bottom), M(d.right));
        members = ENTRY(engine, TVX_ShapeFeaturesIterator)(shape);
        /* A shape without an iterator prints "none"; one whose iterator finds no member prints
           nothing after the equals sign. Kinds are written without a separator, so a polyline (3)
           followed by a text (1) reads "31". */
        if (!members) put(&out, "none");
        while (members && (member = ENTRY(engine, TVX_FeaturesNext)(members, &kind)) != 0) put(&out, "%d", kind);
        if (members) ENTRY(engine, TVX_FeaturesEnd)(members);
        put(&out, "\n");
        ++count;
    }
    if (shapes) ENTRY(engine, TVX_ShapesEnd)(shapes);
    dlclose(engine);
    return count;
}
