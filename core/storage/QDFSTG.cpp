#include "core/storage/QDFSTG.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <set>
#include <unordered_map>

#include "core/storage/BLKFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/STRUTIL.h"
#include "platform/sys/bytes.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

using platform::sys::File;
using platform::sys::FileException;

bool QDFNewStreamReclaimOK = true;

namespace {

// Offsets are signed 32-bit in the format: nothing is placed at or past this.
constexpr std::int64_t MAX_OFFSET = std::numeric_limits<std::int32_t>::max();
// Longest name a directory can hold (its stored length counts the zero byte in 16 bits).
constexpr std::size_t MAX_NAME = 32766;

// IDs of directories made while the program runs, shared by every file.
std::int32_t g_nLastNewDirectoryID = 0;

using platform::sys::getLE16;
using platform::sys::getLE32;
using platform::sys::putLE16;
using platform::sys::putLE32;

[[noreturn]] void ThrowDiskFull(const std::string& path) { throw FileException(FileException::diskFull, 0, path); }

bool ValidName(const char* name) { return name && std::strlen(name) <= MAX_NAME; }

// Reads a byte range of the data file in blocks, never past its limit.
class BoundedReader {
public:
    // read(position, buffer, count) answers the bytes read.
    using ReadFn = std::function<std::uint32_t(std::int64_t, void*, std::uint32_t)>;
    BoundedReader(ReadFn read, std::int64_t start, std::int64_t limit) : m_Read(std::move(read)), m_nNext(start), m_nLeft(limit) {}

    bool Get(void* out, std::size_t n) {
        auto* target = static_cast<std::uint8_t*>(out);
        while (n > 0) {
            if (m_nAt == m_Block.size() && !Refill()) return false;
            std::size_t take = std::min(n, m_Block.size() - m_nAt);
            std::memcpy(target, m_Block.data() + m_nAt, take);
            m_nAt += take;
            m_nConsumed += take;
            target += take;
            n -= take;
        }
        return true;
    }
    std::int64_t Consumed() const { return m_nConsumed; }

private:
    bool Refill() {
        if (m_nLeft <= 0) return false;
        std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(m_nLeft, 65536));
        m_Block.resize(want);
        std::uint32_t got = m_Read(m_nNext, m_Block.data(), static_cast<std::uint32_t>(want));
        m_Block.resize(got);
        m_nAt = 0;
        m_nNext += got;
        m_nLeft -= got;
        if (got < want) m_nLeft = 0;
        return got > 0;
    }

    ReadFn m_Read;
    std::vector<std::uint8_t> m_Block;
    std::size_t m_nAt = 0;
    std::int64_t m_nNext;
    std::int64_t m_nLeft;
    std::int64_t m_nConsumed = 0;
};

}  // namespace

bool IsQdfFile(const char* path, int* version) {
    if (!path) return false;
    File file;
    if (!file.Open(path, File::modeRead | File::shareDenyNone)) return false;
    std::uint8_t start[6];
    std::uint32_t got = 0;
    try {
        got = file.Read(start, sizeof start);
    } catch (const FileException&) {
        return false;
    }
    if (got < sizeof start || std::memcmp(start, QDF_MAGIC, 4) != 0 || std::memcmp(start + 4, QDF_VERSION_DIGITS, 2) != 0)
        return false;
    if (version) *version = 10 * (start[4] - '0') + (start[5] - '0');
    return true;
}

// ---- clsQdfDirectory ----

std::string clsQdfDirectory::Key(const char* name) {
    std::string key = name ? name : "";
    clsKeyValueText::UpperCase(key);
    return key;
}

std::shared_ptr<clsQdfDirEntry> clsQdfDirectory::Lookup(const char* name) const {
    if (!name) return nullptr;
    auto it = m_Entries.find(Key(name));
    return it == m_Entries.end() ? nullptr : it->second;
}

void clsQdfDirectory::Add(std::shared_ptr<clsQdfDirEntry> entry) {
    std::string key = Key(entry->name.c_str());
    m_Entries[key] = std::move(entry);
}

bool clsQdfDirectory::Remove(const char* name) { return name && m_Entries.erase(Key(name)) > 0; }

std::uint64_t clsQdfDirectory::SerialisedSize() const {
    std::uint64_t size = 4;
    for (const auto& [key, entry] : m_Entries) size += entry->name.size() + QDF_ENTRY_OVERHEAD;
    return size;
}

std::vector<std::uint8_t> clsQdfDirectory::Serialise() const {
    std::vector<std::uint8_t> bytes(SerialisedSize());
    std::uint8_t* p = bytes.data();
    putLE32(p, static_cast<std::uint32_t>(m_Entries.size()));
    p += 4;
    for (const auto& [key, entry] : m_Entries) {
        std::size_t n = entry->name.size() + 1;
        putLE16(p, static_cast<std::uint16_t>(n));
        std::memcpy(p + 2, entry->name.c_str(), n);
        p += 2 + n;
        putLE32(p, static_cast<std::uint32_t>(entry->offset));
        putLE32(p + 4, entry->length);
        putLE16(p + 8, entry->flags);
        p += 10;
    }
    return bytes;
}

// ---- clsQdfStorage ----

clsQdfStorage::clsQdfStorage(clsQdfFile* file, clsQdfDirectory* dir) : m_pFile(file), m_pDir(dir) {
    ++m_pDir->m_nUseCount;
    m_pFile->Register(this);
}

clsQdfStorage::~clsQdfStorage() {
    try {
        Close(0);
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "QD Storage - commit failed: %s", e.what());
    }
}

void clsQdfStorage::Detach() {
    m_pFile = nullptr;
    m_pDir = nullptr;
}

void clsQdfStorage::Close(std::uint16_t flags) {
    if (!m_pFile) return;
    clsQdfFile* file = m_pFile;
    bool root = file->m_pRoot.get() == this;
    if (!file->Unregister(this)) CORE_REPORT(CORE_ERROR, "Unknown OpenStorage");
    if (--m_pDir->m_nUseCount == 0 && !m_pDir->m_bDirty) file->m_bTrimMayDrop = true;
    Detach();
    if (!root) file->AfterStorageClosed(flags);
}

void clsQdfStorage::Fill(const clsQdfDirEntry& entry) {
    m_Current.name = entry.name;
    m_Current.size = entry.length;
    m_Current.flags = entry.flags;
    m_nCurrentOffset = entry.offset;
    m_nCurrentLength = entry.length;
}

std::unique_ptr<clsStorage> clsQdfStorage::OpenStorage(const char* name, std::uint16_t mode) {
    if (!m_pFile || !name) return nullptr;
    m_pFile->TrimCache();
    std::shared_ptr<clsQdfDirEntry> entry = m_pDir->Lookup(name);
    if (entry && !entry->IsStorage()) {
        CORE_REPORT(CORE_ERROR, "Attempted to open stream as substorage");
        return nullptr;
    }
    if (!entry) {
        if (!(mode & STG_OPEN_CREATE) || !m_pFile->IsWritable() || !ValidName(name)) return nullptr;
        entry = std::make_shared<clsQdfDirEntry>();
        entry->name = name;
        entry->offset = m_pFile->NewDirectory()->GetID();
        entry->flags = STG_ELEMENT_STORAGE;
        m_pDir->Add(entry);
        m_pDir->m_bDirty = true;
    }
    clsQdfDirectory* dir = m_pFile->GetDirectory(entry->offset, entry->length);
    if (!dir) return nullptr;
    return std::unique_ptr<clsStorage>(new clsQdfStorage(m_pFile, dir));
}

