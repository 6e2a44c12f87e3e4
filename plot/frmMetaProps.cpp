/*
 * Edits one meta-text frame through a dialog whose lists depend on each other. Loading takes the
 * frame from the main window, fills the server list and then shows the frame's values. Choosing a
 * server refills the tag list, and choosing a tag switches the prompt box on or off. Item data
 * carries these decisions: -1 marks the built-in server in one list and its prompting tag in the
 * other, 0 an ordinary entry. The list handlers touch controls alone; the frame is written when OK
 * calls ApplyMetaValues.
 */
#include "plot/frmMetaProps.h"

#include <memory>
#include <vector>

#include "ifaces/TAGSOURCE.h"
#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "platform/forms/controls.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "plot/GRAPHICPROPS.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;
using namespace pagecomposer;

namespace {

// The component category of the meta-text servers, as the view is asked for it.
constexpr const char* kMetaServersCategory = "{00CDEE6C-7C24-819E-5ED4-9506B60F48E6}";
// The short user type name.
constexpr std::int32_t kMetaShortUserType = 2;
// OK with the exclamation icon.
constexpr unsigned kMetaWarningBox = 0 | 48;

// The pieces of a text between its commas; the empty text has none.
std::vector<std::string> SplitMetaList(const std::string& text) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // With no comma left, the count is npos and the rest of the text is taken. "A,,B" gives
        // "A", "" and "B": blanks are not trimmed and empty pieces are kept, so callers that mind
        // them must skip them.
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

// The getter comes as a member pointer, so one function reads the name, the text and the server. A
// null frame and a failed call both give the empty text, which callers can't tell from an empty
// property.
std::string MetaProperty(IPlotGraphic* graphic, HRESULT (IPlotGraphic::*get)(BSTR*)) {
    com::BStr text;
    if (!graphic || FAILED((graphic->*get)(text.receive()))) return {};
    return text.utf8();
}

// The tags come as one comma-separated text. A null server or a failed call gives the empty text,
// from which AddTags adds nothing.
std::string MetaTagsOf(IMetaTextServer* server) {
    com::BStr tags;
    if (!server || FAILED(server->SupportedTags(tags.receive()))) return {};
    return tags.utf8();
}

// The top is that of the field beside the label; the label itself sits 45 lower, so a row at 120
// has its label at 165.
forms::Label& AddMetaLabel(forms::Form& form, const std::string& name, const std::string& text, double top) {
    auto& label = form.add<forms::Label>(name);
    label.setCaption(text);
    label.Move(120, top + 45, 1000, 255);
    return label;
}

}  // namespace

frmMetaProps::frmMetaProps(forms::Module& module) : Form("frmMetaProps", module) {}

void frmMetaProps::Register() {
    // Hands over a factory, so registering builds no dialog.
    shell::RegisterDesignerForm("frmMetaProps",
                                [](forms::Module& module) { return std::make_unique<frmMetaProps>(module); });
}

// The comma operator runs touch() before the pointer is read. The control pointers are null until
// createControls has set them, so outside callers must come through these accessors.
forms::TextBox& frmMetaProps::txtName() { return touch(), *txtName_; }
forms::ComboBox& frmMetaProps::cmbRodoDadier() { return touch(), *cmbRodoDadier_; }
forms::ComboBox& frmMetaProps::cmbMetaTag() { return touch(), *cmbMetaTag_; }
forms::Label& frmMetaProps::lblPrompt() { return touch(), *lblPrompt_; }
forms::TextBox& frmMetaProps::txtPrompt() { return touch(), *txtPrompt_; }
forms::CommandButton& frmMetaProps::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmMetaProps::cmdCancel() { return touch(), *cmdCancel_; }

std::string frmMetaProps::EntryIdentifier(const std::string& entry) {
    // The blanks and the mark together, so that a user type name holding the mark still
    // gives the ProgID; an entry of another form goes by its first mark.
    const std::string marker = std::string(kIdentifierBlanks, ' ') + kIdentifierMark;
    // "A~B", 500 blanks, "~" and "X.Y" give "X.Y", as the long marker skips the mark inside the
    // name. "A~X" lacks the blanks and gives "X"; "<Default>" has no mark and gives the empty
    // text.
    std::size_t at = entry.find(marker);
    if (at != std::string::npos) return entry.substr(at + marker.size());
    at = entry.find(kIdentifierMark);
    return at == std::string::npos ? std::string() : entry.substr(at + 1);
}

