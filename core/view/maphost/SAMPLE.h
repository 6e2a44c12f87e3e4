// The sample map that `make run` shows: a 1 km sheet with its 100 m grid, streets and their
// names, filled buildings, a park (an NT polygon with a hole) with trees, a crescent (an
// arc) and a dimension, in fixed colours. The generator writes it; the host opens a working
// copy of it, because opening a document writes its working state beside the settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class clsCoreDoc;
class clsCoreView;

namespace maphost {

// The files of the sample folder. The settings name the other files from the current
// folder ("$app"), so a copy works wherever it lies.
inline constexpr const char* SAMPLE_SETTINGS = "sample.ini";
inline constexpr const char* SAMPLE_DOCUMENT = "sample.doc";
inline constexpr const char* SAMPLE_SYMBOLS = "sample.sym";
inline constexpr const char* SAMPLE_BITMAPS = "bitmaps";
// A drawing to import beside the map (metres, within the sheet): footpaths and a pond on two
// layers, read through the DXF import module.
inline constexpr const char* SAMPLE_DRAWING = "roads.dxf";
// The property set the sample's features carry their colours in.
inline constexpr int SAMPLE_PROPERTY_SET = 1;
// The sheet: 1 km square with its bottom-left corner at the origin (micro-units).
inline constexpr double SHEET_SIZE = 1e9;

// One style of the sample: its ID (the reference its features hold in the sample's property
// set), a name for the layer that shows it, colour (0x00BBGGRR), line thickness, fill style
// (15 is none) and drawing priority (the higher, the earlier drawn: under the others).
struct SampleStyleRow {
    std::uint32_t id;
    const char* name;
    std::uint32_t colour;
    std::int16_t thickness;
    std::uint16_t fill;
    std::uint8_t priority;
};
std::span<const SampleStyleRow> SampleStyles();

// Every file of the sample, relative to its folder, in a fixed order.
std::vector<std::filesystem::path> SampleFiles();

// Writes the sample into the folder (made when missing; files of the same names replaced).
// Works in a scratch folder of the system's temporary folder, which it removes. False, with
// the reason, when anything failed.
bool WriteSample(const std::filesystem::path& folder, std::string* error = nullptr);

// Copies the sample's files into the working folder (made when missing, its earlier working
// state removed) and makes it the current folder.
bool PrepareWorkingCopy(const std::filesystem::path& sample, const std::filesystem::path& working,
                        std::string* error = nullptr);

// Gives the document the settings of the current folder's sample, then opens and restores
// its document, both through the automation document called by name (SetIniFileName,
// OpenDocument). The document should be current.
bool OpenSample(clsCoreDoc& doc, std::string* error = nullptr);

// Shows the sample's colours in the view and the whole of the document's extent, centred.
void ShowWholeDocument(clsCoreView& view);

}  // namespace maphost
