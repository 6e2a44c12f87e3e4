// The symbol dialog's scale and orientation controls in least form: the spinners' bounds from
// [General] MaxSymbolScale, the shape's size, and the spinners writing their boxes.
#include <string>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

void frmSymbolCreateEdit::InitSymbolForm() {
    SymbolAngle = 0;
    RefreshSymbolUnits();
    ApplyReadOnlyState();
    FillShapeList();
    ApplyMaxSymbolScale();
}

void frmSymbolCreateEdit::ApplyMaxSymbolScale() {
    const double most = phrasebook::TypeConversion().xval(
        Variant::from_utf8(INIFILE_MODULE::GetINIFileString("General", "MaxSymbolScale", "200")));
    for (forms::HostedControl* spin : {c_.spnHoriz, c_.spnVert})
        if (spin->object()) spin->put("MaxValue", Variant(static_cast<float>(static_cast<std::int32_t>(most))));
}

void frmSymbolCreateEdit::RefreshSymbolUnits() { DrawRotationIndicator(); }

void frmSymbolCreateEdit::BuildShapeOutline(const std::string& name) {
    if (!m::MapDocument) return;
    try {
        ENGINECALL::Engine([&] {
            const com::Late shapes(com::Late(m::MapDocument).call("ShapeDictionary", {Variant(std::int32_t{1})}));
            const com::Late bounds(shapes.call("ShapeBounds", {Variant::from_utf8(name)}));
            const double w = vb::CDbl(bounds.get("W"));
            const double h = vb::CDbl(bounds.get("H"));
            if (w == 0 && h == 0) return;
            ShapeWidth = w;
            ShapeHeight = h;
        });
    } catch (const vb::VbError&) {
        // A shape without bounds keeps the earlier size.
    }
    DrawRotationIndicator();
}

void frmSymbolCreateEdit::DrawRotationIndicator() {}

void frmSymbolCreateEdit::SyncScaleFields(std::int16_t mode) {
    if (Syncing || mode != 4) return;
    Syncing = true;
    c_.txtHorizontal->setText("100");
    c_.txtVertical->setText("100");
    for (forms::HostedControl* spin : {c_.spnHoriz, c_.spnVert})
        if (spin->object()) spin->put("Value", Variant(100.0F));
    Syncing = false;
}

void frmSymbolCreateEdit::wireScaleControls() {
    const auto follow = [](forms::TextBox& box) {
        return [&box](const std::string& event, std::vector<Variant>& args) {
            if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0 && !args.empty())
                box.setText(vb::CStr(Variant(vb::CSng(args[0]))));
        };
    };
    c_.spnHoriz->ObjectEvent = follow(*c_.txtHorizontal);
    c_.spnVert->ObjectEvent = follow(*c_.txtVertical);
}
