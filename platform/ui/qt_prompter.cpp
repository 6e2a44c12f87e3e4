/*
 * Answers the prompter's requests with Qt widget dialogs, each built on the stack, run with exec
 * and turned back into a plain answer struct or code. Data crosses the border in three forms that
 * must stay reversible: answer codes to Qt buttons, 0x00BBGGRR numbers to QColor, and indexes
 * counted from 1 to Qt's lists counted from 0. The file, font and printer dialogs extend or
 * assemble Qt parts, so they refer to widgets and locals that live until exec returns. A cancelled
 * dialog yields a cancelled answer or no text, while a closed message box still yields an answer
 * code. All of it needs a running QApplication.
 */
#include "platform/ui/qt_prompter.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform::ui {

namespace {
// The switch at the end of messageBox is the inverse of this mapping, so a new answer code has to
// be added in both places. A code outside the enum gives NoButton.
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

// Buttons are added one at a time in the order of answers(), then the clicked button is mapped
// back to its code. Default and escape buttons are looked up among those already added, so they
// are set after the loop.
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
    // 0 is not an answer code, so it marks that no escape button was picked here. OK alone gives
    // IDOK and RetryCancel gives IDCANCEL, but YesNo has two buttons and no Cancel, so escape is 0
    // and Qt's own rule for the close box applies.
    if (std::find(answers.begin(), answers.end(), IDCANCEL) == answers.end())
        escape = answers.size() == 1 ? answers.front() : 0;
    if (escape) box.setEscapeButton(toQt(escape));
    box.exec();
    auto* clicked = box.clickedButton();
    // Without a clicked button the caller still gets a usable code: the escape answer if there is
    // one, else the default answer.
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

namespace {
// "Maps" and "*.map;*.mpx" become "Maps (*.map *.mpx)".
QString nameFilter(const std::string& description, const std::string& pattern) {
    // A pattern that is empty or only blanks becomes "*", so the entry matches every file instead
    // of none.
    QString patterns = QString::fromStdString(pattern);
    patterns.replace(';', ' ');
    if (patterns.trimmed().isEmpty()) patterns = "*";
    return QString::fromStdString(description) + " (" + patterns + ")";
}

// Qt's dialog takes a typed name in a folder that is not there; flag 0x800 refuses it and
// keeps the dialog open, as a missing file is refused with 0x1000.
class FileDialog : public QFileDialog {
public:
    // The flag is fixed at construction because accept() consults it each time the user confirms.
    FileDialog(QWidget* parent, const QString& title, const QString& folder, bool pathMustExist)
        : QFileDialog(parent, title, folder), pathMustExist_(pathMustExist) {}

    // Runs on every attempt to confirm, for opening and saving alike. Returning without calling
    // the base class leaves the dialog open with the typed name still in it.
    void accept() override {
        if (pathMustExist_) {
            for (const QString& file : selectedFiles()) {
                const QFileInfo info(file);
                // A selected folder passes, and so does a file whose parent folder exists. With
                // "/maps/new/a.map" typed and no "/maps/new" on disk, the warning appears and
                // nothing is accepted.
                if (info.isDir() || QDir(info.absolutePath()).exists()) continue;
                QMessageBox::warning(this, windowTitle(),
                                     QDir::toNativeSeparators(info.absolutePath()) +
                                         "\nThis folder does not exist. Check the name and try again.");
                return;
            }
        }
        // The base class still applies the checks of the file mode, such as refusing a missing
        // file under ExistingFile.
        QFileDialog::accept();
    }

private:
    bool pathMustExist_;
};
}  // namespace

FileDialogAnswer QtPrompter::fileDialog(const FileDialogRequest& r) {
    const char* title = r.save ? "Save As" : "Open";
    FileDialog dialog(QApplication::activeWindow(), QString::fromStdString(r.title.empty() ? title : r.title),
                      QString::fromStdString(r.initialFolder), (r.flags & 0x800u) != 0);
    // The extra controls and the accept() override need Qt's own widget dialog. A native one has
    // no grid layout to extend.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The common dialog asks before replacing a file, when its caller wants that asked.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Open-file flag 0x200 allows several files: they come back as the folder, then each
    // name, NUL-separated (one file as its full path). A single name may be a new one, typed,
    // unless flag 0x1000 asks for a file that exists.
    const bool several = (r.flags & 0x200u) != 0;
    const bool mustExist = (r.flags & 0x1000u) != 0;
    // Several files take precedence over mustExist, since ExistingFiles already demands files that
    // exist. AnyFile remains only when neither flag is set.
    dialog.setFileMode(several     ? QFileDialog::ExistingFiles
                       : mustExist ? QFileDialog::ExistingFile
                                   : QFileDialog::AnyFile);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QStringList filters;
    for (const auto& [description, pattern] : r.filterPairs()) filters << nameFilter(description, pattern);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, so 2 selects filters[1]. An index out of range leaves the
        // filter Qt selected by itself.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
    }
    if (!r.initialFile.empty()) dialog.selectFile(QString::fromStdString(r.initialFile));

