// The component list over a real COMPNTS.MDB in the test's own program and temporary folders.
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/testing/testing.h"
#include "platform/vb/strings.h"
#include "platform/win/display.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/services/tests/components_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace dao = platform::dao;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;
using platform::com::Variant;

// The form reads its folders from module variables that outlive a test, so the fixture keeps their
// values, points them at folders under the test's own home, and puts them back at the end. Tests
// start with a writable program folder and no database in either place.
class ComponentsTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        savedExe_ = m::ExeDir;
        savedTmp_ = m::tmpDir;
        savedReadOnly_ = m::ProgramDirReadOnly;
        const fs::path home = platform::testing::testHome();
        fs::create_directories(home / "Program");
        fs::create_directories(home / "Temp");
        m::ExeDir = vanilla_testing::folderText(home / "Program");
        m::tmpDir = vanilla_testing::folderText(home / "Temp");
        m::ProgramDirReadOnly = false;
    }
    void TearDown() override {
        AppTest::TearDown();
        m::ExeDir = savedExe_;
        m::tmpDir = savedTmp_;
        m::ProgramDirReadOnly = savedReadOnly_;
        // Takes away a display that a test put in, which also covers a round that an ASSERT left
        // before its own reset.
        platform::win::installDisplaySource(nullptr);
    }
    // A component database of `rows` components in `folder`, stored in reverse name order,
    // the names growing in length so that the last one is the widest.
    static void makeComponents(const std::string& folder, int rows) {
        // The file name is joined on directly, so `folder` must end in a separator. With `rows` 0
        // the table is created but stays empty.
        auto db = dao::Engine::instance().create(folder + "COMPNTS.MDB");
        components_testing::CreateComponentsTable(*db);
        for (int i = rows; i >= 1; --i) {
            // Adding 100 keeps the numbers at three digits, so that text order is number order.
            // For i = 3 the row is Module103WWW, /opt/orbel/lib103.so, version 4.1.103; row 2
            // alone gets a Null as its last value.
            const std::string n = std::to_string(i + 100);
            db->execute("INSERT INTO Components VALUES ('Module" + n + std::string(static_cast<std::size_t>(i), 'W') +
                        "', '/opt/orbel/lib" + n + ".so', '4.1." + n + "', #2001/02/03#, 'InProc', " +
                        (i == 2 ? std::string("NULL") : "'{" + n + "}'") + ")");
        }
        db->close();
    }
    frmComponents& form() { return platform::forms::ThisModule().instance<frmComponents>(); }

private:
    std::string savedExe_, savedTmp_;
    bool savedReadOnly_ = false;
};

// What the grid shows, heading row first.
std::vector<std::vector<std::string>> gridRows(platform::forms::DataGrid& grid) {
    // Starts with one empty row for the headings, so grid row r lands at index r + 1 and a grid of
    // 3 rows gives 4 entries. A grid without columns gives empty rows.
    std::vector<std::vector<std::string>> out(1);
    for (std::int16_t c = 0; c < grid.Columns().Count(); ++c) out[0].push_back(grid.Columns().Item(c).Text());
    for (std::int32_t r = 0; r < grid.ApproxCount(); ++r) {
        out.emplace_back();
        for (std::int16_t c = 0; c < grid.Columns().Count(); ++c) out.back().push_back(grid.CellText(r, c));
    }
    return out;
}

TEST_F(ComponentsTest, AnEmptyTableSaysSoAndStillOpens) {
    makeComponents(m::ExeDir, 0);
    m::MainIniPath = m::HomeDir + "Settings/ORBELGIS.INI";
    // The message comes up inside Load, so its answer has to be queued before.
    answerNextMessage(1, "No components included.");
    frmComponents& f = form();
    f.Load();
    EXPECT_EQ(f.Caption(), "Components");
    // With no rows the grid is left unbound: no columns are made and the data control gets no
    // recordset.
    EXPECT_EQ(f.grdComponents().ApproxCount(), 0);
    EXPECT_EQ(f.grdComponents().Columns().Count(), 0);
    EXPECT_FALSE(f.datComponents().hasRecordset());
    EXPECT_EQ(f.lblINIFile().Caption(), platform::vb::LCase(m::MainIniPath));
    EXPECT_EQ(f.Height(), 3600);  // the design height
    // Load must close the database itself, on this early way out too.
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
}

