// The document's settings: reading the settings file it is given, and the storage objects
// made from the storage types it names.
#include <charconv>
#include <string>

#include "core/document/COREDOC.h"
#include "core/storage/CDFILE.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/sys.h"

std::uint32_t CoreTraceFlags = 0;
bool CheckQuadtreeDuringUnload = true;
bool DestroyWaitingDuringUnload = false;
bool UseDCFontMeasurement = false;
bool RemeasurePagedText = false;
bool QuickZipTest = false;

namespace {

// A setting is on when its 16-bit value is not 0.
bool IsOn(const char* section, const char* key, std::int16_t defaultValue, const char* file) {
    return ReadProfileInt(section, key, defaultValue, file) != 0;
}

// The leading whole number of the text (after blanks, with a sign), held between the
// limits; the default when there is none.
std::int32_t ClampedNumber(const std::string& text, std::int32_t defaultValue, std::int32_t low, std::int32_t high) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    long long value = 0;
    const char* end = p + std::char_traits<char>::length(p);
    auto [next, error] = std::from_chars(p, end, value);
    if (next == p) value = defaultValue;
    else if (error == std::errc::result_out_of_range) value = (*p == '-') ? low : high;
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<std::int32_t>(value);
}

// An unopened storage of the type named by the setting; none for "none" where allowed, and
// none with the report for a type that is not known.
std::unique_ptr<clsStorage> StorageOfType(const std::string& type, bool noneAllowed, const char* unknownMessage) {
    if (noneAllowed && platform::sys::equalsNoCase(type, "none")) return nullptr;
    std::unique_ptr<clsStorage> storage = cdfile::MakeStorage(type.c_str());
    if (!storage) CORE_REPORT(CORE_ERROR, "%s", unknownMessage);
    return storage;
}

}  // namespace

void clsCoreDoc::SetIniFileName(const char* fileName) {
    m_strIniFileName = fileName ? fileName : "";
    const char* file = m_strIniFileName.c_str();

    // The working directory of this moment is what "$app" stands for.
    SetAppFolder(GetWorkingFolder());

    std::uint32_t trace = 0;
    if (IsOn("Debug", "OLETrace", 0, file)) trace |= TRACE_OLE;
    if (IsOn("Debug", "OLETraceArgs", 0, file)) trace |= TRACE_OLE_ARGS;
    if (IsOn("Debug", "Paging", 0, file)) trace |= TRACE_PAGING;
    if (IsOn("Debug", "Storage", 0, file)) trace |= TRACE_STORAGE;
    if (IsOn("Debug", "NoTracing", 0, file)) trace |= TRACE_NO_TRACING;
    CoreTraceFlags = trace;
    QDFNewStreamReclaimOK = IsOn("Debug", "QDFNewStreamReclaimOK", 1, file);
    CheckQuadtreeDuringUnload = IsOn("Debug", "CheckQuadtreeDuringUnload", 1, file);
    DestroyWaitingDuringUnload = IsOn("Debug", "DestroyWaitingDuringUnload", 0, file);

    m_bPreDatasetVB = IsOn("Compatibility", "PreDatasetVB", 1, file);

    UseDCFontMeasurement = IsOn("General", "UseDCFontMeasurement", 0, file);
    RemeasurePagedText = IsOn("General", "RemeasurePagedText", 0, file);
    m_bSavePointsOfInterest = IsOn("General", "SavePointsOfInterest", 1, file);
    QuickZipTest = IsOn("General", "QuickZipTest", 0, file);
    m_nCopyBufferSize =
        ClampedNumber(GetConfigString("General", "CopyBufferSize", "16384", file), 16384, COPY_BUFFER_MIN, COPY_BUFFER_MAX);
    m_bDontCheckDLDFiles = IsOn("General", "DLDDontCheckFilesExist", 0, file);
    m_bAllowImportIfNotEmpty = IsOn("General", "AllowImportIfNotEmpty", 0, file);
    m_bDLDRastersAreICFs = IsOn("General", "DLDRastersAreICFs", 0, file);

    // Paths are written with '/'; an empty state folder stays empty, so that the storages
    // are named relative to the working directory rather than the root.
    m_strStateFolder = platform::sys::normalizeSeparators(GetConfigString("Paths", "State", "", file));
    if (!m_strStateFolder.empty() && m_strStateFolder.back() != '/') m_strStateFolder += '/';
    m_strWorkStoragePath =
        m_strStateFolder + platform::sys::normalizeSeparators(GetConfigString("General", "WorkStorageName", "WORK.STG", file));
    m_strCheckpointStoragePath =
        m_strStateFolder +
        platform::sys::normalizeSeparators(GetConfigString("General", "CheckpointStorageName", "CHKPT.STG", file));

    m_pWorkStorage = StorageOfType(GetConfigString("General", "WorkStorageType", "filesystem", file), true,
                                   "Unknown storage type specified for work storage");
    m_pCheckpointStorage = StorageOfType(GetConfigString("General", "CheckpointStorageType", "filesystem", file), true,
                                         "Unknown storage type specified for checkpoint");
    m_pDocumentStorage = StorageOfType(GetConfigString("General", "DocumentStorageType", "filesystem", file), false,
                                       "Unknown storage type specified for document");
}
