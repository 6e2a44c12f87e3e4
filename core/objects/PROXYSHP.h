// Proxy shapes, shape rules and shape variables. A proxy stands for other shapes: at drawing
// time its rules, tested against the document's shape variables (the view's "_SCALE" and
// whatever the application sets), choose the shapes a symbol is drawn with.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/objects/SHAPE.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/COREVAR.h"

// ---- Comparison op codes ----
inline constexpr std::int32_t SHAPE_OP_NONE = 0;
inline constexpr std::int32_t SHAPE_OP_EQ = 1;
inline constexpr std::int32_t SHAPE_OP_NE = 2;
inline constexpr std::int32_t SHAPE_OP_LT = 3;
inline constexpr std::int32_t SHAPE_OP_GT = 4;
inline constexpr std::int32_t SHAPE_OP_LE = 5;
inline constexpr std::int32_t SHAPE_OP_GE = 6;
inline constexpr std::int32_t SHAPE_OP_IN = 7;
inline constexpr std::int32_t SHAPE_OP_OUT = 8;

// Proxies chained deeper than this (or in a cycle) yield nothing for the rule.
inline constexpr std::int32_t PROXY_NESTING_LIMIT = 100;

// The code of an op name ("=", "<>", "<", ">", "<=", ">=", "IN", "OUT"), ignoring case; 0 for
// any other name.
ORBEL_API std::int32_t OpCodeOf(const char* name);
// The name of a code; "(Bad OpCode)" for 0 and any code outside the table.
ORBEL_API const char* OpCodeName(std::int32_t code);

// The variable tested (not owned; none for an unconditional rule), the op and its values.
class ORBEL_API clsShapeRuleCondition {
public:
    clsShapeRuleCondition() = default;
    clsShapeRuleCondition(clsNamedVariant* variable, std::int32_t opCode, double low, double high)
        : m_pVariable(variable), m_nOpCode(opCode), m_dLow(low), m_dHigh(high) {}
    clsShapeRuleCondition(clsNamedVariant* variable, std::int32_t opCode, double value)
        : clsShapeRuleCondition(variable, opCode, value, value) {}

    // True for op 0, no variable or an empty value; otherwise the op on the value's double
    // field. An op outside 1-8 is reported and false.
    bool Evaluate() const;

    clsNamedVariant* GetVariable() const { return m_pVariable; }
    std::int32_t GetOpCode() const { return m_nOpCode; }
    double GetLow() const { return m_dLow; }
    double GetHigh() const { return m_dHigh; }

private:
    clsNamedVariant* m_pVariable = nullptr;
    std::int32_t m_nOpCode = SHAPE_OP_NONE;
    double m_dLow = 0.0;
    double m_dHigh = 0.0;
};

// A rule: the shape it leads to and its condition. The proxy's rule list holds a core
// reference on each rule's shape.
struct ORBEL_API clsShapeRule {
    clsShape* shape = nullptr;
    clsShapeRuleCondition condition;
};

class ORBEL_API clsProxyShape : public clsShape {
public:
    explicit clsProxyShape(const char* name = "");
    // The rules' shapes released (deleted when no holder is left).
    ~clsProxyShape() override;

    std::int32_t GetClassID() const override { return CLASSID_PROXY_SHAPE; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == CLASSID_PROXY_SHAPE || classID == CLASSID_SHAPE;
    }

    // Appends a rule, taking a core reference on its shape; the list's answer.
    virtual std::int32_t AddRule(clsShape* shape, const clsShapeRuleCondition& condition);
    // The first rule whose shape's name is exactly that (case matters): 0, or -1 when none.
    virtual std::int32_t RemoveRuleByName(const char* name);
    // The first rule leading to the shape: 0, or -1 when none.
    virtual std::int32_t RemoveRuleByShape(const clsShape* shape);
    virtual void RemoveAllRules();

    // The shapes the rules choose now, in rule order, into the given list of clsShape*
    // (emptied first) or a new one (the caller owns it).
    clsList* ChooseShape(clsList* list);
    // The union of the bounds of every shape any rule could lead to.
    void UpdateBounds();

    std::int32_t GetRuleCount() const { return m_Rules.GetCount(); }
    // 0 with a copy of the rule, or -3.
    std::int32_t GetRule(std::int32_t index, clsShapeRule* out) const { return m_Rules.GetAt(index, out); }

private:
    static clsList* Collect(const clsShapeRule& rule, clsList* list, bool nested);
    std::int32_t RemoveRuleAt(std::int32_t index);

    clsList m_Rules;  // of clsShapeRule
};

// A document's shape variables: entries {owner name, variable}, both owned, in the order of
// the variables' names ignoring case; equal names are kept, a new one after its peers.
class ORBEL_API clsShapeVariables {
public:
    clsShapeVariables();
    ~clsShapeVariables();
    clsShapeVariables(const clsShapeVariables&) = delete;
    clsShapeVariables& operator=(const clsShapeVariables&) = delete;

    // Takes over the variable (made with new); the table's answer (0).
    std::int32_t Add(const char* owner, clsNamedVariant* variable);
    // The first variable of that name (ignoring case), or none.
    clsNamedVariant* Find(const char* name) const;
    // A copy of the value; type CV_NONE when there is no such variable.
    clsVariant Get(const char* name) const;
    void Get(clsVariant* out, const char* name) const { *out = Get(name); }
    // False and nothing changed when there is no such variable. Otherwise assigns the value
    // (a text is copied) and turns a long or short into a double; true when the stored
    // value is now a double.
    bool Set(const char* name, const clsVariant& value);
    // A new list of clsNamedVariant* (the caller owns the list, not the variables) of the
    // variables whose owner is that name, ignoring case.
    clsList* VariablesOf(const char* owner) const;
    std::int32_t GetCount() const { return m_Entries.GetCount(); }

private:
    struct Entry {
        char* owner;
        clsNamedVariant* variable;
    };
    static int CompareEntries(const void* a, const void* b, std::intptr_t context);
    Entry EntryAt(std::int32_t index) const;

    clsSortedTable m_Entries;  // of Entry
};

// The owner of the document's own variables and the scale variable the view sets.
inline constexpr const char* SHAPE_VARIABLE_SYSTEM = "SYSTEM";
inline constexpr const char* SHAPE_VARIABLE_SCALE = "_SCALE";

// The current document's shape variables, or none.
ORBEL_API clsShapeVariables* GetCurrentDocShapeVariables();
