/*
 * Presents a folder as a storage whose elements are its files and sub-folders, and keeps a record
 * of which files are unchanged since their flag was cleared. Names from callers are checked, then
 * resolved to their spelling on disk, which is the key of the file's stamp. Streams drop stamps
 * straight in the manifest file; the storage sees this by comparing the manifest's inode, size and
 * time, unless it holds unwritten changes itself. Sub-storages register with the topmost root,
 * which refuses to close or rename while one is open. A wildcard copy holds back manifest writes
 * and folder flushes until its end.
 */
#include "core/storage/FSSTG.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "orbel/BASEKITS.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;
using platform::sys::EntryStatus;
using platform::sys::File;
using platform::sys::FileException;

namespace {

using StampMap = std::map<std::string, clsFileSystemStorage::Stamp>;

// Compared in full with the manifest's first line. With a different header no stamp is taken, so
// every file of the folder reads as changed and is copied again rather than wrongly skipped.
constexpr std::string_view kFlagsHeader = "ORBEL CHANGE FLAGS 1";

fs::path FlagsPath(const fs::path& folder) { return folder / FSSTG_FLAGS_NAME; }

// The manifest's lines: size, time in nanoseconds, the name to the end of the line. Lines
// that cannot be read are passed over (their files read as changed).
StampMap ParseStamps(const std::string& text) {
    StampMap stamps;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a line feed is still taken: end becomes the text size, at moves one
        // past it, and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (first) {
            first = false;
            if (line != kFlagsHeader) return {};
            continue;
        }
        clsFileSystemStorage::Stamp stamp;
        const char* p = line.data();
        const char* e = p + line.size();
        auto r = std::from_chars(p, e, stamp.size);
        // from_chars leaves r.ptr behind the last digit. The test against e must come before
        // *r.ptr is read, since the number may reach the end of the line.
        if (r.ec != std::errc() || r.ptr == e || *r.ptr != ' ') continue;
        r = std::from_chars(r.ptr + 1, e, stamp.modifiedNs);
        if (r.ec != std::errc() || r.ptr == e || *r.ptr != ' ') continue;
        // The name is the whole rest of the line, so it may hold spaces: "120 5000 a b.dat" gives
        // size 120, time 5000 and the name "a b.dat".
        std::string name(r.ptr + 1, e);
        // IsValidName refuses characters below 0x20, the line feed among them, which is what lets
        // one line hold one name. If a name comes twice, emplace keeps the first stamp.
        if (clsFileSystemStorage::IsValidName(name.c_str())) stamps.emplace(std::move(name), stamp);
    }
    return stamps;
}

std::string FormatStamps(const StampMap& stamps) {
    std::string text(kFlagsHeader);
    text += '\n';
    for (const auto& [name, stamp] : stamps) {
        text += std::to_string(stamp.size);
        text += ' ';
        text += std::to_string(stamp.modifiedNs);
        text += ' ';
        text += name;
        text += '\n';
    }
    return text;
}

StampMap ReadStamps(const fs::path& folder) {
    std::string text;
    // A manifest that is missing or cannot be read gives an empty map, which means "all changed":
    // the error is on the side of copying too much.
    if (platform::sys::readWholeFile(FlagsPath(folder), text) != 0) return {};
    return ParseStamps(text);
}

// No stamps: no manifest.
bool WriteStamps(const fs::path& folder, const StampMap& stamps) {
    if (stamps.empty()) {
        // A manifest that is already gone is the wanted state, so ENOENT counts as success.
        int err = platform::sys::removeFile(FlagsPath(folder));
        return err == 0 || err == ENOENT;
    }
    return platform::sys::replaceFileAtomically(FlagsPath(folder), FormatStamps(stamps)) == 0;
}

