/*
 * Picks and opens storages by type, resolves paths with separators into nested storages, and runs
 * a manager that layers an optional work storage over a document storage. Reads try the work
 * storage first, and new streams go there when it exists; OpenWorkStream copies a document stream
 * into it before handing it out for changes. Operations that touch the storages call OpenStorages
 * first, which fetches them on demand and attaches the closing handler. Inner storages opened on
 * the way are held for reuse, and a closing notice closes them at once but puts off their deletion
 * until the next OpenStorages or the destructor.
 */
#include "core/storage/STGMGR.h"

#include <algorithm>
#include <vector>

#include "core/storage/FSSTG.h"
#include "core/storage/QDFSTG.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

using platform::sys::File;
using platform::sys::FileException;

// ---- Storage types ----

std::unique_ptr<clsStorage> NewStorageOfType(const char* typeName) {
    if (!typeName) return nullptr;
    if (platform::sys::equalsNoCase(typeName, "filesystem")) return std::make_unique<clsFileSystemStorage>();
    if (platform::sys::equalsNoCase(typeName, "qdf")) return std::make_unique<clsQdfFile>();
    return nullptr;
}

// A directory counts as "filesystem" without a look at its contents, while a regular file must
// pass IsQdfFile. A missing path gives null, so it has no detectable type. The results are string
// literals, which the caller must not free.
const char* DetectStorageType(const std::string& path) {
    const std::string found = platform::sys::findPath(platform::sys::fromText(path)).string();
    platform::sys::EntryStatus st;
    if (platform::sys::entryStatus(found, st) != 0) return nullptr;
    if (st.isDirectory) return "filesystem";
    if (st.isRegular && IsQdfFile(found.c_str(), nullptr)) return "qdf";
    return nullptr;
}

// A failed detection passes null on to NewStorageOfType, which answers null in turn. To create a
// storage at a path where nothing exists yet, the caller therefore has to name the type.
std::unique_ptr<clsStorage> OpenStorageOfType(const std::string& path, std::uint16_t mode, const char* typeName) {
    if (!typeName) typeName = DetectStorageType(path);
    std::unique_ptr<clsStorage> storage = NewStorageOfType(typeName);
    if (!storage || !storage->Open(path, mode)) return nullptr;
    return storage;
}

// Gives -1 for a path that is missing, not a regular file or not in this format.
std::int16_t GetQdfVersion(const std::string& path) {
    const std::string found = platform::sys::findPath(platform::sys::fromText(path)).string();
    platform::sys::EntryStatus st;
    if (platform::sys::entryStatus(found, st) != 0 || !st.isRegular) return -1;
    int version = 0;
    if (!IsQdfFile(found.c_str(), &version)) return -1;
    return static_cast<std::int16_t>(version);
}

// ---- Paths inside storages ----

bool WalkStoragePath(const std::string& path, clsStorage* start, std::uint16_t mode,
                     std::unique_ptr<clsStorage>& inner, std::string& last) {
    // For "a\b/c" the storages a and b are opened and last becomes "c". Without a separator inner
    // stays null, which tells the caller to use start itself. A trailing separator leaves last
    // empty.
    inner.reset();
    last.clear();
    if (!start) return false;
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // All lengths are checked before anything is opened, so an overlong part near the end can't
    // leave folders created by the earlier ones.
    for (const std::string& part : parts)
        if (part.size() > STG_PATH_PART_MAX) return false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        clsStorage* current = inner ? inner.get() : start;
        // The mode applies at each level, so STG_OPEN_CREATE also asks for the folders on the way,
        // and mode 0 creates none.
        std::unique_ptr<clsStorage> next = current->OpenStorage(parts[i].c_str(), mode);
        if (!next) {
            inner.reset();
            return false;
        }
        // next was opened from the storage deleted here, so a sub-storage must stay usable after
        // its parent object is gone.
        inner = std::move(next);  // the one before goes, unless it is start
    }
    last = parts.back();
    return true;
}

