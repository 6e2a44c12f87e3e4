// The image edit control: marks drawn with the mouse at two zooms, burnt in and saved as BMP
// and TIFF; zoom and scroll bars; selecting and deleting marks; the events' arguments; the
// clipboard between controls and processes; bad files and failed saves.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cstdio>
#include <fstream>

#include "forms_testing.h"
#include "platform/forms/clipboardpicture.h"
#include "platform/forms/imageedit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/imagefile.h"
#include "platform/sys/faults.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"

namespace formstest {
namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace win = platform::win;

// Set only for the child run of PngFromAnotherProcessIsAvailable, which uses its presence to tell
// which of the two roles it plays.
constexpr const char* kOtherProcess = "IMAGEEDIT_OTHER_PROCESS";
// Carries the parent's test home to the child, which has to work in that folder to reach the
// parent's clipboard.
constexpr const char* kParentHome = "IMAGEEDIT_PARENT_HOME";

// Mouse input on the canvas at picture pixels: the point lands inside the zoomed pixel.
struct Mouse {
    // Borrowed, and its zoom is read anew for each event, so one Mouse stays right after setZoom.
    ImageEdit& edit;
    // Gives the middle of the zoomed pixel. At 250 percent z is 2.5, so picture pixel 10 covers 25
    // to 27.5 on the canvas and the point is 26.25; aiming at the edge would let rounding pick the
    // neighbour.
    QPointF at(QPoint p) const {
        const double z = edit.Zoom() / 100;
        return {p.x() * z + z / 2, p.y() * z + z / 2};
    }
    // Delivers the event synchronously, so the control has handled it by the time this returns and
    // the tests can check state without running the event loop. The button is the one that
    // changed, held is the state after the change.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        const QPointF local = at(p);
        QMouseEvent e(type, local, edit.canvas()->mapToGlobal(local), button, held, mods);
        QCoreApplication::sendEvent(edit.canvas(), &e);
    }
    // The pressed button is also passed as held, since Qt counts it among the buttons down during
    // its own press.
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) const {
        send(QEvent::MouseButtonPress, p, b, b, mods);
    }
    // A move changes no button, hence NoButton, but the left one must be reported as held or the
    // move would not read as a drag.
    void move(QPoint p) const { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    // The released button is already absent from the held set, as Qt reports it.
    void release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Even with an empty via there is one move to the end point before the release, so the control
    // sees a drag and not a press and release far apart.
    void drag(QPoint from, std::initializer_list<QPoint> via, QPoint to) const {
        press(from);
        for (QPoint p : via) move(p);
        move(to);
        release(to);
    }
    void click(QPoint p) const {
        press(p);
        release(p);
    }
};

// Sends only key presses that carry their text, with key code 0, which is enough for a line edit
// to insert the character.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &down);
    }
}
// Enter is recognised by its key code, so unlike type this sends no text.
void pressEnter(QWidget* w) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
}

// The editor is a child of the canvas while a text is being typed, and the result is null when
// there is none. Look it up afresh for each text instead of keeping the pointer.
QLineEdit* textEditor(ImageEdit& e) { return e.canvas()->findChild<QLineEdit*>(); }

// Decodes a saved file from disk so its pixels can be compared with shown. Both convert to RGB32
// because QImage treats different formats as unequal. A failed open skips readAll and is reported
// with its reason, without ending the calling test.
QImage readBack(const fs::path& file) {
    gdi::ImageFile f;
    gdi::Dib dib;
    std::string why;
    EXPECT_TRUE(f.open(file, &why) && f.readAll(dib, &why)) << why;
    return gdi::qimage(gdi::dibToImage(dib)).convertToFormat(QImage::Format_RGB32);
}

// The picture with its marks drawn in, in the same format as readBack, so the two compare with ==.
QImage shown(const ImageEdit& e) { return gdi::qimage(e.composedPicture()).convertToFormat(QImage::Format_RGB32); }

// Returns standard output and error together and drops the exit status, so callers must judge by
// the text. If the pipe cannot be opened the result is empty.
std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
// Judges by output: command -v prints something for a name it finds and nothing otherwise.
bool haveTool(const char* name) { return !shell(std::string("command -v ") + name).empty(); }

