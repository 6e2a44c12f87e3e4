// The single-file storage: a whole storage tree kept in one document file of the engine's
// own format, a 1024-byte header, one directory per storage and the streams' bytes, with
// free space between them reused from a free list.
//
// Crash safety: data that the last commit refers to is never written before the next
// commit has made the new state durable. Changes go to newly reserved space (a stream read
// from the file moves before its first write; directories always go to new space) and a
// commit writes the directories, flushes, writes the header, flushes, and only then cuts
// the file to its new length and clears free space. An interrupted commit leaves the state
// of the previous one. Small writes wait in the page cache and reach the file at the
// latest with the commit's first flush; a close without commit drops them unwritten.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/FREEEXT.h"
#include "core/export.h"
#include "core/storage/STG.h"
#include "platform/sys/file.h"

// The file format.
inline constexpr std::uint32_t QDF_HEADER_SIZE = 1024;
inline constexpr char QDF_MAGIC[4] = {'Q', 'D', 'O', 'C'};
inline constexpr char QDF_VERSION_DIGITS[2] = {'4', '2'};
inline constexpr std::uint16_t QDF_HEADER_WORD = 42;
inline constexpr std::uint32_t QDF_ROOT_OFFSET_AT = 8;
// A directory is 4 bytes of count plus, per entry, its name length plus this.
inline constexpr std::uint32_t QDF_ENTRY_OVERHEAD = 13;
// Memory and growth.
inline constexpr std::uint32_t QDF_GROWTH_STEP = 4096;
inline constexpr std::int32_t QDF_DEFAULT_RESERVATION = 4096;
inline constexpr std::size_t QDF_CACHE_TRIM_ABOVE = 20;
inline constexpr std::size_t QDF_CACHE_TRIM_TO = 10;
inline constexpr std::size_t QDF_AUTOCOMMIT_ABOVE = 7000;
// The page cache of a file's data: pages of this size, at most this many, for reads of at
// most QDF_PAGE_READ_MAX bytes (longer reads go to the file, and take no pages from others).
inline constexpr std::uint32_t QDF_PAGE_SIZE = 4096;
inline constexpr std::size_t QDF_PAGE_CACHE_PAGES = 256;
inline constexpr std::uint32_t QDF_PAGE_READ_MAX = 8192;
// Close flag: leave free space as it is instead of clearing it.
inline constexpr std::uint16_t QDF_CLOSE_KEEP_FREE_SPACE = 0x0001;

// When set (the default), a newly created stream is owned from the start and written in
// place; when clear, its first write moves it to fresh space. Process-wide, not locked.
extern ORBEL_API bool QDFNewStreamReclaimOK;

// True when the file at the path starts with the magic and the version digits; *version
// (when given) then holds the version as a number (42).
ORBEL_API bool IsQdfFile(const char* path, int* version);

class clsQdfFile;
class clsQdfStorage;
class clsQdfStream;

// One element of a directory.
struct ORBEL_API clsQdfDirEntry {
    std::string name;  // in the case given
    std::int32_t offset = 0;   // a stream's bytes, or a sub-storage's directory (its ID)
    std::uint32_t length = 0;  // a stream's length, or the length of the sub-storage's directory
    std::uint16_t flags = 0;
    std::uint32_t capacity = 0;  // bytes reserved at offset
    // Reserved since the last commit: may be written and grown in place, and goes back to
    // the free list when it moves. Never true for bytes the last commit refers to.
    bool owned = false;

    bool IsStorage() const { return (flags & STG_ELEMENT_STORAGE) != 0; }
};

// The element table of one storage. Its ID is its file offset; one made while the program
// runs has a negative ID until it is first written.
class ORBEL_API clsQdfDirectory {
public:
    using EntryMap = std::map<std::string, std::shared_ptr<clsQdfDirEntry>>;

    explicit clsQdfDirectory(std::int32_t id) : m_nID(id) {}

