/*
 * Runs a fixed number of transforms as one, each result feeding the next member. AddMember fills
 * the slots from the front, and conversions start only once the last slot is filled, so their
 * loops need no null checks. A member belongs to the chain once AddMember accepts it and goes back
 * to the factory in the destructor. Calibration adjusts a single member, after both points have
 * been carried to it from the two ends.
 */
#include "modules/DATUMSHIFT/CHAIN.h"

#include <algorithm>
#include <exception>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/internal.h"

namespace datumshift {

// A negative count gives no slots; such a chain counts as complete and returns points unchanged.
clsChain::clsChain(std::int32_t memberCount)
    : m_pMembers(static_cast<std::size_t>(std::max<std::int32_t>(memberCount, 0)), nullptr),
      m_nMemberCount(std::max<std::int32_t>(memberCount, 0)) {}

clsChain::~clsChain() {
    for (clsCoordinateTransform* member : m_pMembers) clsTransformFactory::Instance().Destroy(member);
}

bool clsChain::AddMember(clsCoordinateTransform* member) {
    if (!member || m_nFillCount >= m_nMemberCount) return false;
    m_pMembers[static_cast<std::size_t>(m_nFillCount++)] = member;
    return true;
}

clsCoordinateTransform* clsChain::GetMember(std::int32_t index) const {
    // The bound is the slot count, not the fill count, so a slot not yet filled also answers null.
    return index >= 0 && index < m_nMemberCount ? m_pMembers[static_cast<std::size_t>(index)] : nullptr;
}

GridPoint clsChain::Forward(GridPoint p) {
    if (!Complete()) return {};
    for (clsCoordinateTransform* member : m_pMembers) p = member->Forward(p);
    return p;
}

GridPoint clsChain::Inverse(GridPoint p) {
    if (!Complete()) return {};
    for (auto member = m_pMembers.rbegin(); member != m_pMembers.rend(); ++member) p = (*member)->Inverse(p);
    return p;
}

bool clsChain::CanCalibrate() {
    if (!Complete()) return false;
    for (clsCoordinateTransform* member : m_pMembers)
        if (member->CanCalibrate()) return true;
    return false;
}

// Source goes forward through the members before k and target backward through those after it, so
// both points end up at the two sides of member k. With four members and k = 2, source passes 0
// and 1, and target is undone through 3.
bool clsChain::Calibrate(GridPoint source, GridPoint target) {
    bool usable = Complete();
    std::int32_t k = m_nMemberCount - 1;
    if (usable)
        while (k >= 0 && !m_pMembers[static_cast<std::size_t>(k)]->CanCalibrate()) --k;
    if (!usable || k < 0) {
        detail::Message("The Transform, " + m_name + ", cannot be calibrated.");
        return false;
    }
    for (std::int32_t i = 0; i < k; ++i) source = m_pMembers[static_cast<std::size_t>(i)]->Forward(source);
    for (std::int32_t i = m_nMemberCount - 1; i > k; --i) target = m_pMembers[static_cast<std::size_t>(i)]->Inverse(target);
    m_pMembers[static_cast<std::size_t>(k)]->Calibrate(source, target);
    return true;
}

bool clsChain::WriteBlock(const std::string& blockName) {
    if (!GetOutputFile()) return true;
    try {
        // The fitted members first, so that the chain's block refers to blocks already written.
        for (clsCoordinateTransform* member : m_pMembers)
            if (member && member->CanCalibrate()) member->WriteBlock(member->GetName());
        WriteOutput("BEGIN " + blockName + " TRANSFORM CHAIN\n");
        for (clsCoordinateTransform* member : m_pMembers)
            if (member) WriteOutput("    TRANSFORM = \"" + member->GetName() + "\"\n");
        WriteOutput("END\n\n");
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace datumshift
