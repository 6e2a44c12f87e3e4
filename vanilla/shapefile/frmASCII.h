// The record editor of features imported through an ASCII import definition. So far a window
// of that name only: the form look-up makes a new one for each such feature, loaded and tagged.
#pragma once

#include "platform/forms/form.h"

class frmASCII : public platform::forms::Form {
public:
    explicit frmASCII(platform::forms::Module& module);

    // A new window, not loaded; an unloaded one is used again, as the shapefile editor does.
    static frmASCII& New();

protected:
    void createControls() override;
};
