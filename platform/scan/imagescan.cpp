/*
 * Runs one page scan inside the calling method and turns its result into either a picture in the
 * destination control or a raised error. Events are handled between reads, so other code can call
 * back in while the scan is under way. The status field, which callers can read, also blocks a
 * second scan during that time.
 */
#include "platform/scan/imagescan.h"

#include "platform/forms/app.h"
#include "platform/forms/imageedit.h"
#include "platform/gdi/dib.h"
#include "platform/scan/sane.h"
#include "platform/vb/error.h"

namespace platform::scan {

ImageScan::ImageScan(forms::Form& form, std::string name, forms::Control* container)
    : Control(form, std::move(name), container) {}

void ImageScan::StartScan() {
    if (status_ == kScanRunning) return;
    if (!dest_) vb::raise(vb::err::ObjectNotSet);
    dest_->ClearDisplay();
    status_ = kScanRunning;
    gdi::Dib page;
    std::string why;
    ScanResult result;
    try {
        result = scanOnePage(page, [] {
            forms::doEvents();
            return false;
        }, &why);
    } catch (...) {
        // Code run by doEvents may throw; without this reset every later StartScan would return at
        // once.
        status_ = 0;
        throw;
    }
    // Reset before the result is handled, so a raised error also leaves the control ready.
    status_ = 0;
    switch (result) {
    case ScanResult::Done:
        dest_->displayPicture(gdi::dibToImage(page));
        return;
    case ScanResult::NoDevice:
        throw vb::VbError(vb::err::DeviceUnavailable, "ImageScan", "No scanner is available");
    case ScanResult::Cancelled:
        throw vb::VbError(vb::err::CdlCancel, "ImageScan", "The scan was cancelled");
    case ScanResult::Failed:
        throw vb::VbError(vb::err::DeviceIO, "ImageScan", why);
    }
}

const forms::MemberMap& ImageScan::classMembers() {
    static const forms::MemberMap table(&Control::classMembers(), {
        {"StatusCode", forms::getter<&ImageScan::StatusCode>},
        {.name = "StartScan", .call = forms::method<&ImageScan::StartScan>},
    });
    return table;
}

}  // namespace platform::scan
