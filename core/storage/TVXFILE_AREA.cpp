#include <cstdint>
#include <string>

#include "core/objects/AREA.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREVIEW.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

using platform::sys::FileException;

constexpr std::int32_t NO_AREA = 0x7fffffff;
constexpr std::int32_t SYSTEM_AREA = 1;
// Block numbers are 16-bit: the numbered-blocks record cannot hold more blocks than that.
constexpr std::int32_t MAX_BLOCKS = 0x10000;

// The file and line shown are fixed, not this source's: users know the report by them.
void ReportFileInfoWrite() { CoreError("TVXFILE", 19, CORE_ERROR, "Error writing file-info to file"); }

}  // namespace

bool clsTvxFile::WriteAreas(clsList* areas) {
    if (!areas) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 25, CORE_ERROR, "Error writing areas to file.");
        return false;
    }
    try {
        const std::int32_t n = areas->GetCount();
        WriteI32(n);
        for (std::int32_t i = 0; i < n; ++i) {
            clsArea* area = nullptr;
            areas->GetAt(i, &area);
            // A record left unfinished makes the rest of the list unreadable.
            if (!WriteArea(area)) {
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError("TVXFILE", 36, CORE_ERROR, "Error writing areas to file.");
                return false;
            }
        }
        WriteBlockWord();
        Flush();
    } catch (const FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 43, CORE_ERROR, "Error writing areas to file.");
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadAreas(clsList* areas) {
    if (!areas) return false;
    try {
        std::int32_t n = 0;
        if (!ReadI32(n) || n < 0) return false;
        for (std::int32_t i = 0; i < n; ++i) {
            clsArea* area = nullptr;
            const bool ok = ReadArea(&area);
            if (area) areas->Add(&area);
            // What follows a failed record is not in step with the list.
            if (!ok) return false;
        }
        return ReadBlockWord();
    } catch (const FileException&) {
        return false;
    }
}

