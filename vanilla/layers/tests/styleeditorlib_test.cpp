// The library object as the program meets it: made by its program name from the registered
// layerpanel library, answering its interface by identifier and keeping the shell it is given;
// its register of style editors and an editor's window against its golden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/testing/golden.h"
#include "platform/window/application.h"

namespace {

namespace com = platform::com;

// A shell that counts its references, so that a test sees the library keep it.
class CountedShell final : public com::ObjectBase<CountedShell, com::DispatchImpl<CountedShell, IOrbelShell>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<CountedShell, IOrbelShell>(IID_IOrbelShell),
                                                  com::own<CountedShell, IOrbelShell>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static const com::MemberTable table({});
        return table;
    }
    // The library only keeps the shell here: every member refuses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define COUNTED_SHELL_MEMBER(cpp, params) \
    com::HRESULT cpp params override { return com::E_NOTIMPL; }
    IORBELSHELL_MEMBERS(COUNTED_SHELL_MEMBER)
#undef COUNTED_SHELL_MEMBER
#pragma GCC diagnostic pop
};

class StyleEditorLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The editors' windows need the application's loop.
        static int argc = 1;
        static char name[] = "vanilla_layers_tests";
        static char* argv[] = {name, nullptr};
        static const bool started = (platform::win::startGuiApplication(argc, argv), true);
        (void)started;
        std::string error;
        auto* library = com::ModuleLoader::load(LAYERPANEL_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    }
    static com::Ptr<com::IUnknown> Make() {
        com::CLSID clsid{};
        EXPECT_EQ(com::CLSIDFromProgID(u"ObLayerDialog.StyleEditorLib", &clsid), com::S_OK);
        com::Ptr<com::IUnknown> object;
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                        reinterpret_cast<void**>(object.put())),
                  com::S_OK);
        return object;
    }
};