// A stream of a folder storage: before its first change it drops its file's clean stamp,
// so that the change flag is set even when size and time come out as before. It needs no
// storage object: it stays valid after the storage that opened it is gone.
// A changed stream is flushed as it closes, and a stream that made its file flushes the
// folder too, so that what a later marker commits (an update's working storage, a
// document's folder) has reached the disk before it.
class clsFileSystemStream : public File {
public:
    clsFileSystemStream(fs::path folder, std::string diskName, bool readOnly)
        : m_Folder(std::move(folder)), m_strDiskName(std::move(diskName)), m_bReadOnly(readOnly) {}
    ~clsFileSystemStream() override {
        // Dropped without a close: flushed all the same, as far as that goes.
        try {
            // Called here because the base destructor can no longer reach this override, and with
            // it the flushes. The exception is swallowed since none may leave a destructor.
            Close();
        } catch (const FileException&) {
        }
    }

    void Write(const void* buffer, std::uint32_t count) override {
        BeforeChange();
        File::Write(buffer, count);
    }
    void WriteAt(const void* buffer, std::uint32_t count, std::uint64_t position) override {
        BeforeChange();
        File::WriteAt(buffer, count, position);
    }
    void SetLength(std::uint64_t length) override {
        BeforeChange();
        File::SetLength(length);
    }
    void Close() override {
        // A second Close does nothing, so the destructor is harmless after an explicit one.
        if (m_hFile == hFileNull) return;
        if (m_bDropped) {
            try {
                // The flush needs the open handle, so it comes before File::Close. Streams that
                // changed nothing skip it.
                File::Flush();
            } catch (const FileException&) {
                Abort();
                throw;
            }
        }
        File::Close();
        // Tested apart from m_bDropped: a file that was made but never written is still a new
        // entry in the folder, and that entry has to reach the disk.
        if (m_bCreated) {
            m_bCreated = false;
            if (const int err = platform::sys::flushFolder(m_Folder))
                throw FileException(FileException::causeFromErrno(err), err, m_strFileName);
        }
    }
    std::unique_ptr<File> Duplicate() const override {
        auto copy = std::make_unique<clsFileSystemStream>(m_Folder, m_strDiskName, m_bReadOnly);
        // The base class duplicates the handle into a plain File, and the handle is then moved
        // into a stream of this class, so that writes through the copy drop the stamp too.
        std::unique_ptr<File> plain = File::Duplicate();
        copy->m_hFile = plain->m_hFile;
        // The handle now belongs to copy. Without this, plain would close it on leaving the
        // function.
        plain->m_hFile = hFileNull;
        copy->m_strFileName = m_strFileName;
        // The copy takes over both marks: it flushes on its own close what was changed before the
        // duplication, and does not go through the manifest a second time.
        copy->m_bDropped = m_bDropped;
        copy->m_bCreated = m_bCreated;
        return copy;
    }
    // The open made the file.
    void SetCreated() { m_bCreated = true; }

private:
    // Runs ahead of each operation that alters the file. A closed or read-only stream throws here,
    // before either the manifest or the file is touched.
    void BeforeChange() {
        if (m_hFile == hFileNull) throw FileException(FileException::invalidFile, EBADF, m_strFileName);
        if (m_bReadOnly) throw FileException(FileException::accessDenied, EACCES, m_strFileName);
        if (m_bDropped) return;
        // Set once per stream, so a long run of writes reads the manifest a single time.
        m_bDropped = true;
        StampMap stamps = ReadStamps(m_Folder);
        // A file without a stamp already counts as changed, so the manifest is rewritten only when
        // there was one to remove.
        if (stamps.erase(m_strDiskName)) WriteStamps(m_Folder, stamps);
    }

    fs::path m_Folder;
    std::string m_strDiskName;
    bool m_bReadOnly;
    bool m_bDropped = false;
    bool m_bCreated = false;
};

bool HiddenName(std::string_view name) {
    // The manifest and the temporary files its atomic rewrite makes beside it.
    std::string lower = platform::sys::lowerAscii(name);
    // The rfind from position 0 is a prefix test. ".stgflags", ".STGFLAGS" and "..stgflags.tmp"
    // are hidden, while ".stgflags2" is an ordinary name.
    return lower == FSSTG_FLAGS_NAME || lower.rfind(std::string(".") + FSSTG_FLAGS_NAME + ".", 0) == 0;
}

