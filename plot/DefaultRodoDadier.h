// The programs' own meta-text server: the tags "Input" (asked of the user through frmPrompt)
// and "User" (the name given on the command line). It is reached through the plot control's
// TranslateMetaText event, never created by a template's ProgID.
#pragma once

#include <functional>
#include <string>

#include "ifaces/TAGSOURCE.h"
#include "platform/com/object.h"

namespace platform::forms {
class Form;
}

namespace plot {

class DefaultRodoDadier final : public platform::com::ObjectBase<DefaultRodoDadier, IMetaTextServer> {
public:
    static platform::com::InterfaceMap interface_map();
    static constexpr const char* kSupportedTags = "Input,User";

    HRESULT SupportedTags(BSTR* tags) override;
    HRESULT Begin() override;
    HRESULT End() override;
    HRESULT Translate(BSTR metaTag, BSTR* translation) override;

    // The text of a tag (UTF-8): "User" the user's name, "Input ..." what the user typed into
    // the prompt, any other tag the empty text. Tags compare without case.
    std::string TranslateTag(const std::string& tag);

    // The value of the tag User ("USER=" on the command line).
    std::string UserName;
    // Asks the user for the text of an Input tag: the prompt's caption in, the answer out
    // (empty when cancelled). Unset: frmPrompt, modal.
    std::function<std::string(const std::string& caption)> Prompt;
    // The window the prompt is centred over (none: where it opens).
    platform::forms::Form* MainForm = nullptr;
};

}  // namespace plot
