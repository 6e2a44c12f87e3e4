// The library object as the program meets it: made by its program name from the registered
// layerpanel library, answering its interface by identifier and keeping the shell it is given.
#include <gtest/gtest.h>

#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"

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
};

class StyleEditorLibTest : public ::testing::Test {
protected:
    void SetUp() override {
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

}  // namespace
