#include "core/view/maphost/SAMPLE.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/CDFILE.h"
#include "core/storage/DATASET.h"
#include "core/storage/STG.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/gdi/dib.h"
#include "platform/ini/ini.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"

namespace maphost {

namespace fs = std::filesystem;

namespace {

// The settings: every file named from the current folder, the document a single file, the
// working state in a folder beside it. Polygons are outlined so that the buildings show
// their edges. The one symbol file serves as vector, marker and template file.
constexpr const char* SETTINGS_TEXT =
    "[Paths]\r\n"
    "Symbols=$app\r\n"
    "Bitmaps=$app/bitmaps\r\n"
    "State=$app/state\r\n"
    "SymbolFile=sample.sym\r\n"
    "MarkerFile=sample.sym\r\n"
    "TemplatesFile=sample.sym\r\n"
    "[General]\r\n"
    "DocumentStorageType=qdf\r\n"
    "WorkStorageType=filesystem\r\n"
    "CheckpointStorageType=filesystem\r\n"
    "OutlinePolygons=1\r\n"
    "Default Symbol=Tree\r\n";

// The section of the settings that gives the sample's styles: "ID=colour,thickness,fill,priority"
// (colour 0x00BBGGRR, thickness in millimetres or, negative, pixels; fill 15 none). The
// document keeps only the style IDs of its features; whoever shows it says what they look
// like.
constexpr const char* STYLES_SECTION = "Styles";

// A tree: a crown 16 m across (millimetres), drawn in the tree style.
constexpr const char* SYMBOLS_TEXT =
    "DEFINE VECTOR Tree\r\n"
    "CIRCLE 0,0 8000\r\n"
    "END\r\n";

// The system pictures the settings name (the document's defaults): small grey squares.
constexpr const char* SYSTEM_BITMAPS[] = {
    "hotpoint.bmp", "netdim.bmp",   "node.bmp",     "rfe.bmp",      "rot_bl.bmp",   "rot_br.bmp",
    "rot_pnt.bmp",  "rot_tl.bmp",   "rot_tr.bmp",   "rotsc_bl.bmp", "rotsc_br.bmp", "rotsc_tl.bmp",
    "rotsc_tr.bmp", "scale.bmp",    "tap3.bmp",     "ufe.bmp"};

// The working state's folder, as the settings name it.
constexpr const char* STATE_FOLDER = "state";

// The styles of the sample, by ID.
enum SampleStyle : std::uint32_t {
    styleGrid = 1,
    styleSheet,
    styleStreet,
    styleBuilding,
    stylePark,
    styleName,
    styleDimension,
    styleTree,
};
// Fixed colours (0x00BBGGRR); streets are 10 m wide.
constexpr SampleStyleRow STYLES[] = {
    {styleGrid, "Grid", 0xD8D8D8, 0, PROPERTY_NO_FILL, 200},
    {styleSheet, "Sheet", 0x000000, -2, PROPERTY_NO_FILL, 200},
    {styleStreet, "Streets", 0x909090, 10000, PROPERTY_NO_FILL, 100},
    {styleBuilding, "Buildings", 0x4070C8, 0, 0, 100},
    {stylePark, "Park", 0x90D8A0, 0, 0, 150},
    {styleName, "Street Names", 0x202020, 0, PROPERTY_NO_FILL, 0},
    {styleDimension, "Dimensions", 0x903000, 0, PROPERTY_NO_FILL, 0},
    {styleTree, "Trees", 0x30A030, 0, 0, 0},
};

std::string SettingsText() {
    std::string text = SETTINGS_TEXT;
    text += std::string("[") + STYLES_SECTION + "]\r\n";
    for (const SampleStyleRow& row : STYLES) {
        char line[64];
        std::snprintf(line, sizeof line, "%u=0x%06X,%d,%u,%u\r\n", static_cast<unsigned>(row.id), row.colour,
                      row.thickness, static_cast<unsigned>(row.fill), static_cast<unsigned>(row.priority));
        text += line;
    }
    return text;
}

// Every feature's time stamp, so that the document's bytes never change with the clock.
constexpr std::uint32_t SAMPLE_TIME = 1700000000u;

clsDPoint M(double x, double y) { return clsDPoint(x * 1e6, y * 1e6); }

BinaryAngle Degrees(double degrees) {
    return static_cast<BinaryAngle>(std::llround(degrees / 360.0 * 4294967296.0) & 0xFFFFFFFFll);
}

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

bool WriteFile(const fs::path& path, std::string_view bytes, std::string* error) {
    std::string reason;
    if (platform::sys::replaceFileAtomically(path, bytes, &reason) == 0) return true;
    return Fail(error, "cannot write " + path.string() + ": " + reason);
}

bool MakeFolders(const fs::path& folder, std::string* error) {
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        const int result = platform::sys::makeFolder(made);
        if (result != 0 && result != EEXIST) return Fail(error, "cannot make " + made.string());
    }
    return true;
}

void RemoveTree(const fs::path& path) {
    platform::sys::EntryStatus status;
    if (platform::sys::entryStatus(path, status) != 0) return;
    if (status.isDirectory && !status.isLink) {
        std::vector<platform::sys::FolderEntry> entries;
        platform::sys::listFolder(path, entries);
        for (const platform::sys::FolderEntry& entry : entries) RemoveTree(path / entry.name);
        platform::sys::removeFolder(path);
    } else {
        platform::sys::removeFile(path);
    }
}

bool CopyFile(const fs::path& from, const fs::path& to, std::string* error) {
    std::string bytes;
    if (platform::sys::readWholeFile(from, bytes) != 0) return Fail(error, "cannot read " + from.string());
    return WriteFile(to, bytes, error);
}

// A 5 x 5 grey square, 24 bits a pixel.
platform::gdi::Dib SystemBitmap() {
    platform::gdi::Dib dib;
    dib.header.biWidth = 5;
    dib.header.biHeight = 5;
    dib.header.biBitCount = 24;
    dib.bits.assign(static_cast<std::size_t>(platform::gdi::dibRowBytes(5, 24) * 5), 0x80);
    dib.header.biSizeImage = static_cast<std::uint32_t>(dib.bits.size());
    return dib;
}

// The sample's files that are not the document.
// The drawing to import (through the DXF import module), in metres: footpaths across the empty ground east of Mill Lane and
// south of High Street, a pond, its name and a bench, on the layers Footpaths and Water.
std::string DrawingText() {
    std::string text;
    const auto pair = [&text](int code, const std::string& value) {
        text += std::to_string(code) + "\r\n" + value + "\r\n";
    };
    const auto section = [&pair](const char* name) {
        pair(0, "SECTION");
        pair(2, name);
    };
    section("HEADER");
    pair(9, "$EXTMIN");
    pair(10, "600.0");
    pair(20, "60.0");
    pair(9, "$EXTMAX");
    pair(10, "960.0");
    pair(20, "400.0");
    pair(0, "ENDSEC");
    section("TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (const auto& [name, colour, type] : {std::tuple{"Footpaths", "30", "DASHED"}, std::tuple{"Water", "5", "CONTINUOUS"}}) {
        pair(0, "LAYER");
        pair(2, name);
        pair(70, "0");
        pair(62, colour);
        pair(6, type);
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    section("ENTITIES");
    const struct {
        const char *x1, *y1, *x2, *y2;
    } paths[] = {{"620.0", "80.0", "760.0", "200.0"}, {"760.0", "200.0", "940.0", "200.0"}, {"760.0", "200.0", "760.0", "380.0"}};
    for (const auto& path : paths) {
        pair(0, "LINE");
        pair(8, "Footpaths");
        pair(10, path.x1);
        pair(20, path.y1);
        pair(11, path.x2);
        pair(21, path.y2);
    }
    pair(0, "POLYLINE");
    pair(8, "Water");
    pair(66, "1");
    pair(70, "1");
    for (const auto& [x, y] : {std::pair{"820.0", "260.0"}, std::pair{"900.0", "250.0"}, std::pair{"930.0", "320.0"},
                               std::pair{"860.0", "360.0"}, std::pair{"810.0", "320.0"}}) {
        pair(0, "VERTEX");
        pair(8, "Water");
        pair(10, x);
        pair(20, y);
    }
    pair(0, "SEQEND");
    pair(0, "TEXT");
    pair(8, "Water");
    pair(10, "835.0");
    pair(20, "300.0");
    pair(40, "12.0");
    pair(1, "POND");
    pair(0, "POINT");
    pair(8, "Footpaths");
    pair(10, "780.0");
    pair(20, "215.0");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return text;
}

bool WriteSupportFiles(const fs::path& folder, std::string* error) {
    if (!WriteFile(folder / SAMPLE_SETTINGS, SettingsText(), error)) return false;
    if (!WriteFile(folder / SAMPLE_DRAWING, DrawingText(), error)) return false;
    if (!WriteFile(folder / SAMPLE_SYMBOLS, SYMBOLS_TEXT, error)) return false;
    if (!MakeFolders(folder / SAMPLE_BITMAPS, error) || !MakeFolders(folder / STATE_FOLDER, error)) return false;
    const platform::gdi::Dib square = SystemBitmap();
    for (const char* name : SYSTEM_BITMAPS) {
        std::string reason;
        if (!platform::gdi::writeBmpFile(folder / SAMPLE_BITMAPS / name, square, &reason))
            return Fail(error, std::string("cannot write ") + name + ": " + reason);
    }
    return true;
}

// The document shows and stores the colours of the sample's property set only once the
// set is registered and the document's property list shaped after it.
void GivePropertySet(clsCoreDoc& doc) {
    doc.RegisterPropertySet(SAMPLE_PROPERTY_SET);
    doc.CommitPropertySets();
}

// The styles of the settings' section into the document's reference properties; a line
// that does not read is passed over.
void GiveStyles(clsCoreDoc& doc, const std::string& settings) {
    for (const std::string& key : platform::ini::keyNames(settings, STYLES_SECTION)) {
        const std::string value = platform::ini::readString(settings, STYLES_SECTION, key);
        unsigned id = 0, colour = 0, fill = 0, priority = 0;
        int thickness = 0;
        if (std::sscanf(key.c_str(), "%u", &id) != 1 || id == 0 ||
            std::sscanf(value.c_str(), "0x%x,%d,%u,%u", &colour, &thickness, &fill, &priority) != 4 ||
            colour > 0xFFFFFF || thickness < -32768 || thickness > 32767 || fill > 31 || priority > 255)
            continue;
        clsProperty property(colour, static_cast<std::int16_t>(thickness), 0, static_cast<std::uint16_t>(fill), 0, 0, 0,
                             clsPropertyFlags{});
        property.SetPriority(static_cast<std::uint8_t>(priority));
        doc.GetReferenceProperties()->Set(id, &property);
    }
}

// Fills the document's base area.
class SampleBuilder {
public:
    explicit SampleBuilder(clsCoreDoc& doc) : m_Doc(doc) {}

    bool Build() {
        clsArea* sheet = m_Doc.GetArea(SYSTEM_AREA_ID);
        if (!sheet) return false;
        sheet->SetSheetBounds(Rectangle(0, 0, SHEET_SIZE, SHEET_SIZE));
        sheet->SetTimestamp(clsTimestamp(SAMPLE_TIME));
        Grid();
        Park();
        Buildings();
        Streets();
        Trees();
        Names();
        Dimension();
        // The features went straight into the world under IDs of their own: the area's
        // counter must hand out the next ones, or the first feature drawn on the sample
        // would take an ID in use and be refused.
        sheet->SetNextFeatureID(static_cast<std::uint32_t>(m_nNextID));
        return m_bAllAdded;
    }

private:
    void Add(clsDrawnObject* feature, SampleStyle style) {
        feature->SetProperties(*m_Doc.GetPropertyMap());
        const clsProperty reference(static_cast<std::uint32_t>(style));
        feature->GetPropertyRef()->Set(SAMPLE_PROPERTY_SET, &reference);
        feature->SetAreaID(SYSTEM_AREA_ID);
        feature->SetTimestamp(clsTimestamp(SAMPLE_TIME));
        if (m_Doc.GetWorldDataSource()->AddFeature(feature) != 0) {
            delete feature;
            m_bAllAdded = false;
        }
    }
    std::int32_t NextID() { return m_nNextID++; }

    void Line(std::vector<clsDPoint> points, bool closed, SampleStyle style) {
        Add(new clsPolyline(NextID(), static_cast<std::int32_t>(points.size()), points.data(), closed), style);
    }

    void Grid() {
        for (int i = 1; i < 10; ++i) {
            Line({M(i * 100.0, 0), M(i * 100.0, 1000)}, false, styleGrid);
            Line({M(0, i * 100.0), M(1000, i * 100.0)}, false, styleGrid);
        }
        Line({M(0, 0), M(1000, 0), M(1000, 1000), M(0, 1000), M(0, 0)}, true, styleSheet);
    }

    // The park north of the high street, west of the lane, with a pond left open.
    void Park() {
        const clsDPoint points[] = {M(30, 640),  M(270, 640), M(270, 970), M(30, 970),  M(30, 640),
                                    M(100, 750), M(200, 750), M(200, 860), M(100, 860), M(100, 750)};
        const clsRingRange rings[] = {clsRingRange(0, 5), clsRingRange(5, 5)};
        Add(new clsNTPolygon(NextID(), rings, 2, 10, points), stylePark);
    }

    void Box(double x, double y, double width, double height) {
        Line({M(x, y), M(x + width, y), M(x + width, y + height), M(x, y + height), M(x, y)}, true,
             styleBuilding);
    }

    void Buildings() {
        // A row of houses south of the park.
        for (int i = 0; i < 4; ++i) Box(40 + i * 58.0, 520, 42, 70);
        // The school and the houses south of the high street.
        Box(60, 250, 150, 90);
        for (int i = 0; i < 4; ++i) Box(40 + i * 58.0, 390, 42, 60);
        for (int i = 0; i < 3; ++i) Box(60 + i * 70.0, 60, 50, 120);
        // North of the station road.
        for (int i = 0; i < 5; ++i) Box(340 + i * 120.0, 700 + i * 52.0, 80, 60);
        for (int i = 0; i < 4; ++i) Box(360 + i * 80.0, 880, 55, 80);
        // Between the station road and the high street.
        for (int i = 0; i < 4; ++i) Box(540 + i * 110.0, 510, 70, 35 + i * 20.0);
        // Inside the crescent.
        Box(590, 380, 120, 70);
    }

    void Streets() {
        const SampleStyle street = styleStreet;
        Line({M(0, 480), M(1000, 480)}, false, street);
        Line({M(300, 0), M(300, 1000)}, false, street);
        Line({M(300, 480), M(1000, 820)}, false, street);
        // The crescent: the half circle below the high street.
        Add(new clsCircularArc(NextID(), M(650, 480), 180e6, Degrees(180), 0x80000000u), street);
    }

    // Trees round the pond and along the high street.
    void Trees() {
        clsShape* tree = m_Doc.GetShapeDictionary()->Find("Tree");
        for (int i = 0; i < 12; ++i) {
            const double angle = i * std::numbers::pi / 6;
            Add(new clsSymbol(NextID(), M(150 + 95 * std::cos(angle), 805 + 95 * std::sin(angle)), tree, 1.0, 1.0), styleTree);
        }
        for (int i = 0; i < 8; ++i)
            Add(new clsSymbol(NextID(), M(330 + i * 85.0, 462), tree, 1.0, 1.0), styleTree);
    }

    void Text(const char* text, clsDPoint at, double degrees) {
        clsTextStyle style;
        style.fontSize = 30e6;
        style.angle = Degrees(degrees);
        Add(new clsText(NextID(), text, "", at, 0, style), styleName);
    }

    void Names() {
        Text("HIGH STREET", M(40, 488), 0);
        Text("MILL LANE", M(292, 110), 90);
        Text("STATION ROAD", M(640, 665), std::atan2(340.0, 700.0) * 180 / std::numbers::pi);
        Text("CRESCENT", M(595, 275), 0);
        Text("PARK", M(120, 655), 0);
    }

    // The school's width, measured along its front.
    void Dimension() {
        Add(new clsDimension(NextID(), clsFeaturePointRef(M(60, 235), nullptr), clsFeaturePointRef(M(210, 235), nullptr)),
            styleDimension);
    }

    clsCoreDoc& m_Doc;
    std::int32_t m_nNextID = 1;
    bool m_bAllAdded = true;
};

// Back to the folder that was current when made.
class CurrentFolderKept {
public:
    CurrentFolderKept() : m_Folder(platform::sys::currentFolder()) {}
    ~CurrentFolderKept() {
        if (!m_Folder.empty()) platform::sys::setCurrentFolder(m_Folder);
    }

private:
    fs::path m_Folder;
};

}  // namespace

std::span<const SampleStyleRow> SampleStyles() { return STYLES; }

std::vector<fs::path> SampleFiles() {
    std::vector<fs::path> files = {SAMPLE_DOCUMENT, SAMPLE_SETTINGS, SAMPLE_SYMBOLS, SAMPLE_DRAWING};
    for (const char* name : SYSTEM_BITMAPS) files.push_back(fs::path(SAMPLE_BITMAPS) / name);
    return files;
}

bool WriteSample(const fs::path& folder, std::string* error) {
    fs::path scratch;
    if (platform::sys::makePrivateFolder(platform::sys::tempFolder(), "orbel-sample-", scratch) != 0)
        return Fail(error, "cannot make a scratch folder");
    bool written = false;
    {
        CurrentFolderKept kept;
        if (WriteSupportFiles(scratch, error) && platform::sys::setCurrentFolder(scratch) == 0) {
            // The document file signs its storages with the time: a fixed one.
            SignatureClock clock = SetSignatureClock([] { return SAMPLE_TIME; });
            clsCoreApp* app = GetCoreApp();
            auto doc = std::make_unique<clsCoreDoc>();
            clsCoreDoc* previous = app->SetDoc(doc.get());
            doc->SetIniFileName((scratch / SAMPLE_SETTINGS).string().c_str());
            GivePropertySet(*doc);
            if (!doc->CreateDocument(SAMPLE_DOCUMENT)) Fail(error, "cannot create the document");
            else if (!SampleBuilder(*doc).Build()) Fail(error, "the document refused a feature");
            else if (!doc->UpdateDocument("", true)) Fail(error, "cannot write the document");
            else written = true;
            doc.reset();
            app->SetDoc(previous);
            SetSignatureClock(std::move(clock));
        } else if (error && error->empty()) {
            *error = "cannot enter the scratch folder";
        }
    }
    if (written) written = MakeFolders(folder / SAMPLE_BITMAPS, error);
    for (const fs::path& file : SampleFiles()) {
        if (!written) break;
        written = CopyFile(scratch / file, folder / file, error);
    }
    RemoveTree(scratch);
    return written;
}

bool PrepareWorkingCopy(const fs::path& sample, const fs::path& working, std::string* error) {
    RemoveTree(working / STATE_FOLDER);
    if (!MakeFolders(working / SAMPLE_BITMAPS, error) || !MakeFolders(working / STATE_FOLDER, error)) return false;
    for (const fs::path& file : SampleFiles())
        if (!CopyFile(sample / file, working / file, error)) return false;
    if (platform::sys::setCurrentFolder(working) != 0) return Fail(error, "cannot enter " + working.string());
    return true;
}

bool OpenSample(clsCoreDoc& doc, std::string* error) {
    const fs::path folder = platform::sys::currentFolder();
    const std::string settings = (folder / SAMPLE_SETTINGS).string();
    auto face = platform::com::Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
    if (!face) return Fail(error, "cannot make the document's automation object");
    // Named and opened as a script does it: IMapDocument.SetIniFileName and OpenDocument by
    // name. OpenDocument opens the storage and restores the state. It answers S_OK either
    // way (the storage layer reports by message), so what it left tells the two failures
    // apart: no file name when the open failed, the document storage closed again when the
    // restore did.
    try {
        platform::com::Late(face.get()).call("SetIniFileName", {platform::com::Variant::from_utf8(settings)});
    } catch (const platform::com::ComError& failure) {
        return Fail(error, "cannot read the settings " + settings + ": " + failure.description());
    }
    GivePropertySet(doc);
    GiveStyles(doc, settings);
    const std::string path = (folder / SAMPLE_DOCUMENT).string();
    try {
        platform::com::Late(face.get()).call("OpenDocument", {platform::com::Variant::from_utf8(path)});
    } catch (const platform::com::ComError& failure) {
        return Fail(error, "cannot open " + path + ": " + failure.description());
    }
    if (doc.GetDocumentFileName().empty()) return Fail(error, "cannot open " + path);
    const clsStorage* storage = doc.GetDocumentStorage();
    if (!storage || !storage->IsOpen()) return Fail(error, "cannot restore the document's state");
    return true;
}

void ShowWholeDocument(clsCoreView& view) {
    view.SetPropertySet(SAMPLE_PROPERTY_SET);
    clsCoreDoc* doc = view.GetDocument();
    if (!doc) return;
    Rectangle extent;
    doc->GetExtent(&extent);
    const Rectangle client = view.GetClientRectWorld();
    if (extent.Width() <= 0 || extent.Height() <= 0 || client.Width() <= 0 || client.Height() <= 0) return;
    // A twentieth of the extent's larger side left free round it.
    const double margin = std::max(extent.Width(), extent.Height()) / 20;
    const double microUnitsPerPixel =
        std::max((extent.Width() + 2 * margin) / client.Width(), (extent.Height() + 2 * margin) / client.Height());
    view.ZoomTo(microUnitsPerPixel * view.GetTransform().GetUnitX(), extent.Centre());
}

}  // namespace maphost
