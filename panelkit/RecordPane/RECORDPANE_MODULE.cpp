// The recordpane library as a component module: RecordPane.RecordView, made on a form of
// its own that its face owns, and the type library.
#include "panelkit/FACES.h"
#include "panelkit/RecordPane/RECORDVIEW.h"
#include "panelkit/RecordPane/RECORDVIEW_MEMBERS.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/factory.h"
#include "platform/forms/form.h"

namespace recordpane {

namespace {

struct HostForm final : forms::Form {
    explicit HostForm(forms::Module& m) : Form("recordpaneHost", m) {}
};

com::HRESULT makeRecordView(com::ModuleState&, com::IUnknown*, com::IUnknown** object) {
    return phrasebook::guarded("RecordPane", [&] {
        auto form = std::make_shared<HostForm>(forms::ThisModule());
        form->Load();
        auto& view = form->add<RecordView>("RecordView1");
        view.initNew();
        *object = ownedRecordViewFace(view, std::move(form)).detach();
    });
}

#define RECORDPANE_ID(FIRST) "{" FIRST "-9537-FCB3-CBAD-833861EE840E}"

const com::ModuleClass kClasses[] = {
    {CLSID_RecordView, &makeRecordView, false,
     PHRASEBOOK_CLASS_SCRIPT("RecordPane", "RecordView", RECORDPANE_ID("B221B516"), RECORDPANE_ID("B221B514"))},
};

}  // namespace
}  // namespace recordpane

ORB_COM_MODULE(recordpane::kClasses, &recordpane::recordPaneLibrary())

namespace {
// Faces count as the module's objects while it is loaded.
const panelkit::FaceModuleScope g_Faces(&orb_com_module_state);
}  // namespace
