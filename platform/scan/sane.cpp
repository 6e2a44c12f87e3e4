/*
 * Drives SANE through one whole scan: start it, open the first device, set options, collect one to
 * three frames, then merge them into a 24-bit bitmap. Raw bytes are gathered first and turned into
 * pixels only once every frame has arrived, since a colour may come as separate red, green and
 * blue passes. Two small owner types undo the SANE calls on every way out, including an exception
 * from the pump, so the early returns need no cleanup of their own.
 */
#include "platform/scan/sane.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::scan {

namespace {

// A page beyond this is refused rather than held.
constexpr std::uint64_t kMaxPageBytes = std::uint64_t{1} << 30;
constexpr int kDotsPerInch = 200;

// Lets a failing step record its text and leave in one statement; with a null why the text is
// dropped.
ScanResult fail(std::string* why, ScanResult result, std::string text) {
    if (why) *why = std::move(text);
    return result;
}

// SANE for the length of one scan.
struct SaneSession {
    // Kept so that the destructor calls sane_exit only after a sane_init that succeeded.
    SANE_Status status;
    SaneSession() {
        SANE_Int version = 0;
        status = sane_init(&version, nullptr);
    }
    ~SaneSession() {
        if (status == SANE_STATUS_GOOD) sane_exit();
    }
};

// Closes the device on every exit. Once a frame has been started the scan is cancelled first,
// which SANE also expects after a normal last frame.
struct DeviceHandle {
    SANE_Handle h = nullptr;
    bool started = false;
    ~DeviceHandle() {
        if (!h) return;
        if (started) sane_cancel(h);
        sane_close(h);
    }
};

// Colour and 200 dpi where the device has those options; a refusal keeps its default.
void chooseOptions(SANE_Handle h) {
    // Option 0 holds the number of options, so the search starts at 1; a null descriptor marks the
    // end.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d) break;
        if (!d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) continue;
        if (std::strcmp(d->name, SANE_NAME_SCAN_MODE) == 0 && d->type == SANE_TYPE_STRING &&
            d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const SANE_String_Const* m = d->constraint.string_list; m && *m; ++m) {
                if (std::strcmp(*m, SANE_VALUE_SCAN_MODE_COLOR) != 0) continue;
                // SANE may write back into the value, so it gets a buffer of the option's full
                // size, not the constant itself. Copying at most one byte less than the zeroed
                // buffer holds keeps the text terminated.
                std::vector<char> value(static_cast<std::size_t>(std::max<SANE_Int>(d->size, 16)), 0);
                std::strncpy(value.data(), *m, value.size() - 1);
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
                break;
            }
        } else if (std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) == 0 && d->size == sizeof(SANE_Word)) {
            // A fixed-point option counts in 1/65536 units, so 200 dpi is passed as 13107200; an
            // integer option takes plain 200.
            SANE_Word value = d->type == SANE_TYPE_FIXED ? SANE_FIX(kDotsPerInch) : kDotsPerInch;
            if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        }
    }
}

// One frame's samples as 8 bits, row after row, of one channel (gray or a colour) or of three.
struct Frame {
    SANE_Parameters p{};
    // Lines exactly as sent, with any padding at their ends; 1-bit and 16-bit samples are
    // converted later, by sample().
    std::vector<std::uint8_t> bytes;
};

}  // namespace

