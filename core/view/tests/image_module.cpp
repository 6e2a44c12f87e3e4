// A component module for the image-file and raster tests, built as a plug-in that uses the
// engine's own library (so it reads the export header the engine holds).
#include <cstring>
#include <fstream>

#include "core/storage/RASTER.h"
#include "core/view/IMAGEIO.h"
#include "core/view/tests/image_module.h"
#include "platform/com/factory.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;
using image_test::Log;

// One record for the whole loaded module: every object writes to it, and tests read and change it
// through the pointer from test_image_log(), failReads and exportAnswer included.
Log g_log;


// One object answers for three interfaces and shares one reference count among them. It starts
// with a count of 0, so whoever creates it must call AddRef before handing it out.
class Library final : public IImageLibrary, public IImageSource, public IImageRegionReader {
public:
    explicit Library(ModuleState& module) : lock_(module) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IUnknown is reached through three bases, so one of them is picked; COM identity needs
        // the same pointer for each such request.
        if (iid == IID_IUnknown) *out = static_cast<IImageLibrary*>(this);
        else if (iid == IID_IImageSource) *out = static_cast<IImageSource*>(this);
        else if (iid == IID_IImageRegionReader) *out = static_cast<IImageRegionReader*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // The count is copied first because the member is gone once the object has deleted itself.
        ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Close() override {
        open_ = false;
        return S_OK;
    }
    // Answers only after a successful Open. The size is written twice, to fields 0 and 1 and to
    // fields 4 and 5, the window of the open goes to fields 6 to 9, and the rest stays 0.
    HRESULT GetInfo(ImageInfo* info) override {
        if (!open_) return E_FAIL;
        std::memset(info, 0, sizeof *info);
        info->field[0] = info->field[4] = width_;
        info->field[1] = info->field[5] = height_;
        for (int i = 0; i < 4; ++i) info->field[6 + i] = window_[i];
        return S_OK;
    }
    // Reads the file itself, so the size can be had without an Open.
    HRESULT GetImageSize(const char* fileName, ImageSize* size) override {
        std::int32_t w = 0, h = 0;
        if (!ReadSize(fileName, &w, &h)) return E_FAIL;
        size->width = w;
        size->height = h;
        return S_OK;
    }
    HRESULT Open(const char* fileName, const ImageOpenRecord* record) override {
        // Counted and recorded before the file is read, so a failed open shows in the record too.
        ++g_log.opens;
        for (int i = 0; i < 5; ++i) g_log.lastOpenRecord[i] = !record ? 0 : i < 4 ? record->value[i] : record->one;
        if (!ReadSize(fileName, &width_, &height_)) return E_FAIL;
        for (int i = 0; i < 4; ++i) window_[i] = record ? record->value[i] : 0;
        open_ = true;
        return S_OK;
    }
    HRESULT SaveImage(const char*) override { return E_NOTIMPL; }
    HRESULT SetImage(const std::uint8_t*, std::uint32_t) override { return E_NOTIMPL; }
    // Fills a packed DIB with synthetic pixels. The request is recorded before it is checked, so a
    // test also sees what was refused. The output is cleared before the later failures, and on
    // success the caller owns the bits and frees them with CoTaskMemFree.
    HRESULT ReadRegion(const ImageRegion* region, const ImageOutputSize* size, ImagePackedDIB* dib) override {
        ++g_log.regionReads;
        if (!dib || !size) return E_POINTER;
        dib->bits = nullptr;
        dib->size = 0;
        // A null region reads the whole image.
        const ImageRegion whole{0, 0, width_, height_};
        if (!region) region = &whole;
        g_log.lastRegion[0] = region->left;
        g_log.lastRegion[1] = region->top;
        g_log.lastRegion[2] = region->right;
        g_log.lastRegion[3] = region->bottom;
        g_log.lastSize[0] = size->width;
        g_log.lastSize[1] = size->height;
        if (!open_ || g_log.failReads) return E_FAIL;
        // A negative height is valid, as it asks for top-down rows; a height of 0, a width of 0 or
        // less, and an empty or overhanging region are not.
        if (region->left < 0 || region->top < 0 || region->right > width_ || region->bottom > height_ ||
            region->right <= region->left || region->bottom <= region->top || size->width <= 0 || size->height == 0)
            return E_INVALIDARG;
        const std::int32_t w = size->width;
        const std::int32_t h = size->height < 0 ? -size->height : size->height;
        // DIB rows are padded to a multiple of 4 bytes: 250 pixels take 750 bytes and are stored
        // in 752.
        const std::uint32_t row = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
        const std::uint32_t bytes = 40 + row * static_cast<std::uint32_t>(h);
        auto* p = static_cast<std::uint8_t*>(CoTaskMemAlloc(bytes));
        std::memset(p, 0, bytes);
        // Writes the low n bytes of v, lowest first, as a DIB header needs whatever the byte order
        // of the machine; 24 in two bytes becomes 18 00 in hex.
        auto put = [&](std::uint32_t at, std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put(0, 40, 4);
        put(4, static_cast<std::uint32_t>(w), 4);
        // Top-down rows when they were asked for from the top, as the contract has it.
        const bool topDown = size->height < 0;
        put(8, static_cast<std::uint32_t>(topDown ? -h : h), 4);
        put(12, 1, 2);
        put(14, 24, 2);
        // Image pixels per output pixel. Positions are cut to whole pixels, not averaged: 1000
        // columns shown in 250 give 4, so output column 1 takes image column 4.
        const double sx = double(region->right - region->left) / w;
        const double sy = double(region->bottom - region->top) / h;
        // For rows 300 to 500 at height -200, stored row 0 is image row 300; at height 200 it is
        // row 499.
        for (std::int32_t j = 0; j < h; ++j) {
            // Stored row j is row j from the top, else row h - 1 - j.
            const std::int32_t y = region->top + static_cast<std::int32_t>((topDown ? j : h - 1 - j) * sy);
            for (std::int32_t i = 0; i < w; ++i) {
                const std::int32_t x = region->left + static_cast<std::int32_t>(i * sx);
                std::uint8_t* px = p + 40 + row * static_cast<std::uint32_t>(j) + 3 * static_cast<std::uint32_t>(i);
                px[0] = image_test::BlueAt(x);
                px[1] = image_test::GreenAt(y);
                px[2] = 0x80;
            }
        }
        dib->bits = p;
        dib->size = bytes;
        return S_OK;
    }

private:
    // Cuts the name at the first comma, so "image.txt,1" opens image.txt; without a comma the
    // whole name is used. Fails unless the file holds two numbers above 0.
    static bool ReadSize(const char* fileName, std::int32_t* w, std::int32_t* h) {
        std::string name = fileName ? fileName : "";
        name = name.substr(0, name.find(','));
        std::ifstream in(name);
        return static_cast<bool>(in >> *w >> *h) && *w > 0 && *h > 0;
    }

    ModuleLock lock_;
    ULONG count_ = 0;
    bool open_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t window_[4] = {0, 0, 0, 0};
};

// Keeps a reference to the module state besides its own lock, because the libraries it makes need
// that state for theirs.
class ImageModule final : public IImageModule, public IImageExport {
public:
    explicit ImageModule(ModuleState& module) : module_(module), lock_(module) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IImageModule) *out = static_cast<IImageModule*>(this);
        else if (iid == IID_IImageExport) *out = static_cast<IImageExport*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT CreateImageLibrary(IUnknown** library) override {
        auto* made = new Library(module_);
        // The caller's reference: a single Release from the caller deletes the library.
        made->AddRef();
        *library = static_cast<IImageLibrary*>(made);
        return S_OK;
    }
    // The raster is kept as a bare address, to be compared and not used. The header bytes are
    // copied, so they can still be read after the call; a null header is recorded as empty bytes.
    HRESULT Export(const char* fileName, clsRaster* raster) override {
        ++g_log.exports;
        g_log.exportFile = fileName ? fileName : "";
        g_log.exportRaster = raster;
        const std::vector<std::uint8_t>* header = GetRasterExportHeader();
        g_log.exportHeader = header ? *header : std::vector<std::uint8_t>{};
        return g_log.exportAnswer;
    }

private:
    ModuleState& module_;
    ModuleLock lock_;
    ULONG count_ = 0;
};

