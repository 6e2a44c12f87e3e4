// The document file: creating, opening and updating it, the deleted-streams list, packing
// and unpacking external files, and the data sources connected to the document. Members of
// clsCoreDoc; see core/storage/README.md for the decisions.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDOC_FILE_internal.h"
#include "core/storage/CDFILE.h"
#include "core/objects/AREA.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DSREG.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/STRUTIL.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/bytes.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

using platform::sys::File;
using platform::sys::FileException;
using namespace cdfile;

namespace {

// Carries a document between its file and the state folder, where the working storage holds the
// elements being changed. Opening finishes an update that was cut short, unpacks external files,
// copies the state into the working storage and closes the file again. Updating goes the other
// way: state is written, a marker is laid down, elements and external files are copied into the
// document, the document is committed, and the copied elements leave the working storage. Whether
// a close keeps its changes hangs on m_bCommitOnClose. Data sources are listed in m_Connected, and
// m_WaitingDatasources owns those not yet connected.
constexpr std::int32_t OPEN_FAILED = -49;

template <typename... Args>
void Trace(const char* format, Args... args) {
    if (!(CoreTraceFlags & TRACE_STORAGE)) return;
    // With no further arguments the text itself goes through %s, so a percent sign in it is not
    // read as a format.
    if constexpr (sizeof...(Args) == 0)
        CORE_REPORT(CORE_NOTE, "%s", format);
    else
        CORE_REPORT(CORE_NOTE, format, args...);
}

// ---- Small files of the state folder ----

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    File file;
    if (!file.Open(path, File::modeCreate | File::modeWrite)) return false;
    try {
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.Close();
    } catch (const FileException&) {
        file.Abort();
        return false;
    }
    return true;
}

// Up to max bytes of the file; false when it does not open or fails.
bool ReadFilePrefix(const std::string& path, std::string& out, std::uint32_t max) {
    File file;
    if (!file.Open(path, File::modeRead)) return false;
    try {
        // The buffer is made max bytes long and then cut to what was read, so a file shorter than
        // max is a success with a shorter text. Callers that need a full length, as the signature
        // check does, compare sizes themselves.
        out.assign(max, '\0');
        out.resize(file.Read(out.data(), max));
    } catch (const FileException&) {
        return false;
    }
    return true;
}

// ---- Streams ----

bool ReadStreamPrefix(clsStorage* storage, const char* name, std::string& out, std::uint32_t max) {
    std::unique_ptr<File> stream = storage->OpenStream(name, STG_OPEN_READONLY, STG_NO_SIZE_HINT);
    if (!stream) return false;
    try {
        out.assign(max, '\0');
        out.resize(stream->Read(out.data(), max));
    } catch (const FileException&) {
        return false;
    }
    return true;
}

std::int16_t ReadI16(File& file, bool* ok) {
    // A short read gives 0 and clears ok. The end mark of the deleted-streams list is also 0, so a
    // caller tells a cut list from a finished one by ok, not by the value.
    std::uint8_t b[2];
    *ok = file.Read(b, 2) == 2;
    return *ok ? static_cast<std::int16_t>(platform::sys::getLE16(b)) : 0;
}

void WriteI16(File& file, std::int16_t value) {
    std::uint8_t b[2];
    platform::sys::putLE16(b, static_cast<std::uint16_t>(value));
    file.Write(b, 2);
}

// Names that RunUpdateSteps neither copies into the document nor destroys in the working storage
// afterwards.
bool KeptByUpdate(const std::string& name) {
    return platform::sys::equalsNoCase(name, "Document") || platform::sys::equalsNoCase(name, "DelStrm");
}

// The entries of a file list up to the first empty one.
std::vector<std::string> PackingList(const std::string& list) {
    // "a;b;;c" gives a and b: the second ';' in a row makes an empty entry and ends the list, and
    // a leading ';' gives no entries. A single ';' at the very end has no effect.
    std::vector<std::string> entries;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        if (end == at) break;
        entries.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

// The entries of an unpacking list: an empty entry between two ';' selects every name.
bool SelectedForUnpacking(const std::string& list, const std::string& name) {
    // An entry matches as a prefix, without regard to case: "map" selects both MAP.DAT and
    // MAP2.DAT. An entry of length 0 is a prefix of any name, which is how "a;;b" selects the lot.
    // A ';' at the very end adds no empty entry, and an empty list selects nothing.
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::size_t n = end - at;
        if (n <= name.size() && platform::sys::equalsNoCase(std::string_view(name).substr(0, n),
                                                              std::string_view(list).substr(at, n)))
            return true;
        at = end + 1;
    }
    return false;
}

// The update marker: u32 length and the file name, u32 length and the file list.
std::string MarkerBytes(const std::string& fileName, const std::string& list) {
    // For the name "AB" and the list "x;y" this gives 4 + 2 + 4 + 3 = 13 bytes. The lengths come
    // first, so neither text needs an end mark or an escape.
    std::string out(4, '\0');
    platform::sys::putLE32(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::uint32_t>(fileName.size()));
    out += fileName;
    std::string n(4, '\0');
    platform::sys::putLE32(reinterpret_cast<std::uint8_t*>(n.data()), static_cast<std::uint32_t>(list.size()));
    return out + n + list;
}

bool ParseMarker(const std::string& bytes, std::string& fileName, std::string& list) {
    auto take = [&](std::size_t& at, std::string& out) {
        // Since at never passes bytes.size(), the subtraction cannot wrap, and a length larger
        // than what is left is refused before substr.
        if (bytes.size() - at < 4) return false;
        std::uint32_t n = platform::sys::getLE32(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
        at += 4;
        if (bytes.size() - at < n) return false;
        out = bytes.substr(at, n);
        at += n;
        return true;
    };
    std::size_t at = 0;
    // Both texts must use up the bytes exactly, so a marker cut short or followed by stray bytes
    // counts as damaged. The list may be empty, the file name may not.
    return take(at, fileName) && take(at, list) && at == bytes.size() && !fileName.empty();
}

// Writes the bytes that come from a reader into a new file of the state folder, which
// replaces the target only when every byte arrived. Nothing is written through a symbolic
// link: the temporary file is opened without following one, and the rename replaces a link
// at the target rather than what it names; a target that is a link is refused all the same.
class UnpackTarget {
public:
    explicit UnpackTarget(std::string path) : m_strPath(std::move(path)), m_strTemp(m_strPath + ".unpack.tmp") {}
    ~UnpackTarget() {
        // Leaving without a successful Commit, by return or by exception, drops the temporary file
        // and leaves the target as it was. An open file is aborted first, so that the removal acts
        // on a file no longer in use here.
        if (m_File.m_hFile != File::hFileNull) m_File.Abort();
        if (!m_bDone) platform::sys::removeFile(m_strTemp);
    }
    bool Begin() {
        if (IsLink(m_strPath)) return false;
        return m_File.Open(m_strTemp, File::modeCreate | File::modeWrite | File::modeNoFollow);
    }
    File& Out() { return m_File; }
    bool Commit() {
        try {
            m_File.Close();
        } catch (const FileException&) {
            return false;
        }
        // The target is looked at again because the entry may have changed while the bytes were
        // written. m_bDone becomes true only by a rename that worked, so otherwise the destructor
        // removes the temporary file.
        if (IsLink(m_strPath)) return false;
        m_bDone = platform::sys::moveFile(m_strTemp, m_strPath) == 0;
        return m_bDone;
    }

private:
    static bool IsLink(const std::string& path) {
        platform::sys::EntryStatus status;
        return platform::sys::entryStatus(path, status) == 0 && status.isLink;
    }
    std::string m_strPath;
    std::string m_strTemp;
    File m_File;
    bool m_bDone = false;
};

void ReportNotUnpacked(const std::string& packedName) {
    CORE_REPORT(CORE_ERROR, "Could not unpack %s", packedName.substr(0, 100).c_str());
}

// The listener arrives as a plain pointer and is cast back, so AddHandler must be given a
// clsCoreDoc itself, as RunUpdateSteps does with this.
void ForwardProgress(std::int32_t code, void* data, void*, void* listener, bool*) {
    static_cast<clsCoreDoc*>(listener)->Notify(code, data);
}

// The storage manager destroys content streams through the current document.
const bool g_DestroyerInstalled = [] {
    clsDocumentStorageAccess access;
    access.getStorages = GetDocumentStorages;
    access.destroyStream = [](const std::string& path) {
        // The current document is asked for at the time of the call, not at installation, so the
        // hook follows a change of document and does nothing while there is none.
        if (clsCoreDoc* doc = GetCurrentDoc()) doc->DeleteStream(path.c_str());
    };
    SetDocumentStorageAccess(std::move(access));
    return true;
}();

}  // namespace

