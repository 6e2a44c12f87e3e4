// The storage interface: a tree of named streams and sub-storages that the engine keeps its
// documents in. Folder storages and single-file storages implement it; copying, moving and
// destroying elements, the closing notice and the two-pass copy progress are shared here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "orbel/NOTIFY.h"
#include "platform/sys/file.h"

// Sent before a root storage closes or moves to a new path: data and sender are the storage.
inline constexpr std::int32_t StorageClosing = 0x710001;

// Called with every StorageClosing a storage sends, before its listeners hear it, by whatever
// keeps streams open across its own calls without listening to their storages (the feature
// index): it lets them go there. Added once for the whole process; never removed.
using StorageClosingHook = void (*)();
ORBEL_API void AddStorageClosingHook(StorageClosingHook hook);

// Open-mode bits of Open, OpenStorage and OpenStream.
inline constexpr std::uint16_t STG_OPEN_CREATE = 0x0001;
inline constexpr std::uint16_t STG_OPEN_READONLY = 0x0002;
inline constexpr std::uint16_t STG_OPEN_SHARE = 0x0004;
// Single-file storages only: a sub-storage's directory entry opened as a stream, given new
// space of the hinted size (the commit writes directories so).
inline constexpr std::uint16_t STG_OPEN_DIRECTORY = 0x0100;

// Copy-mode bits of CopyStorage, CopyElement and their forwarders.
inline constexpr std::uint16_t STG_COPY_MOVE = 0x0001;
inline constexpr std::uint16_t STG_COPY_STREAMS_ONLY = 0x0002;
inline constexpr std::uint16_t STG_COPY_KEEP = 0x0004;
inline constexpr std::uint16_t STG_COPY_CHANGED_ONLY = 0x0008;
inline constexpr std::uint16_t STG_COPY_SKIP_UNCHANGED = 0x0010;
inline constexpr std::uint16_t STG_COPY_SKIP_UNCHANGED_CLEAR = 0x0020;

// Element flags of clsElementInfo.
inline constexpr std::uint16_t STG_ELEMENT_STORAGE = 0x0001;
inline constexpr std::uint16_t STG_ELEMENT_CHANGED = 0x0002;

// Features of SupportsFeature.
inline constexpr int STG_FEATURE_CHANGE_FLAGS = 1;

// The size hint of OpenStream that gives no size.
inline constexpr std::int32_t STG_NO_SIZE_HINT = 0x7fffffff;

// Bytes moved at a time by copies.
inline constexpr std::uint32_t STG_COPY_BLOCK = 16384;

// The code of a progress notice; its data points at the new whole percentage (i16).
inline constexpr std::int32_t STG_PROGRESS_NOTICE = 6;

class ORBEL_API clsElementInfo {
public:
    std::string name;
    // A stream's length; for a sub-storage what its implementation keeps there.
    std::uint32_t size = 0;
    std::uint16_t flags = 0;

    bool IsStorage() const { return (flags & STG_ELEMENT_STORAGE) != 0; }
};

// Progress of a two-pass copy: stage 0 counts the bytes to copy, stage 1 copies and reports
// each change of the whole percentage, stage 2 is the end (100 is reported on reaching it).
// Counts are 64-bit, so large copies never overflow; percentages are 16-bit.
class ORBEL_API clsStorageProgress {
public:
    clsStorageProgress() = default;
    virtual ~clsStorageProgress() = default;
    clsStorageProgress(const clsStorageProgress&) = delete;
    clsStorageProgress& operator=(const clsStorageProgress&) = delete;

    // What a listener that registers through HandlerThunk receives; does nothing here.
    virtual void OnNotify(std::int32_t code, void* data, void* sender, void* extra);

