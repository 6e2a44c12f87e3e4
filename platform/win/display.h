// The screen as the engine measures it: size in pixels, pixels per logical inch (the
// LOGPIXELSX/LOGPIXELSY reading) and the pen metric. Without a window system the answer is
// a fixed 1024 x 768 screen at 96 dots per inch without pen; the GUI installs a source that
// reads the real screen.
#pragma once

#include <memory>

#include "platform/win/export.h"

namespace platform::win {

struct PLATFORM_WIN_API DisplayProfile {
    int widthPixels = 1024;
    int heightPixels = 768;
    int dpiX = 96;
    int dpiY = 96;
    // The "pen windows" system metric: not 0 when pen services are installed. This
    // platform has none unless a source says so.
    int penWindows = 0;
    friend bool operator==(const DisplayProfile&, const DisplayProfile&) = default;
};

class PLATFORM_WIN_API DisplaySource {
public:
    virtual ~DisplaySource() = default;
    virtual DisplayProfile profile() = 0;
};

// Installs a source (null: back to the fixed profile) and returns the one it replaces.
PLATFORM_WIN_API std::unique_ptr<DisplaySource> installDisplaySource(std::unique_ptr<DisplaySource> source);

// The installed source's answer; fields that are not positive fall back to the fixed ones.
PLATFORM_WIN_API DisplayProfile displayProfile();

// A source that answers a profile the caller sets.
class PLATFORM_WIN_API FixedDisplay : public DisplaySource {
public:
    explicit FixedDisplay(const DisplayProfile& p) : profile_(p) {}
    DisplayProfile profile() override { return profile_; }
    void set(const DisplayProfile& p) { profile_ = p; }

private:
    DisplayProfile profile_;
};

}  // namespace platform::win
