// Quick checkpoints and revert: the working state and storage copied into the checkpoint
// storage with the external files packed beside them, and the way back. Members of
// clsCoreDoc; see core/storage/README.md for the decisions.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDOC_FILE_internal.h"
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

// The type name of a storage ("filesystem", "qdf"): its descriptor up to the first ';'.
std::string TypeName(const clsStorage& storage) {
    const std::string_view descriptor = storage.GetTypeDescriptor();
    return std::string(descriptor.substr(0, descriptor.find(';')));
}

// Removes a storage of the type at the path (a folder with everything in it, or a file);
// true when nothing is left there.
bool RemoveStorageAt(const std::string& type, const std::string& path) {
    if (!EntryExists(path)) return true;
    if (std::unique_ptr<clsStorage> storage = NewStorageOfType(type.c_str())) {
        if (storage->Open(path, 0)) storage->Destroy();
    }
    if (EntryExists(path)) platform::sys::removeFile(path);
    return !EntryExists(path);
}

// Removes a folder of plain files and the folder; true when nothing is left.
bool RemoveFileFolder(const std::string& folder) {
    std::vector<platform::sys::FolderEntry> entries;
    if (platform::sys::listFolder(folder, entries) == 0)
        for (const platform::sys::FolderEntry& entry : entries) platform::sys::removeFile(folder + "/" + entry.name);
    platform::sys::removeFolder(folder);
    return !EntryExists(folder);
}

// Puts a marker back as it was before an operation that failed.
void RestoreMarker(const std::string& path, bool existed) {
    if (existed) MakeMarker(path);
    else platform::sys::removeFile(path);
}

}  // namespace

// ---- Taking a checkpoint ----

bool clsCoreDoc::CheckpointState(const char* externalFiles) {
    clsStorage* doc = m_pDocumentStorage.get();
    clsStorage* work = m_pWorkStorage.get();
    clsStorage* checkpoint = m_pCheckpointStorage.get();
    if (!doc || !doc->IsOpen()) return false;
    if (!work && !checkpoint) return UpdateDocument(externalFiles, true);
    if (!work || !work->IsOpen() || !checkpoint || checkpoint->IsOpen()) return false;
    const std::string list = WithStateSymbol(externalFiles ? externalFiles : "", m_strIniFileName);

    Probe("checkpoint open");
    if (!checkpoint->Open(m_strCheckpointStoragePath, STG_OPEN_CREATE)) {
        CORE_REPORT(CORE_ERROR, "Couldn't create checkpoint storage");
        CORE_REPORT(CORE_ERROR, "Failure while checkpointing");
        return false;
    }
    // The state is saved before the checkpoint is marked, so that whatever stops the
    // checkpoint there is always a working state or a checkpoint to offer. Without its
    // marker a checkpoint cut short would be offered: nothing is changed then.
    Probe("checkpoint save state");
    bool ok = WriteState();
    const std::string marker = StatePath(MARKER_CHECKPOINT);
    if (ok) {
        Probe("checkpoint marker");
        ok = MakeMarker(marker);
    }
    if (ok) {
        for (const char* packing : {"External", "ExtFiles"}) {
            Probe(std::string("checkpoint destroy ") + packing);
            checkpoint->DestroyElement(packing);
        }
        // Folder storages know what changed since the last checkpoint: the rest is there.
        // The flags are cleared as each stream is copied, so only a checkpoint that holds it
        // at once may take that: a single file holds nothing until its commit, and a stop
        // before it would leave the older bytes passed over for good.
        const bool changeFlags = work->SupportsFeature(STG_FEATURE_CHANGE_FLAGS) &&
                                 checkpoint->SupportsFeature(STG_FEATURE_CHANGE_FLAGS);
        const std::uint16_t mode = changeFlags ? STG_COPY_SKIP_UNCHANGED_CLEAR : std::uint16_t{0};
        Probe("checkpoint copy");
        ok = work->CopyStorage("*", checkpoint, mode);
    }
    if (ok) {
        Probe("checkpoint pack");
        ok = PackFiles(checkpoint, list.c_str(), nullptr, nullptr);
    }
    // A single file holds the checkpoint only once it is committed: the marker goes after.
    Probe("checkpoint close");
    ok = CloseCommitted(checkpoint) && ok;
    if (ok) {
        Probe("checkpoint remove marker");
        ok = platform::sys::removeFile(marker) == 0;
    }
    if (!ok) {
        CORE_REPORT(CORE_ERROR, "Failure while checkpointing");
        return false;
    }
    // Only now that the checkpoint is offered does the working state stop being offered.
    Probe("checkpoint destroy state");
    if (work->GetElementInfo("DocState", nullptr) && !work->DestroyElement("DocState"))
        CORE_REPORT(CORE_ERROR, "failed to destroy Document State in working stg");
    return true;
}

