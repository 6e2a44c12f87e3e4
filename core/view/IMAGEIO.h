// Image files through an outside image module: binds to the first module of category
// "Image", opens an image through it and turns the image into a raster of tiles on several
// scale sets, or reads single tiles on demand (lazy tiling). Tiles are bytes: the module
// hands out packed device-independent bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/exchange/NOTICES.h"
#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/NOTIFY.h"
#include "platform/com/com.h"

class clsArea;
class clsCoreDoc;
class clsNamedValueArray;
class clsRaster;
class clsRasterTile;

// ---- The image-module contract ----
// Interfaces with fixed identifiers and method order; every method returns an HRESULT and
// texts are 8-bit, zero-terminated. Methods named Reserved hold places the engine never
// calls, so that the ones it does call sit where modules put them.

inline constexpr IID IID_IImageModule{0x493CE9DC, 0xD3F6, 0x9025, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IImageSource{0x493CE9E0, 0xD3F6, 0x9025, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IImageRegionReader{0xF497FE5D, 0xAB98, 0xF728,
                                            {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
// Offered by image modules that can write a raster to a file.
inline constexpr IID IID_IImageExport{0xD113C8F5, 0x8A74, 0x87B0, {0x9A, 0x4A, 0x5D, 0x6E, 0x6B, 0xBB, 0x0D, 0xA4}};

// What an open image tells: fields 1 and 2 (index 0 and 1) its size in pixels, 5 and 6 the
// size tiles are cut from, 7 to 10 a window (left, top, right, bottom).
struct ImageInfo {
    std::int32_t field[10];
};
struct ImageSize {
    std::int32_t width;
    std::int32_t height;
};
// Four values for the module and a fifth word, always 1.
struct ImageOpenRecord {
    std::int32_t value[4];
    std::int32_t one;
};
// Image pixels, rows counted from the top.
struct ImageRegion {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
// The bitmap asked for; a negative height asks for rows from the top.
struct ImageOutputSize {
    std::int32_t width;
    std::int32_t height;
};
// A packed bitmap (40-byte header, colour table, rows) in a block the module allocates
// with CoTaskMemAlloc; the engine copies it and frees the block with CoTaskMemFree.
struct ImagePackedDIB {
    std::uint8_t* bits;
    std::uint32_t size;
};

class IImageModule : public IUnknown {
public:
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    // A new library object, one reference for the caller.
    virtual HRESULT CreateImageLibrary(IUnknown** library) = 0;

protected:
    ~IImageModule() = default;
};

// The library object itself (asked for by no identifier; it answers the two below).
class IImageLibrary : public IUnknown {
public:
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Close() = 0;
    // 0 on success.
    virtual HRESULT GetInfo(ImageInfo* info) = 0;

protected:
    ~IImageLibrary() = default;
};

class IImageSource : public IUnknown {
public:
    virtual HRESULT GetImageSize(const char* fileName, ImageSize* size) = 0;
    // The record may be null.
    virtual HRESULT Open(const char* fileName, const ImageOpenRecord* record) = 0;
    // Writes the library object's image (the one SetImage handed it) under the name; the
    // format follows the name. 0 on success.
    virtual HRESULT SaveImage(const char* fileName) = 0;

protected:
    ~IImageSource() = default;
};

class IImageRegionReader : public IUnknown {
public:
    // The packed bitmap (copied) becomes the library object's image, in place of any open
    // file. 0 on success.
    virtual HRESULT SetImage(const std::uint8_t* packed, std::uint32_t size) = 0;
    // A null region reads the whole image.
    virtual HRESULT ReadRegion(const ImageRegion* region, const ImageOutputSize* size, ImagePackedDIB* dib) = 0;

protected:
    ~IImageRegionReader() = default;
};

class IImageExport : public IUnknown {
public:
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    // Writes the raster to the file; the bitmap header to write is GetRasterExportHeader's
    // (core/storage/RASTER.h) while the call runs. Negative on failure.
    virtual HRESULT Export(const char* fileName, clsRaster* raster) = 0;

protected:
    ~IImageExport() = default;
};

// ---- Binding ----

// Where binding to the image module stopped.
enum class ImageBinding { Bound, NoManager, NoModule, NoObject, NoInterfaces };

// Binds to the first module of category "Image" (case ignored) in the module manager's order:
// its library object with the source and the region reader, all three set or all three null.
// Reports nothing; each caller says what a failure means to it.
ORBEL_API ImageBinding BindImageLibrary(IImageLibrary** library, IImageSource** source, IImageRegionReader** reader);

// ---- Notices ----

// Progress of TileRaster: the parameter points to the 16-bit percentage.
inline constexpr std::int32_t IMAGEFILE_NOTIFY_PROGRESS = 6;
// A new raster for the document to take: the parameter is a clsImageRasterNotice.
inline constexpr std::int32_t IMAGEFILE_NOTIFY_NEW_RASTER = 0x60001;
// An attribute assignment: the parameter is a clsAttributeBlock.
inline constexpr std::int32_t IMAGEFILE_NOTIFY_ATTRIBUTES = 0x3D0002;

struct clsImageRasterNotice {
    clsRaster* raster;
    // The tiler always sends 0; listeners do not read it yet.
    std::int32_t flag;
};
// The raster's layer goes in a clsAttributeBlock (core/exchange/NOTICES.h): table "Layers",
// text "Name=<layer>". The tiler sends it twice, first with the ID 0x7FFFFFFF (no feature:
// the layer record itself), then with the raster's ID.

// Statuses.
inline constexpr std::int32_t IMAGEFILE_NO_LIBRARY = -48;
inline constexpr std::int32_t IMAGEFILE_UNREADABLE = -41;

class ORBEL_API clsImageFile {
public:
    clsImageFile();
    // Closes the image and releases the reader, the source and the library object.
    virtual ~clsImageFile();
    clsImageFile(const clsImageFile&) = delete;
    clsImageFile& operator=(const clsImageFile&) = delete;

    // Binds to the first module of category "Image"; true at once when bound. Failures are
    // reported and leave the object unbound.
    bool CreateLibraryObject();
    // 0; IMAGEFILE_NO_LIBRARY unbound; -1 without options or "BOUNDS"; IMAGEFILE_UNREADABLE
    // when the file (its name up to the first ",", else the first "|") cannot be read. Keeps
    // the bounds' corners and the full name; empties the raster list.
    std::int32_t PrepareImage(const char* fileName, clsNamedValueArray* options);
    bool OpenImage();
    bool OpenImageWithRecord(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
    void CloseImage();
    void Reset();
    bool GetImageSize(std::int32_t* width, std::int32_t* height);
    // Makes the raster and its tiles (read now, or left for lazy reading) and hands it to
    // the listener, which is registered with the raster while it is built. Answers 0.
    std::int32_t TileRaster(clsCoreDoc* doc, const clsHandlerPair& listener, clsArea* area,
                            clsNamedValueArray* options);
    // The tile's image read through the module: 0, or -1.
    std::int32_t ReadTile(clsRaster* raster, clsRasterTile* tile);

    // PrepareImage and OpenImage: 0, or the first failure's status (-1 when the open fails).
    std::int32_t ReadBoundsFile(const char* path, clsNamedValueArray* options);
    // Keeps the pixel window (rows counted from the top) that tiles are cut from; false when
    // it is empty or leaves the image.
    bool LoadRegion(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Reads the tile's region through the module into the tile and marks it dirty: 0, or -1
    // without a loaded window or when the read fails.
    std::int32_t CutTile(clsRaster* raster, clsRasterTile* tile);
    const std::string& GetPath() const { return m_strFileName; }
    const clsDPoint* GetCorners() const { return m_Corners; }
    bool HasLibrary() const { return m_pLibrary != nullptr; }

    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    // Progress that reaches the object goes on to its own listeners.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);

    // The rasters made; not owned (the document takes each one it is told about).
    const std::vector<clsRaster*>& GetRasters() const { return m_Rasters; }

private:
    // The tile's region (rows from the top) in an image of the height; false when empty.
    bool TileRegion(const clsRaster* raster, const clsRasterTile* tile, std::int32_t width, std::int32_t height,
                    ImageRegion* region, ImageOutputSize* size) const;
    std::int32_t ReadInto(clsRasterTile* tile, const ImageRegion& region, const ImageOutputSize& size);
    void ReleaseInterfaces();

    std::string m_strFileName;
    clsDPoint m_Corners[4];
    IImageLibrary* m_pLibrary = nullptr;
    IImageSource* m_pSource = nullptr;
    IImageRegionReader* m_pReader = nullptr;
    std::vector<clsRaster*> m_Rasters;
    clsNotifier m_Notifier;
    // The window LoadRegion keeps; none before.
    bool m_bRegionLoaded = false;
    ImageRegion m_Region{0, 0, 0, 0};
};