    std::int32_t GetID() const { return m_nID; }
    // Looked up ignoring case; null when absent.
    std::shared_ptr<clsQdfDirEntry> Lookup(const char* name) const;
    // Files the entry under its name, replacing an entry of that name.
    void Add(std::shared_ptr<clsQdfDirEntry> entry);
    // True when there was one.
    bool Remove(const char* name);
    const EntryMap& Entries() const { return m_Entries; }
    // 4 plus, per entry, the name's length (without its zero byte) plus 13.
    std::uint64_t SerialisedSize() const;
    // The bytes of the directory as stored.
    std::vector<std::uint8_t> Serialise() const;

    static std::string Key(const char* name);

    std::int32_t m_nID;
    std::int32_t m_nUseCount = 0;
    bool m_bDirty = false;

private:
    EntryMap m_Entries;
};

// A storage inside the file: the root and every sub-storage.
class ORBEL_API clsQdfStorage : public clsStorage {
public:
    ~clsQdfStorage() override;

    const char* GetTypeDescriptor() const override { return "Trevast Document Storage"; }
    bool SupportsFeature(int) const override { return false; }
    bool IsOpen() const override { return m_pFile != nullptr; }
    bool Open(const std::string&, std::uint16_t) override { return false; }
    bool Rename(const std::string&) override { return false; }
    bool Destroy() override { return false; }
    void NotifyClosing() override {}
    std::unique_ptr<clsStorage> OpenStorage(const char* name, std::uint16_t mode) override;
    void Close(std::uint16_t flags) override;
    std::unique_ptr<platform::sys::File> OpenStream(const char* name, std::uint16_t mode,
                                                    std::int32_t sizeHint) override;
    bool GetElementInfo(const char* name, clsElementInfo* info) override;
    const clsElementInfo* FindElement(const char* pattern, int flags) override;
    // Onto an existing name the element replaces it; a change of case alone renames in place.
    bool RenameElement(const char* oldName, const char* newName) override;
    // Without a destination and with STG_COPY_MOVE the entry is removed (its bytes stay
    // until the next open frees them).
    bool CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName) override;
    using clsStorage::DestroyElement;

    clsQdfDirectory* GetDirectory() const { return m_pDir; }
    // The element that FindElement or GetElementInfo last gave.
    std::int32_t GetCurrentOffset() const { return m_nCurrentOffset; }
    std::uint32_t GetCurrentLength() const { return m_nCurrentLength; }

private:
    friend class clsQdfFile;
    clsQdfStorage(clsQdfFile* file, clsQdfDirectory* dir);
    // Forgets the file (it closed under this storage); later calls answer false or null.
    void Detach();
    void Fill(const clsQdfDirEntry& entry);

    clsQdfFile* m_pFile;
    clsQdfDirectory* m_pDir;
    std::string m_strPattern;
    bool m_bSearching = false;
    std::optional<std::string> m_LastKey;  // key of the last element the walk gave; none: from the start
    std::int32_t m_nCurrentOffset = 0;
    std::uint32_t m_nCurrentLength = 0;
    clsElementInfo m_Current;
};

// An open stream of the file. Position, length and capacity are the stream's; its entry
// says where the bytes are. After Close (or after its file closed) every call throws.
class ORBEL_API clsQdfStream : public platform::sys::File {
public:
    ~clsQdfStream() override;

    bool Open(const std::string&, unsigned, platform::sys::FileException* = nullptr) override { return false; }
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override { return m_nPosition; }
    std::uint64_t GetLength() const override;
    void SetLength(std::uint64_t length) override;
    void Flush() override;
    void LockRange(std::uint64_t position, std::uint64_t count) override;
    void UnlockRange(std::uint64_t position, std::uint64_t count) override;
    // A new stream on the same element at position 0.
    std::unique_ptr<platform::sys::File> Duplicate() const override;
    void Close() override;
    // Closes this stream only; the document's file stays open.
    void Abort() override;

