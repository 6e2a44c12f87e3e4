// Demand loading: the set-up that takes one data file through the import to build the layer
// list (the main window's job then unloads it again), the set-up dialog's filter, and the
// loaders that import the catalogued files lying under map points.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

constexpr std::int16_t kExclamation = 48;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Fills the shared import state and then adds the job, without importing anything itself. The
// answer is true on every path, so it says nothing about the outcome of the import.
bool DemandLoadSetup(std::string_view path, std::string_view datasourceName, bool readOnly, bool addText) {
    namespace im = IMPORT_MODULE;
    AddTextOnImport = addText;
    ImportReadOnly = readOnly;
    NoChkDupLayer = INIFILE_MODULE::GetINIFileString("General", "NoChkDupLayer", "0") == "1";
    // The folder ends at the last separator before the final character (a folder's own trailing
    // one does not count); the path keeps its case.
    std::size_t cut = std::string_view::npos;
    // The first index looked at is size - 2, and a path of fewer than two characters is not
    // searched. "C:\maps\a.txt" is cut at index 7, giving the folder "C:\maps\" and the list
    // "a.txt".
    for (std::size_t i = path.size() >= 2 ? path.size() - 1 : 0; i-- > 0;)
        if (IsSeparator(path[i])) {
            cut = i;
            break;
        }
    // The folder keeps its separator, so folder and list joined give the path again. Without a
    // separator the folder is empty and the whole path becomes the list.
    im::ImportFolder = cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
    im::ImportFileList = std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
    im::ImpSource = std::string(datasourceName);
    // These counters are shared by all imports, so figures left by an earlier one must be cleared
    // before the job is added.
    im::ImportTotal = im::ImportDone = im::ImportLoaded = im::ImportAlreadyLoaded = im::ImportFailed = 0;
    im::ImportSavedAt = -1;
    std::int16_t names = 0;
    // The list may hold several names parted by NUL characters, and empty ones are not counted:
    // "a", NUL, "b", NUL, NUL gives 2.
    for (std::size_t start = 0; start <= im::ImportFileList.size();) {
        const std::size_t nul = std::min(im::ImportFileList.find('\0', start), im::ImportFileList.size());
        if (nul > start) ++names;
        start = nul + 1;
    }
    im::ImportTotal = names;
    // Added last, when the folder, list, source and counters are all in place for the job.
    SCHEDULER_MODULE::SJAdd(Variant(std::int32_t{1}), SCHEDULER_MODULE::SJDEMANDLOADSETUP);
    return true;
}

// Builds the filter as description and pattern pairs, each part followed by a bar, in the order of
// ImportFilterList.
std::string BuildImportFilterList() {
    // Compared with the whole description, case and blanks included, so an entry worded
    // differently in ImportFilterList stays in the filter.
    static constexpr std::string_view kLeftOut[] = {"Import Control Files (*.icf)", "ArcView ShapeFiles (*.shp)",
                                                    "CLIFF files (*.cli)", "All Files (*.*)"};
    const std::string& list = IOBOX_MODULE::ImportFilterList;
    std::string filter;
    for (std::size_t start = 0; start <= list.size();) {
        // With no further bar the item runs to the end of the list, so a last entry without a
        // closing bar is still taken.
        const std::size_t bar = std::min(list.find('|', start), list.size());
        const std::string_view item = std::string_view(list).substr(start, bar - start);
        start = bar + 1;
        // Only descriptions carry a parenthesis. From "Text (*.txt)|*.txt" the second item is
        // dropped here, and the pattern is derived afresh from the description.
        if (item.find('(') == std::string_view::npos) continue;
        if (std::find(std::begin(kLeftOut), std::end(kLeftOut), item) != std::end(kLeftOut)) continue;
        filter.append(item).append("|").append(FILEPATH_MODULE::PatternFromFilterDesc(item)).append("|");
    }
    return filter;
}

void LoadDLDFilesInView(const Late& view) {
    double left = 0, bottom = 0, width = 0, height = 0;
    ENGINECALL::Engine([&] {
        left = vb::CDbl(view.get("Left"));
        bottom = vb::CDbl(view.get("Bottom"));
        width = vb::CDbl(view.get("Width"));
        height = vb::CDbl(view.get("Height"));
    });
    // Y grows upwards from Bottom. Left 100, bottom 200, width 40 and height 20 give right 140,
    // top 220 and the middle 120, 210.
    const double right = left + width, top = bottom + height, middleX = left + width / 2,
                 middleY = bottom + height / 2;
    // Corners first, then the centre, then the edges' middles.
    const std::vector<double> points = {left,    top,    left,    bottom, right, top,    right, bottom, middleX,
                                        middleY, middleX, top, middleX, bottom, left,  middleY, right, middleY};
    // The nine x, y pairs sample the view: an area is found by containing one of them, not by
    // overlapping the view. Their order decides which areas come first when the limit is reached.
    LoadDLDFilesAtPoints(points, 9);
}

