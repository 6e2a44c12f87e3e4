/*
 * Tests how an image file is bound to its library, prepared, opened and cut into rasters of tiles.
 * The usual path is to add the test module to the module manager, create the library object,
 * prepare a file with its bounds, and then tile the raster or read single tiles. The module makes
 * its pixels from their coordinates and records its calls, so a test can check which region was
 * asked for, how often, and what came back. A listener collects the notices and lends rasters a
 * tile cache. The module, its record and the document are shared through the fixture.
 */
#include "core/document/tests/symbol_files.h"
#include "core/view/IMAGEIO.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/storage/RASTER.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/tests/image_module.h"
#include "orbel/COREVAR.h"
#include "platform/testing/testing.h"

using image_test::CLSID_TestBlank;
using image_test::CLSID_TestImage;
using stgtest::PathIn;
using stgtest::QuietReports;

namespace {

// An image file of the test module: its size as text.
std::string WriteImage(std::int32_t width, std::int32_t height, const std::string& name = "image.txt") {
    const std::string path = PathIn(name);
    // The temporary stream closes at the end of the statement, so the size is on disk before the
    // module reads it.
    std::ofstream(path) << width << " " << height;
    return path;
}

// What reaches a listener: progress values and the raster notices.
struct ImageHeard {
    std::vector<std::int16_t> progress;
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> attributeIDs;
    std::vector<std::string> criteria;
    clsRaster* raster = nullptr;
    // Lent to a raster that asks for it, not owned; it has to outlive that raster.
    clsRasterTileCache* cache = nullptr;

    // The code decides what the parameter points to. Progress and the cache request return early,
    // so codes holds just the remaining notices, in the order they came.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<ImageHeard*>(context);
        if (code == IMAGEFILE_NOTIFY_PROGRESS) {
            self->progress.push_back(*static_cast<std::int16_t*>(parameter));
            return;
        }
        // A question rather than a notice: the answer is written back through the parameter.
        if (code == NOTIFY_RASTER_GET_TILE_CACHE) {
            *static_cast<clsRasterTileCache**>(parameter) = self->cache;
            return;
        }
        self->codes.push_back(code);
        if (code == IMAGEFILE_NOTIFY_NEW_RASTER) self->raster = static_cast<clsImageRasterNotice*>(parameter)->raster;
        if (code == IMAGEFILE_NOTIFY_ATTRIBUTES) {
            auto* block = static_cast<clsAttributeBlock*>(parameter);
            EXPECT_STREQ(block->table, "Layers");
            self->criteria.push_back(block->text);
            self->attributeIDs.push_back(block->id);
        }
    }
};

class ImageFile : public ::testing::Test {
protected:
    // Opening the module registers its classes, which the module manager needs to create them by
    // ID, and clears the record, so a failReads set by an earlier test does not carry over.
    void SetUp() override {
        ASSERT_TRUE(module_.Open(IMAGE_TEST_MODULE)) << module_.error();
        GetCoreApp()->SetDoc(&doc_);
    }
    // The document is a member of the fixture and dies after this, so the application must let go
    // of it here.
    void TearDown() override {
        GetModuleManager()->RemoveAll();
        GetCoreApp()->SetDoc(nullptr);
    }
    // Writes over the same file each time, so a later case replaces the settings of the one
    // before.
    void Settings(const std::string& text) {
        const std::string ini = PathIn("image.ini");
        std::ofstream(ini) << symtest::WithSymbolFiles(text);
        doc_.SetIniFileName(ini.c_str());
    }
    // The type, number and names stay the same whatever the class, so a test can put the blank
    // class where the image class is looked for.
    static void AddImageModule(const CLSID& clsid = CLSID_TestImage) {
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", clsid);
    }
    // Bounds (0, 0) to (100, 50); more options as given.
    static std::unique_ptr<clsNamedValueArray> Options(bool withBounds = true) {
        auto options = std::make_unique<clsNamedValueArray>();
        // The 100 by 50 bounds have the same proportions as the 1000 by 500 image of most tests:
        // one unit is 10 pixels. PrepareImage refuses options without bounds.
        if (withBounds) {
            clsVariant bounds(CV_RECTANGLE);
            bounds.Value.Rect = Rectangle(0, 0, 100, 50);
            options->SetValue(clsNamedValue("BOUNDS", bounds));
        }
        return options;
    }