void frmMetaProps::createControls() {
    setCaption("MetaText");
    Move(forms::kOmitted, forms::kOmitted, 4905, 2850);
    AddMetaLabel(*this, "lblName", "Name:", 120);
    txtName_ = &add<forms::TextBox>("txtName");
    txtName_->Move(1200, 120, 3480, 315);
    AddMetaLabel(*this, "lblServer", "Server:", 525);
    cmbRodoDadier_ = &add<forms::ComboBox>("cmbRodoDadier", nullptr, std::int16_t{2});
    cmbRodoDadier_->Move(1200, 525, 3480, 315);
    cmbRodoDadier_->Click = [this] { cmbRodoDadier_Click(); };
    AddMetaLabel(*this, "lblMetaTag", "Meta Tag:", 930);
    cmbMetaTag_ = &add<forms::ComboBox>("cmbMetaTag", nullptr, std::int16_t{2});
    cmbMetaTag_->Move(1200, 930, 3480, 315);
    cmbMetaTag_->Click = [this] { cmbMetaTag_Click(); };
    // The one label that is kept, because cmbMetaTag_Click enables and disables it together with
    // its box.
    lblPrompt_ = &AddMetaLabel(*this, "lblPrompt", "Prompt:", 1335);
    txtPrompt_ = &add<forms::TextBox>("txtPrompt");
    txtPrompt_->Move(1200, 1335, 3480, 315);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(2400, 1860, 1095, 375);
    // A false result leaves the dialog open with its entries, so a refused name can be corrected.
    cmdOK_->Click = [this] {
        if (ApplyMetaValues()) Unload();
    };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(3585, 1860, 1095, 375);
    cmdCancel_->Click = [this] { Unload(); };
}

// ---- loading and closing ----

void frmMetaProps::Form_Load() {
    shell::SetMainWindowOwner(*this);
    // The dialog holds its own reference, as the main window's shared one may be cleared once the
    // dialog is up. The frame must be taken before ShowMetaValues reads it, and the server list
    // filled before ShowMetaValues searches it.
    if (frmMainView* main = shell::MainView()) m_pGraphic = main->SharedGraphic;
    FillServerList();
    ShowMetaValues();
}

void frmMetaProps::Form_Unload(std::int16_t&) {
    m_pGraphic.reset();
    shell::ReleaseMainWindowOwner(*this);
}

// ---- the lists ----

void frmMetaProps::FillServerList() {
    cmbRodoDadier_->Clear();
    cmbRodoDadier_->AddItem(kDefaultServer);
    // NewIndex is the place the entry just added took. The -1 is what the click handler and
    // ApplyMetaValues test, not the caption.
    cmbRodoDadier_->setItemData(cmbRodoDadier_->NewIndex(), -1);
    frmMainView* main = shell::MainView();
    com::Ptr<IPageshow> view = main ? main->View() : com::Ptr<IPageshow>();
    if (view) {
        const com::BStr category = com::BStr::from_utf8(kMetaServersCategory);
        com::BStr listed;
        if (SUCCEEDED(view->GetProgIDsImplementing(category.get(), listed.receive())))
            for (const std::string& progId : SplitMetaList(listed.utf8())) {
                // Two commas in a row give an empty piece, which names no server.
                if (progId.empty()) continue;
                const com::BStr id = com::BStr::from_utf8(progId);
                com::BStr userType;
                // A server whose type name can't be read is still listed, with an empty name; its
                // ProgID can be taken from the entry as usual.
                if (FAILED(view->GetProgIDUserType(id.get(), kMetaShortUserType, userType.receive()))) userType = {};
                cmbRodoDadier_->AddItem(userType.utf8() + std::string(kIdentifierBlanks, ' ') + kIdentifierMark +
                                        progId);
                cmbRodoDadier_->setItemData(cmbRodoDadier_->NewIndex(), 0);
            }
    }
    // The default server's tags are filled in directly after the selection, so the tag list
    // matches it whatever the selection itself set off.
    cmbRodoDadier_->setListIndex(0);
    FillDefaultTags();
}

void frmMetaProps::AddTags(const std::string& tags, bool builtIn) {
    for (const std::string& tag : SplitMetaList(tags)) {
        cmbMetaTag_->AddItem(tag);
        // The comparison is exact. "Input,Date" from the built-in server is tagged -1 and 0; from
        // another server both get 0, and the prompt stays off.
        cmbMetaTag_->setItemData(cmbMetaTag_->NewIndex(), builtIn && tag == kInputTag ? -1 : 0);
    }
}

void frmMetaProps::FillDefaultTags() {
    cmbMetaTag_->Clear();
    frmMainView* main = shell::MainView();
    AddTags(MetaTagsOf(main ? main->RodoDadier.get() : nullptr), true);
}

void frmMetaProps::FillServerTags(const std::string& progId) {
    cmbMetaTag_->Clear();
    // Only a ProgID the category listed reaches here; the server lives for this call alone.
    com::Ptr<IMetaTextServer> server;
    // The empty test comes first, so nothing is created without a ProgID. On failure the pointer
    // is emptied, MetaTagsOf returns no tags, and cmbRodoDadier_Click then puts in the
    // placeholder.
    if (progId.empty() ||
        FAILED(com::Runtime::create_by_progid(progId, nullptr, IID_IMetaTextServer,
                                              reinterpret_cast<void**>(server.put()))))
        server = {};
    AddTags(MetaTagsOf(server.get()), false);
}