bool clsTvxFile::WriteArea(clsArea* area) {
    if (!area) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 69, CORE_ERROR, "Error writing area details to file.");
        return false;
    }
    try {
        if (!WriteString(area->GetFileName()) || !WriteString(area->GetSheetName())) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("TVXFILE", 74, CORE_ERROR, "Error writing area details to file.");
            return false;
        }
        WriteI32(area->GetAreaID());
        WriteByte(area->IsSystemArea() ? 1 : 0);
        WriteByte(area->HasFeatureIDPool() ? 1 : 0);
        WriteI32(area->GetScale());
        WriteI32(static_cast<std::int32_t>(area->PeekNextFeatureID()));
        WriteRect(area->GetSheetBounds());
        WriteRect(area->GetFeatureBounds());
        if (!area->GetCoverage().Write(*this)) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("TVXFILE", 85, CORE_ERROR, "Error writing area details to file.");
            return false;
        }
        WriteTimestamp(area->GetTimestamp());
        std::string text;
        std::int16_t tilesX = 0;
        std::int16_t tilesY = 0;
        double maxHeight = 0.0;
        double maxWidthFraction = 0.0;
        area->GetAnnotation(&text, &tilesX, &tilesY, &maxHeight, &maxWidthFraction);
        if (!WriteString(text)) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("TVXFILE", 96, CORE_ERROR, "Error writing area details to file.");
            return false;
        }
        WriteI16(tilesX);
        WriteI16(tilesY);
        WriteF64(maxHeight);
        WriteF64(maxWidthFraction);
        // Reported by the writer itself.
        if (!WriteFileInfo(area->GetInfoBlocks())) return false;
        WriteBlockWord();
        if (area->HasFeatureIDPool()) area->GetFeatureIDPool()->Save(*this);
        WriteByte(area->GetDrawsOutlineAndGrid() ? 1 : 0);
    } catch (const FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 109, CORE_ERROR, "Error writing area details to file.");
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadArea(clsArea** out) {
    if (!out) return false;
    *out = nullptr;
    try {
        std::string fileName;
        std::string sheetName;
        std::int32_t areaID = 0;
        std::uint8_t systemByte = 0;
        std::uint8_t poolByte = 0;
        if (!ReadString(fileName) || !ReadString(sheetName) || !ReadI32(areaID) || !ReadByte(systemByte) ||
            !ReadByte(poolByte))
            return false;
        if (areaID == NO_AREA) {
            clsAreaNotice notice;
            notice.name = fileName;
            notice.areaID = systemByte ? SYSTEM_AREA : NO_AREA;
            Notify(TVX_NOTICE_AREA_WITHOUT_ID, &notice);
            areaID = notice.areaID;
        }
        auto* area = new clsArea(fileName, areaID, poolByte != 0);
        area->SetSheetName(sheetName);
        *out = area;

        std::int32_t scale = 0;
        std::int32_t nextID = 0;
        Rectangle sheetBounds;
        Rectangle featureBounds;
        if (!ReadI32(scale) || !ReadI32(nextID) || !ReadRect(sheetBounds) || !ReadRect(featureBounds)) return false;
        area->SetScale(scale);
        area->SetNextFeatureID(static_cast<std::uint32_t>(nextID));
        area->SetSheetBounds(sheetBounds);
        area->SetFeatureBounds(featureBounds);
        if (!area->GetCoverage().Read(*this)) return false;
        clsTimestamp stamp;
        if (!ReadTimestamp(stamp)) return false;
        area->SetTimestamp(stamp);
        std::string text;
        std::int16_t tilesX = 0;
        std::int16_t tilesY = 0;
        double maxHeight = 0.0;
        double maxWidthFraction = 0.0;
        if (!ReadString(text) || !ReadI16(tilesX) || !ReadI16(tilesY) || !ReadF64(maxHeight) ||
            !ReadF64(maxWidthFraction))
            return false;
        area->SetAnnotation(text, tilesX, tilesY, maxHeight, maxWidthFraction);

        clsTypeTag* info = nullptr;
        const bool infoRead = ReadFileInfo(&info);
        if (info) area->SetInfoBlocks(info);
        if (!infoRead) return false;
        if (!ReadBlockWord()) return false;
        if (area->HasFeatureIDPool() && !area->GetFeatureIDPool()->Load(*this)) return false;
        std::uint8_t draws = 0;
        if (!ReadByte(draws)) return false;
        area->SetDrawsOutlineAndGrid(draws != 0);
    } catch (const FileException&) {
        return false;
    }
    return true;
}

