// Windows metafiles: bytes made into metafiles and back, playback onto memory and recording
// device contexts against libwmf's renderer, and metafile pictures on the clipboard.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/gdi/tests/wmf_writer.h"
#include "platform/gdi/wmf.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"

namespace gdi = platform::gdi;
namespace fs = std::filesystem;
using namespace gdi_testing;
using wmf_writer::Writer;

namespace {

std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

gdi::Handle fromBytes(const std::vector<std::uint8_t>& b) {
    return gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(b.size()), b.data());
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A black rectangle over the whole picture of 4000 x 2000 units (null pen), after records
// that set a mapping of their own.
std::vector<std::uint8_t> wideRectangle() {
    Writer w;
    w.mapMode(gdi::MM_TEXT).viewportOrg(0, 0).viewportExt(1, 1);
    w.windowOrg(0, 0).windowExt(4000, 2000);
    w.pen(gdi::PS_SOLID, 0, 0).select(0);
    w.brush(gdi::BS_SOLID, gdi::RGB(0, 0, 0)).select(1);
    w.rectangle(0, 0, 4000, 2000);
    w.eof();
    return w.bytes();
}

// The bounding box of the black pixels.
gdi::RectL inkBox(const gdi::DeviceContext& dc, gdi::Colour ink = kBlack) {
    const QImage& img = qimage(dc.surface());
    gdi::RectL box{img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb v = img.pixel(x, y);
            if (gdi::RGB(qRed(v), qGreen(v), qBlue(v)) != ink) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    return box;
}

// The picture played as a caller that keeps its own mapping does: window extent the
// picture's, viewport the rectangle, and records that would set the viewport or the mapping
// mode passed over.
bool playInto(gdi::DeviceContext& dc, gdi::Handle mf, int mode, gdi::RectL rect, gdi::Size picture) {
    dc.SaveDC();
    dc.SetMapMode(mode);
    dc.SetWindowExtEx(picture.cx, picture.cy);
    dc.SetViewportExtEx(rect.right - rect.left, rect.bottom - rect.top);
    dc.SetViewportOrgEx(rect.left, rect.top);
    dc.SetWindowOrgEx(0, 0);
    const bool ok = dc.EnumMetaFile(
        mf,
        [](gdi::DeviceContext& d, gdi::HANDLETABLE& table, const gdi::METARECORD& r, int objects, std::intptr_t) {
            if (r.rdFunction == gdi::META_SETVIEWPORTORG || r.rdFunction == gdi::META_SETVIEWPORTEXT ||
                r.rdFunction == gdi::META_SETMAPMODE)
                return true;
            return d.PlayMetaFileRecord(table, r, objects);
        },
        0);
    dc.RestoreDC(-1);
    return ok;
}

std::vector<std::uint8_t> withoutPlaceable(const std::vector<std::uint8_t>& file) {
    return gdi::placeableHeader(file) ? std::vector<std::uint8_t>(file.begin() + 22, file.end()) : file;
}

// Every pixel of each image has one within a pixel of it in the other of nearly the same
// colour, but for one in five hundred: the same figures, each device rounding its edges.
::testing::AssertionResult alikeWithinAPixel(const QImage& a, const QImage& b, int reach = 1) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    const auto close = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= 8 && std::abs(qGreen(p) - qGreen(q)) <= 8 && std::abs(qBlue(p) - qBlue(q)) <= 8;
    };
    const auto unmatched = [&](const QImage& from, const QImage& in) {
        long count = 0;
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x) {
                bool found = false;
                for (int dy = -reach; dy <= reach && !found; ++dy)
                    for (int dx = -reach; dx <= reach && !found; ++dx) {
                        const int u = x + dx, v = y + dy;
                        found = u >= 0 && v >= 0 && u < in.width() && v < in.height() && close(from.pixel(x, y), in.pixel(u, v));
                    }
                count += found ? 0 : 1;
            }
        return count;
    };
    const long limit = static_cast<long>(a.width()) * a.height() / 500;
    const long ab = unmatched(a, b), ba = unmatched(b, a);
    if (ab <= limit && ba <= limit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ab << " and " << ba << " pixels unmatched, " << limit << " allowed";
}