void frmMetaProps::cmbRodoDadier_Click() {
    const std::int16_t index = cmbRodoDadier_->ListIndex();
    if (index < 0) return;
    if (cmbRodoDadier_->ItemData(index) == -1)
        FillDefaultTags();
    else
        FillServerTags(EntryIdentifier(cmbRodoDadier_->List(index)));
    if (cmbMetaTag_->ListCount() > 0) {
        cmbMetaTag_->setEnabled(true);
    } else {
        // The placeholder keeps the list from being empty, so index 0 below is valid in both
        // branches. Its 0 means that it takes no prompt.
        cmbMetaTag_->AddItem(kNoTags);
        cmbMetaTag_->setItemData(cmbMetaTag_->NewIndex(), 0);
        cmbMetaTag_->setEnabled(false);
    }
    cmbMetaTag_->setListIndex(0);
}

void frmMetaProps::cmbMetaTag_Click() {
    const std::int16_t index = cmbMetaTag_->ListIndex();
    if (index < 0) return;
    // The enabled state set here is more than display: ApplyMetaValues reads it to decide whether
    // the prompt is written.
    const bool prompts = cmbMetaTag_->ItemData(index) != 0;
    txtPrompt_->setEnabled(prompts);
    lblPrompt_->setEnabled(prompts);
}

// ---- showing and writing ----

void frmMetaProps::ShowMetaValues() {
    if (!m_pGraphic) return;
    txtName_->setText(MetaProperty(m_pGraphic.get(), &IPlotGraphic::get_Name));
    const std::string text = MetaProperty(m_pGraphic.get(), &IPlotGraphic::get_Text);
    const std::string server = MetaProperty(m_pGraphic.get(), &IPlotGraphic::get_MetaTextServer);
    cmbRodoDadier_->setListIndex(0);
    if (!server.empty()) {
        bool found = false;
        // Starts at 1 because entry 0 is the default server, which carries no ProgID. The match is
        // exact, including case.
        for (std::int16_t i = 1; i < cmbRodoDadier_->ListCount() && !found; ++i)
            if (EntryIdentifier(cmbRodoDadier_->List(i)) == server) {
                cmbRodoDadier_->setListIndex(i);
                found = true;
            }
        if (!found) {
            vb::MsgBox("WARNING: MetaText Server '" + server + "' is not registered\n" +
                           "on this system. Please cancel the properties dialog and " + "register the component.",
                       kMetaWarningBox);
            // The default server is still selected here, so OK would replace the frame's
            // unregistered server with it.
            cmdOK_->setEnabled(false);
        }
    }
    // The tag is looked for after the server is chosen, since a change of server refills this
    // list.
    if (cmbMetaTag_->ListCount() > 0) cmbMetaTag_->setListIndex(0);
    // The built-in Input tag with its prompt. Another server's list holds no prompting tag:
    // its "Input..." is looked for as any other tag, or OK would put the first tag in its place.
    if (text.rfind(kInputTag, 0) == 0 && shell::SelectByItemData(*cmbMetaTag_, -1)) {
        // "Input: Your name" has its colon at 5, so the prompt starts at 7: "Your name". The first
        // ": " is the one that splits, so a prompt may hold another. Plain "Input" gives an empty
        // prompt.
        const std::size_t colon = text.find(": ");
        txtPrompt_->setText(colon == std::string::npos ? std::string() : text.substr(colon + 2));
    } else if (!shell::SelectByText(*cmbMetaTag_, text) && !vb::Trim(text).empty()) {
        // A tag the server does not offer (an older server's) survives an OK.
        cmbMetaTag_->AddItem(text);
        cmbMetaTag_->setItemData(cmbMetaTag_->NewIndex(), 0);
        cmbMetaTag_->setListIndex(cmbMetaTag_->NewIndex());
    }
}

bool frmMetaProps::ValidateName(const std::string& name) {
    return clsGraphicProps::CheckGraphicName(name, m_pGraphic.get(), *txtName_);
}

bool frmMetaProps::ApplyMetaValues() {
    if (!m_pGraphic) return false;
    const std::string name = txtName_->Text();
    // The name is checked before the first write, so a refused name leaves the frame as it was.
    if (!ValidateName(name)) return false;
    const com::BStr nameText = com::BStr::from_utf8(name);
    m_pGraphic->put_Name(nameText.get());
    // The server first: writing it clears the frame's tag.
    const std::int16_t server = cmbRodoDadier_->ListIndex();
    // The default server is written as an empty ProgID, which ShowMetaValues reads back as entry
    // 0.
    if (server >= 0) {
        const std::string progId =
            cmbRodoDadier_->ItemData(server) == -1 ? std::string() : EntryIdentifier(cmbRodoDadier_->List(server));
        const com::BStr progIdText = com::BStr::from_utf8(progId);
        m_pGraphic->put_MetaTextServer(progIdText.get());
    }
    const std::int16_t tag = cmbMetaTag_->ListIndex();
    if (tag >= 0) {
        std::string text = cmbMetaTag_->List(tag);
        // "Input" with the prompt "Your name" is written as "Input: Your name", the form
        // ShowMetaValues takes apart. Change the separator in both places or neither.
        if (txtPrompt_->Enabled()) text += ": " + txtPrompt_->Text();
        const com::BStr tagText = com::BStr::from_utf8(text);
        m_pGraphic->put_Text(tagText.get());
    }
    return true;
}

}  // namespace plot
