// The base of the built-in enquiry windows (texts, symbols, lines, circles and arcs, polygons,
// compound features): its form name is "frm" and the kind. On its own it holds the feature its
// maker hands it (or the one in TargetFeature at a "Target") and keeps the last other word it
// was told ("Refresh", "Rebuild"). Its tag names its feature (TREVAST_MODULE::EnquiryTag), by
// which the feature services find it again. A compound feature has no engine feature: the
// helpers that take one have variants by the feature's ids for it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/com/late.h"
#include "platform/forms/form.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Control;
class Label;
}

class frmEnquiry : public platform::forms::Form {
public:
    frmEnquiry(platform::forms::Module& module, std::string kind);

    // True for the name of a built-in enquiry kind (compared exactly).
    static bool IsKind(std::string_view formName);
    // A new window of the kind, not loaded. An unloaded window of the kind is used again: none
    // is deleted while the program runs, since its unload may still be under way when the next
    // enquiry comes.
    static frmEnquiry& New(std::string_view kind);

    // The built-in kind it stands for.
    const std::string Kind;
    // The feature enquired on; none after an unload.
    platform::com::Late Feature;
    // The last word the Signal box took other than "Target", upper-cased.
    std::string LastSignal;

protected:
    void createControls() override;
    // The feature is let go: no window keeps a feature alive past its document.
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

    // ---- what the enquiry windows share ----

    // The rows at the top of an enquiry window: "Layer:" and the layer list `cmbLayer`,
    // "Serial Number:" and `lblID`, "Last Changed:" and `lblTimestamp`, 1200 twips high.
    struct FeatureRows {
        platform::forms::ComboBox* cmbLayer = nullptr;
        platform::forms::Label* lblID = nullptr;
        platform::forms::Label* lblTimestamp = nullptr;
    };
    FeatureRows AddFeatureRows();
    // "&Apply" and "Apply && &Close" side by side at the top given, in a window 4800 twips wide:
    // each applies, the second then unloads the window in every case.
    struct ApplyButtons {
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
    };
    ApplyButtons AddApplyButtons(double top, const std::function<void()>& apply);
    // The rows show the feature: its layer selected, its serial number, its last change.
    static void ShowFeatureRows(const FeatureRows& rows, const platform::com::Late& feature);
    // Apply as the enquiry windows apply: unless the feature may move from its layer to
    // newLayer (MayChange), the window shows the feature again (show) and nothing happens;
    // otherwise, in one undo group under the tag and with `applying` set, write() changes the
    // feature, then it moves to newLayer when that differs and the window still holds it (a
    // word handled during the change may have unloaded the window, and its controls with it),
    // and a window that still holds it shows it again. Without `grouped` no group is opened:
    // a move alone is then only the recode's own undo step.
    void ApplyChanges(std::int32_t tag, std::int32_t newLayer, bool& applying, const std::function<void()>& write,
                      const std::function<void()>& show, bool grouped = true);

    // Whether the window holds a feature: signals are only emptied without one.
    virtual bool HoldsFeature() const;

    // The feature a window loading for the enquiry dispatch is to show.
    static platform::com::Late FeatureToShow();
    // Whether the feature may be changed at all (else, when asked, the locked message).
    static bool Updatable(const platform::com::Late& feature, bool showMessage);
    // The feature moved to the layer, as one undoable recode.
    static void MoveToLayer(const platform::com::Late& feature, std::int32_t layer);
    // The layer list of the feature: nothing without one; "Deletions" and its former layer for
    // a deleted feature, otherwise every layer.
    static void FillLayerList(platform::forms::ComboBox& list, const platform::com::Late& feature);
    // The feature's ID without blanks, or "Construction" (translated) on the constructions layer;
    // withID: "Construction " (translated) and the ID there.
    static std::string SerialNumberText(const platform::com::Late& feature, bool withID = false);
    // Whether the feature may go from its layer (into oldLayer) to newLayer: the feature must be
    // updatable (else the locked message) and the layer rules must allow the move (else their
    // message).
    static bool MayChange(const platform::com::Late& feature, std::int32_t newLayer, std::int32_t& oldLayer);
    // The time of the feature's last change: "Not set" (translated) when it never had one,
    // else the time ("Long Time"), a blank and the date with a four-digit year.
    static std::string TimestampText(const platform::com::Late& feature);
    // The title, " (", the name of the feature's area and ")".
    static std::string TitleInArea(const std::string& title, const platform::com::Late& feature);
    // The controls enabled exactly when the document's read-only state allows changing the
    // feature.
    static void EnableUnlessReadOnly(const platform::com::Late& feature,
                                     std::initializer_list<platform::forms::Control*> controls);
    // The list's entry of the feature's layer selected.
    static void SelectFeatureLayer(platform::forms::ComboBox& list, const platform::com::Late& feature);
    // The layer id of the list's selected entry (0 when none is selected).
    static std::int32_t SelectedLayer(platform::forms::ComboBox& list);

    // ---- the same by the ids of a feature the engine does not hold (a compound feature) ----

    // The layer list as FillLayerList gives it.
    static void FillLayerList(platform::forms::ComboBox& list, std::int32_t areaID, std::int32_t featureID);
    // The ID without blanks, or "Construction" (translated) on the constructions layer.
    static std::string SerialNumberText(std::int32_t areaID, std::int32_t featureID);
    // A time of change as a day number, as TimestampText shows it (0: "Not set").
    static std::string TimestampText(double stamp);
    static std::string TitleInArea(const std::string& title, std::int32_t areaID);
    static void SelectFeatureLayer(platform::forms::ComboBox& list, std::int32_t areaID, std::int32_t featureID);
    // Whether the feature may go from its layer (into oldLayer) to newLayer: it may not on a
    // locked layer or in a read-only area (the locked message), and the layer rules must allow
    // the move (else their message).
    static bool MayChange(std::int32_t areaID, std::int32_t featureID, std::int32_t newLayer, std::int32_t& oldLayer);
    // The feature moved to the layer, as one undoable recode.
    static void MoveToLayer(std::int32_t areaID, std::int32_t featureID, std::int32_t layer);

    // The Signal words of the line, circle and arc, polygon and compound enquiries. They are
    // handled only while the window holds its feature and is not unloading (else the box is only
    // emptied); each clears notOfKind first, which show() sets for a feature no longer of the
    // window's kind, and then the window unloads. REFRESH shows the feature again;
    // REFRESHLAYERS and REBUILD fill the layer list again (fillLayers) and show it; READONLY
    // enables by the read-only state; UNITS re-expresses the values where the window takes it
    // (units given); any other word goes to UnhandledSignal under formName.
    struct EnquiryWords {
        const char* formName;
        bool& notOfKind;
        bool unloading;
        std::function<void()> show, fillLayers, enable, units;
    };
    void TakeEnquiryWord(const EnquiryWords& words);

    // One undo group on the document's undo manager, opened under the tag; close() ends it,
    // and a failure on the way ends it when it goes out of scope.
    class UndoGroup {
    public:
        explicit UndoGroup(std::int32_t tag);
        ~UndoGroup();
        UndoGroup(const UndoGroup&) = delete;
        UndoGroup& operator=(const UndoGroup&) = delete;
        void close();

    private:
        platform::com::Late undo_;
        bool closed_ = false;
    };
};
