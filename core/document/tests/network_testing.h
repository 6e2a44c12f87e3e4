// Shared by the network tests: a current document whose lines carry names, the paths of a
// junction and a route as text, and a view surface that records what it is asked to draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREVIEW.h"
#include "core/view/SURFACE.h"
#include "platform/sys/clock.h"

namespace network_testing {

// A value as the descriptions write it: whole numbers without a point.
inline std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v + 0.0);  // no "-0"
    return text;
}

// A recording surface: each call as a line, with the tick count of its moment. Devices
// points are millimetres.
class RecordingSurface : public clsViewSurface {
public:
    explicit RecordingSurface(std::vector<std::string>* log) : m_pLog(log) {}
    ~RecordingSurface() override { Say("released"); }
    void SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour) override {
        char text[64];
        std::snprintf(text, sizeof text, "pen %d %d %06x", style, width, colour);
        Say(text);
    }
    void DrawRectangle(const Rectangle&) override { Say("rect"); }
    void SetFont(const SurfaceFontDescription&) override { Say("font"); }
    void SetTextAlignment(std::int32_t, std::int32_t) override { Say("align"); }
    void SetTextColour(std::uint32_t) override { Say("text colour"); }
    void DrawText(clsDPoint*, const char*, const clsDPoint&, double) override { Say("text"); }
    void SetPixelWidthMode(bool on) override { Say(on ? "pixel widths" : "world widths"); }
    void SetBrush(std::uint32_t colour) override {
        char text[32];
        std::snprintf(text, sizeof text, "brush %06x", colour);
        Say(text);
    }
    clsLPoint ToDevice(const clsDPoint& p) const override {
        return clsLPoint(static_cast<std::int32_t>(p.x / 1000), static_cast<std::int32_t>(p.y / 1000), 0);
    }
    void Polyline(const clsLPoint* points, std::int32_t count) override {
        std::string text = "line";
        for (std::int32_t i = 0; i < count; ++i)
            text += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        Say(text);
    }
    void DrawMarker(const clsLPoint& at, std::int32_t size) override {
        Say("marker " + std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(size));
    }

private:
    void Say(const std::string& what) const {
        m_pLog->push_back("@" + std::to_string(platform::sys::GetTickCount()) + " " + what);
    }
    std::vector<std::string>* m_pLog;
};

// The current document, its lines named, and a view attached (the document's view).
class NetworkTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_pDoc->AttachView(&view);
    }
    // A polyline held by the document, known by the name in descriptions.
    clsDrawnObject* Line(const std::string& name, const std::vector<clsDPoint>& points, bool closed = false) {
        clsDrawnObject* line = Held(NewLine(points, closed));
        names[line] = name;
        return line;
    }
    std::string NameOf(const clsDrawnObject* feature) const {
        const auto it = names.find(feature);
        return it == names.end() ? "?" : it->second;
    }
    // "L1 1>0" per path: the feature, start and end values.
    std::string DescribePath(const clsGraphPath* path) const {
        return NameOf(path->GetFeature()) + " " + Num(path->GetStartPosition().AsDouble()) + ">" +
               Num(path->GetEndPosition().AsDouble());
    }
    // The junction's paths in chain order; "none" for no junction, "terminal" for one without.
    std::string Describe(const clsGraphJunction* junction) const {
        if (!junction) return "none";
        if (junction->IsTerminal()) return "terminal";
        std::string text;
        for (const clsGraphPath* p = junction->NextPath(nullptr); p; p = junction->NextPath(p))
            text += (text.empty() ? "" : ", ") + DescribePath(p);
        return text;
    }
    // The points in metres as "x,y x,y".
    static std::string Metres(const std::vector<clsDPoint>& points) {
        std::string text;
        for (const clsDPoint& p : points) text += (text.empty() ? "" : " ") + Num(p.x / 1e6) + "," + Num(p.y / 1e6);
        return text;
    }
    static std::string Metres(const clsPointList* list) {
        return list ? Metres(PointsOf(list)) : std::string("none");
    }

    clsCoreView view;  // outlives the document, which keeps it as its view
    std::map<const clsDrawnObject*, std::string> names;
};

}  // namespace network_testing
