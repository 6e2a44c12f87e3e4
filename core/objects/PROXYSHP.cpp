/*
 * Picks the shapes a proxy stands for and keeps the named variables its rules are tested against.
 * ChooseShape runs the rules in order through Collect, which lists a plain shape and follows a
 * proxy by recursion; UpdateBounds takes the same path with conditions switched off. The depth
 * counter and the switch are shared by all proxies, so each raise needs its matching drop.
 * Conditions keep bare pointers to variables, so a rule must not be evaluated once the table
 * owning its variable is gone.
 */
#include "core/objects/PROXYSHP.h"

#include <cctype>
#include <cstring>

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"

namespace {

// Engine-wide proxy nesting depth and the switch under which every condition holds (UI
// thread only).
std::int32_t ProxyDepth = 0;
// A count, not a flag: anything above 0 is on, and each raise is undone by one decrement.
std::int32_t AllRulesSwitch = 0;

// Null reads as empty text. A text that is the start of another sorts first: "ab" against "abc"
// ends at 0 - 'c', below zero. The casts keep characters above 127 from reaching tolower as
// negative values, which it does not accept.
int CompareNoCase(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// The caller owns the copy and frees it with delete[]; null gives an empty text, never a null
// result.
char* CopyText(const char* text) {
    if (!text) text = "";
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

struct OpName {
    const char* name;
    std::int32_t code;
};
constexpr OpName OpNames[] = {{"=", SHAPE_OP_EQ}, {"<>", SHAPE_OP_NE}, {"<", SHAPE_OP_LT},  {">", SHAPE_OP_GT},
                              {"<=", SHAPE_OP_LE}, {">=", SHAPE_OP_GE}, {"IN", SHAPE_OP_IN}, {"OUT", SHAPE_OP_OUT}};

clsList* NewShapeList() { return new clsList(static_cast<std::int16_t>(sizeof(clsShape*)), nullptr); }

}  // namespace

std::int32_t OpCodeOf(const char* name) {
    for (const OpName& op : OpNames)
        if (CompareNoCase(op.name, name) == 0) return op.code;
    return SHAPE_OP_NONE;
}

const char* OpCodeName(std::int32_t code) {
    for (const OpName& op : OpNames)
        if (op.code == code) return op.name;
    return "(Bad OpCode)";
}

// ---- clsShapeRuleCondition ----

bool clsShapeRuleCondition::Evaluate() const {
    // Tested before the op's range, so a condition without a variable holds even when its op code
    // is bad.
    if (m_nOpCode == SHAPE_OP_NONE || !m_pVariable || m_pVariable->GetType() == CV_EMPTY) return true;
    if (m_nOpCode < SHAPE_OP_EQ || m_nOpCode > SHAPE_OP_OUT) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SHAPE", 740, CORE_ERROR, "Bad Shape Rule OpCode");
        return false;
    }
    // Each number type is widened to double, so a long 5 equals a limit of 5.0.
    double v = 0.0;
    switch (m_pVariable->GetType()) {
    case CV_DOUBLE: v = m_pVariable->Value.Double; break;
    case CV_LONG: v = m_pVariable->Value.Long; break;
    case CV_SHORT: v = m_pVariable->Value.Short; break;
    case CV_BYTE: v = m_pVariable->Value.Byte; break;
    default: return false;  // a text or other value is no number to compare
    }
    switch (m_nOpCode) {
    case SHAPE_OP_EQ: return v == m_dLow;
    case SHAPE_OP_NE: return v != m_dLow;
    case SHAPE_OP_LT: return v < m_dLow;
    case SHAPE_OP_GT: return v > m_dLow;
    case SHAPE_OP_LE: return v <= m_dLow;
    case SHAPE_OP_GE: return v >= m_dLow;
    // Both limits belong to the range: with 10 and 20, IN accepts 10 and 20 while OUT rejects them
    // and accepts 9.9 or 20.1.
    case SHAPE_OP_IN: return m_dLow <= v && v <= m_dHigh;
    default: return v < m_dLow || v > m_dHigh;
    }
}

// ---- clsProxyShape ----

clsProxyShape::clsProxyShape(const char* name)
    : clsShape(name), m_Rules(static_cast<std::int16_t>(sizeof(clsShapeRule)), nullptr) {}

// The base class knows nothing of the rules, so their references must be given back here.
clsProxyShape::~clsProxyShape() { RemoveAllRules(); }

std::int32_t clsProxyShape::AddRule(clsShape* shape, const clsShapeRuleCondition& condition) {
    if (!shape) return LIST_FAILED;
    clsShapeRule rule;
    rule.shape = shape;
    rule.condition = condition;
    // The reference follows the list's answer, so a failed add leaves the shape's count as it was.
    const std::int32_t result = m_Rules.Add(&rule);
    // A rule leading to its own proxy takes no reference: it would keep the proxy alive.
    if (result == 0 && shape != this) shape->CoreAddRef();
    return result;
}

std::int32_t clsProxyShape::RemoveRuleAt(std::int32_t index) {
    // The rule is copied out first because its shape is still needed after the entry is gone. The
    // entry goes before the release, so the list never holds a shape that the release destroyed.
    // The self test mirrors AddRule, which took no reference in that case.
    clsShapeRule rule;
    if (m_Rules.GetAt(index, &rule) != 0) return -1;
    m_Rules.RemoveAt(index);
    if (rule.shape != this) clsShape::ReleaseAndDestroy(rule.shape);
    return 0;
}

std::int32_t clsProxyShape::RemoveRuleByName(const char* name) {
    if (!name) return -1;
    for (std::int32_t i = 0; i < m_Rules.GetCount(); ++i) {
        clsShapeRule rule;
        if (m_Rules.GetAt(i, &rule) == 0 && rule.shape->GetNameRef() == name) return RemoveRuleAt(i);
    }
    return -1;
}

std::int32_t clsProxyShape::RemoveRuleByShape(const clsShape* shape) {
    for (std::int32_t i = 0; i < m_Rules.GetCount(); ++i) {
        clsShapeRule rule;
        if (m_Rules.GetAt(i, &rule) == 0 && rule.shape == shape) return RemoveRuleAt(i);
    }
    return -1;
}

void clsProxyShape::RemoveAllRules() {
    while (m_Rules.GetCount() > 0) RemoveRuleAt(m_Rules.GetCount() - 1);
}

clsList* clsProxyShape::Collect(const clsShapeRule& rule, clsList* list, bool nested) {
    if (!list)
        list = NewShapeList();
    else if (nested)
        list->RemoveAll();
    // Calls at depths 1 to 99 proceed and the 100th is refused. A proxy whose first rule leads to
    // itself therefore recurs 99 times, reports once, and each level takes its own step off the
    // count while returning null.
    if (++ProxyDepth >= PROXY_NESTING_LIMIT) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SHAPE", 763, CORE_ERROR, "Proxy shape nesting too deep, or circular reference");
        --ProxyDepth;
        return nullptr;
    }
    // The switch is looked at first, so while it is raised no variable is read.
    if (AllRulesSwitch > 0 || rule.condition.Evaluate()) {
        if (!rule.shape->IsKindOf(CLASSID_PROXY_SHAPE)) {
            // The list receives a bare pointer with no reference added, so it is good only while
            // something else, such as the rule, holds the shape.
            clsShape* shape = rule.shape;
            list->Add(&shape);
        } else {
            auto* proxy = static_cast<clsProxyShape*>(rule.shape);
            clsShapeRule first;
            if (proxy->m_Rules.GetAt(0, &first) == 0) {
                if (!Collect(first, list, true)) {
                    --ProxyDepth;
                    return nullptr;
                }
            }
        }
    }
    --ProxyDepth;
    return list;
}

