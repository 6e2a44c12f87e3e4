// A top-level window showing a fixed picture, for the golden check's tests.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace goldentest {

inline QImage picture() {
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 60; ++x) img.setPixel(x, y, qRgb(0, 0, 128));
    // The line falls one pixel for two steps right, from (50, 20) to (109, 49), so it stays inside
    // the 120 by 80 picture.
    for (int i = 0; i < 60; ++i) img.setPixel(50 + i, 20 + i / 2, qRgb(200, 30, 30));
    return img;
}

class PictureWindow : public QWidget {
public:
    PictureWindow() {
        setWindowFlags(Qt::FramelessWindowHint);
        // paintEvent covers the whole fixed size with the picture, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(picture_.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }

private:
    QImage picture_ = picture();
};

}  // namespace goldentest
