#include "vanilla/services/frmMsgBox.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/gdi/image_qt.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

// The splash window as the message box sees it: a form of that name.
struct MsgBoxSplashForm : forms::Form {
    explicit MsgBoxSplashForm(forms::Module& module) : Form("frmSplash", module) {}
};

// The main window (frmTrevast with its map control) in place, a message box laid out or
// shown, every box answered by the test.
class MsgBoxTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), platform::com::S_OK);
        m::MsgBoxText.clear();
        m::MsgBoxTitle.clear();
        m::MsgBoxStyle = 0;
        m::InMsgBox = false;
    }
    void TearDown() override {
        if (splash_) splash_->Unload();
        splash_.reset();
        Box().Unload();
        MainWindow().Unload();
        platform::com::CoUninitialize();
        AppTest::TearDown();
    }
    static frmMsgBox& Box() { return forms::ThisModule().instance<frmMsgBox>(); }
    static frmTrevast& MainWindow() { return forms::ThisModule().instance<frmTrevast>(); }
    // The main window loaded, at a place and with a caption of the test's.
    frmTrevast& OpenMainWindow(const std::string& caption = "OrbelGIS - Roads.tvx") {
        frmTrevast& main = MainWindow();
        main.Load();
        main.setCaption(caption);
        main.Move(1500, 900, 9000, 6000);
        return main;
    }
    MsgBoxSplashForm& Splash() {
        if (!splash_) splash_ = std::make_unique<MsgBoxSplashForm>(forms::ThisModule());
        return *splash_;
    }
    // Lays the box out for a message as the main module's route does.
    frmMsgBox& LaidOut(const std::string& text, double style, const std::string& title = {}) {
        m::MsgBoxText = text;
        m::MsgBoxStyle = style;
        m::MsgBoxTitle = title;
        Box().Signal().setText("Refresh");
        return Box();
    }
    // Every box shown from now on is answered by `answer`; one left open fails and is hidden.
    void Answer(std::function<void(frmMsgBox&)> answer) {
        answerModal<frmMsgBox>([answer](frmMsgBox& box) {
            answer(box);
            if (box.loaded() && box.Visible()) {
                ADD_FAILURE() << "the box stayed open";
                box.Hide();
            }
        });
    }
    // The indexes of the shown buttons, left to right.
    static std::vector<int> ShownButtons(frmMsgBox& box) {
        std::vector<std::pair<double, int>> at;
        for (std::int16_t i = 0; i < frmMsgBox::kButtons; ++i)
            if (box.cmdButton()(i).Visible()) at.emplace_back(box.cmdButton()(i).Left(), i);
        std::sort(at.begin(), at.end());
        std::vector<int> out;
        for (const auto& a : at) out.push_back(a.second);
        return out;
    }
    static int ShownIcon(frmMsgBox& box) {
        int shown = -1;
        for (std::int16_t i = 0; i < frmMsgBox::kIcons; ++i)
            if (box.picIcon()(i).Visible()) {
                EXPECT_EQ(shown, -1) << "two icons";
                shown = i;
            }
        return shown;
    }
    // A character typed into the box where its focus is.
    static void Type(frmMsgBox& box, char c) {
        QWidget* target = box.widget()->focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(target, &press);
    }

private:
    std::unique_ptr<MsgBoxSplashForm> splash_;
};

// The lengths of the lines of a text broken by carriage returns.
std::vector<std::size_t> MsgBoxLineLengths(const std::string& text) {
    std::vector<std::size_t> out{0};
    for (char c : text) {
        if (c == '\r') out.push_back(0);
        else ++out.back();
    }
    return out;
}

