// The verify picker's window ("Verify"): the candidates as an indented tree, compound objects
// above their components, each row led by its kind's icon. A click on a row flashes its
// features red on the map; OK takes the selected row as the choice, Cancel and the close box
// take none. Loaded by the first pick and kept, hidden, between picks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

class frmVerify : public platform::forms::Form {
public:
    explicit frmVerify(platform::forms::Module& module);

    // A row of the tree. Flags: bit 15 a compound object, the low bits the depth (0 at the
    // top). The entry after the last one has Flags 0 and closes the array.
    struct VerifyEntry {
        std::int32_t AreaID = 0;
        std::int32_t ID = 0;
        std::string Label;
        std::int16_t Flags = 0;
    };
    static constexpr std::uint16_t kCompoundFlag = 0x8000;
    static constexpr std::uint16_t kDepthMask = 0x7FFF;

    // The list (the form controls' ObList, each row's ItemData its entry's index), the mode's
    // check boxes in their frame, and the buttons on their panel.
    platform::forms::HostedControl& List();
    platform::forms::CheckBox& rbFeatures();
    platform::forms::CheckBox& rbObjects();
    platform::forms::Frame& Frame3D1();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();
    platform::forms::Frame& panelButton();

    // The entries as built, their count and the highest index allocated; the mode the list
    // shows (1 features, 2 objects, 3 both); true while a row flashes.
    const std::vector<VerifyEntry>& Entries() const { return entries_; }
    std::int16_t EntryCount() const { return count_; }
    std::int16_t EntryCapacity() const { return capacity_; }
    std::int16_t Mode() const { return mode_; }
    bool Flashing() const { return flashing_; }
    // The size at load, which the window keeps at least in the normal state.
    double MinWidth() const { return minWidth_; }
    double MinHeight() const { return minHeight_; }

    // The row text of a feature or compound object: its kind's code character (or
    // "[feature]") and a blank, or for an object a blank alone, then its form's name (not
    // "ARCVIEW") or else its layer's. An error leaves the text made so far.
    static std::string EntryLabel(std::int32_t areaID, std::int32_t id);

    // The pick's refresh: the candidates taken into entries and the list; one row chooses at
    // once, none ends without a choice.
    void RefreshPick();
    void BuildEntries();
    void AddEntry(std::int32_t areaID, std::int32_t id, std::int16_t depth);
    void FillList();
    void AddRows(const std::string& prefix, std::int16_t& i);
    // The entry's features (an object's every component) red on the verify view for half a
    // second.
    void HighlightEntry(std::int16_t index);

    void List_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void rbFeatures_Click();
    void rbObjects_Click();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    // A check box's click: `clicked` the box, `other` its twin.
    void ModeBoxClicked(platform::forms::CheckBox& clicked);
    void GrowEntries(std::int16_t capacity);

    std::vector<VerifyEntry> entries_;
    std::int16_t count_ = 0;
    std::int16_t capacity_ = -1;
    std::int16_t mode_ = 0;
    bool busy_ = false;
    bool flashing_ = false;
    double minWidth_ = 0, minHeight_ = 0;

    struct Controls {
        platform::forms::HostedControl* List = nullptr;
        platform::forms::CheckBox* rbFeatures = nullptr;
        platform::forms::CheckBox* rbObjects = nullptr;
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
        platform::forms::Frame* panelButton = nullptr;
    } c_;
};
