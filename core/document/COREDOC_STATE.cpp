// The working state: what it takes to take a document up again (its view, the state of its
// world data source, its shapes, the raster sequence and its points of interest), saved into
// state streams and the state folder, and restored from them. Members of clsCoreDoc; see
// "Working state" in core/storage/README.md.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "core/document/COREDOC.h"
#include "core/document/COREDOC_FILE_internal.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMFILE.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/DATASET.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/RASTER.h"
#include "core/storage/STG.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

using platform::sys::File;
using platform::sys::FileException;
using namespace cdfile;

namespace {

constexpr std::uint32_t POI_RECORD_SIZE = 32;

void ForwardNotice(std::int32_t code, void* data, void*, void* listener, bool*) {
    static_cast<clsCoreDoc*>(listener)->Notify(code, data);
}

void CloseQuietly(File& stream) {
    try {
        stream.Close();
    } catch (const FileException&) {
    }
}

std::string PoiRecord(std::uint32_t serial, double x, double y, std::int32_t filter, std::int32_t tag) {
    std::string record(POI_RECORD_SIZE, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(record.data());
    platform::sys::putLE32(b, serial);
    platform::sys::putLE64(b + 8, std::bit_cast<std::uint64_t>(x));
    platform::sys::putLE64(b + 16, std::bit_cast<std::uint64_t>(y));
    platform::sys::putLE32(b + 24, static_cast<std::uint32_t>(filter));
    platform::sys::putLE32(b + 28, static_cast<std::uint32_t>(tag));
    return record;
}

}  // namespace

clsCoreView* clsCoreDoc::GetCurrentView() {
    if (!m_pView) m_pView = {new clsCoreView, [](clsCoreView* view) { delete view; }};
    return m_pView.get();
}

void clsCoreDoc::LoadMarkerShapes() {
    clsMarkStore* store = GetMarkStore();
    if (!store) return;
    std::unique_ptr<clsSortedSet> markers = store->MarkersInRange(0, 0xFFFFFFFFu, true);
    for (std::int32_t i = 0; markers && i < markers->GetCount(); ++i) {
        clsMarker* marker = nullptr;
        markers->GetAt(i, &marker);
        clsShape* shape = marker ? marker->GetShape() : nullptr;
        if (!shape) continue;
        clsShape* bound = GetShapeDictionary()->Find(shape->GetName());
        store->ChangeMarker(marker, bound ? bound : GetDefaultShape());
    }
}

// ---- Saving ----

// A storage that fails under a step (a stream it cannot create, a directory it cannot
// write) fails the save like a failed write; the marker stays.
bool clsCoreDoc::WriteState() try {
    clsStorage* doc = m_pDocumentStorage.get();
    clsStorage* work = m_pWorkStorage.get();
    if (!doc || !doc->IsOpen() || (work && !work->IsOpen())) return false;
    clsStorage* holder = work ? work : doc;

    Probe("state marker");
    if (!MakeMarker(StatePath(MARKER_STATE))) return false;

    // The view, in a content file of its own.
    Probe("state view");
    {
        std::unique_ptr<File> stream = OpenStateStream("DocState", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
        if (!stream) return false;
        bool written = false;
        try {
            stream->SetLength(0);
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(stream.get());
            if (!file) {
                CloseQuietly(*stream);
                holder->DestroyElement("DocState");
                return false;
            }
            file->SetCompressionLevel(m_nCompression);
            file->AddHandler(ForwardNotice, this);
            written = file->WriteViewState(GetCurrentView());
            file->Flush();
            written = written && file->IsGood();
            file->RemoveHandler(this);
            file.reset();
            stream->Close();
        } catch (const FileException&) {
            written = false;
        }
        if (!written) {
            stream.reset();
            holder->DestroyElement("DocState");
            return false;
        }
    }

    // The data sets write what they hold, then the world data source its state. A state
    // without its world could not be taken up again: either failure fails the save.
    Probe("flush data sets");
    clsDataset* world = m_pWorld.get();
    if (!world || world->Flush() != 0) return false;
    Probe("world state");
    {
        std::unique_ptr<clsStorage> geo = holder->OpenStorage("GeoWorld", STG_OPEN_CREATE);
        if (!geo) return false;
        bool saved = false;
        try {
            saved = world->SaveState(geo.get()) == 0;
            geo->Close(0);
        } catch (const FileException&) {
            saved = false;
        }
        if (!saved) {
            geo.reset();
            holder->DestroyElement("GeoWorld");
            return false;
        }
    }

    Probe("state shapes");
    {
        // The state folder's files stop matching the document's packed copies here: without
        // the signature the next open unpacks them again instead of taking these shapes up
        // with the document's older content.
        // A signature that cannot be removed would keep vouching for the old shapes.
        const std::string signature = StatePath(SIGNATURE_FILE);
        bool written = platform::sys::removeFile(signature) == 0 || !Exists(signature);
        clsSymbolFile symbols;
        written = written && symbols.Open(StatePath(STATE_SYMBOL_FILE), File::modeCreate | File::modeWrite);
        if (written) {
            written = symbols.Write(GetShapeDictionary());
            try {
                symbols.Close();
            } catch (const FileException&) {
                written = false;
            }
            // A replacement that could not be put in place is reported by the symbol file
            // but not answered: what is at the path must be the file.
            platform::sys::FileStatus status;
            if (platform::sys::fileStatus(StatePath(STATE_SYMBOL_FILE), status) != 0 || status.isDirectory)
                written = false;
        }
        if (!written) {
            CORE_REPORT(CORE_ERROR, "Can't write symbol state file!");
            return false;
        }
    }

    Probe("raster sequence");
    {
        std::unique_ptr<File> seqs = OpenStateStream("Seqs", STG_OPEN_CREATE, 4);
        if (!seqs) return false;
        std::uint8_t bytes[4];
        platform::sys::putLE32(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(clsRaster::GetRasterSequence())));
        try {
            seqs->SetLength(0);
            seqs->Write(bytes, 4);
            seqs->Close();
        } catch (const FileException&) {
            return false;
        }
    }

    if (m_bSavePointsOfInterest) {
        Probe("points of interest");
        {
            std::unique_ptr<File> pois = OpenStateStream("POIS", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
            if (!pois) return false;
            std::string bytes;
            std::unique_ptr<clsSortedSet> points =
                GetMarkStore()->MarkersInRange(POI_GROUP << 24, 0xFFFFFFFFu, true);
            for (std::int32_t i = 0; points && i < points->GetCount(); ++i) {
                clsMarker* marker = nullptr;
                points->GetAt(i, &marker);
                if (!marker || marker->GetGroup() != POI_GROUP) continue;
                auto* poi = static_cast<clsPointOfInterest*>(marker);
                const clsDPoint at = poi->GetPosition();
                bytes += PoiRecord(poi->GetID(), at.x, at.y, poi->GetMarkupFilter(), poi->GetTag());
            }
            bytes += std::string(POI_RECORD_SIZE, '\0');
            try {
                pois->SetLength(0);
                pois->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
                pois->Close();
            } catch (const FileException&) {
                return false;
            }
        }
    }

    // A single file holds what was written only once committed: until then a failure or a
    // crash would leave the last state but the marker gone, or the new shapes beside it.
    if (auto* file = dynamic_cast<clsQdfFile*>(work)) {
        Probe("state commit");
        file->Commit(0);
    }
    Probe("state done");
    if (!work) doc->m_bCommitOnClose = true;
    platform::sys::removeFile(StatePath(MARKER_STATE));
    return true;
} catch (const FileException& e) {
    CORE_REPORT(CORE_ERROR, "%s", e.what());
    return false;
}

// ---- Restoring ----

bool clsCoreDoc::IsStateRestorable() {
    clsStorage* doc = m_pDocumentStorage.get();
    if (!doc || doc->IsOpen()) return false;
    clsStorage* work = m_pWorkStorage.get();
    if (!work) return !m_strDocumentFileName.empty();
    const bool wasOpen = work->IsOpen();
    if (!wasOpen && OpenWorkStorage() != 0) return false;
    const bool restorable = work->GetElementInfo("Document", nullptr) && work->GetElementInfo("DocState", nullptr) &&
                            !Exists(StatePath(MARKER_STATE));
    if (!wasOpen) CloseStateStorages();
    return restorable;
}

std::string clsCoreDoc::GetStateDocument() {
    if (!m_pDocumentStorage || m_pDocumentStorage->IsOpen()) return {};
    clsStorage* work = m_pWorkStorage.get();
    if (!work) return IsStateRestorable() ? m_strDocumentFileName : std::string();
    // Opened once for the question and the name.
    const bool wasOpen = work->IsOpen();
    if (!wasOpen && OpenWorkStorage() != 0) return {};
    std::string name;
    if (IsStateRestorable()) {
        if (std::unique_ptr<File> stream = work->OpenStream("Document", 0, STG_NO_SIZE_HINT)) {
            if (!ReadDocumentName(*stream, name)) name.clear();
            CloseQuietly(*stream);
        }
    }
    if (!wasOpen) CloseStateStorages();
    return name;
}

bool clsCoreDoc::RestoreState() {
    clsStorage* doc = m_pDocumentStorage.get();
    clsDataset* world = m_pWorld.get();
    if (!doc || (world && world->IsConnected())) return false;
    if (OpenWorkStorage() != 0) return false;
    // An update cut short is finished first: its state then lives in the document.
    if (!FinishInterruptedUpdate()) {
        CloseStateStorages();
        return false;
    }
    if (!IsStateRestorable()) {
        CORE_REPORT(CORE_ERROR, "Asked to restore an invalid state - ignoring");
        CloseStateStorages();
        return false;
    }
    clsStorage* work = m_pWorkStorage.get();

    Probe("restore markers");
    MakeMarker(StatePath(MARKER_CHECKPOINT));
    MakeMarker(StatePath(MARKER_STATE));
    LoadSubstitutions();

    Probe("restore document storage");
    if (!work) {
        if (OpenDocumentStorage(m_strDocumentFileName.c_str(), true) != 0) return false;
    } else {
        std::unique_ptr<File> stream = OpenWorkStream("Document", 0, STG_NO_SIZE_HINT);
        std::string name;
        const bool read = stream && ReadDocumentName(*stream, name);
        if (stream) CloseQuietly(*stream);
        if (!read || OpenDocumentStorage(name.c_str(), true) != 0) return false;
        m_strDocumentFileName = name;
        if (!m_bReadOnly) {
            RenameLegacyElements(doc);
        }
    }
    doc->m_bCommitOnClose = false;
    // A restore that fails leaves no storage open, so that nothing half restored is saved
    // and the document opens again as it is.
    auto fail = [this, doc] {
        CloseUncommitted(doc);
        CloseStateStorages();
        return false;
    };

    Probe("restore shapes");
    {
        clsSymbolFile symbols;
        std::string bitmaps = GetConfigString("Paths", "Bitmaps", "", m_strIniFileName.c_str());
        if (!bitmaps.empty() && bitmaps.back() != '/' && bitmaps.back() != '\\') bitmaps += '/';
        symbols.SetBitmapFolder(bitmaps);
        if (!symbols.Open(StatePath(STATE_SYMBOL_FILE), File::modeRead)) return fail();
        Owned<clsShapeDictionary> shapes(new clsShapeDictionary(DOCUMENT_DICTIONARY_NAME),
                                         [](clsShapeDictionary* d) { delete d; });
        shapes->Add(GetDefaultShape());
        // Errors are reported line by line; the shapes read stay.
        symbols.Read(shapes.get());
        try {
            symbols.Close();
        } catch (const FileException&) {
        }
        m_pShapes = std::move(shapes);
        LoadMarkerShapes();
        LoadMarkShapes();
    }

    Probe("restore view");
    {
        std::unique_ptr<File> stream = OpenStateStream("DocState", 0, STG_NO_SIZE_HINT);
        if (!stream) {
            CORE_REPORT(CORE_ERROR, "No state stream found.");
            return fail();
        }
        bool read = false;
        try {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
            if (!file) {
                CORE_REPORT(CORE_ERROR, "Unable to read state stream");
                CloseQuietly(*stream);
                return fail();
            }
            file->AddHandler(ForwardNotice, this);
            read = file->ReadViewState(GetCurrentView());
            file->RemoveHandler(this);
        } catch (const FileException&) {
            read = false;
        }
        CloseQuietly(*stream);
        if (!read) {
            CORE_REPORT(CORE_ERROR, "Unable to read state stream");
            return fail();
        }
    }

    Probe("restore world");
    {
        clsStorage* holder = work ? work : doc;
        std::unique_ptr<clsStorage> geo = holder->OpenStorage("GeoWorld", STG_OPEN_CREATE);
        if (geo) {
            std::int32_t result = world ? world->LoadState(geo.get()) : -1;
            if (result == 0) result = world->Reconnect();
            try {
                geo->Close(0);
            } catch (const FileException&) {
            }
            if (result != 0) {
                CORE_REPORT(CORE_ERROR, "Can't reconnect datasets!");
                return fail();
            }
        }
    }

    Probe("restore raster sequence");
    if (std::unique_ptr<File> seqs = OpenStateStream("Seqs", 0, STG_NO_SIZE_HINT)) {
        std::uint8_t bytes[4];
        try {
            if (seqs->Read(bytes, 4) == 4)
                clsRaster::SetRasterSequence(static_cast<std::int16_t>(platform::sys::getLE32(bytes) & 0xFFFF));
        } catch (const FileException&) {
        }
        CloseQuietly(*seqs);
    }

    Probe("restore points of interest");
    if (std::unique_ptr<File> pois = OpenStateStream("POIS", 0, STG_NO_SIZE_HINT)) {
        std::uint8_t record[POI_RECORD_SIZE];
        try {
            while (pois->Read(record, POI_RECORD_SIZE) == POI_RECORD_SIZE) {
                const std::uint32_t serial = platform::sys::getLE32(record);
                if (serial == 0) break;
                const double x = std::bit_cast<double>(platform::sys::getLE64(record + 8));
                const double y = std::bit_cast<double>(platform::sys::getLE64(record + 16));
                const auto filter = NormalizeMarkupFilter(static_cast<std::int32_t>(platform::sys::getLE32(record + 24)));
                const auto tag = static_cast<std::int32_t>(platform::sys::getLE32(record + 28));
                if (!GetMarkStore()->MarkExists(serial))
                    GetMarkStore()->CreatePointOfInterest(serial, clsDPoint(x, y), filter, tag);
            }
        } catch (const FileException&) {
        }
        CloseQuietly(*pois);
    }

    if (work) {
        Probe("restore drop state stream");
        if (!work->DestroyElement("DocState")) CORE_REPORT(CORE_ERROR, "destroy Document State failed");
    }
    Probe("restore done");
    platform::sys::removeFile(StatePath(MARKER_CHECKPOINT));
    platform::sys::removeFile(StatePath(MARKER_STATE));
    return true;
}
