// The document file: the small streams that tie a document's storages together ("Version",
// "Document", the external-file signature, the deleted-streams list, packed external files)
// and the path substitution pair. The operations themselves are members of clsCoreDoc
// (core/document/COREDOC.h), built in core/document/COREDOC_FILE.cpp; CDFILE.cpp holds the
// formats and the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/export.h"

class clsStorage;

// One path substitution: the readers of demand-loaded data replace `from` by `to` in the
// paths they read.
class ORBEL_API clsSubstitution {
public:
    clsSubstitution() = default;
    std::string from;
    std::string to;
};

// ---- Formats ----

// The only document version written and supported.
inline constexpr std::int16_t DOCUMENT_VERSION = 0x0403;
// The header line of "Version": 15 characters and the end-of-text byte.
inline constexpr std::string_view DOCFILE_HEADER{"ORBEL DOCFILE\r\n\x1a", 16};
inline constexpr std::uint32_t SIGNATURE_FORM = 1;
inline constexpr std::uint32_t SIGNATURE_SIZE = 12;

// Part sizes of packed files.
inline constexpr std::int32_t EXT_CHUNK_DEFAULT = 65536;
inline constexpr std::int32_t EXT_CHUNK_MIN = 16384;
// The part size that selects the contiguous form.
inline constexpr std::int32_t EXT_CHUNK_CONTIGUOUS = -1;
// Above this compression level the contiguous form is written with the document's level.
inline constexpr std::int32_t EXT_COMPRESS_THRESHOLD = 75;

// Marker file of an update under way: the document file name and the external file list,
// written before the update touches the document and removed when it is complete.
inline constexpr const char* UPDATE_MARKER = "fubar.upd";
// The other files of the state folder: the markers of a state save or restore and of a
// checkpoint or revert under way, the signature of the unpacked external files, and the
// document's shapes saved with its state.
inline constexpr const char* MARKER_STATE = "fubar.ss";
inline constexpr const char* MARKER_CHECKPOINT = "fubar.chk";
inline constexpr const char* SIGNATURE_FILE = "EXTERNAL.SIG";
inline constexpr const char* STATE_SYMBOL_FILE = "STATE.SYM";
// The signature kept aside when the document's own cannot be written there.
inline constexpr const char* POSSIBLE_SIGNATURE_FILE = "POSSIBLE.SIG";
// The working and checkpoint storages' names in the state folder unless the settings give
// others ([General] WorkStorageName, CheckpointStorageName).
inline constexpr const char* WORK_STORAGE_DEFAULT = "WORK.STG";
inline constexpr const char* CHECKPOINT_STORAGE_DEFAULT = "CHKPT.STG";
// Beside the working storage while a revert builds and swaps it: the reverted storage, the
// old one during the swap, the unpacked external files and the state-folder files they
// replace.
inline constexpr const char* REVERT_STORAGE = "$REVERT$.STG";
inline constexpr const char* REVERT_OLD_STORAGE = "$OLDWRK$.STG";
inline constexpr const char* REVERT_FILES = "$REVERT$.EXT";
inline constexpr const char* REVERT_BACKUP = "$REVERT$.BAK";
// In the state folder: the document being built by a compaction, and the old document while
// the new one takes its place.
inline constexpr const char* COMPACT_NEW_NAME = "$NEWCHK$.STG";
inline constexpr const char* COMPACT_OLD_NAME = "$OLDDOC$.STG";

// Every name the document's own work gives an entry of the state folder, beside the external
// files it unpacks there: the working and checkpoint storages under the names the settings
// give them, the markers, the signatures, the state's shapes, and the storages of a revert
// and of a compaction. What the program clears of a state folder is asked of this list, so
// that a file of the user's own is never taken for the engine's.
inline std::vector<std::string> StateFolderEntryNames(std::string_view workStorageName,
                                                      std::string_view checkpointStorageName) {
    return {std::string(workStorageName), std::string(checkpointStorageName), UPDATE_MARKER, MARKER_STATE,
            MARKER_CHECKPOINT, SIGNATURE_FILE, POSSIBLE_SIGNATURE_FILE, STATE_SYMBOL_FILE, REVERT_STORAGE,
            REVERT_OLD_STORAGE, REVERT_FILES, REVERT_BACKUP, COMPACT_NEW_NAME, COMPACT_OLD_NAME};
}

// The bytes of the small streams.
ORBEL_API std::string VersionStreamBytes();
ORBEL_API std::string DocumentNameBytes(const std::string& fileName);
ORBEL_API std::string SignatureBytes(std::uint32_t time, std::uint32_t tick);

// The signature's time (seconds since 1970); tests put a clock of their own. Answers the
// one it replaces; none puts the system clock back.
using SignatureClock = std::function<std::uint32_t()>;
ORBEL_API SignatureClock SetSignatureClock(SignatureClock clock);

// Called with a short label at the steps of an update, a state save or restore, a checkpoint
// or revert and the maintenance of a document; a test throws from it to stop the work there
// as a crash would. Every change to a file is a fault point of the platform's hook as well
// (platform/sys/faults.h), so no label stands before a single file change of an update.
// Answers the probe it replaces.
using UpdateProbe = std::function<void(const char* what)>;
ORBEL_API UpdateProbe SetUpdateProbe(UpdateProbe probe);

// Makes every new, closed storage of a type a document keeps or writes into: its document,
// working and checkpoint storages, a revert's working storage and the storages of compaction,
// conversion and moving; none for an unknown type. By default NewStorageOfType; tests give
// storages that fail. Answers the maker it replaces; none puts the default back.
using StorageMaker = std::function<std::unique_ptr<clsStorage>(const char* typeName)>;
ORBEL_API StorageMaker SetStorageMaker(StorageMaker maker);

// The file name an unpacked element may take in the state folder: the part after the last
// '\' or '/'; empty when that part is empty, ".", ".." or holds a zero byte.
ORBEL_API std::string UnpackedFileName(std::string_view packedName);

// The hooks as the document's operations read them (the document's settings make their
// storages through the maker too, COREDOC3.cpp); what only the document file's own units
// share is in core/document/COREDOC_FILE_internal.h.
namespace cdfile {
// A new storage through the maker of SetStorageMaker.
std::unique_ptr<clsStorage> MakeStorage(const char* typeName);
// Calls the update probe (SetUpdateProbe) with the label.
void Probe(const char* what);
inline void Probe(const std::string& what) { Probe(what.c_str()); }
// The signature's time: the clock of SetSignatureClock, else the system's.
std::uint32_t SignatureTime();
}  // namespace cdfile
