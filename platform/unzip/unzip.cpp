/*
 * Answers a command block by opening the archive it names, doing one request and closing the
 * archive again, so nothing is kept between calls. The entry point checks the block size and hands
 * the block to one of four workers, which share the small helpers for opening, measuring and
 * finding members. Each worker checks its arguments and the member before it produces output, and
 * reports failure through its return code. Extraction streams the member into a newly created
 * file, while reading unpacks straight into the caller's buffer.
 */
#include "platform/unzip/unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::unzip {

namespace {

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// A Member reads through its archive, so it must be closed first; declaring it after the Archive
// in the same function gives that order.
struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

// Only regular files are opened: a pipe or device would be waited on or read without end.
// (libzip's whole-archive consistency check is not asked for: it refuses the archives zip
// writes to a pipe, with data descriptors. Each member is still checked as it is read.)
Archive OpenArchive(const char* path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted. A null or empty path
    // ends here as an empty Archive, which the callers answer with DUNZIP_NO_ARCHIVE.
    if (!path || !*path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    int error = 0;
    return Archive(zip_open(path, ZIP_RDONLY, &error));
}

bool MemberLength(zip_t* archive, zip_uint64_t index, zip_uint64_t& length) {
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip fills only the fields it marks in valid, so a size without its flag must not be used.
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    length = st.size;
    return true;
}

Member OpenMember(zip_t* archive, zip_uint64_t index, const char* password) {
    // An empty password counts as none, so the caller need not tell null from "".
    if (password && *password) return Member(zip_fopen_index_encrypted(archive, index, 0, password));
    return Member(zip_fopen_index(archive, index, 0));
}

bool ValidIndex(zip_t* archive, std::int32_t index) {
    // The count is -1 on failure, which makes every index invalid. With 3 members, 2 passes and 3
    // is refused.
    return index >= 0 && static_cast<zip_int64_t>(index) < zip_get_num_entries(archive, 0);
}

std::int32_t Count(DunzipCommand& command) {
    Archive archive = OpenArchive(command.archive);
    if (!archive) return DUNZIP_NO_ARCHIVE;
    const zip_int64_t n = zip_get_num_entries(archive.get(), 0);
    // The block's count has 32 signed bits; a larger total is refused instead of being cut.
    if (n < 0 || n > INT32_MAX) return DUNZIP_NO_ARCHIVE;
    command.count = static_cast<std::int32_t>(n);
    return DUNZIP_OK;
}

std::int32_t Describe(DunzipCommand& command) {
    if (!command.description) return DUNZIP_BAD_BLOCK;
    Archive archive = OpenArchive(command.archive);
    if (!archive) return DUNZIP_NO_ARCHIVE;
    if (!ValidIndex(archive.get(), command.index)) return DUNZIP_NO_MEMBER;
    const auto index = static_cast<zip_uint64_t>(command.index);
    // The raw bytes are handed out, not a converted name, because Extract compares names byte for
    // byte.
    const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
    zip_uint64_t length = 0;
    if (!name || !MemberLength(archive.get(), index, length)) return DUNZIP_BAD_DATA;
    // The description holds the length in 32 bits, so a member of 4 GiB or more cannot be
    // described.
    if (length > UINT32_MAX) return DUNZIP_TOO_LONG;
    const std::size_t nameLength = std::strlen(name);
    // The terminating zero needs a place too: with the field of 272 bytes, a name of 271 fits and
    // one of 272 is refused. The description is written only after this last check, so a failed
    // request leaves it as it was.
    if (nameLength >= sizeof command.description->name) return DUNZIP_BAD_NAME;
    *command.description = ZipMemberInfo{};
    command.description->length = static_cast<std::uint32_t>(length);
    std::memcpy(command.description->name, name, nameLength + 1);
    return DUNZIP_OK;
}

// Copies the member into the open file, never more than its declared length.
std::int32_t CopyMember(zip_file_t* member, zip_uint64_t length, int fd) {
    std::vector<char> chunk(65536);
    zip_uint64_t total = 0;
    for (;;) {
        // One byte more than is left, so that data beyond the declared length shows.
        const zip_uint64_t want = std::min<zip_uint64_t>(chunk.size(), length - total + 1);
        // With a declared length of 10 the first read asks for 11 bytes. Once all 10 are in, the
        // next read asks for 1, and its answer of 0 confirms the end.
        const zip_int64_t got = zip_fread(member, chunk.data(), want);
        if (got < 0) return DUNZIP_BAD_DATA;
        if (got == 0) break;
        // This check comes before the write, so surplus data never reaches the file. It also keeps
        // total at or below length, without which the subtraction would wrap round.
        if (static_cast<zip_uint64_t>(got) > length - total) return DUNZIP_TOO_LONG;
        // write may take only part of the chunk, so the rest is offered again from done; an
        // interrupted call is simply repeated.
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t w = ::write(fd, chunk.data() + done, static_cast<std::size_t>(got - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return DUNZIP_WRITE_FAILED;
            }
            done += w;
        }
        total += static_cast<zip_uint64_t>(got);
    }
    // Data that ends before the declared length counts as damaged.
    return total == length ? DUNZIP_OK : DUNZIP_BAD_DATA;
}

// The first member stored under these very bytes (the describe request hands them out so).
zip_int64_t FindMember(zip_t* archive, const char* memberName) {
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    // A failed count of -1 skips the loop and gives the same answer as a name that is not found.
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name && std::strcmp(name, memberName) == 0) return i;
    }
    return -1;
}

