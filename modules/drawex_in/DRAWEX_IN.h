// The DXF import module's class and its options.
#pragma once

#include <cstdint>

#include "orbel/COREVAR.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

namespace drawex {

// DRAWEX_IN.1, DXFImporter Class.
inline constexpr CLSID CLSID_DXFImporter{0x2E375369, 0x002A, 0xCC7A, {0x96, 0x91, 0x75, 0x4E, 0xC2, 0xC8, 0xE9, 0x93}};

// What the importer is told before an import; EMPTY and MINFEATUREID go back to these values
// after every import.
struct clsDXFImporterOptions {
    bool empty = true;              // EMPTY: entity handles become feature IDs
    std::int32_t minFeatureID = 1;  // MINFEATUREID: the first counted ID is one more
    bool trueArcs = true;           // USETRUEARCS
    bool readZ = true;              // READZ
    double units = 1000000.0;       // UNITS: micro-units per drawing unit
    bool explodeBlocks = true;      // EXPLODEDXFBLOCKS
    double unitsPerMetre = 1000000.0;  // UNITSPERMETRE
    clsDPoint translate = clsDPoint(0.0, 0.0);  // TRANSLATE: added to every X and Y after UNITS
};

// S_OK when the option is known with its type (names in any case); E_FAIL otherwise, and for
// a unit factor that is not a positive finite number.
HRESULT SetImporterOption(clsDXFImporterOptions& options, const clsNamedValue& option);

}  // namespace drawex
