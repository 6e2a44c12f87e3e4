#include "vanilla/editing/frmEnquiry.h"

#include <memory>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/frmPolylineEnquiry.h"
#include "vanilla/editing/frmSymbolEnquiry.h"
#include "vanilla/editing/frmTextEnquiry.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

namespace {

constexpr std::string_view kKinds[] = {"TextEnquiry",      "SymbolEnquiry",   "PolygonEnquiry",
                                       "CircleArcEnquiry", "PolylineEnquiry", "CompoundFeatureEnquiry"};

std::vector<std::unique_ptr<frmEnquiry>>& Windows() {
    static std::vector<std::unique_ptr<frmEnquiry>> windows;
    return windows;
}

// The kinds with a window of their own get it; the others the least window.
std::unique_ptr<frmEnquiry> Make(std::string_view kind) {
    forms::Module& module = forms::ThisModule();
    if (kind == "TextEnquiry") return std::make_unique<frmTextEnquiry>(module);
    if (kind == "SymbolEnquiry") return std::make_unique<frmSymbolEnquiry>(module);
    if (kind == "PolylineEnquiry") return std::make_unique<frmPolylineEnquiry>(module);
    return std::make_unique<frmEnquiry>(module, std::string(kind));
}

}  // namespace

frmEnquiry::frmEnquiry(forms::Module& module, std::string kind)
    : Form("frm" + kind, module), Kind(std::move(kind)) {}

bool frmEnquiry::IsKind(std::string_view formName) {
    for (const std::string_view kind : kKinds)
        if (kind == formName) return true;
    return false;
}

frmEnquiry& frmEnquiry::New(std::string_view kind) {
    frmEnquiry* window = nullptr;
    for (const auto& made : Windows())
        if (!made->loaded() && made->Kind == kind) window = made.get();
    if (!window) {
        Windows().push_back(Make(kind));
        window = Windows().back().get();
    }
    return *window;
}

void frmEnquiry::createControls() { setCaption("Enquiry"); }

void frmEnquiry::Form_Unload(std::int16_t&) {
    Feature = {};
    LastSignal.clear();
    setTag("");
}

void frmEnquiry::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "TARGET")
        Feature = TREVAST_MODULE::TargetFeature;
    else
        LastSignal = word;
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
}
