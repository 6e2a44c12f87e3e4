/*
 * Answers template tags with text: Translate turns the tag into UTF-8, TranslateTag picks the
 * answer, and the answer goes back as a new BSTR. Begin and End have nothing to prepare or
 * release.
 */
#include "plot/DefaultRodoDadier.h"

#include "platform/com/bstr.h"
#include "plot/frmPrompt.h"

namespace plot {

namespace com = platform::com;

namespace {

// Changes ASCII letters only, so the bytes of other UTF-8 characters and the length stay the same.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

com::InterfaceMap DefaultRodoDadier::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<DefaultRodoDadier, IMetaTextServer>(IID_IMetaTextServer)};
    return map;
}

HRESULT DefaultRodoDadier::SupportedTags(BSTR* tags) {
    if (!tags) return com::E_POINTER;
    *tags = com::bstr_from_utf8(kSupportedTags);
    return com::S_OK;
}

HRESULT DefaultRodoDadier::Begin() { return com::S_OK; }
HRESULT DefaultRodoDadier::End() { return com::S_OK; }

HRESULT DefaultRodoDadier::Translate(BSTR metaTag, BSTR* translation) {
    if (!translation) return com::E_POINTER;
    *translation = com::bstr_from_utf8(TranslateTag(com::bstr_to_utf8(metaTag)));
    return com::S_OK;
}

std::string DefaultRodoDadier::TranslateTag(const std::string& tag) {
    const std::string upper = Upper(tag);
    // The whole tag must match: "user" does, "User " with a trailing space does not.
    if (upper == "USER") return UserName;
    // "Input" alone or with its question after ": " ("Input: Surveyor").
    std::string head = upper.substr(0, upper.find(':'));
    while (!head.empty() && head.back() == ' ') head.pop_back();
    if (head == "INPUT") {
        // The question is cut from the original tag, not the uppercase copy, to keep its case:
        // "input: Surveyor" gives the caption "Input Surveyor".
        const std::size_t colon = tag.find(": ");
        const std::string caption = "Input " + (colon == std::string::npos ? std::string() : tag.substr(colon + 2));
        if (Prompt) return Prompt(caption);
        return frmPrompt::Ask(caption, MainForm);
    }
    return {};
}

}  // namespace plot