// ---- Shared by the units of the document file ----

namespace cdfile {

bool Exists(const std::string& path) {
    platform::sys::FileStatus status;
    return platform::sys::fileStatus(path, status) == 0;
}

bool EntryExists(const std::string& path, platform::sys::EntryStatus* status) {
    // The status is handed out even when the entry is missing, so a caller must go by the return
    // value before reading it.
    platform::sys::EntryStatus st;
    const bool there = platform::sys::entryStatus(path, st) == 0;
    if (status) *status = st;
    return there;
}

bool MakeMarker(const std::string& path) {
    File file;
    if (!file.Open(path, File::modeCreate | File::modeWrite)) return false;
    try {
        file.Close();
    } catch (const FileException&) {
        file.Abort();
        return false;
    }
    return true;
}

bool CloseCommitted(clsStorage* storage) {
    // Nothing to close counts as success. The function does not touch m_bCommitOnClose, so whether
    // the changes are kept was settled by whoever set that flag earlier.
    if (!storage || !storage->IsOpen()) return true;
    try {
        storage->Close(0);
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "%s", e.what());
        return false;
    }
    return true;
}

void CloseUncommitted(clsStorage* storage) {
    if (!storage || !storage->IsOpen()) return;
    // The flag stays false on the storage object after the close. OpenDocument sets it anew after
    // opening, and RunUpdateSteps raises it just before its commit; another writer has to do
    // likewise. A failing close is swallowed, since the changes are being dropped anyway.
    storage->m_bCommitOnClose = false;
    try {
        storage->Close(QDF_CLOSE_KEEP_FREE_SPACE);
    } catch (const FileException&) {
    }
}

std::string WithStateSymbol(const std::string& list, const std::string& iniFile) {
    // A list that already names the symbol file, in whatever folder or case, is returned as it is,
    // so the file is not packed twice. Otherwise the one in the configured state folder is
    // appended if it exists: "a.dat" becomes "a.dat;" followed by that path.
    for (const std::string& entry : PackingList(list))
        if (platform::sys::equalsNoCase(platform::sys::lastComponent(entry), STATE_SYMBOL_FILE)) return list;
    std::string folder =
        platform::sys::normalizeSeparators(GetConfigString("Paths", "State", "C:\\TVXSTATE", iniFile.c_str()));
    std::string path = folder.empty() ? std::string(STATE_SYMBOL_FILE)
                                      : folder + (folder.back() == '/' ? "" : "/") + STATE_SYMBOL_FILE;
    if (!Exists(path)) return list;
    std::string out = list;
    if (!out.empty() && out.back() != ';') out += ';';
    return out + path;
}

bool WriteStreamBytes(clsStorage* storage, const char* name, const std::string& bytes, std::int32_t hint) {
    std::unique_ptr<File> stream = storage->OpenStream(name, STG_OPEN_CREATE, hint);
    if (!stream) return false;
    try {
        // Opening with STG_OPEN_CREATE can hand back a stream that already has content. Without
        // the cut to 0, a shorter text would leave the tail of the old one behind.
        stream->SetLength(0);
        stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        stream->Close();
    } catch (const FileException&) {
        stream->Abort();
        return false;
    }
    return true;
}

std::vector<std::string> ElementNames(clsStorage* storage) {
    std::vector<std::string> names;
    // The search position lives in the storage: the first call starts it and the calls with
    // nullptr go on from there. Names are gathered before use, so that callers can copy or destroy
    // elements while walking the result.
    for (const clsElementInfo* e = storage->FindElement("*", 0); e; e = storage->FindElement(nullptr, 0))
        names.push_back(e->name);
    return names;
}

// The two element names PackFiles chooses between when it is given no name: ExtFiles for the
// contiguous stream, External for the chunked storage.
bool IsPacking(std::string_view name) {
    return platform::sys::equalsNoCase(name, "External") || platform::sys::equalsNoCase(name, "ExtFiles");
}

void RenameLegacyElements(clsStorage* doc) {
    // Has to run before OpenDocument unpacks and copies, since those steps look elements up under
    // the newer names, such as DocState and ExtFiles. An absent element is passed over, so a
    // second run finds nothing to do.
    static const char* const names[][2] = {
        {"Document State", "DocState"}, {"External Files", "ExtFiles"}, {"External Undos", "ExtUndos"}};
    for (const auto& pair : names)
        if (doc->GetElementInfo(pair[0], nullptr)) doc->RenameElement(pair[0], pair[1]);
}

bool ReadDocumentName(File& stream, std::string& name) {
    try {
        std::uint8_t count[2];
        if (stream.Read(count, 2) != 2) return false;
        const std::int16_t n = static_cast<std::int16_t>(platform::sys::getLE16(count));
        // The count is signed, so a damaged negative value has to be refused before it becomes a
        // size.
        if (n < 0) return false;
        std::string bytes(static_cast<std::size_t>(n), '\0');
        if (n > 0 && stream.Read(bytes.data(), static_cast<std::uint32_t>(n)) != static_cast<std::uint32_t>(n))
            return false;
        // The name ends at the first zero byte even if the count goes on: a count of 5 over A, B,
        // 0, x, y gives "AB". Without a zero byte find gives npos and the whole text is kept.
        // After a failure the caller's name is unchanged.
        name = bytes.substr(0, bytes.find('\0'));
    } catch (const FileException&) {
        return false;
    }
    return true;
}

}  // namespace cdfile

// ---- Storages ----

// The text's integer value, as a C library reading of it gives it: any number but 0 is on.
bool clsCoreDoc::ReadDocumentMode() {
    return std::atol(GetConfigString("General", "DocumentMode", "1", "DOCPROP.INI").c_str()) != 0;
}

// A bare joining of the two texts: m_strStateFolder has to end in a separator already.
std::string clsCoreDoc::StatePath(const char* name) const { return m_strStateFolder + name; }

std::int32_t clsCoreDoc::OpenWorkStorage() {
    clsStorage* work = m_pWorkStorage.get();
    // No working storage and one that is already open both count as success, so callers may ask
    // without checking first. They still have to test m_pWorkStorage before using it.
    if (!work || work->IsOpen()) return 0;
    return work->Open(m_strWorkStoragePath, STG_OPEN_CREATE) ? 0 : -1;
}

void clsCoreDoc::CloseStateStorages() {
    for (clsStorage* storage : {m_pWorkStorage.get(), m_pCheckpointStorage.get()}) {
        if (!storage || !storage->IsOpen()) continue;
        try {
            // Caught inside the loop, so that a working storage that fails to close does not keep
            // the checkpoint storage from being closed.
            storage->Close(0);
        } catch (const FileException& e) {
            CORE_REPORT(CORE_ERROR, "%s", e.what());
        }
    }
}

std::int32_t clsCoreDoc::OpenDocumentStorage(const char* fileName, bool allowReadOnly) {
    clsStorage* doc = m_pDocumentStorage.get();
    if (!doc || !fileName) return OPEN_FAILED;
    // Writing is tried first, so m_bReadOnly becomes true only where the caller allows it and the
    // file opens for reading alone. After a failure the flag keeps its earlier value.
    if (doc->Open(fileName, 0)) {
        m_bReadOnly = false;
        return 0;
    }
    if (allowReadOnly && doc->Open(fileName, STG_OPEN_READONLY)) {
        m_bReadOnly = true;
        return 0;
    }
    return OPEN_FAILED;
}