TEST_F(MsgBoxTest, ControlsAsDesigned) {
    frmMsgBox& box = Box();
    ASSERT_EQ(box.cmdButton().Count(), frmMsgBox::kButtons);
    const char* captions[] = {"&OK", "&Abort", "&Retry", "&Ignore", "&YES", "&NO", "&Cancel", "Yes to All"};
    for (std::int16_t i = 0; i < frmMsgBox::kButtons; ++i) {
        const forms::CommandButton& b = box.cmdButton()(i);
        EXPECT_EQ(b.Caption(), captions[i]);
        EXPECT_EQ(b.Width(), 915);
        EXPECT_EQ(b.Height(), 375);
        EXPECT_EQ(b.FontName(), "Arial");
        EXPECT_EQ(b.FontSize(), 8.25);
    }
    EXPECT_EQ(box.labMessage().FontName(), "Arial");
    EXPECT_TRUE(box.labMessage().AutoSize());
    // Until a layout has run (on a box of its own: the shared one may have run one).
    frmMsgBox fresh(forms::ThisModule());
    EXPECT_EQ(fresh.FocusButton, -1);
    // The icons: a red stop sign, a green, a yellow and a blue disc with their white or black
    // marks, and the program's own framed sheet.
    ASSERT_EQ(box.picIcon().Count(), frmMsgBox::kIcons);
    const struct {
        int icon, x, y;
        QColor colour;
    } pixels[] = {
        {0, 16, 3, QColor(204, 0, 0)},   {0, 16, 16, QColor(255, 255, 255)}, {1, 16, 2, QColor(0, 153, 0)},
        {2, 16, 3, QColor(255, 255, 0)}, {2, 16, 10, QColor(0, 0, 0)},       {3, 16, 3, QColor(0, 0, 204)},
        {3, 16, 8, QColor(255, 255, 255)}, {3, 16, 20, QColor(255, 255, 255)}, {4, 16, 3, QColor(0, 0, 0)},
    };
    for (const auto& p : pixels) {
        const forms::PictureBox& icon = box.picIcon()(static_cast<std::int16_t>(p.icon));
        EXPECT_EQ(icon.Width(), 480);
        EXPECT_EQ(icon.Height(), 480);
        EXPECT_EQ(qimage(icon.image()).pixelColor(p.x, p.y), p.colour) << p.icon << " at " << p.x << "," << p.y;
    }
    // The question mark is drawn on its disc.
    const QImage& question = qimage(box.picIcon()(1).image());
    int white = 0;
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) white += question.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 10);
}

TEST_F(MsgBoxTest, LongTextsWithoutBreaksOfTheirOwnWrapAtSixtyCharacters) {
    OpenMainWindow();
    const std::string text130 =
        "The layer you selected holds features of other areas which are read only in this document, so edit "
        "them from the one that owns it.";
    ASSERT_EQ(text130.size(), 130u);
    const std::string withFeed = std::string(120, 'x') + "\n" + std::string(79, 'y');
    const std::string withReturn = std::string(100, 'x') + "\r" + std::string(99, 'y');
    std::string accented;
    for (int i = 0; i < 70; ++i) accented += "\xC3\xA9";  // 70 characters, 140 bytes
    const struct {
        const char* name;
        std::string text, wrapped;
    } cases[] = {
        {"59 characters", std::string(59, 'a'), std::string(59, 'a')},
        {"60 characters", std::string(60, 'a'), std::string(60, 'a')},
        {"61 without a space", std::string(61, 'a'), std::string(60, 'a') + "\r" + "a"},
        {"130 with spaces", text130,
         "The layer you selected holds features of other areas which\rare read only in this document, so edit "
         "them from the one\rthat owns it."},
        {"a space at 60", std::string(59, 'a') + " " + std::string(59, 'b') + " " + std::string(10, 'c'),
         std::string(59, 'a') + "\r" + std::string(59, 'b') + "\r" + std::string(10, 'c')},
        {"a line feed", withFeed, withFeed},
        {"a carriage return", withReturn, withReturn},
        {"counted in characters", accented, accented.substr(0, 120) + "\r" + accented.substr(120)},
    };
    for (const auto& c : cases) {
        frmMsgBox& box = LaidOut(c.text, 0);
        EXPECT_EQ(m::MsgBoxText, c.wrapped) << c.name;
        EXPECT_EQ(box.labMessage().Caption(), c.wrapped) << c.name;
        // What the tests' prompter sees of it is the text as given.
        if (c.text != withReturn) {
            EXPECT_EQ(vanilla_testing::unwrappedMessage(c.wrapped), c.text) << c.name;
        }
    }
    // Lines after a hard break hold one character fewer.
    LaidOut(std::string(150, 'z'), 0);
    EXPECT_EQ(MsgBoxLineLengths(m::MsgBoxText), (std::vector<std::size_t>{60, 59, 31}));
    EXPECT_EQ(vanilla_testing::unwrappedMessage(m::MsgBoxText), std::string(150, 'z'));
}

