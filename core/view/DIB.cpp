/*
 * Holds a bitmap as one block of bytes and reads its width, height and bit count straight from
 * fixed offsets in the header, so nothing is cached beside it. An image enters through Attach,
 * which checks foreign bytes and also serves Read and SetFromDDB, or through Create, which builds
 * its own header. Both refuse while an image is held, so Detach or Free must come first. The size
 * and row functions recompute their answers from the header and the full colour table of the bit
 * count, not from the block's length.
 */
#include "core/view/DIB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"

namespace {

// Starts at the highest byte and shifts down to the lowest, so the value is little-endian on every
// host and the offset needs no alignment. The caller must have checked that four bytes exist at
// the offset.
std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Images larger than this are refused as damage rather than allocated.
constexpr std::uint64_t MAX_IMAGE_BYTES = 1ull << 30;
// Stream reads go in pieces so that a false count cannot make a huge allocation up front.
constexpr std::uint32_t READ_CHUNK = 65536;

}  // namespace

// Blocks come from calloc, so they must go back through FreeGlobalMemory. A size of 0 gives null,
// not a unique empty block.
void* AllocGlobalMemory(std::size_t size) { return size ? std::calloc(size, 1) : nullptr; }

void FreeGlobalMemory(void* block) { std::free(block); }

clsDIB::~clsDIB() = default;

// A requirement of -1 lets every bit count pass; the format check proper stays with the callers.
bool clsDIB::RefusesBitCount(std::int32_t bits) const {
    return m_nRequiredBitCount != -1 && bits != m_nRequiredBitCount;
}

// Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
// 16 bytes for 15 bytes of colour.
std::uint32_t clsDIB::RowBytes(std::int32_t width, std::int32_t bitCount) {
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount);
    return static_cast<std::uint32_t>((bits + 31) / 32 * 4);
}