    QComboBox* combo = nullptr;
    std::vector<QCheckBox*> checks;
    // If the layout is not a grid, the extra controls are left out. combo then stays null and
    // checks stays empty, and the answer below falls back to the request's values.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        int row = grid->rowCount();
        if (r.hasCombo()) {
            auto* label = new QLabel(QString::fromStdString(r.comboLabel), &dialog);
            combo = new QComboBox(&dialog);
            combo->setObjectName("extraCombo");
            for (const auto& item : r.comboItems) combo->addItem(QString::fromStdString(item));
            // Qt selects the first item added to an empty combo box, so -1 has to be set
            // explicitly to show nothing selected.
            combo->setCurrentIndex(r.comboChoice >= 0 && r.comboChoice < combo->count() ? r.comboChoice : -1);
            label->setBuddy(combo);
            grid->addWidget(label, row, 0);
            // The combo box fills the columns right of its label: with three columns it spans two.
            grid->addWidget(combo, row, 1, 1, grid->columnCount() > 2 ? grid->columnCount() - 1 : 1);
            ++row;
        }
        for (const auto& c : r.checks) {
            auto* box = new QCheckBox(QString::fromStdString(c.label), &dialog);
            box->setChecked(c.checked);
            box->setObjectName("extraCheck");
            grid->addWidget(box, row++, 1);
            // Kept in the request's order, because the answer pairs the boxes with the request by
            // position.
            checks.push_back(box);
        }
    }

    // Starts out as cancelled. On Cancel the caller gets the request's filter index back, but no
    // file and no check box states.
    FileDialogAnswer a;
    a.filterIndex = r.filterIndex;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return a;
    a.cancelled = false;
    const QStringList files = dialog.selectedFiles();
    a.file = files.front().toStdString();
    if (several && files.size() > 1) {
        a.file = dialog.directory().absolutePath().toStdString();
        // Adding the character to a std::string keeps the NUL as data. Choosing a.map and b.map in
        // /maps gives "/maps", NUL, "a.map", NUL, "b.map", so the result must be read by its
        // length and not as a C string.
        for (const QString& f : files) a.file += '\0' + QFileInfo(f).fileName().toStdString();
    }
    // Finds the filter by its display text and turns the position back into a count from 1.
    // Without filters the result is -1 and the request's index stays.
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0) a.filterIndex = chosen + 1;
    a.comboChoice = combo ? combo->currentIndex() : r.comboChoice;
    for (std::size_t i = 0; i < r.checks.size(); ++i)
        a.checks.push_back(i < checks.size() ? checks[i]->isChecked() : r.checks[i].checked);
    return a;
}

// OK on an emptied line returns an empty string, which is distinct from the nullopt of Cancel.
std::optional<std::string> QtPrompter::inputBox(const InputBoxRequest& r) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString::fromStdString(r.title));
    dialog.setLabelText(QString::fromStdString(r.prompt));
    dialog.setTextValue(QString::fromStdString(r.defaultText));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

ColorDialogAnswer QtPrompter::colorDialog(const ColorDialogRequest& r) {
    QColorDialog dialog(QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!r.title.empty()) dialog.setWindowTitle(QString::fromStdString(r.title));
    // Red is the low byte of our colours.
    const std::uint32_t c = r.startFromColor ? r.color : 0;
    // The shifts take the bytes from the low end: 0x000080FF gives red 255, green 128 and blue 0.
    // Without startFromColor the dialog starts at black.
    dialog.setCurrentColor(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                  static_cast<int>((c >> 16) & 0xFF)));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return ColorDialogAnswer::cancel();
    const QColor chosen = dialog.selectedColor();
    return ColorDialogAnswer::choose(static_cast<std::uint32_t>(chosen.red()) |
                                     static_cast<std::uint32_t>(chosen.green()) << 8 |
                                     static_cast<std::uint32_t>(chosen.blue()) << 16);
}

