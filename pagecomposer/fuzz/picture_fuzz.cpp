// Feeds arbitrary bytes to a picture as a file: they are written to a temporary file, read
// by the metafile image (whatever its header claims) and, when they load, played into a
// small memory context in each scaling mode.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pagecomposer/PICTURE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace gdi = platform::gdi;
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("picture_fuzz." + std::to_string(reinterpret_cast<std::uintptr_t>(&file)));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    pagecomposer::clsMetafileImage image;
    if (image.LoadFromFile(file.string())) {
        auto dc = gdi::DeviceContext::memory();
        const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(nullptr, 32, 32);
        const gdi::Handle old = dc->SelectObject(bitmap);
        const gdi::RectL box{2, 2, 30, 30};
        for (std::int32_t mode : {pagecomposer::smClip, pagecomposer::smIsotropic, pagecomposer::smAnisotropic})
            image.PlayInto(*dc, box, mode);
        if (image.GetBits().empty()) __builtin_trap();
        dc->SelectObject(old);
        dc.reset();
        gdi::DeleteObject(bitmap);
    }
    return 0;
}
