// The tool palette: the small window a floated bar lives in. The library knows a palette by
// its form name "frmToolPalette" and finds a host form's palettes through `targetForm`.
// Closing it hands the bar's state back to the docked bar and docks that bar again, unless
// the form's Tag is "DONTDOCK"; where it stood goes into the docked bar's "FloatPos".
#pragma once

#include <string>

#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "panelkit/barkit/export.h"
#include "platform/forms/form.h"

namespace panelkit {
class ObToolbar;
}

namespace barkit {

class ObctrlsLibrary;

class BARKIT_API frmToolPalette : public platform::forms::Form {
public:
    explicit frmToolPalette(platform::forms::Module& module);
    ~frmToolPalette() override;

    // Both set before the palette loads (its Load reads the library's current bar).
    platform::forms::Form* targetForm = nullptr;
    ObctrlsLibrary* barLibrary = nullptr;

    panelkit::ObToolbar& bar();
    // The docked bar this palette stands in for (none once it has gone).
    panelkit::ObToolbar* dockedBar() const;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    panelkit::ObToolbar* bar_ = nullptr;
    DispatchPtr dockedBar_;
};

}  // namespace barkit
