#include "core/automation/OASOLVER.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/objects/SOLVER.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace oasolver {
namespace {

class clsMapSolver final : public clsAutomationObject<clsMapSolver, IMapSolver, IID_IMapSolver, CLSID_MapSolver> {
public:
    static const com::MemberTable& member_table();

    ~clsMapSolver() override {
        if (m_bOwned) delete m_pSolver;
    }
    void Attach(clsSolver* solver, bool owned) {
        m_pSolver = solver;
        m_bOwned = owned;
    }

    // What a member not built yet answers: the invalid-object error without a solver.
    HRESULT Later() {
        clsMemberFrame frame;
        return m_pSolver ? com::E_NOTIMPL : InvalidObject();
    }

    HRESULT Clear() override { return Later(); }
    HRESULT Push(double) override { return Later(); }
    HRESULT Pop(double*) override { return Later(); }
    HRESULT get_StackSize(std::int32_t* pVal) override {
        clsMemberFrame frame;
        if (!pVal) return E_POINTER;
        if (!m_pSolver) return InvalidObject();
        *pVal = m_pSolver->StackSize();
        return S_OK;
    }
    HRESULT get_LastError(std::int32_t*) override { return Later(); }
    HRESULT SolveQuadratic(std::int16_t*) override { return Later(); }
    HRESULT SolveLengthBilateration(std::int16_t*) override { return Later(); }
    HRESULT SolveLengthTrilateration(std::int16_t*) override { return Later(); }
    HRESULT CalculateIncircle(std::int16_t*) override { return Later(); }

private:
    clsSolver* m_pSolver = nullptr;
    bool m_bOwned = false;
};

HRESULT Later(void* self, const com::Call&) { return static_cast<clsMapSolver*>(self)->Later(); }

using namespace oainvoke::params;
using namespace oainvoke::kinds;
using oainvoke::Gives;
using D = clsMapSolver;
constexpr com::ParamDesc kArgument[] = {{"Argument", com::VT_R8}};

constexpr com::Member kMembers[] = {
    {"Clear", AUTO, FUNC, {}, &Later},
    {"Push", AUTO, FUNC, kArgument, &Later},
    {"Pop", AUTO, FUNC, kRetDouble, &Later},
    {"StackSize", AUTO, GET, kRetLong, &Gives<&D::get_StackSize, com::VT_I4>},
    {"LastError", AUTO, GET, kRetLong, &Later},
    {"SolveQuadratic", AUTO, FUNC, kRetShort, &Later},
    {"SolveLengthBilateration", AUTO, FUNC, kRetShort, &Later},
    {"SolveLengthTrilateration", AUTO, FUNC, kRetShort, &Later},
    {"CalculateIncircle", AUTO, FUNC, kRetShort, &Later},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapSolverDesc{"IMapSolver", IID_IMapSolver, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapSolverFaces[] = {{&kIMapSolverDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document's CreateSolver hands these out.
const com::CoClassDesc kMapSolverClassDesc{"MapSolver", CLSID_MapSolver, false, kMapSolverFaces};
const clsOrbelCoreEntry kIMapSolverEntry(kIMapSolverDesc, &clsMapSolver::member_table);
const clsOrbelCoreEntry kMapSolverClassEntry(kMapSolverClassDesc);

const com::MemberTable& clsMapSolver::member_table() {
    static const com::MemberTable table(kMembers, &kIMapSolverDesc);
    return table;
}

}  // namespace
}  // namespace oasolver

IMapSolver* NewMapSolver(clsSolver* solver, bool owned) {
    IMapSolver* made = NewAutomationObject<oasolver::clsMapSolver>(
        [&](oasolver::clsMapSolver& object) { object.Attach(solver, owned); });
    if (!made && owned) delete solver;
    return made;
}
