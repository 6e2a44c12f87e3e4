// Recorded metafiles: our own display list of a device context's drawing, read only by our
// own programs. A recording device context (DeviceContext::recordMetafile, CreateEnhMetaFile)
// keeps every drawing call with the state it drew in; CloseEnhMetaFile turns it into a
// metafile handle, and PlayEnhMetaFile (a DeviceContext member) draws it stretched from its
// frame into a rectangle of any device context, inside that context's clip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

namespace platform::gdi {

class DeviceContext;

inline constexpr int OBJ_ENHMETADC = 12;
inline constexpr int OBJ_ENHMETAFILE = 13;

// What GetEnhMetaFileHeader tells of a metafile. The frame is in 0.01 mm from the
// reference device's origin, the bounds in the reference device's pixels (inclusive, as
// the frame's right and bottom are); the description keeps its inner and final zeros.
struct EnhMetaHeader {
    RectL rclBounds;
    RectL rclFrame;
    Size szlDevice;       // the reference device in pixels
    Size szlMillimeters;  // and in millimetres
    std::uint32_t nRecords = 0;
    std::string description;
};

struct MetaRecord;

// A finished recording: immutable, so copies share it.
class PLATFORM_GDI_API Metafile {
public:
    Metafile();
    ~Metafile();
    Metafile(const Metafile&);
    Metafile& operator=(const Metafile&);

    const EnhMetaHeader& header() const { return header_; }
    // The bytes our peers read back (GetEnhMetaFileBits).
    std::vector<std::uint8_t> serialise() const;
    // Bytes of serialise(); nothing for bytes that are cut short, damaged or hostile.
    static std::optional<Metafile> parse(std::span<const std::uint8_t> bytes);

    // Reference pixels of the frame (fractional: the frame is in 0.01 mm).
    double frameLeftPixels() const;
    double frameTopPixels() const;
    double frameWidthPixels() const;
    double frameHeightPixels() const;

    // For the recorder and the player.
    EnhMetaHeader header_;
    std::shared_ptr<const std::vector<MetaRecord>> records_;
};

// A metafile in the object table.
class PLATFORM_GDI_API MetafileObject : public GdiObject {
public:
    explicit MetafileObject(Metafile m) : metafile(std::move(m)) {}
    int type() const override { return OBJ_ENHMETAFILE; }
    Metafile metafile;
};

// CreateEnhMetaFile without a file: reference null is the screen; frame null is made from
// what is drawn. The description is kept as given (application\0picture\0\0).
PLATFORM_GDI_API std::unique_ptr<DeviceContext> CreateEnhMetaFile(const DeviceContext* reference,
                                                                  const RectL* frame001mm,
                                                                  std::string_view description);
// A literal description keeps its inner zeros ("OrbelGIS\0View\0\0" whole).
template <std::size_t N>
std::unique_ptr<DeviceContext> CreateEnhMetaFile(const DeviceContext* reference, const RectL* frame001mm,
                                                 const char (&description)[N]) {
    return CreateEnhMetaFile(reference, frame001mm, std::string_view(description, N - 1));
}
// Ends the recording and answers the metafile's handle (0 for a device context that is
// not recording).
PLATFORM_GDI_API Handle CloseEnhMetaFile(std::unique_ptr<DeviceContext> recording);
PLATFORM_GDI_API bool DeleteEnhMetaFile(Handle metafile);
// A private copy under a new handle: it outlives the original.
PLATFORM_GDI_API Handle CopyEnhMetaFile(Handle metafile);
PLATFORM_GDI_API bool GetEnhMetaFileHeader(Handle metafile, EnhMetaHeader& out);
// The serialised bytes: with a null buffer the size needed; otherwise copies them when
// size is enough and answers the count, else 0.
PLATFORM_GDI_API std::uint32_t GetEnhMetaFileBits(Handle metafile, std::uint32_t size,
                                                 std::uint8_t* buffer);
// A metafile from serialised bytes; 0 for bytes that do not parse.
PLATFORM_GDI_API Handle SetEnhMetaFileBits(std::uint32_t size, const std::uint8_t* bytes);
// The metafile behind a handle, null for any other.
PLATFORM_GDI_API const Metafile* metafileOf(Handle metafile);

}  // namespace platform::gdi
