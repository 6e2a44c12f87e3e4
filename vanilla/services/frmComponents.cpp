/*
 * Lists the rows of the Components table in a grid and fits the columns and the window to them.
 * Form_Load first opens the database itself to see whether there are rows, and only then points
 * the hidden data control at the same file and query. The grid is bound to that control from
 * createControls on, so refreshing the control supplies the grid. Form_Load ends by calling
 * Position with the key that Form_Unload gives to SavePosition, so the two must stay the same.
 */
#include "vanilla/services/frmComponents.h"

#include <algorithm>
#include <cmath>

#include "phrasebook/TRANSLATOR.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/vb/strings.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace dao = platform::dao;

namespace {
// Where the grid sits: this far from the form's left edge and below the INI file's label.
constexpr double kGridMargin = 75;
}  // namespace

const char* const frmComponents::kComponentsQuery =
    "SELECT ModuleName, ModulePath, Version, [Date], COMType, COMInfo FROM Components ORDER BY ModuleName";

frmComponents::frmComponents(forms::Module& module) : Form("frmComponents", module) {}

// The file name is appended without a separator, so both directories must already end with one.
std::string frmComponents::DatabasePath() {
    namespace m = TREVAST_MODULE;
    return (m::ProgramDirReadOnly ? m::tmpDir : m::ExeDir) + "COMPNTS.MDB";
}

void frmComponents::createControls() {
    setCaption("Components");
    setWidth(9600);
    setHeight(3600);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->Move(75, 75, 2400, 195);
    c_.Label1->setCaption("Configuration File Location:");
    c_.lblINIFile = &add<forms::Label>("lblINIFile");
    c_.lblINIFile->Move(2550, 75, 6900, 195);
    c_.lblINIFile->setCaption("The INI file location is displayed here...");
    c_.datComponents = &add<forms::DataControl>("datComponents");
    c_.datComponents->Move(75, 3000, 2400, 300);
    c_.datComponents->setVisible(false);
    c_.datComponents->setRecordsetType(2);  // a snapshot: the list is only read
    c_.grdComponents = &add<forms::DataGrid>("grdComponents");
    c_.grdComponents->Move(kGridMargin, 345, 9300, 2500);
    c_.grdComponents->setDataSource(c_.datComponents);
}

// The pointers in c_ are set by createControls, so this accessor and the three after it call
// touch() before following one.
forms::Label& frmComponents::Label1() {
    touch();
    return *c_.Label1;
}
forms::Label& frmComponents::lblINIFile() {
    touch();
    return *c_.lblINIFile;
}
forms::DataGrid& frmComponents::grdComponents() {
    touch();
    return *c_.grdComponents;
}
forms::DataControl& frmComponents::datComponents() {
    touch();
    return *c_.datComponents;
}

void frmComponents::Form_Load() {
    namespace m = TREVAST_MODULE;
    // No translator means no language database: the texts stay as designed.
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    const std::string path = DatabasePath();
    {
        std::shared_ptr<dao::Database> db = dao::Engine::instance().open(path);
        std::unique_ptr<dao::Recordset> rs = db->open_recordset(kComponentsQuery, dao::Database::Kind::Snapshot);
        // Both ends at once means an empty recordset. The data control is then never given a file,
        // and the form keeps its designed height, but the caption and position below are still
        // set.
        if (rs->eof() && rs->bof()) {
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No components included."), 64);
            rs->close();
            db->close();
        } else {
            forms::DataControl& data = *c_.datComponents;
            data.setDatabaseName(path);
            data.setRecordSource(kComponentsQuery);
            data.Refresh();
            rs->close();
            db->close();
            if (data.hasRecordset()) {
                dao::Recordset& records = data.Recordset();
                if (!(records.eof() && records.bof())) {
                    // A DAO snapshot counts just the records visited so far, so going to the last
                    // one makes record_count complete. Going back to the first restores the
                    // starting place.
                    records.move_last();
                    records.move_first();
                    const double count = static_cast<double>(records.record_count());
                    // Height less ScaleHeight is the window's frame and title. With 400 for that,
                    // rows of 225 and 10 records, this gives 400 + 225 × 12 = 3100; the label's
                    // top of 75 then makes the height 3175, if the screen is taller than 3100.
                    const double wanted = Height() - ScaleHeight() + c_.grdComponents->RowHeight() * (count + 2);
                    setHeight(std::floor(std::min(wanted, forms::Screen().Height())) + c_.lblINIFile->Top());
                }
            }
            // Has to follow the refresh, because it measures the cells the grid holds.
            SizeColumns();
        }
    }
    c_.lblINIFile->setCaption(platform::vb::LCase(m::MainIniPath));
    std::string further;
    m::Position(*this, "COMPONENTS", further);
}

// Each column gets 1.2 times its widest text, so 1000 becomes 1200. The column's own text is
// measured first, which gives a column without rows a width too. Every cell is measured, so the
// time grows with rows times columns.
void frmComponents::SizeColumns() {
    touch();
    forms::DataGrid& grid = *c_.grdComponents;
    forms::PackageCollection& columns = grid.Columns();
    const std::int32_t rows = grid.ApproxCount();
    for (std::int16_t i = 0; i < columns.Count(); ++i) {
        forms::PackageItem& column = columns.Item(i);
        double widest = TextWidth(column.Text());
        for (std::int32_t r = 0; r < rows; ++r) widest = std::max(widest, TextWidth(grid.CellText(r, i)));
        column.setWidth(std::round(1.2 * widest));
    }
}

// With the designed label this gives a top of 75 + 195 + 75 = 345, where createControls put the
// grid. An inner area of 9000 by 3000 leaves 8925 by 2655; the lower limit of 0 prevents negative
// sizes in a very small window.
void frmComponents::Form_Resize() {
    const double top = c_.lblINIFile->Top() + c_.lblINIFile->Height() + kGridMargin;
    // What is left of the inner area right of and below the grid's corner, so that its last
    // rows and scroll bars stay inside the window.
    c_.grdComponents->Move(kGridMargin, top, std::max(0.0, ScaleWidth() - kGridMargin),
                           std::max(0.0, ScaleHeight() - top));
}

void frmComponents::Form_Unload(std::int16_t&) {
    TREVAST_MODULE::SavePosition(*this, "COMPONENTS", "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmComponents::Signal_Change() {
    // Emptying the text below is itself a change and can bring a second call, which ends here. The
    // emptying also lets the same text count as a change when it arrives again.
    if (Signal().Text().empty()) return;
    TREVAST_MODULE::UnhandledSignal("", *this);
    Signal().setText("");
}