// Gives each test a shown form with one empty edit control of known size; tests put their own
// picture in it.
class ImageEditTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<frmBare>(module);
        form->Load();
        form->Move(0, 0, 6000, 5000);
        edit = &form->add<ImageEdit>("ImgEdit");
        // Positions are in twips, 15 to a pixel here, so 3000 by 2250 twips make the 200 x 150
        // pixel control that the zoom figures rely on.
        edit->Move(0, 0, 200 * 15, 150 * 15);
        form->Show();
        doEvents();
    }
    void TearDown() override {
        // The form goes before the base fixture is torn down, the reverse of SetUp; edit dangles
        // from here on.
        form.reset();
        FormsTest::TearDown();
    }
    fs::path file(const std::string& name) const { return platform::testing::testHome() / name; }

    // One mark of each kind drawn by mouse, in picture pixels whatever the zoom.
    void drawEveryMark(ImageEdit& e) {
        // Leaves six marks in drawing order: line, freehand, hollow rectangle, filled rectangle,
        // typed text, stamp. Callers index them by that order, so text is at 4 and the stamp at 5.
        Mouse m{e};
        e.setAnnotationLineWidth(3);
        // Colours hold red in the low byte, so further down 0xFF0000 is blue and 0x00FFFF is
        // yellow.
        e.setAnnotationLineColor(0x0000FF);  // red
        e.setAnnotationType(annotation::StraightLine);
        m.drag({10, 10}, {{30, 20}}, {50, 30});
        e.setAnnotationType(annotation::Freehand);
        e.setAnnotationLineColor(0x008000);
        // The points on the way give the stroke its bends, which a straight drag between the ends
        // would lack.
        m.drag({10, 50}, {{20, 60}, {30, 52}, {40, 70}}, {55, 60});
        e.setAnnotationType(annotation::HollowRect);
        e.setAnnotationLineColor(0xFF0000);
        e.setAnnotationLineWidth(2);
        m.drag({70, 10}, {{80, 20}}, {110, 40});
        e.setAnnotationType(annotation::FilledRect);
        e.setAnnotationFillColor(0x00FFFF);
        m.drag({110, 80}, {}, {75, 50});  // from the lower corner
        e.setAnnotationType(annotation::TypedText);
        e.setAnnotationFontColor(0x800080);
        // The click only opens an editor at that point; the mark is made when Enter ends the
        // typing.
        m.click({5, 75});
        type(textEditor(e), "Ab");
        pressEnter(textEditor(e));
        e.setAnnotationType(annotation::RubberStamp);
        // The text has to be set before the click, because that one click places the whole stamp.
        e.setAnnotationStampText("OK");
        m.click({60, 72});
    }

    std::unique_ptr<frmBare> form;
    // Refers to the control added to form, and is valid only while form lives.
    ImageEdit* edit = nullptr;
};