ScanResult scanOnePage(gdi::Dib& out, const std::function<bool()>& pump, std::string* why) {
    SaneSession session;
    if (session.status != SANE_STATUS_GOOD)
        return fail(why, ScanResult::Failed, std::string("SANE did not start: ") + sane_strstatus(session.status));
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices || !devices[0])
        return fail(why, ScanResult::NoDevice, "no scanner");
    // Declared after the session so that it is destroyed first: the device must be closed before
    // sane_exit runs.
    DeviceHandle device;
    SANE_Status s = sane_open(devices[0]->name, &device.h);
    if (s != SANE_STATUS_GOOD) {
        // Keeps the destructor from closing a handle that was never opened.
        device.h = nullptr;
        return fail(why, ScanResult::Failed, std::string("the scanner did not open: ") + sane_strstatus(s));
    }
    chooseOptions(device.h);

    std::vector<Frame> frames;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        s = sane_start(device.h);
        if (s == SANE_STATUS_CANCELLED) return fail(why, ScanResult::Cancelled, "the scan was cancelled");
        if (s != SANE_STATUS_GOOD) return fail(why, ScanResult::Failed, std::string("the scan did not start: ") + sane_strstatus(s));
        device.started = true;
        Frame f;
        // Asked after sane_start, because before it SANE gives only an estimate; asked again for
        // each frame, as the format changes between colour passes.
        if (sane_get_parameters(device.h, &f.p) != SANE_STATUS_GOOD)
            return fail(why, ScanResult::Failed, "the scanner gave no page size");
        const bool knownFormat = f.p.format == SANE_FRAME_GRAY || f.p.format == SANE_FRAME_RGB ||
                                 f.p.format == SANE_FRAME_RED || f.p.format == SANE_FRAME_GREEN ||
                                 f.p.format == SANE_FRAME_BLUE;
        if (!knownFormat || (f.p.depth != 1 && f.p.depth != 8 && f.p.depth != 16) || f.p.pixels_per_line <= 0 ||
            f.p.bytes_per_line <= 0 || f.p.pixels_per_line > 100000)
            return fail(why, ScanResult::Failed, "the scanner sends a layout this program does not read");
        const int channels = f.p.format == SANE_FRAME_RGB ? 3 : 1;
        // Bytes that the pixels of one line fill, rounded up: 1700 one-bit gray pixels need (1700
        // + 7) / 8 = 213, and 1700 RGB pixels of 8 bits need 5100. A longer line is accepted as
        // padded; a shorter one would let sample() read past its end.
        const std::uint64_t needed = (static_cast<std::uint64_t>(f.p.pixels_per_line) * channels * f.p.depth + 7) / 8;
        if (static_cast<std::uint64_t>(f.p.bytes_per_line) < needed)
            return fail(why, ScanResult::Failed, "the scanner's lines are shorter than its pixels");
        for (;;) {
            SANE_Int n = 0;
            s = sane_read(device.h, buffer.data(), static_cast<SANE_Int>(buffer.size()), &n);
            // The end of a frame, not necessarily of the page; the outer loop decides whether
            // another follows.
            if (s == SANE_STATUS_EOF) break;
            if (s == SANE_STATUS_CANCELLED) return fail(why, ScanResult::Cancelled, "the scan was cancelled");
            if (s != SANE_STATUS_GOOD) return fail(why, ScanResult::Failed, std::string("the scan failed: ") + sane_strstatus(s));
            if (n < 0 || static_cast<std::size_t>(n) > buffer.size()) return fail(why, ScanResult::Failed, "the scanner sent too much");
            if (f.bytes.size() + static_cast<std::size_t>(n) > kMaxPageBytes)
                return fail(why, ScanResult::Failed, "the page is too large");
            f.bytes.insert(f.bytes.end(), buffer.begin(), buffer.begin() + n);
            // Runs after each successful read, so the buffer size limits how much data arrives
            // between two calls.
            if (pump && pump()) {
                sane_cancel(device.h);
                return fail(why, ScanResult::Cancelled, "the scan was cancelled");
            }
        }
        const bool last = f.p.last_frame != 0;
        frames.push_back(std::move(f));
        // Separate colour passes set last_frame only on the final one; the count of three ends the
        // loop even if a device never sets it.
        if (last || frames.size() >= 3) break;
    }

    // Whole lines only; every frame as wide as the first.
    const int width = frames[0].p.pixels_per_line;
    // Starts at the largest value so that the first frame sets it, then the shortest frame decides
    // the height. The count comes from the bytes received, not from the announced lines: 51100
    // bytes at 5100 a line give 10 lines, and the last 100 bytes are ignored.
    std::size_t lines = SIZE_MAX;
    for (const Frame& f : frames) {
        if (f.p.pixels_per_line != width) return fail(why, ScanResult::Failed, "the scanner's frames differ in width");
        lines = std::min(lines, f.bytes.size() / static_cast<std::size_t>(f.p.bytes_per_line));
    }
    if (lines == 0 || lines > 100000) return fail(why, ScanResult::Failed, "the scanner sent no whole line");
    const int height = static_cast<int>(lines);
    // The negative height makes the bitmap top-down, the order in which the scanner's lines
    // arrive.
    gdi::Dib dib = gdi::blankDib(width, -height, 24, {});
    // Relies on the checks above: x below the common width and y below the smallest line count
    // stay inside every frame's bytes. At one bit, pixel 10 is in byte 1, shifted right by 7 - 2 =
    // 5, as the leftmost pixel is the highest bit.
    auto sample = [](const Frame& f, int x, int y, int channel, int channels) -> std::uint8_t {
        const std::uint8_t* row = f.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(f.p.bytes_per_line);
        const std::size_t i = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel);
        if (f.p.depth == 8) return row[i];
        if (f.p.depth == 16) return row[i * 2 + 1];  // the high byte: SANE sends the host order, little-endian here
        return (row[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;  // one bit: 1 is black
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = dib.row(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t rgb[3] = {0, 0, 0};
            // Each frame fills the channels it carries, so one RGB frame or three single-colour
            // frames in any order give the same pixel; a colour that no frame brings stays 0.
            for (const Frame& f : frames) {
                switch (f.p.format) {
                case SANE_FRAME_GRAY: rgb[0] = rgb[1] = rgb[2] = sample(f, x, y, 0, 1); break;
                case SANE_FRAME_RGB:
                    for (int c = 0; c < 3; ++c) rgb[c] = sample(f, x, y, c, 3);
                    break;
                case SANE_FRAME_RED: rgb[0] = sample(f, x, y, 0, 1); break;
                case SANE_FRAME_GREEN: rgb[1] = sample(f, x, y, 0, 1); break;
                case SANE_FRAME_BLUE: rgb[2] = sample(f, x, y, 0, 1); break;
                }
            }
            // The bitmap stores a pixel as blue, green, red.
            to[x * 3] = rgb[2];
            to[x * 3 + 1] = rgb[1];
            to[x * 3 + 2] = rgb[0];
        }
    }
    // Assigned only here, so a scan that fails leaves the caller's bitmap untouched.
    out = std::move(dib);
    return ScanResult::Done;
}

}  // namespace platform::scan
