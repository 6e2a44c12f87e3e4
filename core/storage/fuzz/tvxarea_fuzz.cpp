// Feeds arbitrary bytes to the area-list reader as a content stream (after the header and
// version, which every input gets). A handler answers the notice of areas without an ID, as
// the data sets owning area lists do. Every area read is written back and then freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/objects/AREA.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/memfile.h"
#include "platform/testing/quiet_prompter.h"

namespace {

using platform::sys::MemoryFile;

using Quiet = platform::testing::QuietPrompter;

void GiveID(std::int32_t code, void* data, void*, void*, bool*) {
    if (code == TVX_NOTICE_AREA_WITHOUT_ID) static_cast<clsAreaNotice*>(data)->areaID = 9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    static bool once = [] {
        platform::ui::installPrompter(std::make_unique<Quiet>());
        return true;
    }();
    (void)once;

    MemoryFile stream;
    stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
    stream.data.push_back(static_cast<std::uint8_t>(TVX_VERSION & 0xFF));
    stream.data.push_back(static_cast<std::uint8_t>(TVX_VERSION >> 8));
    stream.data.insert(stream.data.end(), input, input + length);

    clsList areas(sizeof(clsArea*), nullptr);
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        if (!file) std::abort();
        file->AddHandler(&GiveID, &areas);
        file->ReadAreas(&areas);
        file->RemoveHandler(&areas);
        MemoryFile sink;
        std::unique_ptr<clsTvxFile> out = clsTvxFile::Create(&sink);
        out->WriteAreas(&areas);
    }
    for (std::int32_t i = 0; i < areas.GetCount(); ++i) {
        clsArea* area = nullptr;
        areas.GetAt(i, &area);
        delete area;
    }
    return 0;
}