namespace {
QColor fromBgr(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Inverse of fromBgr. The top byte is always 0, as alpha is not carried over.
std::uint32_t toBgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Enter anywhere in Qt's part takes the font, as it would in Qt's own dialog.
class EnterAccepts : public QObject {
public:
    // Parented to the outer dialog, which deletes it, so the pointer kept here does not outlive
    // its target.
    EnterAccepts(QDialog* outer) : QObject(outer), outer_(outer) {}
    // Sees events delivered to the watched widget, including key presses that its child widgets
    // leave unhandled. Returning true consumes the key, so the inner font dialog does not act on
    // it as well.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        outer_->accept();
        return true;
    }

private:
    QDialog* outer_;
};

void showSwatch(QPushButton* button, const QColor& c) {
    QPixmap swatch(16, 16);
    swatch.fill(c);
    button->setIcon(QIcon(swatch));
}
}  // namespace

// The inner font dialog is never accepted itself. The outer dialog decides the outcome, and the
// font is read from the inner one afterwards.
FontDialogAnswer QtPrompter::fontDialog(const FontDialogRequest& r) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("fontDialog");
    dialog.setWindowTitle(QString::fromStdString(r.title.empty() ? "Font" : r.title));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    // Qt's dialog, made a plain child so that our colour button sits beside it.
    auto* fonts = new QFontDialog(&dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QDialog is a window of its own even when it has a parent. Plain widget flags let the
    // layout embed it.
    fonts->setWindowFlags(Qt::Widget);
    QFont start(QString::fromStdString(r.name));
    // Point sizes must be positive, so a size of 0 keeps the default font's size.
    if (r.size > 0) start.setPointSizeF(r.size);
    start.setBold(r.bold);
    start.setItalic(r.italic);
    start.setUnderline(r.underline);
    start.setStrikeOut(r.strikethru);
    fonts->setCurrentFont(start);
    // Changing the window flags hides a widget, so it has to be shown again explicitly.
    fonts->setVisible(true);
    // Escape in Qt's part closes it alone: it closes the whole dialog instead.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    fonts->installEventFilter(new EnterAccepts(&dialog));
    layout->addWidget(fonts);
    QColor colour = fromBgr(r.color);
    auto* colourButton = new QPushButton("&Color...", &dialog);
    colourButton->setObjectName("fontColour");
    showSwatch(colourButton, colour);
    // Captures locals by reference, which holds because clicks arrive only while exec below is
    // running. Cancelling the colour picker leaves the earlier colour in place.
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        QColorDialog pick(colour, &dialog);
        pick.setOption(QColorDialog::DontUseNativeDialog);
        pick.setWindowModality(Qt::ApplicationModal);
        if (pick.exec() != QDialog::Accepted) return;
        colour = pick.selectedColor();
        showSwatch(colourButton, colour);
    });
    layout->addWidget(colourButton);
    // Without effects neither Qt's underline and strike-out boxes nor the colour show.
    if (!r.effects) {
        colourButton->hide();
        // The effects group is recognised by the check boxes inside it, so groups without any stay
        // visible.
        for (auto* group : fonts->findChildren<QGroupBox*>())
            if (group->findChild<QCheckBox*>()) group->hide();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return FontDialogAnswer::cancel();
    // currentFont is read because selectedFont is only filled in when the font dialog itself is
    // accepted.
    const QFont chosen = fonts->currentFont();
    FontDialogAnswer a;
    a.cancelled = false;
    a.name = chosen.family().toStdString();
    a.size = chosen.pointSizeF();
    // Keeps a fractional size when the choice rounds to the same whole number. A request of 8.25
    // with 8 chosen returns 8.25, while choosing 10 returns 10.
    if (r.size > 0 && std::lround(a.size) == std::lround(r.size)) a.size = r.size;
    a.bold = chosen.bold();
    a.italic = chosen.italic();
    // With the effects hidden the user could not change them, so underline, strike-out and colour
    // come back as requested.
    a.underline = r.effects ? chosen.underline() : r.underline;
    a.strikethru = r.effects ? chosen.strikeOut() : r.strikethru;
    a.color = r.effects ? toBgr(colour) : (r.color & 0x00FFFFFFu);
    return a;
}

