// The toolbar manager, its late-bound face (_ObToolbarManager and IToolbarManager) and the
// way a bar reaches it: by late binding, through the bar's Manager.
#include "panelkit/OBTOOLBARMANAGER.h"

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/late.h"
#include "platform/com/typelib.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"

namespace panelkit {

namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// Goes dead (91) with the manager; one made by the module owns the manager's form.
class ObToolbarManagerFace final : public Face<ObToolbarManagerFace, IID__ObToolbarManager, CLSID_ObToolbarManager> {
    using Base = Face<ObToolbarManagerFace, IID__ObToolbarManager, CLSID_ObToolbarManager>;

public:
    explicit ObToolbarManagerFace(ObToolbarManager& m) : manager(&m) {}
    // Unlinks the manager before letting go of the form. Releasing the form may destroy the
    // manager, whose destructor writes to face_ when it is set; with face_ already null it leaves
    // this dying face alone.
    ~ObToolbarManagerFace() override {
        if (manager) manager->face_ = nullptr;
        keep.reset();
    }
    // The IToolbarManager identifier is answered with the face's own IDispatch, so both interfaces
    // are one object with one identity.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::chain<ObToolbarManagerFace, Base>(),
            com::own<ObToolbarManagerFace, com::IDispatch>(IID__IToolbarManager),
        };
        return map;
    }
    static void* implementation(ObToolbarManagerFace& f) { return f.manager; }
    static const com::MemberTable& member_table();
    // dispatch() comes first because it guarantees that face_ is set. From then on the form lives
    // as long as the face, and the last release of the face takes the form with it.
    static DispatchPtr owning(ObToolbarManager& m, std::shared_ptr<void> form) {
        auto face = m.dispatch();
        m.face_->keep = std::move(form);
        return face;
    }

    // Not owned; null once the manager is destroyed, which managerOf turns into error 91.
    ObToolbarManager* manager;
    // Empty for a manager whose form is owned elsewhere; the type is erased because the face only
    // has to keep the form alive.
    std::shared_ptr<void> keep;
};

namespace {

// In pixels; sizeChanged converts it where needed.
constexpr double kManagerSide = 32;

// The same object whatever interface it was reached through.
bool sameBarObject(com::IUnknown* a, com::IUnknown* b) {
    // COM promises a stable pointer only for IUnknown, so both sides are asked for it before
    // comparing. Two interface pointers of one object may well differ.
    const auto ia = com::Ptr<com::IUnknown>::query(a, com::IID_IUnknown);
    const auto ib = com::Ptr<com::IUnknown>::query(b, com::IID_IUnknown);
    return ia && ia.get() == ib.get();
}

// What TypeName says of an object: its type information's name without the interface's "_".
std::string barTypeName(com::IDispatch* object) {
    if (!object) return "Nothing";
    com::Ptr<com::ITypeInfo> info;
    // An object that offers no usable type information is called "Object"; one described as
    // "_ObToolbar" gives "ObToolbar".
    if (FAILED(object->GetTypeInfo(0, 0, info.put())) || !info || !info->interface_desc()) return "Object";
    std::string name = info->interface_desc()->name;
    if (name.size() > 1 && name.front() == '_') name.erase(0, 1);
    return name;
}

// VB and COM errors carry a description for the user, so they are tried before the general what().
std::string addErrorText(const std::exception& e) {
    if (const auto* v = dynamic_cast<const vb::VbError*>(&e)) return v->description();
    if (const auto* c = dynamic_cast<const com::ComError*>(&e)) return c->description();
    return e.what();
}

// VariantCopy gives the caller a reference of its own, independent of the snapshot.
void barVariant(const Variant& v, VARIANT* out) { com::VariantCopy(out, &v); }
using BarCursor = SnapshotCursor<Variant, &barVariant>;

}  // namespace

ObToolbarManager::ObToolbarManager(forms::Form& form, std::string name, forms::Control* container)
    : UserControl(form, std::move(name), container),
      form_(form),
      bars_(std::make_unique<vb::Collection>()),
      globalButtons_(std::make_unique<vb::Collection>()) {}

ObToolbarManager::~ObToolbarManager() {
    // Each listed bar is told it has no manager now; it then leaves the list by itself.
    while (bars_->Count() > 0) {
        // Remembered to tell whether the bar left the list during the call below.
        const auto before = bars_->Count();
        // A copy, not a reference into the list: it keeps the bar alive while its entry is being
        // removed.
        const Variant bar = bars_->Item(Variant(1));
        // An exception must not leave a destructor, and one failing bar must not stop the others
        // from being told.
        try {
            com::Late(bar).putref("Manager", Variant::adopt(static_cast<com::IDispatch*>(nullptr)));
        } catch (const std::exception&) {
        }
        // Without this, a bar that failed or ignored the call would stay first in the list and the
        // loop would never end.
        if (bars_->Count() == before) bars_->Remove(Variant(1));  // one that did not leave
    }
    // Cut off only after the loop, because the bars call back through the face to leave the list.
    if (face_) face_->manager = nullptr;
    face_ = nullptr;
}

