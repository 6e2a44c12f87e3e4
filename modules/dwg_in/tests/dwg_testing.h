// The CAD drawing import's tests: the module registered and made by its program ID over the
// real import sink, DWGMOD.INI written into the data folder, drawings written as group-code
// text, and the rows and objects an import gives read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/exchange/tests/dxf_testing.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "modules/common/tests/import_module_testing.h"
#include "platform/testing/testing.h"

namespace dwgtest {

inline constexpr CLSID CLSID_AutoCADImporter{0x369D6B40, 0x14C5, 0xD284, {0xBE, 0xB8, 0xAB, 0xBF, 0xBE, 0x93, 0x86, 0x9B}};

using Pairs = std::vector<std::pair<int, std::string>>;
using dxftest::Dxf;
using dxftest::Section;

// A number as a DXF value.
inline std::string N(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The header: the release and whether entities carry handles.
inline std::string Header(bool handles = true) {
    return Section("HEADER", Dxf({{9, "$ACADVER"}, {1, "AC1009"}, {9, "$HANDLING"}, {70, handles ? "1" : "0"}}));
}

struct Layer {
    std::string name;
    int colour = 7;
};

inline std::string Tables(const std::vector<Layer>& layers, const std::vector<std::string>& applications = {}) {
    std::string body = Dxf({{0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(layers.size())}});
    for (const Layer& l : layers)
        body += Dxf({{0, "LAYER"}, {2, l.name}, {70, "0"}, {62, std::to_string(l.colour)}, {6, "CONTINUOUS"}});
    body += Dxf({{0, "ENDTAB"}});
    if (!applications.empty()) {
        body += Dxf({{0, "TABLE"}, {2, "APPID"}, {70, std::to_string(applications.size())}});
        for (const std::string& a : applications) body += Dxf({{0, "APPID"}, {2, a}, {70, "0"}});
        body += Dxf({{0, "ENDTAB"}});
    }
    return Section("TABLES", body);
}

// A block definition: its record, base point and flags, its entities, its end.
inline std::string Block(const std::string& name, double x, double y, int flags, const std::string& entities) {
    return Dxf({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, std::to_string(flags)}, {10, N(x)}, {20, N(y)}, {30, "0"},
                {3, name}}) +
           entities + Dxf({{0, "ENDBLK"}, {8, "0"}});
}

// An entity: its type and groups.
inline std::string Entity(const std::string& type, const Pairs& groups) {
    Pairs all{{0, type}};
    all.insert(all.end(), groups.begin(), groups.end());
    return Dxf(all);
}

inline std::string Line(const std::string& layer, double x1, double y1, double x2, double y2, const Pairs& more = {}) {
    Pairs g{{8, layer}, {10, N(x1)}, {20, N(y1)}, {30, "0"}, {11, N(x2)}, {21, N(y2)}, {31, "0"}};
    g.insert(g.end(), more.begin(), more.end());
    return Entity("LINE", g);
}

// The whole drawing.
inline std::string Drawing(const std::string& entities, const std::string& blocks = "",
                           const std::vector<Layer>& layers = {}, bool handles = true,
                           const std::vector<std::string>& applications = {}) {
    return Header(handles) + Tables(layers, applications) + Section("BLOCKS", blocks) + Section("ENTITIES", entities) +
           Dxf({{0, "EOF"}});
}

inline std::string Home(const std::string& name) { return importtest::Home(name); }

// DWGMOD.INI in the data folder, read by every importer made afterwards; empty removes it.
inline void WriteSettings(const std::string& text) {
    const std::filesystem::path path = platform::testing::testHome() / "DWGMOD.INI";
    std::error_code error;
    std::filesystem::remove(path, error);
    if (!text.empty()) importtest::WriteFile(path, text);
}

inline clsVariant Double(double d) {
    clsVariant v(CV_DOUBLE);
    v.Value.Double = d;
    return v;
}
inline clsVariant Byte(std::uint8_t b) {
    clsVariant v(CV_BYTE);
    v.Value.Byte = b;
    return v;
}

struct Option {
    const char* name;
    clsVariant value;
};

// One import of the drawing by a new importer, the sink recording. The importer is made
// after the settings are written.
struct Imported {
    HRESULT result = E_UNEXPECTED;
    std::unique_ptr<importtest::RecordingSink> sink = std::make_unique<importtest::RecordingSink>();
    std::vector<clsDrawnObject*> objects;
    std::vector<importtest::ObjectFields> fields;