// ---- Questions ----

bool clsCoreDoc::IsCheckpointRestorable() {
    clsStorage* checkpoint = m_pCheckpointStorage.get();
    if (!m_pWorkStorage || !checkpoint || checkpoint->IsOpen()) return false;
    if (!checkpoint->Open(m_strCheckpointStoragePath, STG_OPEN_READONLY)) return false;
    const bool complete = checkpoint->GetElementInfo("Document", nullptr) &&
                          checkpoint->GetElementInfo("DocState", nullptr) &&
                          (checkpoint->GetElementInfo("ExtFiles", nullptr) ||
                           checkpoint->GetElementInfo("External", nullptr));
    CloseCommitted(checkpoint);
    if (!complete) return false;
    if (EntryExists(StatePath(MARKER_CHECKPOINT))) {
        platform::sys::debugOutput("checkpoint state may be invalid - ignoring\n");
        return false;
    }
    // An update under way is finished by the next open and empties the checkpoint then.
    return !EntryExists(StatePath(UPDATE_MARKER));
}

std::string clsCoreDoc::GetCheckpointDocument() {
    if (!IsCheckpointRestorable()) return {};
    clsStorage* checkpoint = m_pCheckpointStorage.get();
    if (!checkpoint->Open(m_strCheckpointStoragePath, STG_OPEN_READONLY)) return {};
    std::string name;
    if (std::unique_ptr<File> stream = checkpoint->OpenStream("Document", STG_OPEN_READONLY, STG_NO_SIZE_HINT))
        if (!ReadDocumentName(*stream, name)) name.clear();
    CloseCommitted(checkpoint);
    return name;
}

// ---- Reverting ----

bool clsCoreDoc::UnpackFilesInto(clsStorage* source, const std::string& folder) {
    // The unpacking writes into the state folder; for the revert that is a private one.
    struct Redirect {
        std::string& slot;
        std::string saved;
        ~Redirect() { slot = std::move(saved); }
    } redirect{m_strStateFolder, std::exchange(m_strStateFolder, folder + "/")};
    return UnpackFiles(source, nullptr, nullptr);
}