namespace {

// Empties the checkpoint storage when it opens, and closes it with the change kept; false
// only when it opened and could not be emptied.
bool EmptyCheckpoint(clsStorage* checkpoint, const std::string& path, bool trace) {
    if (!checkpoint || !checkpoint->Open(path, 0)) return true;
    if (trace) Trace("Initialising the quick checkpoint storage...");
    // The close is attempted even when the elements could not be destroyed: UpdateDocument refuses
    // to start while the checkpoint storage is open.
    bool emptied = checkpoint->DestroyElement("*");
    try {
        checkpoint->Close(0);
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "%s", e.what());
        emptied = false;
    }
    return emptied;
}

}  // namespace

std::unique_ptr<File> clsCoreDoc::OpenStateStream(const char* name, std::uint16_t mode, std::int32_t sizeHint) {
    clsStorage* work = m_pWorkStorage.get();
    clsStorage* doc = m_pDocumentStorage.get();
    const bool workOpen = work && work->IsOpen();
    const bool docOpen = doc && doc->IsOpen();
    if (!workOpen && !docOpen) {
        CORE_REPORT(CORE_ERROR, "Attempt to open a stream with no open storages.");
        return nullptr;
    }
    // The working storage is asked first because it holds the copy being changed; the document
    // answers for what is not there. With a creating mode the stream is therefore made in the
    // working storage when that is open, and the document is reached just if that fails.
    if (workOpen) {
        if (std::unique_ptr<File> stream = work->OpenStream(name, mode, sizeHint)) return stream;
    }
    return docOpen ? doc->OpenStream(name, mode, sizeHint) : nullptr;
}

std::unique_ptr<File> clsCoreDoc::OpenWorkStream(const char* name, std::uint16_t mode, std::int32_t sizeHint) {
    clsStorage* work = m_pWorkStorage.get();
    if (!work) {
        CORE_REPORT(CORE_ERROR, "Warning: Attempted to open a work stream with no work storage.");
        return nullptr;
    }
    if (!work->IsOpen()) {
        CORE_REPORT(CORE_ERROR, "Warning: Attempted to open a work stream with no open work storage.");
        return nullptr;
    }
    return work->OpenStream(name, mode, sizeHint);
}

bool clsCoreDoc::IsDocument(const char* fileName) { return fileName && DetectStorageType(fileName) != nullptr; }

std::int16_t clsCoreDoc::GetDocumentVersion(const char* fileName) { return fileName ? GetQdfVersion(fileName) : -1; }

// An exact match is asked for: an older version is refused like a newer one.
bool clsCoreDoc::SupportsDocumentVersion(std::int16_t version) { return version == DOCUMENT_VERSION; }

// ---- Deleted streams ----