TEST_F(StyleEditorLibTest, AnswersTheLibraryInterfaceAloneByIdentifier) {
    const com::Ptr<com::IUnknown> object = Make();
    ASSERT_TRUE(object);
    const struct {
        const char* name;
        const com::IID& iid;
        com::HRESULT answer;
    } cases[] = {{"IStyleEditorLibrary", IID_IStyleEditorLibrary, com::S_OK},
                 {"IDispatch", com::IID_IDispatch, com::S_OK},
                 {"IStyleEditor", IID_IStyleEditor, com::E_NOINTERFACE},
                 {"IStyleFilter", IID_IStyleFilter, com::E_NOINTERFACE},
                 {"IOrbelShell", IID_IOrbelShell, com::E_NOINTERFACE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* face = nullptr;
        EXPECT_EQ(object->QueryInterface(c.iid, &face), c.answer);
        EXPECT_EQ(face != nullptr, c.answer == com::S_OK);
        if (face) static_cast<com::IUnknown*>(face)->Release();
    }
}

// Initialise through the declared slot keeps the shell until the library goes; a second
// shell takes the first one's place.
TEST_F(StyleEditorLibTest, InitialiseKeepsTheShellForTheLibrarysLife) {
    const auto first = com::make_object<CountedShell>();
    const auto second = com::make_object<CountedShell>();
    {
        const auto library = com::Ptr<IStyleEditorLibrary>::query(Make().get(), IID_IStyleEditorLibrary);
        ASSERT_TRUE(library);
        EXPECT_EQ(library->Initialise(nullptr), com::E_POINTER);
        EXPECT_EQ(library->Initialise(first.get()), com::S_OK);
        EXPECT_EQ(first->ref_count(), 2u);
        EXPECT_EQ(library->Initialise(second.get()), com::S_OK);
        EXPECT_EQ(first->ref_count(), 1u) << "the earlier shell is let go";
        EXPECT_EQ(second->ref_count(), 2u);
    }
    EXPECT_EQ(second->ref_count(), 1u) << "the shell goes with the library";
}

// The register of editors: none before one is made, one per id whatever its case, a second
// refused with the library's words; an editor's window shows and closes through Visible, and
// a closed editor leaves the register. The library's release closes the editors left.
TEST_F(StyleEditorLibTest, TheLibraryKeepsOneEditorPerIdUntilItCloses) {
    auto library = com::Ptr<IStyleEditorLibrary>::query(Make().get(), IID_IStyleEditorLibrary);
    ASSERT_TRUE(library);
    const com::BStr id(u"BYLAYER"), lower(u"bylayer"), theme(u"Rivers");
    com::Ptr<IStyleEditor> editor;
    ASSERT_EQ(library->GetStyleEditor(id.get(), editor.put()), com::S_OK);
    EXPECT_FALSE(editor) << "none yet, and no error";
    ASSERT_EQ(library->NewStyleEditor(id.get(), editor.put()), com::S_OK);
    ASSERT_TRUE(editor);
    com::Ptr<IStyleEditor> found, refused;
    ASSERT_EQ(library->GetStyleEditor(lower.get(), found.put()), com::S_OK);
    EXPECT_EQ(found.get(), editor.get());
    EXPECT_EQ(library->NewStyleEditor(lower.get(), refused.put()), com::make_hresult(0x80040000u | 1234u));
    const com::Ptr<com::IErrorInfo> info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(com::read_error_info(info.get()).description, "Style Editor with that ID already exists.");
    EXPECT_FALSE(refused);

    com::VARIANT_BOOL visible = com::VARIANT_TRUE;
    ASSERT_EQ(editor->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_FALSE) << "made, not shown";
    ASSERT_EQ(editor->put_Visible(com::VARIANT_FALSE), com::S_OK);
    ASSERT_EQ(library->GetStyleEditor(id.get(), found.put()), com::S_OK);
    EXPECT_TRUE(found) << "hiding a hidden editor does nothing";
    ASSERT_EQ(editor->putref_StyleFilter(nullptr), com::S_OK);
    ASSERT_EQ(editor->put_Visible(com::VARIANT_TRUE), com::S_OK);
    ASSERT_EQ(editor->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_TRUE);
    // The window is the library's own: found among the application's windows by its caption.
    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Layer Control") shown = top;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(shown), "layer_control_shown"));
    ASSERT_EQ(editor->put_Visible(com::VARIANT_FALSE), com::S_OK);
    ASSERT_EQ(editor->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_FALSE);
    ASSERT_EQ(library->GetStyleEditor(id.get(), found.put()), com::S_OK);
    EXPECT_FALSE(found) << "a closed editor leaves the register";

    // Another id's editor, shown; the library's release closes it.
    com::Ptr<IStyleEditor> rivers;
    ASSERT_EQ(library->NewStyleEditor(theme.get(), rivers.put()), com::S_OK);
    ASSERT_EQ(rivers->put_Visible(com::VARIANT_TRUE), com::S_OK);
    library.reset();
    ASSERT_EQ(rivers->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_FALSE);
    EXPECT_EQ(rivers->put_Visible(com::VARIANT_TRUE), com::S_OK) << "an editor the library left still answers";
    ASSERT_EQ(rivers->put_Visible(com::VARIANT_FALSE), com::S_OK);
}

// The user's close of an editor's window ends the editor also when the library's register
// holds its last reference: it leaves the register, and nothing is freed under the unloading
// window.
TEST_F(StyleEditorLibTest, TheUsersCloseEndsAnEditorOnlyTheLibraryHolds) {
    const auto library = com::Ptr<IStyleEditorLibrary>::query(Make().get(), IID_IStyleEditorLibrary);
    ASSERT_TRUE(library);
    const com::BStr id(u"BYLAYER");
    {
        com::Ptr<IStyleEditor> editor;
        ASSERT_EQ(library->NewStyleEditor(id.get(), editor.put()), com::S_OK);
        ASSERT_EQ(editor->put_Visible(com::VARIANT_TRUE), com::S_OK);
    }
    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Layer Control") shown = top;
    ASSERT_NE(shown, nullptr);
    shown->close();
    com::Ptr<IStyleEditor> found;
    ASSERT_EQ(library->GetStyleEditor(id.get(), found.put()), com::S_OK);
    EXPECT_FALSE(found);
    ASSERT_EQ(library->NewStyleEditor(id.get(), found.put()), com::S_OK) << "the id is free again";
}

}  // namespace