    // The rows the sink forwarded to table "Layers" or another, without the feature id.
    std::vector<std::string> Rows(const std::string& table) const {
        std::vector<std::string> out;
        for (const std::string& r : sink->rows)
            if (r.rfind(table + "|", 0) == 0) out.push_back(r.substr(table.size() + 1, r.rfind('|') - table.size() - 1));
        return out;
    }
    // The layer the object was assigned to ("" when none).
    std::string LayerOf(const clsDrawnObject* object) const {
        std::string layer;
        const std::string id = "|" + std::to_string(object->GetID());
        for (const std::string& r : sink->rows) {
            if (r.rfind("Layers|", 0) != 0 || r.size() < id.size() || r.compare(r.size() - id.size(), id.size(), id) != 0)
                continue;
            const std::size_t at = r.find("Name=");
            if (at != std::string::npos) layer = r.substr(at + 5, r.find('\x01', at) - at - 5);
        }
        return layer;
    }
};

inline Imported ImportFile(const std::string& path, const std::vector<Option>& options = {}) {
    Imported out;
    IMapImportFilter* filter = importtest::CreateFilter("DWGMOD");
    EXPECT_NE(filter, nullptr);
    if (!filter) return out;
    for (const Option& o : options) {
        EXPECT_EQ(filter->SetOption(clsNamedValue(o.name, o.value)), S_OK) << o.name;
    }
    out.result = filter->Import(path.c_str(), out.sink->Unknown());
    filter->Release();
    out.objects = out.sink->Objects();
    for (clsDrawnObject* o : out.objects) out.fields.push_back(importtest::Read(o));
    return out;
}

inline Imported ImportText(const std::string& drawing, const std::vector<Option>& options = {},
                           const std::string& name = "drawing.dxf") {
    return ImportFile(importtest::WriteFile(Home(name), drawing), options);
}

inline std::string G(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// An object in a line: its kind and the fields a conversion fills, lengths in drawing units
// (micro-units divided by the default units factor).
inline std::string Describe(clsDrawnObject* object) {
    importtest::ObjectFields f = importtest::Read(object);
    for (auto& [x, y] : f.points) x /= 1e6, y /= 1e6;
    f.radius /= 1e6;
    f.size /= 1e6;
    std::string out;
    const auto points = [&] {
        for (const auto& [x, y] : f.points) out += " (" + G(x) + " " + G(y) + ")";
    };
    if (f.kind == "polyline") {
        out = f.closed ? "polyline closed" : "polyline open";
        points();
    } else if (f.kind == "arc") {
        out = "arc";
        points();
        char radius[40];
        std::snprintf(radius, sizeof radius, "%.3g", f.radius);
        out += std::string(" r=") + radius + " start=" + std::to_string(f.start) + " sweep=" + std::to_string(f.sweep);
    } else if (f.kind == "text") {
        out = "text '" + f.text + "'";
        points();
        out += " h=" + G(f.size) + " a=" + std::to_string(f.angle) + " align=" + std::to_string(f.hAlignment) + "," +
               std::to_string(f.vAlignment);
    } else if (object->IsKindOf(CLASSID_SYMBOL)) {
        auto* symbol = static_cast<clsSymbol*>(object);
        clsDPoint p;
        symbol->GetPoint(0, &p);
        const clsShape* shape = symbol->GetShape();
        out = "symbol '" + std::string(shape ? shape->GetName() : "") + "' (" + G(p.x / 1e6) + " " + G(p.y / 1e6) + ") x" +
              G(symbol->GetScaleX()) + " y" + G(symbol->GetScaleY()) + " a=" + std::to_string(symbol->GetAngle());
    } else {
        out = f.kind;
    }
    return out;
}

// The module registered in the test's store for the whole test.
class DrawingModule : public testing::Test {
protected:
    void SetUp() override {
        GetModuleManager()->RemoveAll();
        ASSERT_EQ(importtest::RegisterModule(DWG_IN_MODULE), S_OK);
        ASSERT_TRUE(document.created);
        WriteSettings("");
    }
    void TearDown() override { GetModuleManager()->RemoveAll(); }

    importtest::TestDocument document;
};

}  // namespace dwgtest