std::unique_ptr<File> clsQdfStorage::OpenStream(const char* name, std::uint16_t mode, std::int32_t sizeHint) {
    if (!m_pFile || !name) return nullptr;
    std::shared_ptr<clsQdfDirEntry> entry = m_pDir->Lookup(name);
    if (entry && entry->IsStorage() && !(mode & STG_OPEN_DIRECTORY)) return nullptr;
    bool readOnly = (mode & STG_OPEN_READONLY) || !m_pFile->IsWritable();
    if (!(mode & STG_OPEN_READONLY)) m_pDir->m_bDirty = true;
    bool hinted = sizeHint != STG_NO_SIZE_HINT;

    if (!entry || (hinted && (mode & STG_OPEN_CREATE) && !entry->IsStorage())) {
        // A new element; one asked for with a size replaces an existing stream, whose bytes
        // stay where they are. The old entry goes only once the new one has its space.
        if (!(mode & STG_OPEN_CREATE) || !m_pFile->IsWritable() || !ValidName(name)) return nullptr;
        auto created = std::make_shared<clsQdfDirEntry>();
        created->name = name;
        m_pFile->Reserve(*created, sizeHint);
        created->owned = QDFNewStreamReclaimOK;
        if (entry) m_pDir->Remove(name);
        m_pDir->Add(created);
        entry = created;
    } else if (entry->IsStorage() && (entry->offset < 0 || hinted)) {
        // The commit gives a sub-storage's directory new space, once per commit.
        // Its directory must be at hand to follow the entry to the new place.
        if (readOnly || !m_pFile->GetDirectory(entry->offset, entry->length)) return nullptr;
        std::int32_t oldID = entry->offset;
        m_pFile->Reserve(*entry, sizeHint);
        m_pFile->ChangeDirectoryID(oldID, entry->offset);
    } else if (hinted) {
        CORE_REPORT(CORE_ERROR, "Trying to preallocate storage for an existing stream!");
    }
    return std::unique_ptr<File>(new clsQdfStream(m_pFile, m_pDir, entry, readOnly));
}

bool clsQdfStorage::GetElementInfo(const char* name, clsElementInfo* info) {
    if (!m_pFile) return false;
    std::shared_ptr<clsQdfDirEntry> entry = m_pDir->Lookup(name);
    if (!entry) return false;
    Fill(*entry);
    if (info) *info = m_Current;
    return true;
}

const clsElementInfo* clsQdfStorage::FindElement(const char* pattern, int) {
    if (!m_pFile) return nullptr;
    if (pattern) {
        m_strPattern = pattern;
        m_bSearching = true;
        m_LastKey.reset();
    }
    if (!m_bSearching) return nullptr;
    // Going on after the last key given keeps the walk right when elements are removed or
    // added under it (destroying "*" removes each element as it is given).
    const auto& entries = m_pDir->Entries();
    auto it = m_LastKey ? entries.upper_bound(*m_LastKey) : entries.begin();
    for (; it != entries.end(); ++it) {
        if (NamesMatch(m_strPattern.c_str(), it->second->name.c_str())) {
            m_LastKey = it->first;
            Fill(*it->second);
            return &m_Current;
        }
    }
    m_bSearching = false;
    return nullptr;
}

bool clsQdfStorage::RenameElement(const char* oldName, const char* newName) {
    if (!m_pFile || !oldName || !ValidName(newName)) return false;
    std::shared_ptr<clsQdfDirEntry> entry = m_pDir->Lookup(oldName);
    if (!entry) return false;
    if (clsQdfDirectory::Key(oldName) != clsQdfDirectory::Key(newName)) {
        m_pDir->Remove(oldName);
        entry->name = newName;
        m_pDir->Add(entry);  // an element that had the new name is dropped
    } else {
        entry->name = newName;
    }
    m_pDir->m_bDirty = true;
    return true;
}

bool clsQdfStorage::CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName) {
    if (destination) return clsStorage::CopyElement(name, destination, mode, newName ? newName : name);
    if (!m_pFile || !name) return false;
    if (!(mode & STG_COPY_MOVE)) return true;
    std::shared_ptr<clsQdfDirEntry> entry = m_pDir->Lookup(name);
    if (!entry) return false;
    // Streams only: sub-storages are passed over, as a copy passes them over.
    if (entry->IsStorage() && (mode & STG_COPY_STREAMS_ONLY)) return true;
    m_pDir->Remove(name);
    m_pDir->m_bDirty = true;
    return true;
}

// ---- clsQdfStream ----

clsQdfStream::clsQdfStream(clsQdfFile* file, clsQdfDirectory* dir, std::shared_ptr<clsQdfDirEntry> entry, bool readOnly)
    : m_pFile(file), m_pDir(dir), m_pEntry(std::move(entry)), m_bReadOnly(readOnly) {
    m_hFile = 1;
    m_strFileName = m_pEntry->name;
    m_pFile->Register(this);
}

clsQdfStream::~clsQdfStream() {
    if (m_pFile && !m_pFile->Unregister(this)) CORE_REPORT(CORE_ERROR, "Unknown OpenStream");
    // The base would close a handle; this stream has none.
    m_hFile = hFileNull;
}

void clsQdfStream::Detach() {
    m_pFile = nullptr;
    m_pDir = nullptr;
    m_hFile = hFileNull;
}

void clsQdfStream::CheckOpen() const {
    if (!m_pFile || m_hFile == hFileNull) throw FileException(FileException::invalidFile, 0, m_strFileName);
}

void clsQdfStream::CheckWritable() const {
    if (m_bReadOnly) throw FileException(FileException::accessDenied, 0, m_strFileName);
}

std::uint32_t clsQdfStream::Read(void* buffer, std::uint32_t count) {
    CheckOpen();
    clsQdfDirEntry& entry = *m_pEntry;
    if (count == 0 || m_nPosition >= entry.length) return 0;
    std::uint32_t n = std::min(count, entry.length - m_nPosition);
    std::uint32_t got = m_pFile->ReadData(static_cast<std::int64_t>(entry.offset) + m_nPosition, buffer, n);
    m_nPosition += got;
    return got;
}

void clsQdfStream::Write(const void* buffer, std::uint32_t count) {
    CheckOpen();
    CheckWritable();
    if (count == 0) return;
    clsQdfDirEntry& entry = *m_pEntry;
    std::uint64_t end = static_cast<std::uint64_t>(m_nPosition) + count;
    if (end > static_cast<std::uint64_t>(MAX_OFFSET)) ThrowDiskFull(m_strFileName);
    // A gap left by seeking past the end reads as zeros, not as what the space held before.
    MakeRoom(end, m_nPosition);
    m_pFile->WriteData(static_cast<std::int64_t>(entry.offset) + m_nPosition, buffer, count);
    m_nPosition = static_cast<std::uint32_t>(end);
    if (m_nPosition > entry.length) entry.length = m_nPosition;
    if (m_pDir) m_pDir->m_bDirty = true;
}

void clsQdfStream::MakeRoom(std::uint64_t end, std::uint64_t zerosTo) {
    clsQdfDirEntry& entry = *m_pEntry;
    // Bytes the last commit refers to are never written: the stream moves first.
    if (!entry.owned && !entry.IsStorage()) m_pFile->Grow(entry, entry.length, true);
    m_pFile->Grow(entry, end, false);
    if (zerosTo > entry.length) {
        m_pFile->WriteZeros(static_cast<std::int64_t>(entry.offset) + entry.length,
                            static_cast<std::uint32_t>(zerosTo - entry.length));
        entry.length = static_cast<std::uint32_t>(zerosTo);
    }
}

std::uint64_t clsQdfStream::Seek(std::int64_t offset, SeekPosition from) {
    CheckOpen();
    std::int64_t base;
    switch (from) {
    case begin: base = 0; break;
    case current: base = m_nPosition; break;
    case end: base = m_pEntry->length; break;
    default: throw FileException(FileException::badSeek, 0, m_strFileName);
    }
    if ((offset > 0 && base > MAX_OFFSET - offset) || base + offset < 0)
        throw FileException(FileException::badSeek, 0, m_strFileName);
    std::int64_t target = base + offset;
    if (target > MAX_OFFSET) throw FileException(FileException::badSeek, 0, m_strFileName);
    if (!m_bReadOnly && static_cast<std::uint64_t>(target) > m_pEntry->capacity)
        m_pFile->Grow(*m_pEntry, static_cast<std::uint64_t>(target), false);
    m_nPosition = static_cast<std::uint32_t>(target);
    return m_nPosition;
}