// face_ does not own the face: callers hold the references, and the face clears face_ when it
// dies. The next call then makes a new one.
com::Ptr<com::IDispatch> ObToolbarManager::dispatch() {
    if (!face_) face_ = new ObToolbarManagerFace(*this);
    return face_->ref();
}

DispatchPtr ownedManagerFace(ObToolbarManager& manager, std::shared_ptr<void> form) {
    return ObToolbarManagerFace::owning(manager, std::move(form));
}

void ObToolbarManager::Add(com::IDispatch* NewToolbar, const std::string& barName) {
    const char* step = "1";
    std::string typeName;
    try {
        typeName = barTypeName(NewToolbar);
        // Takes a new reference and hands it to the Variant, which releases it later; the caller's
        // own reference is untouched.
        const auto item = Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(NewToolbar).detach());
        if (barName.empty()) {
            step = "2";
            bars_->Add(item);
        } else {
            step = "3";
            bars_->Add(item, Variant::from_utf8(barName));
        }
        step = "4";
        // Setting Manager makes an ObToolbar tell its previous manager first, so a bar moved from
        // another manager leaves that one's list here.
        com::Late(NewToolbar).putref("Manager", Variant::adopt(dispatch().detach()));
    } catch (const std::exception& e) {
        vb::MsgBox("ObToolbarManager: Error in Add line " + std::string(step) + " " + addErrorText(e) + " " + typeName);
    }
}

void ObToolbarManager::Add(ObToolbar& NewToolbar, const std::string& barName) { Add(NewToolbar.dispatch().get(), barName); }

// Only a real ObToolbar can be returned as a C++ reference; any other listed object raises a type
// mismatch and has to be fetched with ItemAsObject. The reference is good only while the bar
// lives.
ObToolbar& ObToolbarManager::item(const VARIANT& vntIndexKey) const {
    const Variant& bar = bars_->Item(vntIndexKey);
    auto* typed = bar.vt == com::VT_DISPATCH ? implementationOf<ObToolbar>(bar.pdispVal, CLSID_ObToolbar) : nullptr;
    if (!typed) vb::raise(vb::err::TypeMismatch);
    return *typed;
}

com::Ptr<com::IDispatch> ObToolbarManager::ItemAsObject(const VARIANT& vntIndexKey) const {
    const Variant& bar = bars_->Item(vntIndexKey);
    return bar.vt == com::VT_DISPATCH ? com::Ptr<com::IDispatch>::retain_raw(bar.pdispVal) : nullptr;
}

// Takes the bar off the list and no more: the bar is not told and its Manager stays set.
void ObToolbarManager::Remove(const VARIANT& vntIndexKey) { bars_->Remove(vntIndexKey); }

// Walks a copy of the list, so bars added or removed during the enumeration do not disturb it, and
// each copied entry keeps its bar alive meanwhile.
com::Ptr<com::IEnumVARIANT> ObToolbarManager::NewEnum() const {
    std::vector<Variant> bars;
    for (const auto& bar : *bars_) bars.push_back(bar);
    return com::VariantEnum::make(std::make_unique<BarCursor>(std::move(bars)));
}

// The Command's list of buttons stays empty: nothing in the library reads it.
void ObToolbarManager::RegisterGlobalButton(const std::string& Command) {
    // The command is the key, so registering it again raises a duplicate-key error, which is
    // swallowed; other errors pass through.
    try {
        globalButtons_->Add(Variant(), Variant::from_utf8(Command));
    } catch (const vb::VbError& e) {
        if (e.number() != vb::err::DuplicateKey) throw;
    }
}

// Called by a bar that is changing or losing its manager. A bar that is not listed is ignored.
void ObToolbarManager::UnderNewManagement(com::IDispatch* OldToolbar) {
    std::int32_t i = 1;
    for (const auto& bar : *bars_) {
        if (bar.vt == com::VT_DISPATCH && sameBarObject(bar.pdispVal, OldToolbar)) {
            bars_->Remove(Variant(i));
            // Must return at once: the removal changes the collection the loop is walking.
            return;
        }
        ++i;
    }
}

void ObToolbarManager::parts() {
    if (picture_) return;
    picture_ = &form_.add<forms::PictureBox>(Name() + "_Picture1", this);
    picture_->setBackColor(static_cast<std::int32_t>(0x80000005u));  // the window colour
}

forms::PictureBox& ObToolbarManager::picture() {
    parts();
    return *picture_;
}

