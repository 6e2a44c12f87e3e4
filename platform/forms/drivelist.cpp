/*
 * Offers the mounted file systems, read when the control is built, in a combo box. A pick by the
 * user and a write by code both end in choose, which brings the combo into line, compares with
 * listIndex_ and raises Change only for a different drive. listIndex_ is the authority and the
 * combo mirrors it.
 */
#include "platform/forms/drivelist.h"

#include <algorithm>
#include <system_error>

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/sys/disk.h"
#include "platform/sys/mounts.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace fs = std::filesystem;

DriveListBox::DriveListBox(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), drives_(sys::mountedFileSystems()) {
    combo_ = new QComboBox;
    combo_->setEditable(false);
    for (const fs::path& d : drives_) combo_->addItem(QString::fromStdString(d.string()));
    // The list starts on the drive of the current folder, as the language's does.
    std::error_code ec;
    // With the error code, a current folder that cannot be read gives an empty path instead of an
    // exception; if no drive matches, the list starts on its first entry.
    const fs::path current = sys::mountPoint(fs::current_path(ec));
    const auto at = std::find(drives_.begin(), drives_.end(), current);
    listIndex_ = at == drives_.end() ? 0 : static_cast<std::int16_t>(at - drives_.begin());
    combo_->setCurrentIndex(listIndex_);
    // This signal comes only from the user, and also when the same entry is picked again; choose
    // filters that out.
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), combo_, [this](int row) {
        if (row >= 0) choose(row);
    });
    setWidget(combo_);
    useWindowColours();
}

std::string DriveListBox::Drive() const {
    // With no drives listIndex_ is still 0, so the list must be checked before it is indexed.
    return drives_.empty() ? std::string() : drives_[static_cast<std::size_t>(listIndex_)].string();
}

void DriveListBox::setDrive(const std::string& path) {
    // An empty path stands for the current folder.
    const fs::path mount = sys::mountPoint(path.empty() ? fs::path(".") : fs::path(path));
    const auto at = std::find(drives_.begin(), drives_.end(), mount);
    if (at == drives_.end()) vb::raise(vb::err::DeviceUnavailable);
    choose(static_cast<int>(at - drives_.begin()));
}

std::string DriveListBox::List(std::int16_t index) const {
    if (index < 0 || index >= ListCount()) vb::raise(381);
    return drives_[static_cast<std::size_t>(index)].string();
}

void DriveListBox::setListIndex(std::int16_t index) {
    if (index < 0 || index >= ListCount()) vb::raise(vb::err::InvalidProperty);
    choose(index);
}

void DriveListBox::choose(int index) {
    {
        // The inner block ends the blocking before Change is raised, so handlers run with the
        // combo's signals working.
        QSignalBlocker block(combo_);
        combo_->setCurrentIndex(index);
    }
    if (index == listIndex_) return;
    // Stored before the event, so a handler that reads Drive gets the new one.
    listIndex_ = static_cast<std::int16_t>(index);
    Change.raise(indexOrNone());
}

void DriveListBox::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& d = static_cast<const DriveListBox&>(from);
    Change.setIndexed(d.Change.indexed());
    // The source's list replaces the one the constructor read, so the copied index points at the
    // same drive. Setting the fields directly raises no Change.
    drives_ = d.drives_;
    listIndex_ = d.listIndex_;
    QSignalBlocker block(combo_);
    combo_->clear();
    for (const fs::path& p : drives_) combo_->addItem(QString::fromStdString(p.string()));
    combo_->setCurrentIndex(listIndex_);
}

const MemberMap& DriveListBox::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Drive", getter<&DriveListBox::Drive>, putter<&DriveListBox::setDrive>},
        {"ListCount", getter<&DriveListBox::ListCount>},
        {"List", indexedGetter<&DriveListBox::List>},
        {"ListIndex", getter<&DriveListBox::ListIndex>, putter<&DriveListBox::setListIndex>},
    });
    return table;
}

}  // namespace platform::forms