TEST_F(ImageEditTest, MarksDrawnAtAnyZoomBurnAndSaveToTheSamePixels) {
    QImage atFirstZoom;
    for (double zoom : {100.0, 250.0}) {
        SCOPED_TRACE(zoom);
        // Each pass starts from a blank picture, otherwise the marks burnt in by the first pass
        // would lie beneath those of the second.
        edit->DisplayBlankImage(120, 90, 200, 200, 1);
        edit->setZoom(zoom);
        drawEveryMark(*edit);
        const auto marks = edit->annotationMarks();
        ASSERT_EQ(marks.size(), 6u);
        EXPECT_EQ(marks[4].text, "Ab");
        EXPECT_EQ(marks[5].text, "OK");
        const QImage composed = shown(*edit);
        EXPECT_TRUE(platform::testing::matchesGolden(composed, "imageedit_marks"));
        // The first pass only records the reference and compares it with itself; the pass at 250
        // percent is the one that can show a shift.
        if (atFirstZoom.isNull()) atFirstZoom = composed;
        EXPECT_EQ(composed, atFirstZoom) << "marks moved with the zoom";

        // Saved without burning in: the pixels carry the marks, which stay marks.
        edit->SaveAs(file("marks.bmp").string(), 3);
        // The number after the name picks the format, 1 for TIFF and 3 for BMP.
        edit->SaveAs(file("marks.tif").string(), 1, 6, 1);
        EXPECT_EQ(readBack(file("marks.bmp")), composed);
        EXPECT_EQ(readBack(file("marks.tif")), composed);
        EXPECT_EQ(edit->annotationMarks().size(), 6u);

        // The marks become pixels: the list empties while the composed picture stays equal, so
        // nothing may be drawn twice or lost.
        edit->BurnInAnnotations(0, 2);
        EXPECT_TRUE(edit->annotationMarks().empty());
        EXPECT_EQ(shown(*edit), composed);
        edit->SaveAs(file("burnt.tif").string(), 1, 6, 1);
        edit->SaveAs(file("burnt.bmp").string(), 3);
        EXPECT_EQ(readBack(file("burnt.tif")), composed);
        EXPECT_EQ(readBack(file("burnt.bmp")), composed);
    }
    // Outside tools check size, resolution and layout, which reading back with our own reader
    // could not prove. The files are those of the last pass, at 250 percent.
    if (haveTool("tiffinfo")) {
        const std::string info = shell("tiffinfo " + file("burnt.tif").string());
        EXPECT_NE(info.find("Image Width: 120 Image Length: 90"), std::string::npos) << info;
        EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
        EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
        EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info;
    } else {
        // A missing tool fails the test instead of skipping it, so the header checks cannot
        // silently stop running.
        ADD_FAILURE() << "tiffinfo (libtiff-tools) is not installed";
    }
    if (haveTool("identify")) {
        // 200 dots an inch are 78.74 a centimetre.
        const std::string info = shell("identify -format '%m %w %h %z %x %y %U' " + file("burnt.bmp").string());
        // rfind from position 0 can match only at the start, so this asks whether the output
        // begins with BMP.
        EXPECT_EQ(info.rfind("BMP", 0), 0u) << info;
        // Only 78.7 is matched, which leaves room for however many further digits the tool prints.
        EXPECT_NE(info.find(" 120 90 8 78.7"), std::string::npos) << info;
        EXPECT_NE(info.find("PixelsPerCentimeter"), std::string::npos) << info;
    } else {
        ADD_FAILURE() << "identify (imagemagick) is not installed";
    }
}

TEST_F(ImageEditTest, ZoomScrollBarsAndZoomToSelection) {
    edit->DisplayBlankImage(120, 90, 200, 200, 1);
    struct Case {
        double zoom;
        int width, height;
        bool bars;
    };
    // The control is 200 x 150 pixels.
    const Case cases[] = {{100, 120, 90, false}, {200, 240, 180, true}, {400, 480, 360, true}, {150, 180, 135, false}};
    // Each case either fits in both directions or overflows in both, so one flag serves both bars:
    // 240 x 180 exceeds 200 x 150, while 180 x 135 does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        edit->setZoom(c.zoom);
        // Lets the pending layout run, so the bars have been shown or hidden before they are
        // checked.
        doEvents();
        EXPECT_EQ(edit->canvas()->size(), QSize(c.width, c.height));
        EXPECT_EQ(edit->scrollArea()->horizontalScrollBar()->isVisible(), c.bars);
        EXPECT_EQ(edit->scrollArea()->verticalScrollBar()->isVisible(), c.bars);
    }
    // A zoom of zero is refused as an invalid property value.
    EXPECT_EQ(errorOf([&] { edit->setZoom(0); }), 380);

    // One rectangle drawn from either corner zooms the same.
    edit->setZoom(100);
    // From here a drag draws a selection rectangle rather than a mark.
    edit->setSelectionRectangle(true);
    Mouse m{*edit};
    std::vector<double> zooms;
    for (auto [from, to] : {std::pair{QPoint(20, 10), QPoint(60, 40)}, std::pair{QPoint(60, 40), QPoint(20, 10)},
                            std::pair{QPoint(60, 10), QPoint(20, 40)}}) {
        // Back to 100 each round, so all three drags start under the same conditions and not at
        // the zoom the last one reached.
        edit->setZoom(100);
        m.drag(from, {}, to);
        edit->ZoomToSelection();
        zooms.push_back(edit->Zoom());
    }
    // Both end pixels count: rows 10 to 40 are 31 and columns 20 to 60 are 41. The fits are about
    // 483.9 and 487.8 percent, and the smaller is taken so that the whole selection stays in view.
    EXPECT_DOUBLE_EQ(zooms[0], 15000.0 / 31);  // 150 pixels over 31 rows beats 200 over 41 columns
    EXPECT_EQ(zooms[1], zooms[0]);
    EXPECT_EQ(zooms[2], zooms[0]);
}

