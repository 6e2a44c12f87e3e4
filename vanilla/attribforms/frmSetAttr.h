// The set-attributes dialog, shown above the main window by Options > Set Attributes while
// attribute forms are defined. So far an empty window: its fields come with the attribute
// forms.
#pragma once

#include "platform/forms/form.h"

class frmSetAttr : public platform::forms::Form {
public:
    explicit frmSetAttr(platform::forms::Module& module);

protected:
    void createControls() override;
};