void clsCoreDoc::DeleteStream(const char* name) {
    if (!name) return;
    clsStorage* work = m_pWorkStorage.get();
    // With the working storage closed there is no list to write to, so the element is destroyed in
    // the document at once. Otherwise the document keeps it until RunUpdateSteps purges the listed
    // names, shortly before the commit.
    if (!work || !work->IsOpen()) {
        if (m_pDocumentStorage && m_pDocumentStorage->IsOpen()) DestroyElementByPath(m_pDocumentStorage.get(), name);
        return;
    }
    const std::string entry = name;
    std::unique_ptr<File> list = work->OpenStream("DelList", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    if (!list) {
        CORE_REPORT(CORE_ERROR, "Deleted Streams stream not found!");
    } else if (entry.size() > 0x7fff) {
        CORE_REPORT(CORE_ERROR, "Deleted stream name too long: %.100s", name);
    } else {
        try {
            // A list cut inside its end mark starts again at the end mark.
            if (list->GetLength() < 2) {
                list->SetLength(0);
                WriteI16(*list, 0);
            }
            // The list is a run of records, a 16-bit length followed by the name, closed by a
            // length of 0. The new record overwrites that end mark and a fresh one follows it:
            // adding "AB" to an empty list turns 00 00 into 02 00 41 42 00 00.
            list->Seek(-2, File::end);
            WriteI16(*list, static_cast<std::int16_t>(entry.size()));
            list->Write(entry.data(), static_cast<std::uint32_t>(entry.size()));
            WriteI16(*list, 0);
            list->Close();
        } catch (const FileException& e) {
            CORE_REPORT(CORE_ERROR, "%s", e.what());
        }
    }
    // Done whether or not the name reached the list, so the working copy is removed even after an
    // error was reported above.
    DestroyElementByPath(work, entry);
}

// PurgeDeletedStreams runs after the working elements have been copied to the document, so a
// stream made again under a deleted name would be removed as well unless its record is cancelled
// here first. One call cancels one record, the first that matches. Without an open working storage
// there is no list and the answer is true; false means that no live record was found or the list
// could not be read.
bool clsCoreDoc::RemoveFromDeletedList(const char* name) {
    clsStorage* work = m_pWorkStorage.get();
    if (!work || !work->IsOpen()) return true;
    std::unique_ptr<File> list = work->OpenStream("DelList", 0, STG_NO_SIZE_HINT);
    if (!list) return false;
    const std::string wanted = name ? name : "";
    try {
        std::string record;
        for (;;) {
            // Remembered before the length is read, because a match goes back to overwrite that
            // very length.
            const std::uint64_t at = list->GetPosition();
            bool ok = false;
            const std::int32_t len = ReadI16(*list, &ok);
            if (!ok || len == 0) return false;
            const std::uint32_t n = static_cast<std::uint32_t>(len < 0 ? -len : len);
            record.assign(n, '\0');
            if (list->Read(record.data(), n) != n) return false;
            if (len == static_cast<std::int32_t>(wanted.size()) && platform::sys::equalsNoCase(record, wanted)) {
                // Cancelling turns the length negative and leaves the bytes, so later records stay
                // where they are: 02 00 becomes FE FF. A record cancelled earlier has a negative
                // length and cannot match again.
                list->Seek(static_cast<std::int64_t>(at), File::begin);
                WriteI16(*list, static_cast<std::int16_t>(-len));
                list->Close();
                return true;
            }
        }
    } catch (const FileException&) {
        return false;
    }
}

void clsCoreDoc::PurgeDeletedStreams(clsStorage* target, bool drop) {
    clsStorage* work = m_pWorkStorage.get();
    if (!work || !work->IsOpen() || !target) return;
    std::unique_ptr<File> list = work->OpenStream("DelList", STG_OPEN_READONLY, STG_NO_SIZE_HINT);
    if (!list) return;
    try {
        std::string name;
        for (;;) {
            bool ok = false;
            const std::int32_t len = ReadI16(*list, &ok);
            // A list cut short is treated like a finished one; the names read before the cut have
            // already been purged.
            if (!ok || len == 0) break;
            const std::uint32_t n = static_cast<std::uint32_t>(len < 0 ? -len : len);
            name.assign(n, '\0');
            if (list->Read(name.data(), n) != n) break;
            // Cancelled records are read through, to reach the next length, but their elements
            // stay.
            if (len <= 0) continue;
            Probe(("purge " + name).c_str());
            DestroyElementByPath(target, name);
        }
    } catch (const FileException&) {
    }
    // The stream is released before the element under it is destroyed.
    list.reset();
    if (drop) work->DestroyElement("DelList");
}

// ---- Create, open, update ----

bool clsCoreDoc::CreateDocument(const char* fileName) {
    clsStorage* doc = m_pDocumentStorage.get();
    if (!doc || doc->IsOpen() || !fileName) return false;
    if (OpenWorkStorage() != 0) return false;
    m_strDocumentFileName.clear();
    auto fail = [this] {
        CloseStateStorages();
        return false;
    };

    // Opening for writing is the test for an existing document, so success here is the failure
    // case. The storage is closed uncommitted, since the document found is not to be changed.
    if (OpenDocumentStorage(fileName, false) == 0) {
        CloseUncommitted(doc);
        CORE_REPORT(CORE_ERROR, "Document storage '%s' already exists", fileName);
        return fail();
    }
    // A file that is there but no document of this type is not created over either: the
    // storage refuses it, and makes anew only what a creation of its own cut short left.
    if (!doc->Open(fileName, STG_OPEN_CREATE)) {
        CORE_REPORT(CORE_ERROR, "Unable to create document storage");
        return fail();
    }
    m_bReadOnly = false;
    // What is written to the document from here on is not meant to last until the update at the
    // end, where RunUpdateSteps raises the flag for its own commit.
    doc->m_bCommitOnClose = false;

    if (clsStorage* work = m_pWorkStorage.get()) {
        Trace("Initialising the working storage...");
        if (!work->DestroyElement("*")) return fail();
    }
    if (!EmptyCheckpoint(m_pCheckpointStorage.get(), m_strCheckpointStoragePath, true)) return fail();

    clsDataset* world = m_pWorld.get();
    if (world) {
        auto source = std::make_unique<clsDatasource>();
        source->SetSourceName("Default");
        source->SetDescription("Orbel GIS default datasource");
        source->SetMetrics(DSTYPE_NATIVE, 2, 4);
        source->SetConnectString("Default");
        source->SetSourceID(0);
        // The world data source keeps the record it connects.
        if (world->Connect(source.get()) == DS_OK) source.release();
        std::int32_t areaID = 0;
        if (m_bPreDatasetVB) {
            // In this mode listeners are not to hear of the new area, so the notifier is suspended
            // around its creation. The same mode also leaves out the registered data sources
            // further down.
            GetNotifier().Suspend();
            world->CreateArea("Default", 0, 1, &areaID);
            GetNotifier().Resume();
        } else {
            world->CreateArea("Default", 0, 1, &areaID);
        }
    }
    // Success is judged by looking the area up, as the result of CreateArea is not read. A
    // document without a world fails here as well.
    if (!world || !world->GetArea(MakeAreaID(0, 1))) {
        CORE_REPORT(CORE_ERROR, "Failed to create default area! Can't create document.");
        return fail();
    }
    if (!m_bPreDatasetVB) LoadRegisteredDatasources();

    if (!WriteStreamBytes(doc, "Version", VersionStreamBytes(), STG_NO_SIZE_HINT)) {
        CORE_REPORT(CORE_ERROR, "Unable to write document version stream");
        return fail();
    }
    if (clsStorage* work = m_pWorkStorage.get()) {
        if (!WriteStreamBytes(work, "Document", DocumentNameBytes(fileName), STG_NO_SIZE_HINT)) {
            CORE_REPORT(CORE_ERROR, "Unable to write document name stream");
            return fail();
        }
    }
    // Set before the update, which puts this name into its marker and reopens the document by it
    // after the commit.
    m_strDocumentFileName = fileName;
    // A document that was never updated holds no state and would not open: the create ends
    // with a quiet update, and its failure fails the create as the steps before do.
    if (!UpdateDocument("", true)) {
        CORE_REPORT(CORE_ERROR, "Unable to write the new document");
        m_strDocumentFileName.clear();
        CloseUncommitted(doc);
        return fail();
    }
    return true;
}

bool clsCoreDoc::OpenDocument(const char* fileName) {
    clsStorage* doc = m_pDocumentStorage.get();
    if (!doc || doc->IsOpen() || !fileName) return false;
    // A folder storage opens for writing whatever the folder allows (a single file falls
    // back to read-only instead): a folder this user may not change is refused before
    // anything is made in the state folder.
    if (std::string_view(doc->GetTypeDescriptor()).substr(0, 10) == "filesystem") {
        const std::filesystem::path folder = platform::sys::findPath(platform::sys::fromText(fileName));
        platform::sys::EntryStatus status;
        if (platform::sys::entryStatus(folder, status) == 0 && status.isDirectory) {
            if (const int err = platform::sys::probeFolderWritable(folder)) {
                CORE_REPORT(CORE_ERROR, "Unable to open document '%s': the folder cannot be written (%s)", fileName,
                            std::strerror(err));
                return false;
            }
        }
    }
    if (OpenWorkStorage() != 0) return false;
    m_strDocumentFileName.clear();
    Trace("Opening document '%s'", fileName);

    // An update cut short is finished first, while the working storage still holds it.
    if (!FinishInterruptedUpdate()) {
        // If the unfinished update belongs to this very document, the open is refused and the
        // marker stays, so that the next open tries again. For another document the marker is
        // dropped with a warning, since the working storage is about to be emptied for the new
        // one. The names are compared as exact text.
        std::string bytes, name, list;
        if (ReadFilePrefix(StatePath(UPDATE_MARKER), bytes, 1u << 20) && ParseMarker(bytes, name, list) &&
            name == fileName) {
            CORE_REPORT(CORE_ERROR, "Unable to open document '%s'", fileName);
            CloseStateStorages();
            return false;
        }
        CORE_REPORT(CORE_WARNING, "The interrupted update of '%s' could not be finished", name.c_str());
        platform::sys::removeFile(StatePath(UPDATE_MARKER));
    }

    if (OpenDocumentStorage(fileName, true) != 0) {
        CORE_REPORT(CORE_ERROR, "Unable to open document '%s'", fileName);
        return false;
    }
    auto fail = [this, doc] {
        CloseUncommitted(doc);
        CloseStateStorages();
        return false;
    };
    // A writable document keeps the changes of this open, such as renamed elements, when it is
    // closed further down; a read-only one must not try to commit.
    doc->m_bCommitOnClose = !m_bReadOnly;
    if (!m_bReadOnly && std::string_view(doc->GetTypeDescriptor()).substr(0, 10) == "filesystem")
        RenameLegacyElements(doc);

    // These two empty files exist while the open is under way. They are removed once the document
    // has closed, and an open that fails after this point leaves them there.
    WriteWholeFile(StatePath(MARKER_STATE), {});
    WriteWholeFile(StatePath(MARKER_CHECKPOINT), {});

    std::string inFolder, inDocument;
    // RunUpdateSteps puts the same signature bytes into the state folder and the document. Equal
    // signatures of full length and known form are taken to mean that the folder already holds
    // this document's external files, so unpacking is skipped. A missing, short or differing one
    // brings the unpacking on.
    const bool current = ReadFilePrefix(StatePath(SIGNATURE_FILE), inFolder, SIGNATURE_SIZE) &&
                         ReadStreamPrefix(doc, SIGNATURE_FILE, inDocument, SIGNATURE_SIZE) &&
                         inFolder.size() == SIGNATURE_SIZE && inFolder == inDocument &&
                         platform::sys::getLE32(reinterpret_cast<const std::uint8_t*>(inFolder.data())) == SIGNATURE_FORM;
    if (!current) {
        Trace("Unpacking external files...");
        if (!UnpackFiles(doc, nullptr, nullptr)) {
            CORE_REPORT(CORE_ERROR, "Unable to unpack external files.");
            return fail();
        }
    }

    if (clsStorage* work = m_pWorkStorage.get()) {
        Trace("Initialising the working storage...");
        // Emptied before the copy, so that elements of an earlier document cannot mix in; an
        // unfinished update was dealt with above and needs them no longer. DocState and GeoWorld
        // are both required, and the open fails if either cannot be copied.
        if (!work->DestroyElement("*")) return fail();
        if (!WriteStreamBytes(work, "Document", DocumentNameBytes(fileName), STG_NO_SIZE_HINT)) return fail();
        if (!doc->CopyElement("DocState", work, 0, nullptr)) return fail();
        if (!doc->CopyStorage("GeoWorld", work, 0)) return fail();
    }
    if (!EmptyCheckpoint(m_pCheckpointStorage.get(), m_strCheckpointStoragePath, true)) return fail();

    try {
        // The file is let go once its state is in the working storage. UpdateDocument refuses to
        // run until the document storage has been opened again.
        doc->Close(QDF_CLOSE_KEEP_FREE_SPACE);
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "%s", e.what());
        return fail();
    }
    platform::sys::removeFile(StatePath(MARKER_STATE));
    platform::sys::removeFile(StatePath(MARKER_CHECKPOINT));
    m_strDocumentFileName = fileName;
    return true;
}

