// A chain of transforms used as one: members forward in order, inverse in reverse order,
// calibrated through the calibratable member nearest the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

class clsChain : public clsCoordinateTransform {
public:
    // A chain of memberCount empty slots; its members go back to the factory with it.
    explicit clsChain(std::int32_t memberCount);
    ~clsChain() override;
    clsChain(const clsChain&) = delete;
    clsChain& operator=(const clsChain&) = delete;

    // Takes the transform into the next slot; false, keeping nothing, for none or a full chain.
    bool AddMember(clsCoordinateTransform* member);
    std::int32_t GetFillCount() const { return m_nFillCount; }
    std::int32_t GetMemberCount() const { return m_nMemberCount; }
    clsCoordinateTransform* GetMember(std::int32_t index) const;

    // A chain with a slot still empty answers (0, 0) and cannot be calibrated.
    GridPoint Forward(GridPoint p) override;
    GridPoint Inverse(GridPoint p) override;
    int SetParameters(clsTransformParameters*) override { return 0; }
    bool CanCalibrate() override;
    // True once a member was asked, whatever it answered.
    bool Calibrate(GridPoint source, GridPoint target) override;
    // True, writing nothing, outside a save; false when the file fails.
    bool WriteBlock(const std::string& blockName) override;

private:
    bool Complete() const { return m_nFillCount == m_nMemberCount; }

    std::vector<clsCoordinateTransform*> m_pMembers;
    std::int32_t m_nFillCount = 0;
    std::int32_t m_nMemberCount = 0;
};

}  // namespace datumshift
