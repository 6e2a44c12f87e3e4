#include "modules/DATUMSHIFT/TRANSFORM.h"

#include <cstdint>

#include "platform/sys/file.h"

namespace datumshift {

namespace {

platform::sys::File* s_outputFile = nullptr;

}  // namespace

clsCoordinateTransform::~clsCoordinateTransform() = default;

int clsCoordinateTransform::SetParameters(clsTransformParameters*) { return 0; }

bool clsCoordinateTransform::Calibrate(GridPoint, GridPoint) { return false; }

bool clsCoordinateTransform::WriteBlock(const std::string&) { return false; }

clsTransformParameters::clsTransformParameters(const std::string& ellipsoidName)
    : m_pEllipsoid(clsEllipsoidFactory::Instance().Create(ellipsoidName)) {}

clsTransformParameters::clsTransformParameters(const clsEllipsoid* ellipsoid)
    : m_pEllipsoid(clsEllipsoidFactory::Instance().Copy(ellipsoid)) {}

clsTransformParameters::clsTransformParameters(const clsTransformParameters& other)
    : m_pEllipsoid(clsEllipsoidFactory::Instance().Copy(other.m_pEllipsoid.get())) {}

clsTransformParameters& clsTransformParameters::operator=(const clsTransformParameters& other) {
    if (this != &other) m_pEllipsoid.reset(clsEllipsoidFactory::Instance().Copy(other.m_pEllipsoid.get()));
    return *this;
}

platform::sys::File* GetOutputFile() { return s_outputFile; }

void SetOutputFile(platform::sys::File* file) { s_outputFile = file; }

void WriteOutput(const std::string& text) {
    if (s_outputFile) s_outputFile->Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace datumshift