bool clsCoreDoc::UpdateDocument(const char* externalFiles, bool quiet) {
    clsStorage* doc = m_pDocumentStorage.get();
    clsStorage* work = m_pWorkStorage.get();
    if (m_bReadOnly || !doc || !doc->IsOpen()) return false;
    if (work && !work->IsOpen()) return false;
    // The checkpoint storage has to be closed because the update ends by opening and emptying it.
    if (m_pCheckpointStorage && m_pCheckpointStorage->IsOpen()) return false;

    Probe("save state");
    // Comes before the marker, since FinishInterruptedUpdate repeats the copying steps but does
    // not write the state again.
    if (!WriteState()) return false;
    const std::string list = WithStateSymbol(externalFiles ? externalFiles : "", m_strIniFileName);

    // From here on the update is finished by the next open whatever stops it: the working
    // storage keeps every element until the document is committed.
    if (work) {
        Probe("write marker");
        std::string error;
        // Without a working storage there is no second copy to resume from, so no marker is
        // written. The file is replaced atomically, because half a marker would be taken for a
        // damaged one and dropped by the next open.
        if (platform::sys::replaceFileAtomically(StatePath(UPDATE_MARKER), MarkerBytes(m_strDocumentFileName, list),
                                                 &error) != 0) {
            CORE_REPORT(CORE_ERROR, "Unable to begin the update: %s", error.c_str());
            return false;
        }
    }
    if (!RunUpdateSteps(m_strDocumentFileName, list, quiet)) return false;
    // Removed once the steps have succeeded; a failure above leaves it for the next open to act
    // on.
    if (work) platform::sys::removeFile(StatePath(UPDATE_MARKER));
    return true;
}

bool clsCoreDoc::FinishInterruptedUpdate() {
    std::string bytes, fileName, list;
    // True means there is nothing left to wait for: no readable marker, a damaged one, or an
    // update now finished. False leaves the marker in place. The read stops at 1 MiB, and a marker
    // longer than that would fail ParseMarker by its lengths.
    if (!ReadFilePrefix(StatePath(UPDATE_MARKER), bytes, 1u << 20)) return true;
    clsStorage* doc = m_pDocumentStorage.get();
    if (!ParseMarker(bytes, fileName, list) || !m_pWorkStorage) {
        CORE_REPORT(CORE_WARNING, "Damaged update marker ignored");
        platform::sys::removeFile(StatePath(UPDATE_MARKER));
        return true;
    }
    if (!doc || doc->IsOpen() || OpenWorkStorage() != 0) return false;
    // Read-only is not accepted here, as the steps write to the document.
    if (OpenDocumentStorage(fileName.c_str(), false) != 0) return false;
    Trace("Finishing the interrupted update of '%s'", fileName.c_str());
    const bool done = RunUpdateSteps(fileName, list, true);
    // RunUpdateSteps leaves the document open after its commit. It is closed here so that
    // OpenDocument can open the file it was asked for, which may be another one.
    CloseUncommitted(doc);
    if (done) platform::sys::removeFile(StatePath(UPDATE_MARKER));
    return done;
}

bool clsCoreDoc::RunUpdateSteps(const std::string& fileName, const std::string& fileList, bool quiet) {
    clsStorage* doc = m_pDocumentStorage.get();
    clsStorage* work = m_pWorkStorage.get();

    // Both forms are removed because the form follows an .INI setting that may have changed since
    // the last update, and PackFiles clears just the one it is about to write.
    for (const char* packing : {"External", "ExtFiles"}) doc->DestroyElement(packing);

    clsStorageProgress progress;
    if (!quiet) progress.AddHandler(this, ForwardProgress);
    // The same walk serves both stages. While the progress is counting, PackFiles adds up file
    // sizes and returns; the copying stage then advances by the bytes it moves, so the two have to
    // cover the same files for the totals to agree.
    while (progress.GetStage() < 2) {
        if (work) {
            work->SetProgress(&progress);
            for (const std::string& name : ElementNames(work)) {
                if (KeptByUpdate(name)) continue;
                // Copied, not moved: the working storage must still hold the element if the update
                // stops and has to be repeated.
                if (!work->CopyElement(name.c_str(), doc, 0, nullptr)) {
                    work->SetProgress(nullptr);
                    CORE_REPORT(CORE_ERROR, "Save State failed!!");
                    return false;
                }
            }
            work->SetProgress(nullptr);
        }
        if (!PackFiles(doc, fileList.c_str(), &progress, nullptr)) return false;
        progress.NextStage();
    }
    if (!quiet) progress.RemoveHandler(this);

    Probe("purge deleted streams");
    // Comes after the copying, so that an element whose name is still listed does not reach the
    // committed document. The list is not dropped yet, because a repeated update has to purge
    // again.
    PurgeDeletedStreams(doc, false);

    // One value goes to both places, for OpenDocument to compare. Outside document mode, or when
    // the folder's signature cannot be written, the bytes go to the other file instead;
    // SIGNATURE_FILE is then not brought up to the document's signature, and the next open unpacks
    // again.
    const std::string signature = SignatureBytes(SignatureTime(), platform::sys::GetTickCount());
    if (!m_bDocumentMode || !WriteWholeFile(StatePath(SIGNATURE_FILE), signature))
        WriteWholeFile(StatePath(POSSIBLE_SIGNATURE_FILE), signature);
    WriteStreamBytes(doc, SIGNATURE_FILE, signature, STG_NO_SIZE_HINT);

    Probe("commit");
    // The close is what commits, so the flag is raised for this one call and lowered once the
    // document is open again. Later changes then stay uncommitted until the next update.
    doc->m_bCommitOnClose = true;
    bool closed = true;
    try {
        doc->Close(0);
    } catch (const FileException&) {
        closed = false;
    }
    if (!closed || OpenDocumentStorage(fileName.c_str(), false) != 0) {
        CloseUncommitted(doc);
        CORE_REPORT(CORE_ERROR, "Unable to reopen document after update!");
        return false;
    }
    doc->m_bCommitOnClose = false;

    if (work) {
        Probe("notify closing");
        // The working elements may go now that the document has been committed and reopened; until
        // then they are the copy from which an interrupted update is repeated. NotifyClosing is
        // called while they still exist.
        work->NotifyClosing();
        for (const std::string& name : ElementNames(work)) {
            if (KeptByUpdate(name)) continue;
            if (!work->DestroyElement(name.c_str())) return false;
        }
    }
    Probe("empty checkpoint");
    return EmptyCheckpoint(m_pCheckpointStorage.get(), m_strCheckpointStoragePath, false);
}

// ---- Packed external files ----

namespace {

// The part size of the chunked form, or EXT_CHUNK_CONTIGUOUS.
std::int32_t ChunkSize(const std::string& iniFile, bool ownTarget) {
    const std::string text = GetConfigString("General", "ExtFileChunkSize", "65536", iniFile.c_str());
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // With a target name of the caller's, the contiguous setting is replaced by the default part
    // size, so such a packing is a chunked storage in either case. Other values are held between
    // EXT_CHUNK_MIN and 2147483647, as the part size is passed on as a signed 32-bit number.
    if (value == EXT_CHUNK_CONTIGUOUS) return ownTarget ? EXT_CHUNK_DEFAULT : EXT_CHUNK_CONTIGUOUS;
    if (value < EXT_CHUNK_MIN) return EXT_CHUNK_MIN;
    return value > 0x7fffffffL ? 0x7fffffff : static_cast<std::int32_t>(value);
}

// Copies n bytes (all that come when n is the maximum) in pieces of the buffer's size.
std::uint64_t CopyBytes(File& from, File& to, std::uint64_t n, std::vector<char>& buffer,
                        clsStorageProgress* progress) {
    std::uint64_t done = 0;
    while (done < n) {
        const std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), n - done));
        const std::uint32_t got = from.Read(buffer.data(), want);
        // The count returned falls short when the source ends early. Callers that know the length
        // compare it, and the one that passes UINT64_MAX just copies to the end of the stream.
        if (got == 0) break;
        to.Write(buffer.data(), got);
        done += got;
        if (progress) progress->Advance(got);
    }
    return done;
}

}  // namespace

