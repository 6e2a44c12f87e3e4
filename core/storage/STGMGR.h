// Storage types and the storage manager. The type functions make a storage from a type
// name ("filesystem", "qdf") or from what is found on disk. The manager gives a part of the
// engine its streams inside the current document: it works in a named sub-storage of the
// document storage and of the work storage, reads from the work storage when it holds the
// stream and from the document otherwise, and writes only into the work storage, copying a
// stream there on its first write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/storage/STG.h"
#include "orbel/NOTIFY.h"
#include "platform/sys/file.h"

// ---- Storage types ----

// A new, closed storage of the type (compared ignoring case); none for an unknown name.
ORBEL_API std::unique_ptr<clsStorage> NewStorageOfType(const char* typeName);
// Made by NewStorageOfType and opened; a null type is detected from the path. None when
// the type is unknown or the storage does not open.
ORBEL_API std::unique_ptr<clsStorage> OpenStorageOfType(const std::string& path, std::uint16_t mode,
                                                        const char* typeName);
// "filesystem" for a folder, "qdf" for a single-file document, else null.
ORBEL_API const char* DetectStorageType(const std::string& path);
// The version of a single-file document (42), -1 for anything else.
ORBEL_API std::int16_t GetQdfVersion(const std::string& path);

// ---- Paths inside storages ----

// Parts of a stream path are separated by '\' (or '/'); each holds at most this many bytes.
inline constexpr std::size_t STG_PATH_PART_MAX = 255;

// Opens every part before the last as a sub-storage (with the mode), from start inward.
// The innermost storage goes to inner (null when it is start itself), the last part to
// last. False (nothing held) when a part is too long or a storage does not open.
ORBEL_API bool WalkStoragePath(const std::string& path, clsStorage* start, std::uint16_t mode,
                               std::unique_ptr<clsStorage>& inner, std::string& last);
// The stream stays valid after the storages of the walk are gone.
ORBEL_API std::unique_ptr<platform::sys::File> OpenStreamByPath(clsStorage* storage, const std::string& path,
                                                                std::uint16_t mode);
ORBEL_API bool DestroyElementByPath(clsStorage* storage, const std::string& path);
ORBEL_API bool ElementExistsByPath(clsStorage* storage, const std::string& path);
// Renames the last part of the path to newName inside the storage that holds it.
ORBEL_API bool RenameElementByPath(clsStorage* storage, const std::string& path, const char* newName);

// ---- The storage manager ----

inline constexpr std::uint16_t STREAMREF_WORK = 0;
inline constexpr std::uint16_t STREAMREF_DOCUMENT = 1;

// Where a stream was found, for deleting or renaming it later.
class ORBEL_API clsStreamRef {
public:
    std::uint16_t where = STREAMREF_WORK;  // STREAMREF_WORK or STREAMREF_DOCUMENT
    std::string path;                     // inside the manager's storages
};

// What the manager asks of the current document. By default the storages come from
// GetDocumentStorages; the document's way of destroying a stream is installed by the code that
// keeps its storages. Either may be replaced (tests put a document of their own).
struct ORBEL_API clsDocumentStorageAccess {
    // The work storage (may be none), the document storage and whether the document is open
    // read-only; false when there is no document storage. Any out argument may be null.
    std::function<bool(clsStorage** work, clsStorage** document, bool* readOnly)> getStorages;
    // Destroys the stream of that path (from the storages' roots) in the document's way.
    std::function<void(const std::string& path)> destroyStream;
};
// Installs the access and answers the one it replaces.
ORBEL_API clsDocumentStorageAccess SetDocumentStorageAccess(clsDocumentStorageAccess access);

class ORBEL_API clsStorageManager {
public:
    // name: the sub-storage the manager works in; empty for the storages themselves.
    explicit clsStorageManager(const std::string& name);
    virtual ~clsStorageManager();
    clsStorageManager(const clsStorageManager&) = delete;
    clsStorageManager& operator=(const clsStorageManager&) = delete;

    // StorageClosing from either storage lets both go.
    virtual void OnNotify(std::int32_t code, void* data, void* sender, void* extra);

    // Run first by every stream operation; true at once while the document storage is held.
    bool OpenStorages();
    void CloseStorages();

    // A reference is handed out (to *ref) only with a stream; it is the caller's.
    std::unique_ptr<platform::sys::File> OpenStreamForRead(const std::string& path,
                                                           std::unique_ptr<clsStreamRef>* ref = nullptr);
    bool StreamExists(const std::string& path);
    std::unique_ptr<platform::sys::File> CreateStream(const std::string& path,
                                                      std::unique_ptr<clsStreamRef>* ref = nullptr);
    // Copy-on-write: the work storage's stream, copied there from the document on first use.
    std::unique_ptr<platform::sys::File> OpenWorkStream(const std::string& path,
                                                        std::unique_ptr<clsStreamRef>* ref = nullptr);
    // Asks the document to destroy the stream (name inside the manager's sub-storage); true.
    bool DestroyStream(const std::string& name);
    bool DestroyRef(const clsStreamRef& ref);
    bool RenameRef(const clsStreamRef& ref, const std::string& newName);

    void AddHandler(void* listener, NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    bool Notify(std::int32_t code, void* data) { return m_Notifier.Notify(code, data, this); }
    static void HandlerThunk(std::int32_t code, void* data, void* sender, void* listener, bool* stop);

    clsStorage* GetWorkStorage() const { return m_pWork; }
    clsStorage* GetDocumentStorage() const { return m_pDocument; }
    const std::string& GetName() const { return m_strName; }
    bool IsReadOnly() const { return m_bReadOnly; }

    // Sub-storages the manager keeps open between stream operations, at most this many.
    static constexpr std::size_t HELD_STORAGE_LIMIT = 32;
    std::size_t GetHeldStorageCount() const { return m_Held.size(); }

private:
    clsStorage* StorageOf(const clsStreamRef& ref) const;
    // The storage inside base that holds the path's last part (base itself for a plain name),
    // with that part in last; null when a part does not open. Storages met on the way are
    // kept open (m_Held), since stream after stream goes into the same few of them.
    clsStorage* InnerStorage(clsStorage* base, const std::string& path, std::uint16_t mode, std::string& last);
    // Forgets the held storage of that path inside base, so that the next use walks anew.
    void DropHeld(clsStorage* base, const std::string& path);
    std::unique_ptr<platform::sys::File> OpenHeldStream(clsStorage* base, const std::string& path,
                                                        std::uint16_t mode);
    bool HeldElementExists(clsStorage* base, const std::string& path);
    void ReleaseHeld(bool closeNow);

    clsStorage* m_pWork = nullptr;
    clsStorage* m_pDocument = nullptr;
    std::string m_strName;
    bool m_bReadOnly = false;
    clsNotifier m_Notifier;
    // The sub-storages opened here (with a name); the storages themselves belong to the document.
    std::unique_ptr<clsStorage> m_OwnedWork;
    std::unique_ptr<clsStorage> m_OwnedDocument;
    // Let go of while they were telling of their closing: closed, and deleted at the next
    // operation, once their notice is over.
    std::vector<std::unique_ptr<clsStorage>> m_Released;
    // Sub-storages held open by path (folder part, upper case) inside the work or document
    // storage, the most recently used last. They hold no bytes: every stream is opened anew.
    struct HeldStorage {
        clsStorage* base;
        std::string key;
        std::unique_ptr<clsStorage> storage;
    };
    std::vector<HeldStorage> m_Held;
};
