#include "core/view/GLOBALS.h"

namespace {

std::int32_t g_CoreGlobals[CORE_GLOBAL_COUNT] = {0, 0};

struct TypeName {
    std::int32_t classID;
    const char* name;
};

constexpr TypeName TYPE_NAMES[] = {
    {0x50000, "Drawn-Object"}, {0x60000, "Feature"},         {0xA0000, "Polyline"},
    {0xB0000, "Symbol"},       {0x120000, "Raster"},         {0x3E0000, "Text"},
    {0x510000, "Annotation"},  {0x520000, "Circular-Arc"},   {0x530000, "Lineal-Feature"},
    {0x910000, "User-Object"}, {0x940000, "NT-Polygon"},
};

}  // namespace

std::int32_t GetCoreGlobal(std::int32_t index) {
    return (index >= 0 && index < CORE_GLOBAL_COUNT) ? g_CoreGlobals[index] : 0;
}

void SetCoreGlobal(std::int32_t index, std::int32_t value) {
    if (index >= 0 && index < CORE_GLOBAL_COUNT) g_CoreGlobals[index] = value;
}

const char* DrawnObjectTypeName(std::int32_t classID) {
    for (const TypeName& t : TYPE_NAMES)
        if (t.classID == classID) return t.name;
    return "<Unknown>";
}