bool clsCoreDoc::PackFiles(clsStorage* target, const char* fileList, clsStorageProgress* progress,
                           const char* targetName) {
    const std::vector<std::string> files = PackingList(fileList ? fileList : "");
    // The counting stage touches no storage. A file that is missing or is a directory adds nothing
    // here, and its failure is left to the copying stage.
    if (progress && progress->IsCounting()) {
        for (const std::string& path : files) {
            platform::sys::FileStatus status;
            if (platform::sys::fileStatus(platform::sys::normalizeSeparators(path), status) == 0 && !status.isDirectory)
                progress->Advance(static_cast<std::int64_t>(status.size));
        }
        return true;
    }
    // Without a target the working storage is preferred, and the document is the fallback.
    clsStorage* storage = target ? target : m_pWorkStorage ? m_pWorkStorage.get() : m_pDocumentStorage.get();
    if (!storage) return false;
    std::vector<char> buffer(static_cast<std::size_t>(m_nCopyBufferSize));
    const std::int32_t chunk = ChunkSize(m_strIniFileName, targetName != nullptr);
    std::string name;
    // Under the caller's name an existing chunked packing is kept, and files are added to it or
    // replaced one by one. Under a built-in name the old packing is destroyed first.
    if (targetName) {
        name = targetName;
    } else {
        name = chunk == EXT_CHUNK_CONTIGUOUS ? "ExtFiles" : "External";
        storage->DestroyElement(name.c_str());
    }

    if (chunk == EXT_CHUNK_CONTIGUOUS) {
        storage->DestroyElement(name.c_str());
        std::unique_ptr<File> stream = storage->OpenStream(name.c_str(), STG_OPEN_CREATE, STG_NO_SIZE_HINT);
        if (!stream) {
            CORE_REPORT(CORE_ERROR, "PackFiles: Couldn't open stream (contig.)");
            return false;
        }
        clsStreamBlockFile writer(stream.get(), m_nCopyBufferSize);
        writer.SetCompressionLevel(m_nCompression > EXT_COMPRESS_THRESHOLD ? m_nCompression : 0);
        std::string current;
        try {
            for (const std::string& path : files) {
                current = path;
                Probe(("pack " + path).c_str());
                File file;
                const bool opened = file.Open(platform::sys::normalizeSeparators(path), File::modeRead);
                const std::uint64_t length = opened ? file.GetLength() : 0;
                // A record has a signed 16-bit name length and a 32-bit file length, so a path
                // above 32767 bytes or a file of 4 GiB or more does not fit. Such a file is passed
                // over before anything of it is written, which keeps the records whole.
                if (!opened || path.size() > 0x7fff || length > 0xffffffffu) {
                    CORE_REPORT(CORE_WARNING,
                                "'%s' could not be checkpointed. Please save your work, and if successful exit and "
                                "restart the application.",
                                path.c_str());
                    continue;
                }
                std::uint8_t head[4];
                // For the path "A/B" and 5 bytes of content the record is 03 00, the three
                // characters, 05 00 00 00 and the content, 14 bytes before any compression.
                platform::sys::putLE16(head, static_cast<std::uint16_t>(path.size()));
                writer.WriteBytes(head, 2);
                writer.WriteBytes(path.data(), static_cast<std::uint32_t>(path.size()));
                platform::sys::putLE32(head, static_cast<std::uint32_t>(length));
                writer.WriteBytes(head, 4);
                // The length is already in the record, so a file that came up shorter would shift
                // everything after it. The packing is given up instead.
                if (CopyBytes(file, writer, length, buffer, progress) != length)
                    throw FileException(FileException::endOfFile, 0, path);
            }
            // From here a failure concerns the stream as a whole, so the message must not name the
            // last file.
            current.clear();
            std::uint8_t end[2] = {0, 0};
            writer.WriteBytes(end, 2);
            // The length 0 just written is what ends the list for UnpackFiles. Whatever the writer
            // still holds has to reach the stream before the two are parted, and the stream is
            // closed last.
            writer.Flush();
            writer.Detach();
            stream->Close();
        } catch (const FileException& e) {
            writer.Detach();
            stream->Abort();
            CORE_REPORT(CORE_ERROR, "External file %s not packed: %s", current.c_str(), e.what());
            return false;
        }
        return true;
    }

    std::unique_ptr<clsStorage> packed = storage->OpenStorage(name.c_str(), STG_OPEN_CREATE);
    if (!packed) return false;
    // Files are stored under their bare names, so a/x.dat and b/x.dat share one place and the
    // later one wins, with a warning. Lower-casing makes that warning blind to case.
    std::set<std::string> seen;
    for (const std::string& path : files) {
        const std::string fileName(platform::sys::lastComponent(path));
        Probe(("pack " + path).c_str());
        if (!seen.insert(platform::sys::lowerAscii(fileName)).second)
            CORE_REPORT(CORE_WARNING, "External file %s replaces an earlier packed file of the same name",
                        path.c_str());
        // Removed first because a shorter file would otherwise leave old parts with higher numbers
        // behind, and unpacking would join them on.
        packed->DestroyElement(fileName.c_str());
        std::unique_ptr<clsStorage> sub = packed->OpenStorage(fileName.c_str(), STG_OPEN_CREATE);
        File file;
        bool ok = sub && file.Open(platform::sys::normalizeSeparators(path), File::modeRead);
        try {
            std::uint64_t remaining = ok ? file.GetLength() : 0;
            // 150000 bytes with a part size of 65536 give Part1 and Part2 of 65536 bytes and Part3
            // of 18928. An empty file gets its storage but no part, and unpacks as an empty file.
            for (int part = 1; ok && remaining > 0; ++part) {
                const std::uint64_t size = std::min<std::uint64_t>(remaining, static_cast<std::uint64_t>(chunk));
                const std::string partName = "Part" + std::to_string(part);
                Probe(("pack " + partName).c_str());
                std::unique_ptr<File> stream =
                    sub->OpenStream(partName.c_str(), STG_OPEN_CREATE, static_cast<std::int32_t>(size));
                if (!stream) {
                    ok = false;
                    break;
                }
                stream->SetLength(0);
                if (CopyBytes(file, *stream, size, buffer, progress) != size) ok = false;
                stream->Close();
                remaining -= size;
            }
        } catch (const FileException&) {
            ok = false;
        }
        if (sub) sub->Close(0);
        // Unlike the contiguous form, which passes over a file that does not open, this one fails
        // the whole packing.
        if (!ok) {
            CORE_REPORT(CORE_ERROR, "External file %s not packed", path.c_str());
            packed->Close(0);
            return false;
        }
    }
    packed->Close(0);
    return true;
}