std::uint64_t clsQdfStream::GetLength() const { return m_pEntry->length; }

void clsQdfStream::SetLength(std::uint64_t length) {
    CheckOpen();
    CheckWritable();
    if (length > static_cast<std::uint64_t>(MAX_OFFSET)) ThrowDiskFull(m_strFileName);
    clsQdfDirEntry& entry = *m_pEntry;
    // The new bytes read as zeros.
    if (length > entry.length) MakeRoom(length, length);
    entry.length = static_cast<std::uint32_t>(length);
    if (m_pDir) m_pDir->m_bDirty = true;
}

void clsQdfStream::Flush() {
    CheckOpen();
    m_pFile->FlushData();
}

void clsQdfStream::LockRange(std::uint64_t position, std::uint64_t count) {
    CheckOpen();
    m_pFile->m_pDataFile->LockRange(static_cast<std::uint64_t>(m_pEntry->offset) + position, count);
}

void clsQdfStream::UnlockRange(std::uint64_t position, std::uint64_t count) {
    CheckOpen();
    m_pFile->m_pDataFile->UnlockRange(static_cast<std::uint64_t>(m_pEntry->offset) + position, count);
}

std::unique_ptr<File> clsQdfStream::Duplicate() const {
    CheckOpen();
    return std::unique_ptr<File>(new clsQdfStream(m_pFile, m_pDir, m_pEntry, m_bReadOnly));
}

void clsQdfStream::Close() { m_hFile = hFileNull; }

void clsQdfStream::Abort() { m_hFile = hFileNull; }

// ---- The page cache ----

// Whole pages of the data file, read in one positioned read each. Small writes inside the
// file land in the pages (write-back): a page keeps the span of bytes changed since it was
// last written out, and goes to the file when the file is flushed or committed, when it is
// evicted, or before a write or read that goes to the file would pass it by. Other writes go
// to the file (the pages they meet are written out first and then brought in line). So a
// page never holds older bytes than the file, and a changed page reaches the file before
// any flush. When full, the clock hand evicts the first page not used since it last passed.
class clsQdfFile::PageCache {
public:
    PageCache() { m_Pages.reserve(QDF_PAGE_CACHE_PAGES); }

    std::size_t Count() const { return m_Where.size(); }

    std::size_t DirtyCount() const {
        return static_cast<std::size_t>(std::count_if(m_Pages.begin(), m_Pages.end(), [](const Page& p) {
            return p.number >= 0 && p.Dirty();
        }));
    }

    // Drops every page, changed or not (the changes are given up).
    void Clear() {
        m_Where.clear();
        for (Page& page : m_Pages) page.Reset();
    }

    // Drops the pages that hold no changes.
    void DropClean() {
        for (Page& page : m_Pages)
            if (page.number >= 0 && !page.Dirty()) Drop(page);
    }

    // The bytes at the position, as many as the file holds of count.
    std::uint32_t Read(File& file, std::int64_t position, void* buffer, std::uint32_t count) {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::uint32_t done = 0;
        while (done < count) {
            const std::int64_t at = position + done;
            const std::int64_t number = at / QDF_PAGE_SIZE;
            const auto within = static_cast<std::uint32_t>(at % QDF_PAGE_SIZE);
            const std::uint32_t want = std::min(count - done, QDF_PAGE_SIZE - within);
            Page* page = Find(number);
            if (!page || page->valid < within + want) page = Load(file, number, page);
            const std::uint32_t have = page->valid > within ? std::min(want, page->valid - within) : 0;
            std::memcpy(out + done, page->bytes.data() + within, have);
            done += have;
            if (have < want) break;  // the file ends here
        }
        return done;
    }

    // Lays the changed bytes of the pages over bytes just read from the file at the position.
    void Overlay(std::int64_t position, void* buffer, std::uint32_t count) const {
        if (count == 0) return;
        auto* out = static_cast<std::uint8_t*>(buffer);
        auto apply = [&](const Page& page) {
            if (!page.Dirty()) return;
            const std::int64_t start = page.number * QDF_PAGE_SIZE;
            const std::int64_t from = std::max<std::int64_t>(position, start + page.dirtyFrom);
            const std::int64_t to = std::min<std::int64_t>(position + count, start + page.dirtyTo);
            if (from < to)
                std::memcpy(out + (from - position), page.bytes.data() + (from - start), static_cast<std::size_t>(to - from));
        };
        const std::int64_t first = position / QDF_PAGE_SIZE;
        const std::int64_t last = (position + count - 1) / QDF_PAGE_SIZE;
        if (static_cast<std::uint64_t>(last - first) >= m_Pages.size()) {
            for (const Page& page : m_Pages)
                if (page.number >= first && page.number <= last) apply(page);
            return;
        }
        for (std::int64_t number = first; number <= last; ++number) {
            auto it = m_Where.find(number);
            if (it != m_Where.end()) apply(m_Pages[it->second]);
        }
    }

    // Keeps the bytes in the pages, to be written out later. The range lies inside the
    // file, whose length is fileLength.
    void Store(File& file, std::int64_t position, const void* buffer, std::uint32_t count, std::uint64_t fileLength) {
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        std::uint32_t done = 0;
        while (done < count) {
            const std::int64_t at = position + done;
            const std::int64_t number = at / QDF_PAGE_SIZE;
            const std::int64_t start = number * QDF_PAGE_SIZE;
            const auto from = static_cast<std::uint32_t>(at - start);
            const std::uint32_t n = std::min(count - done, QDF_PAGE_SIZE - from);
            const std::uint32_t to = from + n;
            const auto inFile = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(QDF_PAGE_SIZE, fileLength - static_cast<std::uint64_t>(start)));
            Page* page = Find(number);
            if (!page && from == 0 && to == inFile) {
                page = Take(file, number);  // every byte the file has of it is new: nothing to read
                page->valid = to;
            } else if (!page || page->valid < from) {
                page = Load(file, number, page);
            }
            if (page->valid < from) {
                // The file is shorter than it was said to be: that piece goes to the file.
                WriteThrough(file, at, in + done, n);
            } else {
                std::memcpy(page->bytes.data() + from, in + done, n);
                page->valid = std::max(page->valid, to);
                page->dirtyFrom = page->Dirty() ? std::min(page->dirtyFrom, from) : from;
                page->dirtyTo = std::max(page->dirtyTo, to);
            }
            done += n;
        }
    }

    // Writes the bytes to the file: the changed pages they meet are written out first, and
    // the pages held are brought in line after (or dropped when the write failed).
    void WriteThrough(File& file, std::int64_t position, const void* buffer, std::uint32_t count) {
        ForEachPage(position, count, [&](Page& page) {
            if (page.Dirty()) WriteBack(file, page);
        });
        try {
            file.WriteAt(buffer, count, static_cast<std::uint64_t>(position));
        } catch (const FileException&) {
            // The write may have been left half done.
            ForEachPage(position, count, [&](Page& page) { Drop(page); });
            throw;
        }
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        ForEachPage(position, count, [&](Page& page) {
            const std::int64_t start = page.number * QDF_PAGE_SIZE;
            const auto from = static_cast<std::uint32_t>(std::max<std::int64_t>(position, start) - start);
            const auto to = static_cast<std::uint32_t>(std::min<std::int64_t>(position + count, start + QDF_PAGE_SIZE) - start);
            if (from > page.valid) {
                Drop(page);  // bytes between what it holds and the write are not known here
                return;
            }
            std::memcpy(page.bytes.data() + from, in + (start + from - position), to - from);
            page.valid = std::max(page.valid, to);
        });
    }

    // Writes every changed page out, runs of adjacent pages in one write each, in file order.
    // A write that fails leaves its pages changed (another try writes them again).
    void WriteBackAll(File& file) {
        std::vector<Page*> dirty;
        for (Page& page : m_Pages)
            if (page.number >= 0 && page.Dirty()) dirty.push_back(&page);
        std::sort(dirty.begin(), dirty.end(), [](const Page* a, const Page* b) { return a->number < b->number; });
        std::vector<std::uint8_t> run;
        for (std::size_t i = 0; i < dirty.size();) {
            // A run goes on while a page changed to its end is followed by one changed from its start.
            std::size_t j = i + 1;
            while (j < dirty.size() && dirty[j]->number == dirty[j - 1]->number + 1 && dirty[j - 1]->dirtyTo == QDF_PAGE_SIZE &&
                   dirty[j]->dirtyFrom == 0)
                ++j;
            if (j == i + 1) {
                WriteBack(file, *dirty[i]);
            } else {
                run.clear();
                for (std::size_t k = i; k < j; ++k)
                    run.insert(run.end(), dirty[k]->bytes.begin() + dirty[k]->dirtyFrom, dirty[k]->bytes.begin() + dirty[k]->dirtyTo);
                file.WriteAt(run.data(), static_cast<std::uint32_t>(run.size()),
                             static_cast<std::uint64_t>(dirty[i]->number * QDF_PAGE_SIZE + dirty[i]->dirtyFrom));
                for (std::size_t k = i; k < j; ++k) dirty[k]->dirtyFrom = dirty[k]->dirtyTo = 0;
            }
            i = j;
        }
    }

    // The file's length became (or may have become) length: nothing past it is held.
    void Cut(std::uint64_t length) {
        for (Page& page : m_Pages) {
            if (page.number < 0) continue;
            const auto start = static_cast<std::uint64_t>(page.number) * QDF_PAGE_SIZE;
            if (start >= length) {
                Drop(page);
                continue;
            }
            const auto keep = static_cast<std::uint32_t>(std::min<std::uint64_t>(QDF_PAGE_SIZE, length - start));
            page.valid = std::min(page.valid, keep);
            page.dirtyTo = std::min(page.dirtyTo, keep);
            if (page.dirtyFrom >= page.dirtyTo) page.dirtyFrom = page.dirtyTo = 0;
        }
    }

