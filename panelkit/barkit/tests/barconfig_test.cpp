// Configuration access and the bar property string.
#include "panelkit/barkit/BARCONFIG.h"

#include <gtest/gtest.h>

namespace barkit {
namespace {

TEST(BarProperty, KeyMatchesOnlyAtAnItemStart) {
    EXPECT_EQ(GetBarProperty("Name=A;XState=1;State=2", "State"), "2");
}

}  // namespace
}  // namespace barkit
