// Detail-sheet windows over the main window's document with three detail sheets: tile sources
// of the group "DSX", each one square area.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/sys/bytes.h"
#include "platform/vb/convert.h"
#include "platform/window/window.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/frmDetailSheet.h"
#include "vanilla/startup/tests/edition_testing.h"
#include "vanilla/startup/tests/toolbar_testing.h"

namespace detail_sheet_testing {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

struct Tile {
    const char* name;
    double left, bottom, side;
};

class DetailSheetTest : public edition_testing::EditionTest {
protected:
    void SetUp() override {
        SCREEN_MODULE::ScreenTwipsPerPixelX = SCREEN_MODULE::ScreenTwipsPerPixelY = 15;
        SCREEN_MODULE::LoadAppCursors();
        EditionTest::SetUp();
        std::vector<edition_testing::TileSource> sources;
        for (const Tile& t : tiles) sources.push_back({t.name, t.left, t.bottom, t.side});
        Connect(sources);
        TREVAST_MODULE::CurrentDatasourceGroup = "X";
        // The sheets are drawn without toolbars unless a test gives them a library.
        TREVAST_MODULE::ObctrlsLibrary = {};
    }
    void TearDown() override {
        TREVAST_MODULE::ObctrlsLibrary = {};
        recording = {};
        for (frmDetailSheet* w : opened)
            if (w->loaded()) w->Unload();
        opened.clear();
        platform::forms::doEvents();
        TREVAST_MODULE::aCmdFlag = 0;
        EditionTest::TearDown();
    }
    // The three tiles: sheets one, two and three (two marked to show first, three smaller).
    std::vector<Tile> tiles = {{"DSX:one", 0, 0, 100000}, {"DSX:two", 200000, 0, 100000}, {"DSX:three", 400000, 0, 50000}};
    clsDetailSheet Sheet(const std::string& name, bool visible, std::int32_t areaID = -1) {
        clsDetailSheet s;
        s.Name = name;
        s.VisibleName = "Sheet " + name;
        s.Visible = visible;
        s.AreaID = areaID;
        return s;
    }
    // The area of the tile, by a point inside it.
    std::int32_t AreaOf(const Tile& t) {
        const com::Late found(Document().call(
            "AreasContaining", {Variant(t.left + t.side / 2), Variant(t.bottom + t.side / 2)}));
        found.call("First");
        std::int32_t id = -1;
        for (std::int32_t i = vb::CLng(found.call("Next")); i != -1; i = vb::CLng(found.call("Next")))
            if (i > 1) id = i;
        return id;
    }
    // The window opened as the opener does on the sheets two, three and one (two and three
    // marked Visible, so two shows first); `tiles` then lists the tiles in the sheets' order.
    frmDetailSheet& OpenOnThree() {
        std::vector<clsDetailSheet> sheets;
        sheets.push_back(Sheet("two", true, AreaOf(tiles[1])));
        sheets.push_back(Sheet("three", true, AreaOf(tiles[2])));
        sheets.push_back(Sheet("one", false, AreaOf(tiles[0])));
        std::rotate(tiles.begin(), tiles.begin() + 1, tiles.end());
        frmDetailSheet& window = frmDetailSheet::Open(sheets);
        opened.push_back(&window);
        window.dsView().Move(0, 0, 6000, 4500);
        return window;
    }
    bool AreaVisible(const com::Late& view, std::int32_t areaID) {
        return vb::CBool(com::Late(view.get("AreaProperty", {Variant(areaID)})).get("Visible"));
    }
    double CentreX(const com::Late& view) { return vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2; }
    double CentreY(const com::Late& view) {
        return vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
    }
    // One pixel of the view in map units.
    double Pixel(frmDetailSheet& window) {
        return vb::CDbl(window.View().get("Width")) / (window.dsView().Width() / 15);
    }
    std::uint32_t CursorOf(frmDetailSheet& window) {
        return static_cast<std::uint32_t>(platform::win::GetClassLong(
            static_cast<platform::win::HWND>(window.dsView().controlWindow()), platform::win::GCL_HCURSOR));
    }
    toolbar_testing::RecordingLibrary& UseRecordingLibrary() {
        recording = com::make_object<toolbar_testing::RecordingLibrary>();
        TREVAST_MODULE::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(recording.get());
        return *recording;
    }
    // The packed bitmap's header: width and height.
    static std::int32_t HeaderWidth(const std::string& dib) {
        return static_cast<std::int32_t>(platform::sys::getLE32(reinterpret_cast<const std::uint8_t*>(dib.data()) + 4));
    }
    static std::int32_t HeaderHeight(const std::string& dib) {
        return static_cast<std::int32_t>(platform::sys::getLE32(reinterpret_cast<const std::uint8_t*>(dib.data()) + 8));
    }
    com::Ptr<toolbar_testing::RecordingLibrary> recording;
    std::vector<frmDetailSheet*> opened;
};

}  // namespace detail_sheet_testing
