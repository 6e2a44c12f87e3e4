#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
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

TEST(FileDialogRequest, FilterPairsWithOrWithoutTheLastBar) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case { const char* filter; Pairs pairs; };
    const Case cases[] = {
        {"Maps|*.map|All|*.*|", {{"Maps", "*.map"}, {"All", "*.*"}}},
        {"Maps|*.map|All|*.*", {{"Maps", "*.map"}, {"All", "*.*"}}},
        {"Maps|*.map|All", {{"Maps", "*.map"}, {"All", ""}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        ui::FileDialogRequest r;
        r.filter = c.filter;
        EXPECT_EQ(r.filterPairs(), c.pairs) << c.filter;
    }
}

TEST(ScriptedPrompter, FileDialogsAnswerFromTheirQueueAndAreRecorded) {
    ui::ScriptedPrompter p;
    ui::FileDialogRequest r;
    r.title = "Open";
    r.filterIndex = 2;
    r.comboItems = {"a", "b"};
    r.comboChoice = 1;
    r.checks = {{"One", true}, {"Two", false}};
    p.expectFileDialog(ui::FileDialogAnswer::choose(r, "/x.map")).expectFileDialog([](const ui::FileDialogRequest& q) {
        auto a = ui::FileDialogAnswer::choose(q, "/y.map");
        a.checks[1] = true;
        return a;
    });
    EXPECT_EQ(p.pendingFileDialogs(), 2u);
    const auto first = p.fileDialog(r);
    EXPECT_FALSE(first.cancelled);
    EXPECT_EQ(first.file, "/x.map");
    EXPECT_EQ(first.filterIndex, 2);
    EXPECT_EQ(first.comboChoice, 1);
    EXPECT_EQ(first.checks, (std::vector<bool>{true, false}));
    EXPECT_EQ(p.fileDialog(r).checks, (std::vector<bool>{true, true}));
    EXPECT_THROW(p.fileDialog(r), ui::UnexpectedPrompt);
    EXPECT_EQ(p.fileDialogs().size(), 3u);
    EXPECT_EQ(p.fileDialogs()[0].title, "Open");
    EXPECT_EQ(p.pending(), 0u);  // message boxes keep their own queue
}

TEST(BatchPrompter, CancelsFileDialogs) {
    ui::FileDialogRequest r;
    r.title = "Import";
    r.filterIndex = 3;
    ui::BatchPrompter p;
    ::testing::internal::CaptureStderr();
    const auto a = p.fileDialog(r);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(a.cancelled);
    EXPECT_EQ(a.filterIndex, 3);
    EXPECT_NE(err.find("Import"), std::string::npos);
}

TEST(ScriptedPrompter, InputBoxesAnswerFromTheirQueueAndAreRecorded) {
    ui::ScriptedPrompter p;
    p.expectInputBox("Trevast quarry").expectInputBox(std::nullopt).expectInputBox(std::string()).expectInputBox(
        [](const ui::InputBoxRequest& q) -> std::optional<std::string> { return q.defaultText + " (2)"; });
    EXPECT_EQ(p.pendingInputBoxes(), 4u);
    const ui::InputBoxRequest r{"Please enter a value.", "Enter Description", "Old mill"};
    EXPECT_EQ(p.inputBox(r), "Trevast quarry");
    EXPECT_EQ(p.inputBox(r), std::nullopt);
    EXPECT_EQ(p.inputBox(r), std::string());  // an empty answer is not a Cancel
    EXPECT_EQ(p.inputBox(r), "Old mill (2)");
    EXPECT_THROW(p.inputBox({"Another?", "T", ""}), ui::UnexpectedPrompt);
    ASSERT_EQ(p.inputBoxes().size(), 5u);
    EXPECT_EQ(p.inputBoxes()[0].prompt, "Please enter a value.");
    EXPECT_EQ(p.inputBoxes()[0].title, "Enter Description");
    EXPECT_EQ(p.inputBoxes()[0].defaultText, "Old mill");
    EXPECT_EQ(p.inputBoxes()[4].prompt, "Another?");
    EXPECT_EQ(p.pending(), 0u);  // message boxes and file dialogs keep their own queues
    EXPECT_EQ(p.pendingFileDialogs(), 0u);
}

TEST(BatchPrompter, CancelsInputBoxes) {
    ui::BatchPrompter p;
    ::testing::internal::CaptureStderr();
    const auto a = p.inputBox({"Please enter a value.", "Enter Description", "Old mill"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, std::nullopt);
    EXPECT_NE(err.find("Enter Description"), std::string::npos);
    EXPECT_NE(err.find("Please enter a value."), std::string::npos);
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

TEST(QtPrompter, FileDialogWithTheExtraControls) {
    app();
    const auto folder = platform::testing::testHome();
    const std::string path = (folder / "roads.map").string();
    std::fclose(std::fopen(path.c_str(), "wb"));

    ui::FileDialogRequest r;
    r.title = "Import";
    r.filter = "Maps|*.map|All|*.*|";
    r.filterIndex = 1;
    r.initialFolder = folder.string();
    r.comboLabel = "&Into:";
    r.comboItems = {"A (B)", "C"};
    r.comboChoice = 0;
    r.checks = {{"&Read Only", false}, {"&Add to Gazetteer", true}};

    QStringList seenItems, seenChecks;
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(50, answer);
            return;
        }
        auto* combo = dialog->findChild<QComboBox*>("extraCombo");
        if (combo) {
            for (int i = 0; i < combo->count(); ++i) seenItems << combo->itemText(i);
            combo->setCurrentIndex(1);
        }
        for (auto* box : dialog->findChildren<QCheckBox*>("extraCheck")) {
            seenChecks << box->text() + (box->isChecked() ? "+" : "-");
            box->setChecked(!box->isChecked());
        }
        // Typed, as the user would: the dialog's folder listing is read in the background.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText("roads.map");
        QMetaObject::invokeMethod(dialog, "accept");
    };
    QTimer::singleShot(50, answer);
    const auto a = ui::QtPrompter().fileDialog(r);
    EXPECT_EQ(seenItems, (QStringList{"A (B)", "C"}));
    EXPECT_EQ(seenChecks, (QStringList{"&Read Only-", "&Add to Gazetteer+"}));
    ASSERT_FALSE(a.cancelled);
    EXPECT_EQ(a.file, path);
    EXPECT_EQ(a.filterIndex, 1);
    EXPECT_EQ(a.comboChoice, 1);
    EXPECT_EQ(a.checks, (std::vector<bool>{true, false}));
}

// A typed new name is taken unless the flags ask for a file that exists; 0x200 takes several.
TEST(QtPrompter, FileDialogModeFollowsTheFlags) {
    app();
    const auto folder = platform::testing::testHome();
    struct Case {
        std::uint32_t flags;
        QFileDialog::FileMode mode;
    };
    const Case cases[] = {{0, QFileDialog::AnyFile},
                          {0x1000, QFileDialog::ExistingFile},
                          {0x80200, QFileDialog::ExistingFiles}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ui::FileDialogRequest r;
        r.title = "Create New Database";
        r.initialFolder = folder.string();
        r.flags = c.flags;
        QFileDialog::FileMode seen = QFileDialog::Directory;
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(50, answer);
                return;
            }
            seen = dialog->fileMode();
            if (c.mode != QFileDialog::AnyFile) {
                dialog->reject();
                return;
            }
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText("new.mdb");
            QMetaObject::invokeMethod(dialog, "accept");
        };
        QTimer::singleShot(50, answer);
        const auto a = ui::QtPrompter().fileDialog(r);
        EXPECT_EQ(seen, c.mode);
        if (c.mode == QFileDialog::AnyFile) {
            ASSERT_FALSE(a.cancelled);
            EXPECT_EQ(a.file, (folder / "new.mdb").string());
        }
    }
}

