// Image files tiled by the engine through our image module: a real bitmap file cut into
// every scale set, the windows each tile shows, the progress, the raster handed on with
// the document's display properties, lazy tiles drawn equal to eager ones, and the
// failures before and while binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/storage/RASTER.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "modules/imagelib/IMAGELIB.h"
#include "orbel/COREVAR.h"
#include "platform/com/loader.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/imagefile.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"

// Named, not anonymous: the file shares a unity batch with the module's own tests.
namespace imageio_tiles {

using platform::gdi::Dib;
using stgtest::QuietReports;

constexpr std::int32_t WIDTH = 1000;
constexpr std::int32_t HEIGHT = 500;

// The fixture's pixel at (x, y), y from the top, as blue, green, red: no two pixels alike.
void PixelOf(std::int32_t x, std::int32_t y, std::uint8_t bgr[3]) {
    bgr[0] = static_cast<std::uint8_t>(x);
    bgr[1] = static_cast<std::uint8_t>(y);
    bgr[2] = static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 4);
}

// A 24-bit file of the fixture's pixels in the format of the name, written by the platform's
// writer.
std::string WriteFixture(const std::string& name) {
    Dib dib;
    dib.header.biWidth = WIDTH;
    dib.header.biHeight = HEIGHT;
    dib.header.biBitCount = 24;
    dib.bits.assign(platform::gdi::dibRowBytes(WIDTH, 24) * HEIGHT, 0);
    for (std::int32_t y = 0; y < HEIGHT; ++y)
        for (std::int32_t x = 0; x < WIDTH; ++x) PixelOf(x, y, dib.row(y) + 3 * x);
    const std::string path = stgtest::PathIn(name);
    std::string error;
    EXPECT_TRUE(platform::gdi::writeImageFile(path, dib, &error)) << error;
    return path;
}

// The tile shows the window [left, right) x [top, bottom) of the fixture (rows from the
// top) at its own size, each pixel the nearest of the window.
void ExpectTileShows(const clsRasterTile* tile, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom) {
    Dib dib;
    std::string error;
    ASSERT_TRUE(platform::gdi::readPackedDib(tile->GetPackedImage(), dib, &error)) << error;
    ASSERT_EQ(dib.header.biBitCount, 24);
    const std::int32_t m = tile->GetScaleFactor();
    ASSERT_EQ(dib.width(), (right - left + m - 1) / m);
    ASSERT_EQ(dib.height(), (bottom - top + m - 1) / m);
    for (int j = 0; j < dib.height(); ++j) {
        const std::int32_t y = platform::gdi::nearestSourcePixel(top, bottom - top, dib.height(), j);
        for (int i = 0; i < dib.width(); ++i) {
            const std::int32_t x = platform::gdi::nearestSourcePixel(left, right - left, dib.width(), i);
            std::uint8_t want[3];
            PixelOf(x, y, want);
            const std::uint8_t* got = dib.row(j) + 3 * i;
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                ADD_FAILURE() << "tile pixel (" << i << ", " << j << ") is not image pixel (" << x << ", " << y << ")";
                return;
            }
        }
    }
}

// What reaches the listener: progress, the raster handed on, its layer.
struct Heard {
    std::vector<std::int16_t> progress;
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> attributeIDs;
    std::vector<std::string> criteria;
    clsRaster* raster = nullptr;
    clsRasterTileCache cache{nullptr};

    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Heard*>(context);
        switch (code) {
        case IMAGEFILE_NOTIFY_PROGRESS: self->progress.push_back(*static_cast<std::int16_t*>(parameter)); return;
        case NOTIFY_RASTER_GET_TILE_CACHE: *static_cast<clsRasterTileCache**>(parameter) = &self->cache; return;
        case IMAGEFILE_NOTIFY_NEW_RASTER: self->raster = static_cast<clsImageRasterNotice*>(parameter)->raster; break;
        case IMAGEFILE_NOTIFY_ATTRIBUTES: {
            const auto* block = static_cast<clsAttributeBlock*>(parameter);
            self->criteria.push_back(std::string(block->table) + ":" + block->text);
            self->attributeIDs.push_back(block->id);
            break;
        }
        default: break;
        }
        self->codes.push_back(code);
    }
};

class ImageLibFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(IMAGELIB_MODULE, &error);
        ASSERT_NE(module, nullptr) << error;
        auto registerServer = module->function<HRESULT (*)()>("DllRegisterServer");
        ASSERT_TRUE(registerServer);
        ASSERT_EQ(registerServer(), S_OK);
        GetModuleManager()->AddModule("Image", 1, "IMAGELIB", 0, "IMAGELIB", imagelib::CLSID_IMAGELIB);
        GetCoreApp()->SetDoc(&doc_);
        Settings("");
    }
    void TearDown() override {
        if (GetModuleManager()) GetModuleManager()->RemoveAll();
        if (GetCoreApp()) GetCoreApp()->SetDoc(nullptr);
    }
    void Settings(const std::string& text) {
        const std::string ini = stgtest::PathIn("image.ini");
        std::ofstream(ini) << symtest::WithSymbolFiles(text);
        doc_.SetIniFileName(ini.c_str());
    }
    // Bounds (0, 0) to (100, 50), tiled now or lazily.
    static std::unique_ptr<clsNamedValueArray> Options(bool lazy) {
        auto options = std::make_unique<clsNamedValueArray>();
        clsVariant bounds(CV_RECTANGLE);
        bounds.Value.Rect = Rectangle(0, 0, 100, 50);
        options->SetValue(clsNamedValue("BOUNDS", bounds));
        options->SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(lazy)));
        return options;
    }
    // The raster of the file as the import makes it, its data set listening again afterwards.
    std::unique_ptr<clsRaster> Tile(const std::string& file, bool lazy, Heard& heard) {
        clsImageFile image;
        image.AddHandler(&heard, &Heard::Hear);
        EXPECT_TRUE(image.CreateLibraryObject());
        auto options = Options(lazy);
        EXPECT_EQ(image.ReadBoundsFile(file.c_str(), options.get()), 0);
        EXPECT_EQ(image.TileRaster(&doc_, clsHandlerPair{&heard, &Heard::Hear}, nullptr, options.get()), 0);
        if (image.GetRasters().size() != 1) return nullptr;
        std::unique_ptr<clsRaster> raster(image.GetRasters()[0]);
        raster->AddHandler(&heard, &Heard::Hear);
        return raster;
    }

    clsCoreDoc doc_;
};

TEST_F(ImageLibFile, TilesEveryScaleSetOfAFileWithASuffix) {
    struct Case {
        const char* name;
        const char* settings;
        bool lazy;
        std::vector<std::int32_t> scales;
        std::vector<std::int16_t> progress;
    };
    const std::vector<std::int16_t> seventeen = {52, 55, 58, 61, 64, 67, 70, 73, 76, 79, 82, 85, 88, 91, 94, 97, 100};
    const Case cases[] = {
        {"grid.bmp", "", false, {1, 2, 4}, seventeen},
        {"grid.tif", "", false, {1, 2, 4}, seventeen},
        {"grid.bmp", "[Rasters]\nScaleSetCount=1\n", true, {1}, {54, 58, 62, 66, 70, 75, 79, 83, 87, 91, 95, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.settings);
        // The suffix is no part of the file but stays in the raster's name.
        const std::string file = WriteFixture(c.name) + ",1";
        Settings(c.settings);
        const std::int32_t sets[] = {3, 7};
        doc_.GetPropertyMap()->SetSize(2, sets);
        doc_.GetPropertyMap()->EntryAt(1)->property.SetColor(0x0000FF);
        Heard heard;
        std::unique_ptr<clsRaster> raster = Tile(file, c.lazy, heard);
        ASSERT_TRUE(raster);
        EXPECT_EQ(heard.raster, raster.get());
        EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{IMAGEFILE_NOTIFY_NEW_RASTER, IMAGEFILE_NOTIFY_ATTRIBUTES,
                                                          IMAGEFILE_NOTIFY_ATTRIBUTES}));
        EXPECT_EQ(heard.criteria, (std::vector<std::string>{"Layers:Name=Rasters", "Layers:Name=Rasters"}));
        EXPECT_EQ(heard.attributeIDs, (std::vector<std::int32_t>{0x7FFFFFFF, raster->GetID()}));
        EXPECT_EQ(heard.progress, c.progress);

        EXPECT_EQ(raster->GetImagePath(), file);
        EXPECT_EQ(raster->GetImageWidth(), WIDTH);
        EXPECT_EQ(raster->GetImageHeight(), HEIGHT);
        EXPECT_EQ(raster->GetScaleList(), c.scales);
        ASSERT_EQ(raster->GetTileList().size(), c.progress.size());
        // Drawn with the document's display properties.
        const clsPropertyList* properties = raster->GetPropertyRef();
        ASSERT_EQ(properties->GetCount(), 2);
        EXPECT_EQ(properties->EntryAt(0)->id, 3);
        EXPECT_EQ(properties->EntryAt(1)->id, 7);
        EXPECT_EQ(properties->EntryAt(1)->property.GetColor(), 0x0000FFu);

        // The top row of tiles is cut to the image: 100 rows of the 200.
        const clsRasterTile* top = raster->GetTileList()[8];
        EXPECT_EQ(top->GetRow(), 2);
        EXPECT_EQ(top->GetWidth(), 320);
        EXPECT_EQ(top->GetHeight(), 100);
        for (const clsRasterTile* tile : raster->GetTileList()) EXPECT_EQ(tile->HasImage(), !c.lazy);
        if (c.lazy) continue;

        // Row 0 is the bottom band; a tile at magnification m shows m x m pixels as one.
        struct Shown {
            std::size_t index;
            std::int32_t left, top, right, bottom;
        };
        const Shown shown[] = {
            {0, 0, 300, 320, 500},    {3, 960, 300, 1000, 500}, {8, 0, 0, 320, 100},   {11, 960, 0, 1000, 100},
            {12, 0, 100, 640, 500},   {15, 640, 0, 1000, 100},  {16, 0, 0, 1000, 500},
        };
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.index);
            ExpectTileShows(raster->GetTileList()[s.index], s.left, s.top, s.right, s.bottom);
        }
    }
}

