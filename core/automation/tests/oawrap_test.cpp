#include <gtest/gtest.h>

#include "core/automation/OAWRAP.h"

TEST(ObjectWrapper, DetachedWrapperAnswersFail) {
    clsWrapperBase* wrapper = NewMapFeatureWrapper();
    wrapper->AddRef();
    auto* object = static_cast<clsObjectWrapper*>(wrapper);
    EXPECT_EQ(object->ObjectOrFail(nullptr), E_FAIL);
    EXPECT_EQ(wrapper->Release(), 0u);
}
