// The panelkit library as a component module: the four controls by ProgID, each made on
// a form of its own that its object owns, the type library and the four entry points.
#include "panelkit/FACES.h"
#include "panelkit/OBLABEL.h"
#include "panelkit/OBPROGRESSBAR.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit/OBTOOLBARMANAGER.h"
#include "platform/com/factory.h"
#include "platform/forms/form.h"

namespace panelkit {

namespace {

namespace forms = platform::forms;

struct HostForm final : forms::Form {
    explicit HostForm(forms::Module& m) : Form("panelkitHost", m) {}
};

constexpr char kToolbarName[] = "ObToolbar1", kLabelName[] = "ObLabel1", kProgressName[] = "ObProgressBar1",
               kManagerName[] = "ObToolbarManager1";

template <class C, DispatchPtr (*Owned)(C&, std::shared_ptr<void>), const char* Name>
com::HRESULT makeControl(com::ModuleState&, com::IUnknown*, com::IUnknown** object) {
    return phrasebook::guarded("panelkit", [&] {
        auto form = std::make_shared<HostForm>(forms::ThisModule());
        form->Load();
        auto& control = form->add<C>(Name);
        control.initNew();
        *object = Owned(control, std::move(form)).detach();
    });
}

#define PANELKIT_ID(FIRST) "{" FIRST "-B8F1-B305-0876-E606697211B6}"
#define PANELKIT_LIBID PANELKIT_ID("0B2C438A")

const com::ModuleClass kClasses[] = {
    {CLSID_ObToolbar, &makeControl<ObToolbar, &ownedToolbarFace, kToolbarName>, false,
     PHRASEBOOK_CLASS_SCRIPT("panelkit", "ObToolbar", PANELKIT_ID("0B2C4392"), PANELKIT_LIBID)},
    {CLSID_ObLabel, &makeControl<ObLabel, &ownedLabelFace, kLabelName>, false,
     PHRASEBOOK_CLASS_SCRIPT("panelkit", "ObLabel", PANELKIT_ID("0B2C43A5"), PANELKIT_LIBID)},
    {CLSID_ObProgressBar, &makeControl<ObProgressBar, &ownedProgressBarFace, kProgressName>, false,
     PHRASEBOOK_CLASS_SCRIPT("panelkit", "ObProgressBar", PANELKIT_ID("0B2C43A9"), PANELKIT_LIBID)},
    {CLSID_ObToolbarManager, &makeControl<ObToolbarManager, &ownedManagerFace, kManagerName>, false,
     PHRASEBOOK_CLASS_SCRIPT("panelkit", "ObToolbarManager", PANELKIT_ID("0B2C43A2"), PANELKIT_LIBID)},
};

}  // namespace
}  // namespace panelkit

ORB_COM_MODULE(panelkit::kClasses, &panelkit::panelkitLibrary())

namespace {
// Faces count as the module's objects while it is loaded.
const panelkit::FaceModuleScope g_Faces(&orb_com_module_state);
}  // namespace