    // Members are destroyed in reverse order, so the document goes before the module is let go.
    image_test::LoadedModule module_;
    clsCoreDoc doc_;
};

}  // namespace

// Two ways to fail: no module is listed at all, or the listed class can be created but does not
// offer the image interfaces. Each must give exactly one report.
TEST_F(ImageFile, BindingFailuresAreReportedAndLeaveNoLibrary) {
    struct Case {
        bool addModule;
        CLSID clsid;
        const char* report;
    };
    const Case cases[] = {
        {false, CLSID_TestImage, "clsImageFile - No image library module found."},
        {true, CLSID_TestBlank, "clsImageFile - Couldn't create image library object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Clears what the previous case added, since the first failure needs an empty list.
        GetModuleManager()->RemoveAll();
        if (c.addModule) AddImageModule(c.clsid);
        QuietReports quiet;
        clsImageFile image;
        EXPECT_FALSE(image.CreateLibraryObject());
        ASSERT_EQ(quiet.Texts().size(), 1u);
        EXPECT_NE(quiet.Texts()[0].find(c.report), std::string::npos) << quiet.Texts()[0];
        auto options = Options();
        // The file and the options are good here, so the missing library is the one thing that can
        // be refused.
        EXPECT_EQ(image.PrepareImage(WriteImage(10, 10).c_str(), options.get()), IMAGEFILE_NO_LIBRARY);
    }
    GetModuleManager()->RemoveAll();
    AddImageModule();
    clsImageFile image;
    EXPECT_TRUE(image.CreateLibraryObject());
    EXPECT_TRUE(image.CreateLibraryObject());  // bound already
}

TEST_F(ImageFile, PrepareImageChecksOptionsAndFileAndKeepsTheSuffix) {
    AddImageModule();
    clsImageFile image;
    ASSERT_TRUE(image.CreateLibraryObject());
    const std::string file = WriteImage(10, 10);
    // Null options and options without bounds both give -1, while a missing file has a code of its
    // own.
    EXPECT_EQ(image.PrepareImage(file.c_str(), nullptr), -1);
    EXPECT_EQ(image.PrepareImage(file.c_str(), Options(false).get()), -1);
    EXPECT_EQ(image.PrepareImage(PathIn("missing.txt").c_str(), Options().get()), IMAGEFILE_UNREADABLE);

    // The suffix is not part of the file tested, but is kept.
    const std::string suffixed = file + ",2";
    // No file with ",2" in its name exists, so success shows that the part before the comma was
    // tested.
    ASSERT_EQ(image.PrepareImage(suffixed.c_str(), Options().get()), 0);
    EXPECT_EQ(image.GetPath(), suffixed);
    const clsDPoint* corners = image.GetCorners();
    // The corners start at the lower left and go up the left side, across the top and down the
    // right side.
    const double expected[4][2] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, expected[i][0]) << i;
        EXPECT_EQ(corners[i].y, expected[i][1]) << i;
    }
    EXPECT_TRUE(image.OpenImage());
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(image.GetImageSize(&w, &h));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    image.Reset();
    EXPECT_EQ(image.GetPath(), "");
}

