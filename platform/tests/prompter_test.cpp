/*
 * Tests how the program asks its user something: message boxes, and file, input, colour, printer
 * and font dialogs, all through one prompter interface. The scripted prompter answers from a queue
 * per kind and records what was asked, the batch prompter cancels or takes the default and writes
 * to stderr, and the Qt prompter shows real dialogs. A Qt dialog blocks its caller, so those tests
 * first set a timer whose callback runs inside the dialog's own event loop, notes what is shown
 * and answers it. Checks on the result follow once the call has returned.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QListView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QUrl>

#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/ui/qt_prompter.h"

namespace ui = platform::ui;

TEST(MessageBoxRequest, StyleFlagsDecodeAndDefaults) {
    struct Case { unsigned style; ui::Buttons buttons; ui::Icon icon; int defaultAnswer; bool system; };
    // Plain numbers are sums of the same flags: 35 is 32 + 3, question mark with Yes, No and
    // Cancel; 4132 is 4096 + 32 + 4, system modal, question mark, Yes and No; 4144 is 4096 + 48. A
    // third default button on a box with two buttons falls back to the first, so Retry/Cancel
    // gives IDRETRY.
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
        // The decoded request has to give back the very number it came from, including a default
        // button that the box does not have.
        EXPECT_EQ(r.style(), c.style);
    }
}

TEST(ScriptedPrompter, AnswersInOrderAndRefusesTheUnexpected) {
    ui::ScriptedPrompter p;
    // The second entry also names a text, "Save", that it expects to meet.
    p.expect(ui::IDYES).expect(ui::IDCANCEL, "Save");
    EXPECT_EQ(p.messageBox(ui::MessageBoxRequest::fromStyle("Continue?", "Q", ui::MB_YESNO)), ui::IDYES);
    // This box does not mention "Save", so it is refused; the entry is used up all the same, as
    // the empty queue below shows.
    EXPECT_THROW(p.messageBox(ui::MessageBoxRequest::fromStyle("Delete it?", "Q", ui::MB_YESNO)), ui::UnexpectedPrompt);
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_THROW(p.messageBox(ui::MessageBoxRequest::fromStyle("another", "Q", 0)), ui::UnexpectedPrompt);
    // Refused boxes are recorded too, so a failing test can still look at what was asked.
    EXPECT_EQ(p.boxes().size(), 3u);
    EXPECT_EQ(p.boxes()[1].text, "Delete it?");
}

TEST(ScriptedPrompter, InstalledPerTestAndScopedReplacement) {
    // Compares addresses: the test set-up has already put its own scripted prompter in place, so
    // nothing here needs to install one.
    EXPECT_EQ(&ui::prompter(), &platform::testing::scriptedPrompter());
    {
        // Takes the place of the current prompter until the end of the block, where the former one
        // comes back.
        ui::ScopedScriptedPrompter scoped;
        EXPECT_EQ(&ui::prompter(), &*scoped);
        scoped->expect(ui::IDNO);
        EXPECT_EQ(ui::messageBox("q", "c", ui::MB_YESNO), ui::IDNO);
        // Makes no answer necessary; the scripted prompter just counts it.
        ui::beep();
        EXPECT_EQ(scoped->beeps(), 1);
    }
    EXPECT_EQ(&ui::prompter(), &platform::testing::scriptedPrompter());
}

TEST(BatchPrompter, AnswersTheDefaultButton) {
    ui::BatchPrompter p;
    ::testing::internal::CaptureStderr();
    // The second button of Yes, No, Cancel is No, so that is what comes back without anyone being
    // asked.
    int a = p.messageBox(ui::MessageBoxRequest::fromStyle("Overwrite?", "Save", ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON2));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, ui::IDNO);
    // Title and text go to stderr, so that a run without a user leaves a trace of what was
    // decided.
    EXPECT_NE(err.find("Overwrite?"), std::string::npos);
    EXPECT_NE(err.find("Save"), std::string::npos);
}

TEST(FileDialogRequest, FilterPairsWithOrWithoutTheLastBar) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case { const char* filter; Pairs pairs; };
    // A closing bar adds no empty pair, and a description without a pattern is kept with an empty
    // one.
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
    // An entry is either a finished answer or a function that is handed the actual request.
    // choose() starts from the request's own filter, combo choice and ticks, so the function needs
    // to change just the second tick.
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
    // The ticks came from the request: One was on and Two was off.
    EXPECT_EQ(first.checks, (std::vector<bool>{true, false}));
    EXPECT_EQ(p.fileDialog(r).checks, (std::vector<bool>{true, true}));
    EXPECT_THROW(p.fileDialog(r), ui::UnexpectedPrompt);
    // Three, because the request that found the queue empty is recorded before it is refused.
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
    // A cancelled answer still carries the filter index it was asked with.
    EXPECT_EQ(a.filterIndex, 3);
    EXPECT_NE(err.find("Import"), std::string::npos);
}

TEST(ScriptedPrompter, InputBoxesAnswerFromTheirQueueAndAreRecorded) {
    ui::ScriptedPrompter p;
    // No value stands for Cancel, while an empty string is an answer taken with OK; the last entry
    // builds its text from the request's default, "Old mill" plus " (2)".
    p.expectInputBox("Trevast quarry").expectInputBox(std::nullopt).expectInputBox(std::string()).expectInputBox(
        [](const ui::InputBoxRequest& q) -> std::optional<std::string> { return q.defaultText + " (2)"; });
    EXPECT_EQ(p.pendingInputBoxes(), 4u);
    const ui::InputBoxRequest r{"Please enter a value.", "Enter Description", "Old mill"};
    EXPECT_EQ(p.inputBox(r), "Trevast quarry");
    EXPECT_EQ(p.inputBox(r), std::nullopt);
    EXPECT_EQ(p.inputBox(r), std::string());  // an empty answer is not a Cancel
    EXPECT_EQ(p.inputBox(r), "Old mill (2)");
    EXPECT_THROW(p.inputBox({"Another?", "T", ""}), ui::UnexpectedPrompt);
    // The four answered requests and the refused one.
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
    // Cancelled even though a default text was offered: the batch prompter does not take it as the
    // answer.
    EXPECT_EQ(a, std::nullopt);
    EXPECT_NE(err.find("Enter Description"), std::string::npos);
    EXPECT_NE(err.find("Please enter a value."), std::string::npos);
}

TEST(ScriptedPrompter, ColourAndPrinterDialogsAnswerFromTheirOwnQueues) {
    ui::ScriptedPrompter p;
    // The first colour has a stray top byte, which choose() is expected to drop: 0x01336699
    // becomes 0x336699. The second turns the lowest byte round, so 0x112233 gives 0x1122CC, since
    // 0x33 ^ 0xFF is 0xCC.
    p.expectColorDialog(ui::ColorDialogAnswer::choose(0x01336699))
        .expectColorDialog([](const ui::ColorDialogRequest& q) { return ui::ColorDialogAnswer::choose(q.color ^ 0xFF); })
        .expectColorDialog(ui::ColorDialogAnswer::cancel());
    // The function takes the last printer of the list it is given, here "Orbel PDF".
    p.expectPrinterDialog(ui::PrinterDialogAnswer::choose("Beta")).expectPrinterDialog([](const ui::PrinterDialogRequest& q) {
        return ui::PrinterDialogAnswer::choose(q.printers.back());
    });
    EXPECT_EQ(p.pendingColorDialogs(), 3u);
    EXPECT_EQ(p.pendingPrinterDialogs(), 2u);
    const ui::ColorDialogRequest colour{"Extended Colours", 0x112233, true, true};
    const auto first = p.colorDialog(colour);
    EXPECT_FALSE(first.cancelled);
    EXPECT_EQ(first.color, 0x336699u);  // no byte above blue
    EXPECT_EQ(p.colorDialog(colour).color, 0x1122CCu);
    EXPECT_TRUE(p.colorDialog(colour).cancelled);
    EXPECT_THROW(p.colorDialog(colour), ui::UnexpectedPrompt);
    ASSERT_EQ(p.colorDialogs().size(), 4u);
    EXPECT_EQ(p.colorDialogs()[0].title, "Extended Colours");
    EXPECT_TRUE(p.colorDialogs()[0].customOpen);

    const ui::PrinterDialogRequest printers{"Print Setup", {"Alpha", "Beta", "Orbel PDF"}, "Alpha", {}};
    EXPECT_EQ(p.printerDialog(printers).printer, "Beta");
    EXPECT_EQ(p.printerDialog(printers).printer, "Orbel PDF");
    EXPECT_THROW(p.printerDialog(printers), ui::UnexpectedPrompt);
    ASSERT_EQ(p.printerDialogs().size(), 3u);
    EXPECT_EQ(p.printerDialogs()[0].current, "Alpha");
    // Each kind keeps its own queue.
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_EQ(p.pendingFileDialogs(), 0u);
    EXPECT_EQ(p.pendingInputBoxes(), 0u);
    // Entries of other kinds would not help: a file dialog is answered from its own queue, which
    // is empty.
    EXPECT_THROW(p.fileDialog({}), ui::UnexpectedPrompt);
}

TEST(BatchPrompter, CancelsColourAndPrinterDialogs) {
    ui::BatchPrompter p;
    ::testing::internal::CaptureStderr();
    const auto colour = p.colorDialog({"Extended Colours", 0x336699, true, false});
    const auto printer = p.printerDialog({"Print Setup", {"Alpha", "Orbel PDF"}, "Alpha", {}});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(colour.cancelled);
    EXPECT_TRUE(printer.cancelled);
    EXPECT_NE(err.find("[Extended Colours] colour dialog -> cancelled"), std::string::npos) << err;
    EXPECT_NE(err.find("[Print Setup] printer set-up of \"Alpha\" -> cancelled"), std::string::npos) << err;
    // The prompter's own defaults, for prompters that have no such dialogs, cancel as well.
    struct Boxes : ui::Prompter {
        // Implements no more than the message box and the beep, so the dialogs asked for below run
        // the base class's own versions.
        int messageBox(const ui::MessageBoxRequest&) override { return ui::IDOK; }
        void beep() override {}
    } plain;
    EXPECT_TRUE(plain.colorDialog({}).cancelled);
    EXPECT_TRUE(plain.printerDialog({}).cancelled);
}

namespace {
// One application for the whole test program, made at first use; Qt allows a single instance at a
// time.
QApplication& app() {
    // QApplication keeps references to argc and argv, so both have to live as long as it does,
    // hence static.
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
    // The box is shown by a call that blocks, so the click has to be queued beforehand; the timer
    // then fires inside the box's event loop.
    QTimer::singleShot(50, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The box is not up yet, so try again in another 50 ms.
            clickWhenShown(text, seenText, seenTitle);
            return;
        }
        *seenText = box->text();
        *seenTitle = box->windowTitle();
        // Button texts can carry a '&' for the shortcut key, which is taken out before comparing:
        // "&No" matches "No".
        for (auto* b : box->buttons())
            if (b->text().remove('&') == text) {
                b->click();
                return;
            }
        // No such button: closing the box ends its loop, so the test fails on the answer instead
        // of hanging.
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
        // Set before messageBox(), which does not return until the box has been answered.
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
    // Creates an empty file, so that the name typed later belongs to a file that exists.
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
    // A std::function and not a plain lambda, so that the body can name itself to be run again. It
    // captures locals by reference, which holds because fileDialog() returns only after the dialog
    // has been answered.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(50, answer);
            return;
        }
        auto* combo = dialog->findChild<QComboBox*>("extraCombo");
        if (combo) {
            // The items are noted before the second one is chosen.
            for (int i = 0; i < combo->count(); ++i) seenItems << combo->itemText(i);
            combo->setCurrentIndex(1);
        }
        for (auto* box : dialog->findChildren<QCheckBox*>("extraCheck")) {
            // The sign records the tick as the dialog first showed it; the next line turns it
            // over, so the answer must show the opposite of the request.
            seenChecks << box->text() + (box->isChecked() ? "+" : "-");
            box->setChecked(!box->isChecked());
        }
        // Typed, as the user would: the dialog's folder listing is read in the background.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText("roads.map");
        // Called by name because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    };
    QTimer::singleShot(50, answer);
    const auto a = ui::QtPrompter().fileDialog(r);
    EXPECT_EQ(seenItems, (QStringList{"A (B)", "C"}));
    EXPECT_EQ(seenChecks, (QStringList{"&Read Only-", "&Add to Gazetteer+"}));
    ASSERT_FALSE(a.cancelled);
    // Just the bare name was typed, so the full path shows that the initial folder was used.
    EXPECT_EQ(a.file, path);
    EXPECT_EQ(a.filterIndex, 1);
    EXPECT_EQ(a.comboChoice, 1);
    // Both ticks were turned over: off became on and on became off.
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
    // The third value is 0x80000 with 0x200 added, so the several-files flag has to be recognised
    // among others.
    const Case cases[] = {{0, QFileDialog::AnyFile},
                          {0x1000, QFileDialog::ExistingFile},
                          {0x80200, QFileDialog::ExistingFiles}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ui::FileDialogRequest r;
        r.title = "Create New Database";
        r.initialFolder = folder.string();
        r.flags = c.flags;
        // A mode that no case expects, so the check fails if the callback never got to the dialog.
        QFileDialog::FileMode seen = QFileDialog::Directory;
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(50, answer);
                return;
            }
            seen = dialog->fileMode();
            // The new name does not exist, so just the mode that allows any file can be accepted
            // with it; the others are closed once their mode has been read.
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
            // The file was never created, yet its name is returned under the initial folder.
            EXPECT_EQ(a.file, (folder / "new.mdb").string());
        }
    }
}

namespace {
// Keys as the user types them, to the widget that has the focus when each one arrives.
void typeKeys(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, which is what an edit
        // field inserts; no key code has to be worked out for it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        // sendEvent handles the event before it returns, so events on the stack are fine and the
        // keys arrive in order.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// For keys that act by their code, such as Return, Escape or the arrows; the events carry no text,
// so nothing is inserted.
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
    // Typing replaces the selected default, typing nothing returns "Old mill" as it stands, and
    // Escape gives no value even though something was typed.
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
            // The dialog can be the active one before its field can be seen, so both are waited
            // for.
            if (!edit || !edit->isVisible()) {
                QTimer::singleShot(50, answer);
                return;
            }
            seenTitle = dialog->windowTitle();
            seenLabel = dialog->labelText();
            // Read before the keys are sent, so this is the default text and not what was typed.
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

// Runs `answer` on the dialog of type D once it is up and shown; again later until it is.
template <class D>
void whenShown(std::function<void(D*)> answer) {
    // The answer is copied into the timer, so a temporary lambda may be passed. What that lambda
    // refers to must live until the dialog has closed.
    QTimer::singleShot(50, [answer] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // A modal dialog of another type counts as not yet there, so a callback can wait for a
        // message box while a file dialog is still up. With QDialog as the type, whichever modal
        // dialog is active will do.
        if (!dialog || !dialog->isVisible()) {
            whenShown<D>(answer);
            return;
        }
        answer(dialog);
    });
}

// Save As: Qt's own replace question never comes (the common dialog asks it), the title says
// Save As, and flag 0x800 refuses a name in a folder that is not there, keeping the dialog.
TEST(QtPrompter, SaveAsDialogLeavesTheReplaceQuestionToItsCaller) {
    app();
    const auto folder = platform::testing::testHome();
    const std::string existing = (folder / "roads.ntf").string();
    // The file has to exist already, or there would be nothing to replace and the test would show
    // nothing.
    std::fclose(std::fopen(existing.c_str(), "wb"));
    ui::FileDialogRequest r;
    r.save = true;
    r.filter = "NTF Files|*.ntf|All Files|*.*";
    r.initialFolder = folder.string();
    r.flags = 6;
    QString title;
    // Starts as the opposite of what is expected, so the callback must have set it.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        mode = dialog->acceptMode();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText("roads.ntf");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto a = ui::QtPrompter().fileDialog(r);
    // The request has no title, so the prompter supplies this one.
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    // The name of an existing file was taken at once: had a question come up, nothing here would
    // have answered it.
    ASSERT_FALSE(a.cancelled);
    EXPECT_EQ(a.file, existing);

    r.flags = 0x800 | 4;
    r.title = "Export Observations Log";
    QString warning;
    bool stayed = false;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText("nosuch/log.sdr");
        // Set before accept(), which opens the warning and waits in it. The dialog pointer is
        // captured by value because the zero timer below may run after this callback has returned,
        // when its parameter no longer exists.
        whenShown<QMessageBox>([&, dialog](QMessageBox* box) {
            warning = box->text();
            box->accept();
            // A zero timer lets the warning close and accept() return first; looking at once would
            // not show whether the dialog stays open afterwards.
            QTimer::singleShot(0, [&, dialog] {
                stayed = dialog->isVisible();
                // The dialog has stayed up, so it has to be closed here or fileDialog() would
                // never return.
                dialog->reject();
            });
        });
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(ui::QtPrompter().fileDialog(r).cancelled);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(warning.contains("nosuch")) << warning.toStdString();
}

// The colour comes in and goes out as 0x00BBGGRR: typed as HTML "#RRGGBB" and taken with Enter.
TEST(QtPrompter, ColourDialogKeepsTheByteOrderBothWays) {
    app();
    struct Case {
        bool startFromColor;
        QString typed;
        int key;
        QColor shown;
        bool cancelled;
        std::uint32_t color;
    };
    // The request's 0x224466 has blue 0x22, green 0x44 and red 0x66, so Qt must show QColor(0x66,
    // 0x44, 0x22). Typing "#123456" means red 0x12, green 0x34, blue 0x56, which comes back as
    // 0x563412. Without a colour to start from the dialog opens on black, and taking it gives 0.
    const Case cases[] = {
        {true, "#123456", Qt::Key_Return, QColor(0x66, 0x44, 0x22), false, 0x563412},
        {true, "", Qt::Key_Return, QColor(0x66, 0x44, 0x22), false, 0x224466},
        {false, "", Qt::Key_Return, QColor(0, 0, 0), false, 0},
        {true, "#FF0000", Qt::Key_Escape, QColor(0x66, 0x44, 0x22), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + std::to_string(c.key));
        QColor shown;
        QString title;
        whenShown<QColorDialog>([&](QColorDialog* dialog) {
            shown = dialog->currentColor();
            title = dialog->windowTitle();
            // The HTML box is the one line edit outside the spin boxes.
            QLineEdit* html = nullptr;
            // Spin boxes contain line edits too; their parent is the spin box, which is how they
            // are told apart.
            for (auto* edit : dialog->findChildren<QLineEdit*>())
                if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) html = edit;
            ASSERT_NE(html, nullptr);
            html->setFocus();
            if (!c.typed.isEmpty()) {
                // Selected so that the typed value replaces the one shown instead of being added
                // to it.
                html->selectAll();
                typeKeys(html, c.typed);
            }
            pressKey(html, c.key);
        });
        const auto a = ui::QtPrompter().colorDialog({"Extended Colours", 0x224466, c.startFromColor, true});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(title, "Extended Colours");
        EXPECT_EQ(a.cancelled, c.cancelled);
        // The colour is looked at only when one was taken.
        if (!c.cancelled) {
            EXPECT_EQ(a.color, c.color);
        }
    }
}

// The printer list in order with the current printer selected (else the first); keys move
// and choose, Escape cancels.
TEST(QtPrompter, PrinterDialogIsAListAnsweredByKeys) {
    app();
    struct Case {
        std::string current;
        std::vector<int> keys;
        int selected;
        bool cancelled;
        std::string printer;
    };
    // "beta" finds "Beta" whatever the case of its letters: row 1 is selected and Down then moves
    // to Gamma. A name that is not in the list selects row 0.
    const Case cases[] = {
        {"Beta", {Qt::Key_Return}, 1, false, "Beta"},
        {"beta", {Qt::Key_Down, Qt::Key_Return}, 1, false, "Gamma"},
        {"Beta", {Qt::Key_Down, Qt::Key_Escape}, 1, true, ""},
        {"Missing", {Qt::Key_Return}, 0, false, "Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current + " " + std::to_string(c.keys.back()));
        QStringList items;
        // Neither a row nor the -1 Qt gives for no row, so a callback that never ran is noticed.
        int selected = -2;
        QString title;
        whenShown<QDialog>([&](QDialog* dialog) {
            title = dialog->windowTitle();
            auto* list = dialog->findChild<QListWidget*>("printerList");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
            // Read before the keys move the selection.
            selected = list->currentRow();
            for (int key : c.keys) pressKey(list, key);
        });
        // An empty title gives the default "Print Setup", and the empty last part asks for the
        // list without page settings.
        const auto a = ui::QtPrompter().printerDialog({"", {"Alpha", "Beta", "Gamma", "Orbel PDF"}, c.current, {}});
        EXPECT_EQ(title, "Print Setup");
        EXPECT_EQ(items, (QStringList{"Alpha", "Beta", "Gamma", "Orbel PDF"}));
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(a.cancelled, c.cancelled);
        EXPECT_EQ(a.printer, c.printer);
    }
}

// With pages the dialog sets up the chosen printer's page under the list: its papers by
// name, the orientations it offers and the copies, each printer from its own settings; keys
// change them and the answer carries what the chosen printer's page was left at.
TEST(QtPrompter, PrinterDialogSetsUpThePageByKeys) {
    app();
    ui::PrinterDialogRequest request;
    request.printers = {"Office", "Orbel PDF"};
    request.current = "Orbel PDF";
    // One page per printer, in the order of the printers: the papers by number and name, whether
    // landscape is offered, then paper 9 (A4) chosen, with orientation and copies both at 1.
    request.pages = {{{{9, "A4"}, {1, "Letter / ANSI A"}}, false, 9, 1, 1},
                     {{{1, "Letter / ANSI A"}, {9, "A4"}, {256, "User-defined"}}, true, 9, 1, 1}};
    QImage picture;
    QStringList papers;
    // Starts true, so false can come only from having looked at the office printer's page.
    bool officeLandscape = true;
    whenShown<QDialog>([&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("printerList");
        auto* paper = dialog->findChild<QComboBox*>("paperCombo");
        auto* landscape = dialog->findChild<QAbstractButton*>("landscapeButton");
        auto* copies = dialog->findChild<QAbstractSpinBox*>("copiesSpin");
        ASSERT_TRUE(list && paper && landscape && copies);
        // Lets pending layout and painting finish before the picture is taken.
        QApplication::processEvents();
        picture = platform::testing::grabFromWidget(dialog);
        // The dialog opened on "Orbel PDF", so these are that printer's papers, in the request's
        // order.
        for (int i = 0; i < paper->count(); ++i) papers << paper->itemText(i);
        // The office printer offers no landscape; back to the PDF printer's page as it was left.
        pressKey(list, Qt::Key_Up);
        officeLandscape = landscape->isEnabled();
        // Going to the other printer and back must not lose this page; the changes below are made
        // on it.
        pressKey(list, Qt::Key_Down);
        // A4 is the second of this printer's papers, so one step up reaches Letter, paper number
        // 1.
        pressKey(paper, Qt::Key_Up);  // A4 to Letter
        // Space presses the button as it does for a user, which takes the orientation from 1 to 2.
        pressKey(landscape, Qt::Key_Space);
        pressKey(copies, Qt::Key_Up);
        // Return on the list takes the dialog with the printer selected there.
        pressKey(list, Qt::Key_Return);
    });
    const auto a = ui::QtPrompter().printerDialog(request);
    EXPECT_EQ(papers, (QStringList{"Letter / ANSI A", "A4", "User-defined"}));
    EXPECT_FALSE(officeLandscape);
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.printer, "Orbel PDF");
    EXPECT_EQ(a.paper, 1);
    EXPECT_EQ(a.orientation, 2);
    EXPECT_EQ(a.copies, 2);
    // The picture was taken before any key was sent, so it shows the page as it opens.
    EXPECT_TRUE(platform::testing::matchesGolden(picture, "qt_printer_setup_page"));
}

// The Qt prompter's Save As, colour and printer dialogs as the user first sees them. The
// Save As shows the test's own empty folder, made current and named by a path that is the
// same in every run; the pictures are compared once the folder is back, so a failure's
// pictures land beside the program.
TEST(QtPrompter, DialogsAsTheUserSeesThem) {
    app();
    std::vector<std::pair<std::string, QImage>> seen;
    // Makes a callback for one picture name. The name is copied into it, while the collected
    // pictures are reached by reference and so must outlive the dialogs.
    const auto grab = [&seen](const char* golden) {
        return [&seen, golden](QDialog* dialog) {
            // Qt keeps the side bar of the process's first file dialog, whose home folder was
            // an earlier test's: this test's own is the one a user would see.
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                files->setSidebarUrls({QUrl("file:"), QUrl::fromLocalFile(QDir::homePath())});
            // The font list is the machine's: only the faces the project installs are kept in
            // the picture, so that another package's fonts do not change it.
            if (auto* fonts = dialog->findChild<QFontDialog*>()) {
                // The font part has more than one list; the list of faces is known by containing
                // "DejaVu Sans", and the others are left alone.
                for (QListView* list : fonts->findChildren<QListView*>()) {
                    auto* model = qobject_cast<QStringListModel*>(list->model());
                    if (!model || !model->stringList().contains("DejaVu Sans")) continue;
                    // Noted first, because giving the model a new list loses the current item.
                    const QString chosen = list->currentIndex().data().toString();
                    QStringList kept;
                    for (const QString& family : model->stringList())
                        if (family.startsWith("DejaVu") || family.startsWith("Liberation") || family == "Monospace" ||
                            family == "Sans Serif" || family == "Serif")
                            kept << family;
                    model->setStringList(kept);
                    // The chosen face has another row in the shortened list, so its place is
                    // looked up again.
                    list->setCurrentIndex(model->index(int(kept.indexOf(chosen))));
                    list->scrollTo(list->currentIndex());
                }
            }
            // After the changes above, so that the picture shows them.
            QApplication::processEvents();
            seen.emplace_back(golden, platform::testing::grabFromWidget(dialog));
            // Ends the dialog, which is why each call below is expected to come back cancelled.
            dialog->reject();
        };
    };
    whenShown<QDialog>(grab("qt_colour_dialog"));
    EXPECT_TRUE(ui::QtPrompter().colorDialog({"Extended Colours", 0x224466, true, true}).cancelled);
    whenShown<QDialog>(grab("qt_printer_setup"));
    EXPECT_TRUE(ui::QtPrompter().printerDialog({"", {"Alpha", "Beta", "Gamma", "Orbel PDF"}, "Beta", {}}).cancelled);
    ui::FileDialogRequest save;
    save.save = true;
    save.title = "Export Observations Log";
    save.filter = "SDR Files|*.sdr|All Files|*.*";
    // The current folder belongs to the whole process, so it is kept here and put back before the
    // pictures are compared.
    const auto before = std::filesystem::current_path();
    ASSERT_EQ(platform::sys::setCurrentFolder(platform::testing::testHome()), 0);
    // This link always leads to the current folder, so the dialog shows the same path whatever the
    // test's folder is called.
    save.initialFolder = "/proc/self/cwd";
    save.initialFile = "log.sdr";
    save.checks = {{"Open as &read-only", false}};
    whenShown<QDialog>(grab("qt_save_as_dialog"));
    EXPECT_TRUE(ui::QtPrompter().fileDialog(save).cancelled);
    ASSERT_EQ(platform::sys::setCurrentFolder(before), 0);
    ui::FontDialogRequest font;
    font.title = "Label Font";
    font.name = "Liberation Sans";
    font.size = 10;
    font.color = 0x0000FF;
    font.effects = true;
    whenShown<QDialog>(grab("qt_font_dialog"));
    EXPECT_TRUE(ui::QtPrompter().fontDialog(font).cancelled);
    // Also shows that a picture was taken of each dialog, before the comparisons rely on them.
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [name, picture] : seen) EXPECT_TRUE(platform::testing::matchesGolden(picture, name));
}

// The font dialog: Qt's own font part, our colour button beside it shown with the effects;
// keys choose the face and the size, tick the effects, Enter takes the font, Escape cancels.
// A size left as it came keeps its fraction.
TEST(QtPrompter, FontDialogAnsweredByKeys) {
    app();
    struct Case {
        bool effects;
        QString family;  // typed on the face list; empty leaves the face
        QString size;    // typed in the size box; empty leaves the size
        bool tickUnderline;
        int key;
        bool cancelled;
        std::string name;
        double points;
        bool underline;
        std::uint32_t color;
    };
    // The first row changes face, size and underline. The next two leave everything alone, with
    // and without the effects, and must keep 10.5 points and the colour. In the last one Escape
    // drops what was typed.
    const Case cases[] = {
        {true, "Liberation Serif", "14", true, Qt::Key_Return, false, "Liberation Serif", 14, true, 0x336699},
        {true, "", "", false, Qt::Key_Return, false, "DejaVu Sans", 10.5, false, 0x336699},
        {false, "", "", false, Qt::Key_Return, false, "DejaVu Sans", 10.5, false, 0x336699},
        {true, "Liberation Mono", "20", false, Qt::Key_Escape, true, "", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family.toStdString() + " " + c.size.toStdString() + " " + std::to_string(c.key));
        bool colourShown = false;
        QString title;
        whenShown<QDialog>([&](QDialog* dialog) {
            title = dialog->windowTitle();
            auto* fonts = dialog->findChild<QFontDialog*>();
            ASSERT_NE(fonts, nullptr);
            auto* colour = dialog->findChild<QPushButton*>("fontColour");
            ASSERT_NE(colour, nullptr);
            colourShown = colour->isVisible();
            // The line edit with a validator is taken as the size box, since sizes are limited to
            // numbers.
            QLineEdit* size = nullptr;
            for (auto* edit : fonts->findChildren<QLineEdit*>())
                if (edit->validator()) size = edit;
            ASSERT_NE(size, nullptr);
            if (!c.family.isEmpty()) {
                // The first list found in the font part is taken as the list of faces.
                auto* faces = fonts->findChildren<QListView*>().front();
                faces->setFocus();
                // Typing on a Qt list searches it: letters that follow closely add up to one name,
                // and the matching row becomes current.
                typeKeys(faces, c.family);
            }
            if (!c.size.isEmpty()) {
                size->setFocus();
                size->selectAll();
                typeKeys(size, c.size);
            }
            // Space turns a focused check box over; it starts unticked, so one press ticks it.
            if (c.tickUnderline)
                for (auto* box : fonts->findChildren<QCheckBox*>())
                    if (box->text().contains("Underline")) {
                        box->setFocus();
                        pressKey(box, Qt::Key_Space);
                    }
            // The closing key goes to the size box whatever was changed before it.
            pressKey(size, c.key);
        });
        ui::FontDialogRequest r;
        r.title = "Label Font";
        r.name = "DejaVu Sans";
        r.size = 10.5;
        r.color = 0x336699;
        r.effects = c.effects;
        const auto a = ui::QtPrompter().fontDialog(r);
        EXPECT_EQ(title, "Label Font");
        // The colour button is there exactly when the request asks for the effects.
        EXPECT_EQ(colourShown, c.effects);
        EXPECT_EQ(a.cancelled, c.cancelled);
        // A cancelled answer has no font to compare.
        if (c.cancelled) continue;
        EXPECT_EQ(a.name, c.name);
        // Compared exactly: 14 and 10.5 have exact binary forms, and rounding the untouched size
        // to a whole number would show.
        EXPECT_EQ(a.size, c.points);
        EXPECT_EQ(a.underline, c.underline);
        EXPECT_FALSE(a.bold);
        EXPECT_EQ(a.color, c.color);
    }
}

TEST(ScriptedPrompter, FontDialogsAnswerFromTheirOwnQueue) {
    ui::ScriptedPrompter p;
    ui::FontDialogRequest r;
    r.name = "Arial";
    r.size = 10.5;
    r.color = 0x01112233;
    // The first entry returns the request's own font and the second cancels; a third request finds
    // the queue empty.
    p.expectFontDialog([](const ui::FontDialogRequest& q) { return ui::FontDialogAnswer::choose(q); })
        .expectFontDialog(ui::FontDialogAnswer::cancel());
    EXPECT_EQ(p.pendingFontDialogs(), 2u);
    const auto a = p.fontDialog(r);
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.name, "Arial");
    EXPECT_EQ(a.size, 10.5);
    EXPECT_EQ(a.color, 0x112233u);  // no byte above blue
    EXPECT_TRUE(p.fontDialog(r).cancelled);
    EXPECT_THROW(p.fontDialog(r), ui::UnexpectedPrompt);
    // The refused request is recorded as well.
    EXPECT_EQ(p.fontDialogs().size(), 3u);
    EXPECT_EQ(p.pendingColorDialogs(), 0u);
    // The batch prompter is given the same request: it cancels and names the font on stderr.
    ui::BatchPrompter batch;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(batch.fontDialog(r).cancelled);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("font dialog of \"Arial\" -> cancelled"), std::string::npos);
}
