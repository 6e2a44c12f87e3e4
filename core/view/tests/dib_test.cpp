#include "core/view/DIB.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <vector>

namespace {

// A BMP file: the 14-byte file header in front of the packed image.
QImage AsBmp(const std::vector<std::uint8_t>& packed, std::int32_t colours) {
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t size = static_cast<std::uint32_t>(14 + packed.size());
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    file.insert(file.end(), packed.begin(), packed.end());
    return QImage::fromData(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())),
                            "BMP");
}

}  // namespace

TEST(DIB, CreatedImagesReadAsBmp) {
    struct Case {
        std::int32_t bits;
        std::uint8_t fill;   // every pixel byte
        QRgb expected;       // the colour of each pixel
    };
    const Case cases[] = {
        {1, 0xFF, qRgb(255, 255, 255)},
        {1, 0x00, qRgb(0, 0, 0)},
        {8, 0x80, qRgb(128, 128, 128)},
        {24, 0x40, qRgb(0x40, 0x40, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        clsDIB dib;
        std::vector<std::uint8_t> pixels(clsDIB::RowBytes(7, c.bits) * 3, c.fill);
        ASSERT_EQ(dib.Create(7, 3, c.bits, nullptr, pixels.data()), 0);
        EXPECT_EQ(dib.Create(7, 3, c.bits, nullptr, nullptr), DIB_HOLDS_IMAGE);
        const QImage image = AsBmp(dib.GetPackedImage(), clsDIB::ColoursFor(c.bits));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 7);
        EXPECT_EQ(image.height(), 3);
        EXPECT_EQ(image.pixel(6, 2), c.expected);
    }
}

TEST(DIB, AttachRefusesImagesThatAreNotWhole) {
    clsDIB source;
    ASSERT_EQ(source.Create(5, 4, 8, nullptr, nullptr), 0);
    const std::vector<std::uint8_t> good = source.GetPackedImage();
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 1));  // a row cut short
    auto patched = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = good;
        b[at] = value;
        return b;
    };
    bad.push_back(patched(0, 41));  // header size
    bad.push_back(patched(14, 5));  // bit count
    bad.push_back(patched(16, 1));  // compressed
    bad.push_back(patched(4, 0));   // width 0
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        clsDIB dib;
        EXPECT_EQ(dib.Attach(bad[i]), DIB_ERROR);
        EXPECT_FALSE(dib.HasImage());
    }
    clsDIB dib;
    EXPECT_EQ(dib.Attach(good), 0);
    EXPECT_EQ(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.Detach(), good);
    EXPECT_FALSE(dib.HasImage());
}
