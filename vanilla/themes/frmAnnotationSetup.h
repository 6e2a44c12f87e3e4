// The annotation set-up window of View > Annotations: the layers' annotation rules come with
// the layer annotators. So far the window alone, with its caption.
#pragma once

#include "platform/forms/form.h"

class frmAnnotationSetup : public platform::forms::Form {
public:
    explicit frmAnnotationSetup(platform::forms::Module& module);

protected:
    void createControls() override;
    void Form_Load() override;
};
