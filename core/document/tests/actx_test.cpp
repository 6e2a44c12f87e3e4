#include "core/document/ACTX.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/document/COREDOC.h"
#include "core/objects/FEATURE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREAPP.h"

TEST(QueryContext, CompareDataSourcesPutsTheHigherPriorityFirst) {
    clsDatasource high, low, same;
    high.SetRenderMetrics(0, 0, 0, 200);
    low.SetRenderMetrics(0, 0, 0, -5);
    same.SetRenderMetrics(0, 0, 0, 200);
    struct Case {
        const clsDatasource* first;
        const clsDatasource* second;
        std::int32_t expected;
    };
    const Case cases[] = {
        {&high, &low, -1}, {&low, &high, 1}, {&high, &same, 0},
        {&low, nullptr, -1}, {nullptr, &low, 1}, {nullptr, nullptr, 0},
    };
    clsQueryContext context;
    for (std::int16_t order : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-1}}) {
        context.SetOrder(order);
        for (const Case& c : cases)
            EXPECT_EQ(context.CompareDataSources(c.first, c.second), order == -1 ? -c.expected : c.expected)
                << "order " << order << ", case " << (&c - cases);
    }
}

TEST(QueryContext, DataSourceAndPropertyVerdictsFollowTheFilters) {
    clsQueryContext context;
    clsDatasource source;
    source.SetRenderMetrics(1000, 50000, 0, 128);
    EXPECT_EQ(context.TestDatasource(nullptr), qryMatch);
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    context.SetScale(100000);  // outside, but no scale filter asked
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    context.SetScaleFilter(1);
    EXPECT_EQ(context.TestDatasource(&source), qryNoMatch);
    context.SetScale(50000);  // the limits belong to the range
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    source.SetVisible(false);
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    context.SetVisibleFilter(1);
    EXPECT_EQ(context.TestDatasource(&source), qryNoMatch);

    // The display property's own flags and scale range.
    clsFeature feature(1);
    const std::int32_t ids[] = {2};
    feature.GetPropertyRef()->SetSize(1, ids);
    clsProperty* property = feature.GetProperties(2, 4);
    ASSERT_NE(property, nullptr);
    clsQueryContext pick;
    pick.SetHitableFilter(1);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryMatch);
    property->SetHitable(false);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryNoMatch);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 5), qryOtherSequence);  // the sequence comes first
    property->SetHitable(true);
    property->SetMaxScale(10000);
    pick.SetScale(2000000);
    pick.SetScaleFilter(1);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryNoMatch);
    pick.SetScaleFilter(0);  // wants what lies outside its range
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryMatch);
    property->SetSequence(ANY_SEQUENCE);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 9), qryMatch);
}

TEST(QueryContext, ScaleSetsTheCurrentDocumentsScaleVariable) {
    clsQueryContext context;
    context.SetScale(5000);  // no current document: only the context keeps it
    EXPECT_EQ(context.GetScale(), 5000);

    clsCoreDoc doc;
    GetCoreApp()->SetDoc(&doc);
    clsShapeVariables* variables = doc.GetShapeVariables();
    context.SetScale(25000);
    clsVariant scale = variables->Get(SHAPE_VARIABLE_SCALE);
    ASSERT_EQ(scale.GetType(), CV_DOUBLE);
    EXPECT_EQ(scale.Value.Double, 25000.0);
    context.SetScale(-1);  // no scale: the variable is emptied
    EXPECT_EQ(variables->Get(SHAPE_VARIABLE_SCALE).GetType(), CV_EMPTY);
    EXPECT_EQ(context.GetScale(), -1);
    GetCoreApp()->SetDoc(nullptr);
}
