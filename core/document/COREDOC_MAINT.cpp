// Compaction, storage conversion, moving and deleting documents. Members of clsCoreDoc; see
// core/storage/README.md for the decisions. None of them changes the storage a document is
// read from until its replacement is complete on disk.
#include "core/storage/CDMAINT.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDOC_FILE_internal.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

using platform::sys::File;
using platform::sys::FileException;
using namespace cdfile;

namespace {


void ForwardProgress(std::int32_t code, void* data, void*, void* listener, bool*) {
    static_cast<clsCoreDoc*>(listener)->Notify(code, data);
}

// The path as it is on disk: either separator, any case of an existing name.
std::string OnDisk(const std::string& path) {
    return platform::sys::findPath(platform::sys::fromText(path)).string();
}

// Lets a storage go of a progress object on every way out, an exception included.
class ProgressAttached {
public:
    ProgressAttached(clsStorage* storage, clsStorageProgress* progress) : m_pStorage(storage) {
        if (m_pStorage) m_pStorage->SetProgress(progress);
    }
    ~ProgressAttached() {
        if (m_pStorage) m_pStorage->SetProgress(nullptr);
    }
    ProgressAttached(const ProgressAttached&) = delete;
    ProgressAttached& operator=(const ProgressAttached&) = delete;

private:
    clsStorage* m_pStorage;
};

// Removes the storage (or stray file) at the path; true when nothing is left there.
bool RemoveStorageAt(const std::string& path) {
    platform::sys::EntryStatus st;
    if (!EntryExists(path, &st)) return true;
    if (const char* type = DetectStorageType(path)) {
        if (std::unique_ptr<clsStorage> storage = NewStorageOfType(type); storage && storage->Open(path, 0)) {
            storage->m_bCommitOnClose = false;
            if (storage->Destroy()) return true;
        }
    }
    return !st.isDirectory && platform::sys::removeFile(path) == 0;
}

// Removes a storage this operation made and no longer wants, open or not.
void Discard(std::unique_ptr<clsStorage>& storage, const std::string& path) {
    if (storage && storage->IsOpen()) CloseUncommitted(storage.get());
    storage.reset();
    RemoveStorageAt(path);
}

// True when the two paths name one entry on disk.
bool SameEntry(const std::string& a, const std::string& b) {
    platform::sys::EntryStatus sa, sb;
    return EntryExists(a, &sa) && EntryExists(b, &sb) && sa.device == sb.device && sa.inode == sb.inode;
}

}  // namespace

// ---- Compaction ----