bool clsTvxFile::WriteFileInfo(clsTypeTag* info) {
    try {
        if (!info) {
            WriteI32(0);
            return IsGood();
        }
        const std::uint32_t type = info->GetType();
        WriteU32(type);
        if (auto* dxf = dynamic_cast<clsDXFInfoBlock*>(info); dxf && type == DXF_INFO_TYPE) {
            WriteByte(dxf->byteValue);
            WriteI32(dxf->longValue);
        } else if (auto* legacy = dynamic_cast<clsLegacyFileInfo*>(info); legacy && type == LEGACY_INFO_TYPE) {
            WriteI16(legacy->code);
            Write(legacy->head, sizeof legacy->head);
            Write(legacy->body, sizeof legacy->body);
            Write(legacy->valueA, sizeof legacy->valueA);
            Write(legacy->valueB, sizeof legacy->valueB);
            WriteByte(legacy->byteA);
            WriteByte(legacy->byteB);
            WriteTimestamp(legacy->timestamp);
        } else if (auto* blocks = dynamic_cast<clsInfoBlocks*>(info); blocks && type == INFO_BLOCKS_TYPE) {
            if (!WriteString(blocks->TypeName())) {
                ReportFileInfoWrite();
                return false;
            }
            WriteI16(static_cast<std::int16_t>(blocks->TypeCode()));
            const std::vector<std::uint16_t> numbers = blocks->GetBlockNumbers();
            WriteI32(static_cast<std::int32_t>(numbers.size()));
            for (std::uint16_t number : numbers) {
                std::uint16_t size = 0;
                const std::uint8_t* data = blocks->GetBlock(number, &size);
                WriteI32(number);
                WriteU16(size);
                if (size > 0) Write(data, size);
            }
        } else {
            ReportFileInfoWrite();
            return false;
        }
    } catch (const FileException&) {
        ReportFileInfoWrite();
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadFileInfo(clsTypeTag** out) {
    if (!out) return false;
    try {
        std::uint32_t type = 0;
        if (!ReadU32(type)) return false;
        switch (type) {
            case 0:
                return true;
            case DXF_INFO_TYPE: {
                auto* dxf = new clsDXFInfoBlock;
                *out = dxf;
                return ReadByte(dxf->byteValue) && ReadI32(dxf->longValue);
            }
            case LEGACY_INFO_TYPE: {
                auto* legacy = new clsLegacyFileInfo;
                *out = legacy;
                return ReadI16(legacy->code) && ReadExact(legacy->head, sizeof legacy->head) &&
                       ReadExact(legacy->body, sizeof legacy->body) &&
                       ReadExact(legacy->valueA, sizeof legacy->valueA) &&
                       ReadExact(legacy->valueB, sizeof legacy->valueB) && ReadByte(legacy->byteA) &&
                       ReadByte(legacy->byteB) && ReadTimestamp(legacy->timestamp);
            }
            case TVX_OLD_INFO_BLOCKS_TYPE: {
                auto* blocks = new clsInfoBlocks;
                *out = blocks;
                std::int32_t count = 0;
                if (!ReadI32(count) || count < 0 || count > MAX_BLOCKS) return false;
                for (std::int32_t i = 0; i < count; ++i) {
                    std::uint16_t size = 0;
                    if (!ReadU16(size)) return false;
                    std::uint8_t* data = blocks->SetBlock(static_cast<std::uint16_t>(i), size);
                    if (!ReadExact(data, size)) return false;
                }
                return true;
            }
            case INFO_BLOCKS_TYPE: {
                auto* blocks = new clsInfoBlocks;
                *out = blocks;
                std::string name;
                std::int16_t code = 0;
                std::int32_t count = 0;
                if (!ReadString(name) || !ReadI16(code) || !ReadI32(count) || count < 0) return false;
                blocks->SetTypeName(name.c_str());
                blocks->SetTypeCode(static_cast<std::uint16_t>(code));
                for (std::int32_t i = 0; i < count; ++i) {
                    std::int32_t number = 0;
                    std::uint16_t size = 0;
                    if (!ReadI32(number) || number < 0 || number >= MAX_BLOCKS || !ReadU16(size)) return false;
                    std::uint8_t* data = blocks->SetBlock(static_cast<std::uint16_t>(number), size);
                    if (!ReadExact(data, size)) return false;
                }
                return true;
            }
            default:
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError("TVXFILE", 276, CORE_ERROR, "unknown file info type");
                return false;
        }
    } catch (const FileException&) {
        return false;
    }
}

bool clsTvxFile::WriteViewState(clsCoreView* view) {
    if (!view) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 286, CORE_ERROR, "Error writing view state to file.");
        return false;
    }
    try {
        WritePoint(view->GetReferencePoint());
        WriteF64(view->GetZoom());
        WriteBlockWord();
    } catch (const FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 294, CORE_ERROR, "Error writing view state to file.");
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadViewState(clsCoreView* view) {
    if (!view) return false;
    try {
        clsDPoint point;
        double zoom = 0.0;
        if (!ReadPoint(point) || !ReadF64(zoom) || !ReadBlockWord()) return false;
        view->SetZoom(zoom);
        view->MoveReferencePoint(point, 0);
    } catch (const FileException&) {
        return false;
    }
    return true;
}
