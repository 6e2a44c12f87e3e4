// File versions. Our shared libraries and programs carry a version record from the build: a
// note section (kVersionNoteSection) holding one ELF note of owner "Orbel" and type
// kVersionNoteType, whose description is the four 16-bit parts of the version, most
// significant first, and a 32-bit flag word (bit 0: a debug build). The record is read from
// the file itself, never by loading it, and offered as the version calls offer a version
// resource: GetFileVersionInfoSize, GetFileVersionInfo, and VerQueryValue of the root block
// "\" for the fixed file information. A file without the record (a library that is not
// ours, a missing, damaged or foreign file) answers size 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/win/export.h"

namespace platform::win {

inline constexpr const char* kVersionNoteSection = ".note.orbel.version";
inline constexpr const char* kVersionNoteOwner = "Orbel";
inline constexpr std::uint32_t kVersionNoteType = 0x4F560001u;

inline constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BDu;
inline constexpr std::uint32_t VS_FFI_STRUCVERSION = 0x00010000u;
inline constexpr std::uint32_t VS_FF_DEBUG = 0x1u;
inline constexpr std::uint32_t VS_FFI_FILEFLAGSMASK = 0x3Fu;
inline constexpr std::uint32_t VOS__WINDOWS32 = 0x4u;
inline constexpr std::uint32_t VFT_APP = 0x1u;
inline constexpr std::uint32_t VFT_DLL = 0x2u;

struct VS_FIXEDFILEINFO {
    std::uint32_t dwSignature;
    std::uint32_t dwStrucVersion;
    std::uint32_t dwFileVersionMS;
    std::uint32_t dwFileVersionLS;
    std::uint32_t dwProductVersionMS;
    std::uint32_t dwProductVersionLS;
    std::uint32_t dwFileFlagsMask;
    std::uint32_t dwFileFlags;
    std::uint32_t dwFileOS;
    std::uint32_t dwFileType;
    std::uint32_t dwFileSubtype;
    std::uint32_t dwFileDateMS;
    std::uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The record as the build wrote it.
struct VersionRecord {
    std::uint16_t parts[4] = {};
    std::uint32_t flags = 0;
};

// The record of a file; nullopt when it has none (or is no file we can read as ours).
PLATFORM_WIN_API std::optional<VersionRecord> readVersionRecord(std::string_view path);

// The size of the file's version block; 0 when it has no record. `handle` is set to 0.
PLATFORM_WIN_API std::uint32_t GetFileVersionInfoSize(const char* path, std::uint32_t* handle);
// Fills `data` (at least the size above) with the version block: nonzero on success.
PLATFORM_WIN_API int GetFileVersionInfo(const char* path, std::uint32_t handle, std::uint32_t size, void* data);
// The root block "\" gives the block's VS_FIXEDFILEINFO (a pointer into `block`) and its
// size; any other sub-block, or a block that is not one of ours, answers 0.
PLATFORM_WIN_API int VerQueryValue(const void* block, const char* subBlock, void** buffer, std::uint32_t* length);

}  // namespace platform::win
