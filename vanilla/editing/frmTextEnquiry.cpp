/*
 * Shows one text or annotation feature and lets its text and layer be changed. An edit in the
 * window only sets TextChanged or LayerChanged; Apply writes what is flagged, and RefreshFeature
 * reads the feature back and clears both flags. Other windows steer this one by putting a word
 * into its Signal box, which Signal_Change carries out and then empties. While this window is
 * TREVAST_MODULE's TextEditorOpener, it passes refreshes on to the text editor and takes the
 * editor down with it when it closes.
 */
#include "vanilla/editing/frmTextEnquiry.h"

#include <algorithm>
#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {
constexpr std::int32_t kEnquiredTextClass = 0x3E0000;
constexpr std::int32_t kChangeTextTag = -12;
constexpr std::int16_t kCloseEditorQuestion = 36;
constexpr std::int16_t kAnswerNo = 7;

frmTextCreateEdit& TextEditor() { return forms::ThisModule().instance<frmTextCreateEdit>(); }
}  // namespace

frmTextEnquiry::frmTextEnquiry(forms::Module& module) : frmEnquiry(module, "TextEnquiry") {}

void frmTextEnquiry::createControls() {
    setCaption("Text Feature");
    // Only the size is set here; Form_Load calls m::Position once the height is final.
    Move(forms::kOmitted, forms::kOmitted, 4800, 3000);
    rows_ = AddFeatureRows();
    auto& textCaption = add<forms::Label>("Label7");
    textCaption.setCaption("Text:");
    textCaption.Move(120, 1200, 1300, 255);
    c_.lblText = &add<forms::Label>("lblText");
    c_.lblText->setWordWrap(true);
    c_.lblText->setAutoSize(true);
    c_.lblText->Move(120, 1455, 4440, 255);
    c_.pnlLower = &add<forms::Frame>("pnlLower");
    c_.pnlLower->Move(0, 1710, 4680, 600);
    c_.cmdEdit = &add<forms::CommandButton>("cmdEdit", c_.pnlLower);
    c_.cmdEdit->setCaption("Edit...");
    c_.cmdEdit->Move(120, 120, 1320, 375);
    c_.cmdApplyClose = &add<forms::CommandButton>("cmdApplyClose", c_.pnlLower);
    // The doubled ampersand shows as a single one; alone it would mark an access key.
    c_.cmdApplyClose->setCaption("Apply && Close");
    c_.cmdApplyClose->Move(1560, 120, 1560, 375);
    c_.cmdApply = &add<forms::CommandButton>("cmdApply", c_.pnlLower);
    c_.cmdApply->setCaption("Apply");
    c_.cmdApply->Move(3240, 120, 1320, 375);

    rows_.cmbLayer->Click = [this] { LayerChanged = true; };
    c_.lblText->DblClick = [this] { EditInPlace(); };
    // Any new caption, whether from the prompt or from RefreshFeature, refits the window through
    // this event.
    c_.lblText->Change = [this] { FitToText(); };
    c_.cmdApply->Click = [this] { Apply(); };
    c_.cmdApplyClose->Click = [this] {
        Apply();
        Unload();
    };
    c_.cmdEdit->Click = [this] { OpenEditor(); };
}

// In these accessors touch() has to come first: the control pointers in c_ are null until
// createControls has filled them.
forms::Label& frmTextEnquiry::lblText() { return touch(), *c_.lblText; }
forms::ComboBox& frmTextEnquiry::cmbLayer() { return touch(), *rows_.cmbLayer; }
forms::Label& frmTextEnquiry::lblID() { return touch(), *rows_.lblID; }
forms::Label& frmTextEnquiry::lblTimestamp() { return touch(), *rows_.lblTimestamp; }
forms::CommandButton& frmTextEnquiry::cmdEdit() { return touch(), *c_.cmdEdit; }
forms::CommandButton& frmTextEnquiry::cmdApplyClose() { return touch(), *c_.cmdApplyClose; }
forms::CommandButton& frmTextEnquiry::cmdApply() { return touch(), *c_.cmdApply; }
forms::Frame& frmTextEnquiry::pnlLower() { return touch(), *c_.pnlLower; }

void frmTextEnquiry::Form_Load() {
    // Translated before Initialise writes the title and the feature's text, so the translator
    // meets the design captions and not the user's own text.
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    Initialise();
    // Sized for the text it shows, also when the text is the label's design one.
    FitToText();
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, "Enquiry", further);
}

void frmTextEnquiry::Initialise() {
    Feature = FeatureToShow();
    // The flags are reset at each load; an Unloaded left true would make Signal_Change drop every
    // word.
    Applying = false;
    Unloaded = false;
    CloseRequested = false;
    if (Feature) {
        // The title goes by the exact class, while RefreshFeature accepts whatever is of this
        // kind. A feature of a derived class is therefore shown, titled "Annotation".
        const bool text = vb::CLng(ENGINECALL::Engine([&] { return Feature.get("ClassID"); })) == kEnquiredTextClass;
        const std::string title =
            STDFMT_MODULE::StdFmtMsg("^1{Text Feature|Annotation}", {Variant(static_cast<std::int16_t>(text ? 0 : 1))});
        setCaption(TitleInArea(title, Feature));
    }
    FillLayerList(*rows_.cmbLayer, Feature);
    RefreshFeature();
}

void frmTextEnquiry::SetButtons() {
    EnableUnlessReadOnly(Feature, {c_.cmdApply, c_.cmdApplyClose, c_.cmdEdit, rows_.cmbLayer});
}

