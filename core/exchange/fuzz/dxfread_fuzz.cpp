// Feeds arbitrary bytes as a DXF file to the engine's DXF reader, reading into an area of a
// document in memory, with blocks exploded and not, arcs true and approximated. Beyond memory
// errors it checks that every feature announced is one the reader made, of the area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/DXFR.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"
#include "platform/testing/quiet_prompter.h"

namespace {

struct Announced {
    std::vector<clsDrawnObject*> features;
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == IMPORT_NOTIFY_NEW_FEATURE)
            static_cast<Announced*>(context)->features.push_back(static_cast<clsNewFeatureNotice*>(parameter)->feature);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    // One private folder for the run (left for the system to clear, as the run ends at a
    // crash as often as not).
    static const std::string path = [] {
        platform::ui::installPrompter(std::make_unique<platform::testing::QuietPrompter>());
        std::filesystem::path folder;
        if (platform::sys::makePrivateFolder(platform::sys::tempFolder(), "dxfread_fuzz_", folder) != 0) std::abort();
        return (folder / "drawing.dxf").string();
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input), static_cast<std::streamsize>(length));
    }
    static clsCoreDoc doc;
    for (const bool explode : {false, true}) {
        doc.SetExplodeDXFBlocks(explode);
        doc.SetUseTrueArcs(!explode);
        auto* area = new clsArea("drawing.dxf", 0x00010001, false);
        {
            clsDXFReader reader(true, 1e6);
            Announced announced;
            reader.AddHandler(&announced, &Announced::Callback);
            if (reader.Open(path.c_str(), 0, nullptr) == 0) (void)reader.Read(&doc, area);
            const clsList* created = reader.GetCreatedFeatures();
            if (static_cast<std::size_t>(created->GetCount()) != announced.features.size()) std::abort();
            for (std::int32_t i = 0; i < created->GetCount(); ++i) {
                clsDrawnObject* f = nullptr;
                created->GetAt(i, &f);
                if (f != announced.features[static_cast<std::size_t>(i)] || f->GetAreaID() != area->GetAreaID())
                    std::abort();
            }
            reader.RemoveHandler(&announced);
        }
        area->Release();
    }
    return 0;
}