// Runs an eager case with the default scale sets and a lazy one with a single set, and checks the
// notices, the raster's properties and each tile.
TEST_F(ImageFile, TileRasterCutsEveryScaleSetAndReportsProgress) {
    struct Case {
        const char* settings;
        bool lazy;
        std::vector<std::int32_t> scales;
        std::size_t tiles;
        std::int16_t firstProgress;
        const char* layer;  // the "LAYER" option given; empty leaves the default
        const char* criterion;
    };
    // With tiles of 320 by 200, a 1000 by 500 image needs 4 by 3 at full resolution, 2 by 2 at
    // half (500 by 250) and 1 at a quarter (250 by 125), 17 in all. The first progress values
    // agree with 50 + 50 / 17 and 50 + 50 / 12, cut to 52 and 54.
    const Case cases[] = {
        {"", false, {1, 2, 4}, 12 + 4 + 1, 52, "", "Name=Rasters"},
        {"[Rasters]\nScaleSetCount=1\n", true, {1}, 12, 54, "Photos", "Name=Photos"},
    };
    AddImageModule();
    const std::string file = WriteImage(1000, 500) + ",1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Settings(c.settings);
        // The document's property map, one entry per property set, coloured to be told apart.
        const std::int32_t sets[] = {2, 5};
        doc_.GetPropertyMap()->SetSize(2, sets);
        // Only the second entry gets a colour, so the check further down shows that entries are
        // copied in their order and with their content.
        doc_.GetPropertyMap()->EntryAt(1)->property.SetColor(0x00FF00);
        clsRasterTileCache cache(nullptr);
        ImageHeard heard;
        heard.cache = &cache;
        clsImageFile image;
        image.AddHandler(&heard, &ImageHeard::Hear);
        ASSERT_TRUE(image.CreateLibraryObject());
        auto options = Options();
        options->SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(c.lazy)));
        options->SetValue(clsNamedValue("COLOR", MakeLongVariant(0x123456)));
        if (c.layer) options->SetValue(clsNamedValue("LAYER", MakeTextVariant(c.layer)));
        ASSERT_EQ(image.PrepareImage(file.c_str(), options.get()), 0);
        // The record runs on through all cases, so reads are counted from here.
        const std::int32_t readsBefore = module_.log().regionReads;
        EXPECT_EQ(image.TileRaster(&doc_, clsHandlerPair{&heard, &ImageHeard::Hear}, nullptr, options.get()), 0);

        ASSERT_EQ(image.GetRasters().size(), 1u);
        // The rasters are the caller's to delete; without this the raster would leak.
        std::unique_ptr<clsRaster> raster(image.GetRasters()[0]);
        EXPECT_EQ(heard.raster, raster.get());
        EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{IMAGEFILE_NOTIFY_NEW_RASTER, IMAGEFILE_NOTIFY_ATTRIBUTES,
                                                          IMAGEFILE_NOTIFY_ATTRIBUTES}));
        // The attributes are sent twice with the same text: first under the ID 0x7FFFFFFF, then
        // under the raster's own ID.
        EXPECT_EQ(heard.attributeIDs, (std::vector<std::int32_t>{0x7FFFFFFF, raster->GetID()}));
        EXPECT_EQ(heard.criteria, (std::vector<std::string>{c.criterion, c.criterion}));
        EXPECT_EQ(raster->GetNotifier().GetHandlerCount(), 0);  // the listener left again
        raster->AddHandler(&heard, &ImageHeard::Hear);                 // as its data set would

        EXPECT_EQ(raster->GetImagePath(), file);
        EXPECT_EQ(raster->GetImageWidth(), 1000);
        EXPECT_EQ(raster->GetImageHeight(), 500);
        EXPECT_EQ(raster->GetTileWidth(), 320);
        EXPECT_EQ(raster->GetTileHeight(), 200);
        EXPECT_EQ(raster->GetColourOption(), 0x123456);
        const clsPropertyList* properties = raster->GetPropertyRef();
        ASSERT_EQ(properties->GetCount(), 2);
        EXPECT_EQ(properties->EntryAt(0)->id, 2);
        EXPECT_EQ(properties->EntryAt(1)->id, 5);
        EXPECT_EQ(properties->EntryAt(1)->property.GetColor(), 0x00FF00u);
        EXPECT_EQ(raster->GetScaleList(), c.scales);
        ASSERT_EQ(raster->GetTileList().size(), c.tiles);
        // Eager tiling reads one region for each tile. Lazy tiling makes the same tile list
        // without reading any pixels.
        EXPECT_EQ(module_.log().regionReads - readsBefore, c.lazy ? 0 : static_cast<std::int32_t>(c.tiles));

        ASSERT_FALSE(heard.progress.empty());
        EXPECT_EQ(heard.progress.front(), c.firstProgress);
        EXPECT_EQ(heard.progress.back(), 100);
        // Progress must rise strictly, so a percentage is not sent twice even when several steps
        // round to the same number.
        for (std::size_t i = 1; i < heard.progress.size(); ++i) EXPECT_GT(heard.progress[i], heard.progress[i - 1]);

        // Tile numbers run over all sets; the top row is cut to the image.
        for (std::size_t i = 0; i < c.tiles; ++i) {
            const clsRasterTile* tile = raster->GetTileList()[i];
            EXPECT_EQ(tile->GetTileIndex(), static_cast<std::int16_t>(i));
            EXPECT_EQ(tile->HasImage(), !c.lazy);
            EXPECT_EQ(tile->IsDirty(), !c.lazy);  // not yet in its stream
        }
        // Four columns a row put row 2, column 0 at index 2 * 4 = 8. Rows count from the bottom,
        // so this one has just the 500 - 2 * 200 = 100 rows left at the top.
        const clsRasterTile* top = raster->GetTileList()[8];  // full resolution, row 2, column 0
        EXPECT_EQ(top->GetRow(), 2);
        EXPECT_EQ(top->GetColumn(), 0);
        EXPECT_EQ(top->GetHeight(), 100);
        EXPECT_EQ(top->GetWidth(), 320);
        if (!c.lazy) {
            // Column 1 of row 0: image x from 320, the bottom row (y 499 from the top) first.
            const clsRasterTile* tile = raster->GetTileList()[1];
            const std::uint8_t* px = tile->GetPackedImage().data() + DIB_HEADER_SIZE;
            // Blue is 320 & 255 = 64 and green is 499 & 255 = 243. Were the tile stored from its
            // top row, green would be 300 & 255 = 44.
            EXPECT_EQ(px[0], image_test::BlueAt(320));
            EXPECT_EQ(px[1], image_test::GreenAt(499));
            const clsRasterTile* last = raster->GetTileList().back();  // the whole image at 4
            EXPECT_EQ(last->GetWidth(), 250);
            EXPECT_EQ(last->GetHeight(), 125);
        }
        raster.reset();
    }
}