// Clamps instead of wrapping: a file of 5 GiB reports 0xffffffff, where a plain cast would give 1
// GiB. The change flags use the full 64-bit size and are not affected.
std::uint32_t Size32(std::uint64_t size) { return size > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(size); }

// Declared ahead because RemoveAll and RemoveFolderTree call each other.
bool RemoveFolderTree(const fs::path& folder);

// Removes a path with everything in it; true when its own removal succeeded. Links are
// removed themselves, never what they name.
bool RemoveAll(const fs::path& path) {
    EntryStatus st;
    // A link to a folder fails the isLink test and goes to removeFile below, as does a path whose
    // status cannot be read.
    if (platform::sys::entryStatus(path, st) == 0 && st.isDirectory && !st.isLink) return RemoveFolderTree(path);
    if (int err = platform::sys::removeFile(path)) {
        // A path that is already gone is not reported, but the answer is still false, since
        // nothing was removed here.
        if (err != ENOENT) CORE_REPORT(CORE_ERROR, "xremove, _remove failed, errno=%d", err);
        return false;
    }
    return true;
}

// Removes what the folder holds, then the folder. Failures inside do not stop the walk:
// as much as possible goes.
bool RemoveFolderTree(const fs::path& folder) {
    std::vector<platform::sys::FolderEntry> entries;
    platform::sys::listFolder(folder, entries);
    // The results are not gathered: an entry that stays keeps the folder from being empty, and
    // removeFolder then fails. Names are not filtered, so the manifest goes with the rest.
    for (const auto& entry : entries) RemoveAll(folder / entry.name);
    if (int err = platform::sys::removeFolder(folder)) {
        CORE_REPORT(CORE_ERROR, "xremove, _rmdir failed, errno=%d", err);
        return false;
    }
    return true;
}

}  // namespace

// ---- construction ----

clsFileSystemStorage::clsFileSystemStorage() : m_pRoot(this) {}

// The root given is the topmost one, not the direct parent, so a storage at any depth is found in
// a single list.
clsFileSystemStorage::clsFileSystemStorage(clsFileSystemStorage* root) : m_pRoot(root) {}

clsFileSystemStorage::~clsFileSystemStorage() {
    Close(0);
    if (IsRoot()) {
        // Sub-storages that outlive their root forget it: their calls then fail.
        for (clsFileSystemStorage* sub : m_OpenStorages) {
            // With its path emptied the sub-storage counts as closed and its calls stop at their
            // first check. The cleared mark keeps Unregister away from a root that no longer
            // exists.
            sub->m_pRoot = nullptr;
            sub->m_bRegistered = false;
            sub->m_strPath.clear();
        }
        m_OpenStorages.clear();
    }
}

bool clsFileSystemStorage::IsValidName(const char* name) {
    if (!name || !*name) return false;
    std::string_view text(name);
    if (text == "." || text == "..") return false;
    // The characters are taken as unsigned so that bytes from 0x80 up, as in UTF-8 names, pass. As
    // signed values they would be negative, below 0x20, and refused.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return !HiddenName(text);
}

// ---- opening and closing ----

bool clsFileSystemStorage::Open(const std::string& path, std::uint16_t mode) {
    // Sub-storages are opened by OpenStorage only: once closed, they stay closed.
    if (IsOpen() || !IsRoot()) return false;
    return OpenFolder(platform::sys::findPath(platform::sys::fromText(path)), mode);
}

