// Imports and exports by file extension: files handed to the world's data sets, image lists
// entry by entry, areas and feature lists written as DXF and NTF, other formats offered to
// the export modules, and the names of NTF files read as gazetteer rows.
#include "core/document/COREDOC.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "core/exchange/DXFW.h"
#include "core/exchange/EXPSRC.h"
#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/NTF2W.h"
#include "core/exchange/NTFREAD.h"
#include "core/objects/AREA.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DLDREAD.h"
#include "core/storage/IDPOOL.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/ZFILE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"
#include "platform/win/timers.h"

namespace {

// The area notice of a compatibility-mode import; the host answers with the area's ID.
constexpr std::int32_t NOTIFY_IMPORT_AREA = 0x20002;
// Background steps the world's data sets are given before an import and after each entry
// of an image list.
constexpr int PENDING_WORK_STEPS = 50;
// The programmatic identifier of the Helmert transform the import framework wraps a module in.
constexpr const char* HELMERT_IDENTIFIER = "SIMILARITYFIT.1";
// What the writers are given: upper-case names, map units to metres (DXF) or millimetres
// (NTF), three decimals.
constexpr double DXF_SCALE = 1.0 / 1000000.0;
constexpr double NTF_SCALE = 1.0 / 1000.0;
constexpr std::int16_t DXF_DECIMALS = 3;
// The timer resolution asked for while a feature list is exported, in milliseconds.
constexpr unsigned EXPORT_TIMER_RESOLUTION = 10;

enum class FileKind { other, dxf, ntf };

FileKind KindOf(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == ".dxf") return FileKind::dxf;
    if (extension == ".ntf") return FileKind::ntf;
    return FileKind::other;
}

void DoPendingWork(clsDataset* world) {
    for (int i = 0; i < PENDING_WORK_STEPS; ++i) world->DoIdleWork();
}

// The area's DXF info block, if it came from a DXF file.
const clsDXFInfoBlock* DXFInfoOf(const clsCoreDoc& doc, std::int32_t areaID) {
    const clsArea* area = doc.GetArea(areaID);
    return area ? dynamic_cast<const clsDXFInfoBlock*>(area->GetInfoBlocks()) : nullptr;
}

// A copy of every record, owning copies of what the records own.
void CopyOptions(const clsNamedValueArray& from, clsNamedValueArray* to) {
    for (std::int32_t i = 0; i < from.GetCount(); ++i)
        to->SetValue(const_cast<clsNamedValueArray&>(from).ElementAt(i));
}

// The multimedia timer's fine resolution for one scope; a refusal is reported and the
// work goes on without it.
class TimerResolution {
public:
    TimerResolution()
        : m_bGranted(platform::win::timeBeginPeriod(EXPORT_TIMER_RESOLUTION) == platform::win::TIMERR_NOERROR) {
        if (!m_bGranted) CORE_REPORT(CORE_ERROR, "Timer resolution not available.");
    }
    ~TimerResolution() {
        if (m_bGranted) platform::win::timeEndPeriod(EXPORT_TIMER_RESOLUTION);
    }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

private:
    bool m_bGranted;
};

// The document listening to a writer or reader for one scope.
template <class Transfer>
class Listening {
public:
    Listening(Transfer& transfer, clsCoreDoc* doc)
        : m_Transfer(transfer), m_pListener(static_cast<clsNotifyObject*>(doc)) {
        m_Transfer.AddHandler(m_pListener, clsNotifyObject::GetNotifyCallback());
    }
    ~Listening() { m_Transfer.RemoveHandler(m_pListener); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    Transfer& m_Transfer;
    void* m_pListener;
};

// Writes the listed features changed after the time, then finishes the file: true when
// every step went well. The writer hears of each new area first (its ID, whether it is the
// list's first), and a false answer ends the writing. A listed feature that is missing is
// reported and left out.
template <class Writer, class NewArea>
bool WriteFeatureList(clsCoreDoc& doc, Writer& writer, const std::string& listPath, std::uint32_t modifiedAfter,
                      NewArea newArea) {
    clsFeatureIDFile list(listPath);
    bool first = true;
    std::int32_t lastArea = clsFeatureIDFile::NO_AREA;
    for (;;) {
        clsFeatureIDPair pair{};
        const std::int32_t read = list.Next(&pair);
        if (read == clsFeatureIDFile::PAIR_END) break;
        if (read != clsFeatureIDFile::PAIR_DONE) return false;
        if (first || pair.areaID != lastArea) {
            if (!newArea(pair.areaID, first)) return false;
            first = false;
            lastArea = pair.areaID;
        }
        clsDrawnObject* feature = doc.TryFindFeature(pair.featureID, pair.areaID, nullptr);
        if (!feature) {
            CORE_REPORT(CORE_ERROR, "Feature Not Found during export");
            continue;
        }
        if (feature->GetTimestamp().GetValue() > modifiedAfter && !writer.WriteFeature(feature)) return false;
    }
    return writer.Finish();
}

}  // namespace

