// The drive list: a drop-down of the machine's mounted file systems (a drive is a mount
// point). Drive is the chosen mount point; setting it to any path chooses the mount that
// holds the path, and a mount that is not listed raises 68. A different choice, by code or
// by the user, raises Change before the write returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"

class QComboBox;

namespace platform::forms {

class PLATFORM_FORMS_API DriveListBox : public Control {
public:
    DriveListBox(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "DriveListBox"; }

    std::string Drive() const;
    void setDrive(const std::string& path);
    std::int16_t ListCount() const { return static_cast<std::int16_t>(drives_.size()); }
    // A bad index raises 381.
    std::string List(std::int16_t index) const;
    std::int16_t ListIndex() const { return listIndex_; }
    void setListIndex(std::int16_t index);

    Event<> Change;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<DriveListBox>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    void choose(int index);
    QComboBox* combo_;
    std::vector<std::filesystem::path> drives_;
    std::int16_t listIndex_ = 0;
};

}  // namespace platform::forms
