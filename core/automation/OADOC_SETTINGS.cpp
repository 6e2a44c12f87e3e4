// The settings, statistics and diagnostics members of MapDocument: merge and filter words,
// the engine's scale table, import units and offset, the settings file, the change log, the
// core's debug switch, quadtree counts and the module registry. Several are kept for old
// clients and answer a constant.
#include <cstdint>
#include <iterator>
#include <string>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAMARKPROP.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/view/COREAPP.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

namespace oadoc_settings {
namespace {

// What old clients were told of every drive.
constexpr std::int32_t FREE_DISK_SPACE = 1048576;
constexpr std::int32_t NO_STATISTICS = -1;
// The debug switch's answer for a command it does not know.
constexpr std::int32_t NO_DEBUG_ANSWER = 3;
constexpr std::int32_t FIRST_DEBUG_COMMAND = 1, LAST_DEBUG_COMMAND = 10;

// Import unit factors (micro-units per unit of the imported data) by the interface's codes.
constexpr double IMPORT_UNIT_FACTORS[] = {
    1000.0,     // millimetres
    1000000.0,  // metres
    304800.0,   // feet
    25400.0,    // inches
    10000.0,    // centimetres
    1.0,        // microns
};
constexpr std::int32_t METRES = 1;
constexpr std::int32_t IMPORT_UNIT_CODES = static_cast<std::int32_t>(std::size(IMPORT_UNIT_FACTORS));

// A constant answer, whatever the document holds.
template <class T>
HRESULT Answer(clsMapDocument& self, T* pVal, T value) {
    return self.Member(pVal, [&](clsCoreDoc&) {
        *pVal = value;
        return S_OK;
    });
}

}  // namespace
}  // namespace oadoc_settings

namespace settings = oadoc_settings;

// ---- Merge and filter words ----

HRESULT clsMapDocument::GetMergeStyle(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetMergeStyle();
        return S_OK;
    });
}

HRESULT clsMapDocument::GetConvertStyle(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetConvertStyle();
        return S_OK;
    });
}

HRESULT clsMapDocument::SetMergeParams(std::int32_t MergeStyle, std::int32_t ConvertStyle) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetMergeParams(MergeStyle, ConvertStyle);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_VertexFilterLevel(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetVertexFilterLevel();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_VertexFilterLevel(std::int32_t value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetVertexFilterLevel(value);
        return S_OK;
    });
}

// ---- Stubs kept for old clients ----

HRESULT clsMapDocument::GetSKBHandle(std::int16_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = 0;
        return E_NOTIMPL;
    });
}

HRESULT clsMapDocument::FreeDiskSpace(std::int32_t, std::int32_t* pVal) {
    return settings::Answer(*this, pVal, settings::FREE_DISK_SPACE);
}

HRESULT clsMapDocument::UsedDiskSpace(std::int32_t, std::int32_t* pVal) {
    return settings::Answer(*this, pVal, std::int32_t{0});
}

HRESULT clsMapDocument::GetSysStats(std::int32_t, std::int32_t* pVal) {
    return settings::Answer(*this, pVal, settings::NO_STATISTICS);
}

HRESULT clsMapDocument::get_Logging(VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = ToVariantBool(false);
        return E_NOTIMPL;
    });
}

HRESULT clsMapDocument::ResetDisk() {
    return Member([](clsCoreDoc&) { return S_OK; });
}

HRESULT clsMapDocument::Busy(VARIANT_BOOL) {
    return Member([](clsCoreDoc&) { return S_OK; });
}

// ---- Settings file, change log and status ----

HRESULT clsMapDocument::SetIniFileName(BSTR FileName) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetIniFileName(com::bstr_to_utf8(FileName).c_str());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_Logging(VARIANT_BOOL value) {
    return Member([&](clsCoreDoc&) {
        if (clsCoreApp* app = GetCoreApp()) app->SetLogging(FromVariantBool(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_ErrorStatus(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetErrorStatus();
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Version(BSTR* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = AnsiToBSTR(doc.GetVersion());
        return S_OK;
    });
}

HRESULT clsMapDocument::OrbelDebug(std::int32_t Param1, std::int32_t Param2, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // The core answers its own commands only; the rest never reach it.
        const bool known = Param1 >= settings::FIRST_DEBUG_COMMAND && Param1 <= settings::LAST_DEBUG_COMMAND;
        *pVal = known ? doc.OrbelDebug(Param1, Param2) : settings::NO_DEBUG_ANSWER;
        return S_OK;
    });
}

HRESULT clsMapDocument::DumpIDs(std::int32_t AID, BSTR FileName) {
    return Member([&](clsCoreDoc& doc) {
        const std::string file = com::bstr_to_utf8(FileName);
        doc.DumpIDs(AID == -1 ? mapUnassignedLong : AID, file.c_str());
        return S_OK;
    });
}

// ---- Quadtree counts ----

HRESULT clsMapDocument::get_NumPagedInQuadrants(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = GetPagedInQuadrantCount();
        return S_OK;
    });
}

HRESULT clsMapDocument::GetNumQuadrants(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        clsQuadtree* tree = clsNativeDataset::GetFirstQuadtree();
        *pVal = tree ? tree->GetNumQuadrants() : 0;
        return S_OK;
    });
}

// ---- The scale table ----

HRESULT clsMapDocument::get_VisScale(std::int32_t Index, double* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = DecodeScale(GetVisScale(Index));
        return S_OK;
    });
}

HRESULT clsMapDocument::put_VisScale(std::int32_t Index, double value) {
    return Member([&](clsCoreDoc&) {
        SetVisScale(Index, EncodeScale(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_VisScaleIndex(double Scale, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = GetVisScaleIndex(EncodeScale(Scale));
        return S_OK;
    });
}

// ---- Import units and offset ----

// The units are the application's current document's, which need not be this one.
HRESULT clsMapDocument::get_ImportUnits(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = settings::METRES;
        const clsCoreDoc* current = GetCurrentDoc();
        if (!current) return S_OK;
        for (std::int32_t code = 0; code < settings::IMPORT_UNIT_CODES; ++code)
            if (current->GetImportUnits() == settings::IMPORT_UNIT_FACTORS[code]) {
                *pVal = code;
                break;
            }
        return S_OK;
    });
}

HRESULT clsMapDocument::put_ImportUnits(std::int32_t value) {
    return Member([&](clsCoreDoc&) {
        clsCoreDoc* current = GetCurrentDoc();
        if (!current) return S_OK;
        const bool known = value >= 0 && value < settings::IMPORT_UNIT_CODES;
        current->SetImportUnits(settings::IMPORT_UNIT_FACTORS[known ? value : settings::METRES]);
        return S_OK;
    });
}

// Kept in core units, so the MapPoint handed out reads back what was set.
HRESULT clsMapDocument::SetImportOffset(double X, double Y) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetImportOffset(CorePointFromXY(X, Y));
        return S_OK;
    });
}

HRESULT clsMapDocument::GetImportOffset(IMapPoint** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = NewMapPoint(doc.GetImportOffset());
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

// ---- The module registry ----

HRESULT clsMapDocument::get_ModuleName(BSTR ModuleType, std::int32_t Index, BSTR* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = AnsiToBSTR(GetModuleNameOf(com::bstr_to_utf8(ModuleType).c_str(), Index));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_LoadedModules(BSTR* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = AnsiToBSTR(GetLoadedModulesText());
        return S_OK;
    });
}