void LoadDLDFilesAtTap(std::int16_t x, std::int16_t y) {
    auto* main = dynamic_cast<frmTrevast*>(CurrentMainForm);
    // The view stays empty when the current main form is not a frmTrevast, and the tap is then
    // ignored.
    const Late view = main ? main->View() : Late();
    if (!view) return;
    double mapX = 0, mapY = 0;
    ENGINECALL::Engine([&] {
        // Each map coordinate is asked for with both tap coordinates, as the view's conversion
        // takes the pair.
        mapX = vb::CDbl(view.call("ToMapXAt", {Variant(std::int32_t{x}), Variant(std::int32_t{y})}));
        mapY = vb::CDbl(view.call("ToMapYAt", {Variant(std::int32_t{x}), Variant(std::int32_t{y})}));
    });
    LoadDLDFilesAtPoints({mapX, mapY}, 1);
}

// Works in two passes: the area ids are gathered first and the files imported afterwards, so no
// import runs while an id list is being walked.
void LoadDLDFilesAtPoints(const std::vector<double>& points, std::int16_t count) {
    namespace im = IMPORT_MODULE;
    // ImpSource is the default one again on every way out.
    struct DefaultSourceAfter {
        // A destructor does this because the loading loop has early returns and the calls in it
        // may throw. It also runs when there is no document.
        ~DefaultSourceAfter() { im::ImpSource = "Default"; }
    } defaultAfter;
    const Late document(MapDocument);
    if (!document) return;
    // Bounded by the pairs really present: a count of 9 with 8 numbers gives 4 points, and a zero
    // or negative count gives none.
    const std::size_t pointCount = std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0,
                                                         points.size() / 2);
    // The catalogued areas under the points, each once, in the order met; the collection
    // holds MaxDemandLoadAreas and further areas wait for the next call.
    std::vector<std::int32_t> collected;
    for (std::size_t p = 0; p < pointCount && collected.size() < MaxDemandLoadAreas; ++p) {
        const Late ids = ENGINECALL::ObjectOf(ENGINECALL::Engine([&] {
            return document.call("AreasContaining", {Variant(points[2 * p]), Variant(points[2 * p + 1])});
        }));
        if (!ids) continue;
        ENGINECALL::Engine([&] { ids.call("First"); });
        // The limit is tested again here because a single point can lie in many areas.
        while (collected.size() < MaxDemandLoadAreas) {
            const std::int32_t id = vb::CLng(ENGINECALL::Engine([&] { return ids.call("Next"); }));
            if (id == -1) break;
            // An area that already has a name is passed over and takes no place in the collection.
            if (AREAS_MODULE::GetAreaName(id) != "Unknown") continue;
            // Neighbouring points often lie in the same area, which must not be loaded twice.
            if (std::find(collected.begin(), collected.end(), id) == collected.end()) collected.push_back(id);
        }
    }
    for (const std::int32_t id : collected) {
        const Late area = ENGINECALL::ObjectOf(
            ENGINECALL::Engine([&] { return document.get("Area", {Variant(id)}); }));
        if (!area) continue;
        // Trimmed so that a name of blanks counts as empty in the test further down.
        const std::string file = vb::Trim(vb::CStr(ENGINECALL::Engine([&] { return area.get("FileName"); })));
        // A file that was imported already ends the loading.
        if (AREAS_MODULE::AreaNameExists(FILEPATH_MODULE::ExtractFileName(file))) return;
        const Late source = ENGINECALL::ObjectOf(ENGINECALL::Engine(
            [&] { return document.call("DatasourceFor", {area.get("AreaID")}); }));
        // A missing or hidden source skips only this area, and the loop goes on with the next.
        if (!source || !vb::CBool(ENGINECALL::Engine([&] { return source.get("Visible"); }))) continue;
        // Unlike the skip above, an empty file name ends the whole call, leaving the remaining
        // areas unloaded.
        if (file.empty()) return;
        // Set afresh for each file, so a fallback to the default source does not carry over to the
        // next one.
        im::ImpSource = vb::CStr(ENGINECALL::Engine([&] { return source.get("SourceName"); }));
        const bool connected = vb::CBool(ENGINECALL::Engine(
            [&] { return document.call("IsConnected", {Variant::from_utf8(im::ImpSource)}); }));
        if (!connected) {
            // The message must be built before ImpSource is overwritten, as it names the source
            // that is not connected.
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Datasource ^1 is not connected.^n Importing to Default datasource",
                                               {Variant::from_utf8(im::ImpSource)}),
                      kExclamation);
            im::ImpSource = "Default";
        }
        im::SuppressImportPan = true;
        PLEASEWAIT_MODULE::PleaseWaitBegin(
            STDFMT_MODULE::StdFmtMsg("Loading file^n^1", {Variant::from_utf8(file)}));
        // Lives for one pass of the loop, so the wait message is closed and the flag cleared
        // before the next file begins, also when ImportFile throws.
        struct Restore {
            ~Restore() {
                PLEASEWAIT_MODULE::PleaseWaitEnd();
                im::SuppressImportPan = false;
            }
        } restore;
        im::ImportFile(file, false, false);
    }
}

}  // namespace TREVAST_MODULE