TEST_F(ImageEditTest, SelectByClickAndBandDeletesOnlyTheSelectedWithTheEventsInPicturePixels) {
    edit->DisplayBlankImage(120, 90, 200, 200, 1);
    edit->setZoom(250);
    Log events;
    // The handlers write their arguments as text, so one comparison checks the values and the
    // order of events across handlers.
    edit->MouseDown = [&](std::int16_t b, std::int16_t s, std::int32_t x, std::int32_t y) {
        events.push_back("MouseDown " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
                         std::to_string(y));
    };
    edit->MarkSelect = [&](std::int16_t b, std::int16_t s, std::int32_t l, std::int32_t t, std::int32_t w,
                           std::int32_t h, std::int16_t type, std::string group) {
        events.push_back("MarkSelect " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(l) + " " +
                         std::to_string(t) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                         std::to_string(type) + " [" + group + "]");
    };
    edit->SelectionRectDrawn = [&](std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) {
        events.push_back("SelectionRectDrawn " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(w) +
                         " " + std::to_string(h));
    };
    Mouse m{*edit};
    edit->setAnnotationType(annotation::FilledRect);
    m.drag({10, 10}, {}, {19, 14});   // 10..19 x 10..14
    m.drag({40, 10}, {}, {49, 19});
    m.drag({10, 60}, {}, {29, 69});
    // Drops what was logged while drawing, leaving only the events of selecting.
    events.clear();

    edit->setAnnotationType(annotation::Select);
    m.press({12, 12});
    m.release({12, 12});
    // A rubber band round the third mark, shift adding it to the first.
    m.press({5, 55}, Qt::ShiftModifier);
    m.move({35, 75});
    m.release({35, 75}, Qt::ShiftModifier);
    // Positions are in picture pixels although the zoom is 250. MarkSelect reports the bounds of
    // the mark and not of the band: 10 to 29 by 60 to 69 gives 20 x 10. The second number is the
    // shift state, 1 while shift is held.
    EXPECT_EQ(events, (Log{"MouseDown 1 0 12 12", "MarkSelect 1 0 10 10 10 5 4 []", "MouseDown 1 1 5 55",
                           "MarkSelect 1 1 10 60 20 10 4 []"}));
    // Removes both selected marks; had the shifted band replaced the selection instead of adding
    // to it, two marks would remain.
    edit->DeleteSelectedAnnotations();
    const auto left = edit->annotationMarks();
    ASSERT_EQ(left.size(), 1u);
    // The survivor is the second mark, the one never selected.
    EXPECT_EQ(left[0].left, 40);

    events.clear();
    edit->setSelectionRectangle(true);
    m.drag({30, 20}, {{25, 15}}, {8, 4});
    // Drawn towards the upper left, yet reported from its upper left corner: columns 8 to 30 are
    // 23 wide and rows 4 to 20 are 17 high.
    EXPECT_EQ(events, (Log{"MouseDown 1 0 30 20", "SelectionRectDrawn 8 4 23 17"}));
    // A rectangle of no size takes away the selection just drawn, which would otherwise change the
    // zoom in the next call.
    edit->DrawSelectionRect(0, 0, 0, 0);
    edit->ZoomToSelection();  // nothing to zoom to
    EXPECT_EQ(edit->Zoom(), 250);
}

