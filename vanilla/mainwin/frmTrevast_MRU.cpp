// The main window's recent documents: the File menu's list between its last two separators,
// kept in [MRU] of the main INI file.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;

namespace {

// A list longer than this is not offered: the entries' access keys are single digits.
constexpr std::int16_t kMostEntries = 9;

std::string Key(std::int16_t index) { return "File" + std::to_string(index); }

std::string Number(std::int16_t index) { return "&" + std::to_string(index + 1) + " "; }

// A file or a folder that is there; any failure to tell counts as none.
bool PathExists(const std::string& path) {
    bool there = false;
    vb::resumeNext([&] { there = !vb::Dir(path, vb::vbDirectory).empty(); });
    return there;
}

}  // namespace

forms::Menu& frmTrevast::mnuFileMRU(std::int16_t index) {
    touch();
    return (*mnuFileMRU_)(index);
}

bool frmTrevast::mnuFileMRUExists(std::int16_t index) {
    touch();
    return mnuFileMRU_->exists(index);
}

std::string frmTrevast::MRUPath(std::int16_t index) {
    touch();
    // The path is kept beside the caption, so that no number of entries cuts it.
    return mnuFileMRU_->exists(index) ? (*mnuFileMRU_)(index).Tag() : std::string();
}

void frmTrevast::SetMRUItem(std::int16_t index, const std::string& path, bool visible) {
    forms::Menu& item = mnuFileMRU_->exists(index) ? (*mnuFileMRU_)(index) : mnuFileMRU_->Load(index);
    item.setCaption(Number(index) + path);
    item.setTag(path);
    item.setVisible(visible);
}

void frmTrevast::WriteMRU() {
    for (std::int16_t k = 0; k < MRUListSize; ++k) INIFILE_MODULE::SetINIFileString("MRU", Key(k), MRUPath(k));
}

void frmTrevast::LoadMRU(forms::Form& form) {
    touch();
    if (&form != TREVAST_MODULE::CurrentMainForm || &form != this || !loading || FixedDocument) return;
    // A size that is no number is 0; one beyond what a menu holds is cut to it.
    const double size = vb::Val(INIFILE_MODULE::GetINIFileString("General", "MRUListSize", "4"));
    MRUListSize = static_cast<std::int16_t>(std::isfinite(size) ? std::clamp(std::trunc(size), 0.0, 1.0 * kMostEntries) : 0);
    std::int16_t count = 0;
    for (std::int16_t i = 0; i < MRUListSize; ++i) {
        if (i > 0 && mnuFileMRU_->exists(i)) mnuFileMRU_->Unload(i);
        const std::string path = INIFILE_MODULE::GetINIFileString("MRU", Key(i), "");
        if (path.empty() || !PathExists(path)) continue;
        SetMRUItem(count, path, true);
        ++count;
    }
    for (std::int16_t i = count; i < MRUListSize; ++i) SetMRUItem(i, "", false);
}

void frmTrevast::AddToMRU(const std::string& path) {
    touch();
    std::int16_t at = -1;
    for (std::int16_t i = 0; i < MRUListSize && at < 0; ++i)
        if (MRUPath(i) == path) at = i;
    if (at < 0) at = static_cast<std::int16_t>(MRUListSize - 1);
    for (std::int16_t j = at; j >= 1; --j) {
        const std::string moved = MRUPath(static_cast<std::int16_t>(j - 1));
        SetMRUItem(j, moved, !moved.empty() && !FixedDocument);
    }
    SetMRUItem(0, path, false);
    MenuEntry("mnuFileSepMRU").setVisible(false);
    WriteMRU();
}

void frmTrevast::CompactMRU() {
    touch();
    std::int16_t count = 0;
    for (std::int16_t i = 0; i < MRUListSize; ++i) {
        const std::string path = MRUPath(i);
        if (path.empty()) continue;
        if (count < i) SetMRUItem(count, path, !FixedDocument);
        ++count;
    }
    for (std::int16_t i = count; i < MRUListSize; ++i) {
        SetMRUItem(i, "", false);
        (*mnuFileMRU_)(i).setCaption("");
    }
    WriteMRU();
}

void frmTrevast::RemoveFromMRU(const std::string& path) {
    touch();
    for (std::int16_t i = 0; i < MRUListSize; ++i) {
        if (MRUPath(i) != path) continue;
        SetMRUItem(i, "", false);
        (*mnuFileMRU_)(i).setCaption("");
        INIFILE_MODULE::SetINIFileString("MRU", Key(i), "");
        return;
    }
}
