#include "vanilla/editing/frmDimension.h"

#include <gtest/gtest.h>

#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

using DimensionForm = vanilla_testing::AppTest;

// Any automation object stands in for a dimension.
class DimensionProbe final : public platform::com::ObjectBase<DimensionProbe, platform::com::IDispatch> {
public:
    static platform::com::InterfaceMap interface_map() {
        static const platform::com::InterfaceEntry map[] = {
            platform::com::own<DimensionProbe, platform::com::IDispatch>(platform::com::IID_IDispatch)};
        return map;
    }
    platform::com::HRESULT GetTypeInfoCount(platform::com::UINT* count) override {
        *count = 0;
        return platform::com::S_OK;
    }
    platform::com::HRESULT GetTypeInfo(platform::com::UINT, platform::com::LCID, platform::com::ITypeInfo**) override {
        return platform::com::E_NOTIMPL;
    }
    platform::com::HRESULT GetIDsOfNames(platform::com::REFIID, platform::com::LPOLESTR*, platform::com::UINT,
                                         platform::com::LCID, platform::com::DISPID*) override {
        return platform::com::DISP_E_MEMBERNOTFOUND;
    }
    platform::com::HRESULT Invoke(platform::com::DISPID, platform::com::REFIID, platform::com::LCID,
                                  platform::com::WORD, platform::com::DISPPARAMS*, platform::com::VARIANT*,
                                  platform::com::EXCEPINFO*, platform::com::UINT*) override {
        return platform::com::DISP_E_MEMBERNOTFOUND;
    }
};

// The signal word counts whatever its case; other words change nothing; a new load starts
// the count again.
TEST_F(DimensionForm, RefreshInAnyCaseRenewsTheDisplay) {
    frmDimension& form = platform::forms::ThisModule().instance<frmDimension>();
    form.Load();
    for (const char* word : {"Refresh", "REFRESH", "refresh", "FreePending", "Refreshed"}) form.Signal().setText(word);
    EXPECT_EQ(form.Refreshes, 3);
    // Two undone measurements in a row refresh twice.
    form.Signal().setText("Refresh");
    form.Signal().setText("Refresh");
    EXPECT_EQ(form.Refreshes, 5);
    form.Unload();
    form.Load();
    EXPECT_EQ(form.Refreshes, 0);
}

// TARGET takes the feature the caller put in TargetFeature, whatever the word's case; an
// unload lets it go.
TEST_F(DimensionForm, TargetTakesTheCallersFeature) {
    frmDimension& form = platform::forms::ThisModule().instance<frmDimension>();
    form.Load();
    const auto probe = platform::com::make_object<DimensionProbe>();
    TREVAST_MODULE::TargetFeature = platform::com::Late(platform::com::Ptr<platform::com::IDispatch>::retain_raw(probe.get()));
    form.Signal().setText("target");
    TREVAST_MODULE::TargetFeature = {};
    EXPECT_TRUE(form.Feature);
    EXPECT_EQ(form.Signal().Text(), "");
    form.Unload();
    EXPECT_FALSE(form.Feature);
    form.Load();
    EXPECT_FALSE(form.Feature);
    form.Unload();
}

}  // namespace