std::int32_t clsDIB::ColoursFor(std::int32_t bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// m_Packed and the header's size field change only after the last check, so a refused image leaves
// the object untouched. The argument is taken by value and is gone for a caller that moved it in.
std::int32_t clsDIB::Attach(std::vector<std::uint8_t> packed) {
    if (HasImage()) return DIB_HOLDS_IMAGE;
    if (packed.size() < DIB_HEADER_SIZE || static_cast<std::uint32_t>(I32At(packed, 0)) != DIB_HEADER_SIZE)
        return DIB_ERROR;
    const std::int32_t width = I32At(packed, 4);
    const std::int32_t height = I32At(packed, 8);
    const std::int32_t bits = U16At(packed, 14);
    // A negative height is accepted and means rows stored top-down; INT32_MIN is refused because
    // its magnitude does not fit 32 bits. The field at 16 is the compression, and only 0, plain
    // rows, passes.
    if (width <= 0 || height == 0 || height == INT32_MIN || I32At(packed, 16) != 0) return DIB_ERROR;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return DIB_ERROR;
    if (RefusesBitCount(bits)) {
        CORE_REPORT(CORE_ERROR, "biBitCount = %d\n", bits);
        return DIB_ERROR;
    }
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    // The full table for the bit count is demanded whatever colour count the header states. An
    // 8-bit image of 10 x 10 needs 40 + 1024 + 12 * 10 = 1184 bytes; a longer block is accepted
    // and keeps its tail.
    const std::uint64_t need = DIB_HEADER_SIZE + 4ull * static_cast<std::uint64_t>(ColoursFor(bits)) +
                               static_cast<std::uint64_t>(RowBytes(width, bits)) * rows;
    if (need > MAX_IMAGE_BYTES || packed.size() < need) return DIB_ERROR;
    PutU32(packed.data() + 20, static_cast<std::uint32_t>(RowBytes(width, bits) * rows));
    m_Packed = std::move(packed);
    return 0;
}

// The swap leaves the member empty, so HasImage turns false and the object can take another image
// at once.
std::vector<std::uint8_t> clsDIB::Detach() {
    std::vector<std::uint8_t> out;
    out.swap(m_Packed);
    return out;
}

std::int32_t clsDIB::Create(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                            const std::uint32_t* colours, const std::uint8_t* pixels) {
    // The required bit count is tested before the held image, so a call failing both answers
    // DIB_ERROR.
    if (RefusesBitCount(bitCount)) return DIB_ERROR;
    if (HasImage()) return DIB_HOLDS_IMAGE;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return DIB_ERROR;
    // The header holds 16-bit sizes; the block follows what it holds.
    width = static_cast<std::uint16_t>(width);
    // The cut happens before the range check: 65537 becomes 1 and is accepted, 65536 becomes 0 and
    // is refused, and -1 becomes 65535. Heights are therefore positive here and the rows
    // bottom-up.
    height = static_cast<std::uint16_t>(height);
    if (width <= 0 || height <= 0) return DIB_ERROR;
    const std::int32_t count = ColoursFor(bitCount);
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(RowBytes(width, bitCount)) *
                                     static_cast<std::uint64_t>(height);
    const std::uint64_t size =
        DIB_HEADER_SIZE + DIB_CREATE_SLACK + 4ull * static_cast<std::uint64_t>(count) + pixelBytes;
    if (size > MAX_IMAGE_BYTES) return DIB_NO_MEMORY;
    std::vector<std::uint8_t> image;
    try {
        // The zero fill also sets the header fields not written below, among them compression 0
        // and colour count 0, the latter meaning a full table.
        image.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return DIB_NO_MEMORY;
    }
    std::uint8_t* p = image.data();
    PutU32(p, DIB_HEADER_SIZE);
    PutU32(p + 4, static_cast<std::uint32_t>(width));
    PutU32(p + 8, static_cast<std::uint32_t>(height));
    p[12] = 1;
    p[14] = static_cast<std::uint8_t>(bitCount);
    PutU32(p + 20, static_cast<std::uint32_t>(pixelBytes));
    std::uint8_t* table = p + DIB_HEADER_SIZE;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t entry;
        if (colours) {
            // A caller's table must hold all the entries of the bit count: 2, 16 or 256. Each word
            // is stored low byte first, so 0x00RRGGBB lands as blue, green, red, zero.
            entry = colours[i];
        } else {
            // Evenly spaced grey levels from black to white.
            const std::uint32_t level = static_cast<std::uint32_t>(i * 255 / (count - 1));
            // With 16 entries the step is 255 / 15 = 17, giving 0, 17, 34 up to 255; with 2
            // entries it gives 0 and 255. A count of 0 never enters the loop, so the division by
            // count - 1 is not reached for 24 bits.
            entry = level | (level << 8) | (level << 16);
        }
        PutU32(table + 4 * i, entry);
    }
    // Reads pixelBytes from the caller, so the source rows must already be padded to 4 bytes and
    // lie in stored order.
    if (pixels) std::memcpy(table + 4 * count, pixels, static_cast<std::size_t>(pixelBytes));
    m_Packed = std::move(image);
    return 0;
}

void clsDIB::Free() {
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(m_Packed);
}

bool clsDIB::Write(File* file) {
    if (!file || !HasImage()) return false;
    // The count comes from the header, so the slack of Create or the tail of an attached block is
    // not written: the 10 x 10 8-bit image gives 1184 though Create allocated 1192.
    const std::uint32_t n = GetPackedSize();
    std::uint8_t count[4];
    PutU32(count, n);
    file->Write(count, 4);
    // The whole table is written, and a colour count other than 0 says so: a reader takes
    // the count's entries, and would lose the rest of a table an attached image undercounts.
    std::uint8_t header[DIB_HEADER_SIZE];
    // The colour count is changed in a copy, which keeps the held image as it was.
    std::memcpy(header, m_Packed.data(), DIB_HEADER_SIZE);
    if (I32At(m_Packed, 32) != 0) PutU32(header + 32, static_cast<std::uint32_t>(GetColourCount()));
    file->Write(header, DIB_HEADER_SIZE);
    file->Write(m_Packed.data() + DIB_HEADER_SIZE, n - DIB_HEADER_SIZE);
    return true;
}

std::intptr_t clsDIB::ToDDB(const platform::gdi::DeviceContext*) {
    platform::gdi::Dib dib;
    if (!HasImage() || !platform::gdi::readPackedDib(m_Packed, dib)) return 0;
    return platform::gdi::CreateDIBitmap(dib, false);
}