QImage pixels(const gdi::DeviceContext& dc) { return qimage(dc.surface()).convertToFormat(QImage::Format_RGB32); }

// A fixture played onto a white canvas of its bounds' proportions.
void playFixture(gdi::DeviceContext& dc, gdi::Handle mf, int width, int height) {
    dc.SaveDC();
    dc.SetMapMode(gdi::MM_ANISOTROPIC);
    dc.SetWindowExtEx(400, 300);
    dc.SetViewportExtEx(width, height);
    EXPECT_TRUE(dc.PlayMetaFile(mf));
    dc.RestoreDC(-1);
}

}  // namespace

// What SetMetaFileBitsEx takes and what playing it answers, for sound and broken bytes; what
// a broken one drew before its fault stays.
TEST(WinMetafile, HeadersAndRecordsThatDoNotHoldTogether) {
    Writer drawn;
    drawn.brush(gdi::BS_SOLID, kBlack).select(0).rectangle(0, 0, 4, 4);
    const auto base = [&] { return drawn.bytes(); };
    const auto withEof = [&] {
        Writer w = drawn;
        w.eof();
        return w.bytes();
    };
    const auto edit = [](std::vector<std::uint8_t> b, const std::function<void(std::vector<std::uint8_t>&)>& f) {
        f(b);
        return b;
    };
    Writer emptyW;
    emptyW.eof();
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool made;
        bool played;
        bool ink;
    } cases[] = {
        {"plain", withEof(), true, true, true},
        {"type 2", edit(withEof(), [](auto& b) { b[0] = 2; }), true, true, true},
        {"version 0x100", edit(withEof(), [](auto& b) { b[5] = 1; }), true, true, true},
        {"zero records", emptyW.bytes(), true, true, false},
        {"placeable header in front", wmf_writer::wmfFixture("lines"), false, false, false},
        {"type 3", edit(withEof(), [](auto& b) { b[0] = 3; }), false, false, false},
        {"header size 10", edit(withEof(), [](auto& b) { b[2] = 10; }), false, false, false},
        {"version 0x200", edit(withEof(), [](auto& b) { b[5] = 2; }), false, false, false},
        {"size field too large", edit(withEof(), [](auto& b) { put32(b, 6, static_cast<std::uint32_t>(b.size() / 2 + 1)); }), false, false, false},
        {"size field below the header", edit(withEof(), [](auto& b) { put32(b, 6, 8); }), false, false, false},
        {"odd count of bytes", edit(withEof(), [](auto& b) { b.push_back(0); }), false, false, false},
        {"cut inside the header", edit(withEof(), [](auto& b) { b.resize(17); }), false, false, false},
        {"size field short of the records", edit(withEof(), [](auto& b) { put32(b, 6, 9 + 3); }), true, false, false},
        {"no end record", base(), true, false, true},
        {"bytes after the declared size", edit(withEof(), [](auto& b) { b.insert(b.end(), {0xFF, 0xFF}); }), true, true, true},
        {"a record of size 0", edit(withEof(), [](auto& b) { put32(b, b.size() - 6, 0); }), true, false, true},
        {"a record past the end", edit(withEof(), [](auto& b) { put32(b, b.size() - 6, 1000); }), true, false, true},
        {"parameters fewer than needed",
         [&] {
             Writer w = drawn;
             w.r(gdi::META_RECTANGLE, {1, 1}).eof();
             return w.bytes();
         }(),
         true, false, true},
        {"an unknown record passed over",
         [&] {
             Writer w = drawn;
             w.r(0x0777, {1, 2, 3}).eof();
             return w.bytes();
         }(),
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gdi::Handle h = fromBytes(c.bytes);
        EXPECT_EQ(h != 0, c.made);
        if (!h) continue;
        EXPECT_EQ(gdi::GetObjectType(h), gdi::OBJ_METAFILE);
        Canvas canvas(8, 8);
        const std::size_t live = gdi::liveObjectCount();
        EXPECT_EQ(canvas->PlayMetaFile(h), c.played);
        EXPECT_EQ(gdi::liveObjectCount(), live);  // the records' objects are gone
        EXPECT_EQ(canvas->GetPixel(1, 1), c.ink ? kBlack : kWhite);
        EXPECT_TRUE(gdi::DeleteMetaFile(h));
    }
    EXPECT_EQ(gdi::SetMetaFileBitsEx(0, nullptr), 0);
}