private:
    struct Page {
        std::int64_t number = -1;  // -1: free
        std::uint32_t valid = 0;   // bytes held from the page's start (short at the file's end)
        std::uint32_t dirtyFrom = 0;  // the changed span not yet written out; empty when clean
        std::uint32_t dirtyTo = 0;
        bool used = false;
        std::vector<std::uint8_t> bytes;

        bool Dirty() const { return dirtyTo > dirtyFrom; }
        void Reset() {
            number = -1;
            valid = dirtyFrom = dirtyTo = 0;
        }
    };

    Page* Find(std::int64_t number) {
        auto it = m_Where.find(number);
        if (it == m_Where.end()) return nullptr;
        Page& page = m_Pages[it->second];
        page.used = true;
        return &page;
    }

    template <class Visit>
    void ForEachPage(std::int64_t position, std::uint32_t count, Visit visit) {
        for (std::int64_t number = position / QDF_PAGE_SIZE; number * QDF_PAGE_SIZE < position + count; ++number) {
            auto it = m_Where.find(number);
            if (it != m_Where.end()) visit(m_Pages[it->second]);
        }
    }

    void Drop(Page& page) {
        m_Where.erase(page.number);
        page.Reset();
    }

    void WriteBack(File& file, Page& page) {
        file.WriteAt(page.bytes.data() + page.dirtyFrom, page.dirtyTo - page.dirtyFrom,
                     static_cast<std::uint64_t>(page.number * QDF_PAGE_SIZE + page.dirtyFrom));
        page.dirtyFrom = page.dirtyTo = 0;
    }

    // A page for the number: a free one or the evicted one (written out first when changed).
    Page* Take(File& file, std::int64_t number) {
        Page* page = Free(file);
        page->number = number;
        page->valid = 0;
        page->used = true;
        m_Where[number] = static_cast<std::size_t>(page - m_Pages.data());
        return page;
    }

    // Reads the page whole into the page given (written out first when changed), or a new one.
    Page* Load(File& file, std::int64_t number, Page* page) {
        if (!page) page = Take(file, number);
        else if (page->Dirty()) WriteBack(file, *page);
        try {
            page->valid = file.ReadAt(page->bytes.data(), QDF_PAGE_SIZE, static_cast<std::uint64_t>(number) * QDF_PAGE_SIZE);
        } catch (const FileException&) {
            Drop(*page);
            throw;
        }
        page->used = true;
        return page;
    }

    Page* Free(File& file) {
        if (m_Pages.size() < QDF_PAGE_CACHE_PAGES && m_Where.size() == m_Pages.size()) {
            m_Pages.emplace_back();
            m_Pages.back().bytes.resize(QDF_PAGE_SIZE);
            return &m_Pages.back();
        }
        for (Page& page : m_Pages)
            if (page.number < 0) return &page;
        // Pages with changes are passed over while one without can go: writing one out
        // costs a write. Two rounds of the hand clear every use mark.
        for (std::size_t step = 0;; ++step) {
            Page& page = m_Pages[m_nHand];
            m_nHand = (m_nHand + 1) % m_Pages.size();
            if (page.used) {
                page.used = false;
                continue;
            }
            if (page.Dirty()) {
                if (step < 2 * m_Pages.size()) continue;
                WriteBack(file, page);
            }
            Drop(page);
            return &page;
        }
    }

    std::vector<Page> m_Pages;
    std::unordered_map<std::int64_t, std::size_t> m_Where;  // page number -> index in m_Pages
    std::size_t m_nHand = 0;
};

std::uint32_t clsQdfFile::ReadData(std::int64_t position, void* buffer, std::uint32_t count) {
    if (position < 0) throw FileException(FileException::badSeek, 0, m_strPath);
    if (count > QDF_PAGE_READ_MAX) return ReadFile(position, buffer, count);
    return m_pPages->Read(*m_pDataFile, position, buffer, count);
}

std::uint32_t clsQdfFile::ReadFile(std::int64_t position, void* buffer, std::uint32_t count) {
    if (position < 0) throw FileException(FileException::badSeek, 0, m_strPath);
    const std::uint32_t got = m_pDataFile->ReadAt(buffer, count, static_cast<std::uint64_t>(position));
    m_pPages->Overlay(position, buffer, got);
    return got;
}

void clsQdfFile::WriteData(std::int64_t position, const void* buffer, std::uint32_t count) {
    if (position < 0) throw FileException(FileException::badSeek, 0, m_strPath);
    if (count == 0) return;
    const auto end = static_cast<std::uint64_t>(position) + count;
    // Small writes inside the file wait in the pages; the rest go to the file now.
    if (count <= QDF_PAGE_READ_MAX && end <= m_nDataLength) {
        m_pPages->Store(*m_pDataFile, position, buffer, count, m_nDataLength);
        return;
    }
    m_pPages->WriteThrough(*m_pDataFile, position, buffer, count);
    m_nDataLength = std::max(m_nDataLength, end);
}

void clsQdfFile::WriteBackPages() { m_pPages->WriteBackAll(*m_pDataFile); }

void clsQdfFile::FlushData() {
    WriteBackPages();
    m_pDataFile->Flush();
}

void clsQdfFile::SetDataLength(std::uint64_t length) {
    // Whether or not the change took, nothing held past the new length is trusted.
    struct Cut {
        PageCache& pages;
        std::uint64_t& known;
        std::uint64_t length;
        bool done = false;
        ~Cut() {
            pages.Cut(length);
            known = done ? length : std::min(known, length);
        }
    } cut{*m_pPages, m_nDataLength, length};
    m_pDataFile->SetLength(length);
    cut.done = true;
}

std::size_t clsQdfFile::GetDirtyPageCount() const { return m_pPages->DirtyCount(); }

std::size_t clsQdfFile::GetCachedPageCount() const { return m_pPages->Count(); }

// ---- clsQdfFile ----

clsQdfFile::clsQdfFile() : clsQdfFile(nullptr) {}