    void AddHandler(void* listener, NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    // Delivers (code, data) with this object as sender; true when a listener stopped it.
    bool Notify(std::int32_t code, void* data) { return m_Notifier.Notify(code, data, this); }
    // The callback for a listener that is a clsStorageProgress: calls its OnNotify with the
    // stop flag as the extra argument.
    static void HandlerThunk(std::int32_t code, void* data, void* sender, void* listener, bool* stop);

    bool IsCounting() const { return m_nStage <= 0; }
    // Counting: adds n to the total. Copying: adds n to the current count and reports the
    // new whole percentage when it changed (nothing while the total is 0).
    void Advance(std::int64_t n);
    // The next stage; reaching stage 2 reports 100; past 2 is reported as an error.
    void NextStage();

    std::int16_t GetStage() const { return m_nStage; }
    std::int64_t GetTotal() const { return m_nTotal; }
    std::int64_t GetCurrent() const { return m_nCurrent; }

private:
    clsNotifier m_Notifier;
    std::int16_t m_nStage = 0;
    std::int64_t m_nTotal = 0;
    std::int64_t m_nCurrent = 0;
};

// The abstract storage. Streams are platform::sys::File objects owned by whoever opened
// them; sub-storages likewise. Failures answer false or null; only file exceptions of the
// streams themselves are thrown, and copies turn those into a false result.
class ORBEL_API clsStorage {
public:
    clsStorage() = default;
    virtual ~clsStorage();
    clsStorage(const clsStorage&) = delete;
    clsStorage& operator=(const clsStorage&) = delete;

    // "type;version;description" (only the type for a sub-storage of a single file).
    virtual const char* GetTypeDescriptor() const = 0;
    virtual bool SupportsFeature(int feature) const;
    // True for exactly "*".
    virtual bool IsWildcard(const char* name) const;
    // A null, empty or "*" pattern matches every name; otherwise equality ignoring case.
    virtual bool NamesMatch(const char* pattern, const char* name) const;
    virtual bool IsOpen() const = 0;
    virtual bool Open(const std::string& path, std::uint16_t mode);
    virtual bool Rename(const std::string& newPath);
    virtual bool Destroy();
    // Sends StorageClosing to the listeners of every open sub-storage, then to this
    // storage's own; nothing here.
    virtual void NotifyClosing();
    virtual std::unique_ptr<clsStorage> OpenStorage(const char* name, std::uint16_t mode) = 0;
    virtual void Close(std::uint16_t flags) = 0;
    virtual std::unique_ptr<platform::sys::File> OpenStream(const char* name, std::uint16_t mode,
                                                            std::int32_t sizeHint) = 0;
    // True when the element exists; fills info when given.
    virtual bool GetElementInfo(const char* name, clsElementInfo* info) = 0;
    // The element's flags; 0 when it does not exist.
    virtual std::uint16_t GetElementAttributes(const char* name);
    virtual bool SetElementAttributes(const char* name, std::uint16_t flags);
    // A non-null pattern starts a new walk, null goes on with the last; null at the end.
    // The record stays valid until the next call.
    virtual const clsElementInfo* FindElement(const char* pattern, int flags) = 0;
    virtual bool RenameElement(const char* oldName, const char* newName) = 0;
    virtual void SetProgress(clsStorageProgress* progress);
    // Copies (or with STG_COPY_MOVE moves) one element; a null new name keeps the name.
    virtual bool CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName);
    // One element, or with "*" every element of the storage.
    virtual bool CopyStorage(const char* name, clsStorage* destination, std::uint16_t mode);
    virtual bool MoveStorage(const char* name, clsStorage* destination, std::uint16_t mode);
    virtual bool MoveElement(const char* name, clsStorage* destination, std::uint16_t mode);
    // With "*" empties the storage.
    virtual bool DestroyElement(const char* name, std::uint16_t mode);
    virtual bool DestroyElement(const char* name);
    virtual void OnNotify(std::int32_t code, void* data, void* sender, void* extra);

    void AddHandler(void* listener, NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    // StorageClosing runs the closing hooks first.
    bool Notify(std::int32_t code, void* data);
    // The callback through which a storage listens to a notifier: calls the listening
    // storage's OnNotify with the stop flag as the extra argument.
    static void HandlerThunk(std::int32_t code, void* data, void* sender, void* listener, bool* stop);

    clsStorageProgress* GetProgress() const { return m_pProgress; }

    // Never cleared: a single file may commit by itself when its last storage closes.
    bool m_bAutoCommit = true;
    // A single file writes its changes on Close only while this is set.
    bool m_bCommitOnClose = true;

protected:
    clsStorageProgress* m_pProgress = nullptr;
    clsNotifier m_Notifier;
};
