// The toolbar library: fills the bars of a host form from the toolbar configuration file,
// shows and hides them, floats a bar in a palette window and docks it back, lays the docked
// bars out along the form's edges, walks the bars (all, or those carrying a command) and
// drives entries by command name. Everything works on the current workspace; workspaces
// are pushed and popped around each call a client makes through one of them.
//
// A host form has a control array `bar` of toolbars (element 0 in its design) and the
// `Signal` box. Bars are listed in the workspace's toolbar manager, reached by member name;
// the current bar is held as a bar's face, so a bar that has gone reads as none. Palette
// windows belong to the library: a closed one goes at the next float or with the library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "panelkit/barkit/export.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

namespace panelkit {
class ObToolbar;
}
namespace platform::forms {
class Form;
class Object;
}

namespace barkit {

class frmToolPalette;
class ObctrlsLibraryFace;
struct BuildContext;

// Of barkit's identifier family, as the workspace classes' are.
inline constexpr platform::com::IID IID__ObctrlsLibrary = barkitId(0x1E9A2812);
inline constexpr platform::com::CLSID CLSID_ObctrlsLibrary = barkitId(0x1E9A2813);
// The face's interface as a type library lists it.
BARKIT_API extern const platform::com::InterfaceDesc ObctrlsLibraryInterface;

// Set by ObTDisableFloatingMenu, cleared by ObTEnableFloatingMenu; one for the process.
BARKIT_API bool floatingMenuDisabled();

class BARKIT_API ObctrlsLibrary {
public:
    using Form = platform::forms::Form;
    using Bar = panelkit::ObToolbar;
    using Variant = platform::com::Variant;

    ObctrlsLibrary();
    ~ObctrlsLibrary();
    ObctrlsLibrary(const ObctrlsLibrary&) = delete;
    ObctrlsLibrary& operator=(const ObctrlsLibrary&) = delete;

    // ---- _ObctrlsLibrary, in slot order ----
    std::string BarsConfigFile() const;
    void BarsConfigFile(const std::string& file);
    std::string BarsBitmapsDir() const;
    void BarsBitmapsDir(const std::string& dir);
    // TBM is the toolbar manager; a new translator, its database lngfile when given.
    void InitialiseBARKIT(platform::com::IDispatch* TBM, const std::string& BarsCfgFile,
                          const std::string& BarsBmpsDir, const std::string& lngfile = {});
    // Nothing given raises 20000 "Invalid application object" and keeps the old one.
    void ShellApplicationObject(platform::com::IDispatch* ShellApp);
    std::string ObTBarName(Bar& aBar);
    void ObTBeginScan(Form* f);
    void ObTBeginScanFunction(Form* f, const std::string& fn);
    void ObTBuildBar(Bar& tb, const std::string& barName, bool isPalette = false);
    void ObTRebuildBar(Bar& tb);
    void ObTCopyBarState(Bar& fromBar, Bar& toBar);
    void ObTFloat(Form& theForm, Bar& theToolBar);
    Variant ObTGetFunctionState(Form* frm, const std::string& fn, bool& Value);
    // The property Key of tb's Tag, or dv when the tag does not hold it.
    Variant ObTGetProp(Bar& tb, const std::string& Key, const Variant& dv);
    // Docks frm's visible bars along its edges; the free client rectangle in twips.
    void ObTLayout(Form& frm, std::int16_t& vl, std::int16_t& vt, std::int16_t& vr, std::int16_t& vb);
    // True with the next bar in aBar; empty at the end.
    Variant OBTNextScan();
    bool ObTNextScanFunction();
    void ObTSetProp(Bar& tb, const std::string& Key, const Variant& v);
    void ObTSetup(Form& frm, const std::string& barSet, const std::string& excludeBars = {});
    void ObTSetVisible(Form& f, Bar& tb, bool v);
    bool GetIconSetNumber(const std::string& iconSetName, std::int16_t& iconSetNumber);
    std::int16_t SetConfigValue(const std::string& section, const std::string& Key, const std::string& Value);
    std::int16_t ClearConfigSection(const std::string& section);
    void ObTUnloadBars(Form& f);
    void ObSetButtonEnable(Form* frm, const std::string& fn, bool Value);
    void StatusMsg(Form* f, const std::string& pan, const std::string& msg, bool UpdateNow);
    void StatusProg(Form* f, const std::string& pan, std::int16_t Percent);
    bool ObGetFunctionState(Form* frm, const std::string& fn);
    // True when some push or toggle button carries fn; Value is the last one's Enabled.
    Variant ObGetFunctionEnabled(Form* frm, const std::string& fn, bool& Value);
    std::string GetConfigValue(const std::string& section, const std::string& item, const std::string& def);
    void ObSetFunctionEnabled(Form* frm, const std::string& fn, bool Value);
    void ObSetFunctionState(Form* frm, const std::string& fn, bool Value);
    void ObSetFunctionVisible(Form* frm, const std::string& fn, bool Value);
    void ObAddFunctionListItem(Form* frm, const std::string& fn, const std::string& item, std::int32_t Data);
    void ObSetItemIndexByText(Form* frm, const std::string& fn, const std::string& item);
    void ObGetFunctionListItem(Form* frm, const std::string& fn, std::string& item, std::int32_t& Data);
    void ObSetButtonTip(Form* frm, const std::string& fn, const std::string& Tip);
    void ObSetItemIndexByData(Form* frm, const std::string& fn, std::int32_t Data);
    void ObSetItemIndex(Form* frm, const std::string& fn, std::int32_t Index);
    std::string GetStatusMsg(Form* f, const std::string& pan);
    bool ObTIsVisible(Bar& tb);
    DispatchPtr aBar() const;
    void aBar(DispatchPtr bar);
    float aSpinDown() const;
    void aSpinDown(float v);
    float aSpinUp() const;
    void aSpinUp(float v);
    void ObTDisableFloatingMenu();
    void ObTEnableFloatingMenu();
    void ObTReleaseBars(Form& frm) { (void)frm; }

