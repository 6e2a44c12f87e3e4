/*
 * Carries out the language's file statements over one process-wide table from file number to open
 * file. A statement on a number takes the table's lock, finds the entry, checks its mode and works
 * on the file it owns, so nothing here may call another locking function while it holds the lock.
 * Input goes through a read-ahead buffer in the entry, Binary through a position kept there.
 * Errors of the system below come back as error numbers or exceptions and are turned into the run
 * time's numbers by raiseErrno. Dir stands apart: its listing belongs to the calling thread and
 * needs no lock.
 */
#include "platform/vb/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sys/atomicfile.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"

namespace platform::vb {

namespace fs = std::filesystem;

namespace {

// One entry of the table and sole owner of its file. The read-ahead fields serve Input and
// `position` serves Binary; Output and Append rely on the file's own pointer.
struct OpenFile {
    std::unique_ptr<sys::File> file;
    OpenMode mode;
    Access access = Access::ReadWrite;
    std::uint64_t position = 0;  // Binary: the next byte, from 0
    // Identify the file itself, however its path was spelled, so heldOpen can compare them. Both
    // stay 0 when the status could not be read after opening.
    std::uint64_t device = 0, inode = 0;
    std::string buffer;  // read ahead (Input)
    // The unread bytes are buffer[next, size); equal values mean that the buffer is used up.
    std::size_t next = 0;
};

// Built on first use, so file statements work even from another unit's static initialisers. The
// mutex is not recursive: locking it twice on one thread would hang or worse.
std::mutex& tableLock() {
    static std::mutex m;
    return m;
}
// Callers hold tableLock(). A reference to an entry stays good while others are added or erased,
// since a map does not move its nodes.
std::map<std::int16_t, OpenFile>& table() {
    static std::map<std::int16_t, OpenFile> t;
    return t;
}

// The run time's number for a failed call on a path; `missing` for a name that is not there.
[[noreturn]] void raiseErrno(int e, std::int32_t missing) {
    // ENOENT means different things to different statements: for a read the file is missing (53),
    // for a statement that creates, the folder above it (76). So the caller chooses that number.
    // Each case throws, which is why there are no breaks.
    switch (e) {
    case ENOENT: raise(missing);
    case ENOTDIR: raise(err::PathNotFound);
    case EMFILE: case ENFILE: raise(err::TooManyFiles);
    case ENOSPC: case EDQUOT: case EFBIG: raise(err::DiskFull);
    case EIO: raise(err::DeviceIO);
    case ENAMETOOLONG: raise(err::BadFileName);
    // Refused permission and whatever else has no case of its own ends as 75.
    default: raise(err::PathFileAccess);
    }
}

fs::path resolve(std::string_view text) { return sys::findPath(sys::fromText(text)); }

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// A file name is refused before it reaches the system when it cannot name one file.
void checkFileName(std::string_view text) {
    // A NUL inside the text would end the name early in a system call, which would then reach a
    // different file.
    if (text.empty() || hasWildcards(text) || text.find('\0') != std::string_view::npos) raise(err::BadFileName);
}

// "?" one character, "*" any run; the text compare's case folding. Backtracks only to the
// last "*", so no name can make it slow.
bool wildMatch(std::u32string_view name, std::u32string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::u32string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n, ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            // Remembers the star and lets it take nothing at first. For "abcbd" against "a*bd",
            // "b" fits but "c" fails against "d"; the star then grows over "b" and "c", and "bd"
            // fits at the end.
            starP = p++;
            starN = n;
        } else if (starP != std::u32string_view::npos) {
            p = starP + 1;
            // The star takes one more character, and the pattern starts again just behind it.
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    // With the name used up, stars that are left match nothing; any other rest of the pattern
    // means no match.
    return p == pattern.size();
}

// DOS rules: an empty pattern is every name, and "x.*" also matches "x".
bool nameMatches(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return true;
    // Both sides become folded 32-bit characters, so that "?" takes a whole character and not one
    // byte of it.
    const std::u32string n = detail::folded(detail::chars(name));
    const std::u32string p = detail::folded(detail::chars(pattern));
    if (wildMatch(n, p)) return true;
    // Second try without the ".*": "*.*" becomes "*", which matches "README" although that name
    // has no dot.
    return p.size() >= 2 && p.compare(p.size() - 2, 2, U".*") == 0 && wildMatch(n, std::u32string_view(p).substr(0, p.size() - 2));
}

bool isHiddenName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

// The folder a pattern lists and the pattern of names in it.
struct Pattern {
    fs::path folder;
    std::string names;
};
Pattern splitPattern(std::string_view text) {
    // "C:*.txt" is the current folder's (every drive is the one tree).
    if (text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        text.remove_prefix(2);
    const std::string_view name = sys::lastComponent(text);
    // Works by length because the name is the tail of `text`; the folder part keeps its closing
    // separator.
    const std::string_view folderText = text.substr(0, text.size() - name.size());
    Pattern p;
    p.folder = folderText.empty() ? fs::path(".") : resolve(folderText);
    p.names = std::string(name);
    return p;
}

// The names of the folder's entries that match, with the attributes asked for.
std::vector<std::string> matching(const Pattern& p, std::int32_t attributes) {
    std::vector<sys::FolderEntry> entries;
    std::vector<std::string> names;
    // A folder that cannot be listed looks like one without a match: Dir then answers "" and Kill
    // raises 53.
    if (sys::listFolder(p.folder, entries) != 0) return names;
    for (const auto& e : entries) {
        // Attributes add to the listing and never narrow it: vbDirectory brings folders in beside
        // the files, and read-only files appear without being asked for.
        if (e.isDirectory && !(attributes & vbDirectory)) continue;
        if (isHiddenName(e.name) && !(attributes & vbHidden)) continue;
        if (nameMatches(e.name, p.names)) names.push_back(e.name);
    }
    return names;
}

// A snapshot of the names taken by Dir with a pattern. Files made or removed during the walk do
// not change it, so a loop may delete what it is given.
struct DirState {
    std::vector<std::string> names;
    std::size_t next = 0;
    bool active = false;
};
// Each thread walks its own pattern, so one thread's Dir cannot disturb another's.
thread_local DirState dirState;

// For callers that hold the lock; the reference is good until the number is closed.
OpenFile& openFile(std::int16_t number) {
    auto it = table().find(number);
    if (it == table().end()) raise(err::BadFileName);
    return it->second;
}

// Whether this program holds the file open, in any mode or (writing) only in one that writes.
bool heldOpen(const sys::EntryStatus& st, bool writersOnly) {
    // `st` must come from a call that succeeded. A new Input open passes writersOnly, so several
    // readers may share a file, while any other mode is refused by whoever holds it.
    for (const auto& [n, f] : table())
        if (f.device == st.device && f.inode == st.inode && (!writersOnly || f.mode != OpenMode::Input)) return true;
    return false;
}

// True when at least one unread byte is in the buffer. A refill happens only once the buffer is
// used up, so no unread byte is overwritten. At the end it leaves the buffer empty, and a later
// call reads again.
bool readMore(OpenFile& f) {
    if (f.next < f.buffer.size()) return true;
    f.buffer.resize(4096);
    std::uint32_t got = 0;
    try {
        got = f.file->Read(f.buffer.data(), static_cast<std::uint32_t>(f.buffer.size()));
    } catch (const sys::FileException&) {
        // Drops the 4096 bytes set up for the read; otherwise a later call could take filler or
        // old data for input.
        f.buffer.clear();
        raise(err::DeviceIO);
    }
    f.buffer.resize(got);
    f.next = 0;
    return got > 0;
}

bool ownerMayWrite(const fs::path& path) {
    sys::FileStatus st;
    // A status that cannot be read counts as writable, so that the removal that follows reports
    // the real error.
    return sys::fileStatus(path.string(), st) != 0 || (st.mode & S_IWUSR) != 0;
}

}  // namespace

std::int16_t FreeFile() {
    std::lock_guard lock(tableLock());
    // The number is not reserved: two calls in a row give the same one until Open takes it.
    // Numbers 256 to 511 can be opened but are never offered here.
    for (std::int16_t n = 1; n <= 255; ++n)
        if (!table().count(n)) return n;
    raise(err::TooManyFiles);
}

void Open(std::string_view path, OpenMode mode, std::int16_t number) { Open(path, mode, number, Access::ReadWrite); }

void Open(std::string_view path, OpenMode mode, std::int16_t number, Access access) {
    std::lock_guard lock(tableLock());
    // The cheap checks on number and name come first, so a refused call has not touched the disk;
    // Output in particular must not empty a file that is then refused.
    if (number < 1 || number > 511) raise(err::BadFileName);
    if (table().count(number)) raise(err::FileAlreadyOpen);
    checkFileName(path);
    const fs::path file = resolve(path);
    sys::EntryStatus st;
    if (sys::entryStatus(file, st) == 0) {
        // A pipe or a device would hold the program until someone wrote to it.
        if (!st.isRegular) raise(err::PathFileAccess);
        // Must come before the open below, since opening for Output would already have emptied a
        // file in use under another number.
        if (heldOpen(st, mode == OpenMode::Input)) raise(err::FileAlreadyOpen);
    } else if (!file.parent_path().empty() && sys::entryStatus(file.parent_path(), st) != 0) {
        raise(err::PathNotFound);
    }
    unsigned flags = sys::File::shareDenyNone;
    switch (mode) {
    case OpenMode::Input: flags |= sys::File::modeRead; break;
    // Without modeNoTruncate the creating flag also empties an existing file, which is what sets
    // Output apart from Append.
    case OpenMode::Output: flags |= sys::File::modeWrite | sys::File::modeCreate; break;
    case OpenMode::Append: flags |= sys::File::modeWrite | sys::File::modeCreate | sys::File::modeNoTruncate; break;
    case OpenMode::Binary:
        // Read access leaves out modeCreate, so a missing file fails instead of appearing empty.
        flags |= access == Access::Read    ? sys::File::modeRead
                 : access == Access::Write ? sys::File::modeWrite | sys::File::modeCreate | sys::File::modeNoTruncate
                                           : sys::File::modeReadWrite | sys::File::modeCreate | sys::File::modeNoTruncate;
        break;
    }
    OpenFile f;
    f.file = std::make_unique<sys::File>();
    f.mode = mode;
    f.access = access;
    sys::FileException failure;
    // Modes that create the file can get ENOENT only for a folder on the way, hence 76 for them
    // and 53 for the reading ones.
    const bool reads = mode == OpenMode::Input || (mode == OpenMode::Binary && access == Access::Read);
    if (!f.file->Open(file.string(), flags, &failure))
        raiseErrno(failure.m_lOsError, reads ? err::FileNotFound : err::PathNotFound);
    if (mode == OpenMode::Append) f.file->SeekToEnd();
    // Asked again after opening, because the file may have been created just now and had no
    // identity before.
    if (sys::entryStatus(file, st) == 0) {
        f.device = st.device;
        f.inode = st.inode;
    }
    // Last step: an error before it leaves the number free.
    table().emplace(number, std::move(f));
}

void Close(std::int16_t number) {
    std::lock_guard lock(tableLock());
    auto it = table().find(number);
    if (it == table().end()) return;
    // The entry goes before the file is closed, so the number is free again even when closing
    // fails, for instance on a full disk.
    std::unique_ptr<sys::File> file = std::move(it->second.file);
    table().erase(it);
    try {
        file->Close();
    } catch (const sys::FileException& e) {
        raiseErrno(e.m_lOsError, err::DeviceIO);
    }
}

void Close() {
    std::vector<std::int16_t> numbers;
    {
        // The lock covers only the copying of the numbers, as Close(n) takes it again. A number
        // closed by another thread in between is skipped there.
        std::lock_guard lock(tableLock());
        for (const auto& [n, f] : table()) numbers.push_back(n);
    }
    for (std::int16_t n : numbers) Close(n);
}

void Print(std::int16_t number, std::string_view text) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    if (f.mode == OpenMode::Input) raise(err::BadFileMode);
    std::string line(text);
    line += "\r\n";
    try {
        f.file->Write(line.data(), static_cast<std::uint32_t>(line.size()));
    } catch (const sys::FileException& e) {
        raiseErrno(e.m_lOsError, err::DeviceIO);
    }
}

std::string LineInput(std::int16_t number) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    if (f.mode != OpenMode::Input) raise(err::BadFileMode);
    // Nothing left at the start is an error; past this check an empty result is a real empty line.
    if (!readMore(f)) raise(err::InputPastEnd);
    std::string line;
    while (readMore(f)) {
        const std::size_t cr = f.buffer.find('\r', f.next);
        if (cr == std::string::npos) {
            // The line goes on beyond the buffer: keep this piece and refill. A last line without
            // CR ends when the refill finds nothing.
            line.append(f.buffer, f.next, std::string::npos);
            f.next = f.buffer.size();
            continue;
        }
        // Copied before looking for the LF, because that look may replace the buffer.
        line.append(f.buffer, f.next, cr - f.next);
        f.next = cr + 1;
        // When CR was the buffer's last byte, the next block is loaded to see whether LF opens it;
        // otherwise that LF would begin the next line.
        if (readMore(f) && f.buffer[f.next] == '\n') ++f.next;
        break;
    }
    return line;
}