clsQdfFile::clsQdfFile(DataFileFactory factory) : m_MakeDataFile(std::move(factory)), m_pPages(std::make_unique<PageCache>()) {
    if (!m_MakeDataFile) m_MakeDataFile = [] { return std::make_unique<File>(); };
}

clsQdfFile::~clsQdfFile() {
    try {
        Close(0);
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "QD Storage - commit failed: %s", e.what());
    }
}

std::int32_t clsQdfFile::GetRootDirectoryID() const {
    return m_pRoot && m_pRoot->m_pDir ? m_pRoot->m_pDir->GetID() : 0;
}

std::size_t clsQdfFile::GetOpenStorageCount() const {
    return static_cast<std::size_t>(std::count_if(m_OpenStorages.begin(), m_OpenStorages.end(),
                                                  [this](clsQdfStorage* s) { return s != m_pRoot.get(); }));
}

bool clsQdfFile::Unregister(clsQdfStorage* storage) {
    auto it = std::find(m_OpenStorages.begin(), m_OpenStorages.end(), storage);
    if (it == m_OpenStorages.end()) return false;
    m_OpenStorages.erase(it);
    return true;
}

bool clsQdfFile::Unregister(clsQdfStream* stream) {
    auto it = std::find(m_OpenStreams.begin(), m_OpenStreams.end(), stream);
    if (it == m_OpenStreams.end()) return false;
    m_OpenStreams.erase(it);
    if (stream->m_pDir && !stream->m_pDir->m_bDirty) m_bTrimMayDrop = true;
    return true;
}

void clsQdfFile::AfterStorageClosed(std::uint16_t flags) {
    if (m_bAutoCommit && !m_bClosing && !m_bCommitting && m_OpenStreams.empty() && GetOpenStorageCount() == 0 &&
        m_Cache.size() > QDF_AUTOCOMMIT_ABOVE && IsWritable()) {
        Commit(flags);
        TrimCache();
    }
}

bool clsQdfFile::Open(const std::string& path, std::uint16_t mode) {
    if (IsOpen()) return false;
    platform::sys::FileStatus status;
    bool exists = platform::sys::fileStatus(path, status) == 0;
    if (exists && status.isDirectory) return false;

    m_strPath.clear();
    m_bReadOnly = (mode & STG_OPEN_READONLY) != 0;
    m_nOpenFlags = (m_bReadOnly ? File::modeRead : File::modeReadWrite) |
                   ((mode & STG_OPEN_SHARE) ? File::shareDenyNone : File::shareExclusive);
    const bool create = !m_bReadOnly && (mode & STG_OPEN_CREATE);
    // A file with a committed state is never made anew; what a creation cut short left is.
    const bool leftover = exists && create && IsCreationLeftover(path);
    if (!exists || leftover) {
        if (!create) return false;
        if (!CreateNewFile(path, leftover)) {
            CORE_REPORT(CORE_ERROR, "Couldn't create document file %s", path.c_str());
            return false;
        }
    }
    // Made here, or by another process that won the race to the name.
    if (!IsQdfFile(path.c_str(), nullptr)) return false;
    m_pDataFile = m_MakeDataFile();
    if (!m_pDataFile->Open(path, m_nOpenFlags)) {
        m_pDataFile.reset();
        return false;
    }

    bool loaded = false;
    try {
        loaded = LoadTree();
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "Couldn't read document file %s: %s", path.c_str(), e.what());
    }
    if (!loaded) {
        Teardown();
        return false;
    }
    m_strPath = path;
    return true;
}

namespace {

// The new file's image: the header and an empty root directory right after it.
std::vector<std::uint8_t> NewFileImage() {
    std::vector<std::uint8_t> image(QDF_HEADER_SIZE + 4, 0);
    std::memcpy(image.data(), QDF_MAGIC, 4);
    std::memcpy(image.data() + 4, QDF_VERSION_DIGITS, 2);
    putLE16(image.data() + 6, QDF_HEADER_WORD);
    putLE32(image.data() + QDF_ROOT_OFFSET_AT, QDF_HEADER_SIZE);
    return image;
}

}  // namespace

std::string clsQdfFile::CreationTempPath(const std::string& path) {
    const std::filesystem::path target(path);
    // One name per target, so that a creation cut short leaves one file the next one clears.
    return (target.parent_path() / ("." + target.filename().string() + ".creating")).string();
}

bool clsQdfFile::IsCreationLeftover(const std::string& path) {
    // Anything shorter than the new file's image has no root directory, so no committed
    // state; its bytes are those of the image (or zeros a crash left), else it is not ours.
    const std::vector<std::uint8_t> image = NewFileImage();
    platform::sys::EntryStatus status;
    if (platform::sys::entryStatus(path, status) != 0 || !status.isRegular || status.size >= image.size())
        return false;
    std::string bytes;
    File file;
    if (!file.Open(path, File::modeRead | File::shareDenyNone)) return false;
    try {
        bytes.resize(image.size());
        bytes.resize(file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    } catch (const FileException&) {
        return false;
    }
    if (bytes.size() >= image.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b != image[i] && b != 0) return false;
    }
    return true;
}

bool clsQdfFile::CreateNewFile(const std::string& path, bool replaceLeftover) {
    // The file is made whole under a temporary name beside the target and only then takes
    // its name, so the target is either missing or a whole empty file, whatever stops us.
    const std::string temp = CreationTempPath(path);
    platform::sys::EntryStatus tempStatus;
    if (platform::sys::entryStatus(temp, tempStatus) == 0 || tempStatus.isLink) {
        if (platform::sys::removeFile(temp) != 0) return false;
    }
    std::unique_ptr<File> file = m_MakeDataFile();
    if (!file->Open(temp, File::modeReadWrite | File::modeCreate | File::modeNoFollow)) return false;
    try {
        const std::vector<std::uint8_t> image = NewFileImage();
        file->Write(image.data(), QDF_HEADER_SIZE);
        file->Write(image.data() + QDF_HEADER_SIZE, static_cast<std::uint32_t>(image.size() - QDF_HEADER_SIZE));
        file->Flush();
        file->Close();
    } catch (const FileException&) {
        file->Abort();
        platform::sys::removeFile(temp);
        return false;
    }
    if (replaceLeftover) {
        const int err = platform::sys::removeFile(path);
        if (err != 0 && err != ENOENT) {
            platform::sys::removeFile(temp);
            return false;
        }
    }
    const int err = platform::sys::renameNoReplace(temp, path);
    if (err != 0) platform::sys::removeFile(temp);
    // Another process made the file meanwhile: that one is opened.
    return err == 0 || err == EEXIST;
}