TEST(WinMetafile, PlaceableHeader) {
    const auto file = wmf_writer::wmfFixture("lines");
    auto h = gdi::placeableHeader(file);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->key, gdi::kPlaceableKey);
    EXPECT_EQ(h->bounds, wmf_writer::kFixtureBounds);
    EXPECT_EQ(h->unitsPerInch, 1440);
    EXPECT_TRUE(h->checksumMatches);

    auto negative = file;
    negative[6] = 0x38, negative[7] = 0xFF;  // left -200
    negative[20] ^= 1;
    h = gdi::placeableHeader(negative);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->bounds.left, -200);
    EXPECT_FALSE(h->checksumMatches);

    EXPECT_FALSE(gdi::placeableHeader(std::span(file).first(21)));
    EXPECT_FALSE(gdi::placeableHeader(withoutPlaceable(file)));
}

// The bytes come back exactly as given; a copy is a metafile of its own.
TEST(WinMetafile, BytesRoundTripAndCopiesOutliveTheOriginal) {
    auto bytes = withoutPlaceable(wmf_writer::wmfFixture("brushes"));
    bytes.insert(bytes.end(), {0x12, 0x34});  // kept, though past the declared size
    const gdi::Handle h = fromBytes(bytes);
    ASSERT_NE(h, 0);
    const std::uint32_t size = gdi::GetMetaFileBitsEx(h, 0, nullptr);
    ASSERT_EQ(size, bytes.size());
    std::vector<std::uint8_t> back(size);
    EXPECT_EQ(gdi::GetMetaFileBitsEx(h, size - 1, back.data()), 0u);
    EXPECT_EQ(gdi::GetMetaFileBitsEx(h, size, back.data()), size);
    EXPECT_EQ(back, bytes);

    EXPECT_EQ(gdi::CopyMetaFile(h, "copy.wmf"), 0);
    const gdi::Handle copy = gdi::CopyMetaFile(h, nullptr);
    ASSERT_NE(copy, 0);
    EXPECT_TRUE(gdi::DeleteMetaFile(h));
    EXPECT_FALSE(gdi::DeleteMetaFile(h));
    EXPECT_EQ(gdi::GetMetaFileBitsEx(h, 0, nullptr), 0u);
    Canvas canvas(40, 30);
    playFixture(*canvas.dc, copy, 40, 30);
    EXPECT_EQ(gdi::GetMetaFileBitsEx(copy, 0, nullptr), size);
    EXPECT_TRUE(gdi::DeleteMetaFile(copy));
    // A handle of another kind is no metafile.
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, 0);
    EXPECT_EQ(gdi::GetMetaFileBitsEx(pen, 0, nullptr), 0u);
    EXPECT_FALSE(gdi::DeleteMetaFile(pen));
    EXPECT_FALSE(canvas->PlayMetaFile(pen));
    gdi::DeleteObject(pen);
}

