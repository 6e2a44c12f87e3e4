// The network tracer ("Network"): one window, shown not modal above the main window, over the
// engine's network model. A trace starts at the junction nearest the last tap; the user walks
// it path by path, makes the walked route a polyline, runs the document's own searches, or
// lets the window follow the network until the "Phase" attribute of the lines on a chosen
// layer changes, where it marks the junction and makes the route up to it a selected polyline.
// While the window is loaded the document is read-only through the tracer's own reason, which
// is never stored: a session that ends with the tracer open starts the next one as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scrollbar.h"

class frmTracer : public platform::forms::Form {
public:
    explicit frmTracer(platform::forms::Module& module);

    // The traversal status codes the engine answers.
    static constexpr std::int32_t kTerminalJunction = 0x620001;
    static constexpr std::int32_t kRootTerminalJunction = 0x620003;
    static constexpr std::int32_t kBadPath = 0x620004;
    static constexpr std::int32_t kNoUnvisitedPaths = 0x620005;
    static constexpr std::int32_t kCantBacktrack = 0x620006;
    // The undo tag of the route a following makes.
    static constexpr std::int32_t kFollowRouteTag = -28;
    // How long a pause outside a Run shows the details.
    static constexpr std::int32_t kPauseMs = 150;

    // The status text of a traversal code, before the message formatter.
    static std::string StatusText(std::int32_t status);
    // The "Phase" field of the feature's attribute record; "" without a table or record.
    static std::string FeaturePhase(const platform::com::Late& feature);

    platform::forms::CommandButton& cmdStart();
    platform::forms::CommandButton& cmdTraverse();
    platform::forms::CommandButton& cmdTravPath();
    platform::forms::CommandButton& cmdLeft();
    platform::forms::CommandButton& cmdRight();
    platform::forms::ControlArray<platform::forms::CommandButton>& cmdPolygon();
    platform::forms::CommandButton& cmdBacktrack();
    platform::forms::CommandButton& cmdReset();
    platform::forms::CommandButton& cmdFirstPath();
    platform::forms::CommandButton& cmdNextPath();
    platform::forms::CommandButton& cmdPolyline();
    platform::forms::ControlArray<platform::forms::CommandButton>& cmdDocFind();
    platform::forms::ComboBox& cmbLayers();
    platform::forms::CheckBox& chkFollowLayer();
    platform::forms::CommandButton& cmdFStart();
    platform::forms::CommandButton& cmdStep();
    platform::forms::CommandButton& cmdFollow();
    platform::forms::CommandButton& Command4();
    platform::forms::Label& lblJID();
    platform::forms::CheckBox& chkTerm();
    platform::forms::Label& lblPathCnt();
    platform::forms::Label& lblUntraversed();
    platform::forms::Label& lblStubCnt();
    platform::forms::Label& lblPId();
    platform::forms::Label& lblLength();
    platform::forms::Label& lblClass();
    platform::forms::CheckBox& chkStub();
    platform::forms::CheckBox& chkTraced();
    platform::forms::CheckBox& chkTraversed();
    platform::forms::ControlArray<platform::forms::Label>& lblLayer();
    platform::forms::Label& lblTStat();
    platform::forms::VScrollBar& scrHor();
    platform::forms::Frame& pnlTracer();

    // What the window holds: the trace, its junction as last read, the last status, whether
    // the junction has a current path, the arrow marker's serial (0 none), following done.
    const platform::com::Late& Traversal() const { return traversal_; }
    const platform::com::Late& Junction() const { return junction_; }
    std::int32_t Status() const { return status_; }
    bool HasPath() const { return hasPath_; }
    std::int32_t Arrow() const { return arrow_; }
    bool Done() const { return done_; }

    void cmdStart_Click();
    void cmdTraverse_Click();
    void cmdTravPath_Click();
    void cmdLeft_Click();
    void cmdRight_Click();
    void cmdPolygon_Click(std::int16_t index);
    void cmdBacktrack_Click();
    void cmdReset_Click();
    void cmdFirstPath_Click();
    void cmdNextPath_Click();
    void cmdPolyline_Click();
    void cmdDocFind_Click(std::int16_t index);
    void chkFollowLayer_Click();
    void cmdFStart_Click();
    void cmdStep_Click();
    void cmdFollow_Click();
    void Command4_Click();

    void ShowTraverseStatus();
    void ShowDetails();
    void StartFollow();
    void FollowStep();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void Layout();
    void ClearDetails();
    void AnimatePause();
    // The end of a following at a phase change: the junction marked, the route to it made.
    void EndAtPhaseChange();
    void NothingToTraverse();

    platform::com::Late traversal_, junction_;
    std::int32_t status_ = 0;
    bool hasPath_ = false;
    std::int32_t arrow_ = 0;
    platform::com::Late previousFeature_, pathFeature_;
    std::int32_t pathLayer_ = 0, followLayer_ = 0, checkLayer_ = 0;
    std::int32_t stepStatus_ = 0, nextPath_ = 0;
    platform::com::Late node_;
    bool exhausted_ = false, done_ = false, running_ = false;
    bool laying_ = false;

    struct Controls {
        platform::forms::Frame* pnlTracer = nullptr;
        platform::forms::VScrollBar* scrHor = nullptr;
        platform::forms::Frame *Frame3D1 = nullptr, *Frame3D2 = nullptr, *Frame3D3 = nullptr;
        platform::forms::CommandButton *cmdStart = nullptr, *cmdTraverse = nullptr, *cmdTravPath = nullptr;
        platform::forms::CommandButton *cmdLeft = nullptr, *cmdRight = nullptr, *cmdBacktrack = nullptr;
        platform::forms::CommandButton *cmdReset = nullptr, *cmdFirstPath = nullptr, *cmdNextPath = nullptr;
        platform::forms::CommandButton *cmdPolyline = nullptr, *cmdFStart = nullptr, *cmdStep = nullptr;
        platform::forms::CommandButton *cmdFollow = nullptr, *Command4 = nullptr;
        platform::forms::ControlArray<platform::forms::CommandButton>*cmdPolygon = nullptr, *cmdDocFind = nullptr;
        platform::forms::ComboBox* cmbLayers = nullptr;
        platform::forms::CheckBox *chkFollowLayer = nullptr, *chkTerm = nullptr, *chkStub = nullptr;
        platform::forms::CheckBox *chkTraced = nullptr, *chkTraversed = nullptr;
        platform::forms::Label *lblJID = nullptr, *lblPathCnt = nullptr, *lblUntraversed = nullptr;
        platform::forms::Label *lblStubCnt = nullptr, *lblPId = nullptr, *lblLength = nullptr;
        platform::forms::Label *lblClass = nullptr, *lblTStat = nullptr;
        platform::forms::ControlArray<platform::forms::Label>* lblLayer = nullptr;
    } c_;
};