clsList* clsProxyShape::ChooseShape(clsList* list) {
    if (list)
        list->RemoveAll();
    else
        list = NewShapeList();
    for (std::int32_t i = 0; i < m_Rules.GetCount(); ++i) {
        clsShapeRule rule;
        // The answer is not needed: the list is never null here, so Collect fills this same one,
        // and a rule that fails does not stop those after it.
        if (m_Rules.GetAt(i, &rule) == 0) Collect(rule, list, false);
    }
    return list;
}

void clsProxyShape::UpdateBounds() {
    // Must be raised before ChooseShape, so that the bounds do not depend on the variables'
    // present values.
    ++AllRulesSwitch;
    clsList* shapes = ChooseShape(nullptr);
    // Stays as constructed when the rules yield no shape, and that becomes the proxy's bounds.
    Rectangle bounds;
    for (std::int32_t i = 0; i < shapes->GetCount(); ++i) {
        clsShape* shape = nullptr;
        if (shapes->GetAt(i, &shape) == 0 && shape) bounds.Union(shape->GetBounds());
    }
    m_Bounds = bounds;
    --AllRulesSwitch;
    delete shapes;
}

// ---- clsShapeVariables ----

int clsShapeVariables::CompareEntries(const void* a, const void* b, std::intptr_t) {
    // The table passes addresses of entries; the owner takes no part in the order.
    const auto* ea = static_cast<const Entry*>(a);
    const auto* eb = static_cast<const Entry*>(b);
    return CompareNoCase(ea->variable->GetName(), eb->variable->GetName());
}

