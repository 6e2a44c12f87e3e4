// The gazetteer set-up ("Gazetteer Setup"): on its configuration page the user chooses or
// creates the gazetteer database, picks its table and the name, X and Y fields and stores
// them under [Gazetteer] of the main INI file; on its build page the user picks the NTF files
// of a build and hands them to the main window (BUILD_GAZETTEER). The signal words CONFIG and
// BUILD choose the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

// A drop-down list (a combo whose text is one of its items), in control arrays too.
class GazDropDownList : public platform::forms::ComboBox {
public:
    GazDropDownList(platform::forms::Form& form, std::string name, platform::forms::Control* container)
        : ComboBox(form, std::move(name), container, 2) {}
    std::unique_ptr<platform::forms::Control> cloneElement(std::int16_t index) const override {
        return cloneAs<GazDropDownList>(index);
    }
};

class frmConfigGaz : public platform::forms::Form {
public:
    explicit frmConfigGaz(platform::forms::Module& module);

    // The name the gazetteer extension is loaded under.
    static constexpr const char* kExtensionName = "Gazetteer";
    // The field type codes the dialog accepts and proposes.
    static constexpr std::int32_t kTextType = 10, kDoubleType = 7, kLongType = 4, kIntegerType = 3;

    platform::forms::ControlArray<platform::forms::PictureBox>& panPage();
    platform::forms::TextBox& txtDatabase();
    platform::forms::CommandButton& cmdBrowse();
    platform::forms::CommandButton& cmdNew();
    GazDropDownList& cboTable();
    platform::forms::ControlArray<GazDropDownList>& cboFieldName();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdApplyClose();
    platform::forms::Label& lblDatabase();
    platform::forms::Label& lblFilename();
    platform::forms::CommandButton& cmdBrowse2();
    platform::forms::Label& lblNoFiles();
    platform::forms::CheckBox& chkBuildAll();
    platform::forms::CommandButton& cmdGazConfig();
    platform::forms::CommandButton& cmdBuild();
    platform::forms::CommandButton& cmdClose();
    platform::forms::CommonDialog& cdlFile();

    void LoadSettings();
    void LoadTables();
    void CreateGazDatabase(const std::string& path);
    bool ApplySettings();
    bool CheckFieldType(platform::forms::ComboBox& fieldList, std::string_view kind, bool wantText);
    void CountFiles();
    void UpdateGazButtons();

    // The dialog's state: the field lists were filled from the chosen table; the
    // configuration page was reached through Configure; the build files' folder (without a
    // trailing separator), the file list text and the number of files shown.
    bool FieldsLoaded() const { return fieldsLoaded_; }
    bool OpenedFromBuildPage() const { return fromBuildPage_; }
    const std::string& BuildFolder() const { return buildFolder_; }
    const std::string& FileListText() const { return fileList_; }
    double FileCount() const { return fileCount_; }
    // The page in front: 0 configuration, 1 build.
    std::int16_t CurrentPage() const { return page_; }

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void ShowPage(std::int16_t page);
    void EmptyLists();
    void SelectTable();
    void BrowseDatabase(const std::string& title);
    void ChooseBuildFiles();
    void Build();
    void ApplyClose();
    void Configure();
    void SetFileList(const std::string& text);
    // "*" and the extension of the chosen files.
    std::string WildcardText() const;

    struct Made {
        platform::forms::ControlArray<platform::forms::PictureBox>* panPage = nullptr;
        platform::forms::TextBox* txtDatabase = nullptr;
        platform::forms::CommandButton* cmdBrowse = nullptr;
        platform::forms::CommandButton* cmdNew = nullptr;
        GazDropDownList* cboTable = nullptr;
        platform::forms::ControlArray<GazDropDownList>* cboFieldName = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
        platform::forms::Label* lblDatabase = nullptr;
        platform::forms::Label* lblFilename = nullptr;
        platform::forms::CommandButton* cmdBrowse2 = nullptr;
        platform::forms::Label* lblNoFiles = nullptr;
        platform::forms::CheckBox* chkBuildAll = nullptr;
        platform::forms::CommandButton* cmdGazConfig = nullptr;
        platform::forms::CommandButton* cmdBuild = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
        platform::forms::CommonDialog* cdlFile = nullptr;
    } c_;
    bool fieldsLoaded_ = false;
    bool fromBuildPage_ = false;
    std::string buildFolder_;
    std::string fileList_;
    double fileCount_ = 0;
    std::int16_t page_ = 0;
};