// O_EXCL makes the open fail when anything has that name, a symbolic link included. Whatever
// Extract opens with these flags is therefore its own new file, which it may delete on failure.
constexpr int CREATE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Settles the member, its file name and its length and opens it before creating any file, so a
// refusal up to that point leaves nothing in the folder.
std::int32_t Extract(DunzipCommand& command) {
    if (!command.memberName || !command.destination || !*command.destination) return DUNZIP_BAD_BLOCK;
    Archive archive = OpenArchive(command.archive);
    if (!archive) return DUNZIP_NO_ARCHIVE;
    // With an index that very member, which must carry the name: a name may be stored twice.
    zip_int64_t found = -1;
    if (command.index >= 0) {
        if (!ValidIndex(archive.get(), command.index)) return DUNZIP_NO_MEMBER;
        const char* stored = zip_get_name(archive.get(), static_cast<zip_uint64_t>(command.index), ZIP_FL_ENC_RAW);
        if (!stored || std::strcmp(stored, command.memberName) != 0) return DUNZIP_NO_MEMBER;
        found = command.index;
    } else {
        found = FindMember(archive.get(), command.memberName);
    }
    if (found < 0) return DUNZIP_NO_MEMBER;
    // Folders inside the member name are dropped, not recreated: "docs/a.txt" goes into the
    // destination as "a.txt".
    const std::string name = memberFileName(command.memberName);
    if (name.empty()) return DUNZIP_BAD_NAME;
    const auto index = static_cast<zip_uint64_t>(found);
    zip_uint64_t length = 0;
    if (!MemberLength(archive.get(), index, length)) return DUNZIP_BAD_DATA;
    Member member = OpenMember(archive.get(), index, command.password);
    if (!member) return DUNZIP_BAD_DATA;

    std::string folder = command.destination;
    // back() needs a non-empty string, which the check of the destination at the top guarantees.
    if (folder.back() != '/') folder += '/';
    const std::string target = folder + name;

    // A new file, never one that is there and never through a symbolic link. Overwriting
    // writes a new file beside the old one and renames it over, so the old one is replaced
    // only by a whole member, and a link there is replaced, not followed.
    std::string written = target;
    int fd = -1;
    if (!command.overwrite) {
        fd = ::open(target.c_str(), CREATE_FLAGS, 0666);
        if (fd < 0) return errno == EEXIST ? DUNZIP_EXISTS : DUNZIP_WRITE_FAILED;
    } else {
        // Each try takes another number, such as ".a.txt.4711.0.part" and then
        // ".a.txt.4711.1.part" for process 4711. The file lies in the destination folder itself,
        // so that the rename need not cross file systems. Only a name already taken leads to
        // another try.
        for (unsigned n = 0; fd < 0 && n < 100; ++n) {
            written = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".part";
            fd = ::open(written.c_str(), CREATE_FLAGS, 0666);
            if (fd < 0 && errno != EEXIST) return DUNZIP_WRITE_FAILED;
        }
        if (fd < 0) return DUNZIP_WRITE_FAILED;
    }
    std::int32_t result = CopyMember(member.get(), length, fd);
    // The member is released because it is closed by hand here, to learn the result; its closer
    // would otherwise close it a second time. Here and below, the first error is the one kept.
    if (zip_fclose(member.release()) != 0 && result == DUNZIP_OK) result = DUNZIP_BAD_DATA;
    // close can report a write error that came late, so it has to be checked before the rename.
    if (::close(fd) != 0 && result == DUNZIP_OK) result = DUNZIP_WRITE_FAILED;
    if (result == DUNZIP_OK && written != target && ::rename(written.c_str(), target.c_str()) != 0)
        result = DUNZIP_WRITE_FAILED;
    // The file removed is the one this call created, either the target itself or the part file; an
    // older target stays untouched.
    if (result != DUNZIP_OK) ::unlink(written.c_str());
    return result;
}

