// The image module as the engine finds it: its registration, its faces, image files of each
// format opened and read by region, a bitmap handed to it and saved, a raster's tiles
// exported to one file, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "modules/imagelib/IMAGELIB.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/imagefile.h"
#include "platform/gdi/tests/gdal_reference.h"
#include "platform/registry/registry.h"
#include "platform/sys/bytes.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

using namespace platform::com;
using platform::gdi::Colour;
using platform::gdi::Dib;
using platform::gdi::ImageFile;
using platform::gdi::ImageWindow;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using platform::testing::testHome;

namespace {

// The test program spells the class id out as text and compares the registry entries with it. The
// ProgID lookups compare against imagelib::CLSID_IMAGELIB instead, so the two spellings have to
// name the same class.
constexpr const char* kClsid = "{68E10D79-2892-4D00-BC71-99C3035E3AC3}";

std::string PathIn(const std::string& name) { return (testHome() / name).string(); }

// ---- bitmaps made and looked at by the tests ----

std::uint32_t IndexAt(const Dib& dib, int x, int y) {
    // y counts image rows from the top whichever way the rows are stored. SameColours depends on
    // this when it compares a top-down bitmap with a bottom-up one at the same y.
    const std::uint8_t* row = dib.row(y);
    switch (dib.header.biBitCount) {
    // The leftmost pixel sits in the highest bit. For x = 10 that is byte 1 shifted right by 7 - 2
    // = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    // Even columns use the high four bits of a byte and odd columns the low four, so x = 2 and x =
    // 3 share byte 1.
    case 4: return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    default: return row[x];
    }
}

Colour ColourAt(const Dib& dib, int x, int y) {
    if (dib.header.biBitCount == 24) {
        // A 24-bit pixel is stored blue, green, red, so the bytes are passed to RGB in reverse.
        const std::uint8_t* p = dib.row(y) + 3 * x;
        return platform::gdi::RGB(p[2], p[1], p[0]);
    }
    // at() throws for an index past the end of the table, so a table that came back too short
    // stops the test instead of giving a stray colour.
    return dib.colours.at(IndexAt(dib, x, y));
}

// A table that tells its entries apart; greys for a grey image, black and white for one bit.
std::vector<Colour> Table(int bits, bool greys) {
    // 24-bit pixels carry their own colour, so the bitmap has no table.
    if (bits == 24) return {};
    if (bits == 1 || greys) return platform::gdi::defaultDibColours(bits);
    std::vector<Colour> table;
    // Entry 0 is made from (11, 5, 255) and entry 1 from (48, 96, 254). The blue part 255 - k
    // differs for each entry up to k = 255, so a wrong index shows as a wrong colour.
    for (int k = 0; k < (1 << bits); ++k) table.push_back(platform::gdi::RGB(k * 37 + 11, k * 91 + 5, 255 - k));
    return table;
}

// value(x, y) is the table index, or 0xRRGGBB for 24 bits.
Dib MakeDib(int width, int height, int bits, const std::vector<Colour>& table,
            const std::function<std::uint32_t(int, int)>& value, bool topDown = false) {
    Dib dib;
    dib.header.biWidth = width;
    // The sign of the height holds the row order: negative means the first stored row is the top
    // one. The height argument itself must be positive, because it also sizes the pixel buffer and
    // bounds the loop below.
    dib.header.biHeight = topDown ? -height : height;
    dib.header.biBitCount = static_cast<std::uint16_t>(bits);
    dib.colours = table;
    // The buffer has to start as zeros because the 1-bit and 4-bit cases below OR their pixels
    // into shared bytes. It is sized before the first call of row(), which points into it.
    dib.bits.assign(platform::gdi::dibRowBytes(width, bits) * static_cast<std::size_t>(height), 0);
    dib.header.biSizeImage = static_cast<std::uint32_t>(dib.bits.size());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = dib.row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bits) {
            // Only the lowest bit of v is used. For x = 10 and v = 1 this sets 0x20 in byte 1, the
            // bit that IndexAt reads back.
            case 1: row[x >> 3] |= static_cast<std::uint8_t>((v & 1u) << (7 - (x & 7))); break;
            // Value 9 becomes 0x90 in byte 1 at x = 2 and 0x09 in the same byte at x = 3.
            case 4: row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? (v & 15u) : (v & 15u) << 4); break;
            case 8: row[x] = static_cast<std::uint8_t>(v); break;
            default:
                // 0x112233 is stored as the bytes 33 22 11, blue first, which ColourAt turns round
                // again.
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
            }
        }
    }
    return dib;
}

// No period along either axis, so a misplaced row or column shows at any depth.
std::uint32_t PatternAt(int bits, int x, int y) {
    // The casts come before the multiplications so that overflow wraps in unsigned arithmetic,
    // which is well defined. The value depends on the depth and the position alone, so a tile cut
    // at (x, top) can be computed pixel by pixel without the whole image.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // The result fits the depth: 0 or 1 for one bit, 0 to 15 for four, 0 to 255 for eight, and
    // 0xRRGGBB for 24.
    return bits == 24 ? h & 0xFFFFFFu : h % (1u << bits);
}

