// The record editor of shapefile-imported features: the record of anAreaID/anID in the
// attribute table named after the area. So far a window of that name only: the form look-up
// makes a new one for each feature of the "ArcView" form, loaded and tagged.
#pragma once

#include "platform/forms/form.h"

class frmArcView2 : public platform::forms::Form {
public:
    explicit frmArcView2(platform::forms::Module& module);

    // A new window, not loaded; an unloaded one is used again (none is deleted while the
    // program runs, since its unload may still be under way when the next feature comes).
    static frmArcView2& New();

protected:
    void createControls() override;
};
