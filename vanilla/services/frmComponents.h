// The component list: the components that start-up recorded in COMPNTS.MDB (in the
// temporary folder when the program folder is read-only, else in the program folder), one
// row each below a heading row of the field names, with the location of the main INI file.
// Shown as a topmost dialog; a missing or unreadable component database makes the loading
// fail and the error reaches the code that shows the form.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmComponents : public platform::forms::Form {
public:
    explicit frmComponents(platform::forms::Module& module);

    // The component database's path and the query the grid shows.
    static std::string DatabasePath();
    static const char* const kComponentsQuery;

    platform::forms::Label& Label1();
    platform::forms::Label& lblINIFile();
    platform::forms::DataGrid& grdComponents();
    platform::forms::DataControl& datComponents();

    // Each column 1.2 times its widest text, heading included, in the form's font.
    void SizeColumns();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    struct Made {
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* lblINIFile = nullptr;
        platform::forms::DataGrid* grdComponents = nullptr;
        platform::forms::DataControl* datComponents = nullptr;
    } c_;
};
