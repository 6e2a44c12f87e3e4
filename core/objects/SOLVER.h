// The numeric solver behind the published solver interface: a stack machine for the small
// constructions of the editing tools. The caller pushes the inputs, runs a solve and pops the
// results; a solve that may be geometrically weak asks the host, through the current
// document, whether to accept it before it pushes anything.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"

// Last errors besides 0 (the last pop or solve succeeded).
inline constexpr std::int32_t SOLVER_STACK_EMPTY = 0x680001;   // a pop found the stack empty
inline constexpr std::int32_t SOLVER_TOO_FEW_INPUTS = 0x680002;  // a solve found too few inputs
inline constexpr std::int32_t SOLVER_HOST_REFUSED = -24;         // the host refused the solution

// Host query codes of the solves (the CheckID the host sees).
inline constexpr std::int32_t QUERY_SOLVER_BILATERATION = 14;
inline constexpr std::int32_t QUERY_SOLVER_TRILATERATION = 6;
inline constexpr std::int32_t QUERY_SOLVER_INCIRCLE = 2;

// A circle by centre and radius.
struct ORBEL_API clsCircle {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    clsCircle() = default;
    clsCircle(double cx, double cy, double r) : x(cx), y(cy), radius(r) {}
    // How many points the circles share (0 when apart, nested or the same centre; 1 when
    // they touch; else 2), stored in out.
    std::int32_t Intersect(const clsCircle& other, clsDPoint out[2]) const;
};

class ORBEL_API clsSolver {
public:
    clsSolver();

    // The stack and the last error as the published interface reaches them.
    void Clear() { m_Stack.RemoveAll(); }
    void Push(double value) { m_Stack.Push(&value); }
    std::int32_t StackSize() const { return m_Stack.GetCount(); }
    std::int32_t LastError() const { return m_nLastError; }

    // The top value (last error 0); 0.0 and SOLVER_STACK_EMPTY on an empty stack.
    double Pop();

    // Every solve pops all its inputs first; when they run out it answers -1 with
    // SOLVER_TOO_FEW_INPUTS and pushes nothing. A refused solution answers -1 with
    // SOLVER_HOST_REFUSED and pushes nothing. Otherwise the last error is 0.

    // a, b, c of a x^2 + b x + c = 0: (-b - sqrt D)/2a, then (-b + sqrt D)/2a when D > 0;
    // the answer is how many were pushed (0 when D < 0). The root of smaller magnitude comes
    // from the product of the two (c/a), so it keeps its digits beside a large one. With
    // a = 0 the linear equation: -c/b (1), or nothing (0) when b is 0 as well.
    std::int32_t SolveQuadratic();
    // x1, y1, r1, x2, y2, r2, then a reference point xr, yr: the circles' common points
    // (x, y each), the one nearer the reference last. 0, 1 or 2 points.
    std::int32_t SolveLengthBilateration();
    // Three circles, then a reference point: the centroid of the points nearest the
    // reference that the pairs of circles share (x, y). 1, or 0 when a pair does not meet.
    std::int32_t SolveLengthTrilateration();
    // Six points, three lines each through two consecutive points: the centre (x, y) and
    // radius of the circle the three lines touch. 1, or 0 when two lines are parallel or
    // all three meet in one point.
    std::int32_t CalculateIncircle();

private:
    // Pops n inputs into values (in push order); false, with SOLVER_TOO_FEW_INPUTS, when
    // the stack ran out (what it held is gone).
    bool PopInputs(double* values, std::int32_t n);
    // Puts the quality figure to the host; false, with SOLVER_HOST_REFUSED, when the host
    // left both answers clear.
    bool HostAccepts(std::int32_t code, double measured);

    clsStack m_Stack;
    std::int32_t m_nLastError = 0;
};