bool clsDIB::SetFromDDB(const platform::gdi::DeviceContext*, std::intptr_t bitmap) {
    platform::gdi::BitmapInfo info;
    if (!bitmap || !platform::gdi::GetObject(bitmap, info)) return false;
    // Any colour depth other than monochrome is fetched as 24 bits, so no colour table has to be
    // made.
    const std::int32_t bits = info.bmBitsPixel == 1 ? 1 : 24;
    if (RefusesBitCount(bits)) return false;
    platform::gdi::Dib dib;
    if (!platform::gdi::GetDIBits(bitmap, bits, dib)) return false;
    std::vector<std::uint8_t> packed = platform::gdi::packedDib(dib);
    if (packed.empty()) return false;
    // Attach refuses while an image is held, so the old one must go first. It goes only after the
    // pixels have been fetched and packed, so an unreadable bitmap leaves it in place.
    Free();
    return Attach(std::move(packed)) == 0;
}

std::uint32_t clsDIB::GetImageSize() const {
    if (!HasImage()) return 0;
    const std::int32_t h = GetImageHeight();
    // Widened before negation, and the magnitude is used, so top-down images count their rows like
    // bottom-up ones.
    const std::uint64_t rows = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
    return static_cast<std::uint32_t>(RowBytes(GetImageWidth(), GetBitCount()) * rows);
}

std::uint32_t clsDIB::GetPackedSize() const {
    return HasImage() ? DIB_HEADER_SIZE + 4 * static_cast<std::uint32_t>(GetColourCount()) + GetImageSize() : 0;
}

bool clsDIB::Read(File* file) {
    // The old image is dropped before anything is read, so a failed read leaves the object empty.
    Free();
    if (!file) return false;
    std::uint8_t head[4];
    if (file->Read(head, 4) != 4) return false;
    const std::uint32_t count = static_cast<std::uint32_t>(head[0]) | (static_cast<std::uint32_t>(head[1]) << 8) |
                                (static_cast<std::uint32_t>(head[2]) << 16) |
                                (static_cast<std::uint32_t>(head[3]) << 24);
    if (count < DIB_HEADER_SIZE || count > MAX_IMAGE_BYTES) return false;
    std::vector<std::uint8_t> image;
    while (image.size() < count) {
        const std::size_t have = image.size();
        // A count of 100000 is read as 65536 and then 34464 bytes; a short read ends the loop
        // before more memory is taken.
        const std::uint32_t want = std::min<std::uint32_t>(READ_CHUNK, count - static_cast<std::uint32_t>(have));
        image.resize(have + want);
        if (file->Read(image.data() + have, want) != want) return false;
    }
    return Attach(std::move(image)) == 0;
}

const std::uint8_t* clsDIB::GetColourTable() const {
    return HasImage() ? m_Packed.data() + DIB_HEADER_SIZE : nullptr;
}

std::int32_t clsDIB::GetColourCount() const { return HasImage() ? ColoursFor(GetBitCount()) : 0; }

std::int32_t clsDIB::GetBitCount() const { return HasImage() ? U16At(m_Packed, 14) : 0; }

std::int32_t clsDIB::GetImageWidth() const { return HasImage() ? I32At(m_Packed, 4) : 0; }

std::int32_t clsDIB::GetImageHeight() const { return HasImage() ? I32At(m_Packed, 8) : 0; }

// Rows are numbered as stored: with a positive height row 0 is the bottom line of the picture,
// with a negative one the top line. The pointer goes into m_Packed and ends with Free, Detach or a
// new image.
const std::uint8_t* clsDIB::GetRowAddress(std::int32_t row) const {
    const std::int64_t height = GetImageHeight();
    if (!HasImage() || row < 0 || row >= (height < 0 ? -height : height)) return nullptr;
    const std::uint64_t length = RowBytes(GetImageWidth(), GetBitCount());
    const std::uint64_t at = DIB_HEADER_SIZE + 4ull * static_cast<std::uint64_t>(GetColourCount()) + length * row;
    return at + length <= m_Packed.size() ? m_Packed.data() + at : nullptr;
}
