// The session clipboard against the system clipboard of a real X server (run under Xvfb).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/win/clipboard.h"

using namespace platform::win;

namespace {

// QGuiApplication keeps references to argc and argv, so they are static and live as long as it
// does. It is made at the first call, shared by both tests and never deleted.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "platform_clipboard_live_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

TEST(ClipboardLive, TextAndMetafileGoToTheSystemClipboardAndComeBack) {
    application();
    // Under another Qt platform the clipboard might not leave this process, and the checks below
    // would show nothing about an X server.
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    // The length is given because the text holds a NUL: 3 + 1 + 5 = 9 bytes, where a plain literal
    // would stop after 3.
    const std::string metafile("EMF\0bytes", 9);
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    ASSERT_TRUE(OpenClipboard(1));
    ASSERT_TRUE(SetClipboardData(CF_TEXT, "a.area;1;V"));
    ASSERT_TRUE(SetClipboardMetafile(metafile, png));
    ASSERT_TRUE(CloseClipboard());

    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    // The system side gets the text without the closing NUL that GetClipboardData adds.
    EXPECT_EQ(mime->text(), QStringLiteral("a.area;1;V"));
    EXPECT_EQ(mime->data(kMetafileMimeType), QByteArray(metafile.data(), 9));
    EXPECT_EQ(mime->data("image/png"), QByteArray(png.data(), 8));

    // What arrives there afterwards, as from another program, is taken in at the next opening.
    auto* other = new QMimeData;
    // QClipboard takes ownership in setMimeData, so the test does not delete it.
    other->setText(QStringLiteral("élan"));
    QGuiApplication::clipboard()->setMimeData(other);
    ASSERT_TRUE(OpenClipboard(1));
    // Two bytes of UTF-8 for the first letter, three more letters and the literal's own NUL make
    // 6.
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("\xc3\xa9lan", 6));
    // Foreign content replaces the whole store, so the metafile put earlier is gone too.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    ASSERT_TRUE(CloseClipboard());
}

// A metafile picture is offered to other programs as a Windows metafile file; one they offer
// is pasted as a picture.
TEST(ClipboardLive, MetafilePicturesGoOutAndComeInAsWindowsMetafiles) {
    application();
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    const std::string metafile("\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
                               "\x03\x00\x00\x00\x00\x00", 24);
    const std::string picture("\x08\x00\x00\x00\x64\x00\x00\x00\x32\x00\x00\x00", 12);  // anisotropic, 100 x 50
    ASSERT_TRUE(OpenClipboard(1));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(CF_METAFILEPICT, picture + metafile));
    ASSERT_TRUE(CloseClipboard());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    const QByteArray file = mime->data(kWmfMimeType);
    // The 12-byte picture header is not sent; a 22-byte file header stands before the 24 metafile
    // bytes instead.
    ASSERT_EQ(file.size(), 22 + 24);
    EXPECT_EQ(file.mid(22), QByteArray(metafile.data(), 24));

    auto* other = new QMimeData;
    // Offered without that file header, so there are no extents to take over.
    other->setData(kWmfMimeType, QByteArray(metafile.data(), 24));
    QGuiApplication::clipboard()->setMimeData(other);
    ASSERT_TRUE(OpenClipboard(1));
    const auto got = GetClipboardData(CF_METAFILEPICT);
    ASSERT_TRUE(got);
    // Mapping mode 8 (anisotropic) with both extents 0, followed by the metafile unchanged.
    EXPECT_EQ(*got, std::string("\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12) + metafile);
    ASSERT_TRUE(CloseClipboard());
}

}  // namespace