// Checks the region and size asked of the module for tiles inside, across and beyond the edges of
// the image, then for huge tiles and for a failing read.
TEST_F(ImageFile, ReadTileCutsATileReachingAboveTheImageTop) {
    AddImageModule();
    clsImageFile image;
    ASSERT_TRUE(image.CreateLibraryObject());
    ASSERT_EQ(image.PrepareImage(WriteImage(1000, 500).c_str(), Options().get()), 0);
    const clsDPoint corners[4] = {clsDPoint(0, 0), clsDPoint(0, 50), clsDPoint(100, 50), clsDPoint(100, 0)};
    clsRaster raster(1, 4, corners, image.GetPath());
    raster.SetImageSize(1000, 500);
    raster.SetTileSize(320, 200);
    struct Case {
        std::int16_t column, row;
        std::int32_t scale;
        std::int32_t region[4];
        std::int32_t size[2];
    };
    // Tiles count from the lower left, regions from the top. At scale 2 a tile covers 640 by 400
    // pixels, so column 1, row 0 spans x 640 to 1280, cut to 1000, and y 500 - 400 = 100 to 500.
    // That leaves 360 by 400 pixels, read as 180 by 200. The height is negative because rows are
    // asked for from the top.
    const Case cases[] = {
        {0, 0, 1, {0, 300, 320, 500}, {320, -200}},
        {0, 2, 1, {0, 0, 320, 100}, {320, -100}},       // 100 rows above the top
        {3, 1, 2, {1920, 0, 1000, 100}, {0, 0}},        // past the right edge: no region
        {1, 0, 2, {640, 100, 1000, 500}, {180, -200}},
        {0, 0, INT32_MAX, {0, 0, 1000, 500}, {1, -1}},  // the whole image at one pixel
        // Tiles a stored document may carry: none of them asks for pixels outside the image.
        {-1, 0, 1, {}, {0, 0}},
        {0, -1, 1, {}, {0, 0}},
        {0, 3, 1, {}, {0, 0}},
        {32767, 32767, INT32_MAX, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << "@" << c.scale);
        clsRasterTile tile(1, 1, c.column, c.row, c.scale, raster.GetRasterNumber(), 0);
        const std::int32_t readsBefore = module_.log().regionReads;
        const std::int32_t status = image.ReadTile(&raster, &tile);
        // A size of 0 marks a tile that must be refused before the module is asked, so the region
        // listed with it is not compared.
        if (c.size[0] == 0) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(module_.log().regionReads, readsBefore);
            continue;
        }
        ASSERT_EQ(status, 0);
        const auto& log = module_.log();
        EXPECT_EQ(std::vector<std::int32_t>(log.lastRegion, log.lastRegion + 4),
                  std::vector<std::int32_t>(c.region, c.region + 4));
        EXPECT_EQ(log.lastSize[0], c.size[0]);
        EXPECT_EQ(log.lastSize[1], c.size[1]);
        EXPECT_EQ(tile.GetWidth(), c.size[0]);
        // The tile keeps a positive height, although the request carried a negative one.
        EXPECT_EQ(tile.GetHeight(), -c.size[1]);
        EXPECT_TRUE(tile.IsDirty());
    }
    // A raster of vast tiles: the tile's place is never multiplied out past 64 bits.
    clsRaster vast(2, 4, corners, image.GetPath());
    vast.SetImageSize(1000, 500);
    vast.SetTileSize(INT32_MAX, INT32_MAX);
    // Place 0 covers the whole image and is read. Place 32767 would start near 2^15 * 2^31 * 2^31
    // = 2^77 pixels out, far past 64 bits, and must be refused rather than wrap round into the
    // image.
    for (const std::int16_t place : {std::int16_t{0}, std::int16_t{32767}}) {
        clsRasterTile tile(1, 1, place, place, INT32_MAX, vast.GetRasterNumber(), 0);
        EXPECT_EQ(image.ReadTile(&vast, &tile), place == 0 ? 0 : -1) << place;
    }
    // The module still accepts the open but fails each read. A failed read must leave the tile
    // without an image and not dirty, so nothing is written to its stream.
    module_.log().failReads = true;
    clsRasterTile tile(1, 1, 0, 0, 1, raster.GetRasterNumber(), 0);
    EXPECT_EQ(image.ReadTile(&raster, &tile), -1);
    EXPECT_FALSE(tile.HasImage());
    EXPECT_FALSE(tile.IsDirty());
}

