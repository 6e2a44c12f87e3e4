// The document-file members of MapDocument: the document's storages, its state and
// checkpoint, packed external files, and imports and exports through the core's drivers.
// The storage layer and the drivers report their own failures; hosts are written against
// S_OK and the user sees the message, so a member without a result answers S_OK whatever
// happened.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OASOURCE.h"
#include "core/document/COREDOC.h"
#include "core/storage/DATASET.h"
#include "core/storage/STG.h"
#include "platform/com/bstr.h"
#include "platform/com/oledate.h"

namespace com = platform::com;

namespace oadocfiles {
namespace {

// The plain imports: source 0, the next free area, the source kept.
constexpr std::uint16_t PLAIN_SOURCE = 0;

std::string Text(BSTR text) { return com::bstr_to_utf8(text); }

// The export drivers' modification-time filter from a DATE in local time: 0 (no limit) for
// 0. A date the 32-bit stamps cannot hold limits as far as they go: nothing is older than
// 1970, nothing newer than their end. Which side it falls is told by the time it denotes,
// not by its number, which is local; a date no clock holds goes by its sign.
std::uint32_t ModificationFilter(double date) {
    if (date == 0) return 0;
    std::uint32_t seconds = 0;
    if (OleDateToStampSeconds(date, &seconds)) return seconds;
    const std::optional<std::time_t> time = com::time_from_ole_date(date);
    return (time ? *time > 0 : date > 0) ? UINT32_MAX : 0;
}

// An open document storage (packing works in it); none otherwise.
clsStorage* OpenDocumentStorage(const clsCoreDoc& doc) {
    clsStorage* storage = doc.GetDocumentStorage();
    return storage && storage->IsOpen() ? storage : nullptr;
}

// A member that answers one truth value from the document.
template <class F>
HRESULT Answer(clsMapDocument& self, VARIANT_BOOL* pVal, F question) {
    return self.Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(question(doc));
        return S_OK;
    });
}

// A member that answers one text from the document.
template <class F>
HRESULT AnswerText(clsMapDocument& self, BSTR* pVal, F text) {
    return self.Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = AnsiToBSTR(text(doc));
        return S_OK;
    });
}

// A member without a result: the work, then S_OK.
template <class F>
HRESULT Run(clsMapDocument& self, F work) {
    return self.Member([&](clsCoreDoc& doc) {
        work(doc);
        return S_OK;
    });
}

}  // namespace
}  // namespace oadocfiles

// ---- Document storages ----

HRESULT clsMapDocument::IsDocument(BSTR FileName, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal,
                              [&](clsCoreDoc&) { return clsCoreDoc::IsDocument(oadocfiles::Text(FileName).c_str()); });
}

HRESULT clsMapDocument::GetDocumentVersion(BSTR FileName, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = static_cast<VARIANT_BOOL>(clsCoreDoc::GetDocumentVersion(oadocfiles::Text(FileName).c_str()));
        return S_OK;
    });
}

HRESULT clsMapDocument::DeleteDocument(BSTR FileName, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal,
                              [&](clsCoreDoc& doc) { return doc.DeleteDocument(oadocfiles::Text(FileName).c_str()); });
}

HRESULT clsMapDocument::IsStorageConversionRequired(BSTR FileName, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.IsStorageConversionRequired(oadocfiles::Text(FileName).c_str());
        return S_OK;
    });
}

HRESULT clsMapDocument::ConvertStorage(BSTR FileName, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal,
                              [&](clsCoreDoc& doc) { return doc.ConvertStorage(oadocfiles::Text(FileName).c_str()); });
}

HRESULT clsMapDocument::CreateDocument(BSTR FileName) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) { doc.CreateDocument(oadocfiles::Text(FileName).c_str()); });
}

HRESULT clsMapDocument::OpenDocument(BSTR FileName) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) {
        if (doc.OpenDocument(oadocfiles::Text(FileName).c_str())) doc.RestoreState();
    });
}

HRESULT clsMapDocument::RevertDocument() {
    return oadocfiles::Run(*this, [](clsCoreDoc& doc) { doc.RevertDocument(); });
}

HRESULT clsMapDocument::get_FileName(BSTR* pVal) {
    return oadocfiles::AnswerText(*this, pVal, [](clsCoreDoc& doc) { return doc.GetDocumentFileName(); });
}