    const clsQdfDirEntry& GetEntry() const { return *m_pEntry; }

private:
    friend class clsQdfFile;
    friend class clsQdfStorage;
    clsQdfStream(clsQdfFile* file, clsQdfDirectory* dir, std::shared_ptr<clsQdfDirEntry> entry, bool readOnly);
    void CheckOpen() const;
    void CheckWritable() const;
    // Readies the entry for bytes up to end: bytes the last commit refers to move first and
    // the room grows; bytes from the length up to zerosTo become zeros of the stream.
    void MakeRoom(std::uint64_t end, std::uint64_t zerosTo);
    // Forgets the file (it closed under this stream).
    void Detach();

    clsQdfFile* m_pFile;
    clsQdfDirectory* m_pDir;
    std::shared_ptr<clsQdfDirEntry> m_pEntry;
    std::uint32_t m_nPosition = 0;
    bool m_bReadOnly;
};

// The open document file and its root storage.
class ORBEL_API clsQdfFile : public clsStorage {
public:
    // Makes the file object through which the data file is reached (a plain File unless a
    // test gives another).
    using DataFileFactory = std::function<std::unique_ptr<platform::sys::File>()>;

    clsQdfFile();
    explicit clsQdfFile(DataFileFactory factory);
    ~clsQdfFile() override;

    const char* GetTypeDescriptor() const override { return "qdf;2.0;Trevast Document"; }
    bool SupportsFeature(int) const override { return false; }
    bool IsOpen() const override { return m_pRoot != nullptr; }
    // Opens (with STG_OPEN_CREATE creates) the file. A file that is not of this format, or
    // whose header or directories are damaged, is not opened (and not written). A new file
    // is made whole beside path (CreationTempPath) and then given its name, never over a
    // file; only a leftover of a creation cut short, which holds no committed state, is
    // made anew.
    bool Open(const std::string& path, std::uint16_t mode) override;
    bool Rename(const std::string& newPath) override;
    bool Destroy() override;
    void NotifyClosing() override;
    std::unique_ptr<clsStorage> OpenStorage(const char* name, std::uint16_t mode) override;
    // Commits (while m_bCommitOnClose is set) and closes. Streams and storages still open
    // are reported and detached. A failed commit leaves the file as the last commit made it;
    // the file is closed all the same and the file exception is passed on.
    void Close(std::uint16_t flags) override;
    std::unique_ptr<platform::sys::File> OpenStream(const char* name, std::uint16_t mode,
                                                    std::int32_t sizeHint) override;
    bool GetElementInfo(const char* name, clsElementInfo* info) override;
    const clsElementInfo* FindElement(const char* pattern, int flags) override;
    bool RenameElement(const char* oldName, const char* newName) override;
    void SetProgress(clsStorageProgress* progress) override;
    bool CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName) override;
    using clsStorage::DestroyElement;

    // Makes the changes the file's state (nothing when not open for writing). Flags as Close.
    void Commit(std::uint16_t flags);
    // Appends one line "Start %d  Size %d" per free extent and a closing dashed line.
    bool DumpFreeList(const char* path);

    const std::string& GetPath() const { return m_strPath; }
    // The name a new file at path is built under.
    static std::string CreationTempPath(const std::string& path);
    const clsFreeExtentList& GetFreeList() const { return m_FreeList; }
    std::size_t GetCacheSize() const { return m_Cache.size(); }
    // Pages of the data file held, and those of them holding changes the file has not had yet.
    std::size_t GetCachedPageCount() const;
    std::size_t GetDirtyPageCount() const;
    std::int32_t GetRootDirectoryID() const;
    std::size_t GetOpenStreamCount() const { return m_OpenStreams.size(); }
    // Sub-storages open (the root not counted).
    std::size_t GetOpenStorageCount() const;