// Two calls with the same arguments give the same bitmap, so a test can build the expected image
// afresh and need not keep the first one.
Dib Pattern(int width, int height, int bits, bool greys = false, bool topDown = false) {
    return MakeDib(width, height, bits, Table(bits, greys), [bits](int x, int y) { return PatternAt(bits, x, y); },
                   topDown);
}

// Every pixel of the two in the same colour.
::testing::AssertionResult SameColours(const Dib& a, const Dib& b) {
    // The sizes are compared first because the loops below use the coordinates of a to read b.
    // Colours are compared and not indices, so files that come back with another depth or table
    // order still match if they look the same.
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure() << a.width() << " x " << a.height() << " against " << b.width() << " x "
                                             << b.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (ColourAt(a, x, y) != ColourAt(b, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                     << ColourAt(a, x, y) << " against " << ColourAt(b, x, y);
    return ::testing::AssertionSuccess();
}

// The packed bitmap a read answered, its block freed.
Dib Taken(ImagePackedDIB& packed) {
    // The Dib keeps its pixels and colours in containers of its own, so the block can be freed
    // once it has been parsed. A block that cannot be parsed is recorded as a failure and is still
    // freed.
    Dib dib;
    std::string error;
    EXPECT_TRUE(platform::gdi::readPackedDib(std::span<const std::uint8_t>(packed.bits, packed.size), dib, &error))
        << error;
    CoTaskMemFree(packed.bits);
    // Clearing the pointer and size keeps a later use of the same variable from reaching the freed
    // block.
    packed = {nullptr, 0};
    return dib;
}

// Copies the raw block for a byte-for-byte comparison. It must be called before Taken, which frees
// the block and empties packed.
std::vector<std::uint8_t> Bytes(const ImagePackedDIB& packed) {
    return std::vector<std::uint8_t>(packed.bits, packed.bits + packed.size);
}

// The extension in the name settles the file format. A failed write is recorded but does not stop
// the test, so the path is returned either way.
std::string Write(const Dib& dib, const std::string& name) {
    const std::string path = PathIn(name);
    std::string error;
    EXPECT_TRUE(platform::gdi::writeImageFile(path, dib, &error)) << error;
    return path;
}

// Reads with the platform's own file reader and not through the module, so a file the module saved
// is checked by separate means. If the open fails, readAll is not tried and an empty bitmap comes
// back.
Dib ReadBack(const std::string& path) {
    ImageFile file;
    Dib dib;
    std::string error;
    EXPECT_TRUE(file.open(path, &error) && file.readAll(dib, &error)) << error;
    return dib;
}

// The window that GDAL cuts by the nearest pixel to a BMP file, read by our own parser.
Dib GdalCut(const std::string& source, const ImageWindow& w) {
    // One file name serves each call, which is fine because the cut is read into memory before the
    // function returns and the next call may overwrite the file.
    const std::string cut = PathIn("gdal-cut.bmp");
    std::vector<std::string> options = gdaltest::windowOptions(w);
    options.insert(options.end(), {"-of", "BMP"});
    EXPECT_TRUE(gdaltest::gdalTranslate(source, cut, options));
    Dib dib;
    std::string error;
    EXPECT_TRUE(platform::gdi::readBmpFile(cut, dib, &error)) << error;
    return dib;
}

// The keys and values below a key, one line each ("path", "path = 'default'",
// "path : name = 'text'"), the module's path shown as <module>.
void ListKey(const Key& key, const std::string& path, const std::string& module, std::set<std::string>& out) {
    // Each key gives one line for itself, even when it holds no values. A default value, the one
    // with an empty name, is added to that line; named values get lines of their own. A key with a
    // default value and a ThreadingModel value therefore gives two lines.
    std::string line = path;
    for (const std::string& name : key.valueNames()) {
        // A value that cannot be read as text is listed as "?", so it still appears in the set and
        // spoils an exact comparison.
        std::string text = key.getString(name).value_or("?");
        if (text == module) text = "<module>";
        if (name.empty()) line = path + " = '" + text + "'";
        else out.insert(path + " : " + name + " = '" + text + "'");
    }
    out.insert(line);
    // The subkey name was just listed by the key itself, so openSub is dereferenced without a
    // check.
    for (const std::string& sub : key.subkeys()) ListKey(*key.openSub(sub), path + "\\" + sub, module, out);
}

std::set<std::string> KeysBelow(const std::string& root, const std::string& module) {
    std::set<std::string> out;
    // A root that does not exist gives an empty set and no error, so its absence shows up in the
    // caller's comparison of sets.
    if (auto key = Key::open(HKEY_LOCAL_MACHINE, root)) ListKey(*key, root, module, out);
    return out;
}

// Answers a raster's request for its tile cache.
void AnswerCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    // For this code the parameter points to the slot that receives the cache, and the context is
    // the cache pointer given to AddHandler. Other notifications pass through untouched.
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

// The module found through the module registry as the engine finds it: listed in a settings
// file, registering itself from its folder, bound as the first module of category "Image".
class Imagelib : public ::testing::Test {
protected:
    // The order matters: the module folder must be in the environment before LoadModules looks for
    // IMAGELIB, and the module must be loaded before BindImageLibrary can find one. A failed
    // ASSERT here keeps the test body from running with empty pointers.
    void SetUp() override {
        platform::sys::setEnv("ORBEL_MODULE_PATH", std::filesystem::path(IMAGELIB_MODULE).parent_path().string());
        const std::string ini = PathIn("modules.ini");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadModules reads it.
        std::ofstream(ini) << "[Modules]\nImage.1=IMAGELIB\n";
        ASSERT_TRUE(GetModuleManager()->LoadModules(ini.c_str()));
        ASSERT_EQ(GetModuleManager()->GetCount(), 1);
        ASSERT_EQ(BindImageLibrary(library_.put(), source_.put(), reader_.put()), ImageBinding::Bound);
    }
    // The three faces are released while the module is still loaded and listed, because their
    // release runs code inside the module. Only then are the manager's records and the environment
    // variable cleared for the next test.
    void TearDown() override {
        reader_.reset();
        source_.reset();
        library_.reset();
        GetModuleManager()->RemoveAll();
        platform::sys::unsetEnv("ORBEL_MODULE_PATH");
    }

    // An empty vector stands for a GetInfo that did not succeed, which lets a test tell "nothing
    // held" from ten numbers. For an open image of 37 x 23 the tests expect 37, 23, 0, 0, 37, 23,
    // 0, 0, 37, 23.
    std::vector<std::int32_t> Info() {
        ImageInfo info{};
        if (library_->GetInfo(&info) != S_OK) return {};
        return std::vector<std::int32_t>(info.field, info.field + 10);
    }
    // The packed block lives only until this function returns, so the reads and saves that follow
    // work only if the module has kept a copy of its own.
    HRESULT Hand(const Dib& dib) {
        const std::vector<std::uint8_t> packed = platform::gdi::packedDib(dib);
        return reader_->SetImage(packed.data(), static_cast<std::uint32_t>(packed.size()));
    }
    // Splits one window into the two structures of the interface. The sign of outHeight is passed
    // on: negative asks for rows from the top, positive for rows from the bottom.
    HRESULT Read(const ImageWindow& w, ImagePackedDIB* out) {
        const ImageRegion region{w.left, w.top, w.right, w.bottom};
        const ImageOutputSize size{w.outWidth, w.outHeight};
        return reader_->ReadRegion(&region, &size, out);
    }

    // The three pointers work on one shared image: what reader_ is handed or source_ opens is
    // described by library_, read through reader_ and saved through source_.
    Ptr<IImageLibrary> library_;
    Ptr<IImageSource> source_;
    Ptr<IImageRegionReader> reader_;
};

// A raster of the image cut into full-resolution tiles of tw x th (row 0 the bottom band,
// the top row shorter), listed out of order after a half-resolution tile the export leaves
// alone. A tile of the position given as (column, row) may be left out.
class TiledRaster {
public:
    // cut(x, top, w, h) must return the pixels of that rectangle with top counted from the upper
    // edge, although tile rows are numbered from the bottom. The default of (-1, -1) matches no
    // tile, so none is left out.
    TiledRaster(const std::function<Dib(int, int, int, int)>& cut, int width, int height, int tw, int th,
                std::pair<int, int> without = {-1, -1})
        : raster_(std::make_unique<clsRaster>(1, 0, nullptr, "source.png")) {
        raster_->SetImageSize(width, height);
        raster_->SetTileSize(tw, th);
        raster_->AddHandler(&cache_, &AnswerCache);
        // Both counts round up so that a partly filled column or row gets its tile. An image of 11
        // x 7 in tiles of 4 x 3 has 3 columns and 3 rows.
        const int columns = (width + tw - 1) / tw;
        const int rows = (height + th - 1) / th;
        std::int16_t index = 0;
        // This tile covers up to 2tw x 2th pixels and takes index 0 at scale 2. Being first in the
        // list and of another size, it would upset an export that did not look at the scale.
        Add(cut(0, 0, std::min(2 * tw, width), std::min(2 * th, height)), 0, 0, 2, index++);
        for (int r = rows - 1; r >= 0; --r)
            for (int k = 0; k < columns; ++k) {
                // The starting column shifts with the row: with three columns, row 2 is added as
                // 2, 0, 1, row 1 as 1, 2, 0 and row 0 as 0, 1, 2. An export that trusted list
                // order would put tiles in the wrong place.
                const int c = (k + r) % columns;
                if (std::pair(c, r) == without) continue;
                const int x = c * tw;
                // Turns a row counted from the bottom into a distance from the top. With height 7
                // and th 3, rows 0, 1 and 2 start at 4, 1 and 0 and are 3, 3 and 1 pixels high;
                // without the max, row 2 would start at -2.
                const int top = std::max(0, height - (r + 1) * th);
                Add(cut(x, top, std::min(tw, width - x), std::min(th, height - r * th)), c, r, 1, index++);
            }
    }
    // The tile gets its pixels before the raster sees it. Tests also call this after construction
    // to add a tile that does not belong.
    void Add(const Dib& pixels, int column, int row, int scale, std::int16_t index) {
        auto* tile = new clsRasterTile(pixels.width(), pixels.height(), static_cast<std::int16_t>(column),
                                       static_cast<std::int16_t>(row), scale, raster_->GetRasterNumber(), index);
        EXPECT_EQ(tile->Attach(platform::gdi::packedDib(pixels)), 0);
        raster_->AddTile(tile);
    }
    clsRaster& raster() { return *raster_; }

private:
    // Declared before raster_ so that it is destroyed after it: the raster was given a pointer to
    // this cache through AnswerCache and must not outlive it.
    clsRasterTileCache cache_{nullptr};
    std::unique_ptr<clsRaster> raster_;
};

}  // namespace

TEST(ImagelibRegistration, WritesItsClassModuleAndCategoryKeys) {
    // This test does without the fixture and calls the module's entry points itself, so the keys
    // it finds come from DllRegisterServer and not from the module manager.
    platform::sys::NativeLibrary* module = ModuleLoader::load(IMAGELIB_MODULE);
    ASSERT_NE(module, nullptr);
    // The registered path is compared as text, so the expected one has to be in canonical form for
    // ListKey to replace it with <module>.
    const std::string path = std::filesystem::weakly_canonical(IMAGELIB_MODULE).string();
    auto entry = [&](const char* name) {
        auto function = module->function<HRESULT (*)()>(name);
        // An entry point that is not exported counts as E_FAIL, so the checks report it instead of
        // calling a null pointer.
        return function ? function() : E_FAIL;
    };
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    const std::string c = std::string("SOFTWARE\\Classes\\CLSID\\") + kClsid;
    const std::string p = "SOFTWARE\\Classes\\IMAGELIB";
    std::set<std::string> classes;
    for (const std::string& root : {c, p, p + ".1"}) {
        auto more = KeysBelow(root, path);
        classes.insert(more.begin(), more.end());
    }
    // The sets must be equal, so a key or value too many fails just as one too few does.
    EXPECT_THAT(classes, ::testing::ContainerEq(std::set<std::string>{
                             p + ".1 = 'IMAGELIB Class'",
                             p + ".1\\CLSID = '" + kClsid + "'",
                             p + " = 'IMAGELIB Class'",
                             p + "\\CLSID = '" + kClsid + "'",
                             p + "\\CurVer = 'IMAGELIB.1'",
                             c + " = 'IMAGELIB Class'",
                             c + "\\ProgID = 'IMAGELIB.1'",
                             c + "\\VersionIndependentProgID = 'IMAGELIB'",
                             c + "\\InprocServer32 = '<module>'",
                             c + "\\InprocServer32 : ThreadingModel = 'Apartment'",
                         }));
    const std::string m = "SOFTWARE\\Orbel";
    EXPECT_THAT(KeysBelow(m, path), ::testing::ContainerEq(std::set<std::string>{
                                        m,
                                        m + "\\Modules",
                                        m + "\\Modules\\IMAGELIB",
                                        m + "\\Modules\\IMAGELIB : IMAGELIB = '" + kClsid + "'",
                                        m + "\\Categories",
                                        m + "\\Categories\\Image",
                                        m + "\\Categories\\Image : IMAGELIB = '" + kClsid + "'",
                                    }));
    for (const char* progid : {"IMAGELIB", "IMAGELIB.1"}) {
        CLSID clsid{};
        EXPECT_EQ(Runtime::clsid_from_progid(progid, clsid), S_OK);
        EXPECT_EQ(clsid, imagelib::CLSID_IMAGELIB) << progid;
        Ptr<IImageModule> made;
        EXPECT_EQ(Runtime::create_by_progid(progid, nullptr, IID_IImageModule, made.put_void()), S_OK) << progid;
        EXPECT_TRUE(made) << progid;
    }

    // Unregistering takes the class and module keys away; the product's keys stay.
    ASSERT_EQ(entry("DllUnregisterServer"), S_OK);
    // The keys were listed under SOFTWARE\Classes of the local machine and are looked up here
    // through HKEY_CLASSES_ROOT, which shows the same classes.
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "IMAGELIB"));
    EXPECT_THAT(KeysBelow(m, path),
                ::testing::ContainerEq(std::set<std::string>{m, m + "\\Modules", m + "\\Categories"}));
}

