#include "platform/forms/commondialog.h"

#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {
std::string::size_type lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

CommonDialog::CommonDialog(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container) {}

void CommonDialog::setMaxFileSize(std::int16_t n) {
    if (n < 1) vb::raise(vb::err::InvalidProperty);
    maxFileSize_ = n;
}

void CommonDialog::setAction(std::int16_t action) {
    if (action != 1) vb::raise(vb::err::InvalidProperty);
    ShowOpen();
}

void CommonDialog::ShowOpen() { show(false); }

void CommonDialog::ShowSave() { show(true); }

void CommonDialog::show(bool save) {
    ui::FileDialogRequest request;
    request.save = save;
    request.title = dialogTitle_;
    request.filter = filter_;
    request.filterIndex = filterIndex_ < 1 ? 1 : filterIndex_;
    request.initialFile = fileName_;
    request.initialFolder = initDir_;
    request.flags = static_cast<std::uint32_t>(flags_);
    const bool readOnlyBox = !save && !(flags_ & cdlOFNHideReadOnly);
    if (readOnlyBox) request.checks.push_back({"Open as &read-only", (flags_ & cdlOFNReadOnly) != 0});
    const ui::FileDialogAnswer answer = ui::prompter().fileDialog(request);
    if (answer.cancelled) {
        if (cancelError_) vb::raise(vb::err::CdlCancel);
        return;
    }
    if (readOnlyBox && !answer.checks.empty())
        flags_ = answer.checks.front() ? (flags_ | cdlOFNReadOnly) : (flags_ & ~cdlOFNReadOnly);
    std::string chosen = answer.file;
    const bool several = chosen.find('\0') != std::string::npos;
    // The selection and its closing NUL must fit the buffer the caller sized.
    if (chosen.size() + 1 > static_cast<std::size_t>(maxFileSize_)) {
        fileName_.clear();
        fileTitle_.clear();
        vb::raise(vb::err::CdlBufferTooSmall);
    }
    if (!several && !defaultExt_.empty() && !chosen.empty()) {
        const auto sep = lastSeparator(chosen);
        const std::string name = sep == std::string::npos ? chosen : chosen.substr(sep + 1);
        if (!name.empty() && name.find('.') == std::string::npos) chosen += "." + defaultExt_;
    }
    fileName_ = chosen;
    if (several) {
        fileTitle_.clear();
    } else {
        const auto sep = lastSeparator(chosen);
        fileTitle_ = sep == std::string::npos ? chosen : chosen.substr(sep + 1);
    }
    filterIndex_ = static_cast<std::int16_t>(answer.filterIndex);
}

void CommonDialog::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& d = static_cast<const CommonDialog&>(from);
    fileName_ = d.fileName_;
    filter_ = d.filter_;
    filterIndex_ = d.filterIndex_;
    defaultExt_ = d.defaultExt_;
    dialogTitle_ = d.dialogTitle_;
    initDir_ = d.initDir_;
    flags_ = d.flags_;
    cancelError_ = d.cancelError_;
    maxFileSize_ = d.maxFileSize_;
}

const MemberMap& CommonDialog::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"FileName", getter<&CommonDialog::FileName>, putter<&CommonDialog::setFileName>},
        {"FileTitle", getter<&CommonDialog::FileTitle>},
        {"Filter", getter<&CommonDialog::Filter>, putter<&CommonDialog::setFilter>},
        {"FilterIndex", getter<&CommonDialog::FilterIndex>, putter<&CommonDialog::setFilterIndex>},
        {"DefaultExt", getter<&CommonDialog::DefaultExt>, putter<&CommonDialog::setDefaultExt>},
        {"DialogTitle", getter<&CommonDialog::DialogTitle>, putter<&CommonDialog::setDialogTitle>},
        {"InitDir", getter<&CommonDialog::InitDir>, putter<&CommonDialog::setInitDir>},
        {"Flags", getter<&CommonDialog::Flags>, putter<&CommonDialog::setFlags>},
        {"CancelError", getter<&CommonDialog::CancelError>, putter<&CommonDialog::setCancelError>},
        {"MaxFileSize", getter<&CommonDialog::MaxFileSize>, putter<&CommonDialog::setMaxFileSize>},
        {"Action", nullptr, putter<&CommonDialog::setAction>},
        {"ShowOpen", nullptr, nullptr, method<&CommonDialog::ShowOpen>},
        {"ShowSave", nullptr, nullptr, method<&CommonDialog::ShowSave>},
    });
    return table;
}

}  // namespace platform::forms