private:
    friend class clsQdfStorage;
    friend class clsQdfStream;

    bool OpenDataFile(const std::string& path, bool readOnly, bool shared, bool create);
    // Makes the new file whole under a temporary name beside path and moves it there,
    // never over a file (a leftover to replace is removed first); false when it could not.
    bool CreateNewFile(const std::string& path, bool replaceLeftover);
    // What a creation cut short left at path: empty, or a start of a new file's image
    // without its root directory. No committed state can be in it.
    static bool IsCreationLeftover(const std::string& path);
    // Refuses (false, reported) a file whose header or directory tree is damaged.
    bool LoadTree();
    void Teardown();
    bool IsWritable() const { return m_pDataFile && !m_bReadOnly; }

    // Directories.
    // From the cache, else read from the file within limit bytes (null, reported, when it
    // cannot be read).
    clsQdfDirectory* GetDirectory(std::int32_t id, std::int64_t limit);
    clsQdfDirectory* NewDirectory();
    bool ChangeDirectoryID(std::int32_t oldID, std::int32_t newID);
    void TrimCache();
    // Reads a directory at the offset, within limit bytes: null when it is damaged or does
    // not fit; *size gets its length.
    std::unique_ptr<clsQdfDirectory> ReadDirectory(std::int32_t offset, std::int64_t limit, std::uint32_t* size,
                                                   std::string* why);

    // Space.
    void Reserve(clsQdfDirEntry& entry, std::int32_t hint);
    void Grow(clsQdfDirEntry& entry, std::uint64_t size, bool forced);
    void CopyBytes(std::int32_t from, std::int32_t to, std::uint32_t length);
    void WriteZeros(std::int64_t at, std::uint32_t count);
    void SeekData(std::int64_t position);
    void LengthenData(std::int64_t newLength);
    // Every read of stream bytes and every write and length change of the data file goes
    // through these, so that the page cache never holds bytes older than the file's and a
    // read always sees the latest bytes written. ReadData serves small reads from the pages;
    // ReadFile reads the file and lays the pages' unwritten changes over what it read.
    std::uint32_t ReadData(std::int64_t position, void* buffer, std::uint32_t count);
    std::uint32_t ReadFile(std::int64_t position, void* buffer, std::uint32_t count);
    void WriteData(std::int64_t position, const void* buffer, std::uint32_t count);
    void SetDataLength(std::uint64_t length);
    // Writes the pages' changes to the file (and then flushes it).
    void WriteBackPages();
    void FlushData();
    // Room of size bytes at the end of the file, which grows by it.
    std::int32_t AppendRoom(std::int64_t size);

    // Commit.
    void WriteDirectories(clsQdfStorage& storage, clsQdfStorage* parent, const std::string& name, std::int64_t& end);
    void AfterCommit();

    // Bookkeeping of storages and streams.
    void Register(clsQdfStorage* storage) { m_OpenStorages.push_back(storage); }
    bool Unregister(clsQdfStorage* storage);
    void Register(clsQdfStream* stream) { m_OpenStreams.push_back(stream); }
    bool Unregister(clsQdfStream* stream);
    void AfterStorageClosed(std::uint16_t flags);

    std::uint8_t m_Header[QDF_HEADER_SIZE] = {};
    DataFileFactory m_MakeDataFile;
    std::unique_ptr<platform::sys::File> m_pDataFile;
    std::string m_strPath;
    unsigned m_nOpenFlags = 0;
    bool m_bReadOnly = false;
    bool m_bClosing = false;
    bool m_bCommitting = false;
    bool m_bTrimMayDrop = false;  // something may have become droppable since the last full walk
    clsFreeExtentList m_FreeList;
    std::unique_ptr<clsQdfStorage> m_pRoot;
    std::uint32_t m_nRootDirEnd = 0;
    std::map<std::int32_t, std::unique_ptr<clsQdfDirectory>> m_Cache;
    // Pages of the data file, holding small writes until the file is flushed or committed
    // (write-back); dropped at every commit and when the file closes (unwritten changes
    // then go with it: they belong to no commit).
    class PageCache;
    std::unique_ptr<PageCache> m_pPages;
    // The data file's length as last set or written; small writes inside it may wait in the pages.
    std::uint64_t m_nDataLength = 0;
    std::vector<clsQdfStream*> m_OpenStreams;
    std::vector<clsQdfStorage*> m_OpenStorages;
};