void clsCoreDoc::SetHelmertParameters(double a, double b, double c, double d) {
    std::string text = HELMERT_IDENTIFIER;
    for (const double value : {a, b, c, d}) {
        // The shortest text that reads back as the same number, never more than 17 digits.
        char digits[64];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
        text += ',';
        text.append(digits, written.ptr);
    }
    SetHelmertText(text);
}

bool clsCoreDoc::ChooseTargetDataSource(std::int32_t type, std::uint16_t* sourceID, bool mayChange) {
    if (!sourceID || (type != DSTYPE_NATIVE && type != DSTYPE_NATIVE_RASTER)) return false;
    const clsDatasource* given = m_pWorld ? m_pWorld->GetDatasource(*sourceID) : nullptr;
    if (given && given->GetType() == type) return true;
    if (!mayChange) return false;
    if (type == DSTYPE_NATIVE) {
        *sourceID = 0;
        return true;
    }
    bool found = false;
    for (const clsDatasource* source : m_Connected) {
        // A record still waiting to connect has no source to import into.
        if (IsWaitingDatasource(source) || source->GetType() != type) continue;
        *sourceID = source->GetSourceID();
        found = true;
        if (platform::sys::lowerAscii(source->GetSourceName()).find("default") != std::string::npos) break;
    }
    return found;
}

std::int32_t clsCoreDoc::ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                                    bool mayChangeSource) {
    clsTimersSuspended timers;
    if (!path || !*path) return -1;
    std::string file = path;
    clsExtractedFile extracted;
    if (LowerExtension(file) == ".zip") {
        // Extract reports what failed.
        if (!clsZipFile::Extract(file.c_str(), 0, extracted.Path())) return -1;
        file = extracted.Path();
    }
    if (!m_pWorld || !m_pWorld->IsConnected()) {
        CORE_REPORT(CORE_ERROR, "Error: No connected datasources to import to.");
        return -1;
    }
    DoPendingWork(m_pWorld.get());

    if (m_bPreDatasetVB) {
        clsAreaNotice notice{clsDataset::GetAreaNameForFile(file.c_str()), UNASSIGNED_AREA_ID};
        Notify(NOTIFY_IMPORT_AREA, &notice);
        if (notice.areaID == 0 || notice.areaID == UNASSIGNED_AREA_ID) return IMPORT_NO_HOST_AREA;
        return m_pWorld->ImportFile(file.c_str(), 0, AreaNumberOfArea(notice.areaID), nullptr, nullptr);
    }

    clsNamedValueArray options;
    BuildImportOptions(&options);
    // The copy of an older image list lives as long as the import.
    clsImageListPath list;
    ConvertImageList(file.c_str(), &list);
    if (!platform::sys::equalsNoCase(list.GetPath(), file)) file = list.GetPath();

    if (LowerExtension(file) != ".icf") {
        if (!ChooseTargetDataSource(DSTYPE_NATIVE, &sourceID, mayChangeSource)) return IMPORT_NO_TARGET_SOURCE;
        return m_pWorld->ImportFile(file.c_str(), sourceID, areaNumber, &options, nullptr);
    }

    clsRasterListReader reader;
    if (!reader.Open(file, 0)) return -1;
    const std::int32_t type = reader.GetEntityKind() == DLD_ENTITY_ICF ? DSTYPE_NATIVE_RASTER : DSTYPE_NATIVE;
    if (!ChooseTargetDataSource(type, &sourceID, mayChangeSource)) return IMPORT_NO_TARGET_SOURCE;
    for (;;) {
        std::int32_t status = reader.NextTile();
        if (status == DLD_END) return 0;
        if (status != DLD_OK) return status;
        // Each entry's settings go with the import options alone: one entry's bounds must
        // never reach the next, as the first of two records of a name is the one read.
        clsNamedValueArray entryOptions;
        CopyOptions(options, &entryOptions);
        reader.WriteTileOptions(entryOptions);
        status = m_pWorld->ImportFile(reader.GetTileFilePath().c_str(), sourceID, reader.GetTileID(), &entryOptions,
                                      nullptr);
        DoPendingWork(m_pWorld.get());
        if (status != 0) return status;
    }
}

