// The late-bound faces of the workspaces, `_ObctrlsWorkspace` and `_WorkspaceCreation`, and
// barkit's type library. A workspace's face lists its fields first, then the library's
// members from BarsConfigFile to ObTIsVisible in the library's order: each runs the library
// face's own invoker on the global library with the workspace pushed, so arguments, results,
// by-reference values and failures are the library's.
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"

#include <cassert>
#include <utility>
#include <vector>

#include "panelkit/FACES.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSLIBRARY_internal.h"

namespace barkit {

namespace {

class ObctrlsWorkspaceFace final
    : public panelkit::Face<ObctrlsWorkspaceFace, IID__ObctrlsWorkspace, CLSID_ObctrlsWorkspace> {
public:
    explicit ObctrlsWorkspaceFace(WorkspacePtr w) : workspace(std::move(w)) {}
    static void* implementation(ObctrlsWorkspaceFace& f) { return f.workspace.get(); }
    static const com::MemberTable& member_table() { return ObctrlsWorkspaceMembers(); }
    const WorkspacePtr workspace;
};

class WorkspaceCreationFace final
    : public panelkit::Face<WorkspaceCreationFace, IID__WorkspaceCreation, CLSID_WorkspaceCreation> {
public:
    static void* implementation(WorkspaceCreationFace& f) { return &f; }
    static const com::MemberTable& member_table() { return WorkspaceCreationMembers(); }
};

const WorkspacePtr& workspaceOf(void* s) { return static_cast<ObctrlsWorkspaceFace*>(s)->workspace; }
ObctrlsWorkspace& ws(void* s) { return *workspaceOf(s); }

// The library's members the workspace mirrors: its first ones, up to ObTIsVisible.
constexpr std::size_t kMirrored = 42;

template <std::size_t I>
HRESULT mirrored(void* s, const com::Call& c) {
    ObctrlsLibrary& library = globalLibrary();
    const WorkspaceScope scope(library, workspaceOf(s));
    return invokeLibraryMember(library, libraryMembers()[I], c);
}

constexpr com::ParamDesc kObjectPut[] = {{"value", com::VT_DISPATCH}};

const com::Member kFields[] = {
    PK_FIELD(ws, aBarIndex, std::int16_t),
    PK_GET(aBar, DispatchPtr, ws(s).aBar),
    {"aBar", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kObjectPut,
     PK_BODY(ws(s).aBar = DispatchPtr::retain_raw(c.dispatch(0)))},
    PK_FIELD(ws, aSpinUp, float),
    PK_FIELD(ws, aSpinDown, float),
    PK_FIELD(ws, IsFloating, std::int16_t),
};

template <std::size_t... I>
std::vector<com::Member> workspaceMembers(std::index_sequence<I...>) {
    const auto library = libraryMembers();
    assert(com::same_name(library[kMirrored - 1].name, "ObTIsVisible"));
    std::vector<com::Member> members(std::begin(kFields), std::end(kFields));
    // Identifiers follow the workspace's own slots.
    (members.push_back({library[I].name, com::DISPID_AUTO, library[I].kind, library[I].params, &mirrored<I>}),
     ...);
    return members;
}

const std::vector<com::Member>& workspaceMembers() {
    static const auto members = workspaceMembers(std::make_index_sequence<kMirrored>());
    return members;
}

const com::Member kCreationMembers[] = {
    PK_METHOD(NewObctrlsWorkspace, panelkit::kRet<DispatchPtr>,
              panelkit::give(c, WorkspaceCreation::NewObctrlsWorkspace())),
};
const auto kCreationFuncs = panelkit::FuncsOf(kCreationMembers);

constexpr com::ImplDesc kLibraryImpls[] = {{&ObctrlsLibraryInterface, com::IMPLTYPEFLAG_FDEFAULT}};

}  // namespace

DispatchPtr WorkspaceCreation::NewObctrlsWorkspace() {
    return (new ObctrlsWorkspaceFace(std::make_shared<ObctrlsWorkspace>()))->ref();
}

DispatchPtr WorkspaceCreation::create() { return (new WorkspaceCreationFace)->ref(); }

const com::InterfaceDesc& ObctrlsWorkspaceInterface() {
    static const std::vector<com::FuncDesc> funcs = [] {
        std::vector<com::FuncDesc> f;
        for (const com::Member& m : workspaceMembers()) f.push_back({m.name, m.id, m.kind, m.params});
        return f;
    }();
    static const com::InterfaceDesc itf{"_ObctrlsWorkspace", IID__ObctrlsWorkspace, com::InterfaceKind::Dual, funcs};
    return itf;
}

const com::MemberTable& ObctrlsWorkspaceMembers() {
    static const com::MemberTable table(workspaceMembers(), &ObctrlsWorkspaceInterface());
    return table;
}

const com::InterfaceDesc& WorkspaceCreationInterface() {
    static const com::InterfaceDesc itf{"_WorkspaceCreation", IID__WorkspaceCreation, com::InterfaceKind::Dual,
                                        kCreationFuncs};
    return itf;
}

const com::MemberTable& WorkspaceCreationMembers() {
    static const com::MemberTable table(kCreationMembers, &WorkspaceCreationInterface());
    return table;
}

const com::TypeLibDesc& barkitLibrary() {
    static const com::ImplDesc workspaceImpls[] = {{&ObctrlsWorkspaceInterface(), com::IMPLTYPEFLAG_FDEFAULT}};
    static const com::ImplDesc creationImpls[] = {{&WorkspaceCreationInterface(), com::IMPLTYPEFLAG_FDEFAULT}};
    static const com::CoClassDesc coclasses[] = {
        {"ObctrlsLibrary", CLSID_ObctrlsLibrary, true, kLibraryImpls, nullptr, true},
        {"ObctrlsWorkspace", CLSID_ObctrlsWorkspace, false, workspaceImpls},
        {"WorkspaceCreation", CLSID_WorkspaceCreation, true, creationImpls, nullptr, true},
    };
    static const com::InterfaceDesc* const interfaces[] = {&ObctrlsLibraryInterface, &ObctrlsWorkspaceInterface(),
                                                           &WorkspaceCreationInterface()};
    static const com::TypeLibDesc library{"BARKIT", LIBID_BARKIT, 1, 0, 0x409, nullptr, coclasses, interfaces};
    return library;
}

DispatchPtr barkitApplicationObject(const com::CLSID& clsid) {
    // Both kept for the process, as the global library is. The library's application object
    // is a library of its own: what a client sets up on it never reaches the default workspace
    // of the library that serves the workspaces.
    if (clsid == CLSID_ObctrlsLibrary) {
        static ObctrlsLibrary* const library = new ObctrlsLibrary;
        return library->dispatch();
    }
    if (clsid == CLSID_WorkspaceCreation) {
        static com::IDispatch* const creation = WorkspaceCreation::create().detach();
        return DispatchPtr::retain_raw(creation);
    }
    return {};
}

}  // namespace barkit
