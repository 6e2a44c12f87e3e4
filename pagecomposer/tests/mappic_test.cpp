// The map picture: a private copy of the clipboard's metafile, played stretched into a
// truncated device rectangle inside the caller's clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/tests/mapserver_peer.h"
#include "pagecomposer/MAPPIC.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/win/clipboard.h"

namespace mappic_tests {

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
namespace gdi = platform::gdi;
namespace win = platform::win;

constexpr gdi::Colour kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// A picture whose frame is split at `split` of its width: red on the left, blue on the right,
// recorded on a 400 x 100 frame of the screen's pixels.
std::string PictureBytes(double split) {
    auto screen = gdi::DeviceContext::display();
    const auto mm = [&](int px) {
        return static_cast<int>(std::lround(px * screen->GetDeviceCaps(gdi::HORZSIZE) * 100.0 /
                                            screen->GetDeviceCaps(gdi::HORZRES)));
    };
    const gdi::RectL frame{0, 0, mm(400), mm(100)};
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "Test\0Map\0\0");
    const int at = static_cast<int>(400 * split);
    const gdi::Handle red = gdi::CreateSolidBrush(kRed), blue = gdi::CreateSolidBrush(kBlue);
    rec->FillRect({0, 0, at, 100}, red);
    rec->FillRect({at, 0, 400, 100}, blue);
    gdi::DeleteObject(red);
    gdi::DeleteObject(blue);
    const gdi::Handle recorded = gdi::CloseEnhMetaFile(std::move(rec));
    std::string bytes(gdi::GetEnhMetaFileBits(recorded, 0, nullptr), '\0');
    gdi::GetEnhMetaFileBits(recorded, static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<std::uint8_t*>(bytes.data()));
    gdi::DeleteEnhMetaFile(recorded);
    return bytes;
}

class MapPicture : public ::testing::Test {
protected:
    void SetUp() override { win::setSystemClipboardForTests(&system); }
    void TearDown() override { win::setSystemClipboardForTests(nullptr); }
    // Puts the bytes on the clipboard as another program would, and takes them.
    void Take(clsMetafileHolder& holder, const std::string* bytes) {
        {
            auto clipboard = win::Clipboard::open(0);
            ASSERT_TRUE(clipboard);
            clipboard->empty();
            if (bytes) clipboard->set(win::CF_ENHMETAFILE, *bytes);
            clipboard->set(win::CF_TEXT, "3;9");
        }
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        holder.TakeFromClipboard();
    }
    mapserver_peer::NoSystemClipboard system;
};

TEST_F(MapPicture, AnEmptyHolderDrawsNothing) {
    clsMetafileHolder holder;
    EXPECT_TRUE(holder.IsEmpty());
    Canvas canvas(40, 20, 1, 0, 20);
    canvas.dc().IntersectClipRect(0, 0, 30, 20);
    holder.Play(canvas.dc(), 0, 0, 40, 20);
    EXPECT_EQ(canvas.count(0, 0, 40, 20, kWhite), 800);
    gdi::RectL box;
    canvas.dc().GetClipBox(&box);
    EXPECT_EQ(box, (gdi::RectL{0, 0, 30, 20})) << "the context as it was";
    holder.Discard();
    EXPECT_TRUE(holder.IsEmpty());
}

// The holder's copy is its own: the clipboard emptied or overwritten later leaves it whole;
// a clipboard without a metafile leaves the holder empty, its old picture discarded.
TEST_F(MapPicture, TheTakenPictureOutlivesTheClipboard) {
    const std::string bytes = PictureBytes(0.5);
    clsMetafileHolder holder;
    Take(holder, &bytes);
    ASSERT_FALSE(holder.IsEmpty());
    {
        auto clipboard = win::Clipboard::open(0);
        clipboard->empty();
        clipboard->set(win::CF_ENHMETAFILE, PictureBytes(1.0));
    }
    Canvas canvas(40, 10, 1, 0, 10);
    holder.Play(canvas.dc(), 0, 0, 40, 10);
    EXPECT_EQ(canvas.count(0, 0, 20, 10, kRed), 200);
    EXPECT_EQ(canvas.count(20, 0, 40, 10, kBlue), 200);

    clsMetafileHolder copy = holder;
    holder.Discard();
    Canvas again(40, 10, 1, 0, 10);
    copy.Play(again.dc(), 0, 0, 40, 10);
    EXPECT_EQ(again.count(20, 0, 40, 10, kBlue), 200) << "a copy holds its own picture";

    Take(copy, nullptr);
    EXPECT_TRUE(copy.IsEmpty());
    const std::string damaged = bytes.substr(0, bytes.size() / 2);
    Take(copy, &damaged);
    EXPECT_TRUE(copy.IsEmpty()) << "bytes that do not parse give no picture";
}

// Each edge truncated toward zero: a left edge of -0.9 becomes 0 (a floor would give -1 and
// move the red quarter's end from 10 to 9.25), 10.9 becomes 10, a right edge of -0.5 becomes 0.
TEST_F(MapPicture, EdgesAreTruncatedTowardZero) {
    const std::string bytes = PictureBytes(0.25);
    clsMetafileHolder holder;
    Take(holder, &bytes);
    ASSERT_FALSE(holder.IsEmpty());
    struct Row {
        double left, top, right, bottom;
        int redFrom, redTo, blueTo, rowFrom, rowTo;  // the columns and rows painted
    };
    const Row rows[] = {
        {-0.9, 0, 40, 4, 0, 10, 40, 0, 4},
        {10.9, 2.7, 50.99, 6.2, 10, 20, 50, 2, 6},
        {-20.5, 0, -0.5, 4, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        Canvas canvas(60, 8, 1, 0, 8);
        holder.Play(canvas.dc(), r.left, r.top, r.right, r.bottom);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool inRow = y >= r.rowFrom && y < r.rowTo;
                const gdi::Colour want = !inRow               ? kWhite
                                         : x < r.redFrom      ? kWhite
                                         : x < r.redTo        ? kRed
                                         : x < r.blueTo       ? kBlue
                                                              : kWhite;
                ASSERT_EQ(canvas.at(x, y), want) << r.left << " at " << x << "," << y;
            }
    }
}

// Play sets no clip of its own: the caller's clip limits it.
TEST_F(MapPicture, PlaybackStaysInsideTheCallersClip) {
    const std::string bytes = PictureBytes(0.5);
    clsMetafileHolder holder;
    Take(holder, &bytes);
    Canvas canvas(40, 10, 1, 0, 10);
    canvas.dc().IntersectClipRect(5, 2, 30, 8);
    holder.Play(canvas.dc(), 0, 0, 40, 10);
    EXPECT_EQ(canvas.count(0, 0, 40, 10, kRed), 15 * 6);
    EXPECT_EQ(canvas.count(0, 0, 40, 10, kBlue), 10 * 6);
}

}  // namespace mappic_tests