// A 4000 x 2000 picture into a 189 x 189 rectangle at (10, 10): isotropic fills its width and
// half its height from the top-left corner, anisotropic all of it. Records setting the
// viewport and the mapping mode, passed over, leave the caller's mapping; played, theirs holds.
TEST(WinMetafile, CallersMappingIsotropicAndAnisotropic) {
    const gdi::Handle h = fromBytes(wideRectangle());
    ASSERT_NE(h, 0);
    const struct {
        int mode;
        gdi::RectL ink;
    } cases[] = {{gdi::MM_ISOTROPIC, {10, 10, 199, 105}}, {gdi::MM_ANISOTROPIC, {10, 10, 199, 199}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Canvas canvas(210, 210);
        EXPECT_TRUE(playInto(*canvas.dc, h, c.mode, {10, 10, 199, 199}, {4000, 2000}));
        EXPECT_EQ(inkBox(*canvas.dc), c.ink);
    }

    // Played whole, its MM_TEXT mapping holds: one unit a pixel from the corner.
    Canvas canvas(210, 210);
    canvas->SetMapMode(gdi::MM_ANISOTROPIC);
    canvas->SetWindowExtEx(4000, 2000);
    canvas->SetViewportExtEx(189, 189);
    canvas->SetViewportOrgEx(10, 10);
    EXPECT_TRUE(canvas->PlayMetaFile(h));
    EXPECT_EQ(inkBox(*canvas.dc), (gdi::RectL{0, 0, 210, 210}));
    // And the caller's state is back afterwards.
    gdi::Size ext;
    canvas->GetViewportExtEx(&ext);
    EXPECT_EQ(canvas->GetMapMode(), gdi::MM_ANISOTROPIC);
    EXPECT_EQ(ext, (gdi::Size{189, 189}));
    gdi::DeleteMetaFile(h);
}

// The metafile's own selections, saves and clips go with the playback; a restore reaching
// below its own saves is refused, so the caller's state stays; a callback can stop.
TEST(WinMetafile, PlaybackLeavesTheCallersStateAndCanBeStopped) {
    Writer w;
    w.pen(gdi::PS_SOLID, 0, kRed).select(0).brush(gdi::BS_SOLID, kRed).select(1);
    w.r(gdi::META_INTERSECTCLIPRECT, {6, 6, 0, 0});
    w.saveDC().restoreDC(-1).restoreDC(-1).restoreDC(1);
    w.rectangle(0, 0, 10, 10);
    w.r(gdi::META_SETTEXTCOLOR, {0xFF, 0}).mapMode(gdi::MM_LOMETRIC);
    w.remove(0);  // still selected: it goes at the end
    w.eof();
    const gdi::Handle h = fromBytes(w.bytes());
    Canvas canvas(10, 10);
    const gdi::Handle pen = canvas->GetCurrentObject(gdi::OBJ_PEN);
    const int depth = canvas->SaveDC();
    const std::size_t live = gdi::liveObjectCount();
    EXPECT_TRUE(canvas->PlayMetaFile(h));
    EXPECT_EQ(gdi::liveObjectCount(), live);
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_PEN), pen);
    EXPECT_EQ(canvas->GetTextColor(), kBlack);
    EXPECT_EQ(canvas->GetMapMode(), gdi::MM_TEXT);
    EXPECT_EQ(inkBox(*canvas.dc, kRed), (gdi::RectL{0, 0, 6, 6}));  // clipped while it played
    EXPECT_EQ(canvas->SaveDC(), depth + 1);                            // no save left behind

    Canvas other(10, 10);
    const std::size_t withOther = gdi::liveObjectCount();
    struct Seen {
        int records = 0;
    } seen;
    EXPECT_FALSE(other->EnumMetaFile(
        h,
        [](gdi::DeviceContext&, gdi::HANDLETABLE& table, const gdi::METARECORD& r, int objects, std::intptr_t data) {
            auto* s = reinterpret_cast<Seen*>(data);
            EXPECT_EQ(objects, 2);
            EXPECT_EQ(table.objectHandle.size(), 2u);
            EXPECT_GE(r.rdSize, 3u);
            return ++s->records < 3;
        },
        reinterpret_cast<std::intptr_t>(&seen)));
    EXPECT_EQ(seen.records, 3);
    EXPECT_EQ(gdi::liveObjectCount(), withOther);
    gdi::DeleteMetaFile(h);
}

