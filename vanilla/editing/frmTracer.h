// The network tracer window: shown not modal above the main window; its tracing and the marks
// it places come with the network tracing. So far its signal box, whose words go to the main
// module.
#pragma once

#include "platform/forms/form.h"

class frmTracer : public platform::forms::Form {
public:
    explicit frmTracer(platform::forms::Module& module);

protected:
    void createControls() override;
    void Signal_Change() override;
};