std::int32_t clsCoreDoc::ExtractText(const char* path) {
    if (!path || KindOf(path) != FileKind::ntf) return -1;
    clsNTFReader reader;
    if (reader.Open(path, 0) != 0) return -1;
    Listening<clsNTFReader> listening(reader, this);
    reader.ReadText(this);
    return 0;
}

bool clsCoreDoc::ExportFile(const char* path, std::int32_t areaID, bool) {
    clsTimersSuspended timers;
    if (!path || !*path) return false;
    switch (KindOf(path)) {
        case FileKind::dxf: {
            const clsDXFInfoBlock* info = DXFInfoOf(*this, areaID);
            clsDXFWriter writer(false, true, info && info->byteValue != 0, DXF_SCALE, DXF_DECIMALS);
            bool written = false;
            if (writer.Open(path, platform::sys::File::modeCreate | platform::sys::File::modeWrite, this)) {
                Listening<clsDXFWriter> listening(writer, this);
                written = writer.WriteArea(this, areaID, GetShapeDictionary());
            }
            writer.Close();
            return written;
        }
        case FileKind::ntf: {
            clsNTFWriter writer(false, NTF_SCALE);
            bool written = false;
            if (writer.Open(path)) {
                Listening<clsNTFWriter> listening(writer, this);
                written = writer.WriteArea(this, areaID);
            }
            writer.Close();
            return written;
        }
        default:
            return false;
    }
}

bool clsCoreDoc::ExportFileViaFID(const char* path, std::int32_t, std::int32_t, std::int32_t maxFeatures,
                                  std::int32_t fileCount, std::uint32_t modifiedAfter, bool,
                                  std::int16_t exportHeights) {
    if (!path || !*path) return false;
    const std::string file = path;
    const std::string listPath = file.substr(0, file.size() >= 3 ? file.size() - 3 : 0) + "FID";
    const FileKind kind = KindOf(file);
    if (kind == FileKind::ntf && fileCount > 1) return false;
    TimerResolution resolution;

    clsNamedValueArray options;
    options.SetValue(clsNamedVariant("INIFILEPATH", MakeOwnedTextVariant(m_strIniFileName.c_str())));
    options.SetValue(clsNamedVariant("EXPORTHEIGHTS", MakeShortVariant(exportHeights)));
    {
        clsFeatureIDFile list(listPath);
        clsExportSource source(this);
        Listening<clsExportSource> listening(source, this);
        if (source.RunExport(path, &list, maxFeatures, modifiedAfter, &options) == 0) return true;
    }
    if (kind == FileKind::other) return false;

    if (kind == FileKind::dxf) {
        clsDXFWriter writer(exportHeights != 0, true, false, DXF_SCALE, DXF_DECIMALS);
        clsShapeDictionary* shapes = GetShapeDictionary();
        if (!writer.Open(path, platform::sys::File::modeCreate | platform::sys::File::modeWrite, this) || !shapes)
            return false;
        Listening<clsDXFWriter> listening(writer, this);
        const bool begun = writer.BeginFeatures(this, shapes, maxFeatures);
        // One file: the handles follow each area's DXF origin (unchanged for an area without).
        const auto newArea = [&](std::int32_t areaID, bool) {
            const clsDXFInfoBlock* info = fileCount == 1 ? DXFInfoOf(*this, areaID) : nullptr;
            if (info) writer.SetWriteHandles(info->byteValue != 0);
            return true;
        };
        // The registration goes, then the writer closes its file as it goes.
        return begun && WriteFeatureList(*this, writer, listPath, modifiedAfter, newArea);
    }
    clsNTFWriter writer(exportHeights != 0, NTF_SCALE);
    if (!writer.Open(path)) return false;
    Listening<clsNTFWriter> listening(writer, this);
    const bool begun = writer.BeginFeatures(this, maxFeatures);
    const auto newArea = [&](std::int32_t areaID, bool first) {
        if (!first && fileCount != 1) CORE_REPORT(CORE_ERROR, "Can't write multiple areas to NTF");
        return writer.BeginArea(this, GetArea(areaID));
    };
    return begun && WriteFeatureList(*this, writer, listPath, modifiedAfter, newArea);
}

void clsCoreDoc::BeginExporting() {
    clsFormatDll* transfer = GetFormatDll();
    transfer->Bind(this);
    transfer->BeginExport();
}

void clsCoreDoc::EndExporting() { GetFormatDll()->EndExport(); }
