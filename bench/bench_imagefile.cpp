// Every full-resolution tile (320 x 200) of a 20,000 x 20,000 8-bit grey LZW TIFF, one tiled
// 256 x 256 and one in strips of 16 rows, read through clsImageFile::ReadTile over our image
// module, against the same windows read with libtiff directly in the same order. The
// reference decodes each block a window covers once and keeps it while the next window
// still needs it (a band of windows shares its strips or its row of tiles), and copies the
// window's rows into a 4-byte-aligned buffer as a bitmap holds them. The files are made once
// with libtiff and kept in /tmp/orbel-bench; the windows of both paths are checked equal
// before any timing.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "core/exchange/MODMAN.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "modules/imagelib/IMAGELIB.h"
#include "orbel/COREVAR.h"
#include "platform/com/loader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t SIDE = 20000;
constexpr std::int32_t TILE_WIDTH = 320;   // the tiler's default tile
constexpr std::int32_t TILE_HEIGHT = 200;
constexpr std::uint32_t BLOCK_SIDE = 256;  // the tiled file's tiles
constexpr std::uint32_t STRIP_ROWS = 16;   // the strip file's strips

// A grey that LZW packs to about half: a slow ramp with a little noise.
std::uint8_t GreyAt(std::uint32_t x, std::uint32_t y) {
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    return static_cast<std::uint8_t>((x + y) / 64 + (h & 7));
}

// Writes the file under a temporary name and renames it, so that a run cut short leaves none.
fs::path MakeTiff(bool tiled) {
    const fs::path folder = "/tmp/orbel-bench";
    const fs::path path = folder / (tiled ? "grey20000-tiled256.tif" : "grey20000-strips16.tif");
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::create_directories(folder, ec);
    const fs::path part = path.string() + ".part";
    TIFF* tif = TIFFOpen(part.c_str(), "w");
    if (!tif) throw std::runtime_error("cannot write " + part.string());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, SIDE);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, SIDE);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, BLOCK_SIDE);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, BLOCK_SIDE);
        std::vector<std::uint8_t> block(BLOCK_SIDE * BLOCK_SIDE);
        for (std::uint32_t ty = 0; ty < SIDE && ok; ty += BLOCK_SIDE)
            for (std::uint32_t tx = 0; tx < SIDE && ok; tx += BLOCK_SIDE) {
                for (std::uint32_t j = 0; j < BLOCK_SIDE; ++j)
                    for (std::uint32_t i = 0; i < BLOCK_SIDE; ++i)
                        block[j * BLOCK_SIDE + i] = tx + i < SIDE && ty + j < SIDE ? GreyAt(tx + i, ty + j) : 0;
                ok = TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, 0), block.data(),
                                          static_cast<tmsize_t>(block.size())) >= 0;
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, STRIP_ROWS);
        std::vector<std::uint8_t> strip(SIDE * STRIP_ROWS);
        for (std::uint32_t y = 0; y < SIDE && ok; y += STRIP_ROWS) {
            const std::uint32_t rows = std::min(STRIP_ROWS, SIDE - y);
            for (std::uint32_t j = 0; j < rows; ++j)
                for (std::uint32_t i = 0; i < SIDE; ++i) strip[j * SIDE + i] = GreyAt(i, y + j);
            ok = TIFFWriteEncodedStrip(tif, y / STRIP_ROWS, strip.data(), static_cast<tmsize_t>(rows) * SIDE) >= 0;
        }
    }
    TIFFClose(tif);
    if (!ok) throw std::runtime_error("cannot write " + part.string());
    fs::rename(part, path);
    return path;
}

// The window of full-resolution tile (column, row) in image rows from the top: row 0 is the
// bottom band, as the tiler numbers them.
struct Window {
    std::int32_t left, top, right, bottom;
};
Window WindowOf(std::int32_t column, std::int32_t row) {
    const std::int32_t left = column * TILE_WIDTH;
    const std::int32_t right = std::min<std::int32_t>(left + TILE_WIDTH, SIDE);
    const std::int32_t bottom = static_cast<std::int32_t>(SIDE) - row * TILE_HEIGHT;
    const std::int32_t top = std::max<std::int32_t>(bottom - TILE_HEIGHT, 0);
    return {left, top, right, bottom};
}
constexpr std::int32_t COLUMNS = (SIDE + TILE_WIDTH - 1) / TILE_WIDTH;
constexpr std::int32_t ROWS = (SIDE + TILE_HEIGHT - 1) / TILE_HEIGHT;

