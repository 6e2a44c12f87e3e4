// Feeds arbitrary bytes to the TIFF reader through a file, as the program meets them. Beyond
// memory errors it checks that whatever is read holds together: a window comes back at the
// size and depth asked for with the file's table, and writing a window out as TIFF and
// reading that back gives the same bitmap.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi/imagefile.h"

namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;

void Check(bool condition) {
    if (!condition) std::abort();
}

// The files the bytes go through, made once and removed at the end.
struct Scratch {
    fs::path input;
    fs::path output;
    Scratch() {
        std::string name = (fs::temp_directory_path() / "tiff_fuzz_XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        Check(fd >= 0);
        ::close(fd);
        input = name;
        output = name + ".tif";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove(input, ec);
        fs::remove(output, ec);
    }
};

bool isTiff(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return false;
    return (data[0] == 'I' && data[1] == 'I' && data[3] == 0 && (data[2] == 42 || data[2] == 43)) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43));
}

void CheckWindow(gdi::ImageFile& file, const gdi::ImageWindow& window, bool roundTrip, const fs::path& output) {
    gdi::Dib dib;
    if (!file.readRegion(window, dib)) return;
    const gdi::ImageFileInfo& info = file.info();
    Check(gdi::validDib(dib));
    Check(dib.width() == window.outWidth && dib.header.biHeight == window.outHeight);
    Check(dib.header.biBitCount == info.bitCount && dib.colours == info.colours);
    if (!roundTrip) return;
    Check(gdi::writeImageFile(output, dib));
    gdi::ImageFile again;
    gdi::Dib back;
    Check(again.open(output));
    Check(again.readRegion({0, 0, dib.width(), dib.height(), dib.width(), dib.header.biHeight}, back));
    Check(back == dib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!isTiff(data, size)) return 0;
    static Scratch scratch;
    {
        std::ofstream out(scratch.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(out.good());
    }
    gdi::ImageFile file;
    if (!file.open(scratch.input)) return 0;
    const int w = file.info().width;
    const int h = file.info().height;
    Check(w > 0 && h > 0);
    // The top-left corner at full size, the whole image shrunk, the far corner enlarged.
    const int cw = std::min(w, 64);
    const int ch = std::min(h, 64);
    CheckWindow(file, {0, 0, cw, ch, cw, -ch}, false, scratch.output);
    CheckWindow(file, {0, 0, w, h, std::min(w, 48), std::min(h, 32)}, true, scratch.output);
    CheckWindow(file, {w - 1, h - 1, w, h, 3, -3}, false, scratch.output);
    return 0;
}