TEST_F(MsgBoxTest, EveryStyleShowsItsButtonsInIndexOrderWithTheFocusOnTheFirst) {
    OpenMainWindow();
    const std::vector<int> ok{0};
    const std::vector<std::vector<int>> sets = {
        ok, {0, 6}, {1, 2, 3}, {4, 5, 6}, {4, 5}, {2, 6}, ok, {4, 5, 6, 7}, {4, 5, 7}, ok, ok, ok, ok, ok, ok, ok,
    };
    for (int style = 0; style < 16; ++style) {
        // The system box's default-button and modality bits change nothing.
        for (int extra : {0, 256, 4096}) {
            frmMsgBox& box = LaidOut("Proceed?", style + 32 + extra);
            EXPECT_EQ(ShownButtons(box), sets[static_cast<std::size_t>(style)]) << style + extra;
            EXPECT_EQ(box.FocusButton, sets[static_cast<std::size_t>(style)].front()) << style + extra;
            for (int i = 0; i < frmMsgBox::kButtons; ++i) {
                const auto& set = sets[static_cast<std::size_t>(style)];
                EXPECT_EQ(box.ButtonShown[static_cast<std::size_t>(i)], std::count(set.begin(), set.end(), i) == 1);
            }
        }
    }
}

TEST_F(MsgBoxTest, IconByStyleAndTheSizeAndInnerLayoutWithAndWithoutIt) {
    OpenMainWindow();
    const struct {
        int value, icon;
    } icons[] = {{0, 4},   {16, 0},  {32, 1},  {48, 2},  {64, 3},  {80, 4},  {96, -1}, {112, 4},
                 {128, 4}, {144, 4}, {160, 4}, {176, 4}, {192, 4}, {208, 4}, {224, 4}, {240, 4}};
    for (const auto& c : icons) EXPECT_EQ(ShownIcon(LaidOut("Saved.", 4 + c.value)), c.icon) << c.value;

    // Yes and No: a row of two pitches of 915 + 200.
    const double R = 2 * (915 + 200);
    {
        SCOPED_TRACE("no icon");
        frmMsgBox& box = LaidOut("Saved.", 4 + 96);
        const forms::Label& label = box.labMessage();
        EXPECT_EQ(label.Left(), 120);
        EXPECT_EQ(label.Top(), 120);
        EXPECT_EQ(box.Width(), std::max(R, label.Width()) + 240);
        EXPECT_EQ(box.Height(), label.Height() + 375 + 650);
        EXPECT_EQ(box.cmdButton()(4).Top(), 120 + label.Height() + 120);
        EXPECT_EQ(box.cmdButton()(4).Left(), box.Width() / 2 - R / 2 + 100);
        EXPECT_EQ(box.cmdButton()(5).Left(), box.Width() / 2 - R / 2 + 1115 + 100);
    }
    {
        SCOPED_TRACE("icon higher than the text");
        frmMsgBox& box = LaidOut("Saved.", 4 + 0);
        const forms::Label& label = box.labMessage();
        const forms::PictureBox& icon = box.picIcon()(4);
        ASSERT_LT(label.Height(), 480);
        EXPECT_EQ(label.Left(), 480 + 240);
        EXPECT_EQ(icon.Left(), 120);
        EXPECT_EQ(icon.Top(), 120);
        EXPECT_EQ(label.Top(), 120 + (480 - label.Height()) / 2);
        EXPECT_EQ(box.Width(), std::max(480 + label.Width() + 120, R) + 360);
        EXPECT_EQ(box.Height(), 480 + 375 + 360 + (box.Height() - box.ScaleHeight()));
        EXPECT_EQ(box.cmdButton()(4).Top(), 480 + 240);
    }
    {
        SCOPED_TRACE("text higher than the icon");
        frmMsgBox& box = LaidOut("One\rTwo\rThree\rFour\rFive\rSix", 4 + 48);
        const forms::Label& label = box.labMessage();
        const forms::PictureBox& icon = box.picIcon()(2);
        ASSERT_GT(label.Height(), 480);
        EXPECT_EQ(label.Top(), 120);
        EXPECT_EQ(icon.Top(), 120 + (label.Height() - 480) / 2);
        EXPECT_EQ(box.cmdButton()(4).Top(), label.Height() + 240);
    }
    // Nothing of a wide earlier layout survives.
    LaidOut(std::string(59, 'w'), 7 + 96);
    frmMsgBox& box = LaidOut("Ok", 96);
    EXPECT_EQ(box.Width(), std::max(1115.0, box.labMessage().Width()) + 240);
    EXPECT_EQ(ShownButtons(box), std::vector<int>{0});
}