// libtiff directly: the blocks a window covers, decoded once while consecutive windows need
// them.
class DirectReader {
public:
    explicit DirectReader(const fs::path& path) : tif_(TIFFOpen(path.c_str(), "r")) {
        if (!tif_) throw std::runtime_error("cannot read " + path.string());
        tiled_ = TIFFIsTiled(tif_) != 0;
        if (tiled_) {
            TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &blockWidth_);
            TIFFGetField(tif_, TIFFTAG_TILELENGTH, &blockHeight_);
        } else {
            blockWidth_ = SIDE;
            TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &blockHeight_);
        }
    }
    ~DirectReader() { TIFFClose(tif_); }
    DirectReader(const DirectReader&) = delete;
    DirectReader& operator=(const DirectReader&) = delete;

    // The window's rows, top first, each padded to 4 bytes.
    void Read(const Window& w, std::vector<std::uint8_t>& out) {
        const std::uint32_t stride = (static_cast<std::uint32_t>(w.right - w.left) + 3) & ~3u;
        out.assign(static_cast<std::size_t>(stride) * static_cast<std::uint32_t>(w.bottom - w.top), 0);
        const std::uint32_t firstRow = static_cast<std::uint32_t>(w.top) / blockHeight_;
        const std::uint32_t lastRow = static_cast<std::uint32_t>(w.bottom - 1) / blockHeight_;
        const std::uint32_t firstColumn = static_cast<std::uint32_t>(w.left) / blockWidth_;
        const std::uint32_t lastColumn = static_cast<std::uint32_t>(w.right - 1) / blockWidth_;
        // Blocks of rows this window leaves are not needed again.
        for (auto it = blocks_.begin(); it != blocks_.end();) {
            const std::uint32_t row = it->first / BlocksAcross();
            it = row < firstRow || row > lastRow ? blocks_.erase(it) : std::next(it);
        }
        for (std::uint32_t br = firstRow; br <= lastRow; ++br)
            for (std::uint32_t bc = firstColumn; bc <= lastColumn; ++bc) {
                const std::vector<std::uint8_t>& block = Block(br * BlocksAcross() + bc);
                const std::int32_t bx = static_cast<std::int32_t>(bc * blockWidth_);
                const std::int32_t by = static_cast<std::int32_t>(br * blockHeight_);
                const std::int32_t x0 = std::max(w.left, bx);
                const std::int32_t x1 = std::min<std::int32_t>(w.right, bx + static_cast<std::int32_t>(blockWidth_));
                const std::int32_t y0 = std::max(w.top, by);
                const std::int32_t y1 = std::min<std::int32_t>(w.bottom, by + static_cast<std::int32_t>(blockHeight_));
                for (std::int32_t y = y0; y < y1; ++y)
                    std::memcpy(out.data() + static_cast<std::size_t>(y - w.top) * stride + (x0 - w.left),
                                block.data() + static_cast<std::size_t>(y - by) * blockWidth_ + (x0 - bx),
                                static_cast<std::size_t>(x1 - x0));
            }
    }

private:
    std::uint32_t BlocksAcross() const { return (SIDE + blockWidth_ - 1) / blockWidth_; }
    const std::vector<std::uint8_t>& Block(std::uint32_t index) {
        auto found = blocks_.find(index);
        if (found != blocks_.end()) return found->second;
        std::vector<std::uint8_t> block(static_cast<std::size_t>(blockWidth_) * blockHeight_);
        const tmsize_t got = tiled_ ? TIFFReadEncodedTile(tif_, index, block.data(), static_cast<tmsize_t>(block.size()))
                                    : TIFFReadEncodedStrip(tif_, index, block.data(), static_cast<tmsize_t>(block.size()));
        if (got < 0) throw std::runtime_error("libtiff could not decode a block");
        return blocks_.emplace(index, std::move(block)).first->second;
    }

    TIFF* tif_;
    bool tiled_ = false;
    std::uint32_t blockWidth_ = 0;
    std::uint32_t blockHeight_ = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
};

// The engine with our image module as its first module of category "Image", the registry
// kept in the bench's own folder.
struct Engine {
    Engine() {
        setenv("ORBEL_HOME", benchFolder("bench_imagefile").c_str(), 1);
        std::string error;
        platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(IMAGELIB_MODULE, &error);
        auto registerServer = module ? module->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
        if (!registerServer || registerServer() != S_OK) throw std::runtime_error("image module: " + error);
        GetModuleManager()->AddModule("Image", 1, "IMAGELIB", 0, "IMAGELIB", imagelib::CLSID_IMAGELIB);
    }
    // The record holds the module's class factory: released while the module is still loaded.
    ~Engine() {
        if (clsModuleManager* manager = GetModuleManager()) manager->RemoveAll();
    }
};
void StartEngine() { static const Engine engine; }