bool clsCoreDoc::CompactDocument(const char* externalFiles) {
    clsStorage* doc = m_pDocumentStorage.get();
    clsStorage* work = m_pWorkStorage.get();
    if (m_bReadOnly || !doc || !doc->IsOpen()) return false;
    if (work && !work->IsOpen()) return false;
    if (m_pCheckpointStorage && m_pCheckpointStorage->IsOpen()) return false;

    const std::string type = GetConfigString("General", "DocumentStorageType", "filesystem", m_strIniFileName.c_str());
    std::unique_ptr<clsStorage> fresh = MakeStorage(type.c_str());
    if (!fresh) {
        CORE_REPORT(CORE_ERROR, "Unknown storage type specified...");
        return false;
    }
    const std::string newPath = OnDisk(StatePath(COMPACT_NEW_NAME));
    const std::string oldPath = OnDisk(StatePath(COMPACT_OLD_NAME));
    const std::string docPath = OnDisk(m_strDocumentFileName);

    // An old document left by a compaction that stopped is removed when it is this document's
    // own file under a second name, or when the swap was over (no new storage is left); one
    // left between the two renames of a swap may be the only copy of a document, and stays.
    if (EntryExists(oldPath)) {
        const bool removed = SameEntry(oldPath, docPath) ? platform::sys::removeFile(oldPath) == 0
                                                         : !EntryExists(newPath) && RemoveStorageAt(oldPath);
        if (!removed) {
            CORE_REPORT(CORE_ERROR, "Cannot compact: '%s' is in the way", oldPath.c_str());
            return false;
        }
    }
    Probe("new storage");
    if (!RemoveStorageAt(newPath)) {
        CORE_REPORT(CORE_ERROR, "Couldn't empty Checkpoint compound file");
        return false;
    }
    if (!fresh->Open(newPath, STG_OPEN_CREATE)) {
        CORE_REPORT(CORE_ERROR, "Couldn't create Checkpoint compound file");
        return false;
    }
    auto fail = [&] {
        Discard(fresh, newPath);
        return false;
    };

    Probe("save state");
    if (!WriteState()) return fail();
    const std::string list = WithStateSymbol(externalFiles ? externalFiles : "", m_strIniFileName);

    // The document as it was last saved, the working elements over it (the working state and
    // every stream changed since), the external files packed afresh, and what was deleted
    // since taken out: what an update would make of it, written only into the new storage.
    clsStorageProgress progress;
    progress.AddHandler(this, ForwardProgress);
    while (progress.GetStage() < 2) {
        const bool counting = progress.IsCounting();
        {
            ProgressAttached attached(doc, &progress);
            for (const std::string& name : ElementNames(doc)) {
                if (IsPacking(name)) continue;
                if (!counting) Probe("copy document " + name);
                if (!doc->CopyElement(name.c_str(), fresh.get(), 0, nullptr)) {
                    CORE_REPORT(CORE_ERROR, "Doc->NewChk failed");
                    return fail();
                }
            }
        }
        if (work) {
            ProgressAttached attached(work, &progress);
            for (const std::string& name : ElementNames(work)) {
                if (platform::sys::equalsNoCase(name, "Document") || platform::sys::equalsNoCase(name, "DelList") ||
                    IsPacking(name))
                    continue;
                if (!counting) Probe("copy working " + name);
                if (!work->CopyElement(name.c_str(), fresh.get(), 0, nullptr)) {
                    CORE_REPORT(CORE_ERROR, "Work->NewChk failed");
                    return fail();
                }
            }
        }
        if (!PackFiles(fresh.get(), list.c_str(), &progress, nullptr)) {
            CORE_REPORT(CORE_ERROR, "Ext->NewChk Failed");
            return fail();
        }
        if (!counting) {
            Probe("purge deleted streams");
            PurgeDeletedStreams(fresh.get(), false);
        }
        progress.NextStage();
    }
    progress.RemoveHandler(this);

    Probe("commit compacted");
    if (!CloseCommitted(fresh.get())) return fail();

    // The swap. The old document is closed without committing: the compacted file holds
    // what it had beyond its last commit.
    Probe("close document");
    doc->NotifyClosing();
    const bool commitOnClose = doc->m_bCommitOnClose;
    CloseUncommitted(doc);
    auto reopenOld = [&] {
        if (OpenDocumentStorage(m_strDocumentFileName.c_str(), true) != 0)
            CORE_REPORT(CORE_ERROR, "Unable to reopen document '%s'", m_strDocumentFileName.c_str());
        doc->m_bCommitOnClose = commitOnClose;
    };
    platform::sys::EntryStatus docStatus;
    const bool isFile = EntryExists(docPath, &docStatus) && !docStatus.isDirectory && !docStatus.isLink;
    Probe("keep old document");
    if (isFile && platform::sys::makeHardLink(docPath, oldPath) == 0) {
        // A single file is replaced in one step; the old one stays reachable under the
        // second name until the compacted one has opened.
        Probe("replace document");
        if (platform::sys::moveFile(newPath, docPath) != 0) {
            platform::sys::removeFile(oldPath);
            reopenOld();
            return fail();
        }
    } else {
        Probe("swap");
        if (platform::sys::renameNoReplace(docPath, oldPath) != 0) {
            reopenOld();
            return fail();
        }
        if (platform::sys::renameNoReplace(newPath, docPath) != 0) {
            platform::sys::renameNoReplace(oldPath, docPath);
            reopenOld();
            return fail();
        }
    }
    Probe("reopen");
    if (OpenDocumentStorage(m_strDocumentFileName.c_str(), false) != 0) {
        CORE_REPORT(CORE_ERROR, "Unable to open compacted document.");
        // Both back: the compacted file to its temporary name, the old document to its own.
        platform::sys::renameNoReplace(docPath, newPath);
        platform::sys::renameNoReplace(oldPath, docPath);
        reopenOld();
        return false;
    }
    doc->m_bCommitOnClose = commitOnClose;

    bool ok = true;
    if (work) {
        Probe("notify closing");
        work->NotifyClosing();
        for (const std::string& name : ElementNames(work)) {
            if (platform::sys::equalsNoCase(name, "Document")) continue;
            Probe("empty " + name);
            if (!work->DestroyElement(name.c_str())) ok = false;
        }
    }
    Probe("remove old document");
    if (!RemoveStorageAt(oldPath)) {
        CORE_REPORT(CORE_ERROR, "Could not remove '%s'", oldPath.c_str());
        ok = false;
    }
    return ok;
}

