// The standard text picker: the user types the two-letter prefix of a configured standard
// text (CONFIG.MDB's StandardText, keyed by the prefix's two character codes) and clicks one
// of the matching entries; the text editor shows the picker modally and reads the selected
// entry back. An entry is the text, and "<TAB>[abbreviation]" when the row has one; its
// ItemData is the row's text category; "<No Matches>" (ItemData -999) stands for none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::dao {
class Database;
}

class frmDescText : public platform::forms::Form {
public:
    explicit frmDescText(platform::forms::Module& module);

    static constexpr std::int32_t kNoMatchData = -999;
    static constexpr const char* kNoMatchText = "<No Matches>";

    // The controls, made at each load (each touches the form first).
    platform::forms::HostedControl& bedPrefix();
    platform::forms::ListBox& lbDescText();

    // The prefix box's text ("" without its control).
    std::string PrefixText();
    void setPrefixText(const std::string& text);

    // The look-up key of a prefix (blanks trimmed, upper-cased first): the Windows-1252 codes
    // of its two characters as c1 * 256 + c2, wrapped to a signed 16-bit value. None for a
    // prefix that is not two characters long or holds a character outside Windows-1252.
    static std::optional<std::int16_t> PrefixKey(std::string_view prefix);
    // The entries of one key, as the list shows them, from the database's StandardText.
    struct Entry {
        std::string text;
        std::int32_t data = 0;
    };
    static std::vector<Entry> EntriesFor(platform::dao::Database& config, std::int16_t key);
    // An entry split as the editor takes it: the text before the first TAB, and what lies
    // between the first "[" and the next "]" after it. False for "<No Matches>" (or any
    // entry with ItemData -999) and for an empty text.
    static bool SplitEntry(const std::string& entry, std::int32_t data, std::string& text, std::string& abbreviation);

    // The prefix box from the editor's text: its first two characters, trimmed; "Ab" when
    // that is not two characters.
    static std::string PrefixFromEditorText(const std::string& editorText);
    // Fills the list from the prefix box; a prefix of another length leaves it as it is.
    void FillList();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void lbDescText_Click();

    struct Made {
        platform::forms::HostedControl* bedPrefix = nullptr;
        platform::forms::ListBox* lbDescText = nullptr;
    } c_;
};
