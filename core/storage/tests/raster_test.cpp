/*
 * Exercises the tile cache, the raster's geometry, lazy tiling and export with small images made
 * in memory and files in the test's own folder. Settings and storage reach the cache through the
 * current document, so a test with a cache builds its RasterDocument first and lets it go last. A
 * raster finds its cache by sending a notification that AnswerCache answers, and its tiles then go
 * on and off that cache's list. The lazy tiling window is shared by the rasters, so a test that
 * begins one must end it before another can begin.
 */
#include "core/document/tests/symbol_files.h"
#include "core/storage/RASTER.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/FSSTG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/module_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/exchange/MODMAN.h"
#include "core/view/COREAPP.h"
#include "core/view/tests/image_module.h"
#include "platform/sys/bytes.h"

using namespace stgtest;

namespace {

// A current document whose settings file holds the text; the document storage is a
// folder when asked for, so the tile streams have somewhere to go.
class RasterDocument {
public:
    // The order counts: the unnamed stream closes at the end of its statement, so the settings are
    // on disk before the document learns their path, and the document is current before a test
    // builds a cache. With withStorage false, getStorages answers false, which gives a cache no
    // place to write.
    explicit RasterDocument(const std::string& settings = "", bool withStorage = true) {
        const std::string ini = PathIn("raster.ini");
        std::ofstream(ini, std::ios::binary) << symtest::WithSymbolFiles(settings);
        m_Doc.SetIniFileName(ini.c_str());
        GetCoreApp()->SetDoc(&m_Doc);
        if (withStorage) {
            m_Storage = std::make_unique<clsFileSystemStorage>();
            EXPECT_TRUE(m_Storage->Open(PathIn("rasterdoc"), STG_OPEN_CREATE));
        }
        clsDocumentStorageAccess access;
        // Each out pointer is tested on its own, so a caller may pass null for what it does not
        // need. Without a storage they are left as they were. The lambda holds this, so the object
        // must stay in place while the access is installed.
        access.getStorages = [this](clsStorage** w, clsStorage** d, bool* r) {
            if (!m_Storage) return false;
            if (w) *w = nullptr;
            if (d) *d = m_Storage.get();
            if (r) *r = false;
            return true;
        };
        access.destroyStream = [this](const std::string& path) { destroyed.push_back(path); };
        m_Previous = SetDocumentStorageAccess(std::move(access));
    }
    // Takes the access out before the members go, since its lambdas point into this object. A
    // cache declared after the document in a test is destroyed before this runs and can still
    // reach the storage.
    ~RasterDocument() {
        SetDocumentStorageAccess(std::move(m_Previous));
        GetCoreApp()->SetDoc(nullptr);
    }
    clsStorage* Storage() { return m_Storage.get(); }
    std::vector<std::string> destroyed;

private:
    clsCoreDoc m_Doc;
    std::unique_ptr<clsFileSystemStorage> m_Storage;
    clsDocumentStorageAccess m_Previous;
};

// Answers the raster's request for its cache as its data set does.
void AnswerCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

// A raster of 1000 x 500 pixels over (0, 0) to (100, 50) metres with tiles of 256 x 256.
std::unique_ptr<clsRaster> MakeRaster(clsRasterTileCache* cache, const std::string& source = "source.bmp") {
    // Both axes come to 10 pixels per metre, so a full tile spans 25.6 metres. The grid has 4
    // columns and 2 rows, and the last of each is partly filled: 1000 - 3 * 256 = 232 pixels
    // across and 500 - 256 = 244 up.
    const clsDPoint corners[4] = {clsDPoint(0, 0), clsDPoint(100 * METRE, 0), clsDPoint(100 * METRE, 50 * METRE),
                                  clsDPoint(0, 50 * METRE)};
    auto raster = std::make_unique<clsRaster>(1, 4, corners, source);
    raster->SetImageSize(1000, 500);
    raster->SetTileSize(256, 256);
    if (cache) raster->AddHandler(cache, &AnswerCache);
    return raster;
}

// A tile holding an 8 x 4 image of the bit count.
clsRasterTile* LoadedTile(std::int16_t index, std::int16_t rasterNumber, std::int32_t bits = 8) {
    // The pointer is the caller's until raster->AddTile takes the tile; a test without a raster
    // must hold it itself.
    auto* tile = new clsRasterTile(8, 4, index, 0, 1, rasterNumber, index);
    std::vector<std::uint8_t> pixels(clsDIB::RowBytes(8, bits) * 4, static_cast<std::uint8_t>(index));
    EXPECT_EQ(tile->Create(8, 4, bits, nullptr, pixels.data()), 0);
    return tile;
}

std::string ReadTileStream(clsStorage* storage, const std::string& path) {
    std::unique_ptr<File> stream = OpenStreamByPath(storage, path, STG_OPEN_READONLY);
    return stream ? ReadAll(*stream) : "<missing>";
}

void WriteTileStream(clsStorage* storage, const std::string& path, const std::string& bytes) {
    std::unique_ptr<File> stream = OpenStreamByPath(storage, path, STG_OPEN_CREATE);
    ASSERT_TRUE(stream) << path;
    stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

// A normal size of 5 is raised to 10. The maximum's floor is the normal size and not 40:
// CacheMax=8 beside CacheNormal=12 gives 12, while leaving CacheMax out gives 40.
TEST(RasterTileCache, SettingsAreHeldAboveTheirFloors) {
    struct Case {
        const char* settings;
        std::int32_t normal;
        std::int32_t maximum;
    };
    const Case cases[] = {
        {"", 10, 40},
        {"[Rasters]\nCacheNormal=5\n", 10, 40},
        {"[Rasters]\nCacheNormal=12\nCacheMax=8\n", 12, 12},
        {"[Rasters]\nCacheNormal=20\nCacheMax=60\n", 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        RasterDocument doc(c.settings);
        clsRasterTileCache cache(nullptr);
        EXPECT_EQ(cache.GetNormalSize(), c.normal);
        EXPECT_EQ(cache.GetMaximumSize(), c.maximum);
    }
}

// The maximum is 40 here, so one more tile makes the cache give up the tail of its list. Tile 0
// was added first and not asked for since, which puts it there; being dirty, it must reach its
// stream before its image goes.
TEST(RasterTileCache, FortyFirstTileUnloadsTheLeastRecentlyUsedAfterWritingIt) {
    RasterDocument doc;
    clsStorageManager manager("");
    clsRasterTileCache cache(&manager);
    auto raster = MakeRaster(&cache);
    const std::int16_t number = raster->GetRasterNumber();
    std::vector<clsRasterTile*> tiles;
    for (std::int16_t i = 0; i < 40; ++i) {
        tiles.push_back(LoadedTile(i, number));
        raster->AddTile(tiles.back());
    }
    tiles[0]->SetDirty(true);
    // Header, table and rows: the block past them is not stored.
    const std::vector<std::uint8_t> image(tiles[0]->GetPackedImage().begin(),
                                          tiles[0]->GetPackedImage().begin() + tiles[0]->GetPackedSize());
    raster->AddTile(LoadedTile(40, number));

    EXPECT_EQ(cache.GetTiles().size(), 40u);
    // Just the image goes. The tile object stays with its raster, so the pointer still holds and
    // the image can be loaded again.
    EXPECT_FALSE(tiles[0]->HasImage());
    EXPECT_FALSE(tiles[0]->IsDirty());
    // The stream: a u32 count and the packed image.
    const std::string stream = ReadTileStream(doc.Storage(), RasterTileStreamName(number, 0));
    ASSERT_EQ(stream.size(), 4 + image.size());
    EXPECT_EQ(U32(stream, 0), image.size());
    EXPECT_EQ(stream.substr(4), std::string(image.begin(), image.end()));

    // Read back from its stream: clean, whole, and not listed until asked for again.
    EXPECT_TRUE(cache.GetRasterTileImageData(raster.get(), tiles[0]));
    EXPECT_EQ(tiles[0]->GetPackedImage(), image);
    EXPECT_EQ(std::count(cache.GetTiles().begin(), cache.GetTiles().end(), tiles[0]), 0);
    // The first request loaded the image without listing the tile; this one finds the image
    // present and puts the tile at the head.
    EXPECT_TRUE(cache.GetRasterTileImageData(raster.get(), tiles[0]));
    EXPECT_EQ(cache.GetTiles().front(), tiles[0]);
}

// A lock keeps the image in memory but does not put off the writing. The cache may therefore hold
// more than its maximum while locks are held: 41 tiles here against 40.
TEST(RasterTileCache, LockedDirtyTileIsWrittenAndStaysLoaded) {
    RasterDocument doc;
    clsStorageManager manager("");
    clsRasterTileCache cache(&manager);
    auto raster = MakeRaster(&cache);
    // Locked first, so that the tiles added after it leave it at the tail.
    clsRasterTile* locked = LoadedTile(0, raster->GetRasterNumber());
    raster->AddTile(locked);
    ASSERT_TRUE(raster->LockTile(locked));
    locked->SetDirty(true);
    for (std::int16_t i = 1; i < 40; ++i) raster->AddTile(LoadedTile(i, raster->GetRasterNumber()));
    ASSERT_EQ(cache.GetTiles().back(), locked);

    raster->AddTile(LoadedTile(40, raster->GetRasterNumber()));
    EXPECT_TRUE(locked->HasImage());
    EXPECT_FALSE(locked->IsDirty());
    EXPECT_EQ(cache.GetTiles().size(), 41u);
    EXPECT_TRUE(manager.StreamExists(RasterTileStreamName(raster->GetRasterNumber(), 0)));
    EXPECT_FALSE(raster->UnlockTile(locked));

    // A request for a loaded tile moves it to the head.
    EXPECT_TRUE(cache.GetRasterTileImageData(raster.get(), locked));
    EXPECT_EQ(cache.GetTiles().front(), locked);
}

// The three tiles fail at different stages, yet each ends the same way: a 1-bit image of the
// tile's own size together with the answer false. HasImage alone thus does not show that a load
// succeeded.
TEST(RasterTileCache, FailedOrMissingTileReadGivesABlankImageAndFalse) {
    RasterDocument doc;
    clsStorageManager manager("");
    clsRasterTileCache cache(&manager);
    auto raster = MakeRaster(&cache);
    // A stream whose count promises more than it holds, one that is not an image, and none.
    WriteTileStream(doc.Storage(), RasterTileStreamName(raster->GetRasterNumber(), 0),
                std::string("\xFF\x00\x00\x00", 4) + std::string(40, '\0'));
    // The count of 8 agrees with the 8 letters, so this stream fails on its content and not on its
    // length. The explicit 4 keeps the zero bytes, at which a plain literal would end.
    WriteTileStream(doc.Storage(), RasterTileStreamName(raster->GetRasterNumber(), 1),
                std::string("\x08\x00\x00\x00", 4) + "notimage");
    QuietReports quiet;
    for (std::int16_t index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        auto* tile = new clsRasterTile(30, 20, index, 0, 1, raster->GetRasterNumber(), index);
        raster->AddTile(tile);
        EXPECT_FALSE(cache.GetRasterTileImageData(raster.get(), tile));
        ASSERT_TRUE(tile->HasImage());
        EXPECT_EQ(tile->GetBitCount(), 1);
        EXPECT_EQ(tile->GetImageWidth(), 30);
        EXPECT_EQ(tile->GetImageHeight(), 20);
    }
    // A lock that cannot load the tile is not held.
    auto* tile = new clsRasterTile(30, 20, 3, 0, 1, raster->GetRasterNumber(), 3);
    raster->AddTile(tile);
    // The failed lock leaves the count at 0, so the caller has nothing to unlock, though the blank
    // image stays in the tile.
    EXPECT_FALSE(raster->LockTile(tile));
    EXPECT_EQ(tile->GetLockCount(), 0);
    EXPECT_EQ(tile->GetBitCount(), 1);
}

// With no manager there is nowhere to write a dirty tile, so its change is lost and its image is
// released all the same. No raster takes the tile, so the test owns it and keeps it past the
// cache's end.
TEST(RasterTileCache, WithoutAManagerDirtyImagesAreDroppedAtDestruction) {
    RasterDocument doc("", false);
    auto cache = std::make_unique<clsRasterTileCache>(nullptr);
    std::unique_ptr<clsRasterTile> tile(LoadedTile(0, 0));
    tile->SetDirty(true);
    cache->AddTile(tile.get());
    cache.reset();
    EXPECT_FALSE(tile->HasImage());
}

// The list runs from the most to the least recently used. A tile can come in directly and through
// its raster; listing it twice would give other, tile, tile instead of other, tile.
TEST(RasterTileCache, ATileListedAgainIsListedOnceAndLeavesWithItsRaster) {
    RasterDocument doc("", false);
    clsRasterTileCache cache(nullptr);
    auto raster = MakeRaster(&cache);
    clsRasterTile* tile = LoadedTile(0, raster->GetRasterNumber());
    clsRasterTile* other = LoadedTile(1, raster->GetRasterNumber());
    cache.AddTile(tile);
    raster->AddTile(tile);  // the raster lists its loaded tile in the same cache
    raster->AddTile(other);
    EXPECT_EQ(cache.GetTiles(), (std::vector<clsRasterTile*>{other, tile}));
    cache.AddTile(tile);  // again: to the front, not a second entry
    EXPECT_EQ(cache.GetTiles(), (std::vector<clsRasterTile*>{tile, other}));
    // The raster takes its tiles off the list, or the cache would be left with pointers to tiles
    // of a destroyed raster.
    raster.reset();
    EXPECT_TRUE(cache.GetTiles().empty());
}

// The manager's own name goes in front of the raster's path. A single request for the raster's
// folder covers the tiles below it, and it arrives at the access's destroyStream, which here notes
// the path.
TEST(RasterTileCache, StreamsAreNamedByRasterAndTile) {
    EXPECT_EQ(RasterTileStreamName(3, 17), "Rasters\\3\\17");
    RasterDocument doc;
    clsStorageManager manager("Raster");
    clsRasterTileCache cache(&manager);
    auto raster = MakeRaster(&cache);
    raster->SetRasterNumber(3);
    EXPECT_TRUE(raster->DestroyTileStreams());
    EXPECT_EQ(doc.destroyed, std::vector<std::string>{"Raster\\Rasters\\3"});
}

// Column 2 starts at 2 * 25.6 = 51.2 metres and row 1 at 25.6. The full height of 25.6 would end
// at 51.2, past the raster's top at 50, so it is cut to 50 - 25.6 = 24.4.
TEST(Raster, TileRectangleIsCutToTheBounds) {
    auto raster = MakeRaster(nullptr);
    const clsRasterTile tile(256, 256, 2, 1, 1, raster->GetRasterNumber(), 0);
    const Rectangle r = raster->GetTileRect(&tile);
    EXPECT_NEAR(r.MinX(), 51.2 * METRE, 1e-6);
    EXPECT_NEAR(r.MinY(), 25.6 * METRE, 1e-6);
    EXPECT_NEAR(r.Width(), 25.6 * METRE, 1e-6);
    EXPECT_NEAR(r.Height(), 24.4 * METRE, 1e-6);
}

// The window goes 10 pixels beyond the region to the left and below and 20 to the right and above,
// then is cut to the image. The second region covers 300 to 400 by 200 to 250 pixels and gives 290
// to 420 by 190 to 270. In the first, 5 - 10 is raised to 0; in the third, 1000 + 20 is lowered to
// 1000.
TEST(Raster, LazyWindowHasAMarginAndStaysInTheImage) {
    auto raster = MakeRaster(nullptr);
    auto other = MakeRaster(nullptr);
    struct Case {
        Rectangle region;  // 10 pixels per metre
        std::int32_t left, lower, right, upper;
    };
    const Case cases[] = {
        {Rectangle(0.5 * METRE, 0.5 * METRE, 10 * METRE, 10 * METRE), 0, 0, 125, 125},
        {Rectangle(30 * METRE, 20 * METRE, 10 * METRE, 5 * METRE), 290, 190, 420, 270},
        {Rectangle(90 * METRE, 45 * METRE, 10 * METRE, 5 * METRE), 890, 440, 1000, 500},
    };
    QuietReports quiet;
    for (const Case& c : cases) {
        ASSERT_TRUE(raster->BeginLazyTiling(c.region));
        const clsLazyTilingState& s = GetLazyTilingState();
        EXPECT_EQ(s.activeRaster, raster->GetRasterNumber());
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.lower, c.lower);
        EXPECT_EQ(s.right, c.right);
        EXPECT_EQ(s.upper, c.upper);
        EXPECT_FALSE(other->BeginLazyTiling(c.region));  // one raster at a time
        // A static call, since the window belongs to no raster object. Afterwards -1 marks that no
        // raster is active.
        clsRaster::EndLazyTiling();
        EXPECT_EQ(GetLazyTilingState().activeRaster, -1);
    }
}

TEST(Raster, ExportRefusesWithoutTilesOrWithFourBitTiles) {
    RasterDocument doc("", false);
    clsRasterTileCache cache(nullptr);
    auto raster = MakeRaster(&cache);
    EXPECT_EQ(raster->Export(PathIn("out.bmp")), RASTER_NO_TILES);
    clsRasterTile* tile = LoadedTile(0, raster->GetRasterNumber(), 4);
    raster->AddTile(tile);
    EXPECT_EQ(raster->Export(PathIn("out.bmp")), -1);
    EXPECT_EQ(tile->GetLockCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(PathIn("out.bmp")));
}

TEST(Raster, LazyTileIsCutFromTheSourceImageAndWrittenLater) {
    RasterDocument doc;
    ImageModule module;
    const std::string source = PathIn("source.txt");
    std::ofstream(source) << "1000 500";
    clsStorageManager manager("");
    clsRasterTileCache cache(&manager);
    std::unique_ptr<clsRaster> made = MakeRaster(&cache, source);
    clsRaster& raster = *made;
    // Column 2, row 1: reaches 12 pixels above the image top.
    auto* tile = new clsRasterTile(256, 256, 2, 1, 1, raster.GetRasterNumber(), 6);
    raster.AddTile(tile);

    ASSERT_TRUE(raster.BeginLazyTiling(raster.GetTileRect(tile)));
    EXPECT_EQ(GetLazyTilingState().image, nullptr);  // made at the first tile that needs it
    ASSERT_TRUE(raster.LockTile(tile));
    ASSERT_NE(GetLazyTilingState().image, nullptr);
    // The cut pixels are in no stream yet, so the tile is dirty from the start and the cache must
    // write it before unloading it.
    EXPECT_TRUE(tile->IsDirty());
    EXPECT_EQ(tile->GetWidth(), 256);
    EXPECT_EQ(tile->GetHeight(), 244);
    // The module counts rows from the top of the image while tile rows count from the bottom. Row
    // 1 covers 256 to 500 from below, which is 0 to 244 from above; column 2 covers 512 to 768.
    EXPECT_EQ(std::vector<std::int32_t>(module.Log().lastRegion, module.Log().lastRegion + 4),
              (std::vector<std::int32_t>{512, 0, 768, 244}));
    const std::uint8_t* px = tile->GetPackedImage().data() + DIB_HEADER_SIZE;  // bottom row first
    // The pixels follow the header directly and start with blue, then green. The first stored row
    // is the tile's lowest, the last of the source rows 0 to 243 it covers.
    EXPECT_EQ(px[0], image_test::BlueAt(512));
    EXPECT_EQ(px[1], image_test::GreenAt(243));
    EXPECT_EQ(module.Log().opens, 1);

    // A second tile uses the same image.
    auto* second = new clsRasterTile(256, 256, 1, 1, 1, raster.GetRasterNumber(), 5);
    raster.AddTile(second);
    EXPECT_TRUE(raster.LockTile(second));
    EXPECT_EQ(module.Log().opens, 1);

    clsRaster::EndLazyTiling();
    EXPECT_EQ(GetLazyTilingState().image, nullptr);
    EXPECT_EQ(GetLazyTilingState().activeRaster, -1);

    // Pruning writes the cut tile to its stream.
    raster.UnlockTile(tile);
    raster.UnlockTile(second);
    // Loading through a lock does not list the tile, so it is put on the list by hand for the
    // pruning to meet it.
    cache.AddTile(tile);
    while (cache.PruneRasterTileCache(clsRasterTileCache::PRUNE_UNLOAD)) {
    }
    EXPECT_FALSE(tile->IsDirty());
    EXPECT_NE(ReadTileStream(doc.Storage(), RasterTileStreamName(raster.GetRasterNumber(), 6)), "<missing>");
}

TEST(Raster, LazyTileFailuresGiveABlankTile) {
    struct Case {
        const char* name;
        bool withModule;
        bool sourceExists;
        const char* report;
    };
    const Case cases[] = {
        {"no image module", false, true, "LazyTile init failed"},
        {"source missing", true, false, "Lazy tile open failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterDocument doc;
        std::unique_ptr<ImageModule> module;
        if (c.withModule) module = std::make_unique<ImageModule>();
        const std::string source = PathIn("lazy.txt");
        // Both cases use one path, so the file made for the first must be gone before the second.
        std::filesystem::remove(source);
        if (c.sourceExists) std::ofstream(source) << "1000 500";
        clsStorageManager manager("");
        clsRasterTileCache cache(&manager);
        std::unique_ptr<clsRaster> made = MakeRaster(&cache, source);
        clsRaster& raster = *made;
        auto* tile = new clsRasterTile(256, 256, 0, 0, 1, raster.GetRasterNumber(), 0);
        raster.AddTile(tile);
        ASSERT_TRUE(raster.BeginLazyTiling(raster.GetTileRect(tile)));
        QuietReports quiet;
        EXPECT_FALSE(cache.GetRasterTileImageData(&raster, tile));
        EXPECT_TRUE(std::any_of(quiet.Texts().begin(), quiet.Texts().end(),
                                [&](const std::string& text) { return text.find(c.report) != std::string::npos; }));
        EXPECT_EQ(tile->GetBitCount(), 1);
        // A dirty blank would be written to the tile's stream and later be read back in place of
        // the real picture.
        EXPECT_FALSE(tile->IsDirty());
        clsRaster::EndLazyTiling();
    }
}

TEST(Raster, ExportGoesThroughTheFirstImageModuleOfferingIt) {
    RasterDocument doc("", false);
    clsRasterTileCache cache(nullptr);
    {
        // No module offers the interface: -1, and the tile is unlocked again.
        ImageModule blank(image_test::CLSID_TestBlank);
        auto raster = MakeRaster(&cache);
        clsRasterTile* tile = LoadedTile(0, raster->GetRasterNumber(), 8);
        raster->AddTile(tile);
        EXPECT_EQ(raster->Export(PathIn("out.img")), -1);
        EXPECT_EQ(tile->GetLockCount(), 0);
    }
    ImageModule module;
    // A four-bit first tile asks no module.
    {
        auto raster = MakeRaster(&cache);
        raster->AddTile(LoadedTile(0, raster->GetRasterNumber(), 4));
        EXPECT_EQ(raster->Export(PathIn("out.img")), -1);
        EXPECT_EQ(module.Log().exports, 0);
    }
    // Sizes past 16 bits reach the module whole.
    auto raster = MakeRaster(&cache);
    // Cut to 16 bits these would read 70000 - 65536 = 4464 and 66000 - 65536 = 464.
    raster->SetImageSize(70000, 66000);
    clsRasterTile* tile = LoadedTile(0, raster->GetRasterNumber(), 8);
    raster->AddTile(tile);
    ASSERT_EQ(raster->Export(PathIn("out.img")), 0);
    EXPECT_EQ(module.Log().exports, 1);
    EXPECT_EQ(module.Log().exportFile, PathIn("out.img"));
    EXPECT_EQ(module.Log().exportRaster, raster.get());
    const std::vector<std::uint8_t>& header = module.Log().exportHeader;
    // A 40-byte bitmap header and 256 colours of 4 bytes, 1064 bytes in all. The checks below read
    // its size, width, height, planes, bits per pixel and compression.
    ASSERT_EQ(header.size(), 40u + 4 * 256);
    EXPECT_EQ(platform::sys::getLE32(&header[0]), 40u);
    EXPECT_EQ(platform::sys::getLE32(&header[4]), 70000u);
    EXPECT_EQ(platform::sys::getLE32(&header[8]), 66000u);
    EXPECT_EQ(platform::sys::getLE16(&header[12]), 1);
    EXPECT_EQ(platform::sys::getLE16(&header[14]), 8);
    EXPECT_EQ(platform::sys::getLE32(&header[16]), 0u);
    EXPECT_TRUE(std::equal(header.begin() + 40, header.end(), tile->GetColourTable()));
    // The header is withdrawn once the export is over, so a module must copy what it wants to
    // keep.
    EXPECT_EQ(GetRasterExportHeader(), nullptr);
    EXPECT_EQ(tile->GetLockCount(), 0);

    // The module's failure is the export's.
    module.Log().exportAnswer = E_FAIL;
    EXPECT_EQ(raster->Export(PathIn("out.img")), -1);
    EXPECT_EQ(tile->GetLockCount(), 0);
}