TEST_F(Imagelib, AnswersTheInterfacesOfTheContract) {
    clsModule* record = nullptr;
    // The category is written in small letters here and as "Image" elsewhere, so this also checks
    // that the lookup ignores case.
    ASSERT_TRUE(GetModuleManager()->FindModule("image", &record));
    EXPECT_EQ(record->GetClassName(), "IMAGELIB");
    Ptr<IImageModule> module;
    ASSERT_EQ(record->CreateInstance(IID_IImageModule, module.put_void()), S_OK);
    Ptr<IImageExport> exporter = Ptr<IImageExport>::query(module.get(), IID_IImageExport);
    ASSERT_TRUE(exporter);
    // COM identity: asking any face of one object for IUnknown must give the same pointer, so
    // equal pointers prove that both faces belong to one object.
    EXPECT_EQ(static_cast<void*>(Ptr<IUnknown>::query(exporter.get(), IID_IUnknown).get()),
              static_cast<void*>(Ptr<IUnknown>::query(module.get(), IID_IUnknown).get()));
    EXPECT_FALSE(Ptr<IUnknown>::query(module.get(), IID_IImageSource));

    // The library object is its IImageLibrary face and answers the other two.
    IUnknown* object = nullptr;
    ASSERT_EQ(module->CreateImageLibrary(&object), S_OK);
    // The raw pointer is stored without a further AddRef, so this Ptr takes over the reference
    // that CreateImageLibrary gave out and releases it at the end. The cast holds only because the
    // returned IUnknown is the IImageLibrary face.
    Ptr<IImageLibrary> library;
    *library.put() = static_cast<IImageLibrary*>(object);
    EXPECT_EQ(static_cast<void*>(Ptr<IUnknown>::query(object, IID_IUnknown).get()), static_cast<void*>(object));
    for (const IID* iid : {&IID_IImageSource, &IID_IImageRegionReader}) {
        Ptr<IUnknown> face = Ptr<IUnknown>::query(object, *iid);
        ASSERT_TRUE(face);
        EXPECT_EQ(static_cast<void*>(Ptr<IUnknown>::query(face.get(), IID_IUnknown).get()), static_cast<void*>(object));
    }
    EXPECT_FALSE(Ptr<IUnknown>::query(object, IID_IImageModule));
    EXPECT_FALSE(Ptr<IUnknown>::query(object, IID_IImageExport));
    EXPECT_EQ(module->CreateImageLibrary(nullptr), E_POINTER);
}