HRESULT clsMapDocument::UpdateDocument(BSTR ExternalFiles) {
    return oadocfiles::Run(
        *this, [&](clsCoreDoc& doc) { doc.UpdateDocument(oadocfiles::Text(ExternalFiles).c_str(), false); });
}

HRESULT clsMapDocument::CompactDocument(BSTR ExternalFiles) {
    return oadocfiles::Run(*this,
                           [&](clsCoreDoc& doc) { doc.CompactDocument(oadocfiles::Text(ExternalFiles).c_str()); });
}

HRESULT clsMapDocument::CheckDocumentFormat(BSTR, BSTR, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        WarnObsoleteCall("CheckDocumentFormat is currently disabled.");
        *pVal = 0;
        return S_OK;
    });
}

HRESULT clsMapDocument::ConvertDocumentFormat(BSTR, BSTR, BSTR, BSTR, std::int32_t* pVal) {
    return Member(pVal, [](clsCoreDoc&) { return com::E_NOTIMPL; });
}

HRESULT clsMapDocument::RebuildIndexes(VARIANT_BOOL, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        WarnObsoleteCall("ConvertDocumentFormat is currently disabled.");
        *pVal = VARIANT_FALSE;
        return S_OK;
    });
}

// ---- Imports and exports ----

HRESULT clsMapDocument::ImportFile(BSTR FileName) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) {
        doc.ImportFile(oadocfiles::Text(FileName).c_str(), oadocfiles::PLAIN_SOURCE, ANY_AREA_NUMBER, false);
    });
}

HRESULT clsMapDocument::ExtractText(BSTR FileName, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.ExtractText(oadocfiles::Text(FileName).c_str());
        return S_OK;
    });
}

HRESULT clsMapDocument::ImportFile2(BSTR FileName, BSTR) { return ImportFile(FileName); }

HRESULT clsMapDocument::ImportFile3(BSTR FileName, BSTR, BSTR, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.ImportFile(oadocfiles::Text(FileName).c_str(), oadocfiles::PLAIN_SOURCE, ANY_AREA_NUMBER, false);
        return S_OK;
    });
}

HRESULT clsMapDocument::ImportFileTo(BSTR FileName, VARIANT SourceNameOrID, std::int32_t GroupID,
                                     VARIANT ChangeSourceIfReqd, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        std::int32_t change = 0;
        if (!ReadOptionalLong(ChangeSourceIfReqd, 0, &change)) return com::E_FAIL;
        // A byte, as the flag always crossed: True (-1) is 0xFF and allows.
        const bool mayChange = static_cast<std::uint8_t>(change) != 0;
        *pVal = doc.ImportFile(oadocfiles::Text(FileName).c_str(), ResolveDatasourceID(doc, SourceNameOrID),
                               static_cast<std::uint16_t>(GroupID), mayChange);
        return S_OK;
    });
}

HRESULT clsMapDocument::ExportFile(BSTR FileName, BSTR, std::int32_t AID, VARIANT_BOOL NoAttrs) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) {
        doc.ExportFile(oadocfiles::Text(FileName).c_str(), AID, NoAttrs != VARIANT_FALSE);
    });
}

HRESULT clsMapDocument::ExportFileViaFID(BSTR FileName, std::int32_t MaxFeatures, std::int32_t NumFiles, double ModTime,
                                         VARIANT_BOOL NoAttrs, VARIANT_BOOL ExportHeights) {
    VARIANT_BOOL ignored = VARIANT_FALSE;
    return ExportFileViaFID2(FileName, nullptr, MaxFeatures, NumFiles, ModTime, NoAttrs, ExportHeights, &ignored);
}

HRESULT clsMapDocument::ExportFileViaFID2(BSTR FileName, BSTR, std::int32_t MaxFeatures, std::int32_t NumFiles,
                                          double ModTime, VARIANT_BOOL NoAttrs, VARIANT_BOOL ExportHeights,
                                          VARIANT_BOOL* pVal) {
    // The driver finds the export module by the file's format, so the module named is not
    // passed on; its two host values are not read.
    return oadocfiles::Answer(*this, pVal, [&](clsCoreDoc& doc) {
        return doc.ExportFileViaFID(oadocfiles::Text(FileName).c_str(), 0, 0, MaxFeatures, NumFiles,
                                    oadocfiles::ModificationFilter(ModTime), NoAttrs != VARIANT_FALSE,
                                    static_cast<std::int16_t>(ExportHeights));
    });
}

