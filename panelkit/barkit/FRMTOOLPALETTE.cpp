#include "panelkit/barkit/FRMTOOLPALETTE.h"

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"

namespace barkit {

namespace com = platform::com;
namespace vb = platform::vb;

namespace {

// A position as the run time writes a Single: whole twips without a decimal part.
std::string singleText(double v) {
    com::Variant s;
    s.vt = VT_R4;
    s.fltVal = static_cast<float>(v);
    return vb::CStr(s);
}

}  // namespace

frmToolPalette::frmToolPalette(platform::forms::Module& module) : Form("frmToolPalette", module) {}

frmToolPalette::~frmToolPalette() = default;

void frmToolPalette::createControls() {
    bar_ = &add<panelkit::ObToolbar>("bar");
    bar_->Move(0, 0);
}

panelkit::ObToolbar& frmToolPalette::bar() {
    touch();
    return *bar_;
}

panelkit::ObToolbar* frmToolPalette::dockedBar() const {
    return dockedBar_ ? panelkit::implementationOf<panelkit::ObToolbar>(dockedBar_.get(), panelkit::CLSID_ObToolbar)
                      : nullptr;
}

void frmToolPalette::Form_Load() {
    if (barLibrary) dockedBar_ = barLibrary->aBar();
}

void frmToolPalette::Form_Unload(std::int16_t& cancel) {
    (void)cancel;
    panelkit::ObToolbar* docked = dockedBar();
    if (barLibrary && docked) {
        barLibrary->ObTCopyBarState(*bar_, *docked);
        if (Tag() != "DONTDOCK") {
            docked->setVisible(true);
            barLibrary->ObTSetProp(*docked, "State", com::Variant::from_utf8("Docked"));
            docked->Parent().Signal().setText("REFORMAT");
        }
        const std::string pos =
            singleText(Left()) + "," + singleText(Top()) + "," + singleText(Width()) + "," + singleText(Height());
        barLibrary->ObTSetProp(*docked, "FloatPos", com::Variant::from_utf8(pos));
    }
    if (barLibrary) barLibrary->ObTUnloadBars(*this);
    targetForm = nullptr;
    dockedBar_ = {};
    barLibrary = nullptr;
}

}  // namespace barkit