bool clsCoreDoc::RevertDocument() {
    clsStorage* doc = m_pDocumentStorage.get();
    clsStorage* work = m_pWorkStorage.get();
    clsStorage* checkpoint = m_pCheckpointStorage.get();
    if (!doc || doc->IsOpen() || !work || (checkpoint && checkpoint->IsOpen())) return false;
    if (OpenWorkStorage() != 0) return false;
    if (!IsCheckpointRestorable()) {
        CORE_REPORT(CORE_ERROR, "Asked to revert to invalid checkpoint - ignored.");
        return false;
    }
    Probe("revert open checkpoint");
    if (!checkpoint->Open(m_strCheckpointStoragePath, STG_OPEN_READONLY)) {
        CORE_REPORT(CORE_ERROR, "Couldn't open checkpoint storage");
        return false;
    }

    // The reverted working storage and the unpacked files are made beside the working
    // state, which stays as it is until everything is ready.
    const std::string type = TypeName(*work);
    const std::string revertPath = StatePath(REVERT_STORAGE);
    const std::string oldPath = StatePath(REVERT_OLD_STORAGE);
    const std::string filesFolder = StatePath(REVERT_FILES);
    const std::string backupFolder = StatePath(REVERT_BACKUP);
    auto cleanUp = [&] {
        RemoveStorageAt(type, revertPath);
        RemoveFileFolder(filesFolder);
        RemoveFileFolder(backupFolder);
    };
    Probe("revert prepare");
    cleanUp();
    std::unique_ptr<clsStorage> reverted = MakeStorage(type.c_str());
    bool ok = reverted && RemoveStorageAt(type, oldPath) && platform::sys::makeFolder(filesFolder) == 0 &&
              platform::sys::makeFolder(backupFolder) == 0 && reverted->Open(revertPath, STG_OPEN_CREATE);
    if (ok) {
        Probe("revert unpack");
        ok = UnpackFilesInto(checkpoint, filesFolder);
    }
    for (const std::string& name : ok ? ElementNames(checkpoint) : std::vector<std::string>{}) {
        if (IsPacking(name)) continue;
        Probe("revert copy " + name);
        if (!checkpoint->CopyElement(name.c_str(), reverted.get(), 0, nullptr)) {
            ok = false;
            break;
        }
    }
    CloseCommitted(checkpoint);
    if (reverted) ok = CloseCommitted(reverted.get()) && ok;
    std::vector<platform::sys::FolderEntry> files;
    if (ok) ok = platform::sys::listFolder(filesFolder, files) == 0;
    // An unpacked file never replaces what the revert itself works with, nor a folder.
    for (const platform::sys::FolderEntry& file : ok ? files : std::vector<platform::sys::FolderEntry>{}) {
        const std::string target = StatePath(file.name.c_str());
        platform::sys::EntryStatus status;
        bool refused = file.isDirectory || (platform::sys::entryStatus(target, status) == 0 && status.isDirectory);
        for (const std::string& own : {m_strWorkStoragePath, m_strCheckpointStoragePath, revertPath, oldPath,
                                       filesFolder, backupFolder, StatePath(MARKER_STATE),
                                       StatePath(MARKER_CHECKPOINT), StatePath(UPDATE_MARKER)})
            refused = refused || platform::sys::equalsNoCase(target, own);
        if (refused) {
            CORE_REPORT(CORE_ERROR, "Could not unpack %s", file.name.c_str());
            ok = false;
            break;
        }
    }
    if (!ok) {
        cleanUp();
        return false;
    }

    // The swap: a crash in it leaves both markers, so that neither the working state nor
    // the checkpoint is offered half taken; a failure puts everything back.
    const std::string stateMarker = StatePath(MARKER_STATE);
    const std::string checkpointMarker = StatePath(MARKER_CHECKPOINT);
    const bool hadStateMarker = EntryExists(stateMarker);
    const bool hadCheckpointMarker = EntryExists(checkpointMarker);
    Probe("revert markers");
    ok = MakeMarker(stateMarker) && MakeMarker(checkpointMarker);

    struct Moved {
        std::string name;
        bool backedUp;
    };
    std::vector<Moved> moved;
    for (const platform::sys::FolderEntry& file : ok ? files : std::vector<platform::sys::FolderEntry>{}) {
        const std::string target = StatePath(file.name.c_str());
        const bool backUp = EntryExists(target);
        Probe("revert move " + file.name);
        if (backUp && platform::sys::moveFile(target, backupFolder + "/" + file.name) != 0) {
            ok = false;
            break;
        }
        if (platform::sys::moveFile(filesFolder + "/" + file.name, target) != 0) {
            if (backUp) platform::sys::moveFile(backupFolder + "/" + file.name, target);
            ok = false;
            break;
        }
        moved.push_back({file.name, backUp});
    }

    bool workMoved = false;
    bool revertedIn = false;
    if (ok) {
        Probe("revert close working storage");
        ok = CloseCommitted(work);
    }
    const std::string workPath = platform::sys::findPath(platform::sys::fromText(m_strWorkStoragePath)).string();
    if (ok) {
        Probe("revert move working storage");
        workMoved = platform::sys::renameNoReplace(workPath, oldPath) == 0;
        ok = workMoved;
    }
    if (ok) {
        Probe("revert move reverted storage");
        revertedIn = platform::sys::renameNoReplace(revertPath, workPath) == 0;
        ok = revertedIn;
    }
    if (ok) {
        Probe("revert reopen");
        ok = work->Open(m_strWorkStoragePath, 0);
    }
    if (!ok) {
        CloseCommitted(work);
        if (revertedIn) platform::sys::renameNoReplace(workPath, revertPath);
        if (workMoved) platform::sys::renameNoReplace(oldPath, workPath);
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            const std::string target = StatePath(it->name.c_str());
            if (it->backedUp) platform::sys::moveFile(backupFolder + "/" + it->name, target);
            else platform::sys::removeFile(target);
        }
        OpenWorkStorage();
        RestoreMarker(stateMarker, hadStateMarker);
        RestoreMarker(checkpointMarker, hadCheckpointMarker);
        cleanUp();
        return false;
    }
    Probe("revert remove markers");
    platform::sys::removeFile(stateMarker);
    platform::sys::removeFile(checkpointMarker);
    Probe("revert clean up");
    RemoveStorageAt(type, oldPath);
    cleanUp();
    return true;
}
