#include "platform/win/version.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/bytes.h"
#include "platform/sys/sys.h"

namespace platform::win {

namespace {

// The whole version block: a tag, its length, then the fixed information.
constexpr std::uint32_t kBlockMagic = 0x5256424Fu;  // "OBVR"
struct VersionBlock {
    std::uint32_t magic;
    std::uint32_t length;
    VS_FIXEDFILEINFO fixed;
};
constexpr std::uint32_t kBlockSize = sizeof(VersionBlock);

// Bounds on what is read of a file, so that a large or hostile file costs little.
constexpr std::uint64_t kMaxSectionTable = 1u << 20;
constexpr std::uint64_t kMaxNames = 1u << 20;

class ElfReader {
public:
    explicit ElfReader(const std::string& path) : in_(path, std::ios::binary) {
        if (!in_) return;
        in_.seekg(0, std::ios::end);
        const auto end = in_.tellg();
        if (end < 0) return;
        size_ = static_cast<std::uint64_t>(end);
    }
    bool ok() const { return static_cast<bool>(in_) && size_ > 0; }
    std::uint64_t size() const { return size_; }
    // Bytes at an offset, only when they lie wholly in the file.
    bool read(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) {
        if (offset > size_ || count > size_ - offset) return false;
        out.resize(static_cast<std::size_t>(count));
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
        return static_cast<std::uint64_t>(in_.gcount()) == count;
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

std::uint64_t le64(const std::uint8_t* p) { return sys::getLE64(p); }
std::uint32_t le32(const std::uint8_t* p) { return sys::getLE32(p); }
std::uint16_t le16(const std::uint8_t* p) { return sys::getLE16(p); }

std::uint32_t align4(std::uint32_t n) { return (n + 3u) & ~3u; }

// The record in a note section's bytes: the first note of our owner and type.
std::optional<VersionRecord> recordInNotes(const std::vector<std::uint8_t>& notes) {
    const std::string_view owner = kVersionNoteOwner;
    std::size_t at = 0;
    while (notes.size() - at >= 12) {
        const std::uint32_t nameSize = le32(&notes[at]);
        const std::uint32_t descSize = le32(&notes[at + 4]);
        const std::uint32_t type = le32(&notes[at + 8]);
        const std::uint64_t body = std::uint64_t{align4(nameSize)} + align4(descSize);
        if (nameSize > notes.size() || descSize > notes.size() || body > notes.size() - at - 12) return std::nullopt;
        const std::uint8_t* name = &notes[at + 12];
        const std::uint8_t* desc = name + align4(nameSize);
        const bool ours = nameSize == owner.size() + 1 && std::memcmp(name, owner.data(), owner.size()) == 0 &&
                          name[owner.size()] == 0 && type == kVersionNoteType;
        if (ours && descSize >= 12) {
            VersionRecord r;
            for (int i = 0; i < 4; ++i) r.parts[i] = le16(desc + 2 * i);
            r.flags = le32(desc + 8);
            return r;
        }
        at += 12 + static_cast<std::size_t>(body);
    }
    return std::nullopt;
}

}  // namespace

std::optional<VersionRecord> readVersionRecord(std::string_view path) {
    const std::string file = sys::findPath(sys::fromText(path)).string();
    sys::FileStatus status;
    if (path.empty() || sys::fileStatus(file, status) != 0 || status.isDirectory) return std::nullopt;
    ElfReader elf(file);
    std::vector<std::uint8_t> header;
    if (!elf.ok() || !elf.read(0, 64, header)) return std::nullopt;
    // 64-bit little-endian ELF only: what this platform builds.
    if (std::memcmp(header.data(), "\x7F" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1) return std::nullopt;
    const std::uint64_t tableOffset = le64(&header[0x28]);
    const std::uint16_t entrySize = le16(&header[0x3A]);
    const std::uint16_t count = le16(&header[0x3C]);
    const std::uint16_t namesIndex = le16(&header[0x3E]);
    if (entrySize < 64 || count == 0 || namesIndex >= count) return std::nullopt;
    const std::uint64_t tableSize = std::uint64_t{entrySize} * count;
    if (tableSize > kMaxSectionTable) return std::nullopt;
    std::vector<std::uint8_t> table;
    if (!elf.read(tableOffset, tableSize, table)) return std::nullopt;
    const auto section = [&](std::uint16_t i) { return &table[std::size_t{i} * entrySize]; };
    const std::uint8_t* namesEntry = section(namesIndex);
    const std::uint64_t namesSize = le64(namesEntry + 0x20);
    if (namesSize > kMaxNames) return std::nullopt;
    std::vector<std::uint8_t> names;
    if (!elf.read(le64(namesEntry + 0x18), namesSize, names)) return std::nullopt;
    const std::string_view wanted = kVersionNoteSection;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* s = section(i);
        const std::uint32_t nameAt = le32(s);
        if (nameAt >= names.size() || names.size() - nameAt < wanted.size() + 1) continue;
        if (std::memcmp(&names[nameAt], wanted.data(), wanted.size()) != 0 || names[nameAt + wanted.size()] != 0)
            continue;
        const std::uint32_t type = le32(s + 4);
        const std::uint64_t size = le64(s + 0x20);
        if (type == 8 /* no bits in the file */ || size > 4096) return std::nullopt;
        std::vector<std::uint8_t> notes;
        if (!elf.read(le64(s + 0x18), size, notes)) return std::nullopt;
        return recordInNotes(notes);
    }
    return std::nullopt;
}

std::uint32_t GetFileVersionInfoSize(const char* path, std::uint32_t* handle) {
    if (handle) *handle = 0;
    if (!path || !readVersionRecord(path)) return 0;
    return kBlockSize;
}

int GetFileVersionInfo(const char* path, std::uint32_t, std::uint32_t size, void* data) {
    if (!path || !data || size < kBlockSize) return 0;
    const std::optional<VersionRecord> record = readVersionRecord(path);
    if (!record) return 0;
    VersionBlock block{};
    block.magic = kBlockMagic;
    block.length = kBlockSize;
    VS_FIXEDFILEINFO& f = block.fixed;
    f.dwSignature = VS_FFI_SIGNATURE;
    f.dwStrucVersion = VS_FFI_STRUCVERSION;
    f.dwFileVersionMS = (std::uint32_t{record->parts[0]} << 16) | record->parts[1];
    f.dwFileVersionLS = (std::uint32_t{record->parts[2]} << 16) | record->parts[3];
    f.dwProductVersionMS = f.dwFileVersionMS;
    f.dwProductVersionLS = f.dwFileVersionLS;
    f.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    f.dwFileFlags = record->flags & VS_FFI_FILEFLAGSMASK;
    f.dwFileOS = VOS__WINDOWS32;
    f.dwFileType = VFT_DLL;
    std::memcpy(data, &block, kBlockSize);
    return 1;
}

int VerQueryValue(const void* block, const char* subBlock, void** buffer, std::uint32_t* length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!block || !subBlock || !buffer || !length) return 0;
    VersionBlock head;
    std::memcpy(&head, block, sizeof head.magic + sizeof head.length);
    if (head.magic != kBlockMagic || head.length != kBlockSize) return 0;
    if (std::string_view(subBlock) != "\\") return 0;
    *buffer = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(block) + offsetof(VersionBlock, fixed));
    *length = sizeof(VS_FIXEDFILEINFO);
    return 1;
}

}  // namespace platform::win