std::unique_ptr<File> OpenStreamByPath(clsStorage* storage, const std::string& path, std::uint16_t mode) {
    std::unique_ptr<clsStorage> inner;
    std::string last;
    if (!WalkStoragePath(path, storage, mode, inner, last)) return nullptr;
    // inner is deleted on return, so the stream has to outlive the storage object that opened it.
    return (inner ? inner.get() : storage)->OpenStream(last.c_str(), mode, STG_NO_SIZE_HINT);
}

bool DestroyElementByPath(clsStorage* storage, const std::string& path) {
    std::unique_ptr<clsStorage> inner;
    std::string last;
    if (!WalkStoragePath(path, storage, 0, inner, last)) return false;
    return (inner ? inner.get() : storage)->DestroyElement(last.c_str());
}

bool ElementExistsByPath(clsStorage* storage, const std::string& path) {
    std::unique_ptr<clsStorage> inner;
    std::string last;
    if (!WalkStoragePath(path, storage, 0, inner, last)) return false;
    return (inner ? inner.get() : storage)->GetElementInfo(last.c_str(), nullptr);
}

// newName is a plain element name and not a path: the element is renamed within the storage that
// holds it.
bool RenameElementByPath(clsStorage* storage, const std::string& path, const char* newName) {
    std::unique_ptr<clsStorage> inner;
    std::string last;
    if (!newName || !WalkStoragePath(path, storage, 0, inner, last)) return false;
    return (inner ? inner.get() : storage)->RenameElement(last.c_str(), newName);
}

// ---- The storage manager ----

namespace {

// Shared by all managers in the process. By default the storages come from GetDocumentStorages and
// there is no destroyStream callback.
clsDocumentStorageAccess& Access() {
    static clsDocumentStorageAccess access{GetDocumentStorages, nullptr};
    return access;
}

// Callers use this after a stream was opened, so on failure their ref keeps what it held before. A
// null ref means that the caller wants none.
void HandOut(std::unique_ptr<clsStreamRef>* ref, std::uint16_t where, const std::string& path) {
    if (!ref) return;
    *ref = std::make_unique<clsStreamRef>();
    (*ref)->where = where;
    (*ref)->path = path;
}

}  // namespace

// Returns the previous callbacks so that the caller can put them back later. Managers that are
// already open keep their storages until they next have to fetch them.
clsDocumentStorageAccess SetDocumentStorageAccess(clsDocumentStorageAccess access) {
    clsDocumentStorageAccess previous = std::move(Access());
    Access() = std::move(access);
    return previous;
}

clsStorageManager::clsStorageManager(const std::string& name) : m_strName(name) {}

clsStorageManager::~clsStorageManager() {
    CloseStorages();
    m_Released.clear();
}

