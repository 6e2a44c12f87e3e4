/*
 * Puts a clsSolver, with its argument stack and its solves, behind an automation object. Each
 * interface member passes a small function to Use or Answer, which set up the member frame, check
 * that there is a solver and then run the function on it. All calls on one object work on the same
 * solver, so its holders share one stack. The solver is given once by NewMapSolver, together with
 * the word on who deletes it.
 */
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
        // A solver that is not owned is left alone here, so whoever does own it must keep it alive
        // as long as clients hold this object.
        if (m_bOwned) delete m_pSolver;
    }
    // Meant for one call on a new object: a solver attached earlier would be replaced without
    // being deleted.
    void Attach(clsSolver* solver, bool owned) {
        m_pSolver = solver;
        m_bOwned = owned;
    }

    HRESULT Clear() override {
        return Use([](clsSolver& solver) { solver.Clear(); });
    }
    HRESULT Push(double Argument) override {
        return Use([Argument](clsSolver& solver) { solver.Push(Argument); });
    }
    HRESULT Pop(double* pVal) override { return Answer(pVal, [](clsSolver& solver) { return solver.Pop(); }); }
    HRESULT get_StackSize(std::int32_t* pVal) override {
        return Answer(pVal, [](clsSolver& solver) { return solver.StackSize(); });
    }
    HRESULT get_LastError(std::int32_t* pVal) override {
        return Answer(pVal, [](clsSolver& solver) { return solver.LastError(); });
    }
    // The solves answer -1, 0, 1 or 2: a short holds them all.
    HRESULT SolveQuadratic(std::int16_t* pVal) override { return Solve(pVal, &clsSolver::SolveQuadratic); }
    HRESULT SolveLengthBilateration(std::int16_t* pVal) override {
        return Solve(pVal, &clsSolver::SolveLengthBilateration);
    }
    HRESULT SolveLengthTrilateration(std::int16_t* pVal) override {
        return Solve(pVal, &clsSolver::SolveLengthTrilateration);
    }
    HRESULT CalculateIncircle(std::int16_t* pVal) override { return Solve(pVal, &clsSolver::CalculateIncircle); }

private:
    // For members that answer nothing; the body is not run without a solver.
    template <class F>
    HRESULT Use(F&& body) {
        clsMemberFrame frame;
        if (!m_pSolver) return InvalidObject();
        body(*m_pSolver);
        return S_OK;
    }
    template <class T, class F>
    HRESULT Answer(T* pVal, F&& body) {
        clsMemberFrame frame;
        if (!m_pSolver) return InvalidObject();
        // Checked before the body runs, so a Pop with a null pointer takes nothing off the stack.
        if (!pVal) return E_POINTER;
        *pVal = body(*m_pSolver);
        return S_OK;
    }
    // Takes the solve as a member pointer so that the four solves share one path. The narrowing
    // keeps the sign: -1 stays -1.
    HRESULT Solve(std::int16_t* pVal, std::int32_t (clsSolver::*solve)()) {
        return Answer(pVal, [solve](clsSolver& solver) { return static_cast<std::int16_t>((solver.*solve)()); });
    }

    clsSolver* m_pSolver = nullptr;
    bool m_bOwned = false;
};

using namespace oainvoke::params;
using namespace oainvoke::kinds;
using oainvoke::Does;
using oainvoke::Gives;
using D = clsMapSolver;
constexpr com::ParamDesc kArgument[] = {{"Argument", com::VT_R8}};

// Each row's variant type must fit the method's pointer type: VT_I2 for the solves' shorts, VT_I4
// for the two properties and VT_R8 for the doubles.
constexpr com::Member kMembers[] = {
    {"Clear", AUTO, FUNC, {}, &Does<&D::Clear>},
    {"Push", AUTO, FUNC, kArgument, &Does<&D::Push, com::VT_R8>},
    {"Pop", AUTO, FUNC, kRetDouble, &Gives<&D::Pop, com::VT_R8>},
    {"StackSize", AUTO, GET, kRetLong, &Gives<&D::get_StackSize, com::VT_I4>},
    {"LastError", AUTO, GET, kRetLong, &Gives<&D::get_LastError, com::VT_I4>},
    {"SolveQuadratic", AUTO, FUNC, kRetShort, &Gives<&D::SolveQuadratic, com::VT_I2>},
    {"SolveLengthBilateration", AUTO, FUNC, kRetShort, &Gives<&D::SolveLengthBilateration, com::VT_I2>},
    {"SolveLengthTrilateration", AUTO, FUNC, kRetShort, &Gives<&D::SolveLengthTrilateration, com::VT_I2>},
    {"CalculateIncircle", AUTO, FUNC, kRetShort, &Gives<&D::CalculateIncircle, com::VT_I2>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapSolverDesc{"IMapSolver", IID_IMapSolver, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapSolverFaces[] = {{&kIMapSolverDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document's CreateSolver hands these out.
const com::CoClassDesc kMapSolverClassDesc{"MapSolver", CLSID_MapSolver, false, kMapSolverFaces};
// Placed after the description it refers to, as globals in a file are initialised in order.
const clsOrbelCoreEntry kIMapSolverEntry(kIMapSolverDesc, &clsMapSolver::member_table);
const clsOrbelCoreEntry kMapSolverClassEntry(kMapSolverClassDesc);

const com::MemberTable& clsMapSolver::member_table() {
    // Built on first use and shared by all solver objects.
    static const com::MemberTable table(kMembers, &kIMapSolverDesc);
    return table;
}

}  // namespace
}  // namespace oasolver

IMapSolver* NewMapSolver(clsSolver* solver, bool owned) {
    // The captures are by reference, which relies on the callback running inside this call.
    IMapSolver* made = NewAutomationObject<oasolver::clsMapSolver>(
        [&](oasolver::clsMapSolver& object) { object.Attach(solver, owned); });
    // With owned set, the solver passes to this function even on failure. No object exists to
    // delete it then, so it is deleted here and the caller must not touch it again.
    if (!made && owned) delete solver;
    return made;
}