HRESULT clsMapDocument::BeginExporting() {
    return oadocfiles::Run(*this, [](clsCoreDoc& doc) { doc.BeginExporting(); });
}

HRESULT clsMapDocument::EndExporting() {
    return oadocfiles::Run(*this, [](clsCoreDoc& doc) { doc.EndExporting(); });
}

HRESULT clsMapDocument::EndImport(std::int32_t AID) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) { doc.EndImport(AID); });
}

HRESULT clsMapDocument::AbortImport(std::int32_t AID) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) { doc.AbortImport(AID); });
}

HRESULT clsMapDocument::GetFileFilterInfo(BSTR, BSTR, BSTR* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = nullptr;
        return com::E_NOTIMPL;
    });
}

// ---- State and checkpoint ----

HRESULT clsMapDocument::SaveState() {
    return oadocfiles::Run(*this, [](clsCoreDoc& doc) { doc.WriteState(); });
}

HRESULT clsMapDocument::RestoreState() {
    return oadocfiles::Run(*this, [](clsCoreDoc& doc) { doc.RestoreState(); });
}

HRESULT clsMapDocument::CheckpointState(BSTR ExternalFiles) {
    return oadocfiles::Run(*this,
                           [&](clsCoreDoc& doc) { doc.CheckpointState(oadocfiles::Text(ExternalFiles).c_str()); });
}

HRESULT clsMapDocument::get_StatePath(BSTR* pVal) {
    return oadocfiles::AnswerText(*this, pVal, [](clsCoreDoc& doc) { return doc.GetStatePath(); });
}

HRESULT clsMapDocument::put_StatePath(BSTR value) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) { doc.SetStatePath(oadocfiles::Text(value)); });
}

HRESULT clsMapDocument::get_StateIsRestorable(VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal, [](clsCoreDoc& doc) { return doc.IsStateRestorable(); });
}

HRESULT clsMapDocument::get_CheckpointIsRestorable(VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal, [](clsCoreDoc& doc) { return doc.IsCheckpointRestorable(); });
}

HRESULT clsMapDocument::get_StateDocument(BSTR* pVal) {
    return oadocfiles::AnswerText(*this, pVal, [](clsCoreDoc& doc) { return doc.GetStateDocument(); });
}

HRESULT clsMapDocument::get_CheckpointDocument(BSTR* pVal) {
    return oadocfiles::AnswerText(*this, pVal, [](clsCoreDoc& doc) { return doc.GetCheckpointDocument(); });
}

HRESULT clsMapDocument::SupportsDocumentVersion(std::int16_t Version, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal, [&](clsCoreDoc&) { return clsCoreDoc::SupportsDocumentVersion(Version); });
}

HRESULT clsMapDocument::MoveDocument(BSTR NewFileName, VARIANT_BOOL Copy) {
    return oadocfiles::Run(*this, [&](clsCoreDoc& doc) {
        doc.MoveDocument(oadocfiles::Text(NewFileName).c_str(), Copy != VARIANT_FALSE);
    });
}

// ---- Packed external files ----

HRESULT clsMapDocument::PackFiles(BSTR FileNames, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal, [&](clsCoreDoc& doc) {
        clsStorage* storage = oadocfiles::OpenDocumentStorage(doc);
        return storage && doc.PackFiles(storage, oadocfiles::Text(FileNames).c_str(), nullptr, "Packed");
    });
}

HRESULT clsMapDocument::UnpackFiles(BSTR FileNames, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(*this, pVal, [&](clsCoreDoc& doc) {
        clsStorage* storage = oadocfiles::OpenDocumentStorage(doc);
        return storage && doc.UnpackFiles(storage, oadocfiles::Text(FileNames).c_str(), "Packed");
    });
}

HRESULT clsMapDocument::DeletePackedFile(BSTR FileName, VARIANT_BOOL* pVal) {
    return oadocfiles::Answer(
        *this, pVal, [&](clsCoreDoc& doc) { return doc.DeletePackedFile(oadocfiles::Text(FileName).c_str()); });
}

HRESULT clsMapDocument::get_PackedFiles(BSTR* pVal) {
    return oadocfiles::AnswerText(*this, pVal, [](clsCoreDoc& doc) { return doc.GetPackedFiles(); });
}
