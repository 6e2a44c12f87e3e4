// The points-of-interest window "Saved Views": named map positions with the zoom and the data
// source current when each was saved, kept in the attribute database's InterestPoints table
// and listed through a data control. An entry is made from the first tap, renamed, deleted
// (undoably) and gone to; the selected entry is marked on the map ("InterestPoint"). Not
// modal: the main window owns it and keeps its one instance.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"

namespace platform::forms {
class Module;
}

class frmPtsOfInterest : public platform::forms::Form {
public:
    explicit frmPtsOfInterest(platform::forms::Module& module);

    platform::forms::DataGrid& grdPOI();
    platform::forms::DataControl& POIData();
    platform::forms::PictureBox& pnlButtons();
    platform::forms::CommandButton& cmdCreate();
    platform::forms::CommandButton& cmdEdit();
    platform::forms::CommandButton& cmdDelete();
    platform::forms::CommandButton& cmdGoTo();

    // The window's state: the marker's serial (0 none), the selected entry's cells, the grid
    // row it came from (-1 while the list is empty), the designed size and the main window's
    // distance-measuring flag as it was when the window opened.
    std::int32_t MarkerSerial = 0;
    std::string SelectedDescription;
    double SelectedX = kNoValue;
    double SelectedY = kNoValue;
    std::int16_t CurrentRow = -1;
    std::int32_t MinHeight = 0;
    std::int32_t MinWidth = 0;
    std::string SelectedDatasource;
    double SelectedZoom = 0;
    bool SavedMeasure = false;

    // The list read again: the marker taken off, the buttons enabled by the entries, the
    // selected entry read and marked, the two shown columns fitted to their texts.
    void RefreshForm();
    // The selected entry deleted after the question, as one undoable step.
    void DeletePOI();
    // "Book: " with the 1 km grid reference of the position and its 100 m column and row
    // inside that square ("Book: SJ3456/73").
    static std::string BuildBookSheet(double x, double y);
    // The list's query over the current distance unit (see the source for its columns).
    static std::string ListQuery();

    void cmdCreate_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdGoTo_Click();
    void grdPOI_Click();
    void grdPOI_DblClick();
    void grdPOI_SelChange();

    // The placement's name in [Dialogs].
    static constexpr const char* kPlacement = "InterestPoints";
    // The no-value marker of point ordinates.
    static constexpr double kNoValue = 1E308;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    // The data control on the attribute database and the list query; the hidden columns'
    // widths set.
    void BindQuery();
    // The selected entry's cells read from the current row (a failure reaches the caller).
    void ReadSelected();
    // The current row taken, its entry read and the marker placed or moved; a failure ends
    // it silently.
    void ReadAndMark();
    void EnableCreate();
    void GoToSelected();
    // A failure to read the list, shown with its description.
    static void ShowListFailure(const platform::vb::VbError& e);

    struct Controls {
        platform::forms::DataGrid* grdPOI = nullptr;
        platform::forms::DataControl* POIData = nullptr;
        platform::forms::PictureBox* pnlButtons = nullptr;
        platform::forms::CommandButton* cmdCreate = nullptr;
        platform::forms::CommandButton* cmdEdit = nullptr;
        platform::forms::CommandButton* cmdDelete = nullptr;
        platform::forms::CommandButton* cmdGoTo = nullptr;
    } c_;
    bool resizing_ = false;
};
