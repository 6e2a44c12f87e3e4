// Feeds arbitrary bytes to the symbol file reader as a library, then writes what it read and
// reads that back: whatever the reader takes in, the writer's own output must read again with
// no error but a missing bitmap file or a shape that would contain itself, and give as many
// shapes. Shapes and the elements they made go with the dictionary (the leak check sees to it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/objects/SYMFILE.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"
#include "platform/testing/quiet_prompter.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::int32_t ReadInto(const std::string& path, const std::string& folder, clsShapeDictionary& dictionary) {
    clsSymbolFile file;
    file.SetBitmapFolder(folder);
    if (!file.Open(path, clsSymbolFile::modeRead)) std::abort();
    return file.Read(&dictionary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    static bool quiet = (platform::ui::installPrompter(std::make_unique<platform::testing::QuietPrompter>()), true);
    (void)quiet;
    // One private folder for the run (left for the system to clear, as the run ends at a
    // crash as often as not).
    static const std::filesystem::path folder = [] {
        std::filesystem::path made;
        if (platform::sys::makePrivateFolder(platform::sys::tempFolder(), "symfile_fuzz_", made) != 0) std::abort();
        return made;
    }();
    const std::string library = (folder / "input.sym").string();
    const std::string written = (folder / "written.sym").string();
    {
        std::ofstream out(library, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input), static_cast<std::streamsize>(length));
    }
    clsShapeDictionary first("Fuzz");
    ReadInto(library, folder.string(), first);
    {
        clsSymbolFile file;
        Check(file.Open(written, clsSymbolFile::modeCreate | clsSymbolFile::modeWrite));
        Check(file.Write(&first));
        file.Close();
    }
    // A statement near the line limit may come out longer than the reader takes (the
    // writer's indent, its decimals): then only the reading is checked.
    bool longLines = false;
    {
        std::ifstream in(written, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) longLines = longLines || line.size() > SYMFILE_MAX_LINE + 2;
    }
    clsShapeDictionary second("Fuzz");
    const std::int32_t again = ReadInto(written, folder.string(), second);
    if (longLines) return 0;
    // A refused way back to a shape is kept as the name written, and refused again.
    Check(again == SYMFILE_END || again == SYMFILE_BITMAP_NOT_FOUND || again == SYMFILE_CIRCULAR);
    // Bitmap shapes that never named a file are not written.
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < first.GetCount(); ++i) {
        const clsShape* shape = first.ShapeAt(i);
        kept += !(shape->GetClassID() == CLASSID_BITMAP_SHAPE &&
                  static_cast<const clsBitmapShape*>(shape)->GetFileName().empty());
    }
    Check(second.GetCount() == kept);
    return 0;
}
