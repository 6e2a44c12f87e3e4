// Feeds arbitrary bytes to the feature record reader as a content stream (after the header
// and version, which every input gets). The first four bytes choose the class of the
// records among those with a layout; records are read one after another until one fails.
// Every object handed out is written back as a record and freed once the content file is
// closed, since the reconnection pass at closing still reaches the objects read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/storage/TVXFILE.h"
#include "platform/sys/memfile.h"
#include "platform/testing/quiet_prompter.h"

namespace {

using platform::sys::MemoryFile;

using Quiet = platform::testing::QuietPrompter;

constexpr std::int32_t CLASSES[] = {CLASSID_POLYLINE,    CLASSID_CIRCULAR_ARC, CLASSID_SYMBOL,
                                    CLASSID_NT_POLYGON,  CLASSID_TEXT,         CLASSID_ANNOTATION,
                                    CLASSID_RASTER,      CLASSID_DIMENSION,    CLASSID_NETWORK_DIMENSION_BASE,
                                    CLASSID_NETWORK_DIMENSION};
constexpr int MAX_RECORDS = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    static bool once = [] {
        platform::ui::installPrompter(std::make_unique<Quiet>());
        return true;
    }();
    (void)once;
    if (length < 4) return 0;
    std::uint32_t choice = 0;
    std::memcpy(&choice, input, 4);
    const std::int32_t classID = CLASSES[choice % std::size(CLASSES)];

    MemoryFile stream;
    stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
    stream.data.push_back(static_cast<std::uint8_t>(TVX_VERSION & 0xFF));
    stream.data.push_back(static_cast<std::uint8_t>(TVX_VERSION >> 8));
    stream.data.insert(stream.data.end(), input + 4, input + length);

    std::vector<clsDrawnObject*> objects;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        if (!file) std::abort();
        for (int i = 0; i < MAX_RECORDS; ++i) {
            clsDrawnObject* object = nullptr;
            const bool ok = file->ReadFeature(7, classID, &object);
            if (object) objects.push_back(object);
            if (!ok) break;
        }
        MemoryFile sink;
        std::unique_ptr<clsTvxFile> out = clsTvxFile::Create(&sink);
        for (clsDrawnObject* object : objects) out->WriteFeature(object);
    }
    for (clsDrawnObject* object : objects) delete object;
    return 0;
}