// Tries two forms in turn: the contiguous stream, then the chunked storage. A contiguous packing
// read to its end mark answers true at once; if it breaks, the failure is reported and the chunked
// form is still looked for. Files already committed to the state folder stay there in either case.
// If neither form is found the answer is false.
bool clsCoreDoc::UnpackFiles(clsStorage* source, const char* names, const char* targetName) {
    const bool stop = ReadProfileInt("General", "StopUnpacking", 0, m_strIniFileName.c_str()) != 0;
    std::string target = targetName ? targetName : "ExtFiles";
    std::vector<char> buffer(static_cast<std::size_t>(m_nCopyBufferSize));

    clsStorage* contiguous = source ? source : m_pDocumentStorage.get();
    if (contiguous && contiguous->IsOpen()) {
        clsElementInfo info;
        if (contiguous->GetElementInfo(target.c_str(), &info) && !info.IsStorage()) {
            // The contiguous form cannot be unpacked by selection: a list of names is refused.
            if (names) return false;
            std::unique_ptr<File> stream = contiguous->OpenStream(target.c_str(), STG_OPEN_READONLY, STG_NO_SIZE_HINT);
            if (stream) {
                clsBlockFile reader(stream.get(), m_nCopyBufferSize);
                std::string path;
                try {
                    for (;;) {
                        std::uint8_t head[4];
                        // Shown in the error message if the record breaks before its path is
                        // known; the path of the previous file would mislead there.
                        path = "(damaged packed file list)";
                        if (reader.ReadBytes(head, 2) != 2) throw FileException(FileException::endOfFile);
                        const std::int16_t n = static_cast<std::int16_t>(platform::sys::getLE16(head));
                        if (n == 0) {
                            reader.Detach();
                            return true;
                        }
                        if (n < 0) throw FileException(FileException::invalidFile);
                        path.assign(static_cast<std::size_t>(n), '\0');
                        if (reader.ReadBytes(path.data(), static_cast<std::uint32_t>(n)) != static_cast<std::uint32_t>(n) ||
                            reader.ReadBytes(head, 4) != 4)
                            throw FileException(FileException::endOfFile);
                        const std::uint32_t length = platform::sys::getLE32(head);
                        const std::string fileName = UnpackedFileName(path);
                        if (fileName.empty()) throw FileException(FileException::badPath);
                        // The packed path is not used as the destination: the name taken from it
                        // is placed in the state folder.
                        UnpackTarget out(StatePath(fileName.c_str()));
                        if (!out.Begin()) throw FileException(FileException::accessDenied);
                        if (CopyBytes(reader, out.Out(), length, buffer, nullptr) != length)
                            throw FileException(FileException::endOfFile);
                        if (!out.Commit()) throw FileException(FileException::accessDenied);
                    }
                } catch (const FileException&) {
                    reader.Detach();
                    ReportNotUnpacked(path);
                }
            }
        }
    }

    // The chunked form has its own built-in name; another target named by the caller is looked up
    // unchanged.
    if (platform::sys::equalsNoCase(target, "ExtFiles")) target = "External";
    std::vector<clsStorage*> storages;
    if (source) {
        storages.push_back(source);
    } else {
        // The working storage comes first, and done records the names it gave, so a copy of the
        // same file in the document does not overwrite it. The keys are in lower case, which makes
        // MAP.DAT and map.dat one file.
        if (m_pWorkStorage) storages.push_back(m_pWorkStorage.get());
        if (m_pDocumentStorage) storages.push_back(m_pDocumentStorage.get());
    }
    bool answer = false;
    std::set<std::string> done;
    for (clsStorage* storage : storages) {
        if (!storage->IsOpen()) continue;
        clsElementInfo info;
        if (!storage->GetElementInfo(target.c_str(), &info) || !info.IsStorage()) continue;
        std::unique_ptr<clsStorage> packed = storage->OpenStorage(target.c_str(), 0);
        if (!packed) continue;
        answer = true;
        for (const std::string& name : ElementNames(packed.get())) {
            const std::string key = platform::sys::lowerAscii(name);
            // With StopUnpacking set, a name is marked as done before it is looked at, so no file
            // is written from the chunked form and the answer is still true.
            if (stop) done.insert(key);
            if (done.count(key)) continue;
            if (names && !SelectedForUnpacking(names, name)) continue;
            const std::string fileName = UnpackedFileName(name);
            if (fileName.empty()) {
                ReportNotUnpacked(name);
                packed->Close(0);
                return false;
            }
            UnpackTarget out(StatePath(fileName.c_str()));
            std::unique_ptr<clsStorage> sub = packed->OpenStorage(name.c_str(), 0);
            bool ok = sub && out.Begin();
            try {
                // Parts are read from Part1 upwards, and the first one that does not open ends the
                // file, so the numbers must run without gaps as PackFiles makes them. A file
                // without parts is committed empty.
                for (int part = 1; ok; ++part) {
                    const std::string partName = "Part" + std::to_string(part);
                    std::unique_ptr<File> stream = sub->OpenStream(partName.c_str(), STG_OPEN_READONLY, STG_NO_SIZE_HINT);
                    if (!stream) break;
                    CopyBytes(*stream, out.Out(), UINT64_MAX, buffer, nullptr);
                }
            } catch (const FileException&) {
                ok = false;
            }
            if (sub) sub->Close(0);
            // One failed file ends the unpacking with false. The files before it stay in the state
            // folder, and its own target is not replaced.
            if (!ok || !out.Commit()) {
                ReportNotUnpacked(name);
                packed->Close(0);
                return false;
            }
            done.insert(key);
        }
        packed->Close(0);
    }
    return answer;
}

std::string clsCoreDoc::GetPackedFiles() {
    clsStorage* doc = m_pDocumentStorage.get();
    // An empty text stands for a closed document, a missing storage and an empty storage alike.
    // Names are joined with ';', the separator PackingList splits at.
    if (!doc || !doc->IsOpen()) return {};
    std::unique_ptr<clsStorage> packed = doc->OpenStorage("Packed", STG_OPEN_READONLY);
    if (!packed) return {};
    std::string out;
    for (const std::string& name : ElementNames(packed.get())) {
        if (!out.empty()) out += ';';
        out += name;
    }
    packed->Close(0);
    return out;
}

bool clsCoreDoc::DeletePackedFile(const char* name) {
    clsStorage* doc = m_pDocumentStorage.get();
    if (!doc || !doc->IsOpen() || !name) return false;
    std::unique_ptr<clsStorage> packed = doc->OpenStorage("Packed", 0);
    if (!packed) return false;
    // The result is held over the close, so false covers a name that could not be destroyed as
    // well as a closed document or a missing storage.
    const bool done = packed->DestroyElement(name);
    packed->Close(0);
    return done;
}

// ---- Data sources ----

namespace {

// The registration's Scales text: up to three comma-separated numbers (minimum, maximum,
// overview). A missing token, or one that is not a number, keeps its default; values are
// held to the signed 32-bit range.
void ReadScales(const std::string& text, std::int32_t scales[3]) {
    // "5,,3E9" sets the first number to 5, leaves the second at its default and holds the third to
    // 2147483647. With fewer than three tokens the remaining numbers keep their defaults.
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', at);
        const std::size_t length = comma == std::string::npos ? std::string::npos : comma - at;
        const std::string_view token = std::string_view(text).substr(at, length);
        double value = 0;
        if (ParseWholeDouble(token, &value) && !std::isnan(value))
            scales[i] = static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
}

// Bounds a view can be brought to: finite, neither empty nor the whole plane.
bool IsShowableBounds(const Rectangle& r) {
    return std::isfinite(r.MinX()) && std::isfinite(r.MinY()) && std::isfinite(r.Width()) &&
           std::isfinite(r.Height()) && !r.IsEmpty() && !r.IsInfinite();
}

// The connection string of a new data source: "NEW", the counter's units digit, then (the
// counter stepped) its tens digit, then the millisecond tick in lower-case hexadecimal. The
// digits keep two data sources made within one millisecond apart.
std::string NewConnectString() {
    static std::uint32_t counter = 0;
    std::string text = "NEW";
    // Because the counter is stepped between the digits, counter 0 gives "00", 9 gives "91" and 10
    // gives "01". The pairs repeat after 100 calls, by which time the tick has to have moved on.
    text += static_cast<char>('0' + counter % 10);
    ++counter;
    text += static_cast<char>('0' + counter / 10 % 10);
    char hex[9];
    const auto [end, error] = std::to_chars(hex, hex + sizeof hex, platform::sys::GetTickCount(), 16);
    (void)error;  // eight digits always fit
    text.append(hex, end);
    return text;
}

}  // namespace