bool clsFileSystemStorage::OpenFolder(const fs::path& given, std::uint16_t mode) {
    // A closed sub-storage has no root any more and is turned away here.
    if (IsOpen() || !m_pRoot || given.empty()) return false;
    fs::path path = given.lexically_normal();
    // Normalizing "/data/x/" keeps the final separator, which leaves the file name empty. The
    // parent of that path is "/data/x", the form needed for parent_path below to name the real
    // parent. The root "/" stays as it is.
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    EntryStatus st;
    int err = platform::sys::entryStatus(path, st);
    if (err == ENOENT && (mode & STG_OPEN_CREATE)) {
        // The parent is flushed so that the new folder's entry is on the disk before the open
        // succeeds. Errors other than ENOENT do not lead here.
        if (platform::sys::makeFolder(path) != 0 || platform::sys::flushFolder(path.parent_path()) != 0) return false;
        err = platform::sys::entryStatus(path, st);
    }
    if (err != 0 || !st.isDirectory) return false;
    // A non-empty path is what makes the storage open, so it is set only after all checks have
    // passed.
    m_strPath = path.string();
    m_Found.clear();
    m_nNext = 0;
    m_bStampsRead = false;
    m_bStampsDirty = false;
    if (!IsRoot()) {
        // Nothing can refuse the open after this point, so a sub-storage that failed to open is
        // never in the root's list.
        m_pRoot->m_OpenStorages.push_back(this);
        m_bRegistered = true;
    }
    return true;
}

void clsFileSystemStorage::Unregister() {
    if (!m_bRegistered) return;
    m_bRegistered = false;
    if (!m_pRoot) return;
    auto& list = m_pRoot->m_OpenStorages;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) {
        CORE_REPORT(CORE_ERROR, "Unknown OpenStorage");
        return;
    }
    list.erase(it);
}

void clsFileSystemStorage::NotifyClosing() {
    if (!IsRoot()) return;
    // A listener may close storages while it is told: each is told only while still open.
    std::vector<clsFileSystemStorage*> storages = m_OpenStorages;
    // Walks a copy, because a listener that closes a sub-storage erases it from m_OpenStorages. A
    // pointer is followed only after it is found in the live list, as its object may be gone by
    // then.
    for (clsFileSystemStorage* sub : storages)
        if (std::find(m_OpenStorages.begin(), m_OpenStorages.end(), sub) != m_OpenStorages.end())
            sub->Notify(StorageClosing, sub);
    Notify(StorageClosing, this);
}

void clsFileSystemStorage::Close(std::uint16_t) {
    if (!IsOpen()) return;
    if (IsRoot()) {
        // Listeners come first: they may close the sub-storages that would otherwise make the root
        // refuse below.
        NotifyClosing();
        if (!m_OpenStorages.empty()) {
            CORE_REPORT(CORE_ERROR, "FSStg - Can't close while storages are open\n");
            return;
        }
    } else {
        Unregister();
        m_pRoot = nullptr;  // the root may go before this object does
    }
    if (m_bStampsDirty) {
        // With the batch count at zero SaveStamps writes at once instead of postponing. It must
        // run before the path is cleared, since it does nothing on a closed storage.
        m_nBatch = 0;
        SaveStamps();
    }
    m_strPath.clear();
    m_Found.clear();
    m_nNext = 0;
    m_Stamps.clear();
    m_bStampsRead = false;
}

bool clsFileSystemStorage::Rename(const std::string& newPath) {
    if (!IsRoot() || !IsOpen()) return false;
    NotifyClosing();
    if (!m_OpenStorages.empty()) {
        CORE_REPORT(CORE_ERROR, "FSStg - Can't rename while storages are open\n");
        return false;
    }
    fs::path to = platform::sys::findPath(platform::sys::fromText(newPath)).lexically_normal();
    if (!to.has_filename() && to != to.root_path()) to = to.parent_path();
    if (to.empty() || platform::sys::renameNoReplace(m_strPath, to) != 0) return false;
    const fs::path from = m_strPath;
    // The manifest lies inside the folder and moved with it, so m_Stamps is kept. A false answer
    // from here on means a flush failed: the storage is then already open at the new path.
    m_strPath = to.string();
    m_Found.clear();
    m_nNext = 0;
    if (platform::sys::flushFolder(to.parent_path()) != 0) return false;
    // A move between two parents changes the entries of both, so both are flushed; within one
    // parent the flush above was enough.
    return from.parent_path() == to.parent_path() || platform::sys::flushFolder(from.parent_path()) == 0;
}

