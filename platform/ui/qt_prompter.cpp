#include "platform/ui/qt_prompter.h"

#include <QApplication>

#include <algorithm>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {
QMessageBox::StandardButton toQt(int answer) {
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

int QtPrompter::messageBox(const MessageBoxRequest& r) {
    QMessageBox box(toQt(r.icon), QString::fromStdString(r.caption), QString::fromStdString(r.text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    const auto answers = r.answers();
    for (int a : answers) box.addButton(toQt(a));
    box.setDefaultButton(toQt(r.defaultAnswer()));
    // No box can hold the whole desktop here; system-modal boxes block the whole program.
    box.setWindowModality(Qt::ApplicationModal);
    // The close box answers Cancel where there is one, else the only button.
    int escape = IDCANCEL;
    if (std::find(answers.begin(), answers.end(), IDCANCEL) == answers.end())
        escape = answers.size() == 1 ? answers.front() : 0;
    if (escape) box.setEscapeButton(toQt(escape));
    box.exec();
    auto* clicked = box.clickedButton();
    if (!clicked) return escape ? escape : r.defaultAnswer();
    switch (box.standardButton(clicked)) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return escape ? escape : r.defaultAnswer();
    }
}

void QtPrompter::beep() { QApplication::beep(); }

}  // namespace platform::ui
