#include <gtest/gtest.h>

#include "panelkit/FACES.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/registry/registry.h"
#include "platform/vb/convert.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

namespace {

class ModuleTest : public formstest::FormsTest {
protected:
    template <class F>
    F entry(const char* name) {
        std::string error;
        auto* module = com::ModuleLoader::load(PANELKIT_MODULE, &error);
        EXPECT_NE(module, nullptr) << error;
        return module ? module->function<F>(name) : nullptr;
    }
    Late create(const char* progid) {
        com::Ptr<com::IDispatch> object;
        EXPECT_EQ(com::Runtime::create_by_progid(progid, nullptr, com::IID_IDispatch, object.put_void()), com::S_OK)
            << progid;
        return Late(std::move(object));
    }
};

}  // namespace

TEST_F(ModuleTest, RegistersCreatesEachControlByProgIdAndUnregisters) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const auto canUnload = entry<com::DllCanUnloadNowFunction>("DllCanUnloadNow");
    {
        const Late bar = create("panelkit.ObToolbar");
        const Late entry(bar.call("AddPushButton", {Variant::from_utf8("Open"), Variant::from_utf8("Std.Open"),
                                                    Variant::from_utf8("Open")}));
        EXPECT_EQ(vb::CLng(bar.get("buttonCount")), 1);
        EXPECT_EQ(vb::CStr(entry.get("Caption")), "Open");
        EXPECT_EQ(canUnload(), com::S_FALSE) << "objects live";

        const Late label = create("panelkit.ObLabel");
        EXPECT_EQ(vb::CStr(label.get("Caption")), "Label1");
        label.put("Caption", Variant::from_utf8("Ready"));
        label.put("BorderStyle", Variant(std::int32_t{3}));
        EXPECT_EQ(vb::CStr(label.get("Caption")), "Ready");
        EXPECT_EQ(vb::CLng(label.get("BorderStyle")), 3);
        EXPECT_EQ(vb::CStr(Late(label.get("Font")).get("Name")), vb::CStr(label.get("FontName")));

        const Late progress = create("panelkit.ObProgressBar");
        progress.put("Value", Variant(std::int16_t{150}));
        try {
            progress.get("Value");
            ADD_FAILURE() << "Value has no get";
        } catch (const com::ComError& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x80020003u);
        }
    }
    EXPECT_EQ(canUnload(), com::S_OK) << "every object has gone";

    ASSERT_EQ(entry<com::DllUnregisterServerFunction>("DllUnregisterServer")(), com::S_OK);
    for (const char* progid : {"panelkit.ObToolbar", "panelkit.ObLabel", "panelkit.ObProgressBar"}) {
        com::Ptr<com::IDispatch> object;
        EXPECT_NE(com::Runtime::create_by_progid(progid, nullptr, com::IID_IDispatch, object.put_void()), com::S_OK)
            << progid;
    }
    const std::string lib = panelkit::LIBID_panelkit.to_string();
    EXPECT_TRUE(platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, "TypeLib\\" + lib + "\\1.0"))
        << "the type library stays registered";
}