// ---- Storage types and conversion ----

std::int32_t clsCoreDoc::CheckStorageType(const char* path, const char* key) {
    const std::string configured = GetConfigString("General", key ? key : "", "filesystem", m_strIniFileName.c_str());
    const char* found = path && *path ? DetectStorageType(OnDisk(path)) : nullptr;
    const std::string detected = found ? found : "";
    if (detected.empty()) return 2;
    if (platform::sys::equalsNoCase(detected, "unknown")) return -1;
    if (platform::sys::equalsNoCase(detected, "none") || platform::sys::equalsNoCase(configured, "none")) return 0;
    return platform::sys::equalsNoCase(detected, configured) ? 0 : 1;
}

std::int32_t clsCoreDoc::IsStorageConversionRequired(const char* path) {
    if (path && *path) return CheckStorageType(path, "DocumentStorageType");
    const std::int32_t checkpoint = CheckStorageType(m_strCheckpointStoragePath.c_str(), "CheckpointStorageType");
    if (checkpoint != 0 && checkpoint != 2) return checkpoint;
    return CheckStorageType(m_strWorkStoragePath.c_str(), "WorkStorageType");
}

bool clsCoreDoc::ConvertStorage(const char* path) {
    auto one = [this](const std::string& target, const char* key) {
        const std::int32_t check = CheckStorageType(target.c_str(), key);
        if (check != 1) return check != -1;
        const std::string type = GetConfigString("General", key, "filesystem", m_strIniFileName.c_str());
        return ConvertStorageTo(target.c_str(), type.c_str());
    };
    if (path && *path) return one(path, "DocumentStorageType");
    const bool checkpoint = one(m_strCheckpointStoragePath, "CheckpointStorageType");
    const bool working = one(m_strWorkStoragePath, "WorkStorageType");
    return checkpoint && working;
}

bool clsCoreDoc::ConvertStorageTo(const char* path, const char* type) {
    if (!path || !*path || !type) return false;
    const std::string source = OnDisk(path);
    // A storage the document has open is not replaced under it.
    for (const auto& [storage, at] : {std::pair{m_pDocumentStorage.get(), m_strDocumentFileName},
                                      std::pair{m_pWorkStorage.get(), m_strWorkStoragePath},
                                      std::pair{m_pCheckpointStorage.get(), m_strCheckpointStoragePath}}) {
        if (storage && storage->IsOpen() && !at.empty() && SameEntry(OnDisk(at), source)) {
            CORE_REPORT(CORE_ERROR, "Storage '%s' is in use and cannot be converted", path);
            return false;
        }
    }
    std::unique_ptr<clsStorage> from = OpenStorageOfType(source, STG_OPEN_READONLY, nullptr);
    if (!from) return false;
    const std::filesystem::path folder = std::filesystem::path(source).parent_path();
    const std::string copyPath = (folder / CONVERT_NEW_NAME).string();
    const std::string originalPath = (folder / CONVERT_OLD_NAME).string();
    // A source left by a conversion that stopped after its swap (no copy is left) is stale;
    // one left between the two renames may be the only copy of a storage, and stays.
    if (EntryExists(originalPath) && (EntryExists(copyPath) || !RemoveStorageAt(originalPath))) {
        CORE_REPORT(CORE_ERROR, "Cannot convert: '%s' is in the way", originalPath.c_str());
        from->Close(0);
        return false;
    }
    Probe("new storage");
    std::unique_ptr<clsStorage> copy = MakeStorage(type);
    if (!copy || !RemoveStorageAt(copyPath) || !copy->Open(copyPath, STG_OPEN_CREATE)) {
        from->Close(0);
        return false;
    }

    bool ok = true;
    clsStorageProgress progress;
    progress.AddHandler(this, ForwardProgress);
    while (progress.GetStage() < 2) {
        ProgressAttached attached(from.get(), &progress);
        const bool counting = progress.IsCounting();
        for (const std::string& name : ElementNames(from.get())) {
            if (!ok) break;
            if (!counting) Probe("convert " + name);
            ok = from->CopyElement(name.c_str(), copy.get(), 0, nullptr);
        }
        progress.NextStage();
    }
    progress.RemoveHandler(this);
    from->Close(0);
    from.reset();
    if (ok) {
        Probe("commit converted");
        ok = CloseCommitted(copy.get());
    }
    if (!ok) {
        CORE_REPORT(CORE_ERROR, "Storage Conversion Failed");
        Discard(copy, copyPath);
        return false;
    }
    copy.reset();

    Probe("swap");
    if (platform::sys::renameNoReplace(source, originalPath) != 0) {
        RemoveStorageAt(copyPath);
        return false;
    }
    if (platform::sys::renameNoReplace(copyPath, source) != 0) {
        platform::sys::renameNoReplace(originalPath, source);
        RemoveStorageAt(copyPath);
        return false;
    }
    Probe("remove original");
    if (!RemoveStorageAt(originalPath)) {
        CORE_REPORT(CORE_ERROR, "Could not remove '%s'", originalPath.c_str());
        return false;
    }
    return true;
}