// A lazy raster's tiles, read through the lazy image when they are first drawn, equal the
// tiles the eager tiler cut.
TEST_F(ImageLibFile, LazyTilesReadOnFirstDrawEqualEagerOnes) {
    for (const char* name : {"grid.bmp", "grid.tif"}) {
        SCOPED_TRACE(name);
        const std::string file = WriteFixture(name) + ",1";
        Heard eagerHeard;
        Heard lazyHeard;
        std::unique_ptr<clsRaster> eager = Tile(file, false, eagerHeard);
        std::unique_ptr<clsRaster> lazy = Tile(file, true, lazyHeard);
        ASSERT_TRUE(eager && lazy);
        ASSERT_EQ(lazy->GetTileList().size(), eager->GetTileList().size());
        ASSERT_TRUE(lazy->BeginLazyTiling(Rectangle(0, 0, 100, 50)));
        for (std::size_t i = 0; i < lazy->GetTileList().size(); ++i) {
            SCOPED_TRACE(i);
            clsRasterTile* tile = lazy->GetTileList()[i];
            ASSERT_FALSE(tile->HasImage());
            ASSERT_TRUE(lazy->LockTile(tile));
            EXPECT_EQ(tile->GetPackedImage(), eager->GetTileList()[i]->GetPackedImage());
            lazy->UnlockTile(tile);
        }
        clsRaster::EndLazyTiling();
    }
}

// Each way binding can stop is reported and leaves the object unbound, so that preparing
// an image answers -48; bound, the options and the file are checked in turn.
TEST_F(ImageLibFile, BindingReportsAndPrepareStatuses) {
    // A class our module does not make, registered as served by it.
    const char* stranger = "{68E10D79-2892-4D00-BC71-99C3035E3AFF}";
    const CLSID strangerID{0x68E10D79, 0x2892, 0x4D00, {0xBC, 0x71, 0x99, 0xC3, 0x03, 0x5E, 0x3A, 0xFF}};
    auto server = platform::registry::Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + stranger +
                                                                         "\\InprocServer32");
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->setString({}, std::filesystem::weakly_canonical(IMAGELIB_MODULE).string()));
    const std::string file = WriteFixture("grid.bmp");

    struct Case {
        const char* report;
        bool strangerRecord;
        bool noManager;
    };
    const Case cases[] = {
        {"clsImageFile - No image library module found.", false, false},
        {"clsImageFile - Couldn't create image library object.", true, false},
        {"clsImageFile - No module manager found.", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        GetModuleManager()->RemoveAll();
        if (c.strangerRecord) GetModuleManager()->AddModule("Image", 1, "IMAGELIB", 0, "IMAGELIB", strangerID);
        if (c.noManager) {
            GetCoreApp()->SetDoc(nullptr);
            CoreLibraryEnd();
        }
        {
            QuietReports quiet;
            clsImageFile image;
            EXPECT_FALSE(image.CreateLibraryObject());
            EXPECT_EQ(quiet.Texts().size(), 1u);
            EXPECT_TRUE(stgtest::Saw(quiet, c.report));
            EXPECT_FALSE(image.HasLibrary());
            EXPECT_EQ(image.PrepareImage(file.c_str(), Options(false).get()), IMAGEFILE_NO_LIBRARY);
        }
        if (c.noManager) {
            CoreLibraryStart();
            GetCoreApp()->SetDoc(&doc_);
        }
    }

    GetModuleManager()->RemoveAll();
    GetModuleManager()->AddModule("Image", 1, "IMAGELIB", 0, "IMAGELIB", imagelib::CLSID_IMAGELIB);
    clsImageFile image;
    QuietReports quiet;
    ASSERT_TRUE(image.CreateLibraryObject());
    clsNamedValueArray noBounds;
    noBounds.SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(true)));
    EXPECT_EQ(image.PrepareImage(file.c_str(), nullptr), -1);
    EXPECT_EQ(image.PrepareImage(file.c_str(), &noBounds), -1);
    EXPECT_EQ(image.PrepareImage((stgtest::PathIn("missing.bmp") + ",1").c_str(), Options(false).get()), IMAGEFILE_UNREADABLE);
    EXPECT_EQ(image.PrepareImage((file + ",1").c_str(), Options(false).get()), 0);
    EXPECT_TRUE(quiet.Texts().empty());  // answered, not reported
}

}  // namespace imageio_tiles
