// Feeds arbitrary bytes to the NTF reader as a transfer file: it names the file, imports it
// into an area of a document, then reads it once more for gazetteer rows. Every feature the
// import made is left to the reader to destroy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/document/COREDOC.h"
#include "core/exchange/NTFREAD.h"
#include "core/objects/AREA.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"
#include "platform/testing/quiet_prompter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    // One private folder for the run (left for the system to clear, as the run ends at a
    // crash as often as not).
    static const std::string path = [] {
        platform::ui::installPrompter(std::make_unique<platform::testing::QuietPrompter>());
        std::filesystem::path folder;
        if (platform::sys::makePrivateFolder(platform::sys::tempFolder(), "ntfread_fuzz_", folder) != 0) std::abort();
        return (folder / "transfer.ntf").string();
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input), static_cast<std::streamsize>(length));
    }
    static clsCoreDoc doc;
    auto* area = new clsArea("transfer.ntf", 0x00010001, false);
    {
        clsNTFReader reader;
        if (reader.OpenWithProgress(path.c_str(), 0) == 0) {
            (void)reader.ReadSectionReference();
            (void)reader.ReadIntoArea(&doc, area);
        }
    }
    {
        clsNTFReader reader;
        if (reader.Open(path.c_str(), 0) == 0) (void)reader.ReadText(&doc);
    }
    area->Release();
    return 0;
}
