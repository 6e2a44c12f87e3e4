/*
 * Carries pictures to and from the clipboard as a DIB and a PNG, and loads one into a PictureBox.
 * Writing prepares both forms before the clipboard is opened; reading takes both out first and
 * decodes them afterwards, so the clipboard is held only for the transfer itself.
 */
#include "platform/forms/clipboardpicture.h"

#include <QBuffer>
#include <QImage>

#include <span>
#include <string>

#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/imagefile.h"
#include "platform/win/clipboard.h"

namespace platform::forms {

namespace {
constexpr const char* kPngFormatName = "PNG";

// A view, not a copy: the string must outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
}  // namespace

bool putClipboardPicture(const gdi::Image& picture) {
    gdi::Dib dib;
    // A null picture, or one that makes no DIB, returns here with the clipboard untouched.
    if (picture.isNull() || !gdi::imageToDib(picture, 24, dib)) return false;
    const std::vector<std::uint8_t> packed = gdi::packedDib(dib);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!gdi::qimage(picture).save(&buffer, "PNG")) return false;
    }
    const unsigned pngFormat = win::RegisterClipboardFormat(kPngFormatName);
    auto clipboard = win::Clipboard::open(0);
    if (!clipboard) return false;
    // The steps stop at the first that fails. If the PNG format could not be registered (0), the
    // DIB alone counts as success.
    return clipboard->empty() &&
           clipboard->set(win::CF_DIB, {reinterpret_cast<const char*>(packed.data()), packed.size()}) &&
           (pngFormat == 0 || clipboard->set(pngFormat, {png.constData(), static_cast<std::size_t>(png.size())}));
}

std::optional<gdi::Image> clipboardPicture() {
    const unsigned pngFormat = win::RegisterClipboardFormat(kPngFormatName);
    std::optional<std::string> dibBytes, pngBytes;
    {
        auto clipboard = win::Clipboard::open(0);
        if (!clipboard) return std::nullopt;
        dibBytes = clipboard->get(win::CF_DIB);
        // Both forms are fetched now, because the DIB may prove unreadable only after the
        // clipboard object is gone.
        if (pngFormat) pngBytes = clipboard->get(pngFormat);
    }
    gdi::Dib dib;
    if (dibBytes && gdi::readPackedDib(bytesOf(*dibBytes), dib)) {
        gdi::Image image = gdi::dibToImage(dib);
        // A DIB that reads but gives a null image falls through to the PNG.
        if (!image.isNull()) return image;
    }
    if (pngBytes && gdi::readImageBytes(bytesOf(*pngBytes), dib)) {
        gdi::Image image = gdi::dibToImage(dib);
        if (!image.isNull()) return image;
    }
    return std::nullopt;
}

}  // namespace platform::forms

#include <QPainter>

#include "platform/forms/controls.h"
#include "platform/forms/imageedit.h"
#include "platform/vb/error.h"

namespace platform::forms {

void PictureBox::setPicture(const gdi::Image& picture) {
    picture_ = picture;
    if (picture.isNull()) return;
    const QImage& q = gdi::qimage(picture);
    // Pixels become twips, then the control's own units through scale.
    setWidth(q.width() * kTwipsPerPixel / scale());
    setHeight(q.height() * kTwipsPerPixel / scale());
    resized(q.width(), q.height());
    {
        // The block ends the painter before the canvas is told of the changed surface.
        QPainter p(&gdi::qimage(surface_->image));
        p.drawImage(0, 0, q);
    }
    canvas_->surfaceChanged(surface_);
    widget()->update();
}

void PictureBox::setPictureFromClipboard() {
    std::optional<gdi::Image> picture = clipboardPicture();
    // Thrown before setPicture, so the control keeps the picture it had.
    if (!picture) throw vb::VbError(kInvalidPicture, "PictureBox", "Invalid picture");
    setPicture(*picture);
}

}  // namespace platform::forms