// Objects the player makes nothing for (a palette, a region) keep their slots, so the indices
// after them still find their objects; a creation beyond the header's count makes nothing.
TEST(WinMetafile, ObjectSlotsFollowTheMetafilesIndices) {
    const struct {
        const char* name;
        int objects;
        gdi::Colour ink;
    } cases[] = {{"slots for all", 3, kBlack}, {"no slot for the brush", 2, kWhite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer w;
        w.r(gdi::META_CREATEPALETTE, {0x300, 1, 0, 0}).r(0x06FF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).made(c.objects - 1);
        w.brush(gdi::BS_SOLID, kBlack).select(2).select(0).select(1).r(gdi::META_SELECTPALETTE, {0}).r(gdi::META_REALIZEPALETTE, {});
        w.rectangle(0, 0, 6, 6).eof();
        const gdi::Handle h = fromBytes(w.bytes());
        Canvas canvas(8, 8);
        const std::size_t live = gdi::liveObjectCount();
        EXPECT_TRUE(canvas->PlayMetaFile(h));
        EXPECT_EQ(canvas->GetPixel(2, 2), c.ink);
        EXPECT_EQ(gdi::liveObjectCount(), live);
        gdi::DeleteMetaFile(h);
    }
}

// The committed fixtures are what the writer makes (ORBEL_WRITE_WMF_FIXTURES=1 writes them).
TEST(WinMetafile, FixturesAreTheWritersOwn) {
    for (const char* name : {"lines", "brushes", "texts"}) {
        SCOPED_TRACE(name);
        const fs::path file = platform::testing::testData() / "wmf" / (std::string(name) + ".wmf");
        const auto made = wmf_writer::wmfFixture(name);
        if (std::getenv("ORBEL_WRITE_WMF_FIXTURES")) {
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(made.data()),
                                                        static_cast<std::streamsize>(made.size()));
        }
        EXPECT_EQ(readFile(file), made);
        EXPECT_LT(made.size(), 8192u);
    }
}

