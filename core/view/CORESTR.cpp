#include "core/view/CORESTR.h"

#include <utility>

#include "platform/win/resources.h"

namespace win = platform::win;

namespace {

win::ResourceTable EngineTable() {
    win::ResourceTable table;
    table.strings = {
        {10000, "These are human-readable names for actions, typically for the undo managers use"},
        {10001, "Unnamed Action"},
        {10002, "Freehand Drawing"},
        {10003, "Load File"},
        {10004, "Structure"},
        {10100, "Zoom"},
        {10101, "Pan"},
        {10102, "Move Node"},
        {10103, "Move Feature"},
        {10104, "Rotate Feature"},
        {10200, "Create Feature"},
        {10201, "Delete Feature"},
        {10202, "Delete Features"},
        {10203, "Reassign Feature"},
        {10204, "Feature Change"},
        {10205, "Copy Feature"},
        {10206, "Copy Features"},
        {10207, "Scale Features"},
        {10208, "Rotate Features"},
        {10209, "Scale/Rotate Features"},
        {10210, "Open Features"},
        {10211, "Close Features"},
        {10212, "V. Flip Features"},
        {10213, "H. Flip Features"},
        {10214, "Reflect Features"},
        {10215, "Move Features"},
        {10216, "Filter Features"},
        {10217, "Convert To Open Rects."},
        {10218, "Convert To Closed Rects."},
        {10219, "Convert To Circles"},
        {10220, "Convert To Arcs"},
        {10221, "Convert To Polylines"},
        {10222, "Reverse Feature"},
        {10223, "Transform Features"},
        {10224, "Insert Template"},
        {10225, "Convert to Polygons"},
        {10300, "Create Tap"},
        {10301, "Delete Tap"},
        {10302, "Join Taps"},
        {10303, "Create Curve"},
        {10304, "Create Circle"},
        {10305, "Create Arc"},
        {10306, "Split Line"},
        {10307, "Merge Lines"},
        {10308, "Create Symbol"},
        {10309, "Join/Merge"},
        {10310, "Curve/Merge"},
        {10311, "Delete Part"},
        {10312, "Square Feature"},
        {10313, "Part Square"},
        {10314, "Insert Point(s)"},
        {10315, "Join/Insert"},
        {10316, "Curve/Insert"},
        {10317, "Jut/Recess Insert"},
        {10318, "Jut/Recess Add"},
        {10319, "Create Circular Arc"},
        {10320, "Delete Point(s)"},
        {10321, "Align Raster"},
        {10400, "Create Text"},
        {10401, "Create Rectangle"},
        {10402, "Create Parallel"},
        {10403, "Plus Measurement"},
        {10404, "Chain/Offset"},
        {10405, "Divide Line"},
        {10406, "Extend/Cutback"},
        {10407, "Add Grid Parallel"},
        {10408, "Add Grid Perpendicular"},
        {10409, "Clear Grid"},
        {10410, "Change Grid Extent"},
        {10411, "Create dimension"},
        {10412, "Delete dimension"},
        {10413, "Delete all dimensions"},
        {10414, "Set dimension target"},
        {10415, "Temporary Transaction"},
        {10416, "Data Object 1.0"},
        {10417, "Split Polygon"},
        {10418, "Create Polygon"},
        {10419, "Add Polygon Hole"},
        {10420, "Delete Polygon Hole"},
        {10421, "NTPolygon Union"},
        {10422, "NTPolygon Subtract"},
        {10423, "NTPolygon Intersect"},
        {10424, "NTPolygon XOR"},
        {10425, "Convert Feature to NT Polygon"},
        {10426, "Rationalise Polygons"},
    };
    return table;
}

// Registered while the module is loaded. A second copy of the engine in the process (a
// plug-in linking it statically) finds the name taken and reads the first one's table.
const win::ModuleResources s_Resources(CORE_MODULE_NAME, EngineTable());

}  // namespace

std::uint32_t GetCoreResources() {
    const win::HINSTANCE own = s_Resources.handle();
    return own ? own : win::GetModuleHandle(CORE_MODULE_NAME);
}

std::string LoadCoreString(std::int32_t id) {
    if (id <= 0) return {};
    char buffer[CORE_STRING_BUFFER];
    const int length = win::LoadString(GetCoreResources(), static_cast<unsigned>(id), buffer, CORE_STRING_BUFFER);
    if (length <= 0 || length >= CORE_STRING_BUFFER - 1) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}