PrinterDialogAnswer QtPrompter::printerDialog(const PrinterDialogRequest& r) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(r.title.empty() ? "Print Setup" : r.title));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("&Printer:", &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("printerList");
    label->setBuddy(list);
    const QString current = QString::fromStdString(r.current);
    for (const auto& name : r.printers) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), list);
        // The first name that matches regardless of case becomes current, and later duplicates do
        // not replace it.
        if (!list->currentItem() && item->text().compare(current, Qt::CaseInsensitive) == 0) list->setCurrentItem(item);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(label);
    layout->addWidget(list);

    // The page part: the chosen printer's papers, the orientations it offers and the copies,
    // each printer starting from its own current settings.
    const bool withPages = !r.pages.empty() && r.pages.size() == r.printers.size();
    // These widgets exist even without pages, because the lambdas and the hiding branch below
    // refer to them.
    auto* paper = new QComboBox(&dialog);
    auto* portrait = new QRadioButton("P&ortrait", &dialog);
    auto* landscape = new QRadioButton("&Landscape", &dialog);
    auto* copies = new QSpinBox(&dialog);
    // A working copy, so changes made for one printer survive switching to another and back, and
    // the request stays untouched.
    std::vector<PrinterPage> pages = r.pages;
    // The row whose settings the page widgets now hold, or -1 before any has been loaded.
    int shown = -1;
    if (withPages) {
        paper->setObjectName("paperCombo");
        portrait->setObjectName("portraitButton");
        landscape->setObjectName("landscapeButton");
        copies->setObjectName("copiesSpin");
        copies->setRange(1, 9999);
        auto* form = new QFormLayout;
        auto* paperLabel = new QLabel("Pape&r:", &dialog);
        paperLabel->setBuddy(paper);
        form->addRow(paperLabel, paper);
        auto* turn = new QHBoxLayout;
        turn->addWidget(portrait);
        turn->addWidget(landscape);
        turn->addStretch();
        form->addRow(new QLabel("Orientation:", &dialog), turn);
        auto* copiesLabel = new QLabel("&Copies:", &dialog);
        copiesLabel->setBuddy(copies);
        form->addRow(copiesLabel, copies);
        layout->addLayout(form);
        // Writes the widgets back into the page of the shown printer. A printer without papers has
        // no current index, so its paper number stays as it was.
        const auto keep = [&] {
            if (shown < 0) return;
            PrinterPage& p = pages[static_cast<std::size_t>(shown)];
            if (paper->currentIndex() >= 0) p.paper = static_cast<short>(paper->currentData().toInt());
            p.orientation = landscape->isChecked() ? 2 : 1;
            p.copies = copies->value();
        };
        // keep by value: the connection outlives this block.
        const auto show = [&, keep](int row) {
            // Must run before shown changes. Going from row 0 to row 1 saves the widgets into
            // pages[0] first, then loads pages[1]; in the other order printer 0's values would
            // overwrite printer 1's.
            keep();
            shown = row;
            const bool any = row >= 0;
            paper->clear();
            paper->setEnabled(any);
            copies->setEnabled(any);
            if (!any) return;
            const PrinterPage& p = pages[static_cast<std::size_t>(row)];
            for (const auto& choice : p.papers) {
                paper->addItem(QString::fromStdString(choice.name), static_cast<int>(choice.number));
                // If no paper has the current number, the first one stays selected and is what
                // keep stores later.
                if (choice.number == p.paper) paper->setCurrentIndex(paper->count() - 1);
            }
            // A printer without landscape shows portrait even when its stored orientation is 2,
            // and keep then stores 1.
            landscape->setEnabled(p.landscape);
            (p.orientation == 2 && p.landscape ? landscape : portrait)->setChecked(true);
            // A count below 1 is shown as 1, and the spin box limits larger ones to 9999.
            copies->setValue(std::max(1, p.copies));
        };
        // The current row was set before the signal is connected, so the first page has to be
        // loaded by hand. shown is still -1 here, so keep does nothing.
        show(list->currentRow());
        QObject::connect(list, &QListWidget::currentRowChanged, &dialog, show);
        // Saves the last edits of the printer on display. The accepted signal is delivered before
        // exec returns, so pages is up to date when it is read below.
        QObject::connect(&dialog, &QDialog::accepted, &dialog, keep);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{paper, portrait, landscape, copies}) w->hide();
    }
    layout->addWidget(buttons);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    list->setFocus();
    // Accepting with no printer selected also counts as Cancel.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return PrinterDialogAnswer::cancel();
    const std::string chosen = list->currentItem()->text().toStdString();
    if (!withPages) return PrinterDialogAnswer::choose(chosen);
    // Rows follow the order of r.printers, and withPages guarantees one page for each printer, so
    // the row is a valid index.
    const PrinterPage& p = pages[static_cast<std::size_t>(list->currentRow())];
    return PrinterDialogAnswer::choose(chosen, p.paper, p.orientation, p.copies);
}

void QtPrompter::beep() { QApplication::beep(); }

}  // namespace platform::ui