// Our player and libwmf's renderer draw the same figures in the same colours; text is drawn
// by each in its own fonts, so only its box is compared.
TEST(WinMetafile, FixturesDrawAsLibwmfDrawsThem) {
    if (std::system("command -v wmf2gd >/dev/null 2>&1") != 0) GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
    constexpr int kWidth = 400, kHeight = 300;
    const fs::path fontMap = platform::testing::testHome() / "Fontmap";
    std::ofstream(fontMap) << wmf_writer::libwmfFontMap();
    for (const char* name : {"lines", "brushes", "texts"}) {
        SCOPED_TRACE(name);
        const fs::path file = platform::testing::testData() / "wmf" / (std::string(name) + ".wmf");
        const fs::path png = platform::testing::testHome() / (std::string(name) + ".png");
        const std::string command = "wmf2gd --wmf-gs-fontmap='" + fontMap.string() + "' --maxwidth=" + std::to_string(kWidth) + " --maxheight=" +
                                    std::to_string(kHeight) + " --maxsize -o '" + png.string() + "' '" +
                                    file.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const QImage theirs = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(theirs.size(), QSize(kWidth, kHeight));

        const gdi::Handle h = fromBytes(withoutPlaceable(readFile(file)));
        ASSERT_NE(h, 0);
        Canvas canvas(kWidth, kHeight);
        playFixture(*canvas.dc, h, kWidth, kHeight);
        const QImage ours = pixels(*canvas.dc);
        const std::string which(name);
        if (which == "lines") {
            EXPECT_TRUE(alikeWithinAPixel(ours, theirs));
        }
        if (which == "brushes") {
            // libwmf draws pattern brushes in black and white whatever the bitmap's colours,
            // so the pattern is checked against its own tile and left out of the comparison;
            // it starts hatches elsewhere than the device origin, so theirs and ours are
            // compared by how many hatch pixels each row and column holds.
            const QRect pattern(10, 190, 190, 100);
            std::vector<QRect> hatches;
            for (int at = 0; at < 4; ++at) hatches.emplace_back(143 + (at % 3) * 88, 7 + (at / 3) * 88, 80, 80);
            QImage a = ours, b = theirs;
            // Left out with their outlines, which either may draw a pixel over.
            for (QImage* img : {&a, &b})
                for (QRect r : hatches) {
                    r.adjust(-1, -1, 1, 1);
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x) img->setPixel(x, y, 0xFFFFFFFFu);
                }
            for (QImage* img : {&a, &b})
                for (int y = pattern.top() - 1; y <= pattern.bottom() + 1; ++y)
                    for (int x = pattern.left() - 1; x <= pattern.right() + 1; ++x) img->setPixel(x, y, 0xFFFFFFFFu);
            EXPECT_TRUE(alikeWithinAPixel(a, b));
            for (const QRect& r : hatches) {
                SCOPED_TRACE(r.left());
                const auto profile = [&](const QImage& img) {
                    std::vector<int> rows, columns;
                    for (int y = r.top() + 2; y < r.bottom() - 1; ++y) {
                        int n = 0;
                        for (int x = r.left() + 2; x < r.right() - 1; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0xC80000u;
                        rows.push_back(n);
                    }
                    for (int x = r.left() + 2; x < r.right() - 1; ++x) {
                        int n = 0;
                        for (int y = r.top() + 2; y < r.bottom() - 1; ++y) n += (img.pixel(x, y) & 0xFFFFFF) == 0xC80000u;
                        columns.push_back(n);
                    }
                    std::sort(rows.begin(), rows.end());
                    std::sort(columns.begin(), columns.end());
                    return std::pair(rows, columns);
                };
                const auto pa = profile(ours), pb = profile(theirs);
                int off = 0;
                for (std::size_t i = 0; i < pa.first.size(); ++i)
                    off += std::abs(pa.first[i] - pb.first[i]) > 1 || std::abs(pa.second[i] - pb.second[i]) > 1;
                EXPECT_LE(off, 2);
            }
            int wrong = 0;
            for (int y = pattern.top() + 2; y < pattern.bottom() - 1; ++y)
                for (int x = pattern.left() + 2; x < pattern.right() - 1; ++x) {
                    const bool set = (y % 8 < 4) == (x % 8 < 4);
                    wrong += (ours.pixel(x, y) & 0xFFFFFF) != (set ? 0xFFFF00u : 0x008000u);
                }
            EXPECT_EQ(wrong, 0);
        }
        if (which == "texts") {
            // libwmf smooths bitmaps, so only the middles of their quarters are compared.
            for (const QPoint middle : {QPoint(260, 40), QPoint(340, 40), QPoint(260, 80), QPoint(340, 80), QPoint(224, 202),
                                        QPoint(232, 202), QPoint(224, 206), QPoint(232, 206)})
                EXPECT_EQ(ours.pixel(middle) & 0xFFFFFF, theirs.pixel(middle) & 0xFFFFFF) << middle.x() << "," << middle.y();
            // The pie; libwmf draws rounded rectangles square, chords unfilled and arcs to
            // other end points, so those are checked on their own below.
            const QRect pie(15, 215, 90, 80);
            EXPECT_TRUE(alikeWithinAPixel(ours.copy(pie), theirs.copy(pie)));
            // Each text's ink within 2 pixels of the other's box (its end a pixel more every 40).
            for (const QRect band : {QRect(0, 0, 210, 70), QRect(0, 75, 210, 60)}) {
                const auto box = [&](const QImage& img) {
                    QRect r;
                    for (int y = band.top(); y <= band.bottom(); ++y)
                        for (int x = band.left(); x <= band.right(); ++x)
                            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) r |= QRect(x, y, 1, 1);
                    return r;
                };
                const QRect a = box(ours), b = box(theirs);
                SCOPED_TRACE(band.top());
                ASSERT_FALSE(a.isEmpty());
                EXPECT_LE(std::abs(a.left() - b.left()), 2);
                // libwmf advances by the hinted widths, ours by the design widths rounded one
                // by one, so the end may lie further over on a long text.
                EXPECT_LE(std::abs(a.right() - b.right()), 2 + a.width() / 40);
                EXPECT_LE(std::abs(a.top() - b.top()), 2);
                EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2);
            }
        }
        gdi::DeleteMetaFile(h);
    }
}