// An image can be opened for a window only. The module's record shows whether a later tile read
// keeps that open or replaces it with one for the whole image.
TEST_F(ImageFile, OpensWithARecordAndReadTileOpensAgainForATileCoveringTheWindow) {
    AddImageModule();
    clsImageFile image;
    ASSERT_TRUE(image.CreateLibraryObject());
    ASSERT_EQ(image.PrepareImage(WriteImage(1000, 500).c_str(), Options().get()), 0);
    // Not open: the size is the image source's answer.
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(image.GetImageSize(&w, &h));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 500);

    image_test::Log& log = module_.log();
    ASSERT_TRUE(image.OpenImageWithRecord(10, 10, 300, 90));
    // The first four values are the window as passed in; the fifth is the record's last field,
    // which the image file sets to 1.
    EXPECT_EQ(std::vector<std::int32_t>(log.lastOpenRecord, log.lastOpenRecord + 5),
              (std::vector<std::int32_t>{10, 10, 300, 90, 1}));
    const clsDPoint corners[4] = {clsDPoint(0, 0), clsDPoint(0, 50), clsDPoint(100, 50), clsDPoint(100, 0)};
    clsRaster raster(1, 4, corners, image.GetPath());
    raster.SetImageSize(1000, 500);
    raster.SetTileSize(320, 200);
    struct Case {
        std::int16_t column;
        std::int32_t opens;  // opens the read adds
    };
    // Row 2 covers image rows 0 to 100 from the top: column 1 (x from 320) leaves the
    // window's left part out, column 0 covers the whole window and opens the image again.
    const Case cases[] = {{1, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const std::int32_t before = log.opens;
        clsRasterTile tile(1, 1, c.column, 2, 1, raster.GetRasterNumber(), 0);
        EXPECT_EQ(image.ReadTile(&raster, &tile), 0);
        EXPECT_EQ(log.opens - before, c.opens);
    }
    // The module records zeros for an open without a record, so the last open was for the whole
    // image.
    EXPECT_EQ(std::vector<std::int32_t>(log.lastOpenRecord, log.lastOpenRecord + 5),
              (std::vector<std::int32_t>(5, 0)));
}

// Chains a source, the image and a listener. A progress value goes through unchanged, while the
// raster notice stops at the image. No library is needed for this.
TEST_F(ImageFile, PassesOnOnlyTheProgressThatReachesIt) {
    clsImageFile image;
    ImageHeard heard;
    image.AddHandler(&heard, &ImageHeard::Hear);
    clsNotifier source;
    source.AddHandler(&image, &clsImageFile::NotifyCallback);
    std::int16_t progress = 70;
    clsImageRasterNotice notice{nullptr, 0};
    source.Notify(IMAGEFILE_NOTIFY_PROGRESS, &progress, nullptr);
    source.Notify(IMAGEFILE_NOTIFY_NEW_RASTER, &notice, nullptr);
    EXPECT_EQ(heard.progress, (std::vector<std::int16_t>{70}));
    EXPECT_TRUE(heard.codes.empty());
}