    // The late-bound face `_ObctrlsLibrary` (one while anyone holds it; dead with the library).
    DispatchPtr dispatch();

    // ---- inside the component: the palette window and the workspaces ----
    Variant ShellValue() const;
    void ShellValue(const Variant& v);
    std::string ShellString() const;
    void ShellString(const std::string& v);
    std::int16_t ShellCmdFlag() const;
    void ShellCmdFlag(std::int16_t v);

    void PushWorkspace(WorkspacePtr ws);
    // An empty stack shows "Workspace stack underflow. Restoring default workspace." and
    // makes the default workspace current.
    void PopWorkspace();
    ObctrlsWorkspace& current() const { return *current_; }
    const WorkspacePtr& currentWorkspace() const { return current_; }
    const WorkspacePtr& defaultWorkspace() const { return default_; }
    // Registers tb in the manager; a refusal is shown and tb stays unregistered.
    void AddBar(Bar& tb);
    void BuildBarFromTag(Bar& tb, bool isPalette);
    // The owner window of child becomes owner's window, so child stays above it.
    static void SetOwnerWindow(Form& child, Form& owner);
    std::int32_t twipsPerPixelX() const { return twipsX_; }
    std::int32_t twipsPerPixelY() const { return twipsY_; }
    // The current bar as our own bar; none when there is none or it has gone.
    Bar* currentBar() const;

private:
    BuildContext buildContext() const;
    // The shared walk of the command members: body runs at every bar carrying fn (its
    // current button set to fn) until it answers false; the scan state is as it was after.
    void forEachCommandBar(Form* frm, const std::string& fn, const std::function<bool(Bar&)>& body);
    void selectFirstListItem(Form* frm, const std::string& fn,
                             const std::function<bool(platform::forms::Object&, const Variant&)>& matches);
    std::string prop(Bar& tb, const std::string& key, const std::string& def);
    void setProp(Bar& tb, const std::string& key, const std::string& value);
    // The manager's bar at a position from 1 (a face), and as our own bar.
    DispatchPtr managerItem(std::int32_t position) const;
    std::int32_t managerCount() const;
    struct FreeArea {
        std::int32_t l, t, r, b;
    };
    FreeArea layoutBars(Form& frm);

    WorkspacePtr default_;
    WorkspacePtr current_;
    std::vector<WorkspacePtr> stack_;
    std::int32_t twipsX_ = 15, twipsY_ = 15;
    std::vector<std::unique_ptr<frmToolPalette>> palettes_;

    friend class ObctrlsLibraryFace;
    void releaseFace();
    ObctrlsLibraryFace* face_ = nullptr;
};

}  // namespace barkit