void frmTextEnquiry::RefreshFeature() {
    SetButtons();
    // The buttons are set even without a feature. Reading the feature again during a write would
    // replace the label's text and clear the flags that the write in Apply still checks.
    if (!Feature || Applying) return;
    if (!vb::CBool(ENGINECALL::Engine([&] { return Feature.call("IsKindOf", {Variant(kEnquiredTextClass)}); }))) {
        // Only a request: Signal_Change does the unload once it is done with the Signal box.
        CloseRequested = true;
        return;
    }
    ShowFeatureRows(rows_, Feature);
    c_.lblText->setCaption(vb::CStr(ENGINECALL::Engine([&] { return Feature.get("Text"); })));
    // A read-only feature keeps its Edit button off, whatever the engine says of it.
    c_.cmdEdit->setEnabled(c_.cmdEdit->Enabled() && Updatable(Feature, false));
    // Cleared last, so that a Click raised while the rows were being filled does not count as the
    // user's choice.
    TextChanged = false;
    LayerChanged = false;
}

void frmTextEnquiry::Apply() {
    if (!Feature || (!TextChanged && !LayerChanged)) return;
    ApplyChanges(
        kChangeTextTag, SelectedLayer(*rows_.cmbLayer), Applying,
        [this] {
            // With only the layer changed, the text is not written.
            if (!TextChanged) return;
            const std::string text = c_.lblText->Caption();
            ENGINECALL::Engine([&] {
                Feature.call("BeginChange");
                Feature.put("Text", Variant::from_utf8(text));
                Feature.call("EndChange");
            });
        },
        [this] { RefreshFeature(); });
    // Cleared here as well, because RefreshFeature can return before it reaches its own clearing.
    TextChanged = false;
    LayerChanged = false;
}

void frmTextEnquiry::EditInPlace() {
    if (!Feature || !Updatable(Feature, false)) return;
    std::string format = "M";
    // The entry's line breaks stay in the text.
    if (TEXTIP_MODULE::TextIP("Edit Text", format, 1, 100, *c_.lblText, c_.lblText, c_.lblText)) TextChanged = true;
}

void frmTextEnquiry::FitToText() {
    // The label at its text's full size first, so that a window once cut grows back.
    c_.lblText->setAutoSize(true);
    const double border = Height() - ScaleHeight();
    // With the design sizes this is 1455 + 255 + 600 = 2310 plus the border, which is the title
    // bar and the window's edges.
    double needed = c_.lblText->Top() + c_.lblText->Height() + c_.pnlLower->Height() + border;
    const double screen = forms::Screen().Height();
    if (screen < needed) {
        // Cut short, and kept so until the next fit.
        c_.lblText->setAutoSize(false);
        // The label alone gives up the excess, so the buttons stay on the screen: with 12000
        // needed and 11000 there, it loses 1000.
        c_.lblText->setHeight(std::max(0.0, c_.lblText->Height() - (needed - screen)));
        needed = screen;
    }
    c_.pnlLower->setTop(c_.lblText->Top() + c_.lblText->Height());
    setHeight(needed);
}

void frmTextEnquiry::OpenEditor() {
    if (!Feature || !Updatable(Feature, true)) return;
    // The editor is already open for this window, so it is told to refresh instead of being opened
    // again.
    if (m::TextEditorOpener == this) {
        TextEditor().Signal().setText("Refresh");
        return;
    }
    auto* main = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
    if (!main) return;
    // The editor takes the feature it edits from TargetFeature at its "Edit".
    m::TargetFeature = Feature;
    main->ShowTextEdit(*this);
    // TargetFeature carries the feature for the length of this call only.
    m::TargetFeature = {};
}

void frmTextEnquiry::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    if (m::TextEditorOpener != this || m::ClosingDown) return;
    // An unload from code, such as Apply & Close, asks nothing but still closes the editor below.
    // Otherwise the answer No cancels the unload and both windows stay.
    if (unloadMode != forms::vbFormCode &&
        m::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("Closing the Enquiry dialog will also close^nthe Text Edit dialog. Continue?"),
                    kCloseEditorQuestion) == kAnswerNo) {
        cancel = 1;
        return;
    }
    TextEditor().Unload();
}

void frmTextEnquiry::Form_Unload(std::int16_t& cancel) {
    // A second run does nothing, so the clean-up and the base's unload happen once per load.
    if (Unloaded) return;
    Feature = {};
    TOPMOST_MODULE::HideTopmost(*this);
    Unloaded = true;
    frmEnquiry::Form_Unload(cancel);
}

void frmTextEnquiry::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // Emptying the box at the end raises this event again; the empty word stops it here.
    if (word.empty()) return;
    if (Unloaded) {
        Signal().setText("");
        return;
    }
    LastSignal = word;
    // CloseRequested is reset before each refresh so that only this word's result decides the
    // unload at the end.
    if (word == "REFRESH") {
        CloseRequested = false;
        RefreshFeature();
        if (m::TextEditorOpener == this) TextEditor().Signal().setText("REFRESH");
    } else if (word == "REFRESHLAYERS" || word == "REBUILD") {
        CloseRequested = false;
        FillLayerList(*rows_.cmbLayer, Feature);
        RefreshFeature();
    } else if (word == "READONLY") {
        CloseRequested = false;
        SetButtons();
    } else {
        m::UnhandledSignal("TextEnqForm", *this);
    }
    Signal().setText("");
    // Comes last, as nothing here may use the form's controls after the unload.
    if (CloseRequested) Unload();
}
