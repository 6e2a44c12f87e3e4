// The image edit control on a real X server (run under Xvfb): the marks drawn by mouse and the
// tool palette as the server shows it (the active window's colours, so a golden of its own).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "forms_testing.h"
#include "platform/forms/imageedit.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"
#include "platform/testing/live_input.h"

namespace formslive {

using namespace formstest;

void drag(ImageEdit& e, QPoint from, QPoint to) {
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        const QPointF at(p.x() + 0.5, p.y() + 0.5);
        QMouseEvent ev(type, at, e.canvas()->mapToGlobal(at), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(e.canvas(), &ev);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

using ImageEditLiveTest = FormsTest;

TEST_F(ImageEditLiveTest, PaletteAndMarksOnTheServer) {
    frmBare f(module);
    f.Load();
    f.Move(0, 0, 4000, 3000);
    auto& edit = f.add<ImageEdit>("ImgEdit");
    edit.Move(0, 0, 3000, 2400);
    f.Show();
    platform::testing::runLoopFor(100);
    edit.DisplayBlankImage(60, 40, 200, 200, 1);
    edit.setAnnotationType(annotation::FilledRect);
    edit.setAnnotationFillColor(0x00FFFF);
    drag(edit, {5, 5}, {30, 20});
    edit.setAnnotationType(annotation::HollowRect);
    edit.setAnnotationLineColor(0xFF0000);
    drag(edit, {35, 10}, {55, 35});
    EXPECT_TRUE(platform::testing::matchesGolden(platform::gdi::qimage(edit.composedPicture()), "imageedit_live_marks"));

    edit.ShowAnnotationToolPalette();
    platform::testing::runLoopFor(300);
    const QImage grab = platform::testing::grabTopLevel(edit.toolPalette());
    EXPECT_TRUE(platform::testing::matchesGolden(grab, "imageedit_palette_live"));
}

}  // namespace formslive