bool Eof(std::int16_t number) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    if (f.mode != OpenMode::Input) raise(err::BadFileMode);
    // May read a block ahead but uses none of it up, so the next LineInput still gets those bytes.
    return !readMore(f);
}

void Kill(std::string_view pattern) {
    std::lock_guard lock(tableLock());
    const Pattern p = splitPattern(pattern);
    // An empty name would be every file of the folder: Kill takes names, never a folder.
    if (p.names.empty()) raise(err::FileNotFound);
    // vbNormal leaves out folders and hidden files, so "*.*" spares them and a hidden file named
    // outright raises 53.
    const std::vector<std::string> names = matching(p, vbNormal);
    if (names.empty()) raise(err::FileNotFound);
    // Files go one at a time; when one raises an error, those before it are already gone.
    for (const auto& name : names) {
        const fs::path file = p.folder / name;
        sys::EntryStatus st;
        // The system would let an open file be unlinked, so the refusal has to be made here.
        if (sys::entryStatus(file, st) == 0 && heldOpen(st, false)) raise(err::FileAlreadyOpen);
        // Unlinking depends on the folder's permissions, not the file's, so a read-only file must
        // be stopped by hand.
        if (!ownerMayWrite(file)) raise(err::PathFileAccess);
        if (int e = sys::removeFile(file)) raiseErrno(e, err::FileNotFound);
    }
}

