#include "vanilla/editing/frmTracer.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmTracer::frmTracer(forms::Module& module) : Form("frmTracer", module) {}

void frmTracer::createControls() {
    setCaption("Network Tracer");
    setWidth(4500);
    setHeight(3000);
}

void frmTracer::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    TREVAST_MODULE::UnhandledSignal("frmTracer", *this);
    Signal().setText("");
}
