// MapSolver: the stack-based numeric solver of the construction geometry published to
// clients. The document's CreateSolver hands these out, each over a solver of its own.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"

class clsSolver;

inline constexpr IID IID_IMapSolver{0xC389C669, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapSolver{0xC389C66A, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// In the published slot order. A solve's outcome is its answer and LastError, never the
// HRESULT; without a solver every member answers the invalid-object error.
struct IMapSolver : IDispatch {
    virtual HRESULT Clear() = 0;
    virtual HRESULT Push(double Argument) = 0;
    virtual HRESULT Pop(double* pVal) = 0;
    virtual HRESULT get_StackSize(std::int32_t* pVal) = 0;
    virtual HRESULT get_LastError(std::int32_t* pVal) = 0;
    virtual HRESULT SolveQuadratic(std::int16_t* pVal) = 0;
    virtual HRESULT SolveLengthBilateration(std::int16_t* pVal) = 0;
    virtual HRESULT SolveLengthTrilateration(std::int16_t* pVal) = 0;
    virtual HRESULT CalculateIncircle(std::int16_t* pVal) = 0;
};

// A new MapSolver over the solver, deleted with the object when owned; one reference for the
// caller. Null when none can be made (an owned solver is deleted then).
ORBEL_API IMapSolver* NewMapSolver(clsSolver* solver, bool owned);