TEST_F(MsgBoxTest, CaptionFromTheTitleOrTheMainWindowsNameAndPlaceOverSplashOrMainWindow) {
    const struct {
        const char *mainCaption, *title, *shown;
    } captions[] = {
        {"OrbelGIS - Roads.tvx", "", "OrbelGIS"},
        {"  Orbel GIS  -  A - B", "", "Orbel GIS"},
        {"Orbel GIS", "", "Orbel GIS"},
        {"OrbelGIS - Roads.tvx", "Import", "Import"},
    };
    for (const auto& c : captions) {
        OpenMainWindow(c.mainCaption);
        EXPECT_EQ(LaidOut("Done.", 0, c.title).Caption(), c.shown) << c.mainCaption << " / " << c.title;
    }

    // Centred across the main window, its middle at two thirds of the window's height.
    OpenMainWindow();
    frmMsgBox& box = LaidOut("Done.", 0);
    EXPECT_EQ(box.Left(), 1500 + 9000 / 2 - box.Width() / 2);
    EXPECT_EQ(box.Top(), 900 + 2 * 6000 / 3 - box.Height() / 2);
    // A splash window that is loaded but hidden does not count; a visible one does.
    Splash().Move(3000, 2400, 6000, 4500);
    LaidOut("Done.", 0);
    EXPECT_EQ(box.Top(), 900 + 2 * 6000 / 3 - box.Height() / 2);
    Splash().Show();
    LaidOut("Done.", 0);
    EXPECT_EQ(box.Left(), 3000 + 6000 / 2 - box.Width() / 2);
    EXPECT_EQ(box.Top(), 2400 + 4500 / 2 - box.Height() / 2);
}

TEST_F(MsgBoxTest, AccessKeysOfCaptions) {
    const struct {
        const char *caption, *key;
    } cases[] = {
        {"&Retry", "R"},  {"E&xit", "X"},        {"Yes to All", "Y"}, {"Save &&As &Now", "N"}, {"Ends&", ""},
        {"&&", ""},       {"", ""},              {"a&&b", "A"},       {"&&&&x", "X"},          {"&\xC3\xA9t\xC3\xA9", "\xC3\x89"},
    };
    for (const auto& c : cases) EXPECT_EQ(frmMsgBox::AccessKeyOf(c.caption), c.key) << c.caption;
}