bool clsFileSystemStorage::Destroy() {
    if (!IsRoot() || !IsOpen()) return false;
    // Copied because Close clears m_strPath.
    fs::path path = m_strPath;
    Close(0);
    // Close refuses while sub-storages are open, and then nothing is removed.
    if (IsOpen()) return false;
    // The folder itself is emptied whatever it is reached through.
    EntryStatus st;
    if (platform::sys::entryStatus(path, st) != 0 || !st.isDirectory) return false;
    return RemoveFolderTree(path);
}

std::unique_ptr<clsStorage> clsFileSystemStorage::OpenStorage(const char* name, std::uint16_t mode) {
    if (!IsOpen() || !m_pRoot || !IsValidName(name)) return nullptr;
    // Plain new is used because the constructor is private and make_unique cannot call it. Passing
    // m_pRoot on makes nested storages register with the topmost root.
    std::unique_ptr<clsFileSystemStorage> sub(new clsFileSystemStorage(m_pRoot));
    if (!sub->OpenFolder(Resolve(name), mode)) return nullptr;
    return sub;
}

// ---- elements ----

fs::path clsFileSystemStorage::Resolve(const char* name) const {
    return platform::sys::findPath(fs::path(m_strPath) / name);
}

bool clsFileSystemStorage::Fill(const fs::path& path, clsElementInfo& info) {
    EntryStatus st;
    // Entries that are neither folder nor regular file, such as sockets or devices, are not
    // elements.
    if (platform::sys::entryStatus(path, st) != 0 || (!st.isDirectory && !st.isRegular)) return false;
    info.name = path.filename().string();
    info.size = st.isDirectory ? 0 : Size32(st.size);
    info.flags = st.isDirectory ? STG_ELEMENT_STORAGE : 0;
    // Compares the 64-bit size, not info.size, which may have been clamped. Folders carry no
    // change flag.
    if (!st.isDirectory && IsChanged(info.name, st.size, st.modifiedNs)) info.flags |= STG_ELEMENT_CHANGED;
    return true;
}

std::unique_ptr<File> clsFileSystemStorage::OpenStream(const char* name, std::uint16_t mode, std::int32_t) {
    if (!IsOpen() || !IsValidName(name)) return nullptr;
    const fs::path path = Resolve(name);
    const bool readOnly = (mode & STG_OPEN_READONLY) != 0;
    // The stream gets the name as spelled on disk, because that is the manifest's key; with the
    // caller's spelling the stamp might not be found and would outlive the change.
    auto stream = std::make_unique<clsFileSystemStream>(fs::path(m_strPath), path.filename().string(), readOnly);
    const unsigned access = readOnly ? File::modeRead : File::modeReadWrite;
    if (stream->Open(path.string(), access)) return stream;
    // The first try leaves out modeCreate so that a success here tells that the file had to be
    // made. modeNoTruncate keeps the content of a file that appeared between the two tries.
    if ((mode & STG_OPEN_CREATE) && stream->Open(path.string(), access | File::modeCreate | File::modeNoTruncate)) {
        stream->SetCreated();
        return stream;
    }
    return nullptr;
}

bool clsFileSystemStorage::GetElementInfo(const char* name, clsElementInfo* info) {
    if (!IsOpen() || !IsValidName(name)) return false;
    // Filled locally, so the caller's record is untouched on failure. With a null info the call is
    // a plain test for existence, as CopyElement uses it.
    clsElementInfo record;
    if (!Fill(Resolve(name), record)) return false;
    if (info) *info = record;
    return true;
}

std::uint16_t clsFileSystemStorage::GetElementAttributes(const char* name) {
    clsElementInfo info;
    // Zero also answers for a missing element, so the result alone does not tell that from an
    // unchanged file.
    return GetElementInfo(name, &info) ? info.flags : 0;
}