// Refuses everything but IUnknown, so it can be created but not used as an image module.
class Blank final : public IUnknown {
public:
    explicit Blank(ModuleState& module) : lock_(module) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

private:
    ModuleLock lock_;
    ULONG count_ = 0;
};

// The outer object is ignored. The new object is handed over with one reference, which belongs to
// the caller.
HRESULT makeImage(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IImageModule*>(new ImageModule(module));
    (*object)->AddRef();
    return S_OK;
}

HRESULT makeBlank(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = new Blank(module);
    (*object)->AddRef();
    return S_OK;
}

// The class ID is repeated here as text and must match CLSID_TestImage in the header, or the class
// is registered under an ID that no test asks for. NoRemove keeps the shared CLSID key when the
// module is unregistered.
constexpr const char* kImageScript = R"(
HKCR
{
    NoRemove CLSID
    {
        ForceRemove {6C1F2A01-3B4D-4E5F-8A9B-0C1D2E3F4051} = s 'Test Image'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
)";

// This ID must match CLSID_TestBlank in the same way.
constexpr const char* kBlankScript = R"(
HKCR
{
    NoRemove CLSID
    {
        ForceRemove {6C1F2A02-3B4D-4E5F-8A9B-0C1D2E3F4051} = s 'Test Blank'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
)";

const ModuleClass classes[] = {
    {image_test::CLSID_TestImage, &makeImage, false, kImageScript},
    {image_test::CLSID_TestBlank, &makeBlank, false, kBlankScript},
};

ModuleState state{classes};

}  // namespace

// The standard entry points, the class-object request counted.
PLATFORM_MODULE_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    // Counted before the lookup, so requests for unknown classes are included.
    ++g_log.classObjectRequests;
    return state.get_class_object(clsid, iid, out);
}
PLATFORM_MODULE_ENTRY HRESULT DllCanUnloadNow() { return state.can_unload_now(); }
PLATFORM_MODULE_ENTRY HRESULT DllRegisterServer() { return state.register_server(); }
PLATFORM_MODULE_ENTRY HRESULT DllUnregisterServer() { return state.unregister_server(); }

// The pointer leads into the module's own data and is valid only while the module stays loaded.
PLATFORM_MODULE_ENTRY image_test::Log* test_image_log() { return &g_log; }
PLATFORM_MODULE_ENTRY long test_image_locks() { return state.locks(); }
