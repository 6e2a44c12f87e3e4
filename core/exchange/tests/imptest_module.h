// The import-filter test module: filter classes that import two polylines, every object kind,
// or fail in a chosen way. Its record of calls and its switches are reached through
// imptest_log().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/com.h"

class IMapImportSink;

namespace imptest {

enum class Kind {
    Lines,  // two polylines, one without ID; S_OK
    Fail,   // adds one polyline, then E_FAIL
    Deny,   // E_ACCESSDENIED
    Kinds,  // a symbol, an arc and a text from records, one object of each kind without; S_OK
    Stray,  // makes a polyline it never adds, a symbol it asks to explode, and adds one
            // polyline twice; S_OK
    Attrs,  // Log::attrCount two-point polylines, IDs 1..n, each followed by an attribute row
            // (table Log::attrTable, one field CODE cycling through Log::attrCodes); S_OK
    Transfer,  // objects made without a record through the transfer faces and filled through
               // them, every call's answer in Log::transferCalls: a polyline of
               // Log::transferPoints by AppendPoints, a text and an arc whose faces are stubs,
               // a symbol placed, scaled, turned and given Log::transferShape; the answer of
               // the first failing step
    Script,  // Log::script run with the sink; its answer
};

struct ClassInfo {
    const char* name;
    Kind kind;
};

// Class i has the identifier ClassID(i) and the module name kClasses[i].name.
inline constexpr ClassInfo kClasses[] = {
    {"IMPTEST_LINES", Kind::Lines},
    {"IMPTEST_FAIL", Kind::Fail},
    {"IMPTEST_DENY", Kind::Deny},
    {"IMPTEST_KINDS", Kind::Kinds},
    {"IMPTEST_STRAY", Kind::Stray},
    {"IMPTEST_ATTRS", Kind::Attrs},
    {"IMPTEST_TRANSFER", Kind::Transfer},
    {"IMPTEST_SCRIPT", Kind::Script},
};
inline constexpr int kClassCount = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);

constexpr CLSID ClassID(int index) {
    return CLSID{0x7D410000u + static_cast<std::uint32_t>(index), 0x2E15, 0x4A77, {0x81, 0x3C, 0x5B, 0x02, 0x9D, 0x6E, 0x44, 0x10}};
}

struct Log {
    // Class indices in the order their Import ran.
    std::vector<int> imports;
    // Names of the options each filter was given, in order.
    std::vector<std::string> options;
    // The path the last Import was given, whether that file existed then, and the area ID
    // the sink answered.
    std::string lastPath;
    bool lastPathExisted = false;
    std::int32_t areaID = 0;
    // Switches: whether filters take "TRANSLATE"; whether Lines turns feature notices off.
    bool acceptTranslate = false;
    bool quiet = false;
    // What the sink answered to Stray's AddObject calls, in order.
    std::vector<HRESULT> addResults;
    // What Attrs imports: how many polylines, the length of each along both axes in
    // micro-units (line i starts at (i * 2 * size, 0) and ends size further in x and y),
    // the table its rows name, and the CODE values, used in turn.
    std::int32_t attrCount = 3;
    double attrLineSize = 1000000.0;
    // Points of each line, evenly from its start to its end (at least 2).
    std::int32_t attrPoints = 2;
    std::string attrTable = "ROADS";
    std::vector<std::string> attrCodes = {"1", "2", "3"};
    // What Transfer gives and hears: the polyline's points (x, y pairs in core units), and
    // each call made through a transfer face with its answer, in order, named
    // "<kind> <member>" ("polyline AppendPoints").
    std::vector<std::pair<double, double>> transferPoints = {{0.0, 0.0}, {3000.0, 0.0}, {3000.0, 4000.0}};
    std::vector<std::pair<std::string, HRESULT>> transferCalls;
    // The symbol's position (core units), scale, binary angle and shape (any object: only an
    // engine shape is taken; none is not offered), and what its face read back.
    std::pair<double, double> transferPosition = {5000.0, 7000.0};
    double transferScale = 2.5;
    std::int32_t transferAngle = 0x40000000;
    IUnknown* transferShape = nullptr;
    std::pair<double, double> readPosition;
    double readScale = 0.0;
    std::int32_t readAngle = 0;
    // What Script does with the sink it is given (none: S_OK).
    std::function<HRESULT(IMapImportSink*)> script;
};
using LogFunction = Log* (*)();

}  // namespace imptest