TEST_F(ComponentsTest, RowsInNameOrderAndTheFormGrowsToShowThem) {
    const fs::path home = platform::testing::testHome();
    struct Case {
        int rows;
        int screenPixels;  // 0: the default screen
        bool readOnlyProgramFolder;
    };
    // Three rows on the default screen, twenty read from the temporary folder because the program
    // folder is read-only, and twenty on a screen 300 pixels high, where the screen may limit the
    // form's height.
    const Case cases[] = {{3, 0, false}, {20, 0, true}, {20, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, screen " + std::to_string(c.screenPixels));
        m::ProgramDirReadOnly = c.readOnlyProgramFolder;
        // The other folder holds a database that must not be read.
        makeComponents(c.readOnlyProgramFolder ? m::tmpDir : m::ExeDir, c.rows);
        // The decoy has a single row, so reading the wrong file gives 2 entries instead of `rows`
        // + 1 and stops at the ASSERT below.
        makeComponents(c.readOnlyProgramFolder ? m::ExeDir : m::tmpDir, 1);
        // The form is sized during Load, so the display has to be in place before it.
        if (c.screenPixels)
            platform::win::installDisplaySource(
                std::make_unique<platform::win::FixedDisplay>(platform::win::DisplayProfile{1024, c.screenPixels}));
        frmComponents& f = form();
        f.Load();
        platform::forms::DataGrid& grid = f.grdComponents();
        const auto rows = gridRows(grid);
        // An ASSERT because the checks below index up to rows[3]; the smallest case has exactly 4
        // entries.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.rows + 1));
        EXPECT_EQ(rows[0], (std::vector<std::string>{"ModuleName", "ModulePath", "Version", "Date", "COMType", "COMInfo"}));
        EXPECT_EQ(rows[1][0], "Module101W");
        EXPECT_EQ(rows[2][5], "");  // Null
        EXPECT_EQ(rows[3][1], "/opt/orbel/lib103.so");
        // The rows went in last name first, so a rising order can only come from sorting. Strictly
        // less also rules out a row shown twice.
        for (std::size_t r = 2; r < rows.size(); ++r) EXPECT_LT(rows[r - 1][0], rows[r][0]);

        // What the window's frame adds to its inner height. The wanted height is this plus two row
        // heights more than there are rows: 3 rows ask for 5 row heights.
        const double chrome = f.Height() - f.ScaleHeight();
        const double wanted = chrome + grid.RowHeight() * (c.rows + 2);
        const double screen = platform::forms::Screen().Height();
        EXPECT_EQ(f.Height(), std::floor(std::min(wanted, screen)) + f.lblINIFile().Top());
        QTableView* view = grid.tableView();
        // The grid measures in twips and the Qt view in pixels, hence the division by 15.
        if (wanted < screen) {
            // The heading and every row lie inside the grid's own area, and the grid inside the form.
            EXPECT_GE(grid.Height() / 15, view->horizontalHeader()->height() + c.rows * view->rowHeight(0));
        } else {
            EXPECT_LT(f.Height(), wanted);
        }
        EXPECT_EQ(grid.Left(), 75);
        EXPECT_EQ(grid.Top(), f.lblINIFile().Top() + f.lblINIFile().Height() + 75);
        EXPECT_LE(grid.Top() + grid.Height(), f.ScaleHeight());
        EXPECT_LE(grid.Left() + grid.Width(), f.ScaleWidth());

        // Every column is wide enough for its widest cell, heading included, in the form's
        // font and in the grid's own pixels.
        const QFontMetrics metrics(view->font());
        // The expected width is worked out again from the texts shown: the widest in the form's
        // font times 1.2, rounded, so 1000 gives 1200. The pixel check is separate because the
        // view draws with its own font metrics.
        for (std::int16_t col = 0; col < grid.Columns().Count(); ++col) {
            double widest = 0;
            int widestPixels = 0;
            for (const auto& row : rows) {
                widest = std::max(widest, f.TextWidth(row[static_cast<std::size_t>(col)]));
                widestPixels = std::max(widestPixels, metrics.horizontalAdvance(QString::fromStdString(row[static_cast<std::size_t>(col)])));
            }
            const double width = grid.Columns().Item(col).Width();
            EXPECT_EQ(width, std::round(1.2 * widest)) << col;
            EXPECT_GE(view->columnWidth(col), widestPixels) << col;
        }
        // The form goes first, so that the next round's Load starts anew, and then both files, so
        // that each round creates its own.
        f.Unload();
        platform::win::installDisplaySource(nullptr);
        fs::remove(m::ExeDir + "COMPNTS.MDB");
        fs::remove(m::tmpDir + "COMPNTS.MDB");
    }
}

TEST_F(ComponentsTest, PlacementSignalAndAMissingDatabase) {
    // No component database: the loading fails with the database's error, which goes on as
    // every error a form's Load lets out does (the run-time error report).
    std::int32_t uncaught = 0;
    // Writes into a local variable by reference, so it must be replaced before the test ends; the
    // handler set below does that and turns any later uncaught error into a failure.
    platform::forms::setUncaughtErrorHandler([&](const platform::vb::VbError& e) { uncaught = e.number(); });
    form().Load();
    EXPECT_EQ(uncaught, dao::err::FileNotFound);
    EXPECT_EQ(form().grdComponents().ApproxCount(), 0);
    form().Unload();
    platform::forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
        ADD_FAILURE() << "uncaught error in a handler: " << platform::forms::uncaughtReportText(e);
    });

    makeComponents(m::ExeDir, 3);
    // The stored pair is top first, then left, and is read while the form loads.
    INIFILE_MODULE::SetINIFileString("Dialogs", "COMPONENTS", "600,900");
    frmComponents& f = form();
    f.Load();
    EXPECT_EQ(f.Top(), 600);
    EXPECT_EQ(f.Left(), 900);

    // The form empties the signal once it has acted on it, so the same word can be sent again.
    // Still 3 rows afterwards: a refresh fills the list anew and does not append.
    f.Signal().setText("REFRESH");
    EXPECT_EQ(f.Signal().Text(), "");
    EXPECT_EQ(f.grdComponents().ApproxCount(), 3);
    f.Unload();
}

}  // namespace