// ---- Moving and copying ----

bool clsCoreDoc::MoveDocument(const char* newFileName, bool copy) {
    clsStorage* doc = m_pDocumentStorage.get();
    if (!newFileName || !*newFileName || !doc || !doc->IsOpen()) return false;
    if (!copy && m_bReadOnly) return false;
    const std::string target = OnDisk(newFileName);
    // Nothing at the new name is replaced: no document, no file, not even a dangling link.
    if (EntryExists(target)) return false;
    std::string type = doc->GetTypeDescriptor();
    type = type.substr(0, type.find(';'));

    Probe("new storage");
    std::unique_ptr<clsStorage> moved = MakeStorage(type.c_str());
    if (!moved || !moved->Open(target, STG_OPEN_CREATE)) return false;
    // Everything is copied before anything leaves the old document.
    bool ok = true;
    for (const std::string& name : ElementNames(doc)) {
        Probe("copy " + name);
        if (!doc->CopyElement(name.c_str(), moved.get(), 0, nullptr)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        Probe("commit copy");
        ok = CloseCommitted(moved.get());
    }
    if (!ok) {
        Discard(moved, target);
        return false;
    }
    moved.reset();

    Probe("close document");
    doc->NotifyClosing();
    const bool commitOnClose = doc->m_bCommitOnClose;
    CloseUncommitted(doc);
    Probe("reopen");
    if (OpenDocumentStorage(newFileName, false) != 0) {
        RemoveStorageAt(target);
        if (OpenDocumentStorage(m_strDocumentFileName.c_str(), true) != 0)
            CORE_REPORT(CORE_ERROR, "MoveDocument failed - can't reopen old document!!!");
        doc->m_bCommitOnClose = commitOnClose;
        return false;
    }
    doc->m_bCommitOnClose = commitOnClose;
    const std::string oldName = std::exchange(m_strDocumentFileName, newFileName);
    if (clsStorage* work = m_pWorkStorage.get(); work && work->IsOpen()) {
        Probe("document name");
        if (!WriteStreamBytes(work, "Document", DocumentNameBytes(m_strDocumentFileName), STG_NO_SIZE_HINT))
            CORE_REPORT(CORE_ERROR, "Unable to write document name stream");
    }
    if (!copy) {
        // The old file or folder stays, emptied.
        Probe("empty old document");
        if (std::unique_ptr<clsStorage> old = OpenStorageOfType(OnDisk(oldName), 0, type.c_str())) {
            if (!old->DestroyElement("*") || !CloseCommitted(old.get()))
                CORE_REPORT(CORE_WARNING, "The old document '%s' could not be emptied", oldName.c_str());
        }
    }
    return true;
}

// ---- Deleting ----

bool clsCoreDoc::DeleteDocument(const char* fileName) {
    if (!fileName || !*fileName) return false;
    const std::string path = OnDisk(fileName);
    platform::sys::EntryStatus st;
    if (!EntryExists(path, &st)) return false;
    if (st.isLink || !st.isDirectory) return platform::sys::removeFile(path) == 0;
    // A folder goes only when it is a folder document.
    std::unique_ptr<clsStorage> folder = OpenStorageOfType(path, 0, "filesystem");
    if (!folder) return false;
    std::string header;
    if (std::unique_ptr<File> version = folder->OpenStream("Version", STG_OPEN_READONLY, STG_NO_SIZE_HINT)) {
        try {
            header.assign(DOCFILE_HEADER.size(), '\0');
            header.resize(version->Read(header.data(), static_cast<std::uint32_t>(header.size())));
        } catch (const FileException&) {
            header.clear();
        }
    }
    if (header != DOCFILE_HEADER) {
        folder->Close(0);
        CORE_REPORT(CORE_ERROR, "'%s' is no document and was not deleted", fileName);
        return false;
    }
    return folder->Destroy();
}
