#include "vanilla/mainwin/frmTrevast.h"

#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

// A new instance of the map control; none when its class is not registered.
com::Ptr<com::IUnknown> MakeMapControl() {
    com::CLSID clsid{};
    com::Ptr<com::IUnknown> control;
    if (com::CLSIDFromProgID(frmTrevast::kMapControlProgID, &clsid) != com::S_OK) return control;
    if (com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                              reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

}  // namespace

frmTrevast::frmTrevast(forms::Module& module) : Form("frmTrevast", module) {}

forms::HostedControl& frmTrevast::tvxView() {
    touch();
    return *tvxView_;
}

void frmTrevast::createControls() {
    setCaption("Orbel GIS");
    Move(forms::kOmitted, forms::kOmitted, 9600, 7200);
    tvxView_ = &add<forms::HostedControl>("tvxView", nullptr, MakeMapControl);
    tvxView_->setTypeName("OrbelView");
    tvxView_->Move(0, 0, 9480, 6600);
    tvxView_->ObjectEvent = [this](const std::string& name, std::vector<Variant>& args) {
        tvxView_ObjectEvent(name, args);
    };
}

void frmTrevast::Form_Load() {
    // The program registers its main window once; a window loaded later does not take over.
    if (!TREVAST_MODULE::CurrentMainForm) TREVAST_MODULE::CurrentMainForm = this;
    // Without the engine registered there is no map control, and so no document.
    if (!tvxView_->object()) return;
    const Variant document = ENGINECALL::Engine([&] {
        const com::Late view(tvxView_->get("View"));
        return view.get("Document");
    });
    const com::Late held(document);
    TREVAST_MODULE::MapDocument = held ? com::Ptr<com::IDispatch>::retain_raw(held.object()) : com::Ptr<com::IDispatch>();
}

void frmTrevast::Form_Unload(std::int16_t&) {
    TREVAST_MODULE::MapDocument = {};
    if (TREVAST_MODULE::CurrentMainForm == this) TREVAST_MODULE::CurrentMainForm = nullptr;
}

void frmTrevast::Signal_Change() {
    const std::string word = Signal().Text();
    // The layer combo of the toolbar takes these once it exists.
    if (word == "NewCurrentLayer" || word == "RefreshLayers") LayerSignal = word;
}

void frmTrevast::tvxView_ObjectEvent(const std::string& name, std::vector<Variant>& args) {
    if (vb::StrComp(name, "UpdateArea", vb::CompareMethod::Text) != 0 || args.size() < 3) return;
    std::int32_t updateInfo = vb::CLng(args[0]);
    std::string areaName = vb::CStr(args[1]);
    std::int32_t areaID = vb::CLng(args[2]);
    try {
        ENGINECALL::Engine([&] { tvxView_UpdateArea(updateInfo, areaName, areaID); });
    } catch (const vb::VbError& e) {
        // A new area whose set-up broke off is not kept by the engine; the error goes to the
        // form's handler, never into the control.
        if (updateInfo == kAreaCreated) args[2] = Variant(std::int32_t{0});
        forms::reportUncaught(e);
        return;
    }
    args[1] = Variant::from_utf8(areaName);
    args[2] = Variant(areaID);
}

void frmTrevast::tvxView_UpdateArea(std::int32_t& updateInfo, std::string& areaName, std::int32_t& areaID) {
    namespace m = TREVAST_MODULE;
    constexpr const char* tag = "TREVAST::tvxView_UpdateArea";
    switch (updateInfo) {
        case kAreaCreated:
            if (AREAS_MODULE::CreateAreaOK(areaName, areaID))
                AREAS_MODULE::AddAreaRecord(areaName, areaID);
            else
                areaID = 0;
            AreaReportOK = areaID > 0;
            break;
        case kAreaRemoved: {
            // The removal reopens the databases: outside the import's transaction.
            const bool importing = m::ImportRunning;
            if (importing) m::ObCommitTrans(tag);
            try {
                AREAS_MODULE::DeleteAreaRecords(areaID);
            } catch (const vb::VbError&) {
                if (importing) m::ObBeginTrans(tag);
                throw;
            }
            if (importing) m::ObBeginTrans(tag);
            break;
        }
        default:
            AREAS_MODULE::OpenAreaTable(areaID);
            break;
    }
}