bool clsFileSystemStorage::SetElementAttributes(const char* name, std::uint16_t flags) {
    if (!IsOpen() || (flags & STG_ELEMENT_STORAGE) || !IsValidName(name)) return false;
    const fs::path path = Resolve(name);
    EntryStatus st;
    if (platform::sys::entryStatus(path, st) != 0 || !st.isRegular) return false;
    const Stamp stamp{st.size, st.modifiedNs};
    SetStamp(path.filename().string(), (flags & STG_ELEMENT_CHANGED) ? nullptr : &stamp);
    // Outside a batch, stamps that are still dirty mean that the manifest could not be written.
    // Within a batch they are expected to wait, and that counts as success.
    return !m_bStampsDirty || m_nBatch > 0;
}

const clsElementInfo* clsFileSystemStorage::FindElement(const char* pattern, int) {
    if (!IsOpen()) return nullptr;
    if (pattern) {
        m_Found.clear();
        m_nNext = 0;
        std::vector<platform::sys::FolderEntry> entries;
        platform::sys::listFolder(m_strPath, entries);
        for (const auto& entry : entries) {
            if (!IsValidName(entry.name.c_str()) || !NamesMatch(pattern, entry.name.c_str())) continue;
            clsElementInfo info;
            // An entry that vanished since the listing was taken fails in Fill and is left out.
            if (Fill(fs::path(m_strPath) / entry.name, info)) m_Found.push_back(std::move(info));
        }
    }
    if (m_nNext >= m_Found.size()) return nullptr;
    // The caller gets a pointer to this one record, which the next successful step overwrites. A
    // null pattern continues the walk from m_nNext.
    m_Current = m_Found[m_nNext++];
    return &m_Current;
}

bool clsFileSystemStorage::RenameElement(const char* oldName, const char* newName) {
    if (!IsOpen() || !IsValidName(oldName) || !IsValidName(newName)) return false;
    const fs::path from = Resolve(oldName);
    EntryStatus st;
    if (platform::sys::entryStatus(from, st) != 0) return false;
    // Another element under another case of the new name is in the way too.
    const fs::path existing = Resolve(newName);
    EntryStatus there;
    // Device and inode together identify a file. Renaming "a.dat" to "A.DAT" may find "a.dat"
    // itself as existing: same inode, so it goes on. A different file "b.DAT" in the way of
    // "B.dat" stops the rename. An exact match is left to renameNoReplace.
    if (existing.filename() != newName && platform::sys::entryStatus(existing, there) == 0 &&
        !(there.device == st.device && there.inode == st.inode))
        return false;
    if (platform::sys::renameNoReplace(from, fs::path(m_strPath) / newName) != 0) return false;
    // Size and time travel with the file: its stamp (or its lack of one) stays true.
    StampMap& stamps = Stamps();
    auto it = stamps.find(from.filename().string());
    std::optional<Stamp> stamp;
    if (it != stamps.end()) {
        // Copied out first, as the erase invalidates the iterator.
        stamp = it->second;
        stamps.erase(it);
    }
    // A stamp left under the new name belongs to a file that is no longer there; kept, it could be
    // matched against the renamed one.
    const bool stale = stamps.erase(newName) > 0;
    if (stamp) stamps[newName] = *stamp;
    if (stamp || stale) SaveStamps();
    return FlushEntries();
}

bool clsFileSystemStorage::FlushEntries() {
    if (m_nBatch > 0) {
        // True here means only "postponed": CopyStorage does the flush at the end of the batch and
        // reports its outcome.
        m_bEntriesDirty = true;
        return true;
    }
    m_bEntriesDirty = false;
    return platform::sys::flushFolder(m_strPath) == 0;
}

// ---- change flags ----

