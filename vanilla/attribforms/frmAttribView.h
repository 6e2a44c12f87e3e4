// The attribute record view of a feature whose form is none of the other kinds, shown
// modeless by the form look-up. So far an empty window with its caption: the record pane
// comes with the view's own work.
#pragma once

#include "platform/forms/form.h"

class frmAttribView : public platform::forms::Form {
public:
    explicit frmAttribView(platform::forms::Module& module);
    // A view not loaded: an unloaded one is used again, none is deleted while the program runs.
    static frmAttribView& New();

protected:
    void createControls() override;
};