// The figures libwmf draws otherwise: a rounded rectangle leaves its corners, a chord fills the
// part of the ellipse on its side of the chord, an arc runs anticlockwise between the points
// where the radials meet the ellipse. Texts are Windows-1252 bytes.
TEST(WinMetafile, RoundedAndCutFiguresAndWindows1252Texts) {
    const gdi::Handle h = fromBytes(withoutPlaceable(wmf_writer::wmfFixture("texts")));
    Canvas canvas(400, 300);
    playFixture(*canvas.dc, h, 400, 300);
    const gdi::Colour teal = gdi::RGB(0, 160, 160);
    const struct {
        int x, y;
        gdi::Colour colour;
    } points[] = {
        {22, 152, kWhite}, {118, 208, kWhite}, {70, 180, teal}, {21, 180, teal},  // rounded rectangle
        {140, 240, teal},  {175, 275, kWhite},                                    // chord
        {330, 130, kBlack}, {330, 189, kWhite}, {385, 145, kWhite}, {378, 141, kWhite},  // arc
    };
    for (const auto& p : points) EXPECT_EQ(canvas->GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The arc starts where the radial through (390, 130) meets the ellipse, about (372, 139).
    bool start = false;
    for (int y = 137; y <= 141; ++y)
        for (int x = 370; x <= 374; ++x) start = start || canvas->GetPixel(x, y) == kBlack;
    EXPECT_TRUE(start);
    gdi::DeleteMetaFile(h);

    // "Café" in 1252 draws as the same text given as UTF-8.
    Writer w;
    w.font(-30, 400, "Arial").select(0).textOut(2, 2, "Caf\xE9").extTextOut(2, 40, 0, nullptr, "\x80 5").eof();
    const gdi::Handle text = fromBytes(w.bytes());
    Canvas played(120, 80), direct(120, 80);
    EXPECT_TRUE(played->PlayMetaFile(text));
    gdi::LogFont lf;
    lf.lfHeight = -30;
    lf.lfWeight = 400;
    lf.lfFaceName = "Arial";
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    const gdi::Handle old = direct->SelectObject(font);
    direct->TextOut(2, 2, "Caf\xC3\xA9");
    direct->ExtTextOut(2, 40, 0, nullptr, "\xE2\x82\xAC 5", nullptr);
    direct->SelectObject(old);
    gdi::DeleteObject(font);
    EXPECT_EQ(pixels(*played.dc), pixels(*direct.dc));
    gdi::DeleteMetaFile(text);
}

// Played into a recording device context, the metafile draws as it does on a memory one.
TEST(WinMetafile, ARecordingDrawsWhatAMemoryContextDraws) {
    constexpr int kWidth = 200, kHeight = 150;
    const gdi::Handle h = fromBytes(withoutPlaceable(wmf_writer::wmfFixture("lines")));
    Canvas direct(kWidth, kHeight);
    playFixture(*direct.dc, h, kWidth, kHeight);

    auto screen = gdi::DeviceContext::display();
    const auto mm = [&](int px, int size, int res) { return static_cast<int>(std::lround(px * size * 100.0 / res)); };
    const gdi::RectL frame{0, 0, mm(kWidth, screen->GetDeviceCaps(gdi::HORZSIZE), screen->GetDeviceCaps(gdi::HORZRES)),
                           mm(kHeight, screen->GetDeviceCaps(gdi::VERTSIZE), screen->GetDeviceCaps(gdi::VERTRES))};
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "Test\0Wmf\0\0");
    playFixture(*rec, h, kWidth, kHeight);
    const gdi::Handle recorded = gdi::CloseEnhMetaFile(std::move(rec));
    ASSERT_NE(recorded, 0);
    Canvas replayed(kWidth, kHeight);
    const gdi::RectL all{0, 0, kWidth, kHeight};
    EXPECT_TRUE(replayed->PlayEnhMetaFile(recorded, &all));
    EXPECT_EQ(pixels(*replayed.dc), pixels(*direct.dc));
    gdi::DeleteEnhMetaFile(recorded);
    gdi::DeleteMetaFile(h);
}

