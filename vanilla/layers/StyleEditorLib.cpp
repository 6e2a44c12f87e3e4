/*
 * Creates layer style editors, holds them by id and gives callers references to them.
 * NewStyleEditor puts an editor into editors_, where GetStyleEditor finds it until the editor
 * closes and calls Deregister. That call parks the register's reference in closed_, and the next
 * GetStyleEditor or NewStyleEditor with a non-null out pointer drops it.
 */
#include "vanilla/layers/StyleEditorLib.h"

#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "vanilla/layers/frmLayerStyles.h"

using namespace platform::com;

namespace {

// Only ASCII letters are folded: "Roads" matches "ROADS", but other UTF-8 bytes must be equal, so
// "é" and "É" differ.
bool SameId(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

StyleEditorLib::~StyleEditorLib() {
    // Each editor leaves the register as it closes; take them out first.
    std::vector<Ptr<LayerStyleEditor>> open;
    // The swap empties editors_, so a Deregister call made during the loop cannot erase from the
    // vector being walked; the local references keep the editors alive meanwhile.
    open.swap(editors_);
    for (const Ptr<LayerStyleEditor>& editor : open) {
        editor->Orphan();
        editor->UnloadWithoutApply();
    }
}

InterfaceMap StyleEditorLib::interface_map() {
    static const InterfaceEntry map[] = {own<StyleEditorLib, IStyleEditorLibrary>(IID_IStyleEditorLibrary),
                                         own<StyleEditorLib, IStyleEditorLibrary>(IID_IDispatch)};
    return map;
}

const MemberTable& StyleEditorLib::member_table() {
    static const MemberTable table({});
    return table;
}

HRESULT StyleEditorLib::Initialise(IOrbelShell* shell) {
    if (!shell) return E_POINTER;
    shell_ = Ptr<IOrbelShell>::retain_raw(shell);
    return S_OK;
}

LayerStyleEditor* StyleEditorLib::Find(const std::string& id) const {
    for (const Ptr<LayerStyleEditor>& editor : editors_)
        if (SameId(editor->EditorID(), id)) return editor.get();
    return nullptr;
}

HRESULT StyleEditorLib::GetStyleEditor(BSTR id, IStyleEditor** editor) {
    if (!editor) return E_POINTER;
    closed_.clear();
    LayerStyleEditor* found = Find(bstr_to_utf8(id));
    // Find lends a pointer without a reference, so one is added for the caller. A miss gives null
    // and still S_OK.
    if (found) found->AddRef();
    *editor = found;
    return S_OK;
}

HRESULT StyleEditorLib::NewStyleEditor(BSTR id, IStyleEditor** editor) {
    if (!editor) return E_POINTER;
    *editor = nullptr;
    closed_.clear();
    const std::string name = bstr_to_utf8(id);
    if (Find(name)) return raise_com_error(1234, "Style Editor with that ID already exists.", &CLSID_StyleEditorLib);
    Ptr<LayerStyleEditor> made = make_object<LayerStyleEditor>(*this, name);
    // The register holds its own reference beside the one detached to the caller, so the editor
    // outlives the caller's release.
    editors_.push_back(made);
    *editor = made.detach();
    return S_OK;
}

void StyleEditorLib::Deregister(LayerStyleEditor* editor) {
    for (auto it = editors_.begin(); it != editors_.end(); ++it)
        if (it->get() == editor) {
            // The register's reference may be the last, and the editor's window is still
            // unloading: it is let go at the library's next call.
            closed_.push_back(std::move(*it));
            editors_.erase(it);
            return;
        }
}