std::int32_t clsCoreDoc::ConnectTo(const char* sourceName, clsDatasource** place) {
    // Cleared first, so that a failing return leaves the caller with null. The place itself may be
    // null for a caller that does not want the record.
    if (place) *place = nullptr;
    clsDataset* world = m_pWorld.get();
    if (!world || !sourceName) return DS_NOT_SUPPORTED;
    const std::string registry =
        GetConfigString("Connections", "Registry", NO_REGISTRATION_FILE, m_strIniFileName.c_str());
    if (registry == NO_REGISTRATION_FILE) {
        CORE_REPORT(CORE_WARNING, "Datasource registration file not found in .INI file (%s)", registry.c_str());
        return DS_FAILED;
    }
    const std::string path = platform::sys::normalizeSeparators(registry);
    const char* file = path.c_str();
    if (!PathExists(file)) {
        CORE_REPORT(CORE_WARNING, ".INI Specified registration file (%s) does not exist", registry.c_str());
        return DS_FAILED;
    }
    const std::int16_t type = ReadProfileInt(sourceName, "Type", 0, file);
    if (type == 0) {
        CORE_REPORT(CORE_WARNING, "'Type' not specified for Data-Source (%s) in .INI file (%s)", sourceName,
                    registry.c_str());
        return DS_NO_TYPE;
    }
    auto source = std::make_unique<clsDatasource>();
    source->SetSourceName(sourceName);
    const std::string description = GetConfigString(sourceName, "Description", sourceName, file);
    source->SetDescription(description);
    CORE_REPORT(CORE_NOTE, "Connecting to: %s", description.c_str());
    source->SetConnectString(GetConfigString(sourceName, "Connect", "", file));
    source->SetAttributeDatabase(GetConfigString(sourceName, "DBPath", DEFAULT_ATTRIBUTE_DATABASE, file));
    source->SetRegistered(true);
    // -1, the default, reads as 0xFFFF: anything above read-only is read-only.
    auto attributes = static_cast<std::uint16_t>(ReadProfileInt(sourceName, "Attributes", -1, file));
    if (attributes > dsrcAttrReadOnly) attributes = dsrcAttrReadOnly;
    const auto capabilities = static_cast<std::uint16_t>(ReadProfileInt(sourceName, "Capabilities", 4, file));
    source->SetMetrics(type, attributes, capabilities);
    std::int32_t scales[3] = {DATASOURCE_MIN_SCALE, DATASOURCE_MAX_SCALE, DATASOURCE_MAX_SCALE};
    ReadScales(GetConfigString(sourceName, "Scales", "1,2E9,2E9", file), scales);
    source->SetRenderMetrics(scales[0], scales[1], scales[2], ReadProfileInt(sourceName, "Priority", 128, file));
    const std::string id = GetConfigString(sourceName, "ID", "Auto", file);
    if (!platform::sys::equalsNoCase(id, "Auto")) {
        // Text that is no number reads as 0 and is dropped along with values out of range, which
        // leaves the ID unset just as Auto does.
        const long number = std::strtol(id.c_str(), nullptr, 10);
        if (number > 0 && number < NO_SOURCE_ID) source->SetSourceID(static_cast<std::uint16_t>(number));
    }
    // On success the world keeps the record, so ownership is released below; on failure the
    // unique_ptr destroys it. The pointer stays usable after the release because the record lives
    // on with its dataset.
    const std::int32_t status = world->Connect(source.get());
    if (status != DS_OK) return status;
    clsDatasource* connected = source.release();
    ShowConnectedSource(connected->GetSourceID());
    if (place) *place = connected;
    return DS_OK;
}

// The view is moved just when its extent misses the bounds of the source altogether, so a view
// already showing part of it is not shifted. Without a dataset, or with bounds that cannot be
// shown, there is neither a pan nor a redraw.
void clsCoreDoc::ShowConnectedSource(std::uint16_t sourceID) {
    auto* container = dynamic_cast<clsContainerDataset*>(m_pWorld.get());
    clsDataset* dataset = container ? container->FindDatasetOfSource(sourceID) : nullptr;
    if (!dataset) return;
    const Rectangle bounds = dataset->GetBounds();
    if (!IsShowableBounds(bounds)) return;
    if (clsCoreView* view = GetView(); view && !view->GetViewExtent().Touches(bounds))
        view->PanTo(bounds.Centre(), false);
    Notify(NOTIFY_REDRAW_ALL, nullptr);
}

// Compares addresses: waiting is a matter of this very record, not of its name.
bool clsCoreDoc::IsWaitingDatasource(const clsDatasource* source) const {
    return std::any_of(m_WaitingDatasources.begin(), m_WaitingDatasources.end(),
                       [source](const std::unique_ptr<clsDatasource>& waiting) { return waiting.get() == source; });
}

clsDatasource* clsCoreDoc::FindDataSourceByID(std::uint16_t id) const {
    for (clsDatasource* source : m_Connected)
        if (source->GetSourceID() == id) return source;
    return nullptr;
}

// The first match wins. m_Connected also lists records still waiting from CreateDatasource, so a
// hit is no proof of a connection.
clsDatasource* clsCoreDoc::FindDataSource(const char* name) const {
    if (!name) return nullptr;
    for (clsDatasource* source : m_Connected)
        if (platform::sys::equalsNoCase(source->GetSourceName(), name)) return source;
    return nullptr;
}

std::unique_ptr<clsSortedList> clsCoreDoc::GetDatasourceList() const {
    auto list = std::make_unique<clsSortedList>(static_cast<std::int16_t>(sizeof(std::uint32_t)), CompareUInt32);
    for (const clsDatasource* source : m_Connected) {
        // The 16-bit ID is widened because the list's element size and its comparer are both those
        // of a std::uint32_t.
        const std::uint32_t id = source->GetSourceID();
        list->Add(&id);
    }
    return list;
}

clsDatasource* clsCoreDoc::CreateDatasource(const char* name) {
    auto source = std::make_unique<clsDatasource>();
    source->SetSourceName(name ? name : "");
    source->SetDescription("New datasource");
    source->SetMetrics(DSTYPE_NATIVE, dsrcAttrEditable, 15);
    source->SetRenderMetrics(0, 0, 0, 128);
    source->SetConnectString(NewConnectString());
    clsDatasource* made = source.get();
    // The waiting list owns the record and m_Connected merely points at it, so a removal has to
    // take it out of both, as ConnectToNew does.
    m_WaitingDatasources.push_back(std::move(source));
    m_Connected.push_back(made);
    return made;
}

std::int32_t clsCoreDoc::ConnectToNew(const char* name) {
    if (!m_pWorld || !name) return DS_NOT_SUPPORTED;
    // Only a record that waits: one already connected belongs to its dataset.
    auto listed = std::find_if(m_Connected.begin(), m_Connected.end(), [this, name](const clsDatasource* s) {
        return IsWaitingDatasource(s) && platform::sys::equalsNoCase(s->GetSourceName(), name);
    });
    if (listed == m_Connected.end()) return DS_FAILED;
    auto waiting = std::find_if(m_WaitingDatasources.begin(), m_WaitingDatasources.end(),
                                [&](const std::unique_ptr<clsDatasource>& s) { return s.get() == *listed; });
    // From here on source alone owns the record, which leaves both lists before the connection is
    // tried. A return with DS_NO_TYPE or a failed status therefore destroys it, and the pointer
    // CreateDatasource gave out ends with it.
    std::unique_ptr<clsDatasource> source = std::move(*waiting);
    m_WaitingDatasources.erase(waiting);
    m_Connected.erase(listed);
    if (source->GetType() == 0) {
        CORE_REPORT(CORE_WARNING, "'Type' not specified for Data-Source");
        return DS_NO_TYPE;
    }
    // A record the world takes is its dataset's; the connection puts it back on the list.
    const std::int32_t status = m_pWorld->Connect(source.get());
    if (status == DS_OK) source.release();
    return status;
}

std::int32_t clsCoreDoc::DisconnectFrom(clsDatasource* source) {
    auto* container = dynamic_cast<clsContainerDataset*>(m_pWorld.get());
    if (!source || !container) return DS_FAILED;
    const std::uint16_t id = source->GetSourceID();
    clsDataset* dataset = container->FindDatasetOfSource(id);
    // Only the very record its dataset serves: a record still waiting has none.
    if (!dataset || dataset->GetDatasource(id) != source) return DS_FAILED;
    // The source's features leave without a word: the document's lists let go of them first.
    for (clsArea* area = dataset->GetNextArea(nullptr); area; area = dataset->GetNextArea(area))
        if (SourceIDOfArea(area->GetAreaID()) == id) ForgetAreaObjects(area->GetAreaID());
    // The disconnection frees the source ID and takes the record off the connected list.
    if (m_pWorld->DisconnectSource(id) != DS_OK) return DS_FAILED;
    // Releasing makes the dataset give up the record, so that it can be deleted below. If that
    // fails, the source has already been disconnected, so it is connected again and the record
    // stays with its dataset.
    if (dataset->ReleaseDatasource(source) != DS_OK) {
        if (dataset->ReconnectSource(id) != DS_OK) CORE_REPORT(CORE_ERROR, "Lost connection after failure to detach.");
        return DS_FAILED;
    }
    // A dataset that has lost its last source is taken out of the world and deleted. If the world
    // does not let go of it, it is left alone.
    if (!dataset->GetNextDatasource(nullptr)) {
        if (clsWorldDataset* world = World(); world && world->DetachDataset(dataset) == DS_OK) delete dataset;
    }
    // Freed after the dataset has given it up; the caller's pointer is dead from here on.
    delete source;
    Notify(NOTIFY_REDRAW_ALL, nullptr);
    return DS_OK;
}