namespace {
// Keys as the user types them, to the widget that has the focus when each one arrives.
void typeKeys(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
}  // namespace

// The default text comes up selected, so typing replaces it; Enter takes the text, Escape cancels.
TEST(QtPrompter, InputBoxAnsweredByKeys) {
    app();
    struct Case { QString typed; int key; std::optional<std::string> answer; };
    const Case cases[] = {
        {"Trevast", Qt::Key_Return, "Trevast"},
        {"", Qt::Key_Return, "Old mill"},
        {"Trevast", Qt::Key_Escape, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + std::to_string(c.key));
        QString seenTitle, seenLabel, seenText;
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            auto* edit = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
            if (!edit || !edit->isVisible()) {
                QTimer::singleShot(50, answer);
                return;
            }
            seenTitle = dialog->windowTitle();
            seenLabel = dialog->labelText();
            seenText = edit->text();
            typeKeys(edit, c.typed);
            pressKey(edit, c.key);
        };
        QTimer::singleShot(50, answer);
        const auto a = ui::QtPrompter().inputBox({"Please enter a value.", "Enter Description", "Old mill"});
        EXPECT_EQ(a, c.answer);
        EXPECT_EQ(seenTitle, "Enter Description");
        EXPECT_EQ(seenLabel, "Please enter a value.");
        EXPECT_EQ(seenText, "Old mill");
    }
}