// Ending the core library takes the module manager away. The document is detached first, because
// it belongs to the fixture and lives on.
TEST_F(ImageFile, NoModuleManagerIsReported) {
    GetCoreApp()->SetDoc(nullptr);
    CoreLibraryEnd();
    {
        // The inner block ends the image and the report collector before the library starts again.
        QuietReports quiet;
        clsImageFile image;
        EXPECT_FALSE(image.CreateLibraryObject());
        EXPECT_TRUE(stgtest::Saw(quiet.Texts(), "clsImageFile - No module manager found.")) << quiet.Texts().size();
        EXPECT_EQ(image.PrepareImage(WriteImage(10, 10).c_str(), Options().get()), IMAGEFILE_NO_LIBRARY);
    }
    // TearDown uses the module manager and the application, so both must exist again by then.
    CoreLibraryStart();
    GetCoreApp()->SetDoc(&doc_);
}

// The [Rasters] settings are signed 16-bit values; what is 0 or less takes the default, and
// magnifications stop before they leave 32 bits.
TEST_F(ImageFile, RasterSettingsAreSixteenBitAndNeverStallTheTiler) {
    struct Case {
        const char* settings;
        std::int32_t tileWidth, tileHeight;
        std::vector<std::int32_t> scales;
        std::size_t tiles;
    };
    // Values wrap at 16 bits: 65856 - 65536 = 320, 65736 - 65536 = 200, and 40000 becomes -25536,
    // which takes the default. With a factor of 32767 the third scale is 1073676289 and a fourth
    // would not fit in 32 bits, so three sets are made, not nine. A factor of 1 simply repeats the
    // 12 full-size tiles.
    const Case cases[] = {
        {"TileWidth=65856\nTileHeight=65736\n", 320, 200, {1, 2, 4}, 17},  // 320 and 200 past 65536
        {"TileWidth=0\nTileHeight=-200\nScaleFactor=0\nScaleSetCount=0\n", 320, 200, {1, 2, 4}, 17},
        {"TileWidth=40000\nScaleFactor=-2\nScaleSetCount=-1\n", 320, 200, {1, 2, 4}, 17},  // 40000 is negative
        {"TileWidth=500\nTileHeight=500\nScaleSetCount=1\n", 500, 500, {1}, 2},
        {"ScaleFactor=32767\nScaleSetCount=9\n", 320, 200, {1, 32767, 32767 * 32767}, 12 + 1 + 1},
        {"ScaleFactor=1\nScaleSetCount=2\n", 320, 200, {1, 1}, 24},
    };
    AddImageModule();
    const std::string file = WriteImage(1000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Settings(std::string("[Rasters]\n") + c.settings);
        clsRasterTileCache cache(nullptr);
        ImageHeard heard;
        heard.cache = &cache;
        clsImageFile image;
        ASSERT_TRUE(image.CreateLibraryObject());
        auto options = Options();
        // Lazy, because only the layout of the tiles matters here and no pixels need to be read.
        options->SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(true)));
        ASSERT_EQ(image.PrepareImage(file.c_str(), options.get()), 0);
        // Tiled without a listener; the one added afterwards is there to supply the raster's tile
        // cache.
        EXPECT_EQ(image.TileRaster(&doc_, clsHandlerPair{}, nullptr, options.get()), 0);
        ASSERT_EQ(image.GetRasters().size(), 1u);
        std::unique_ptr<clsRaster> raster(image.GetRasters()[0]);
        raster->AddHandler(&heard, &ImageHeard::Hear);
        EXPECT_EQ(raster->GetTileWidth(), c.tileWidth);
        EXPECT_EQ(raster->GetTileHeight(), c.tileHeight);
        EXPECT_EQ(raster->GetScaleList(), c.scales);
        EXPECT_EQ(raster->GetTileList().size(), c.tiles);
        // Even at a scale far larger than the image, a tile keeps at least one pixel each way.
        for (const clsRasterTile* tile : raster->GetTileList()) {
            EXPECT_GT(tile->GetWidth(), 0);
            EXPECT_GT(tile->GetHeight(), 0);
        }
    }
}