// Always 32 pixels square, in the container's units: twips when it counts in twips, the
// number itself otherwise.
void ObToolbarManager::sizeChanged() {
    // Move below leads back here through the size change; the flag stops that second round.
    if (resizing_) return;
    resizing_ = true;
    // At 15 twips per pixel the side is 32 * 15 = 480 in a container counting in twips, and 32 in
    // one counting in pixels.
    const double side = scale() == 1 ? kManagerSide * forms::kTwipsPerPixel : kManagerSide;
    if (Width() != side || Height() != side) Move(Left(), Top(), side, side);
    parts();
    picture_->Move(0, 0, kManagerSide * forms::kTwipsPerPixel / scale(), kManagerSide * forms::kTwipsPerPixel / scale());
    resizing_ = false;
}

namespace {

// Each member body goes through here, so a call on a face that has outlived its manager raises 91
// instead of following a null pointer.
ObToolbarManager& managerOf(void* s) {
    auto* m = static_cast<ObToolbarManagerFace*>(s)->manager;
    if (!m) vb::raise(vb::err::ObjectNotSet);
    return *m;
}

using com::ParamDesc;
// The position in each table is the argument index the member bodies use: c.arg(0) or
// c.dispatch(0) is the first entry, and kOpt lets a caller omit barName.
constexpr ParamDesc kMgrAdd[] = {{"NewToolbar", com::VT_DISPATCH}, {"barName", com::VT_BSTR, kOpt}};
constexpr ParamDesc kMgrItem[] = {{"vntIndexKey", com::VT_VARIANT}, {"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kMgrIndexKey[] = {{"vntIndexKey", com::VT_VARIANT}};
constexpr ParamDesc kMgrNewEnum[] = {{"value", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kMgrCommand[] = {{"Command", com::VT_BSTR}};
constexpr ParamDesc kMgrOldToolbar[] = {{"OldToolbar", com::VT_DISPATCH}};

// _ObToolbarManager in slot order, then IToolbarManager's one method, which the same face
// answers by name.
constexpr com::Member kManagerMembers[] = {
    PK_METHOD(Add, kMgrAdd, managerOf(s).Add(c.dispatch(0), optionalArg(c, 1, std::string()))),
    {"item", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kMgrItem,
     PK_BODY(give(c, managerOf(s).item(phrasebook::valueOf(c.arg(0))).dispatch()))},
    PK_METHOD(ItemAsObject, kMgrItem, give(c, managerOf(s).ItemAsObject(phrasebook::valueOf(c.arg(0))))),
    PK_GET(Count, std::int32_t, managerOf(s).Count()),
    PK_METHOD(Remove, kMgrIndexKey, managerOf(s).Remove(phrasebook::valueOf(c.arg(0)))),
    {"NewEnum", com::DISPID_NEWENUM, com::INVOKE_PROPERTYGET, kMgrNewEnum, PK_BODY({
         auto walk = managerOf(s).NewEnum();
         c.result->vt = com::VT_UNKNOWN;
         c.result->punkVal = walk.detach();
     })},
    PK_METHOD(RegisterGlobalButton, kMgrCommand, managerOf(s).RegisterGlobalButton(argOf<std::string>(c, 0))),
    PK_METHOD(UnderNewManagement, kMgrOldToolbar, managerOf(s).UnderNewManagement(c.dispatch(0))),
};
constexpr auto kManagerFuncs = FuncsOf(kManagerMembers);
// UnderNewManagement must stay last in the member table. Of its eight entries the first seven form
// _ObToolbarManager and the remaining one IToolbarManager, so a new manager member belongs before
// it.
constexpr std::size_t kOwnMembers = std::size(kManagerMembers) - 1;

}  // namespace

const com::InterfaceDesc ObToolbarManagerInterface{"_ObToolbarManager", IID__ObToolbarManager,
                                                   com::InterfaceKind::Dual,
                                                   std::span(kManagerFuncs).first(kOwnMembers)};
const com::InterfaceDesc IToolbarManagerInterface{"_IToolbarManager", IID__IToolbarManager, com::InterfaceKind::Dual,
                                                  std::span(kManagerFuncs).subspan(kOwnMembers)};
// The manager raises no events.
const com::InterfaceDesc ObToolbarManagerEventsInterface{"__ObToolbarManager", DIID___ObToolbarManager,
                                                         com::InterfaceKind::DispatchOnly, {}};

// Built on first use from the whole member table, not just the first seven entries, so the face
// also answers UnderNewManagement by name.
const com::MemberTable& ObToolbarManagerFace::member_table() {
    static const com::MemberTable table(kManagerMembers, &ObToolbarManagerInterface);
    return table;
}

}  // namespace panelkit