void MkDir(std::string_view path) {
    if (path.empty()) raise(err::PathNotFound);
    if (int e = sys::makeFolder(resolve(path)))
        raiseErrno(e == EEXIST ? EACCES : e, err::PathNotFound);
}

void FileCopy(std::string_view source, std::string_view destination) {
    checkFileName(source);
    checkFileName(destination);
    const fs::path from = resolve(source);
    const fs::path to = resolve(destination);
    sys::EntryStatus st;
    if (sys::entryStatus(from, st) != 0) raise(err::FileNotFound);
    if (!st.isRegular) raise(err::PathFileAccess);
    {
        // Held for the check alone, so that a long copy does not block other threads' file
        // statements. A source open just for Input may be copied.
        std::lock_guard lock(tableLock());
        if (heldOpen(st, true)) raise(err::FileAlreadyOpen);
    }
    sys::EntryStatus target;
    if (sys::entryStatus(to, target) == 0 && target.isDirectory) raise(err::PathFileAccess);
    // A bare name has no parent path; its folder is the current one.
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    if (sys::entryStatus(folder, target) != 0 || !target.isDirectory) raise(err::PathNotFound);

    sys::File in;
    sys::FileException failure;
    if (!in.Open(from.string(), sys::File::modeRead | sys::File::shareDenyNone, &failure))
        raiseErrno(failure.m_lOsError, err::FileNotFound);
    // Written beside the destination, so the final replacement stays within one folder and need
    // not cross file systems.
    const fs::path temporary = sys::temporaryBeside(to);
    sys::File out;
    if (!out.Open(temporary.string(), sys::File::modeWrite | sys::File::modeCreate, &failure))
        raiseErrno(failure.m_lOsError, err::PathNotFound);
    try {
        std::string chunk(1 << 16, '\0');
        while (std::uint32_t got = in.Read(chunk.data(), static_cast<std::uint32_t>(chunk.size())))
            out.Write(chunk.data(), got);
        // Flushed and closed inside the try, so that late write errors still drop the temporary
        // file and spare the destination.
        out.Flush();
        out.Close();
    } catch (const sys::FileException& e) {
        out.Abort();
        sys::removeFile(temporary);
        raiseErrno(e.m_lOsError, err::DeviceIO);
    }
    if (int e = sys::replaceFileWith(to, temporary)) {
        sys::removeFile(temporary);
        raiseErrno(e, err::PathNotFound);
    }
}

