// The unzip library's one function, dunzip, driven by a command block: count the members of
// an archive, describe a member, extract a member into a folder, or read bytes of a member
// into memory. The archive format, inflation, CRC checks and traditional decryption are
// libzip's; the block, the answers and the rules for member names are ours.
#pragma once

#include <cstdint>

#include "platform/unzip/export.h"

#include <string>
#include <string_view>

namespace platform::unzip {

inline constexpr std::uint32_t DUNZIP_BLOCK_SIZE = 142;

// Filled by the describe request.
struct ZipMemberInfo {
    std::uint32_t length = 0;  // bytes once unpacked
    char name[272] = {};       // the bytes stored, zero-terminated
};

enum DunzipRequest : std::int32_t {
    DUNZIP_COUNT = 1,     // members into count
    DUNZIP_DESCRIBE = 7,  // member index into *description
    DUNZIP_EXTRACT = 8,   // member named memberName (the first of that name, or with an
                          // index >= 0 that member, which must carry the name) into destination
    DUNZIP_READ = 9,      // bytesWanted bytes from byteOffset of member index into buffer
};

// The command block. Pointers are the caller's and stay so; nothing in it is freed.
struct DunzipCommand {
    std::uint32_t blockSize = DUNZIP_BLOCK_SIZE;
    std::int32_t request = 0;
    const char* archive = nullptr;
    ZipMemberInfo* description = nullptr;
    const char* memberName = nullptr;
    std::int32_t index = -1;
    const char* destination = nullptr;
    std::int32_t overwrite = 0;  // replace a file of the same name in the destination
    // Set to 1 by the engine; no meaning here.
    std::int32_t flag40 = 0, flag48 = 0, flag52 = 0, flag56 = 0, flag92 = 0;
    std::int32_t count = 0;            // filled by the count request
    const char* password = nullptr;    // for encrypted members; null or empty for none
    void* buffer = nullptr;
    std::uint32_t bytesWanted = 0;
    std::uint32_t byteOffset = 0;
};

// Answers of dunzip.
enum DunzipError : std::int32_t {
    DUNZIP_OK = 0,
    DUNZIP_BAD_BLOCK = 1,       // wrong block size, unknown request, missing argument
    DUNZIP_NO_ARCHIVE = 2,      // the archive cannot be opened or is no zip archive
    DUNZIP_NO_MEMBER = 3,       // no member of that index or name
    DUNZIP_BAD_NAME = 4,        // a member name that cannot be a file name here
    DUNZIP_EXISTS = 5,          // the file is there and overwriting was not asked
    DUNZIP_WRITE_FAILED = 6,    // the destination file cannot be made or written
    DUNZIP_BAD_DATA = 7,        // damaged data, CRC mismatch, wrong or missing password
    DUNZIP_OUT_OF_RANGE = 8,    // bytes asked beyond the member's end
    DUNZIP_TOO_LONG = 9,        // data beyond the member's declared length
};

// 0 or one of the errors above. Never throws.
PLATFORM_UNZIP_API std::int32_t dunzip(DunzipCommand& command);

// The file name a member is extracted under: the text after its last '/' or '\'. Empty (the
// member is refused) when that text is empty, ".", "..", or starts with a drive ("C:"), or
// when the name holds a control character.
PLATFORM_UNZIP_API std::string memberFileName(std::string_view memberName);

}  // namespace platform::unzip
