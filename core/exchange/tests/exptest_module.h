// The export-filter test module: one class that registers itself and pulls every feature
// the source offers. Its record of calls and its switches come through exptest_log().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/com.h"

namespace exptest {

inline constexpr const char* MODULE_NAME = "CORE_EXPORT_TEST_MODULE";
inline constexpr CLSID CLSID_TestExport{0x5E0C7A11, 0x92B4, 0x4C3D, {0x8E, 0x6F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F}};

struct Log {
    // Switch: the answer Export gives once it has pulled the features.
    HRESULT answer = S_OK;
    std::int32_t exports = 0;
    std::string lastPath;
    std::int32_t lastCount = 0;
    std::vector<std::string> options;
    // The area IDs of the features pulled (through GetArea of each feature's area).
    std::int32_t features = 0;
    // OpenRecordset("PARCELS") and whether the recordset answers IMapRecordset.
    HRESULT openRecordset = S_OK;
};
using LogFunction = Log* (*)();

}  // namespace exptest
