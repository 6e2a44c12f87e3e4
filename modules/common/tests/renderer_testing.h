// The renderer modules' test harness: a renderer module and the structured file reader
// registered in the test's store and made by program ID, style files written by the test,
// render objects (render_object.h), and a recording device context whose drawing calls come
// back as lines of text (pens, points, texts, frames).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/view/RENDERER_EXT.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_record.h"
#include "platform/sys/library.h"
#include "modules/common/tests/render_object.h"
#include "platform/testing/testing.h"

namespace rendertest {

namespace com = platform::com;
namespace gdi = platform::gdi;

inline HRESULT ModuleEntry(const std::string& module, const char* name) {
    platform::sys::NativeLibrary* library = com::ModuleLoader::load(module);
    if (!library) return E_FAIL;
    auto entry = library->function<HRESULT (*)()>(name);
    return entry ? entry() : E_FAIL;
}
inline HRESULT RegisterModule(const std::string& module) { return ModuleEntry(module, "DllRegisterServer"); }
inline HRESULT UnregisterModule(const std::string& module) { return ModuleEntry(module, "DllUnregisterServer"); }

// A renderer made by program ID through the registry; null when it cannot be made.
inline com::Ptr<IExternalRenderer> MakeRenderer(const std::string& progID) {
    const std::u16string wide(progID.begin(), progID.end());
    CLSID clsid{};
    if (FAILED(com::CLSIDFromProgID(wide.c_str(), &clsid))) return {};
    void* made = nullptr;
    if (FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, IID_IExternalRenderer, &made)))
        return {};
    return com::Ptr<IExternalRenderer>::adopt(static_cast<IExternalRenderer*>(made));
}

// A style file of the test's home folder.
inline std::string WriteStyles(const std::string& name, const std::string& text) {
    const std::filesystem::path path = platform::testing::testHome() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

inline HRESULT Load(IExternalRenderer* renderer, const std::string& path, std::int32_t first = 0,
                    std::int32_t* count = nullptr) {
    std::int32_t ignored = 1001;
    return renderer->LoadStyles(com::BStr::from_utf8(path).get(), first, count ? count : &ignored);
}

inline clsRenderLogFont ArialFont(std::int32_t height = -16, std::int32_t escapement = 0) {
    clsRenderLogFont font;
    font.lfHeight = height;
    font.lfEscapement = escapement;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Arial");
    return font;
}

inline std::string Hex(gdi::Colour c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return text;
}

// A recording device context: what was drawn on it, one line a call.
//   "pen <width> <colour>" (before the lines it draws) (a style other than solid adds " style <n>", a geometric pen " geometric")
//   "polyline x,y x,y ...", "line x,y x,y" (from the current position), "frame l,t,r,b <colour>",
//   "text x,y '<text>' <text colour> on <background> <opaque|transparent> align <n>
//    [esc <tenths>] [box l,t,r,b]"
class Recording {
public:
    Recording() : dc_(gdi::CreateEnhMetaFile(nullptr, nullptr, "")) {}
    ~Recording() {
        if (dc_) gdi::CloseEnhMetaFile(std::move(dc_));
    }
    std::intptr_t handle() const { return dc_ ? dc_->handle() : 0; }
    gdi::DeviceContext& dc() { return *dc_; }

    // Ends the recording; its calls.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        const gdi::Handle h = gdi::CloseEnhMetaFile(std::move(dc_));
        const gdi::Metafile* metafile = gdi::metafileOf(h);
        if (!metafile || !metafile->records_) return out;
        std::int32_t curX = 0, curY = 0, textColour = 0, bkColour = 0xFFFFFF, bkMode = 2, align = 0;
        std::int32_t escapement = 0;
        for (const gdi::MetaRecord& r : *metafile->records_) {
            const auto& v = r.v;
            switch (r.op) {
            case gdi::MetaOp::State:
                curX = v[gdi::kCurX];
                curY = v[gdi::kCurY];
                textColour = v[gdi::kTextColour];
                bkColour = v[gdi::kBkColour];
                bkMode = v[gdi::kBkMode];
                align = v[gdi::kTextAlign];
                break;
            case gdi::MetaOp::Pen: {
                const auto* pen = static_cast<const gdi::PenObject*>(r.object.get());
                std::string line = "pen " + std::to_string(pen->width) + " " + Hex(pen->colour);
                if (pen->style() != gdi::PS_SOLID) line += " style " + std::to_string(pen->style());
                if (pen->geometric()) line += " geometric";
                out.push_back(line);
                break;
            }
            case gdi::MetaOp::Font: {
                const auto* font = static_cast<const gdi::FontObject*>(r.object.get());
                escapement = font->logFont().lfEscapement;
                break;
            }
            case gdi::MetaOp::Polyline: {
                std::string line = "polyline";
                for (std::size_t i = 1; i + 1 < v.size(); i += 2)
                    line += " " + std::to_string(v[i]) + "," + std::to_string(v[i + 1]);
                out.push_back(line);
                break;
            }
            case gdi::MetaOp::LineTo:
                out.push_back("line " + std::to_string(curX) + "," + std::to_string(curY) + " " + std::to_string(v[0]) +
                              "," + std::to_string(v[1]));
                curX = v[0];
                curY = v[1];
                break;
            case gdi::MetaOp::FrameRect: {
                const auto* brush = static_cast<const gdi::BrushObject*>(r.object.get());
                out.push_back("frame " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) +
                              "," + std::to_string(v[3]) + " " + Hex(brush->colour));
                break;
            }
            case gdi::MetaOp::ExtTextOut: {
                std::string line = "text " + std::to_string(v[0]) + "," + std::to_string(v[1]) + " '" + r.text + "' " +
                                   Hex(textColour) + " on " + Hex(bkColour) + (bkMode == gdi::OPAQUE ? " opaque" : " transparent") +
                                   " align " + std::to_string(align);
                if (escapement) line += " esc " + std::to_string(escapement);
                if (v[3])
                    line += " box " + std::to_string(v[4]) + "," + std::to_string(v[5]) + "," + std::to_string(v[6]) + "," +
                            std::to_string(v[7]);
                out.push_back(line);
                break;
            }
            default: break;
            }
        }
        gdi::DeleteEnhMetaFile(h);
        // A pen matters only where it draws a line.
        std::vector<std::string> drawn;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const bool pen = out[i].rfind("pen ", 0) == 0;
            const bool draws = i + 1 < out.size() && (out[i + 1].rfind("line ", 0) == 0 || out[i + 1].rfind("polyline ", 0) == 0);
            if (!pen || draws) drawn.push_back(out[i]);
        }
        return drawn;
    }

private:
    std::unique_ptr<gdi::DeviceContext> dc_;
};

}  // namespace rendertest
