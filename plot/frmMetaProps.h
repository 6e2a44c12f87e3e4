// The meta-text frame's property dialog "MetaText": the frame's name, the meta-text server
// that translates it (the designer's own, "<Default>", or one registered in the "MetaText
// Servers" category) and the tag it shows, with the prompt of an "Input" tag. The frame comes
// from the main window's shared reference as the dialog loads; OK writes the name, the server
// and then the tag, and closes the dialog.
#pragma once

#include <cstdint>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Label;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmMetaProps : public platform::forms::Form {
public:
    static constexpr const char* kDefaultServer = "<Default>";
    static constexpr const char* kNoTags = "<No tags defined>";
    // The tag of the built-in server that prompts.
    static constexpr const char* kInputTag = "Input";
    // A server entry: its short user type name, the blanks that push the rest out of sight,
    // the mark and its ProgID.
    static constexpr int kIdentifierBlanks = 500;
    static constexpr char kIdentifierMark = '~';

    explicit frmMetaProps(platform::forms::Module& module);
    // Makes the dialog known to the shell by its form name, the one a meta-text frame's
    // class id opens.
    static void Register();

    platform::forms::TextBox& txtName();
    platform::forms::ComboBox& cmbRodoDadier();
    platform::forms::ComboBox& cmbMetaTag();
    platform::forms::Label& lblPrompt();
    platform::forms::TextBox& txtPrompt();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

    // The frame being edited (empty when none was shared as the dialog loaded).
    platform::com::Ptr<pagecomposer::IPlotGraphic> Graphic() const { return m_pGraphic; }

    // The server list: "<Default>" (tag -1), then each server of the category (tag 0); the
    // tag list then holds the built-in server's tags, none selected.
    void FillServerList();
    // The tag list from the built-in server ("Input" tagged -1) or from the server made by
    // the ProgID (every tag 0; none when it cannot be made).
    void FillDefaultTags();
    void FillServerTags(const std::string& progId);
    // Shows the frame's name, server and tag.
    void ShowMetaValues();
    // Checks the name and writes the name, the server and the tag; false when the name
    // stopped it (or no frame is held).
    bool ApplyMetaValues();

    // The ProgID a server entry carries (the text after its last mark; empty for none).
    static std::string EntryIdentifier(const std::string& entry);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void cmbRodoDadier_Click();
    void cmbMetaTag_Click();
    bool ValidateName(const std::string& name);
    void AddTags(const std::string& tags, bool builtIn);

    platform::com::Ptr<pagecomposer::IPlotGraphic> m_pGraphic;
    platform::forms::TextBox* txtName_ = nullptr;
    platform::forms::ComboBox* cmbRodoDadier_ = nullptr;
    platform::forms::ComboBox* cmbMetaTag_ = nullptr;
    platform::forms::Label* lblPrompt_ = nullptr;
    platform::forms::TextBox* txtPrompt_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