std::int32_t ReadBytes(DunzipCommand& command) {
    // A null buffer is accepted when no bytes are wanted.
    if (!command.buffer && command.bytesWanted > 0) return DUNZIP_BAD_BLOCK;
    Archive archive = OpenArchive(command.archive);
    if (!archive) return DUNZIP_NO_ARCHIVE;
    if (!ValidIndex(archive.get(), command.index)) return DUNZIP_NO_MEMBER;
    const auto index = static_cast<zip_uint64_t>(command.index);
    zip_uint64_t length = 0;
    if (!MemberLength(archive.get(), index, length)) return DUNZIP_BAD_DATA;
    // The sum is taken in 64 bits, as two large 32-bit values would wrap round and pass. An offset
    // equal to the length is allowed if zero bytes are wanted.
    if (static_cast<zip_uint64_t>(command.byteOffset) + command.bytesWanted > length) return DUNZIP_OUT_OF_RANGE;
    Member member = OpenMember(archive.get(), index, command.password);
    if (!member) return DUNZIP_BAD_DATA;
    // Compressed data cannot be entered in the middle: read through up to the offset.
    std::vector<char> skip(std::min<std::uint32_t>(command.byteOffset, 65536));
    // At offset 0 the skip buffer is empty and this loop does not run.
    for (zip_uint64_t left = command.byteOffset; left > 0;) {
        const zip_int64_t got = zip_fread(member.get(), skip.data(), std::min<zip_uint64_t>(left, skip.size()));
        if (got <= 0) return DUNZIP_BAD_DATA;
        left -= static_cast<zip_uint64_t>(got);
    }
    auto* out = static_cast<char*>(command.buffer);
    for (zip_uint64_t done = 0; done < command.bytesWanted;) {
        // A read may bring fewer bytes than asked, hence the loop. On failure the buffer may
        // already hold the first part.
        const zip_int64_t got = zip_fread(member.get(), out + done, command.bytesWanted - done);
        if (got <= 0) return DUNZIP_BAD_DATA;
        done += static_cast<zip_uint64_t>(got);
    }
    return DUNZIP_OK;
}

}  // namespace

std::string memberFileName(std::string_view memberName) {
    // The whole name is checked, folders included. The cast matters where char is signed: bytes
    // from 0x80 up, as in UTF-8 names, would be negative and count as control characters.
    for (const char c : memberName)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
    const std::size_t cut = memberName.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? memberName : memberName.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return {};
    // The drive test sees only the last part: "C:a.txt" is refused, but "C:\dir\a.txt" has already
    // been cut to "a.txt" and passes.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return {};
    return std::string(name);
}

std::int32_t dunzip(DunzipCommand& command) {
    // The size is compared before any other field is read, so a block of another layout is not
    // interpreted.
    if (command.blockSize != DUNZIP_BLOCK_SIZE) return DUNZIP_BAD_BLOCK;
    switch (command.request) {
        case DUNZIP_COUNT: return Count(command);
        case DUNZIP_DESCRIBE: return Describe(command);
        case DUNZIP_EXTRACT: return Extract(command);
        case DUNZIP_READ: return ReadBytes(command);
        default: return DUNZIP_BAD_BLOCK;
    }
}

}  // namespace platform::unzip