clsShapeVariables::clsShapeVariables() : m_Entries(static_cast<std::int16_t>(sizeof(Entry)), &CompareEntries) {}

clsShapeVariables::~clsShapeVariables() {
    for (std::int32_t i = 0; i < m_Entries.GetCount(); ++i) {
        const Entry entry = EntryAt(i);
        delete[] entry.owner;
        delete entry.variable;
    }
}

clsShapeVariables::Entry clsShapeVariables::EntryAt(std::int32_t index) const {
    // Both pointers stay null if the index is refused; the loops here ask only for indexes below
    // the count.
    Entry entry{nullptr, nullptr};
    m_Entries.GetAt(index, &entry);
    return entry;
}

std::int32_t clsShapeVariables::Add(const char* owner, clsNamedVariant* variable) {
    if (!variable) return LIST_FAILED;
    const Entry entry{CopyText(owner), variable};
    const std::int32_t result = m_Entries.Add(&entry);
    // Ownership passes even on failure: the variable is deleted here, so after a nonzero answer
    // the caller must not touch one it passed in.
    if (result != 0) {
        delete[] entry.owner;
        delete variable;
    }
    return result;
}

clsNamedVariant* clsShapeVariables::Find(const char* name) const {
    for (std::int32_t i = 0; i < m_Entries.GetCount(); ++i) {
        const Entry entry = EntryAt(i);
        if (CompareNoCase(entry.variable->GetName(), name) == 0) return entry.variable;
    }
    return nullptr;
}

clsVariant clsShapeVariables::Get(const char* name) const {
    const clsNamedVariant* variable = Find(name);
    if (!variable) return clsVariant(CV_NONE);
    // The cast copies the value part alone, leaving the name behind.
    return clsVariant(static_cast<const clsVariant&>(*variable));
}

bool clsShapeVariables::Set(const char* name, const clsVariant& value) {
    clsNamedVariant* variable = Find(name);
    if (!variable) return false;
    if (value.GetType() == CV_TEXT || value.GetType() == CV_TEXT2) {
        variable->SetString(value.GetText());
    } else {
        // Assigning through the base leaves the variable's name, the table's sort key, unchanged.
        // An empty value is not converted, and conditions on that variable then hold.
        static_cast<clsVariant&>(*variable) = value;
        if (variable->GetType() != CV_EMPTY) variable->ToDouble();
    }
    return variable->GetType() == CV_DOUBLE;
}

clsList* clsShapeVariables::VariablesOf(const char* owner) const {
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsNamedVariant*)), nullptr);
    for (std::int32_t i = 0; i < m_Entries.GetCount(); ++i) {
        const Entry entry = EntryAt(i);
        // Null and empty owners match each other, since Add stores a null owner as empty text.
        if (CompareNoCase(entry.owner, owner) == 0) list->Add(&entry.variable);
    }
    return list;
}

// ---- The document's variables ----

clsShapeVariables* GetCurrentDocShapeVariables() {
    // Without a current document the answer is null, so callers must test it before a lookup.
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetShapeVariables() : nullptr;
}