std::map<std::string, clsFileSystemStorage::Stamp>& clsFileSystemStorage::Stamps() {
    EntryStatus st;
    const bool there = platform::sys::entryStatus(FlagsPath(m_strPath), st) == 0;
    const std::uint64_t inode = there ? st.inode : 0;
    const std::uint64_t size = there ? st.size : 0;
    // The values 0, 0 and -1 stand for "no manifest", so one that appears or disappears between
    // calls is noticed like any other change.
    const std::int64_t time = there ? st.modifiedNs : -1;
    // Pending changes of a batch win over what another writer did meanwhile.
    if (!m_bStampsRead || (!m_bStampsDirty && (inode != m_nFlagsInode || size != m_nFlagsSize || time != m_nFlagsTime))) {
        m_Stamps = there ? ReadStamps(m_strPath) : StampMap{};
        m_bStampsRead = true;
        // This status was taken before the read, so a manifest replaced between the two differs
        // from it at the next call and is read again.
        m_nFlagsInode = inode;
        m_nFlagsSize = size;
        m_nFlagsTime = time;
    }
    return m_Stamps;
}

void clsFileSystemStorage::SaveStamps() {
    // Marked before anything can return early, so that a postponed or failed write is still known
    // to be due.
    m_bStampsDirty = true;
    if (m_nBatch > 0 || !IsOpen()) return;
    if (!WriteStamps(m_strPath, m_Stamps)) return;  // stays dirty: the caller reports it
    m_bStampsDirty = false;
    // Records the manifest just written, so that the next Stamps call does not take it for another
    // writer's and read it again.
    EntryStatus st;
    const bool there = platform::sys::entryStatus(FlagsPath(m_strPath), st) == 0;
    m_nFlagsInode = there ? st.inode : 0;
    m_nFlagsSize = there ? st.size : 0;
    m_nFlagsTime = there ? st.modifiedNs : -1;
}

bool clsFileSystemStorage::IsChanged(const std::string& diskName, std::uint64_t size, std::int64_t modifiedNs) {
    const StampMap& stamps = Stamps();
    auto it = stamps.find(diskName);
    // Any difference counts, an older time included: with a stamp of size 120 and time 5000, a
    // file of size 120 put back with time 4000 reads as changed.
    return it == stamps.end() || !(it->second == Stamp{size, modifiedNs});
}

void clsFileSystemStorage::SetStamp(const std::string& diskName, const Stamp* stamp) {
    StampMap& stamps = Stamps();
    auto it = stamps.find(diskName);
    if (stamp) {
        // An equal stamp returns early, which spares a rewrite of the whole manifest.
        if (it != stamps.end() && it->second == *stamp) return;
        stamps[diskName] = *stamp;
    } else {
        if (it == stamps.end()) return;
        stamps.erase(it);
    }
    SaveStamps();
}

// ---- removal and copies ----

bool clsFileSystemStorage::CopyStorage(const char* name, clsStorage* destination, std::uint16_t mode) {
    if (!IsWildcard(name)) return CopyElement(name, destination, mode, nullptr);
    // Counted rather than switched, so that a nested batch on this storage leaves the writing to
    // the outermost one.
    ++m_nBatch;
    bool ok = clsStorage::CopyStorage(name, destination, mode);
    if (--m_nBatch == 0) {
        if (m_bStampsDirty) SaveStamps();
        // FlushEntries stands first in the condition so that it runs even when the copy failed:
        // entries changed before the failure still have to reach the disk.
        if (m_bEntriesDirty) ok = FlushEntries() && ok;
    }
    return ok;
}