bool clsQdfFile::LoadTree() {
    const std::string& path = m_pDataFile->GetFilePath();
    auto refuse = [&](const char* why) {
        CORE_REPORT(CORE_ERROR, "Document file %s is damaged: %s", path.c_str(), why);
        return false;
    };
    SeekData(0);
    if (m_pDataFile->Read(m_Header, QDF_HEADER_SIZE) < QDF_HEADER_SIZE) return refuse("the header is incomplete");
    if (std::memcmp(m_Header, QDF_MAGIC, 4) != 0 || std::memcmp(m_Header + 4, QDF_VERSION_DIGITS, 2) != 0)
        return refuse("the header is not of this format");
    std::uint64_t fileLength = m_pDataFile->GetLength();
    if (fileLength > static_cast<std::uint64_t>(MAX_OFFSET)) return refuse("the file is too large");
    m_nDataLength = fileLength;
    std::int64_t length = static_cast<std::int64_t>(fileLength);

    std::uint32_t rootOffset = getLE32(m_Header + QDF_ROOT_OFFSET_AT);
    if (rootOffset < QDF_HEADER_SIZE) {
        CORE_REPORT(CORE_ERROR, "Free list: Couldn't mark header as free.");
        return false;
    }
    if (rootOffset >= length) return refuse("the root directory lies outside the file");
    std::uint32_t rootSize = 0;
    std::string why;
    std::int32_t rootID = static_cast<std::int32_t>(rootOffset);
    std::unique_ptr<clsQdfDirectory> root = ReadDirectory(rootID, length - rootOffset, &rootSize, &why);
    if (!root) return refuse(why.c_str());
    m_nRootDirEnd = rootOffset + rootSize;
    clsQdfDirectory* rootDir = root.get();
    m_Cache[rootID] = std::move(root);
    m_pRoot.reset(new clsQdfStorage(this, rootDir));

    // The free list: the whole file less the header and every extent a directory refers to.
    // Anything that overlaps, lies outside the file or loops refuses the file.
    m_FreeList.RemoveAll();
    m_FreeList.Free(0, static_cast<std::int32_t>(length));
    m_FreeList.MarkUsed(0, QDF_HEADER_SIZE);  // the header was read whole, so it is there
    if (m_FreeList.MarkUsed(rootID, static_cast<std::int32_t>(rootSize)) != 0) {
        CORE_REPORT(CORE_ERROR, "Free list: Couldn't mark directory as free.");
        return false;
    }

    struct Frame {
        const clsQdfDirectory* dir;
        std::unique_ptr<clsQdfDirectory> owned;
        clsQdfDirectory::EntryMap::const_iterator next;
    };
    std::vector<Frame> stack;
    std::set<std::int32_t> onPath{rootID};
    stack.push_back({rootDir, nullptr, rootDir->Entries().begin()});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.dir->Entries().end()) {
            onPath.erase(frame.dir->GetID());
            stack.pop_back();
            continue;
        }
        const clsQdfDirEntry& entry = *(frame.next++)->second;
        if (entry.length != 0) {
            std::int64_t end = static_cast<std::int64_t>(entry.offset) + entry.length;
            if (entry.offset < 0 || end > MAX_OFFSET ||
                m_FreeList.MarkUsed(entry.offset, static_cast<std::int32_t>(entry.length)) != 0) {
                CORE_REPORT(CORE_ERROR, "Free list build failure!");
                return false;
            }
        }
        if (!entry.IsStorage()) continue;
        if (onPath.count(entry.offset)) return refuse("a storage contains itself");
        std::uint32_t size = 0;
        std::unique_ptr<clsQdfDirectory> dir = ReadDirectory(entry.offset, entry.length, &size, &why);
        if (!dir) return refuse(why.c_str());
        onPath.insert(entry.offset);
        const clsQdfDirectory* raw = dir.get();
        stack.push_back({raw, std::move(dir), raw->Entries().begin()});
    }
    return true;
}

std::unique_ptr<clsQdfDirectory> clsQdfFile::ReadDirectory(std::int32_t offset, std::int64_t limit,
                                                           std::uint32_t* size, std::string* why) {
    auto fail = [&](std::string text) -> std::unique_ptr<clsQdfDirectory> {
        *why = std::move(text) + " (directory at " + std::to_string(offset) + ")";
        return nullptr;
    };
    if (offset < static_cast<std::int32_t>(QDF_HEADER_SIZE)) return fail("a directory lies in the header");
    if (limit < 4) return fail("a directory is cut short");
    BoundedReader in([this](std::int64_t at, void* buffer, std::uint32_t n) { return ReadFile(at, buffer, n); }, offset,
                     limit);
    std::uint8_t word[4];
    if (!in.Get(word, 4)) return fail("a directory is cut short");
    std::uint32_t count = getLE32(word);
    // Each entry takes at least 13 bytes: a count past that cannot be read whole.
    if (count > (limit - 4) / QDF_ENTRY_OVERHEAD) return fail("a directory counts more entries than it holds");
    auto dir = std::make_unique<clsQdfDirectory>(offset);
    std::string name;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t lengthField[2];
        if (!in.Get(lengthField, 2)) return fail("a directory is cut short");
        std::int16_t nameLength = static_cast<std::int16_t>(getLE16(lengthField));
        if (nameLength < 1) return fail("a name length is not positive");
        name.resize(static_cast<std::size_t>(nameLength));
        if (!in.Get(name.data(), name.size())) return fail("a directory is cut short");
        if (name.back() != '\0' || std::memchr(name.data(), 0, name.size() - 1))
            return fail("a name is not one text ended by a zero byte");
        name.pop_back();
        std::uint8_t fields[10];
        if (!in.Get(fields, 10)) return fail("a directory is cut short");
        auto entry = std::make_shared<clsQdfDirEntry>();
        entry->name = name;
        entry->offset = static_cast<std::int32_t>(getLE32(fields));
        entry->length = getLE32(fields + 4);
        entry->flags = getLE16(fields + 8);
        entry->capacity = entry->length;
        entry->owned = false;
        if (dir->Lookup(entry->name.c_str())) return fail("two elements have the name " + entry->name);
        dir->Add(std::move(entry));
    }
    *size = static_cast<std::uint32_t>(in.Consumed());
    return dir;
}

clsQdfDirectory* clsQdfFile::GetDirectory(std::int32_t id, std::int64_t limit) {
    auto it = m_Cache.find(id);
    if (it != m_Cache.end()) return it->second.get();
    std::string why;
    std::uint32_t size = 0;
    std::unique_ptr<clsQdfDirectory> dir;
    if (id >= 0) {
        try {
            dir = ReadDirectory(id, limit, &size, &why);
        } catch (const FileException& e) {
            why = e.what();
        }
    } else {
        why = "directory " + std::to_string(id) + " is not known";
    }
    if (!dir) {
        CORE_REPORT(CORE_ERROR, "Couldn't read a directory of %s: %s", m_strPath.c_str(), why.c_str());
        return nullptr;
    }
    clsQdfDirectory* raw = dir.get();
    m_Cache[id] = std::move(dir);
    return raw;
}

clsQdfDirectory* clsQdfFile::NewDirectory() {
    do {
        if (g_nLastNewDirectoryID == std::numeric_limits<std::int32_t>::min()) g_nLastNewDirectoryID = 0;
        --g_nLastNewDirectoryID;
    } while (m_Cache.count(g_nLastNewDirectoryID));
    auto dir = std::make_unique<clsQdfDirectory>(g_nLastNewDirectoryID);
    dir->m_bDirty = true;
    clsQdfDirectory* raw = dir.get();
    m_Cache[raw->GetID()] = std::move(dir);
    return raw;
}

bool clsQdfFile::ChangeDirectoryID(std::int32_t oldID, std::int32_t newID) {
    auto it = m_Cache.find(oldID);
    if (it == m_Cache.end() || (oldID != newID && m_Cache.count(newID))) {
        CORE_REPORT(CORE_ERROR, "Request to change directory ID failed");
        return false;
    }
    if (oldID == newID) return true;
    std::unique_ptr<clsQdfDirectory> dir = std::move(it->second);
    m_Cache.erase(it);
    dir->m_nID = newID;
    m_Cache[newID] = std::move(dir);
    return true;
}

void clsQdfFile::TrimCache() {
    // A walk that found every directory held need not be repeated until one may be let go.
    if (m_Cache.size() <= QDF_CACHE_TRIM_ABOVE || !m_bTrimMayDrop) return;
    auto it = m_Cache.begin();
    for (; it != m_Cache.end() && m_Cache.size() > QDF_CACHE_TRIM_TO;) {
        clsQdfDirectory* dir = it->second.get();
        bool held = dir->m_bDirty || dir->m_nUseCount > 0 ||
                    std::any_of(m_OpenStreams.begin(), m_OpenStreams.end(),
                                [dir](const clsQdfStream* s) { return s->m_pDir == dir; });
        if (held)
            ++it;
        else
            it = m_Cache.erase(it);
    }
    if (it == m_Cache.end()) m_bTrimMayDrop = false;
}

void clsQdfFile::SeekData(std::int64_t position) {
    if (m_pDataFile->Seek(position, File::begin) != static_cast<std::uint64_t>(position))
        throw FileException(FileException::badSeek, 0, m_strPath);
}