namespace {

// The held storages' key: the folder part of the path, one separator, without regard to case
// (both storage kinds match names so).
std::string HeldKey(const std::string& folder) {
    // "Sub/a" and "SUB\A" both give the key "SUB\A". Letters outside a to z are left as they are,
    // so spellings that differ there are merely held as separate entries.
    std::string key = folder;
    for (char& c : key) {
        if (c == '/') c = '\\';
        else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

}  // namespace

// Finds the storage that holds the path's last part, reusing a held one where possible: for
// "a/b/c" the key is "A\B" and last is "c". The result is base itself or is owned by m_Held, so
// use it at once: a later call may evict it. The mode is not part of the key, so a storage opened
// for reading also serves a creation.
clsStorage* clsStorageManager::InnerStorage(clsStorage* base, const std::string& path, std::uint16_t mode,
                                            std::string& last) {
    last.clear();
    if (!base) return nullptr;
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) {
        if (path.size() > STG_PATH_PART_MAX) return nullptr;
        last = path;
        return base;
    }
    if (path.size() - cut - 1 > STG_PATH_PART_MAX) return nullptr;
    const std::string key = HeldKey(path.substr(0, cut));
    auto held = std::find_if(m_Held.begin(), m_Held.end(),
                             [&](const HeldStorage& h) { return h.base == base && h.key == key; });
    if (held != m_Held.end()) {
        // Moves the hit to the back, so the front is the least recently used entry and the one
        // evicted below: x, y, z becomes y, z, x when x is found.
        std::rotate(held, held + 1, m_Held.end());
        last = path.substr(cut + 1);
        return m_Held.back().storage.get();
    }
    std::unique_ptr<clsStorage> inner;
    if (!WalkStoragePath(path, base, mode, inner, last) || !inner) return nullptr;
    if (m_Held.size() >= HELD_STORAGE_LIMIT) m_Held.erase(m_Held.begin());
    m_Held.push_back({base, key, std::move(inner)});
    return m_Held.back().storage.get();
}

// A path without a separator lives in base, which is never held. Entries for parent folders or
// deeper ones stay.
void clsStorageManager::DropHeld(clsStorage* base, const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return;
    const std::string key = HeldKey(path.substr(0, cut));
    std::erase_if(m_Held, [&](const HeldStorage& h) { return h.base == base && h.key == key; });
}

std::unique_ptr<File> clsStorageManager::OpenHeldStream(clsStorage* base, const std::string& path,
                                                        std::uint16_t mode) {
    std::string last;
    clsStorage* inner = InnerStorage(base, path, mode, last);
    if (!inner) return nullptr;
    if (std::unique_ptr<File> stream = inner->OpenStream(last.c_str(), mode, STG_NO_SIZE_HINT)) return stream;
    // A read that finds nothing ends here. Retrying is of use only when a folder may have to be
    // created again, and base is not a held entry that could be stale.
    if (inner == base || !(mode & STG_OPEN_CREATE)) return nullptr;
    // A held folder may have been removed from under the manager: a creation walks anew once.
    DropHeld(base, path);
    inner = InnerStorage(base, path, mode, last);
    return inner ? inner->OpenStream(last.c_str(), mode, STG_NO_SIZE_HINT) : nullptr;
}

bool clsStorageManager::HeldElementExists(clsStorage* base, const std::string& path) {
    std::string last;
    clsStorage* inner = InnerStorage(base, path, 0, last);
    return inner && inner->GetElementInfo(last.c_str(), nullptr);
}

// With closeNow the storages are closed but their objects are parked in m_Released, because a
// notice may still be running through them. Otherwise they are deleted right here.
void clsStorageManager::ReleaseHeld(bool closeNow) {
    if (closeNow) {
        for (HeldStorage& held : m_Held) {
            held.storage->Close(0);
            m_Released.push_back(std::move(held.storage));
        }
    }
    m_Held.clear();
}

void clsStorageManager::HandlerThunk(std::int32_t code, void* data, void* sender, void* listener, bool* stop) {
    static_cast<clsStorageManager*>(listener)->OnNotify(code, data, sender, stop);
}

void clsStorageManager::OnNotify(std::int32_t code, void*, void* sender, void*) {
    if (code != StorageClosing || !sender) return;
    // Notices from storages other than the two in use are ignored.
    if (sender != static_cast<void*>(m_pWork) && sender != static_cast<void*>(m_pDocument)) return;
    // The storage telling us is still inside its notice: ours are closed now (so that their
    // root may close) and deleted later.
    ReleaseHeld(true);
    // The handler comes off before Close, so that closing our own storage can't call back into
    // this method.
    for (std::unique_ptr<clsStorage>* owned : {&m_OwnedWork, &m_OwnedDocument}) {
        if (!*owned) continue;
        (*owned)->RemoveHandler(this);
        (*owned)->Close(0);
        m_Released.push_back(std::move(*owned));
    }
    // m_pWork and m_pDocument may still point at the storages just parked. Those are alive in
    // m_Released, so CloseStorages can take its handlers off before it clears the pointers.
    CloseStorages();
}

// Repeated calls are cheap once a document storage is held. True means that the access callback
// delivered a document storage, not that m_pDocument is set: opening the named sub-storage can
// still fail, so callers test the pointer themselves.
bool clsStorageManager::OpenStorages() {
    // Storages parked by an earlier closing notice are deleted here, on the next use, and not
    // within the notice.
    m_Released.clear();
    if (m_pDocument) return true;
    CloseStorages();  // a work storage held without a document storage is opened again
    clsStorage* work = nullptr;
    clsStorage* document = nullptr;
    bool readOnly = false;
    const clsDocumentStorageAccess& access = Access();
    if (!access.getStorages || !access.getStorages(&work, &document, &readOnly) || !document) {
        CORE_REPORT(CORE_ERROR, "Can't access document storages!");
        return false;
    }
    m_bReadOnly = readOnly;
    if (work) {
        // Without a name the manager borrows the storages it is given and never closes or deletes
        // them. With a name it works in a sub-storage of that name, which it owns.
        if (m_strName.empty()) {
            m_pWork = work;
        } else {
            m_OwnedWork = work->OpenStorage(m_strName.c_str(), STG_OPEN_CREATE);
            m_pWork = m_OwnedWork.get();
        }
        if (m_pWork) m_pWork->AddHandler(this, HandlerThunk);
    }
    if (m_strName.empty()) {
        m_pDocument = document;
    } else {
        // A read-only document must not gain a folder, so a missing one leaves m_pDocument null,
        // and the next call tries again.
        m_OwnedDocument = document->OpenStorage(m_strName.c_str(), readOnly ? STG_OPEN_READONLY : STG_OPEN_CREATE);
        m_pDocument = m_OwnedDocument.get();
    }
    if (m_pDocument) m_pDocument->AddHandler(this, HandlerThunk);
    return true;
}

// Handlers are removed while the storages still exist, and the owned ones are deleted last.
// m_Released is left alone because this also runs inside a closing notice.
void clsStorageManager::CloseStorages() {
    ReleaseHeld(false);
    if (m_pWork) m_pWork->RemoveHandler(this);
    if (m_pDocument) m_pDocument->RemoveHandler(this);
    m_pWork = nullptr;
    m_pDocument = nullptr;
    m_OwnedWork.reset();
    m_OwnedDocument.reset();
}

std::unique_ptr<File> clsStorageManager::OpenStreamForRead(const std::string& path, std::unique_ptr<clsStreamRef>* ref) {
    if (!OpenStorages()) return nullptr;
    // A stream in the work storage hides the document's stream of the same path; StreamExists
    // looks in the same order.
    if (m_pWork) {
        if (std::unique_ptr<File> stream = OpenHeldStream(m_pWork, path, 0)) {
            HandOut(ref, STREAMREF_WORK, path);
            return stream;
        }
    }
    if (!m_pDocument) return nullptr;
    std::unique_ptr<File> stream = OpenHeldStream(m_pDocument, path, 0);
    if (stream) HandOut(ref, STREAMREF_DOCUMENT, path);
    return stream;
}

bool clsStorageManager::StreamExists(const std::string& path) {
    if (!OpenStorages()) return false;
    if (m_pWork && HeldElementExists(m_pWork, path)) return true;
    return m_pDocument && HeldElementExists(m_pDocument, path);
}

std::unique_ptr<File> clsStorageManager::CreateStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) {
    if (!OpenStorages()) return nullptr;
    clsStorage* storage = m_pWork;
    std::uint16_t where = STREAMREF_WORK;
    if (!storage) {
        // A read-only document blocks creation only when there is no work storage to take the new
        // stream.
        if (m_bReadOnly) return nullptr;
        storage = m_pDocument;
        where = STREAMREF_DOCUMENT;
    }
    if (!storage) return nullptr;
    std::unique_ptr<File> stream = OpenHeldStream(storage, path, STG_OPEN_CREATE);
    if (stream) HandOut(ref, where, path);
    return stream;
}

