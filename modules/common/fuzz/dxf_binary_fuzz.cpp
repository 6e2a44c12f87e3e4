// Reads arbitrary bytes as a binary DXF drawing: first pair by pair through the binary
// group-code reader, then through the toolkit's whole walk (tables, every block with its
// BLOCK entity and entities, the entity list with its extended data). Beyond memory errors it
// checks that every walk ends and that progress stays within 0..100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "modules/common/DWGKIT.h"

using namespace dwgkit;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Walk(std::int16_t handle, const DrawingInfo& info) {
    TableRecord record;
    EntityHeader header;
    EntityData data;
    ExtendedItem item;
    StartLayers(handle);
    while (NextLayer(handle, &record) != 0) {
    }
    StartApplicationNames(handle);
    while (NextApplicationName(handle, &record) != 0) {
    }
    StartBlocks(handle);
    for (std::int32_t i = 0; i < info.blocks; ++i) {
        Check(NextBlock(handle, &record) != 0);
        NextEntity(handle, &header, &data);
        StartBlockEntities(handle);
        while (NextEntity(handle, &header, &data) != 0)
            if (header.type == ENTITY_ENDBLK) break;
        EndBlockEntities(handle);
    }
    Check(NextBlock(handle, &record) == 0);
    StartEntities(handle);
    while (NextEntity(handle, &header, &data) != 0) {
        const std::int16_t progress = EntityProgress(handle);
        Check(progress >= 0 && progress <= 100);
        if (StartExtendedData(handle) != 0)
            while (NextExtendedData(handle, &item) != 0) {
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(clsBinaryGroupReader::SENTINEL);
    bytes.append(reinterpret_cast<const char*>(data), size);

    clsBinaryGroupReader reader(std::make_shared<const std::string>(bytes));
    GroupPair pair;
    std::uint64_t last = 0;
    while (reader.Next(pair)) {
        // Every pair moves on, so the walk ends.
        Check(reader.Mark().offset > last);
        last = reader.Mark().offset;
        Check(pair.text.size() <= 2 * MAX_VALUE_LENGTH);
    }

    const DrawingInfo* table = nullptr;
    Check(Initialise(4, 4096, 1, 4096, &table) != 0);
    EnableDWGReader();
    EnableDXFReader();
    HeaderRecord header;
    const std::int16_t handle = OpenDrawingBytes(std::move(bytes), &header);
    if (handle != 0) {
        Walk(handle, table[handle]);
        CloseDrawing(handle);
    }
    ShutDown();
    return 0;
}