void clsQdfFile::LengthenData(std::int64_t newLength) {
    if (newLength > MAX_OFFSET) ThrowDiskFull(m_strPath);
    SetDataLength(static_cast<std::uint64_t>(newLength));
}

std::int32_t clsQdfFile::AppendRoom(std::int64_t size) {
    const auto fileLength = static_cast<std::int64_t>(m_pDataFile->GetLength());
    if (size > 0) LengthenData(fileLength + size);
    return static_cast<std::int32_t>(fileLength);
}

void clsQdfFile::Reserve(clsQdfDirEntry& entry, std::int32_t hint) {
    std::int64_t wanted = hint == STG_NO_SIZE_HINT ? -QDF_DEFAULT_RESERVATION : hint;
    std::int64_t size = wanted < 0 ? -wanted : wanted;
    if (size > MAX_OFFSET) ThrowDiskFull(m_strPath);
    std::int32_t start = 0;
    if (size == 0 || m_FreeList.Allocate(&start, static_cast<std::int32_t>(size), FREE_EXTENT_TAKE) != 0)
        start = AppendRoom(size);
    entry.offset = start;
    entry.length = wanted < 0 ? 0 : static_cast<std::uint32_t>(size);
    entry.capacity = static_cast<std::uint32_t>(size);
}

void clsQdfFile::Grow(clsQdfDirEntry& entry, std::uint64_t size, bool forced) {
    if (!forced && size <= entry.capacity) return;
    std::uint64_t newCapacity = entry.capacity;
    if (size > newCapacity)
        newCapacity += (size - newCapacity + QDF_GROWTH_STEP - 1) / QDF_GROWTH_STEP * QDF_GROWTH_STEP;
    if (newCapacity > static_cast<std::uint64_t>(MAX_OFFSET)) ThrowDiskFull(m_strPath);
    std::int64_t offset = entry.offset;
    std::int32_t capacity32 = static_cast<std::int32_t>(newCapacity);

    if (!forced && offset >= 0 && offset + static_cast<std::int64_t>(newCapacity) <= MAX_OFFSET) {
        std::int64_t extra = static_cast<std::int64_t>(newCapacity) - entry.capacity;
        if (m_FreeList.MarkUsed(static_cast<std::int32_t>(offset + entry.capacity), static_cast<std::int32_t>(extra)) == 0) {
            entry.capacity = static_cast<std::uint32_t>(newCapacity);
            return;
        }
    }

    std::int32_t start = 0;
    if (newCapacity == 0 || m_FreeList.Allocate(&start, capacity32, FREE_EXTENT_TAKE) != 0) {
        // Room that ends the file grows where it is.
        if (!forced && offset >= 0 && offset + entry.capacity == static_cast<std::int64_t>(m_pDataFile->GetLength())) {
            LengthenData(offset + static_cast<std::int64_t>(newCapacity));
            entry.capacity = static_cast<std::uint32_t>(newCapacity);
            return;
        }
        start = AppendRoom(static_cast<std::int64_t>(newCapacity));
    }
    try {
        CopyBytes(entry.offset, start, entry.length);
    } catch (const FileException&) {
        // The entry stays where it was; the room it was to take is free again.
        m_FreeList.Free(start, capacity32);
        throw;
    }
    if (entry.owned && entry.capacity > 0) m_FreeList.Free(entry.offset, static_cast<std::int32_t>(entry.capacity));
    entry.offset = start;
    entry.capacity = static_cast<std::uint32_t>(newCapacity);
    entry.owned = true;
}

void clsQdfFile::CopyBytes(std::int32_t from, std::int32_t to, std::uint32_t length) {
    std::vector<std::uint8_t> block(STG_COPY_BLOCK);
    std::int64_t done = 0;
    while (done < length) {
        std::uint32_t want = static_cast<std::uint32_t>(std::min<std::int64_t>(STG_COPY_BLOCK, length - done));
        std::uint32_t got = ReadFile(from + done, block.data(), want);
        if (got == 0) break;
        WriteData(to + done, block.data(), got);
        done += got;
    }
}

void clsQdfFile::WriteZeros(std::int64_t at, std::uint32_t count) {
    if (count == 0) return;
    std::vector<std::uint8_t> zeros(std::min<std::uint32_t>(count, STG_COPY_BLOCK), 0);
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min<std::uint32_t>(count - done, static_cast<std::uint32_t>(zeros.size()));
        WriteData(at + done, zeros.data(), n);
        done += n;
    }
}

void clsQdfFile::Commit(std::uint16_t flags) {
    if (!m_pRoot || !IsWritable() || m_bCommitting) return;
    // The pages go with a commit; a commit that fails keeps the changed ones, whose bytes the
    // file may not have.
    struct Guard {
        bool& flag;
        PageCache& pages;
        bool done = false;
        ~Guard() {
            flag = false;
            if (done) pages.Clear();
            else pages.DropClean();
        }
    } guard{m_bCommitting = true, *m_pPages};

    std::int64_t end = 0;
    WriteDirectories(*m_pRoot, nullptr, std::string(), end);
    // The new directories and every stream's bytes are durable before the header points at them.
    FlushData();
    WriteData(0, m_Header, QDF_HEADER_SIZE);
    FlushData();
    AfterCommit();

    // Only now is the old state given up: the tail is cut and free space cleared.
    end = std::max<std::int64_t>(end, QDF_HEADER_SIZE);
    SetDataLength(static_cast<std::uint64_t>(end));
    // Free room past the new end went with the cut. The extents are sorted: the first from
    // the back that ends in time ends the walk.
    for (std::int32_t i = m_FreeList.GetCount() - 1; i >= 0; --i) {
        clsFreeExtent extent{};
        m_FreeList.GetAt(i, &extent);
        std::int64_t stop = static_cast<std::int64_t>(extent.start) + extent.length;
        if (stop <= end) break;
        std::int32_t from = static_cast<std::int32_t>(std::max<std::int64_t>(extent.start, end));
        m_FreeList.MarkUsed(from, static_cast<std::int32_t>(stop - from));
    }
    if (!(flags & QDF_CLOSE_KEEP_FREE_SPACE)) {
        for (std::int32_t i = 0; i < m_FreeList.GetCount(); ++i) {
            clsFreeExtent extent{};
            m_FreeList.GetAt(i, &extent);
            std::uint8_t first[4] = {0, 0, 0, 0};
            std::uint32_t look = static_cast<std::uint32_t>(std::min<std::int32_t>(extent.length, 4));
            std::uint32_t got = ReadFile(extent.start, first, look);
            if (std::all_of(first, first + got, [](std::uint8_t b) { return b == 0; })) continue;
            WriteZeros(extent.start, static_cast<std::uint32_t>(extent.length));
        }
    }
    FlushData();
    guard.done = true;
}

void clsQdfFile::AfterCommit() {
    // What was just committed must not be written in place: nothing is owned any more, and
    // no entry keeps room past its length that a later reservation could be given.
    auto settle = [](clsQdfDirEntry& entry) {
        entry.owned = false;
        entry.capacity = entry.length;
    };
    for (auto& [id, dir] : m_Cache)
        for (auto& [key, entry] : dir->Entries()) settle(*entry);
    for (clsQdfStream* stream : m_OpenStreams) settle(*stream->m_pEntry);
}