std::unique_ptr<File> clsStorageManager::OpenWorkStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) {
    if (!OpenStorages()) return nullptr;
    if (!m_pWork) return CreateStream(path, ref);
    // An existing work stream already stands for the current state, so it is opened as it is and
    // not copied from the document again.
    if (std::unique_ptr<File> stream = OpenStreamByPath(m_pWork, path, 0)) {
        HandOut(ref, STREAMREF_WORK, path);
        return stream;
    }
    std::unique_ptr<File> work = OpenStreamByPath(m_pWork, path, STG_OPEN_CREATE);
    if (!work) {
        CORE_REPORT(CORE_ERROR, "Can't create stream in work storage!");
        return nullptr;
    }
    // Nothing in the document to copy from, so the new empty stream is the result.
    if (!m_pDocument || !ElementExistsByPath(m_pDocument, path)) {
        HandOut(ref, STREAMREF_WORK, path);
        return work;
    }
    // From here on a failure must not leave the new, empty stream behind: it would hide the
    // document's stream from every later read.
    std::unique_ptr<File> source = OpenStreamByPath(m_pDocument, path, 0);
    bool copied = false;
    if (!source) {
        CORE_REPORT(CORE_ERROR, "Unable to open src stream for copy-on-write!");
    } else {
        try {
            std::vector<std::uint8_t> block(STG_COPY_BLOCK);
            std::uint64_t total = 0;
            for (;;) {
                const std::uint32_t n = source->Read(block.data(), STG_COPY_BLOCK);
                if (n == 0) break;
                work->Write(block.data(), n);
                total += n;
            }
            if (work->GetLength() > total) work->SetLength(total);
            // copied is set only after Close has succeeded, so an error on closing is treated like
            // a failed read or write.
            work->Close();
            copied = true;
        } catch (const FileException& e) {
            CORE_REPORT(CORE_ERROR, "Copy-on-write of %s failed: %s", path.c_str(), e.what());
        }
        source->Abort();
    }
    // Reached after success and failure alike, so Abort has to be harmless on a stream that is
    // already closed. Both streams are then let go before the element is destroyed or reopened.
    work->Abort();
    work.reset();
    source.reset();
    if (!copied) {
        DestroyElementByPath(m_pWork, path);
        return nullptr;
    }
    // Opened anew so that the caller gets a fresh stream over the finished copy, not the one just
    // closed.
    std::unique_ptr<File> stream = OpenStreamByPath(m_pWork, path, 0);
    if (stream) HandOut(ref, STREAMREF_WORK, path);
    return stream;
}