TEST_F(ImageEditTest, TypedTextEndsByEnterOrAClickAndThePaletteSelectsTools) {
    edit->DisplayBlankImage(120, 90, 200, 200, 1);
    Mouse m{*edit};
    edit->setAnnotationType(annotation::TypedText);
    m.click({10, 10});
    // Stops here if no editor opened, since the next line would dereference null.
    ASSERT_NE(textEditor(*edit), nullptr);
    type(textEditor(*edit), "one");
    pressEnter(textEditor(*edit));
    m.click({10, 40});
    type(textEditor(*edit), "two");
    m.click({80, 80});  // ends "two", begins a third that stays empty
    edit->setAnnotationType(annotation::None);  // an empty text leaves no mark
    const auto marks = edit->annotationMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].text, "one");
    EXPECT_EQ(marks[1].text, "two");
    // The clicked point becomes the top of the text, in picture pixels.
    EXPECT_EQ(marks[1].top, 40);

    Log tools;
    edit->ToolSelected = [&](std::int16_t code) { tools.push_back(std::to_string(code)); };
    edit->ShowAnnotationToolPalette();
    QWidget* palette = edit->toolPalette();
    ASSERT_NE(palette, nullptr);
    doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(palette), "imageedit_palette"));
    // Buttons are found by object name, "tool" and the code, so these names are part of what the
    // palette must keep. Code 8 comes last because the check below expects the rubber stamp to be
    // the current tool.
    for (int code : {3, 11, 8}) palette->findChild<QToolButton*>(QStringLiteral("tool%1").arg(code))->click();
    EXPECT_EQ(tools, (Log{"3", "11", "8"}));
    EXPECT_EQ(edit->AnnotationType(), annotation::RubberStamp);
    edit->HideAnnotationToolPalette();
    // Hiding keeps the palette widget alive, so the pointer taken earlier can still be asked.
    EXPECT_FALSE(palette->isVisible());
}

TEST_F(ImageEditTest, ClipboardCopyPasteMeasureAndRefuse) {
    EXPECT_FALSE(edit->IsClipboardDataAvailable());  // empty clipboard
    edit->DisplayBlankImage(120, 90, 200, 200, 1);
    drawEveryMark(*edit);
    const QImage source = shown(*edit);
    // Left, top, width and height: columns 70 to 119 and rows 5 to 44, which takes in the hollow
    // rectangle and ends exactly at the picture's right edge.
    edit->ClipboardCopy(70, 5, 50, 40);
    EXPECT_TRUE(edit->IsClipboardDataAvailable());

    auto& other = form->add<ImageEdit>("ImgEdit2");
    other.DisplayBlankImage(100, 80, 200, 200, 1);
    other.ClipboardPaste();
    EXPECT_TRUE(other.pastePending());
    // Moved with the mouse, then fixed.
    Mouse m{other};
    // A pending paste lies at the top left, and this drag shifts it by 10 across and 5 down, so
    // its corner comes to rest at (10, 5).
    m.drag({10, 10}, {{15, 12}}, {20, 15});
    other.FixPendingPaste();
    EXPECT_FALSE(other.pastePending());
    const QImage pasted = shown(other);
    EXPECT_EQ(pasted.copy(10, 5, 50, 40), source.copy(70, 5, 50, 40));
    EXPECT_EQ(pasted.pixel(5, 2), qRgb(255, 255, 255));

    // A paste while one is pending fixes the first where it lies.
    other.ClipboardPaste();
    other.ClipboardPaste();
    other.FixPendingPaste();
    EXPECT_EQ(shown(other).copy(0, 0, 50, 40), source.copy(70, 5, 50, 40));

    // A picture box takes the clipboard's picture and its size.
    QImage wide(300, 200, QImage::Format_RGB32);
    wide.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(putClipboardPicture(gdi::toImage(wide)));
    auto& box = form->add<PictureBox>("Picture1");
    box.setPictureFromClipboard();
    // The box takes its size in twips, so 300 pixels become 4500.
    EXPECT_EQ(box.Width(), 300 * 15);
    EXPECT_EQ(box.Height(), 200 * 15);
    EXPECT_EQ(gdi::qimage(box.Picture()).size(), QSize(300, 200));

    // A DIB cut short is no picture, and nothing else is there.
    gdi::Dib dib;
    ASSERT_TRUE(gdi::imageToDib(gdi::toImage(wide), 24, dib));
    std::vector<std::uint8_t> packed = gdi::packedDib(dib);
    // The rows need 300 x 200 x 3 = 180000 bytes, so half the block still holds the header but not
    // the pixels it promises.
    packed.resize(packed.size() / 2);
    {
        // The block limits the clipboard object to the write, so it is gone before the controls
        // look at the clipboard themselves.
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        clipboard->empty();
        clipboard->set(win::CF_DIB, {reinterpret_cast<const char*>(packed.data()), packed.size()});
    }
    // Availability depends on data that can be decoded, not merely on the format being present.
    EXPECT_FALSE(edit->IsClipboardDataAvailable());
    EXPECT_EQ(errorOf([&] { other.ClipboardPaste(); }), 481);
    EXPECT_EQ(errorOf([&] { box.setPictureFromClipboard(); }), 481);
}

