// The export of areas: the FID file and the engine's list-driven export with its temporary
// output, or the extension host's hook area by area.
#include "vanilla/startup/EXPORT_MODULE.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace EXPORT_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace sys = platform::sys;
namespace vb = platform::vb;
namespace pw = PLEASEWAIT_MODULE;
using com::Late;
using com::Variant;
using STDFMT_MODULE::StdFmtMsg;

// When true, the loops stop after one area and leave the next selected one in the caller's areaID,
// ready for another call with another target.
bool ExportOneFilePerArea = false;
// 0 means not set; ExportAreas then falls back on the first area's Created date as the time for a
// changes-only export.
double RunStartTime = 0;
std::int16_t ExportFilterIndex = 1;

namespace {

constexpr std::int32_t NoID = DBMGR_MODULE::NoID;
constexpr std::int16_t kInformation = 64;
constexpr std::int16_t kExclamation = 48;
constexpr const char* kEngineFormats = ".ASC.TVX.DXF.NTF";

bool IsNull(const Variant& v) { return v.vt == com::VT_NULL || v.vt == com::VT_EMPTY; }

bool ConfigFlag(std::string_view key) {
    // A setting without a value counts as off; CBool would raise an error for Null.
    const Variant v = CONFIG_MODULE::GetConfigProperty(key);
    return !IsNull(v) && vb::CBool(v);
}

// The please-wait window is closed however the export ends, unless it is to stay open.
struct PleaseWait {
    explicit PleaseWait(std::string_view text) { pw::PleaseWaitBegin(text); }
    ~PleaseWait() {
        if (open) pw::PleaseWaitEnd();
    }
    void End() {
        // The open flag makes a second End, or the destructor after an End, do nothing.
        // ExportAreas relies on it: with an empty list it closes the window early and still passes
        // through a later End.
        if (open) pw::PleaseWaitEnd();
        open = false;
    }
    bool open = true;
};

// The FID file's integers gathered in memory and written in one go; the file is made anew, so
// an older, longer list of the same name leaves nothing behind.
class FidList {
public:
    void Put(std::int32_t value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 4);
        // Four bytes, lowest first, whatever the machine: 258 is stored as 02 01 00 00.
        sys::putLE32(bytes_.data() + at, static_cast<std::uint32_t>(value));
    }
    // A refused open and a failure while writing both answer false, so the caller has one case to
    // handle and no file exception leaves the export.
    bool WriteTo(const std::string& path) const {
        try {
            sys::File file;
            if (!file.Open(path, sys::File::modeCreate | sys::File::modeWrite | sys::File::typeBinary)) return false;
            file.Write(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
            file.Close();
            return true;
        } catch (const sys::FileException&) {
            return false;
        }
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// The Created date of the area's row; 0 without a row or a date.
double AreaCreated(std::int32_t areaID) {
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    areas.set_index("AreaIDIDX");
    if (!areas.seek("=", Variant(areaID))) return 0;
    const Variant created = areas["Created"].value();
    return IsNull(created) ? 0 : vb::CDbl(created);
}

// Lists the area's features: those on an exported layer, and with changesOnly the deleted
// ones whatever their layer. A feature whose layer is unknown is left out.
std::int32_t ListArea(std::int32_t areaID, bool changesOnly, FidList& list,
                      std::unordered_map<std::int32_t, bool>& exportedLayers) {
    // A copy, so that the area number put in the list is the caller's whatever OpenAreaTable does
    // with its argument.
    std::int32_t opened = areaID;
    AREAS_MODULE::OpenAreaTable(opened);
    dao::Recordset& table = DBMGR_MODULE::Opened(AREAS_MODULE::OpenAreaTableRs);
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    // The area's number goes in before its features, even when it has none, but is not counted:
    // the result is the number of features only.
    list.Put(areaID);
    std::int32_t listed = 0;
    if (!DBMGR_MODULE::TryMoveFirst(table)) return listed;
    for (; !table.eof(); table.move_next()) {
        const Variant idValue = table["FeatureID"].value();
        if (IsNull(idValue)) continue;
        const std::int32_t id = vb::CLng(idValue);
        if (id < 0) continue;
        const Variant layerValue = table["LayerID"].value();
        // A feature without a layer is looked up as layer 0 and is left out if no such layer
        // exists.
        const std::int32_t layerID = IsNull(layerValue) ? 0 : vb::CLng(layerValue);
        auto known = exportedLayers.find(layerID);
        if (known == exportedLayers.end()) {
            // Relies on ExportAreas having made LayerIDIDX the current index. Layers that are
            // found are remembered in exportedLayers across all areas of the run, so each is
            // looked up once, not once per feature.
            if (!layers.seek("=", Variant(layerID))) continue;  // not remembered: a later area may not differ
            const Variant flag = layers["Export"].value();
            known = exportedLayers.emplace(layerID, !IsNull(flag) && vb::CBool(flag)).first;
        }
        bool take = known->second;
        if (!take && changesOnly) {
            const Variant flags = table["StateFlags"].value();
            take = !IsNull(flags) && (vb::CInt(flags) & FEATURES_MODULE::FlagDeleted) != 0;
        }
        if (!take) continue;
        list.Put(id);
        ++listed;
    }
    return listed;
}

// The document database's reads held open across the export's row-by-row reads, which
// otherwise take and drop the file's lock at every statement.
void HoldReads(std::optional<dao::ReadHold>& hold) {
    if (DBMGR_MODULE::TrevastDB) hold.emplace(*DBMGR_MODULE::TrevastDB);
}

bool ExportThroughHook(std::int32_t& areaID, std::string_view target, PleaseWait& wait) {
    for (;;) {
        const std::int32_t area = areaID;
        // The hook gets a copy, so the area marked as exported and the starting point for the next
        // one stay the one asked for. By the time a refusal returns false, areaID has already
        // moved past the refused area.
        std::int32_t hooked = area;
        const bool written = HOOKS_MODULE::HookExportFile(hooked, target);
        // An area is exported only when a writer took the file.
        if (written) AREAS_MODULE::UpdateAreaExported(area);
        areaID = AREAS_MODULE::NextSelectedArea(area);
        if (!written) {
            wait.End();
            return false;
        }
        if (areaID == NoID || ExportOneFilePerArea) break;
    }
    wait.End();
    return true;
}

}  // namespace

// The temporary files lie in the target's folder, which lets the finished output replace the
// target by a rename on the same volume. For "C:\maps\town.dxf" they are "C:\maps\$$SAVE$$.DXF"
// and "C:\maps\$$SAVE$$.FID".
TemporaryNames TemporaryNamesFor(std::string_view target) {
    const std::size_t cut = target.find_last_of(":\\/");
    const std::string folder(target.substr(0, cut == std::string_view::npos ? 1 : cut + 1));
    TemporaryNames names;
    names.output = folder + "$$SAVE$$" + vb::UCase(vb::Right(target, 4));
    names.fidFile = names.output.substr(0, names.output.size() - 3) + "FID";
    return names;
}

bool IsModuleExportFormat(std::string_view extension) {
    const std::string upper = vb::UCase(extension);
    // An empty extension would be found at position 0 of any text, so it is refused first.
    return !upper.empty() && TREVAST_MODULE::ModuleExportFormats.find(upper) != std::string::npos;
}

bool ExportAreas(std::int32_t& areaID, std::string_view target) {
    PleaseWait wait(StdFmtMsg("Saving file ") + std::string(target));
    const std::string extension = vb::UCase(vb::Right(target, 4));
    // Only the last four characters are looked at: "roads.dxf" gives ".DXF" and goes to the
    // engine, while "roads.shape" gives "HAPE", which kEngineFormats does not hold. The length
    // test keeps a shorter target from matching a mere part of the list.
    const bool engineFormat = (extension.size() == 4 && std::string_view(kEngineFormats).find(extension) !=
                                                            std::string_view::npos) ||
                              IsModuleExportFormat(extension);
    if (!engineFormat) return ExportThroughHook(areaID, target, wait);

    const TemporaryNames names = TemporaryNamesFor(target);
    DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable).set_index("LayerIDIDX");
    const bool changesOnly = ConfigFlag("ExportChangesOnly");
    const bool heights = ConfigFlag("ExportElevations");
    double modTime = 0;
    if (changesOnly) {
        modTime = RunStartTime;
        // Read before the loop moves areaID on, so it is the first area's date that serves for the
        // whole file. Without ExportChangesOnly the time stays 0.
        if (modTime == 0) modTime = AreaCreated(areaID);
    }

    FidList list;
    std::unordered_map<std::int32_t, bool> exportedLayers;
    std::vector<std::int32_t> processed;
    std::int32_t listed = 0;
    {
        // Held for this block only: the lock is dropped before the file is written and before a
        // message box can wait for the user. The engine call takes a hold of its own.
        std::optional<dao::ReadHold> hold;
        HoldReads(hold);
        for (;;) {
            const std::int32_t area = areaID;
            listed += ListArea(area, changesOnly, list, exportedLayers);
            // A 0 ends each area and one more ends the list. Area 3 with features 12 and 15, then
            // area 4 with none, gives 3 12 15 0 4 0 0: seven integers, 28 bytes, and a listed
            // count of 2.
            list.Put(0);
            processed.push_back(area);
            areaID = AREAS_MODULE::NextSelectedArea(area);
            if (areaID == NoID || ExportOneFilePerArea) break;
        }
    }
    list.Put(0);

    const auto failed = [&] {
        TREVAST_MODULE::MsgBoxSub(
            StdFmtMsg("OrbelGIS was unable to export the selected ^1.",
                      {Variant::from_utf8(processed.size() > 1 ? "areas" : "area")}),
            kExclamation);
        wait.End();
        return false;
    };
    if (!list.WriteTo(names.fidFile)) return failed();

    if (listed == 0) {
        TREVAST_MODULE::MsgBoxSub(StdFmtMsg("There are no features to export from area '^1'.",
                                            {Variant::from_utf8(AREAS_MODULE::GetAreaName(processed.back()))}),
                                  kInformation);
        wait.End();
    }

    const Late document(TREVAST_MODULE::MapDocument);
    bool written = false;
    try {
        std::optional<dao::ReadHold> hold;
        HoldReads(hold);
        written = vb::CBool(ENGINECALL::Engine([&] {
            // The call passes the output's name but not the FID file's; the two are tied only by
            // the folder and stem they share in TemporaryNamesFor, so that naming cannot change on
            // one side alone. Engine turns an automation failure into a VbError, which makes it an
            // ordinary failed export below.
            return document.call("ExportFileViaFID2",
                                 {Variant::from_utf8(names.output), Variant::from_utf8(""), Variant(listed),
                                  Variant(static_cast<std::int32_t>(processed.size())), Variant::from_date(modTime),
                                  Variant(false), Variant(heights)});
        }));
    } catch (const vb::VbError&) {
        written = false;
    }
    // The output replaces the target in one rename; only then are the areas exported.
    if (!written || sys::moveFile(sys::fromText(names.output), sys::fromText(target)) != 0) return failed();
    sys::removeFile(sys::fromText(names.fidFile));
    for (const std::int32_t area : processed) AREAS_MODULE::UpdateAreaExported(area);
    wait.End();
    return true;
}

}  // namespace EXPORT_MODULE
