// The constrainer: places the end point of a target dimension where it must lie so that the
// target and the one other dimension sharing that end take given lengths or bearings
// (bilateration), and moves the target's end object there as one undoable edit.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"

class clsDimension;
class clsDimensionList;

// The one constraint type there is.
inline constexpr std::int32_t CONSTRAINT_BILATERATION = 1;

// Bilateration results besides the number of solutions: none applies, no shared end, or the
// document refused the edit.
inline constexpr std::uint16_t BILATERATION_NOT_APPLICABLE = 65535;
// How far a candidate's direction may stray from a bearing and still lie on it, in radians.
inline constexpr double BILATERATION_BEARING_TOLERANCE = 0.005;

// What Solve is given, for the target and the other dimension in that order: two lengths,
// two bearings, a length and a bearing, a bearing and a length (Bilateration1 to 4).
inline constexpr std::int32_t BILATERATE_LENGTHS = 1;
inline constexpr std::int32_t BILATERATE_BEARINGS = 2;
inline constexpr std::int32_t BILATERATE_LENGTH_BEARING = 3;
inline constexpr std::int32_t BILATERATE_BEARING_LENGTH = 4;

class ORBEL_API clsConstrainer {
public:
    // Collects the dependents of the target from the current document and the constraints
    // that apply. The target gets a core reference for the constrainer's life.
    explicit clsConstrainer(clsDimension* target);
    virtual ~clsConstrainer();
    clsConstrainer(const clsConstrainer&) = delete;
    clsConstrainer& operator=(const clsConstrainer&) = delete;

    // The dimensions of the current document, the target aside, whose start or end point
    // equals the target's end point.
    void CollectDependents();
    // Bilateration applies when there is exactly one dependent and neither it nor the target
    // is a network dimension.
    void Update();
    void ReUpdate() {
        CollectDependents();
        Update();
    }
    // The target is held by a core reference, as the dependents are by their list: a
    // document that deletes it parks it while the constrainer has it.
    void SetTarget(clsDimension* target);
    clsDimension* GetTarget() const { return m_pTarget; }

    bool ApplicableConstraint(std::int32_t type) const;
    std::int32_t ConstraintCount() const { return m_pConstraints->GetCount(); }
    // The list of 32-bit constraint types; the constrainer keeps it.
    clsList* GetConstraints() const { return m_pConstraints.get(); }
    // Not owning its dimensions; the constrainer keeps the list.
    clsDimensionList* GetDependents() const { return m_pDependents.get(); }

    // Lengths in micro-units, bearings binary angles. Each answers the number of solutions
    // found (1 or 2) when the point moved, 0 when there is none, BILATERATION_NOT_APPLICABLE
    // when bilateration does not apply, the two dimensions share no end or the document
    // refused the edit. With cycle set and the point already on one of two solutions, it
    // goes to the other one.
    std::uint16_t Bilateration1(double targetLength, double otherLength, std::uint8_t cycle);
    std::uint16_t Bilateration2(BinaryAngle targetBearing, BinaryAngle otherBearing, std::uint8_t cycle);
    std::uint16_t Bilateration3(double targetLength, BinaryAngle otherBearing, std::uint8_t cycle);
    std::uint16_t Bilateration4(BinaryAngle targetBearing, double otherLength, std::uint8_t cycle);
    // The worker of the four modes; the values a mode does not use are 0.
    std::uint16_t Solve(double targetLength, double otherLength, BinaryAngle targetBearing, BinaryAngle otherBearing,
                        std::uint8_t cycle, std::int32_t mode);

    // NOTIFY_REDRAW: the target sends one redraw of the union of every dependent's and its own
    // bounds; NOTIFY_DIMENSION_CHANGED: each dependent, then the target, sends it with itself;
    // else nothing.
    void NotifyDependents(std::int32_t code);
    // Suspends (begin) or resumes the notifications of the dependents and the target; with
    // redraw, one redraw goes out before the begin and after the end.
    void BracketChange(bool begin, bool redraw);

    // The fixed ends: centre 0 the target's start, centre 1 the other's end away from the
    // shared point; reversed when the shared point is the other's start. False when the
    // target's end is neither end of the other.
    static bool FindFixedEnds(const clsDimension* target, const clsDimension* other, clsDPoint centres[2],
                              bool* reversed);
    // Keeps the candidates (up to count) that lie from the origin along the bearing, moved to
    // the front in order; their number.
    static std::int32_t KeepSolutionsOnBearing(BinaryAngle bearing, const clsDPoint& origin, clsDPoint candidates[2],
                                               std::int32_t count);

private:
    clsDimension* m_pTarget;
    std::unique_ptr<clsDimensionList> m_pDependents;  // not owning its dimensions
    std::unique_ptr<clsList> m_pConstraints;          // of 32-bit types
};

// Into [-pi, pi).
ORBEL_API double NormalizeRadiansSigned(double x);