bool clsFileSystemStorage::CopyElement(const char* name, clsStorage* destination, std::uint16_t mode,
                                       const char* newName) {
    if (!IsOpen() || !IsValidName(name) || (newName && !IsValidName(newName))) return false;
    const char* targetName = newName ? newName : name;
    const fs::path source = Resolve(name);
    const std::string diskName = source.filename().string();
    EntryStatus st;
    const bool exists = platform::sys::entryStatus(source, st) == 0 && (st.isDirectory || st.isRegular);
    const bool isFile = exists && st.isRegular;

    if (mode & STG_COPY_STREAMS_ONLY) {
        if (!exists) return false;
        // A folder is passed over as a success, so it does not make a copy of streams fail; a
        // missing element does.
        if (st.isDirectory) return true;
    }
    if (!destination) {
        // Without a destination, a move is a removal and a copy has nothing to do.
        if (!(mode & STG_COPY_MOVE)) return true;
        const bool removed = RemoveAll(source);
        // The stamp goes with the file, or a later file of that name with the same size and time
        // would read as unchanged.
        if (removed && isFile) SetStamp(diskName, nullptr);
        return removed && FlushEntries();
    }

    // Folders and missing elements stay "changed", so the tests below do not skip them.
    bool changed = true;
    if (isFile) changed = IsChanged(diskName, st.size, st.modifiedNs);
    // Cleared only once the copy succeeded: a failed copy must be tried again next time.
    bool clearAfter = false;
    if (isFile && (mode & (STG_COPY_CHANGED_ONLY | STG_COPY_SKIP_UNCHANGED | STG_COPY_SKIP_UNCHANGED_CLEAR))) {
        if (!changed) {
            // An unchanged file is passed over here even if the destination lacks it. The two skip
            // modes ask the destination first and copy the file when it is not there.
            if (mode & STG_COPY_CHANGED_ONLY) return true;
            if (destination->GetElementInfo(targetName, nullptr)) return true;
        } else if (mode & STG_COPY_SKIP_UNCHANGED_CLEAR) {
            clearAfter = true;
        }
    }

    // A move between folder storages renames the file (across filesystems the platform
    // copies and removes), keeping its flag.
    auto* folder = dynamic_cast<clsFileSystemStorage*>(destination);
    if ((mode & STG_COPY_MOVE) && isFile && folder && folder->IsOpen() &&
        std::strcmp(folder->GetTypeDescriptor(), GetTypeDescriptor()) == 0) {
        // With STG_COPY_KEEP an existing target wins: the source stays where it is and the call
        // succeeds.
        if ((mode & STG_COPY_KEEP) && folder->GetElementInfo(targetName, nullptr)) return true;
        const fs::path existing = folder->Resolve(targetName);
        const fs::path target = fs::path(folder->m_strPath) / targetName;
        EntryStatus there;
        // Moving "a.dat" to a folder that holds "A.DAT" removes the latter first, or two spellings
        // of one name would stand side by side. A folder in the way goes too. A file with exactly
        // the target's spelling is left to moveFile, and the source itself is spared by the inode
        // test.
        if (platform::sys::entryStatus(existing, there) == 0 && !(there.device == st.device && there.inode == st.inode) &&
            (there.isDirectory || existing.filename() != target.filename()))
            folder->DestroyElement(existing.filename().string().c_str());
        if (platform::sys::moveFile(source, target) != 0) return false;
        // Must come before the target's stamp is set: when source and target are the same name in
        // the same folder, the later call would wipe out the new stamp.
        SetStamp(diskName, nullptr);
        EntryStatus moved;
        // The status is read again at the target, because a move across filesystems may give the
        // file another time. If it cannot be read, the file is left marked as changed.
        const bool clean = (!changed || clearAfter) && platform::sys::entryStatus(target, moved) == 0;
        const Stamp stamp{moved.size, moved.modifiedNs};
        folder->SetStamp(targetName, clean ? &stamp : nullptr);
        return folder->FlushEntries() && FlushEntries();
    }

    // While m_pProgress is counting, no stamp is written below, so the flag is still set for the
    // copy itself.
    const bool counting = m_pProgress && m_pProgress->IsCounting();
    // Folders, plain copies and moves to other kinds of storage take the general way of the base
    // class.
    if (!clsStorage::CopyElement(name, destination, mode, newName)) return false;
    if (clearAfter && !counting && !(mode & STG_COPY_MOVE)) {
        // The stamp is of the bytes that were copied: the status taken before the copy.
        EntryStatus now;
        // If the file went from 120 to 150 bytes during the copy, no stamp is written, and the
        // next copy takes the file again. A move is left out above, since its source is not meant
        // to remain.
        if (platform::sys::entryStatus(source, now) == 0 && now.size == st.size && now.modifiedNs == st.modifiedNs) {
            const Stamp stamp{st.size, st.modifiedNs};
            SetStamp(diskName, &stamp);
        }
    }
    return true;
}