// Run in a child process: puts only a PNG on the parent's clipboard.
TEST_F(ImageEditTest, PngFromAnotherProcessIsAvailable) {
    // The child's role: this same test, started again by the parent's half below, with the
    // variable set.
    if (platform::sys::getEnv(kOtherProcess)) {
        // Must come before the clipboard is opened, so that the child works in the parent's home
        // and not its own.
        setenv("ORBEL_HOME", platform::sys::getEnv(kParentHome)->c_str(), 1);
        QImage small(30, 20, QImage::Format_RGB32);
        small.fill(qRgb(0, 128, 255));
        gdi::Dib dib;
        ASSERT_TRUE(gdi::imageToDib(gdi::toImage(small), 24, dib));
        const fs::path png = fs::path(platform::sys::getEnv(kParentHome).value()) / "small.png";
        ASSERT_TRUE(gdi::writeImageFile(png, dib));
        std::ifstream in(png, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The format is asked for by name, which is how separate programs agree on the same one.
        const unsigned format = win::RegisterClipboardFormat("PNG");
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        clipboard->empty();
        ASSERT_TRUE(clipboard->set(format, bytes));
        // Without this return the child would go on to start a child of its own.
        return;
    }
    // The child inherits the environment, so this is set before the launch and removed after it to
    // keep later tests unaffected.
    setenv(kParentHome, platform::testing::testHome().c_str(), 1);
    const auto run = platform::testing::runThisProgram(kOtherProcess, "ImageEditTest.PngFromAnotherProcessIsAvailable");
    unsetenv(kParentHome);
    // An assertion that fails in the child shows up here as a non-zero status, with its output.
    ASSERT_EQ(run.status, 0) << run.output;
    {
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        // Shows that no DIB is on offer, so the availability and the paste below can only come
        // from the PNG.
        EXPECT_FALSE(clipboard->has(win::CF_DIB));
    }
    EXPECT_TRUE(edit->IsClipboardDataAvailable());
    edit->DisplayBlankImage(50, 50, 200, 200, 1);
    edit->ClipboardPaste();
    edit->FixPendingPaste();
    // The last pixel of the 30 x 20 picture has its colour, and the next one diagonally is still
    // blank, which fixes both the size and the place of the paste.
    EXPECT_EQ(shown(*edit).pixel(29, 19), qRgb(0, 128, 255));
    EXPECT_EQ(shown(*edit).pixel(30, 20), qRgb(255, 255, 255));
}

TEST_F(ImageEditTest, BadFilesRaise481AndLeaveTheDisplay) {
    edit->DisplayBlankImage(40, 30, 200, 200, 1);
    edit->setAnnotationType(annotation::FilledRect);
    Mouse{*edit}.drag({2, 2}, {}, {10, 10});
    // Taken with the mark in place, so the comparison in the loop covers picture and mark
    // together.
    const QImage before = shown(*edit);

    QImage good(64, 48, QImage::Format_RGB32);
    good.fill(qRgb(1, 2, 3));
    gdi::Dib dib;
    ASSERT_TRUE(gdi::imageToDib(gdi::toImage(good), 24, dib));
    ASSERT_TRUE(gdi::writeImageFile(file("good.bmp"), dib));
    ASSERT_TRUE(gdi::writeImageFile(file("good.tif"), dib));
    // Copies at most keep bytes; without the min, resize would pad a shorter file with zeros.
    auto cut = [&](const std::string& from, const std::string& to, std::size_t keep) {
        std::ifstream in(file(from), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(std::min(keep, bytes.size()));
        std::ofstream(file(to), std::ios::binary) << bytes;
    };
    // The picture needs 64 x 48 x 3 = 9216 bytes of pixels, so 60 bytes cannot hold it.
    cut("good.bmp", "damaged.bmp", 60);
    cut("good.tif", "truncated.tif", 200);
    fs::create_directory(file("folder.bmp"));
    std::ofstream(file("foreign.tif")) << "not a picture at all";
    for (const char* name : {"damaged.bmp", "truncated.tif", "folder.bmp", "foreign.tif", "missing.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] { edit->setImage(file(name).string()); }), 481);
        // The old picture and its mark must survive each failure, so a file has to be read
        // successfully before anything shown is given up.
        EXPECT_TRUE(edit->ImageDisplayed());
        EXPECT_EQ(shown(*edit), before);
        EXPECT_EQ(edit->annotationMarks().size(), 1u);
    }
    edit->setImage(file("good.tif").string());
    EXPECT_EQ(edit->ImageWidth(), 64);
    EXPECT_TRUE(edit->annotationMarks().empty());  // a new picture drops the marks
    edit->ClearDisplay();
    EXPECT_FALSE(edit->ImageDisplayed());
    EXPECT_EQ(edit->ImageWidth(), 0);
}

TEST_F(ImageEditTest, FailedSavesLeaveTheOldFileOrNone) {
    edit->DisplayBlankImage(40, 30, 200, 200, 1);
    const fs::path old = file("old.tif");
    std::ofstream(old) << "old";
    // Both formats are saved over the same name: the kind argument decides what is written, not
    // the extension.
    for (int kind : {3, 1}) {
        SCOPED_TRACE(kind);
        platform::sys::FaultPlan plan;
        // Makes the first rename fail with an error instead of ending the process. The plan is
        // built anew in each pass, so each save meets its own failure.
        plan.failAt = 1;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::rename);
        plan.crash = false;
        platform::sys::ScopedFaults faults(plan);
        EXPECT_NE(errorOf([&] { edit->SaveAs(old.string(), static_cast<std::int16_t>(kind)); }), 0);
        std::ifstream in(old);
        // The old contents survive because a save replaces the file only by the final rename.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old");
    }
    {
        platform::sys::FaultPlan plan;
        plan.failAt = 1;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::rename);
        plan.crash = false;
        platform::sys::ScopedFaults faults(plan);
        EXPECT_NE(errorOf([&] { edit->SaveAs(file("new.bmp").string(), 3); }), 0);
    }
    // A failed save also has to clear away its temporary file.
    for (const auto& entry : fs::directory_iterator(platform::testing::testHome()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_FALSE(fs::exists(file("new.bmp")));
    // A folder that takes no new files.
    const fs::path locked = file("locked");
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    // A user such as root can write despite the mode, and then the refusal cannot be provoked, so
    // the check is left out.
    if (::access(locked.c_str(), W_OK) != 0) {
        EXPECT_EQ(errorOf([&] { edit->SaveAs((locked / "new.bmp").string(), 3); }), 75);
        EXPECT_TRUE(fs::is_empty(locked));
    }
    ::chmod(locked.c_str(), 0755);
    // Kind 2 is refused as an invalid value, even though the name ends in .bmp.
    EXPECT_EQ(errorOf([&] { edit->SaveAs(file("x.bmp").string(), 2); }), 380);
    edit->ClearDisplay();
    // With no picture displayed there is nothing to save, which raises 5 even for a valid kind.
    EXPECT_EQ(errorOf([&] { edit->SaveAs(file("x.bmp").string(), 3); }), 5);
}

}  // namespace
}  // namespace formstest
