// The fill-style window of Edit > Fill Styles: its styles come with the symbol palette. So
// far the window alone, with its caption.
#pragma once

#include "platform/forms/form.h"

class frmFillStyles : public platform::forms::Form {
public:
    explicit frmFillStyles(platform::forms::Module& module);

protected:
    void createControls() override;
};