TEST_F(Imagelib, OpensEachFormatAndReadsItsWindowsAsTheFileReaderDoes) {
    struct Case {
        const char* name;
        int bits;
        bool greys;
        // JPEG changes pixels, so its cases are compared with the file reader's bytes alone. The
        // lossless formats are also compared with the source and with GDAL's cut.
        bool lossless;
    };
    const Case cases[] = {
        {"b1.bmp", 1, false, true},  {"b4.bmp", 4, false, true},   {"b8.bmp", 8, false, true},
        {"b24.bmp", 24, false, true}, {"p1.png", 1, false, true},  {"p8.png", 8, false, true},
        {"g8.png", 8, true, true},    {"p24.png", 24, false, true}, {"t1.tif", 1, false, true},
        {"t8.tif", 8, false, true},   {"t24.tif", 24, false, true}, {"g8.jpg", 8, true, false},
        {"c24.jpg", 24, false, false},
    };
    const int W = 37, H = 23;
    // Right and bottom are exclusive. The last window is therefore the single corner pixel at (36,
    // 22) of a 37 x 23 image.
    const ImageWindow windows[] = {
        {3, 2, 30, 20, 27, -18},  // full size, rows from the top
        {0, 0, W, H, 13, -7},     // scaled down
        {5, 4, 12, 9, 20, 11},    // scaled up, rows from the bottom
        {W - 1, H - 1, W, H, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib source = Pattern(W, H, c.bits, c.greys);
        const std::string path = Write(source, c.name);

        // A name with a suffix stands for the file without it.
        ImageSize size{};
        ASSERT_EQ(source_->GetImageSize((path + ",2").c_str(), &size), S_OK);
        EXPECT_EQ(size.width, W);
        EXPECT_EQ(size.height, H);
        const ImageOpenRecord record{{7, 8, 9, 10}, 1};  // its values mean nothing here
        ASSERT_EQ(source_->Open((path + ",2").c_str(), &record), S_OK);
        EXPECT_EQ(Info(), (std::vector<std::int32_t>{W, H, 0, 0, W, H, 0, 0, W, H}));

        ImageFile file;
        ASSERT_TRUE(file.open(path));
        ImagePackedDIB packed{};
        // The output size is required, while a null region, as in the next read, stands for the
        // whole image.
        ASSERT_EQ(reader_->ReadRegion(nullptr, nullptr, &packed), E_POINTER);
        const ImageOutputSize whole{W, -H};
        ASSERT_EQ(reader_->ReadRegion(nullptr, &whole, &packed), S_OK);
        Dib expected;
        ASSERT_TRUE(file.readRegion({0, 0, W, H, W, -H}, expected));
        // The whole block is compared, header and table included, so the module has to answer
        // exactly what the file reader packs. Taken comes after this because it frees the block.
        EXPECT_EQ(Bytes(packed), platform::gdi::packedDib(expected));
        const Dib all = Taken(packed);
        if (c.lossless) {
            EXPECT_TRUE(SameColours(all, source));
        }

        for (const ImageWindow& w : windows) {
            SCOPED_TRACE(testing::Message() << w.left << "," << w.top << "," << w.right << "," << w.bottom << " to "
                                            << w.outWidth << " x " << w.outHeight);
            ASSERT_EQ(Read(w, &packed), S_OK);
            ASSERT_TRUE(file.readRegion(w, expected));
            EXPECT_EQ(Bytes(packed), platform::gdi::packedDib(expected));
            const Dib got = Taken(packed);
            EXPECT_EQ(got.topDown(), w.outHeight < 0);
            if (c.lossless) {
                EXPECT_TRUE(SameColours(got, GdalCut(path, w)));
            }
        }
    }
}

TEST_F(Imagelib, HandedBitmapIsCutByTheNearestPixelAndSaved) {
    struct Case {
        int bits;
        bool topDown;
    };
    // Both row orders are tried, because the module must find the same image row whether the
    // handed bitmap stores its top or its bottom row first.
    const Case cases[] = {{1, false}, {4, true}, {8, false}, {8, true}, {24, false}, {24, true}};
    const int W = 29, H = 17;
    const ImageWindow windows[] = {
        {0, 0, W, H, W, -H}, {2, 3, 27, 15, 25, 12}, {1, 1, 28, 16, 9, -5}, {4, 6, 7, 8, 31, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits" << (c.topDown ? ", top-down" : ""));
        const Dib source = Pattern(W, H, c.bits, false, c.topDown);
        ASSERT_EQ(Hand(source), S_OK);
        EXPECT_EQ(Info(), (std::vector<std::int32_t>{W, H, 0, 0, W, H, 0, 0, W, H}));
        for (const ImageWindow& w : windows) {
            SCOPED_TRACE(testing::Message() << w.left << "," << w.top << " to " << w.outWidth << " x " << w.outHeight);
            ImagePackedDIB packed{};
            ASSERT_EQ(Read(w, &packed), S_OK);
            const Dib got = Taken(packed);
            EXPECT_EQ(got.header.biBitCount, c.bits);
            EXPECT_EQ(got.colours, source.colours);
            EXPECT_EQ(got.topDown(), w.outHeight < 0);
            const int outH = std::abs(w.outHeight);
            ASSERT_EQ(got.width(), w.outWidth);
            ASSERT_EQ(got.height(), outH);
            for (int j = 0; j < outH; ++j)
                for (int i = 0; i < w.outWidth; ++i) {
                    // The window's size is the source span. In the third window 27 columns go to
                    // 9, so one output column stands for three; in the second 25 go to 25 and the
                    // pixels are copied one to one; in the last 3 columns are stretched to 31.
                    const int x = platform::gdi::nearestSourcePixel(w.left, w.right - w.left, w.outWidth, i);
                    const int y = platform::gdi::nearestSourcePixel(w.top, w.bottom - w.top, outH, j);
                    ASSERT_EQ(ColourAt(got, i, j), ColourAt(source, x, y)) << "(" << i << ", " << j << ")";
                }
        }

        // Saved by the name's extension and read back the same.
        for (const char* ext : {".bmp", ".png", ".tif"}) {
            // The name holds the depth but not the row order, so the second 8-bit or 24-bit case
            // saves over the file of the first and reads back its own.
            const std::string path = PathIn("saved" + std::to_string(c.bits) + ext);
            ASSERT_EQ(source_->SaveImage(path.c_str()), S_OK) << ext;
            EXPECT_TRUE(SameColours(ReadBack(path), source)) << ext;
        }
        const std::string jpeg = PathIn("saved.jpg");
        ASSERT_EQ(source_->SaveImage(jpeg.c_str()), S_OK);
        // JPEG does not keep exact colours, so only the size is checked.
        int w = 0, h = 0;
        EXPECT_TRUE(platform::gdi::imageFileSize(jpeg, &w, &h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
    }
}

// A handed bitmap whose colour count is smaller than its table is saved with every colour:
// the file counts the whole table it holds.
TEST_F(Imagelib, HandedBitmapWithAShortColourCountKeepsItsColours) {
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const Dib source = Pattern(13, 7, bits);
        std::vector<std::uint8_t> packed = platform::gdi::packedDib(source);
        // Offset 32 is biClrUsed in the 40-byte header. Only the count changes: at 8 bits all 256
        // entries, 1024 bytes, still lie between the header and the pixels.
        platform::sys::putLE32(packed.data() + 32, 1);
        ASSERT_EQ(reader_->SetImage(packed.data(), static_cast<std::uint32_t>(packed.size())), S_OK);
        const std::string path = PathIn("short" + std::to_string(bits) + ".bmp");
        ASSERT_EQ(source_->SaveImage(path.c_str()), S_OK);
        const Dib back = ReadBack(path);
        EXPECT_EQ(back.colours, source.colours);
        EXPECT_TRUE(SameColours(back, source));
    }
}

TEST_F(Imagelib, ExportsTheFullResolutionTilesAsOneImage) {
    struct Case {
        int bits;
        const char* ext;
    };
    // At one bit a tile four pixels wide begins in the middle of a byte, as column 1 does at x =
    // 4, so its rows cannot simply be copied in as whole bytes.
    const Case cases[] = {{1, ".png"}, {1, ".tif"}, {8, ".bmp"}, {8, ".tif"}, {24, ".png"}, {24, ".tif"}};
    const int W = 11, H = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits to " << c.ext);
        const std::vector<Colour> table = Table(c.bits, false);
        // Shifting the pattern by (x, top) makes each tile the matching part of Pattern(W, H,
        // bits), which is what the exported file is compared with.
        const auto cut = [&](int x, int top, int w, int h) {
            return MakeDib(w, h, c.bits, table, [&](int i, int j) { return PatternAt(c.bits, x + i, top + j); });
        };
        TiledRaster tiled(cut, W, H, 4, 3);
        const std::string path = PathIn(std::string("export") + std::to_string(c.bits) + c.ext);
        ASSERT_EQ(tiled.raster().Export(path), 0);
        EXPECT_TRUE(SameColours(ReadBack(path), Pattern(W, H, c.bits)));
        // An export must give back each lock it takes, on the half-resolution tile as well as on
        // those it used.
        for (clsRasterTile* tile : tiled.raster().GetTileList()) EXPECT_EQ(tile->GetLockCount(), 0);
    }

    // Called directly, with no export running, the first tile gives the depth and table.
    const auto grey = [](int x, int top, int w, int h) {
        // The grey table differs from the one used above, so the file matches only if its table
        // was taken from these tiles.
        return MakeDib(w, h, 8, Table(8, true), [&](int i, int j) { return PatternAt(8, x + i, top + j); });
    };
    TiledRaster tiled(grey, 9, 9, 3, 3);
    clsModule* record = nullptr;
    ASSERT_TRUE(GetModuleManager()->FindModule("Image", &record));
    Ptr<IImageExport> exporter;
    ASSERT_EQ(record->CreateInstance(IID_IImageExport, exporter.put_void()), S_OK);
    const std::string path = PathIn("direct.png");
    ASSERT_EQ(exporter->Export(path.c_str(), &tiled.raster()), S_OK);
    EXPECT_TRUE(SameColours(ReadBack(path), Pattern(9, 9, 8, true)));
    EXPECT_EQ(exporter->Export(nullptr, &tiled.raster()), E_POINTER);
    EXPECT_EQ(exporter->Export(path.c_str(), nullptr), E_POINTER);
}

TEST_F(Imagelib, ExportRefusesRastersThatDoNotMakeOneImage) {
    const auto cut = [](int x, int top, int w, int h) {
        return MakeDib(w, h, 8, Table(8, false), [&](int i, int j) { return PatternAt(8, x + i, top + j); });
    };
    // spoil changes a complete raster after it is built, while without leaves a tile out as it is
    // built. Apart from that one fault the raster would export.
    struct Case {
        const char* what;
        const char* name;
        std::function<void(TiledRaster&)> spoil;
        std::pair<int, int> without = {-1, -1};
    };
    const Case cases[] = {
        {"an unknown extension", "out.xyz", [](TiledRaster&) {}},
        {"a tile missing", "out.png", [](TiledRaster&) {}, {1, 2}},
        {"a tile of the wrong size", "out.png",
         [&](TiledRaster& t) {
             // Entry 0 is the half-resolution tile, so entry 1 is the first full-resolution one:
             // column 2 of row 2, 3 x 1 pixels, which gets a 2 x 2 bitmap instead.
             clsRasterTile* tile = t.raster().GetTileList()[1];
             tile->Free();
             EXPECT_EQ(tile->Attach(platform::gdi::packedDib(cut(0, 0, 2, 2))), 0);
         }},
        {"a tile outside the grid", "out.png", [&](TiledRaster& t) { t.Add(cut(0, 0, 4, 3), 3, 0, 1, 99); }},
        {"a tile of another depth", "out.png",
         [](TiledRaster& t) {
             clsRasterTile* tile = t.raster().GetTileList()[2];
             // The tile's own size is kept, so the depth is the only thing wrong with it. It is
             // read before Free drops the old pixels.
             const int w = tile->GetWidth(), h = tile->GetHeight();
             tile->Free();
             EXPECT_EQ(tile->Attach(platform::gdi::packedDib(Pattern(w, h, 24))), 0);
         }},
        // Over the module's limit: refused before any pixel is gathered.
        {"an image too large", "out.png", [](TiledRaster& t) { t.raster().SetImageSize(70000, 66000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiledRaster tiled(cut, 11, 7, 4, 3, c.without);
        c.spoil(tiled);
        const std::string path = PathIn(c.name);
        EXPECT_EQ(tiled.raster().Export(path), -1);
        // A refused export must leave no file. Several cases share out.png, so one left behind
        // would also show up in the cases after it.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(Imagelib, RefusesWhatCannotBeReadAndKeepsWhatItHeld) {
    // Nothing open yet.
    ImagePackedDIB packed{reinterpret_cast<std::uint8_t*>(1), 5};
    const ImageOutputSize one{1, -1};
    EXPECT_EQ(Info(), std::vector<std::int32_t>{});
    EXPECT_EQ(reader_->ReadRegion(nullptr, &one, &packed), E_FAIL);
    // packed began with pointer 1 and size 5, values that are never followed or freed, so finding
    // null and 0 proves that a failed read clears its output.
    EXPECT_EQ(packed.bits, nullptr);
    EXPECT_EQ(packed.size, 0u);
    EXPECT_EQ(source_->SaveImage(PathIn("nothing.png").c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(PathIn("nothing.png")));

    // Files that are no image, and one cut short: refused when opened, or when read.
    std::ofstream(PathIn("text.png")) << "not an image at all";
    // A directory with an image's name exists but cannot be opened as a file. It serves again
    // further down as a save target that cannot be written.
    std::filesystem::create_directory(PathIn("folder.png"));
    const std::string good = Write(Pattern(6, 4, 8), "good.bmp");
    std::filesystem::copy_file(good, PathIn("short.bmp"));
    // A BMP file ends with its pixels, so the header stays whole and only pixel data is lost.
    std::filesystem::resize_file(PathIn("short.bmp"), std::filesystem::file_size(good) - 10);
    ImageSize size{};
    for (const char* name : {"missing.png", "text.png", "folder.png"}) {
        SCOPED_TRACE(name);
        const std::string path = PathIn(name);
        EXPECT_EQ(source_->GetImageSize(path.c_str(), &size), E_FAIL);
        EXPECT_EQ(source_->Open(path.c_str(), nullptr), E_FAIL);
    }
    // The result is not checked because a file cut short may be refused here or only when it is
    // read. In both cases the read that follows has to fail.
    source_->Open(PathIn("short.bmp").c_str(), nullptr);
    EXPECT_EQ(reader_->ReadRegion(nullptr, &one, &packed), E_FAIL);
    EXPECT_EQ(packed.bits, nullptr);
    library_->Close();
    EXPECT_EQ(source_->Open(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(source_->GetImageSize(good.c_str(), nullptr), E_POINTER);
    EXPECT_EQ(library_->GetInfo(nullptr), E_POINTER);

    // Windows that leave the image or ask for no pixels; a failed open keeps the file open.
    ASSERT_EQ(source_->Open(good.c_str(), nullptr), S_OK);
    // The failed open must not drop good.bmp. The windows below are judged against its 6 x 4
    // pixels, and with nothing open they would give E_FAIL instead of E_INVALIDARG.
    EXPECT_EQ(source_->Open(PathIn("missing.png").c_str(), nullptr), E_FAIL);
    // In order: the window passes the left, right and bottom edge, then has no width, then its top
    // below its bottom; the output has a zero or negative width, no height, a height of INT_MIN,
    // whose positive value does not fit an int, and at last far more pixels than can be allotted.
    const ImageWindow bad[] = {
        {-1, 0, 6, 4, 6, -4},      {0, 0, 7, 4, 6, -4},         {0, 0, 6, 5, 6, -4},
        {3, 0, 3, 4, 1, -4},       {0, 2, 6, 1, 6, -1},         {0, 0, 6, 4, 0, -4},
        {0, 0, 6, 4, -6, -4},      {0, 0, 6, 4, 6, 0},          {0, 0, 6, 4, 6, INT_MIN},
        {0, 0, 6, 4, INT_MAX, -INT_MAX},
    };
    for (const ImageWindow& w : bad) {
        SCOPED_TRACE(testing::Message() << w.left << "," << w.top << "," << w.right << "," << w.bottom << " to "
                                        << w.outWidth << " x " << w.outHeight);
        // The pointer is set again for each window, since the read before it has already cleared
        // it.
        packed = {reinterpret_cast<std::uint8_t*>(1), 5};
        EXPECT_EQ(Read(w, &packed), E_INVALIDARG);
        EXPECT_EQ(packed.bits, nullptr);
    }
    EXPECT_EQ(reader_->ReadRegion(nullptr, &one, nullptr), E_POINTER);

    // Forged bitmaps are refused and leave the open file in place.
    std::vector<std::uint8_t> header = platform::gdi::packedDib(Pattern(6, 4, 8));
    // Keeps the 40-byte header and the 256 table entries of four bytes each, and none of the
    // pixels.
    std::vector<std::uint8_t> huge(header.begin(), header.begin() + 40 + 1024);
    // Bytes 4 and 8 begin the width and the height, low byte first, so both become 0x7F7F, or
    // 32639.
    huge[4] = huge[5] = huge[8] = huge[9] = 0x7F;  // claims far more rows than it holds
    std::vector<std::uint8_t> oddDepth = header;
    // Byte 14 is the low byte of biBitCount, and three bits per pixel is not a bitmap depth.
    oddDepth[14] = 3;
    std::vector<std::uint8_t> garbage(64, 0xAB);
    for (const std::vector<std::uint8_t>* forged : {&huge, &oddDepth, &garbage}) {
        EXPECT_EQ(reader_->SetImage(forged->data(), static_cast<std::uint32_t>(forged->size())), E_INVALIDARG);
        // The numbers of good.bmp must still be there: SetImage has to check the whole block
        // before it lets go of the image it holds.
        EXPECT_EQ(Info(), (std::vector<std::int32_t>{6, 4, 0, 0, 6, 4, 0, 0, 6, 4}));
    }
    // The header is valid but the stated size ends right after it, so neither the table nor the
    // pixels are within the block.
    EXPECT_EQ(reader_->SetImage(header.data(), 40), E_INVALIDARG);
    EXPECT_EQ(reader_->SetImage(nullptr, 100), E_POINTER);

    // A handed bitmap takes the file's place, and an open file the bitmap's.
    ASSERT_EQ(Hand(Pattern(3, 2, 24)), S_OK);
    EXPECT_EQ(Info(), (std::vector<std::int32_t>{3, 2, 0, 0, 3, 2, 0, 0, 3, 2}));
    // An extension that names no format is a bad argument, while a proper name that cannot be
    // written, such as the folder's, is a plain failure.
    EXPECT_EQ(source_->SaveImage(PathIn("out.xyz").c_str()), E_INVALIDARG);
    EXPECT_EQ(source_->SaveImage(PathIn("folder.png").c_str()), E_FAIL);
    EXPECT_EQ(source_->SaveImage(nullptr), E_POINTER);
    ASSERT_EQ(source_->Open(good.c_str(), nullptr), S_OK);
    EXPECT_EQ(Info(), (std::vector<std::int32_t>{6, 4, 0, 0, 6, 4, 0, 0, 6, 4}));
    EXPECT_EQ(library_->Close(), S_OK);
    // After Close the library is back where the test began, with no image to describe.
    EXPECT_EQ(Info(), std::vector<std::int32_t>{});
}
