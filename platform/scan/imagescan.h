// The scan control (TypeName "ImageScan"): StartScan acquires one page from the first scanner
// SANE lists into its destination image edit control. The destination is cleared first; a
// missing scanner (68), a cancelled scan (32755) or a failed one (57) raises and leaves it
// empty. StatusCode is 9233 while a scan runs (the loop keeps turning; a StartScan then does
// nothing) and 0 otherwise. A library of its own, so only programs that scan load SANE.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/control.h"
#include "platform/scan/export.h"

namespace platform::forms {
class ImageEdit;
}

namespace platform::scan {

inline constexpr std::int32_t kScanRunning = 9233;

class PLATFORM_SCAN_API ImageScan : public forms::Control {
public:
    ImageScan(forms::Form& form, std::string name, forms::Control* container);
    std::string typeName() const override { return "ImageScan"; }

    std::int32_t StatusCode() const { return status_; }
    forms::ImageEdit* DestImageControl() const { return dest_; }
    void setDestImageControl(forms::ImageEdit* dest) { dest_ = dest; }
    void StartScan();

    std::unique_ptr<forms::Control> cloneElement(std::int16_t index) const override { return cloneAs<ImageScan>(index); }
    static const forms::MemberMap& classMembers();

protected:
    const forms::MemberMap& members() const override { return classMembers(); }

private:
    forms::ImageEdit* dest_ = nullptr;
    std::int32_t status_ = 0;
};

}  // namespace platform::scan
