#include "vanilla/services/STDFMT_MODULE.h"

#include <gtest/gtest.h>

#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

using platform::com::Variant;
using STDFMT_MODULE::StdFmtMsg;

TEST(StdFmtMsg, WithoutATranslatorFillsTheEnglishTemplate) {
    TREVAST_MODULE::AppTranslator.reset();
    EXPECT_EQ(StdFmtMsg("Unknown Configuration Set '^1'", {Variant::from_utf8("Survey")}),
              "Unknown Configuration Set 'Survey'");
}

}  // namespace