// A picture put on the clipboard is read by another process of the session; its metafile is
// that process's own. Offered beside a bitmap, both are reported.
TEST(WinMetafile, PicturesOnTheClipboard) {
    namespace win = platform::win;
    const auto bytes = withoutPlaceable(wmf_writer::wmfFixture("lines"));
    const gdi::Handle h = fromBytes(bytes);
    ASSERT_TRUE(win::OpenClipboard(1));
    ASSERT_TRUE(win::EmptyClipboard());
    EXPECT_FALSE(gdi::SetClipboardData(win::CF_TEXT, gdi::METAFILEPICT{gdi::MM_ANISOTROPIC, 1, 1, h}));
    EXPECT_FALSE(gdi::SetClipboardData(win::CF_METAFILEPICT, gdi::METAFILEPICT{gdi::MM_ANISOTROPIC, 1, 1, 12345}));
    EXPECT_TRUE(gdi::SetClipboardData(win::CF_METAFILEPICT, gdi::METAFILEPICT{gdi::MM_ANISOTROPIC, 10583, 7938, h}));
    ASSERT_TRUE(win::CloseClipboard());
    gdi::DeleteMetaFile(h);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = win::OpenClipboard(2) && win::IsClipboardFormatAvailable(win::CF_METAFILEPICT) &&
                  !win::IsClipboardFormatAvailable(win::CF_BITMAP);
        gdi::METAFILEPICT pict;
        ok = ok && gdi::GetClipboardData(win::CF_METAFILEPICT, pict) && pict.mm == gdi::MM_ANISOTROPIC &&
             pict.xExt == 10583 && pict.yExt == 7938;
        ok = ok && gdi::GetMetaFileBitsEx(pict.hMF, 0, nullptr) == bytes.size();
        std::vector<std::uint8_t> back(bytes.size());
        ok = ok && gdi::GetMetaFileBitsEx(pict.hMF, static_cast<std::uint32_t>(back.size()), back.data()) &&
             back == bytes && gdi::DeleteMetaFile(pict.hMF);
        ok = win::CloseClipboard() && ok;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(win::OpenClipboard(1));
    EXPECT_TRUE(win::SetClipboardData(win::CF_BITMAP, "bitmap"));
    for (unsigned f : {win::CF_METAFILEPICT, win::CF_BITMAP}) EXPECT_TRUE(win::IsClipboardFormatAvailable(f)) << f;
    for (unsigned f : {win::CF_DSPMETAFILEPICT, win::CF_DSPBITMAP}) EXPECT_FALSE(win::IsClipboardFormatAvailable(f)) << f;
    gdi::METAFILEPICT pict;
    EXPECT_FALSE(gdi::GetClipboardData(win::CF_DSPMETAFILEPICT, pict));
    // Stored bytes that are no metafile give no picture.
    EXPECT_TRUE(win::SetClipboardData(win::CF_DSPMETAFILEPICT, std::string(12, '\0') + "junk"));
    EXPECT_FALSE(gdi::GetClipboardData(win::CF_DSPMETAFILEPICT, pict));
    EXPECT_TRUE(win::CloseClipboard());
}