// Tile numbers name the tiles' streams: an image that would need more than the 16-bit
// numbers from 0 up is refused, not given tiles that share a stream.
TEST_F(ImageFile, AnImageOfMoreTilesThanTileNumbersIsRefused) {
    struct Case {
        std::int32_t width, height;
        bool made;
    };
    // 256 * 128 is 32768 tiles, which just fills the numbers 0 to 32767; one more column makes
    // 32896.
    const Case cases[] = {{256, 128, true}, {257, 128, false}};
    AddImageModule();
    // With tiles of one pixel and a single scale set, the number of tiles equals the number of
    // pixels.
    Settings("[Rasters]\nTileWidth=1\nTileHeight=1\nScaleSetCount=1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        clsRasterTileCache cache(nullptr);
        ImageHeard heard;
        heard.cache = &cache;
        clsImageFile image;
        ASSERT_TRUE(image.CreateLibraryObject());
        auto options = Options();
        options->SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(true)));
        ASSERT_EQ(image.PrepareImage(WriteImage(c.width, c.height).c_str(), options.get()), 0);
        QuietReports quiet;
        // The answer is 0 for the refused image as well, so a caller learns of the refusal from
        // the empty raster list and the report.
        EXPECT_EQ(image.TileRaster(&doc_, clsHandlerPair{&heard, &ImageHeard::Hear}, nullptr, options.get()), 0);
        ASSERT_EQ(image.GetRasters().size(), c.made ? 1u : 0u);
        EXPECT_EQ(stgtest::Saw(quiet.Texts(), "clsImageFile - Too many tiles"), !c.made);
        if (!c.made) {
            // The refusal comes before anything is announced, so a listener has nothing to undo.
            EXPECT_TRUE(heard.codes.empty());
            EXPECT_TRUE(heard.progress.empty());
            continue;
        }
        std::unique_ptr<clsRaster> raster(image.GetRasters()[0]);
        raster->AddHandler(&heard, &ImageHeard::Hear);
        ASSERT_EQ(raster->GetTileList().size(), 32768u);
        // Numbers run along a row and then up to the next, so the last tile has the last column
        // and the last row: 127 * 256 + 255 = 32767.
        EXPECT_EQ(raster->GetTileList().back()->GetTileIndex(), 32767);
        EXPECT_EQ(raster->GetTileList().back()->GetColumn(), 255);
        EXPECT_EQ(raster->GetTileList().back()->GetRow(), 127);
    }
}

// "LAZYTILING" is read as a byte, "COLOR" as a long or a short widened with its sign, and a
// "LAYER" that is not a text leaves the default layer; without options the settings decide.
TEST_F(ImageFile, TileRasterOptionsAreReadByTheirTypes) {
    struct Case {
        const char* name;
        const char* settings;
        bool withOptions;
        clsVariant lazy;  // CV_NONE: no entry
        clsVariant colour;
        clsVariant layer;
        bool expectLazy;
        std::int32_t expectColour;
        const char* criterion;
    };
    // A long of 256 has a low byte of 0 and so means eager. A missing LAZYTILING entry is eager
    // too, but missing options leave the choice to the settings. A colour of another type, such as
    // a text, leaves -1.
    const Case cases[] = {
        {"short colour", "", true, MakeShortVariant(1), MakeShortVariant(-2), clsVariant(), true, -2, "Name=Rasters"},
        {"long 256 is byte 0", "", true, MakeLongVariant(256), MakeLongVariant(0x7F000001), MakeLongVariant(5), false,
         0x7F000001, "Name=Rasters"},
        {"no entry is eager", "", true, clsVariant(), MakeTextVariant("red"), MakeTextVariant(""), false, -1,
         "Name=Rasters"},
        {"no options: lazy by default", "", false, clsVariant(), clsVariant(), clsVariant(), true, -1, "Name=Rasters"},
        {"no options: the setting", "[Rasters]\nLazyTiling=0\n", false, clsVariant(), clsVariant(), clsVariant(),
         false, -1, "Name=Rasters"},
    };
    AddImageModule();
    const std::string file = WriteImage(1000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(c.settings);
        clsImageFile image;
        ASSERT_TRUE(image.CreateLibraryObject());
        // Preparing needs bounds in every case. They are kept by the image, so TileRaster can then
        // be called without options.
        ASSERT_EQ(image.PrepareImage(file.c_str(), Options().get()), 0);
        auto options = Options();
        // CV_NONE stands for an absent entry, which is not the same as an entry holding an empty
        // value, so nothing is added for it.
        if (c.lazy.Type != CV_NONE) options->SetValue(clsNamedValue("LAZYTILING", c.lazy));
        if (c.colour.Type != CV_NONE) options->SetValue(clsNamedValue("COLOR", c.colour));
        if (c.layer.Type != CV_NONE) options->SetValue(clsNamedValue("LAYER", c.layer));
        clsRasterTileCache cache(nullptr);
        ImageHeard heard;
        heard.cache = &cache;
        const std::int32_t readsBefore = module_.log().regionReads;
        EXPECT_EQ(image.TileRaster(&doc_, clsHandlerPair{&heard, &ImageHeard::Hear}, nullptr,
                                   c.withOptions ? options.get() : nullptr),
                  0);
        ASSERT_EQ(image.GetRasters().size(), 1u);
        std::unique_ptr<clsRaster> raster(image.GetRasters()[0]);
        raster->AddHandler(&heard, &ImageHeard::Hear);
        // An eager run reads all 12 + 4 + 1 tiles of the default scale sets.
        EXPECT_EQ(module_.log().regionReads - readsBefore, c.expectLazy ? 0 : 17);
        EXPECT_EQ(raster->GetColourOption(), c.expectColour);
        EXPECT_EQ(heard.criteria, (std::vector<std::string>{c.criterion, c.criterion}));
    }
}