void clsQdfFile::WriteDirectories(clsQdfStorage& storage, clsQdfStorage* parent, const std::string& name,
                                  std::int64_t& end) {
    clsQdfDirectory* dir = storage.m_pDir;
    std::vector<std::shared_ptr<clsQdfDirEntry>> entries;
    for (const auto& [key, entry] : dir->Entries()) entries.push_back(entry);
    for (const auto& entry : entries) {
        if (entry->IsStorage()) {
            std::unique_ptr<clsStorage> child = storage.OpenStorage(entry->name.c_str(), 0);
            // A storage that cannot be read cannot be committed: the commit stops here and
            // the file keeps its last state.
            if (!child) throw FileException(FileException::hardIO, 0, m_strPath);
            WriteDirectories(static_cast<clsQdfStorage&>(*child), &storage, entry->name, end);
            child->Close(0);
        }
        if (entry->length != 0) end = std::max<std::int64_t>(end, static_cast<std::int64_t>(entry->offset) + entry->length);
    }

    if (dir->m_bDirty) {
        std::vector<std::uint8_t> bytes = dir->Serialise();
        if (bytes.size() > static_cast<std::size_t>(MAX_OFFSET)) ThrowDiskFull(m_strPath);
        std::int32_t size = static_cast<std::int32_t>(bytes.size());
        if (parent) {
            std::unique_ptr<File> stream = parent->OpenStream(name.c_str(), STG_OPEN_DIRECTORY, size);
            if (!stream) throw FileException(FileException::hardIO, 0, m_strPath);
            auto* qdf = static_cast<clsQdfStream*>(stream.get());
            if (static_cast<std::int64_t>(qdf->m_pEntry->offset) + qdf->m_nPosition != dir->GetID())
                CORE_REPORT(CORE_ERROR, "Directory ID doesn't match offset");
            stream->Write(bytes.data(), static_cast<std::uint32_t>(size));
            end = std::max<std::int64_t>(end, static_cast<std::int64_t>(dir->GetID()) + size);
        } else {
            std::int32_t start = 0;
            if (m_FreeList.Allocate(&start, size, FREE_EXTENT_TAKE) != 0) start = AppendRoom(size);
            WriteData(start, bytes.data(), static_cast<std::uint32_t>(size));
            putLE32(m_Header + QDF_ROOT_OFFSET_AT, static_cast<std::uint32_t>(start));
            m_nRootDirEnd = static_cast<std::uint32_t>(start + size);
            ChangeDirectoryID(dir->GetID(), start);
            end = std::max<std::int64_t>(end, m_nRootDirEnd);
        }
        dir->m_bDirty = false;
        if (dir->m_nUseCount == 0) m_bTrimMayDrop = true;
    } else if (parent) {
        std::shared_ptr<clsQdfDirEntry> own = parent->m_pDir->Lookup(name.c_str());
        if (own) end = std::max<std::int64_t>(end, static_cast<std::int64_t>(own->offset) + own->length);
    } else {
        end = std::max<std::int64_t>(end, m_nRootDirEnd);
    }
}

void clsQdfFile::NotifyClosing() {
    // Listeners may close storages while they are told: each is told only while still open.
    std::vector<clsQdfStorage*> storages = m_OpenStorages;
    for (clsQdfStorage* storage : storages)
        if (std::find(m_OpenStorages.begin(), m_OpenStorages.end(), storage) != m_OpenStorages.end())
            storage->Notify(StorageClosing, storage);
    Notify(StorageClosing, this);
}

void clsQdfFile::Teardown() {
    for (clsQdfStream* stream : m_OpenStreams) stream->Detach();
    m_OpenStreams.clear();
    for (clsQdfStorage* storage : m_OpenStorages) storage->Detach();
    m_OpenStorages.clear();
    m_pRoot.reset();
    if (m_pDataFile) {
        try {
            m_pDataFile->Close();
        } catch (const FileException&) {
            m_pDataFile->Abort();
        }
        m_pDataFile.reset();
    }
    m_Cache.clear();
    m_pPages->Clear();  // changes not committed are given up with the file
    m_nDataLength = 0;
    m_FreeList.RemoveAll();
    m_strPath.clear();
}

void clsQdfFile::Close(std::uint16_t flags) {
    if (!m_pRoot) return;
    m_bClosing = true;
    std::exception_ptr failure;
    try {
        NotifyClosing();
        if (!m_OpenStreams.empty() || GetOpenStorageCount() > 0)
            CORE_REPORT(CORE_ERROR, "QD Storage - streams/storages still open!");
        if (m_bCommitOnClose) Commit(flags);
    } catch (const FileException&) {
        failure = std::current_exception();
    }
    Teardown();
    m_bClosing = false;
    if (failure) std::rethrow_exception(failure);
}

bool clsQdfFile::Rename(const std::string& newPath) {
    if (!m_pRoot || m_strPath.empty()) return false;
    NotifyClosing();
    if (!m_OpenStreams.empty() || GetOpenStorageCount() > 0) {
        CORE_REPORT(CORE_ERROR, "Can't rename while streams or storages are open\n");
        return false;
    }
    // The changes waiting in the pages go to the file before it closes; when they cannot, the
    // file stays open where it was, with them.
    try {
        WriteBackPages();
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "Couldn't rename document file %s to %s: %s", m_strPath.c_str(), newPath.c_str(), e.what());
        return false;
    }
    clsQdfDirectory* rootDir = m_pRoot->m_pDir;
    m_bClosing = true;
    m_pRoot.reset();
    m_bClosing = false;
    m_pPages->Clear();
    try {
        m_pDataFile->Close();
    } catch (const FileException&) {
        m_pDataFile->Abort();
    }
    // A move, never a replacement: a file already at the new path is another document.
    const int err = platform::sys::renameNoReplace(m_strPath, newPath);
    if (err != 0)
        CORE_REPORT(CORE_ERROR, "Couldn't rename document file %s to %s: %s", m_strPath.c_str(), newPath.c_str(),
                    std::strerror(err));
    // A failed rename keeps the file where it was, open with its changes.
    const std::string& path = err ? m_strPath : newPath;
    if (!m_pDataFile->Open(path, m_nOpenFlags)) {
        CORE_REPORT(CORE_ERROR, "Couldn't reopen document file %s", path.c_str());
        Teardown();
        return false;
    }
    if (!err) m_strPath = newPath;
    m_pRoot.reset(new clsQdfStorage(this, rootDir));
    return !err;
}

bool clsQdfFile::Destroy() {
    if (!m_pRoot) return false;
    std::string path = m_strPath;
    try {
        Close(0);
    } catch (const FileException&) {
    }
    return !path.empty() && platform::sys::removeFile(path) == 0;
}

std::unique_ptr<clsStorage> clsQdfFile::OpenStorage(const char* name, std::uint16_t mode) {
    return m_pRoot ? m_pRoot->OpenStorage(name, mode) : nullptr;
}

std::unique_ptr<File> clsQdfFile::OpenStream(const char* name, std::uint16_t mode, std::int32_t sizeHint) {
    return m_pRoot ? m_pRoot->OpenStream(name, mode, sizeHint) : nullptr;
}

bool clsQdfFile::GetElementInfo(const char* name, clsElementInfo* info) {
    return m_pRoot && m_pRoot->GetElementInfo(name, info);
}

const clsElementInfo* clsQdfFile::FindElement(const char* pattern, int flags) {
    return m_pRoot ? m_pRoot->FindElement(pattern, flags) : nullptr;
}

bool clsQdfFile::RenameElement(const char* oldName, const char* newName) {
    return m_pRoot && m_pRoot->RenameElement(oldName, newName);
}

void clsQdfFile::SetProgress(clsStorageProgress* progress) {
    m_pProgress = progress;
    if (m_pRoot) m_pRoot->SetProgress(progress);
}

bool clsQdfFile::CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName) {
    return m_pRoot && m_pRoot->CopyElement(name, destination, mode, newName);
}

bool clsQdfFile::DumpFreeList(const char* path) {
    if (!path) return false;
    clsLineFile out(32768);
    if (!out.Open(path, File::modeWrite | File::modeCreate | File::modeNoTruncate)) return false;
    try {
        out.SeekToEnd();
        char line[64];
        for (std::int32_t i = 0; i < m_FreeList.GetCount(); ++i) {
            clsFreeExtent extent{};
            m_FreeList.GetAt(i, &extent);
            FormatString(line, sizeof line, "Start %d  Size %d", extent.start, extent.length);
            out.WriteLine(line);
        }
        out.WriteLine("---------------------");
        out.Close();
    } catch (const FileException&) {
        out.Abort();
        return false;
    }
    return true;
}
