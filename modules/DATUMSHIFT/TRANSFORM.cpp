/*
 * Holds the do-nothing defaults of the transform base, the ellipsoid ownership of the parameter
 * records and the shared output file. Each record has its own ellipsoid from the factory, and
 * copying a record copies it. WriteOutput uses whatever file was last set and drops the text when
 * there is none.
 */
#include "modules/DATUMSHIFT/TRANSFORM.h"

#include <cstdint>

#include "platform/sys/file.h"

namespace datumshift {

namespace {

// Borrowed: nothing here closes or deletes it.
platform::sys::File* s_outputFile = nullptr;

}  // namespace

// A pure virtual destructor still needs a body, because derived destructors call it.
clsCoordinateTransform::~clsCoordinateTransform() = default;

// The default neither keeps nor deletes the record, so it stays with the caller.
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
    if (!s_outputFile) return;
    // The configuration file is a text file: every line feed is stored as CR LF.
    std::string stored;
    stored.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // "a\nb" grows from 3 to 4 bytes; text that already has CR LF would get a second CR.
        if (c == '\n') stored += '\r';
        stored += c;
    }
    s_outputFile->Write(stored.data(), static_cast<std::uint32_t>(stored.size()));
}

}  // namespace datumshift