// A lazy raster's tiles, read through the lazy image the first time they are drawn, hold
// what the eager tiler cut for them; a second lock reads nothing more.
TEST_F(ImageFile, LazyTilesReadOnFirstDrawEqualEagerOnes) {
    AddImageModule();
    const std::string file = WriteImage(1000, 500) + ",1";
    // Each raster gets its own cache, so neither can push out the other's tiles. Both are declared
    // before the rasters and so outlive them.
    clsRasterTileCache eagerCache(nullptr);
    clsRasterTileCache lazyCache(nullptr);
    ImageHeard eagerHeard;
    ImageHeard lazyHeard;
    eagerHeard.cache = &eagerCache;
    lazyHeard.cache = &lazyCache;
    // The image file ends with the call and only the raster is returned, so later lazy reads
    // cannot depend on this image object.
    auto tiled = [&](bool lazy, ImageHeard& heard) {
        clsImageFile image;
        EXPECT_TRUE(image.CreateLibraryObject());
        auto options = Options();
        options->SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(lazy)));
        EXPECT_EQ(image.PrepareImage(file.c_str(), options.get()), 0);
        image.TileRaster(&doc_, clsHandlerPair{&heard, &ImageHeard::Hear}, nullptr, options.get());
        // Null unless there is exactly one raster; the assertion after both calls then stops the
        // test.
        std::unique_ptr<clsRaster> raster(image.GetRasters().size() == 1 ? image.GetRasters()[0] : nullptr);
        if (raster) raster->AddHandler(&heard, &ImageHeard::Hear);
        return raster;
    };
    std::unique_ptr<clsRaster> eager = tiled(false, eagerHeard);
    std::unique_ptr<clsRaster> lazy = tiled(true, lazyHeard);
    ASSERT_TRUE(eager && lazy);
    ASSERT_EQ(lazy->GetTileList().size(), 17u);
    ASSERT_EQ(eager->GetTileList().size(), 17u);

    // The rectangle is the full bounds of the raster, so the tiles of every scale set lie within
    // it.
    ASSERT_TRUE(lazy->BeginLazyTiling(Rectangle(0, 0, 100, 50)));
    for (std::size_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        clsRasterTile* tile = lazy->GetTileList()[i];
        const std::int32_t before = module_.log().regionReads;
        // Locking is what triggers the read: the first lock asks the module for one region, and
        // the second finds the pixels still there after the unlock.
        ASSERT_TRUE(lazy->LockTile(tile));
        EXPECT_EQ(module_.log().regionReads - before, 1);
        // Compares the whole packed image, header and row padding included, not just the pixels.
        EXPECT_EQ(tile->GetPackedImage(), eager->GetTileList()[i]->GetPackedImage());
        EXPECT_TRUE(tile->IsDirty());  // kept for the tile's stream
        lazy->UnlockTile(tile);
        ASSERT_TRUE(lazy->LockTile(tile));
        EXPECT_EQ(module_.log().regionReads - before, 1);
        lazy->UnlockTile(tile);
    }
    // Called on the class, not on a raster, while the rasters, their caches and the module are all
    // still there.
    clsRaster::EndLazyTiling();
}
