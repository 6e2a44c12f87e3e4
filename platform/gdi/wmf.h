// Windows metafiles: the bytes of a plain WMF kept under a handle of the object table, played
// record by record onto any device context through its own members (so the context's
// mapping, clip and state rules hold), and metafile pictures on the session clipboard.
// The bytes are kept exactly as given: what a caller read is what it gets back to embed.
// Nothing else in the tree parses WMF bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

namespace platform::gdi {

class DeviceContext;

inline constexpr int OBJ_METAFILE = 9;

// The record functions the player knows (function number: size word count in the high byte).
inline constexpr std::uint16_t META_EOF = 0x0000;
inline constexpr std::uint16_t META_SAVEDC = 0x001E;
inline constexpr std::uint16_t META_REALIZEPALETTE = 0x0035;
inline constexpr std::uint16_t META_CREATEPALETTE = 0x00F7;
inline constexpr std::uint16_t META_SETBKMODE = 0x0102;
inline constexpr std::uint16_t META_SETMAPMODE = 0x0103;
inline constexpr std::uint16_t META_SETROP2 = 0x0104;
inline constexpr std::uint16_t META_SETPOLYFILLMODE = 0x0106;
inline constexpr std::uint16_t META_SETSTRETCHBLTMODE = 0x0107;
inline constexpr std::uint16_t META_RESTOREDC = 0x0127;
inline constexpr std::uint16_t META_SELECTOBJECT = 0x012D;
inline constexpr std::uint16_t META_SETTEXTALIGN = 0x012E;
inline constexpr std::uint16_t META_DIBCREATEPATTERNBRUSH = 0x0142;
inline constexpr std::uint16_t META_DELETEOBJECT = 0x01F0;
inline constexpr std::uint16_t META_SETBKCOLOR = 0x0201;
inline constexpr std::uint16_t META_SETTEXTCOLOR = 0x0209;
inline constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
inline constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
inline constexpr std::uint16_t META_SETVIEWPORTORG = 0x020D;
inline constexpr std::uint16_t META_SETVIEWPORTEXT = 0x020E;
inline constexpr std::uint16_t META_OFFSETWINDOWORG = 0x020F;
inline constexpr std::uint16_t META_LINETO = 0x0213;
inline constexpr std::uint16_t META_MOVETO = 0x0214;
inline constexpr std::uint16_t META_SELECTPALETTE = 0x0234;
inline constexpr std::uint16_t META_CREATEPENINDIRECT = 0x02FA;
inline constexpr std::uint16_t META_CREATEFONTINDIRECT = 0x02FB;
inline constexpr std::uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
inline constexpr std::uint16_t META_POLYGON = 0x0324;
inline constexpr std::uint16_t META_POLYLINE = 0x0325;
inline constexpr std::uint16_t META_SCALEWINDOWEXT = 0x0410;
inline constexpr std::uint16_t META_EXCLUDECLIPRECT = 0x0415;
inline constexpr std::uint16_t META_INTERSECTCLIPRECT = 0x0416;
inline constexpr std::uint16_t META_ELLIPSE = 0x0418;
inline constexpr std::uint16_t META_RECTANGLE = 0x041B;
inline constexpr std::uint16_t META_SETPIXEL = 0x041F;
inline constexpr std::uint16_t META_TEXTOUT = 0x0521;
inline constexpr std::uint16_t META_POLYPOLYGON = 0x0538;
inline constexpr std::uint16_t META_ROUNDRECT = 0x061C;
inline constexpr std::uint16_t META_PATBLT = 0x061D;
inline constexpr std::uint16_t META_ESCAPE = 0x0626;
inline constexpr std::uint16_t META_ARC = 0x0817;
inline constexpr std::uint16_t META_PIE = 0x081A;
inline constexpr std::uint16_t META_CHORD = 0x0830;
inline constexpr std::uint16_t META_DIBBITBLT = 0x0940;
inline constexpr std::uint16_t META_EXTTEXTOUT = 0x0A32;
inline constexpr std::uint16_t META_DIBSTRETCHBLT = 0x0B41;
inline constexpr std::uint16_t META_STRETCHDIB = 0x0F43;

// One record as the enumeration hands it on: its size in 16-bit words (the six bytes of size
// and function included), its function and its parameters, rdSize - 3 little-endian words.
struct METARECORD {
    std::uint32_t rdSize = 0;
    std::uint16_t rdFunction = 0;
    const std::uint8_t* rdParm = nullptr;
    std::uint32_t parmCount() const { return rdSize >= 3 ? rdSize - 3 : 0; }
    // Parameter i as a signed and as an unsigned word (i below parmCount()).
    std::int16_t parm(std::size_t i) const {
        return static_cast<std::int16_t>(rdParm[2 * i] | (rdParm[2 * i + 1] << 8));
    }
    std::uint16_t uparm(std::size_t i) const { return static_cast<std::uint16_t>(parm(i)); }
};

// The objects a metafile made while it plays, by its own index (0 where none is); as many
// slots as the metafile's header counts.
struct HANDLETABLE {
    std::vector<Handle> objectHandle;
    // Kept by the player: the depth of its own save of the caller's state, the saves the
    // metafile made above it, objects deleted while still selected (they go at the end),
    // and whether a record did not hold together.
    int baseDepth = 0;
    int ownSaves = 0;
    std::vector<Handle> retired;
    bool failed = false;
};

// The enumeration's callback: true goes on to the next record, false stops. It plays the
// record itself through DeviceContext::PlayMetaFileRecord, or passes over it.
using MetaEnumProc = bool (*)(DeviceContext& dc, HANDLETABLE& table, const METARECORD& record,
                              int objects, std::intptr_t data);

// A metafile in the object table: the bytes as given, and what their header says.
class PLATFORM_GDI_API WinMetafileObject : public GdiObject {
public:
    int type() const override { return OBJ_METAFILE; }
    std::vector<std::uint8_t> bytes;
    std::uint16_t objects = 0;   // the header's object count
    std::uint32_t sizeWords = 0; // the header's size, at most the bytes given
};

// A metafile from the bytes of a plain WMF: an 18-byte header of type 1 or 2, header size 9
// words, version 0x300 or 0x100, its size in words within the bytes given (and at least the
// header), then its records. 0 for bytes that do not hold together (an odd count of bytes
// among them). The records are judged as they play.
PLATFORM_GDI_API Handle SetMetaFileBitsEx(std::uint32_t size, const std::uint8_t* bytes);
// The bytes given, exactly: with a null buffer their count; otherwise copies them when size is
// enough and answers the count, else 0.
PLATFORM_GDI_API std::uint32_t GetMetaFileBitsEx(Handle metafile, std::uint32_t size, std::uint8_t* buffer);
// A copy in memory under a new handle (the file argument must be null: no file copies); it
// outlives the original.
PLATFORM_GDI_API Handle CopyMetaFile(Handle metafile, const char* file);
PLATFORM_GDI_API bool DeleteMetaFile(Handle metafile);
// The metafile behind a handle, null for any other.
PLATFORM_GDI_API const WinMetafileObject* winMetafileOf(Handle metafile);

// The 22-byte header some WMF files carry before the metafile. Bounds are in metafile units
// (four signed 16-bit values at offsets 6-12).
struct PlaceableHeader {
    std::uint32_t key = 0;  // 0x9AC6CDD7
    RectL bounds;
    std::uint16_t unitsPerInch = 0;
    bool checksumMatches = false;
};
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
// The header when the bytes begin with the key and hold 22 bytes; nothing otherwise.
PLATFORM_GDI_API std::optional<PlaceableHeader> placeableHeader(std::span<const std::uint8_t> bytes);

// A metafile picture as the clipboard carries it: the mapping mode, the extents (0.01 mm in
// the isotropic and anisotropic modes; 0 when unknown) and the metafile.
struct METAFILEPICT {
    std::int32_t mm = 0;
    std::int32_t xExt = 0;
    std::int32_t yExt = 0;
    Handle hMF = 0;
};
// Puts a picture under CF_METAFILEPICT or CF_DSPMETAFILEPICT (the clipboard must be open): the
// record and the metafile's bytes go to the session store. False for another format or a
// handle that is no metafile.
PLATFORM_GDI_API bool SetClipboardData(unsigned format, const METAFILEPICT& picture);
// Takes the picture of CF_METAFILEPICT or CF_DSPMETAFILEPICT: hMF is a new metafile of this
// process that the caller owns (DeleteMetaFile). False when the format is absent, the
// clipboard is not open or the bytes stored are no metafile.
PLATFORM_GDI_API bool GetClipboardData(unsigned format, METAFILEPICT& out);

}  // namespace platform::gdi
