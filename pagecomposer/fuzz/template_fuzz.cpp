// Feeds arbitrary bytes as a plot template file: they are written to a file, read through
// the structured file reader and the template reader into a page, a grid and a list of
// graphics, and written back. Beyond memory errors it checks that whatever the writer makes
// of them reads again, to as many graphics.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "modules/structread/STRUCTREAD.h"
#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/TEMRW.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/sys/memfile.h"
#include "platform/sys/sys.h"

namespace {

// A structured file reader straight from the module's class object, without the registry.
platform::com::Ptr<structread::IStructuredFileReader> NewReader() {
    using GetClassObject = HRESULT (*)(platform::com::REFCLSID, platform::com::REFIID, void**);
    static auto* module = platform::com::ModuleLoader::load(STRUCTREAD_MODULE);
    auto get = module ? module->function<GetClassObject>("DllGetClassObject") : nullptr;
    platform::com::Ptr<platform::com::IClassFactory> factory;
    platform::com::Ptr<structread::IStructuredFileReader> reader;
    if (!get ||
        FAILED(get(structread::CLSID_StructuredFileReader, platform::com::IID_IClassFactory, factory.put_void())) ||
        FAILED(factory->CreateInstance(nullptr, structread::IID_IStructuredFileReader, reader.put_void())))
        std::abort();
    return reader;
}

void WriteFile(const std::string& path, const char* bytes, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes, static_cast<std::streamsize>(size));
}

// Reads the file into the three; whether the read succeeded.
bool Read(const std::string& path, pagecomposer::clsPage& page, pagecomposer::clsPlotGrid& grid,
          pagecomposer::clsGraphicList& graphics) {
    auto reader = NewReader();
    if (FAILED(reader->Open(path.c_str()))) std::abort();
    const bool ok = pagecomposer::clsTemplateReader(reader.get()).Read(&page, &grid, &graphics);
    reader->Close();
    return ok;
}

std::string Write(const pagecomposer::clsPage& page, const pagecomposer::clsPlotGrid& grid,
                  const pagecomposer::clsGraphicList& graphics) {
    platform::sys::MemoryFile out;
    if (!pagecomposer::clsTemplateWriter(out).Write(page, grid, graphics)) std::abort();
    return out.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (platform::sys::tempFolder() / ("template_fuzz_" + std::to_string(getpid()) + ".lpt")).string();
    WriteFile(path, reinterpret_cast<const char*>(data), size);

    pagecomposer::clsPage page;
    pagecomposer::clsPlotGrid grid;
    pagecomposer::clsGraphicList graphics;
    graphics.SetOwnsGraphics(true);
    Read(path, page, grid, graphics);
    const std::string written = Write(page, grid, graphics);

    // What the writer wrote is a sound file, whatever the input was.
    WriteFile(path, written.data(), written.size());
    pagecomposer::clsPage page2;
    pagecomposer::clsPlotGrid grid2;
    pagecomposer::clsGraphicList graphics2;
    graphics2.SetOwnsGraphics(true);
    if (!Read(path, page2, grid2, graphics2)) std::abort();
    if (graphics2.GetCount() != graphics.GetCount()) std::abort();
    return 0;
}
