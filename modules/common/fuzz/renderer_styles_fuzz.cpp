// Reads arbitrary bytes as a style file of both renderers, then draws a polyline and a text
// with every style either loaded. Beyond memory errors it checks that every load and draw ends
// and that the default style stays under the key 0 whatever the file held.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "modules/common/RENDERKIT.h"
#include "modules/common/tests/render_object.h"
#include "modules/stdrender/SERSTYLE.h"
#include "modules/survstyles/OSSTYLE.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/sys/sys.h"

namespace {

namespace com = platform::com;
namespace gdi = platform::gdi;

// The reader straight from the structread module's class object, without the registry.
structread::IStructuredFileReader* NewReader() {
    using GetClassObject = HRESULT (*)(com::REFCLSID, com::REFIID, void**);
    // Loaded once and kept for the whole process; later calls only ask for a new factory and
    // reader.
    static auto* module = com::ModuleLoader::load(STRUCTREAD_MODULE);
    auto get = module ? module->function<GetClassObject>("DllGetClassObject") : nullptr;
    com::Ptr<com::IClassFactory> factory;
    void* reader = nullptr;
    // A missing module or class aborts at once, since otherwise the target would run on without
    // reading any input.
    if (!get || FAILED(get(structread::CLSID_StructuredFileReader, com::IID_IClassFactory, factory.put_void())) ||
        FAILED(factory->CreateInstance(nullptr, structread::IID_IStructuredFileReader, &reader)))
        std::abort();
    return static_cast<structread::IStructuredFileReader*>(reader);
}

void LoadAndDraw(renderkit::clsRendererCore& renderer, const std::string& path, gdi::DeviceContext& dc) {
    // The result is ignored because a refused file is an ordinary outcome here; the default style
    // must be there either way.
    renderer.DoLoadStyles(com::BStr::from_utf8(path).get(), 0, nullptr);
    renderkit::clsStyleCollection& styles = renderer.GetStyles();
    if (!styles.Find(0)) std::abort();
    // As x, y pairs the line runs 2,2 to 60,10 to 30,60 and back to 2,2, inside the 64 by 64
    // bitmap.
    auto line = com::make_object<rendertest::RenderObject>(std::vector<std::int32_t>{2, 2, 60, 10, 30, 60, 2, 2}, true);
    auto text = com::make_object<rendertest::RenderObject>("Fuzz", 30, 30, clsRenderLogFont{});
    renderer.DoDC(dc.handle());
    // The line object serves as the transform too. It is taken back at the end, while the line
    // still exists, because the renderer outlives this function.
    renderer.DoTransform(line.get());
    clsRenderAttributes attributes;
    attributes.lineThickness = 1;
    for (std::int32_t i = 0; i < styles.GetCount(); ++i) {
        std::int32_t id = 0;
        styles.At(i)->get_StyleID(&id);
        // The default style sits under key 0 but reports -1. Key 0 is four zero bytes and so sorts
        // first, which is why only position 0 needs the correction.
        if (i == 0 && id == -1) id = 0;
        // Each style gets both objects, so the drawing member that does not fit is exercised as
        // well.
        renderer.DoDraw(line.get(), id, &attributes);
        renderer.DoDraw(text.get(), id, &attributes);
    }
    renderer.DoTransform(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process ID in the name keeps fuzzing processes running side by side from overwriting
    // each other's input.
    static const std::string path =
        (platform::sys::tempFolder() / ("renderer_styles_fuzz_" + std::to_string(getpid()) + ".cfg")).string();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // renderer opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    renderkit::SetReaderMaker(&NewReader);
    static auto dc = gdi::DeviceContext::memory();
    // Runs once, after the device context above is made; the bitmap then stays selected for every
    // later input.
    static const gdi::Handle bitmap = [] {
        const gdi::Handle made = gdi::CreateCompatibleBitmap(nullptr, 64, 64);
        dc->SelectObject(made);
        return made;
    }();
    (void)bitmap;
    {
        // Both renderers are built afresh for each input, so no style carries over from one input
        // to the next.
        renderkit::clsRendererCore standard(new stdrender::clsThickLineStyle, &stdrender::ReadStyleSection, false);
        LoadAndDraw(standard, path, *dc);
    }
    {
        renderkit::clsRendererCore other(new survstyles::clsMultiPeckStyle, &survstyles::ReadStyleSection, true);
        LoadAndDraw(other, path, *dc);
    }
    return 0;
}
