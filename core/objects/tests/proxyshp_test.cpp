/*
 * Checks how a proxy shape picks the shapes it stands for, by rules that compare shape variables
 * with bounds. A variable's value flows into a condition, a condition that holds lets its rule add
 * a shape, and the names of the gathered shapes are compared with the expected ones. The fixture
 * shares the document's variable table and its scale variable, so a test changes the scale and
 * asks the same proxy again. Expected error prompts are scripted before the call that raises them.
 * Reference counts and destruction are checked too, because rules hold the shapes they lead to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/POLYLINE.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// The names of the shapes the proxy chooses now.
std::vector<std::string> Chosen(clsProxyShape& proxy) {
    // Without a list to fill, ChooseShape returns a new one, which the caller deletes. Deleting it
    // leaves the shapes alone, so the same proxy can be asked again.
    clsList* list = proxy.ChooseShape(nullptr);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsShape* shape = nullptr;
        list->GetAt(i, &shape);
        names.push_back(shape->GetNameRef());
    }
    delete list;
    return names;
}

using Names = std::vector<std::string>;

// The new shape starts without a reference; the dictionary or rule it is given to takes the first.
clsVectorShape* ShapeWithLine(const char* name, const clsDPoint& a, const clsDPoint& b) {
    auto* shape = new clsVectorShape(name);
    shape->AddElement(NewLine({a, b}, false, 1));
    return shape;
}

}  // namespace

TEST(ShapeRuleOps, NamesAndCodes) {
    const char* names[] = {"=", "<>", "<", ">", "<=", ">=", "IN", "OUT"};
    // Codes start at 1 while the array starts at 0, so code 7 is names[6], "IN". Code 0 is left
    // for names that are no operator.
    for (std::int32_t code = 1; code <= 8; ++code) {
        EXPECT_EQ(OpCodeOf(names[code - 1]), code);
        EXPECT_STREQ(OpCodeName(code), names[code - 1]);
    }
    EXPECT_EQ(OpCodeOf("in"), SHAPE_OP_IN);
    EXPECT_EQ(OpCodeOf("Out"), SHAPE_OP_OUT);
    EXPECT_EQ(OpCodeOf("=="), 0);
    EXPECT_EQ(OpCodeOf("(None)"), 0);
    EXPECT_STREQ(OpCodeName(0), "(Bad OpCode)");
    EXPECT_STREQ(OpCodeName(9), "(Bad OpCode)");
}

TEST(ShapeRuleCondition, EvaluatesEachOp) {
    clsNamedVariant variable("v", MakeDoubleVariant(0));
    struct Case {
        std::int32_t op;
        double low, high, value;
        bool holds;
    } cases[] = {
        {SHAPE_OP_EQ, 5, 5, 5, true},       {SHAPE_OP_EQ, 5, 5, 5.5, false},   {SHAPE_OP_NE, 5, 5, 5.5, true},
        {SHAPE_OP_NE, 5, 5, 5, false},      {SHAPE_OP_LT, 5, 5, 4, true},      {SHAPE_OP_LT, 5, 5, 5, false},
        {SHAPE_OP_GT, 5, 5, 6, true},       {SHAPE_OP_GT, 5, 5, 5, false},     {SHAPE_OP_LE, 5, 5, 5, true},
        {SHAPE_OP_LE, 5, 5, 5.01, false},   {SHAPE_OP_GE, 5, 5, 5, true},      {SHAPE_OP_GE, 5, 5, 4.99, false},
        {SHAPE_OP_IN, 5, 10, 5, true},      {SHAPE_OP_IN, 5, 10, 7.5, true},   {SHAPE_OP_IN, 5, 10, 10, true},
        {SHAPE_OP_IN, 5, 10, 10.01, false}, {SHAPE_OP_IN, 5, 10, 4.99, false}, {SHAPE_OP_OUT, 5, 10, 4.99, true},
        {SHAPE_OP_OUT, 5, 10, 10.01, true}, {SHAPE_OP_OUT, 5, 10, 5, false},   {SHAPE_OP_OUT, 5, 10, 10, false},
    };
    // Both ends belong to the range: 10 against 5..10 holds for IN and fails for OUT, while 10.01
    // does the reverse.
    for (const Case& c : cases) {
        variable.Value.Double = c.value;
        EXPECT_EQ(clsShapeRuleCondition(&variable, c.op, c.low, c.high).Evaluate(), c.holds)
            << OpCodeName(c.op) << " " << c.low << ".." << c.high << " on " << c.value;
    }

    // Always true: no op, no variable, an empty value.
    EXPECT_TRUE(clsShapeRuleCondition(&variable, SHAPE_OP_NONE, 100).Evaluate());
    EXPECT_TRUE(clsShapeRuleCondition(nullptr, SHAPE_OP_LT, 100).Evaluate());
    clsNamedVariant empty("e", clsVariant());
    // Were an empty value read as 0, 0 < -100 would fail; the true result shows that the
    // comparison is skipped.
    EXPECT_TRUE(clsShapeRuleCondition(&empty, SHAPE_OP_LT, -100).Evaluate());

    // A whole number compares as its value; a text is no number and never holds.
    clsNamedVariant whole("w", MakeLongVariant(7));
    EXPECT_TRUE(clsShapeRuleCondition(&whole, SHAPE_OP_IN, 5, 10).Evaluate());
    clsNamedVariant text("t", MakeOwnedTextVariant("7"));
    EXPECT_FALSE(clsShapeRuleCondition(&text, SHAPE_OP_IN, 5, 10).Evaluate());
    // OUT is not simply the negation of IN: for a text both are false.
    EXPECT_FALSE(clsShapeRuleCondition(&text, SHAPE_OP_OUT, 5, 10).Evaluate());

    scriptedPrompter().expect(1, "Bad Shape Rule OpCode");
    // 9 is one past the last operator. An unknown code prompts and fails, unlike SHAPE_OP_NONE,
    // which holds.
    EXPECT_FALSE(clsShapeRuleCondition(&variable, 9, 0).Evaluate());
}

class ProxyShapes : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_pVariables = m_pDoc->GetShapeVariables();
        // Conditions keep this pointer, so Set has to change the variable in place for them to see
        // a new scale. The lookup ignores case: SetScale reaches the same variable as "_SCALE".
        m_pScale = m_pVariables->Find("_scale");
        ASSERT_NE(m_pScale, nullptr);
    }
    void SetScale(std::int32_t scale) { EXPECT_TRUE(m_pVariables->Set("_SCALE", MakeLongVariant(scale))); }

    clsShapeVariables* m_pVariables = nullptr;
    clsNamedVariant* m_pScale = nullptr;
};

TEST_F(ProxyShapes, RulesPickShapesByTheScale) {
    clsShapeDictionary* dictionary = m_pDoc->GetShapeDictionary();
    clsShape* detailed = ShapeWithLine("Detailed", P(0, 0), P(10, 10));
    clsShape* simple = ShapeWithLine("Simple", P(-5, 0), P(0, 2));
    dictionary->Add(detailed);
    dictionary->Add(simple);
    auto* proxy = new clsProxyShape("Tree");
    dictionary->Add(proxy);
    EXPECT_EQ(proxy->AddRule(detailed, clsShapeRuleCondition(m_pScale, OpCodeOf("<"), 2500)), 0);
    EXPECT_EQ(proxy->AddRule(simple, clsShapeRuleCondition()), 0);
    EXPECT_EQ(detailed->GetCoreRefCount(), 2);  // the dictionary and the rule

    EXPECT_EQ(Chosen(*proxy), (Names{"Detailed", "Simple"}));  // "_SCALE" still empty
    // 1000 < 2500 holds, so both rules add their shape; at 5000 the first fails and only the
    // unconditional one is left.
    SetScale(1000);
    EXPECT_EQ(m_pScale->GetType(), CV_DOUBLE);
    EXPECT_EQ(Chosen(*proxy), (Names{"Detailed", "Simple"}));
    SetScale(5000);
    EXPECT_EQ(Chosen(*proxy), (Names{"Simple"}));

    // A given list is emptied first.
    clsList list(static_cast<std::int16_t>(sizeof(clsShape*)), nullptr);
    list.Add(&detailed);
    // The list already holds one shape and the rules choose one more, so a count of 1 rather than
    // 2 proves the emptying.
    EXPECT_EQ(proxy->ChooseShape(&list), &list);
    EXPECT_EQ(list.GetCount(), 1);

    // The bounds cover every shape a rule could lead to, whatever the variables say now.
    proxy->UpdateBounds();
    // Detailed spans 0 to 10 across and Simple -5 to 0, together 15 wide from -5, or 15000 from
    // -5000 in the units of the bounds. Simple alone, the choice at scale 5000, would be 5000
    // wide.
    ExpectBounds(proxy->GetBounds(), -5000, 0, 15000, 10000);
    EXPECT_EQ(Chosen(*proxy), (Names{"Simple"}));  // the all-rules switch is down again
}

TEST_F(ProxyShapes, ARuleLeadingToAProxyTakesThatProxysFirstRule) {
    auto* inner = new clsProxyShape("Inner");
    inner->AddRule(new clsVectorShape("B"), clsShapeRuleCondition());
    inner->AddRule(new clsVectorShape("C"), clsShapeRuleCondition());  // never reached through another proxy
    auto* outer = new clsProxyShape("Outer");
    outer->AddRule(new clsVectorShape("A"), clsShapeRuleCondition());
    outer->AddRule(inner, clsShapeRuleCondition());
    // The first rule gathers A, then the second leads to Inner, whose B takes the place of A.
    EXPECT_EQ(Chosen(*outer), (Names{"B"}));  // what was gathered so far is replaced
    EXPECT_EQ(Chosen(*inner), (Names{"B", "C"}));

    // A proxy without rules adds nothing.
    auto* front = new clsProxyShape("Front");
    front->AddRule(new clsProxyShape("Empty"), clsShapeRuleCondition());
    EXPECT_EQ(Chosen(*front), Names{});
    // Shapes that only rules held go with their proxies.
    delete front;
    delete outer;
}

TEST_F(ProxyShapes, ACycleIsReportedOnEveryEvaluationAndYieldsNothing) {
    auto* self = new clsProxyShape("Self");
    auto* leaf = new clsVectorShape("Leaf");
    self->AddRule(self, clsShapeRuleCondition());
    self->AddRule(leaf, clsShapeRuleCondition());
    EXPECT_EQ(self->GetCoreRefCount(), 0);  // its own rule holds no reference on it
    // The second round shows that the first left no nesting state behind: it prompts again and
    // still reaches Leaf, so the circular rule does not stop the rules after it.
    for (int round = 0; round < 2; ++round) {
        scriptedPrompter().expect(1, "Proxy shape nesting too deep, or circular reference");
        EXPECT_EQ(Chosen(*self), (Names{"Leaf"}));
        EXPECT_EQ(scriptedPrompter().pending(), 0u);
    }
    // The switch raised by UpdateBounds does not let the cycle through either.
    scriptedPrompter().expect(1, "Proxy shape nesting too deep");
    self->UpdateBounds();
    delete self;  // and with it the leaf, which only its rule held
}

TEST_F(ProxyShapes, RulesAreRemovedByExactNameOrByShape) {
    bool gone = false;
    // Reports its own destruction through the flag, which is declared before the proxy and so
    // outlives it.
    struct Watched : clsVectorShape {
        explicit Watched(bool* flag) : clsVectorShape("Tree"), m_pGone(flag) {}
        ~Watched() override { *m_pGone = true; }
        bool* m_pGone;
    };
    auto* tree = new Watched(&gone);
    auto* bush = new clsVectorShape("Bush");
    // Without this reference, removing the last rule on the bush would destroy it before its count
    // is read below.
    bush->CoreAddRef();  // held elsewhere as well
    clsProxyShape proxy("P");
    proxy.AddRule(tree, clsShapeRuleCondition());
    proxy.AddRule(bush, clsShapeRuleCondition());
    proxy.AddRule(bush, clsShapeRuleCondition(m_pScale, SHAPE_OP_GT, 1));
    // Rule names are matched with case, unlike the names of variables and operators.
    EXPECT_EQ(proxy.RemoveRuleByName("tree"), -1);
    EXPECT_EQ(proxy.RemoveRuleByName("Tree"), 0);
    EXPECT_TRUE(gone);  // its only holder was the rule
    EXPECT_EQ(proxy.RemoveRuleByName("Tree"), -1);

    // Two rules lead to the bush and one call removes just the first, leaving the one with the GT
    // condition.
    EXPECT_EQ(proxy.RemoveRuleByShape(bush), 0);
    EXPECT_EQ(proxy.GetRuleCount(), 1);
    clsShapeRule rule;
    ASSERT_EQ(proxy.GetRule(0, &rule), 0);
    EXPECT_EQ(rule.condition.GetOpCode(), SHAPE_OP_GT);
    EXPECT_EQ(proxy.RemoveRuleByShape(&proxy), -1);
    proxy.RemoveAllRules();
    // The count is down to the test's own reference although the copy in "rule" is still in scope,
    // so that copy holds none.
    EXPECT_EQ(bush->GetCoreRefCount(), 1);
    clsShape::ReleaseAndDestroy(bush);
}

// ---- Shape variables ----

TEST_F(ProxyShapes, TheDocumentOwnsTheScaleVariable) {
    EXPECT_EQ(GetCurrentDocShapeVariables(), m_pVariables);
    EXPECT_EQ(m_pDoc->GetShapeVariables(), m_pVariables);
    EXPECT_EQ(m_pVariables->GetCount(), 1);
    EXPECT_EQ(m_pScale->GetType(), CV_EMPTY);
    clsList* system = m_pVariables->VariablesOf("system");
    ASSERT_EQ(system->GetCount(), 1);
    clsNamedVariant* first = nullptr;
    system->GetAt(0, &first);
    EXPECT_EQ(first, m_pScale);
    delete system;
}

TEST(ShapeVariables, GetSetFindAndOwners) {
    clsShapeVariables variables;
    // CV_NONE means no such variable, as against CV_EMPTY for one without a value. Set does not
    // create a missing variable.
    EXPECT_EQ(variables.Get("Width").GetType(), CV_NONE);
    EXPECT_FALSE(variables.Set("Width", MakeDoubleVariant(2)));
    EXPECT_EQ(variables.GetCount(), 0);

    variables.Add("Symbols", new clsNamedVariant("Width", MakeShortVariant(3)));
    variables.Add("Other", new clsNamedVariant("height", MakeDoubleVariant(1)));
    variables.Add("SYMBOLS", new clsNamedVariant("WIDTH", MakeDoubleVariant(9)));
    // Equal names are kept; the first added answers.
    EXPECT_EQ(variables.GetCount(), 3);
    EXPECT_EQ(variables.Find("width")->GetType(), CV_SHORT);

    // Numbers are stored as doubles whatever type the variable had: the short 3 becomes 12.0 from
    // a long 12.
    EXPECT_TRUE(variables.Set("Width", MakeLongVariant(12)));
    const clsVariant value = variables.Get("WIDTH");
    EXPECT_EQ(value.GetType(), CV_DOUBLE);
    EXPECT_EQ(value.Value.Double, 12.0);

    // An empty value stays empty; a text is kept as a copy of its own.
    EXPECT_FALSE(variables.Set("height", clsVariant()));
    EXPECT_EQ(variables.Get("height").GetType(), CV_EMPTY);
    {
        std::string text = "wide";
        EXPECT_FALSE(variables.Set("height", MakeTextVariant(text.c_str())));
        text = "gone";
    }
    EXPECT_STREQ(variables.Get("height").GetText(), "wide");

    clsList* mine = variables.VariablesOf("symbols");
    // Owners match without regard to case, and both variables named Width are listed although Find
    // reaches only the first.
    EXPECT_EQ(mine->GetCount(), 2);
    delete mine;
    clsList* none = variables.VariablesOf("Nobody");
    EXPECT_EQ(none->GetCount(), 0);
    delete none;
}

TEST(ShapeVariablesAbsent, NoneWithoutACurrentDocument) {
    // SetDoc hands back the document it replaces, which is put back at the end because the
    // application object is shared with other tests.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(GetCurrentDocShapeVariables(), nullptr);
    GetCoreApp()->SetDoc(previous);
}
