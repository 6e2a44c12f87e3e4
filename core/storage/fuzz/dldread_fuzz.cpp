// Feeds arbitrary bytes to the catalogue reader as a catalogue file and as a raster list:
// every entity is found, its tiles are read once, again after a restart, and their options
// written; then the same bytes are read as a raster list. Each call reads at least one
// line, so every loop ends with the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/storage/DLDREAD.h"
#include "orbel/COREVAR.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"

namespace {

void ReadTiles(clsDLDReader& reader) {
    while (reader.NextTile() == DLD_OK) {
        clsNamedValueArray values;
        reader.WriteTileOptions(values);
        (void)reader.GetTileFilePath();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    // One private folder for the run (left for the system to clear, as the run ends at a
    // crash as often as not).
    static const std::string path = [] {
        std::filesystem::path folder;
        if (platform::sys::makePrivateFolder(platform::sys::tempFolder(), "dldread_fuzz_", folder) != 0) std::abort();
        return (folder / "catalogue.dld").string();
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input), static_cast<std::streamsize>(length));
    }
    {
        clsDLDCatalogueReader reader;
        if (reader.Open(path, 0)) {
            std::int32_t status = reader.FirstEntity();
            while (status == DLD_OK) {
                ReadTiles(reader);
                if (reader.IsInEntity() && reader.RestartEntity() == DLD_OK) ReadTiles(reader);
                status = reader.NextEntity();
            }
            (void)reader.FindEntity("First", false);
            (void)reader.FindEntityOfKind(DLD_ENTITY_ICF, false);
        }
    }
    {
        clsRasterListReader reader;
        if (reader.Open(path, 0)) ReadTiles(reader);
    }
    return 0;
}