// The image opened through clsImageFile, with a raster frame of the file's size.
struct EngineImage {
    explicit EngineImage(const fs::path& path) {
        StartEngine();
        if (!image.CreateLibraryObject()) throw std::runtime_error("no image module");
        clsNamedValueArray options;
        clsVariant bounds(CV_RECTANGLE);
        bounds.Value.Rect = Rectangle(0, 0, SIDE, SIDE);
        options.SetValue(clsNamedValue("BOUNDS", bounds));
        if (image.ReadBoundsFile(path.string().c_str(), &options) != 0) throw std::runtime_error("cannot open image");
        const clsDPoint corners[4] = {clsDPoint(0, 0), clsDPoint(0, SIDE), clsDPoint(SIDE, SIDE), clsDPoint(SIDE, 0)};
        raster = std::make_unique<clsRaster>(1, 4, corners, path.string());
        raster->SetImageSize(SIDE, SIDE);
        raster->SetTileSize(TILE_WIDTH, TILE_HEIGHT);
    }
    // The tile read through the module; its pixels stay in the tile.
    bool Read(clsRasterTile& tile) {
        return image.ReadTile(raster.get(), &tile) == 0;
    }
    clsImageFile image;
    std::unique_ptr<clsRaster> raster;
};

clsRasterTile FullTile(const clsRaster& raster, std::int32_t column, std::int32_t row) {
    const Window w = WindowOf(column, row);
    return clsRasterTile(w.right - w.left, w.bottom - w.top, static_cast<std::int16_t>(column),
                         static_cast<std::int16_t>(row), 1, raster.GetRasterNumber(), 0);
}

// Both paths give the same pixels for the corners' and the middle's tiles.
void CheckEqual(EngineImage& engine, DirectReader& direct) {
    const std::int32_t places[][2] = {{0, 0}, {COLUMNS - 1, 0}, {COLUMNS / 2, ROWS / 2}, {0, ROWS - 1},
                                      {COLUMNS - 1, ROWS - 1}};
    std::vector<std::uint8_t> expected;
    for (const auto& place : places) {
        clsRasterTile tile = FullTile(*engine.raster, place[0], place[1]);
        if (!engine.Read(tile) || tile.GetBitCount() != 8)
            throw std::runtime_error("the engine could not read a tile");
        const Window w = WindowOf(place[0], place[1]);
        direct.Read(w, expected);
        const std::int32_t width = w.right - w.left;
        const std::int32_t height = w.bottom - w.top;
        std::int32_t storedHeight = 0;
        std::memcpy(&storedHeight, tile.GetPackedImage().data() + 8, 4);
        const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) & ~3u;
        for (std::int32_t y = 0; y < height; ++y) {
            // A bitmap of positive height holds its bottom row first.
            const std::uint8_t* row = tile.GetRowAddress(storedHeight < 0 ? y : height - 1 - y);
            if (!row || std::memcmp(row, expected.data() + static_cast<std::size_t>(y) * stride, width) != 0)
                throw std::runtime_error("the engine's tile differs from libtiff's window");
        }
    }
}

void ReadTiles(benchmark::State& state, bool tiled, bool throughEngine) {
    fs::path path;
    std::unique_ptr<EngineImage> engine;
    try {
        path = MakeTiff(tiled);
        engine = std::make_unique<EngineImage>(path);
        DirectReader check(path);
        CheckEqual(*engine, check);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<std::uint8_t> out;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        // Each pass starts with nothing decoded on either side.
        std::optional<DirectReader> direct;
        if (throughEngine)
            engine->image.OpenImage();
        else
            direct.emplace(path);
        for (std::int32_t row = 0; row < ROWS; ++row)
            for (std::int32_t column = 0; column < COLUMNS; ++column) {
                if (throughEngine) {
                    clsRasterTile tile = FullTile(*engine->raster, column, row);
                    if (!engine->Read(tile)) state.SkipWithError("a tile could not be read");
                    benchmark::DoNotOptimize(tile.GetPackedImage().data());
                } else {
                    direct->Read(WindowOf(column, row), out);
                    benchmark::DoNotOptimize(out.data());
                }
            }
        pixels += static_cast<std::int64_t>(SIDE) * SIDE;
    }
    state.counters["tiles"] = ROWS * COLUMNS;
    state.SetItemsProcessed(pixels);
}

void BM_ReadTile_Tiled(benchmark::State& state) { ReadTiles(state, true, true); }
void BM_LibTiff_Tiled(benchmark::State& state) { ReadTiles(state, true, false); }
void BM_ReadTile_Strips(benchmark::State& state) { ReadTiles(state, false, true); }
void BM_LibTiff_Strips(benchmark::State& state) { ReadTiles(state, false, false); }

BENCHMARK(BM_ReadTile_Tiled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibTiff_Tiled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTile_Strips)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibTiff_Strips)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
