// Shared by the tests of dimensions from taps and their builders: a document with a default
// selection whose lines carry names, taps pushed in tapping order, and a dimension as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/DIM.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"

namespace dimension_testing {

// A tap's hit rectangle: 1 m square.
inline constexpr double TAP_SIZE = 1e6;

// A value in metres as the descriptions write it.
inline std::string Metres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v / 1e6 + 0.0);  // no "-0"
    return text;
}

// The points moved by dx metres along x.
inline std::vector<clsDPoint> Shifted(const std::vector<clsDPoint>& points, double dx) {
    std::vector<clsDPoint> out;
    for (const clsDPoint& p : points) out.emplace_back(p.x + dx * 1e6, p.y);
    return out;
}

class DimensionTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
    }
    // A held polyline, known by the name in descriptions.
    clsDrawnObject* Line(const std::string& name, const std::vector<clsDPoint>& points, bool closed = false) {
        return Named(name, Held(NewLine(points, closed)));
    }
    // The same in an area whose edits the document refuses.
    clsDrawnObject* ReadOnlyLine(const std::string& name, const std::vector<clsDPoint>& points) {
        m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
        clsDrawnObject* line = NewLine(points);
        line->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
        return Named(name, Held(line));
    }
    clsDrawnObject* Named(const std::string& name, clsDrawnObject* feature) {
        names[{feature->GetAreaID(), feature->GetID()}] = name;
        return feature;
    }
    // Taps in tapping order: the last is tap 0.
    void Tap(const std::vector<clsDPoint>& points) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : points) m_pDoc->GetTapStack()->Push(clsTap(p, TAP_SIZE, TAP_SIZE));
    }
    // "a2" for vertex 2 of line a ("a?" at no vertex), "(x,y)" in metres from the origin for a
    // free point.
    std::string Describe(const clsFeaturePointRef& ref) const {
        if (ref.IsUnattached())
            return "(" + Metres(ref.GetPoint().x - origin * 1e6) + "," + Metres(ref.GetPoint().y) + ")";
        const auto it = names.find({ref.GetKey().GetAreaID(), ref.GetKey().GetID()});
        const std::string name = it == names.end() ? "?" : it->second;
        return name + (ref.GetVertexIndex() == UNASSIGNED_LONG ? "?" : std::to_string(ref.GetVertexIndex()));
    }
    // "none", or the class ("dim", "base", "net") and every reference in order.
    std::string Describe(const clsDimension* dimension) const {
        if (!dimension) return "none";
        std::string text = dimension->GetClassID() == CLASSID_NETWORK_DIMENSION        ? "net"
                           : dimension->GetClassID() == CLASSID_NETWORK_DIMENSION_BASE ? "base"
                                                                                       : "dim";
        for (const clsFeaturePointRef& ref : dimension->GetRefs()) text += " " + Describe(ref);
        return text;
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }

    std::map<std::pair<std::int32_t, std::int32_t>, std::string> names;
    // Where free points are measured from along x, in metres.
    double origin = 0;
};

}  // namespace dimension_testing