TEST_F(MsgBoxTest, TypedKeysAnswerByTheShownButtonsAccessKeys) {
    OpenMainWindow();
    // Yes and No: the focus on Yes; N in either case answers No, C nothing.
    for (const char key : {'N', 'n'}) {
        Answer([&](frmMsgBox& box) {
            EXPECT_EQ(box.widget()->focusWidget(), box.cmdButton()(4).widget());
            Type(box, 'c');
            EXPECT_TRUE(box.Visible());
            EXPECT_EQ(m::MsgBoxAnswer, -1);
            Type(box, key);
        });
        EXPECT_EQ(m::MsgBoxFn("Replace the layer?", 4 + 32), 7) << key;
    }
    // Yes to All answers only when clicked; Y is the key of Yes, the first button that has it.
    Answer([](frmMsgBox& box) {
        EXPECT_EQ(ShownButtons(box), (std::vector<int>{4, 5, 6, 7}));
        box.cmdButton()(7).setValue(true);
    });
    EXPECT_EQ(m::MsgBoxSub("Replace every layer?", 7), 8);
    Answer([](frmMsgBox& box) { Type(box, 'y'); });
    EXPECT_EQ(m::MsgBoxSub("Replace every layer?", 7), 6);
    // A key of a button the style does not show answers nothing.
    Answer([](frmMsgBox& box) {
        box.AnswerByKey('R');
        EXPECT_TRUE(box.Visible());
        box.AnswerByKey('c');
    });
    EXPECT_EQ(m::MsgBoxSub("Stop?", 1), 2);
    // Closed by its close box: no answer, not the last one; the next message loads it anew.
    Answer([](frmMsgBox& box) { box.closeFromControlMenu(); });
    EXPECT_EQ(m::MsgBoxFn("Delete every layer?", 4), -1);
    Answer([](frmMsgBox& box) { Type(box, 'y'); });
    EXPECT_EQ(m::MsgBoxFn("Delete every layer?", 4), 6);
}

TEST_F(MsgBoxTest, OneTranslatedInstanceAnswersEveryMessageOnceTheMainWindowIsLoaded) {
    phrasebook_testing::LrtContents contents;
    contents.rows = {
        {"layer saved", "Layer saved", "Ebene gespeichert", std::nullopt},
        {"&yes", "&YES", "&Ja", std::nullopt},
        {"&no", "&NO", "&Nein", std::nullopt},
    };
    phrasebook::activeLanguage() = "German";
    m::AppTranslator = std::make_shared<phrasebook::Translator>();
    m::AppTranslator->setDatabaseName(phrasebook_testing::makeLrt("ORBELGIS.LRT", contents));
    OpenMainWindow();

    forms::Screen().setMousePointer(forms::vbHourglass);
    std::vector<frmMsgBox*> shown;
    Answer([&](frmMsgBox& box) {
        shown.push_back(&box);
        EXPECT_TRUE(m::InMsgBox);
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
        EXPECT_EQ(box.owner(), &MainWindow());
        EXPECT_EQ(box.labMessage().Caption(), "Ebene gespeichert");
        EXPECT_EQ(box.cmdButton()(5).Caption(), "&Nein");
        Type(box, 'j');
    });
    m::MsgBoxTitle = "left over";
    EXPECT_EQ(m::MsgBoxSub("Layer saved", 4 + 64), 6);
    EXPECT_EQ(m::MsgBoxTitle, "");
    EXPECT_EQ(m::MsgBoxText, "Ebene gespeichert");
    EXPECT_FALSE(m::InMsgBox);
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbHourglass);
    // Hidden, not unloaded: the next message reuses it, its captions translated once.
    EXPECT_TRUE(Box().loaded());
    EXPECT_FALSE(Box().Visible());
    EXPECT_EQ(m::MsgBoxFn("Layer saved", 4), 6);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    // No system box was asked.
    EXPECT_TRUE(boxes().boxes().empty());
    forms::Screen().setMousePointer(forms::vbDefault);
}

TEST_F(MsgBoxTest, TitledMessagesUseTheApplicationBoxEvenBeforeTheMainWindow) {
    Answer([](frmMsgBox& box) {
        EXPECT_EQ(box.Caption(), "Import");
        box.cmdButton()(6).setValue(true);
    });
    EXPECT_EQ(m::MsgBoxTitleFn("Stop the import?", 1, "Import"), 2);
    EXPECT_EQ(m::MsgBoxTitle, "Import");
    m::MsgBoxTitleSub("Stop the import?", 1, "Import");
    EXPECT_EQ(m::MsgBoxAnswer, 2);
    EXPECT_TRUE(boxes().boxes().empty());
}

}  // namespace
