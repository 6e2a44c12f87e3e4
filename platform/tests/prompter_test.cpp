#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/ui/qt_prompter.h"

namespace ui = platform::ui;

TEST(MessageBoxRequest, StyleFlagsDecodeAndDefaults) {
    struct Case { unsigned style; ui::Buttons buttons; ui::Icon icon; int defaultAnswer; bool system; };
    const Case cases[] = {
        {0, ui::Buttons::OK, ui::Icon::None, ui::IDOK, false},
        {ui::MB_OKCANCEL | ui::MB_ICONQUESTION, ui::Buttons::OKCancel, ui::Icon::Question, ui::IDOK, false},
        {35, ui::Buttons::YesNoCancel, ui::Icon::Question, ui::IDYES, false},
        {4132, ui::Buttons::YesNo, ui::Icon::Question, ui::IDYES, true},
        {ui::MB_YESNO | ui::MB_DEFBUTTON2, ui::Buttons::YesNo, ui::Icon::None, ui::IDNO, false},
        {ui::MB_ABORTRETRYIGNORE | ui::MB_DEFBUTTON3 | ui::MB_ICONSTOP, ui::Buttons::AbortRetryIgnore, ui::Icon::Stop, ui::IDIGNORE, false},
        {ui::MB_RETRYCANCEL | ui::MB_DEFBUTTON3, ui::Buttons::RetryCancel, ui::Icon::None, ui::IDRETRY, false},
        {4144, ui::Buttons::OK, ui::Icon::Exclamation, ui::IDOK, true},
    };
    for (const auto& c : cases) {
        auto r = ui::MessageBoxRequest::fromStyle("t", "c", c.style);
        EXPECT_EQ(r.buttons, c.buttons) << c.style;
        EXPECT_EQ(r.icon, c.icon) << c.style;
        EXPECT_EQ(r.defaultAnswer(), c.defaultAnswer) << c.style;
        EXPECT_EQ(r.modality == ui::Modality::System, c.system) << c.style;
        EXPECT_EQ(r.style(), c.style);
    }
}

TEST(ScriptedPrompter, AnswersInOrderAndRefusesTheUnexpected) {
    ui::ScriptedPrompter p;
    p.expect(ui::IDYES).expect(ui::IDCANCEL, "Save");
    EXPECT_EQ(p.messageBox(ui::MessageBoxRequest::fromStyle("Continue?", "Q", ui::MB_YESNO)), ui::IDYES);
    EXPECT_THROW(p.messageBox(ui::MessageBoxRequest::fromStyle("Delete it?", "Q", ui::MB_YESNO)), ui::UnexpectedPrompt);
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_THROW(p.messageBox(ui::MessageBoxRequest::fromStyle("another", "Q", 0)), ui::UnexpectedPrompt);
    EXPECT_EQ(p.boxes().size(), 3u);
    EXPECT_EQ(p.boxes()[1].text, "Delete it?");
}

TEST(ScriptedPrompter, InstalledPerTestAndScopedReplacement) {
    EXPECT_EQ(&ui::prompter(), &platform::testing::scriptedPrompter());
    {
        ui::ScopedScriptedPrompter scoped;
        EXPECT_EQ(&ui::prompter(), &*scoped);
        scoped->expect(ui::IDNO);
        EXPECT_EQ(ui::messageBox("q", "c", ui::MB_YESNO), ui::IDNO);
        ui::beep();
        EXPECT_EQ(scoped->beeps(), 1);
    }
    EXPECT_EQ(&ui::prompter(), &platform::testing::scriptedPrompter());
}

TEST(BatchPrompter, AnswersTheDefaultButton) {
    ui::BatchPrompter p;
    ::testing::internal::CaptureStderr();
    int a = p.messageBox(ui::MessageBoxRequest::fromStyle("Overwrite?", "Save", ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON2));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, ui::IDNO);
    EXPECT_NE(err.find("Overwrite?"), std::string::npos);
    EXPECT_NE(err.find("Save"), std::string::npos);
}

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's font caches may already be gone, and tearing the
    // application down after them leaves their pieces unreachable.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Clicks the button with the given text on the box that is up, once it is up.
void clickWhenShown(const QString& text, QString* seenText, QString* seenTitle) {
    QTimer::singleShot(50, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            clickWhenShown(text, seenText, seenTitle);
            return;
        }
        *seenText = box->text();
        *seenTitle = box->windowTitle();
        for (auto* b : box->buttons())
            if (b->text().remove('&') == text) {
                b->click();
                return;
            }
        box->reject();
    });
}
}  // namespace

TEST(QtPrompter, ShowsARealBoxAnsweredByTheUser) {
    app();
    ui::QtPrompter p;
    struct Case { unsigned style; QString click; int answer; };
    const Case cases[] = {
        {ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, "No", ui::IDNO},
        {ui::MB_OK | ui::MB_SYSTEMMODAL, "OK", ui::IDOK},
        {ui::MB_ABORTRETRYIGNORE, "Retry", ui::IDRETRY},
    };
    for (const auto& c : cases) {
        QString text, title;
        clickWhenShown(c.click, &text, &title);
        EXPECT_EQ(p.messageBox(ui::MessageBoxRequest::fromStyle("Save changes?", "Orbel GIS", c.style)), c.answer);
        EXPECT_EQ(text, "Save changes?");
        EXPECT_EQ(title, "Orbel GIS");
    }
}