std::string Dir(std::string_view pattern, std::int32_t attributes) {
    // Cleared first, so a pattern that fails leaves no older listing to walk on. After a vbVolume
    // request it stays inactive, and a following Dir() raises 5.
    dirState = {};
    if (attributes & vbVolume) return {};  // no volume has a label here
    dirState.names = matching(splitPattern(pattern), attributes);
    dirState.active = true;
    return Dir();
}

std::string Dir() {
    if (!dirState.active) raise(err::InvalidCall);
    // The first call past the last name answers "" and ends the walk; one more raises 5.
    if (dirState.next >= dirState.names.size()) {
        dirState = {};
        return {};
    }
    return dirState.names[dirState.next++];
}

std::int32_t GetAttr(std::string_view path) {
    if (path.empty()) raise(err::FileNotFound);
    const fs::path p = resolve(path);
    sys::FileStatus st;
    if (int e = sys::fileStatus(p.string(), st)) raiseErrno(e, err::FileNotFound);
    std::int32_t attributes = vbNormal;
    if (st.isDirectory) attributes |= vbDirectory;
    // Bits add up: a hidden file its owner may not write gives 1 + 2 = 3, a plain one 0.
    if (!(st.mode & S_IWUSR)) attributes |= vbReadOnly;
    if (isHiddenName(sys::lastComponent(sys::normalizeSeparators(path)))) attributes |= vbHidden;
    return attributes;
}