// Left to the callback, which gets the full path: a manager named "Sub" asked for "a" passes
// "Sub\a". The answer is true even when no callback is set.
bool clsStorageManager::DestroyStream(const std::string& name) {
    const clsDocumentStorageAccess& access = Access();
    if (access.destroyStream) access.destroyStream(m_strName.empty() ? name : m_strName + "\\" + name);
    return true;
}

// A ref stores which storage it means and not a pointer, so it survives closing and reopening.
// Call OpenStorages first, or the pointers may be null; an unknown value also gives null.
clsStorage* clsStorageManager::StorageOf(const clsStreamRef& ref) const {
    return ref.where == STREAMREF_WORK ? m_pWork : ref.where == STREAMREF_DOCUMENT ? m_pDocument : nullptr;
}

// Destroying a work stream uncovers a document stream of the same path, which later reads then
// find.
bool clsStorageManager::DestroyRef(const clsStreamRef& ref) {
    if (!OpenStorages()) return false;
    clsStorage* storage = StorageOf(ref);
    return storage && DestroyElementByPath(storage, ref.path);
}

bool clsStorageManager::RenameRef(const clsStreamRef& ref, const std::string& newName) {
    if (!OpenStorages()) return false;
    clsStorage* storage = StorageOf(ref);
    return storage && RenameElementByPath(storage, ref.path, newName.c_str());
}