void ChDir(std::string_view path) {
    if (path.empty()) raise(err::PathNotFound);
    const fs::path p = resolve(path);
    sys::FileStatus st;
    if (sys::fileStatus(p.string(), st) != 0 || !st.isDirectory) raise(err::PathNotFound);
    if (int e = sys::setCurrentFolder(p)) raiseErrno(e, err::PathNotFound);
}

void ChDrive(std::string_view drive) {
    // Only the first character is looked at, so "C:", "c" and "data" all pass, while "1:" raises
    // 68.
    if (drive.empty() || drive[0] == '/' || drive[0] == '\\') return;
    const char c = drive[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return;
    raise(err::DeviceUnavailable);
}

std::string CurDir(std::string_view) { return sys::currentFolder().string(); }

namespace {

// Finds the entry for Put or Get and refuses the opposite access; ReadWrite passes both ways.
OpenFile& binaryFile(std::int16_t number, bool writing) {
    OpenFile& f = openFile(number);
    if (f.mode != OpenMode::Binary) raise(err::BadFileMode);
    if (writing ? f.access == Access::Read : f.access == Access::Write) raise(err::BadFileMode);
    return f;
}

// Callers count bytes from 1, the entry from 0: position 1 is offset 0.
std::uint64_t placeOf(const OpenFile& f, std::optional<std::int64_t> position) {
    if (!position) return f.position;
    if (*position < 1) raise(err::BadRecordNumber);
    return static_cast<std::uint64_t>(*position - 1);
}

}  // namespace

void PutBytes(std::int16_t number, std::optional<std::int64_t> position, const void* bytes, std::size_t count) {
    std::lock_guard lock(tableLock());
    OpenFile& f = binaryFile(number, true);
    const std::uint64_t at = placeOf(f, position);
    try {
        if (count > 0) f.file->WriteAt(bytes, static_cast<std::uint32_t>(count), at);
    } catch (const sys::FileException& e) {
        raiseErrno(e.m_lOsError, err::DeviceIO);
    }
    // Set only after the write succeeded. Four bytes put at position 5 start at offset 4 and leave
    // 8, so Seek then answers 9 and Loc 8.
    f.position = at + count;
}

void GetBytes(std::int16_t number, std::optional<std::int64_t> position, void* bytes, std::size_t count) {
    std::lock_guard lock(tableLock());
    OpenFile& f = binaryFile(number, false);
    const std::uint64_t at = placeOf(f, position);
    // Zeroed before the read, so whatever a short read does not fill stays zero.
    std::memset(bytes, 0, count);
    try {
        if (count > 0) f.file->ReadAt(bytes, static_cast<std::uint32_t>(count), at);
    } catch (const sys::FileException& e) {
        raiseErrno(e.m_lOsError, err::DeviceIO);
    }
    // Moves by the count asked for, even when the file ended sooner.
    f.position = at + count;
}

std::int64_t Seek(std::int16_t number) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    if (f.mode != OpenMode::Binary) return static_cast<std::int64_t>(f.file->GetPosition()) + 1;
    return static_cast<std::int64_t>(f.position) + 1;
}

void Seek(std::int16_t number, std::int64_t position) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    if (position < 1) raise(err::BadRecordNumber);
    if (f.mode != OpenMode::Binary) raise(err::BadFileMode);
    // Nothing is moved in the file; the next Put or Get without a position starts here.
    f.position = static_cast<std::uint64_t>(position - 1);
}

std::int64_t LOF(std::int16_t number) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    return static_cast<std::int64_t>(f.file->GetLength());
}

std::int64_t Loc(std::int16_t number) {
    std::lock_guard lock(tableLock());
    OpenFile& f = openFile(number);
    if (f.mode != OpenMode::Binary) raise(err::BadFileMode);
    // The next byte's offset from 0 equals the number from 1 of the byte before it, so nothing is
    // added.
    return static_cast<std::int64_t>(f.position);
}

}  // namespace platform::vb
