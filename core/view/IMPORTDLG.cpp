#include "core/view/IMPORTDLG.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREAPP.h"
#include "platform/ui/prompter.h"

namespace {

namespace ui = platform::ui;

// Sources whose attribute word is exactly this are not offered.
constexpr std::uint16_t HIDDEN_SOURCE_ATTRIBUTES = 3;

// One dialog's state, from the call that shows it to the hook's last message. Each call has
// its own, so a dialog opened while another is up leaves the outer one's choices alone.
struct ImportDialog {
    std::string sourceList;
    std::int16_t sourceIndex = 0;
    std::uint32_t flags = 0;
    std::string readOnlyLabel, gazetteerLabel, sourceLabel;

    ui::FileDialogRequest request;
    std::vector<std::string> itemNames;  // the name part of each combo item
    ui::FileDialogAnswer answer;

    std::string chosenSource;
    bool readOnly = false;
    bool gazetteer = false;
};

// The dialogs up on this thread, innermost last: the hook answers only for these.
thread_local std::vector<ImportDialog*> openDialogs;

class OpenDialog {
public:
    explicit OpenDialog(ImportDialog* dialog) { openDialogs.push_back(dialog); }
    ~OpenDialog() { openDialogs.pop_back(); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
};

ImportDialog* FindOpen(void* handle) {
    const auto it = std::find(openDialogs.begin(), openDialogs.end(), static_cast<ImportDialog*>(handle));
    return it == openDialogs.end() ? nullptr : *it;
}

bool Offered(clsCoreDoc* doc, const std::string& name) {
    if (!doc) return true;
    // A name the document does not know is still offered: the host knows what it lists.
    const clsDatasource* source = doc->FindDataSource(name.c_str());
    return !source || source->GetAttributes() != HIDDEN_SOURCE_ATTRIBUTES;
}

void FillControls(ImportDialog& d) {
    clsCoreDoc* doc = GetCurrentDoc();
    for (const auto& [name, description] : ui::barPairs(d.sourceList)) {
        if (name.empty() || !Offered(doc, name)) continue;
        d.request.comboItems.push_back(description.empty() ? name : name + " (" + description + ")");
        d.itemNames.push_back(name);
    }
    const bool inRange = d.sourceIndex >= 0 && static_cast<std::size_t>(d.sourceIndex) < d.itemNames.size();
    d.request.comboChoice = inRange ? d.sourceIndex : -1;
    d.request.comboLabel = d.sourceLabel;
    d.request.checks = {{d.readOnlyLabel, (d.flags & IMPORT_FLAG_READ_ONLY) != 0},
                        {d.gazetteerLabel, (d.flags & IMPORT_FLAG_ADD_TO_GAZETTEER) != 0}};
}

void TakeResults(ImportDialog& d) {
    const int choice = d.answer.comboChoice;
    d.chosenSource = choice >= 0 && static_cast<std::size_t>(choice) < d.itemNames.size()
                         ? d.itemNames[static_cast<std::size_t>(choice)]
                         : std::string(IMPORT_DEFAULT_SOURCE);
    const auto checked = [&](std::size_t i) {
        return i < d.answer.checks.size() ? d.answer.checks[i] : d.request.checks[i].checked;
    };
    d.readOnly = checked(0);
    d.gazetteer = checked(1);
}

// At most size - 1 bytes and a terminating zero, never ending inside a multi-byte character.
void CopyCut(char* buffer, std::uint16_t size, const std::string& text) {
    if (!buffer || size == 0) return;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void Empty(char* buffer, std::uint16_t size) {
    if (buffer && size) buffer[0] = '\0';
}

std::string TextOf(const char* text, const char* fallback = "") { return text ? text : fallback; }

std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::int32_t ShowImportDialog3(void* /*owner*/, const char* title, const char* filter, std::int16_t* filterIndex,
                               const char* sourceList, std::int16_t sourceIndex, const char* initialFolder,
                               std::uint32_t* flags, char* file, std::uint16_t fileSize, char* fileTitle,
                               std::uint16_t fileTitleSize, char* source, std::uint16_t sourceSize,
                               const char* readOnlyLabel, const char* gazetteerLabel, const char* sourceLabel) {
    clsFPGuard fp;
    ImportDialog d;
    d.readOnlyLabel = TextOf(readOnlyLabel, "&Read Only");
    d.gazetteerLabel = TextOf(gazetteerLabel, "&Add to Gazetteer");
    d.sourceLabel = TextOf(sourceLabel, "&Import to Datasource:");
    d.sourceList = TextOf(sourceList);
    d.sourceIndex = sourceIndex;
    d.flags = flags ? *flags : 0;

    d.request.title = TextOf(title);
    d.request.filter = TextOf(filter);
    if (!d.request.filter.empty() && d.request.filter.back() != '|') d.request.filter += '|';
    d.request.filterIndex = filterIndex ? *filterIndex : 0;
    d.request.initialFolder = TextOf(initialFolder);
    d.request.flags = d.flags | IMPORT_DIALOG_FLAGS;

    // No file name can be preset.
    Empty(file, fileSize);
    Empty(fileTitle, fileTitleSize);
    Empty(source, sourceSize);
    if (!file || fileSize == 0) return IMPORT_FAILED;

    {
        const OpenDialog open(&d);
        FileOpenHook(&d, IMPORT_WM_INITDIALOG, 0, 0);
        d.answer = ui::prompter().fileDialog(d.request);
        FileOpenHook(&d, IMPORT_WM_DESTROY, 0, 0);
    }

    if (filterIndex) *filterIndex = static_cast<std::int16_t>(d.answer.cancelled ? d.request.filterIndex
                                                                                   : d.answer.filterIndex);
    if (d.answer.cancelled) return IMPORT_CANCELLED;
    // As the standard dialog does, a path longer than the caller's buffer is a failure.
    if (d.answer.file.size() >= fileSize) return IMPORT_FAILED;

    CopyCut(file, fileSize, d.answer.file);
    CopyCut(fileTitle, fileTitleSize, FileNamePart(d.answer.file));
    CopyCut(source, sourceSize, d.chosenSource);
    if (flags) {
        std::uint32_t out = d.request.flags & ~(IMPORT_FLAG_READ_ONLY | IMPORT_FLAG_ADD_TO_GAZETTEER);
        if (d.readOnly) out |= IMPORT_FLAG_READ_ONLY;
        if (d.gazetteer) out |= IMPORT_FLAG_ADD_TO_GAZETTEER;
        *flags = out;
    }
    return IMPORT_FILE_CHOSEN;
}

std::int32_t ShowImportDialog2(void* owner, const char* title, const char* filter, std::int16_t* filterIndex,
                               const char* sourceList, std::int16_t sourceIndex, const char* initialFolder,
                               std::uint32_t* flags, char* file, std::uint16_t fileSize, char* fileTitle,
                               std::uint16_t fileTitleSize, char* source, std::uint16_t sourceSize) {
    return ShowImportDialog3(owner, title, filter, filterIndex, sourceList, sourceIndex, initialFolder, flags, file,
                             fileSize, fileTitle, fileTitleSize, source, sourceSize, "&Read Only",
                             "&Add to Gazetteer", "&Import to Datasource:");
}

std::int32_t ShowImportDialog(void* owner, const char* title, const char* filter, std::int16_t filterIndex,
                              const char* sourceList, std::int16_t sourceIndex, const char* initialFolder,
                              std::uint32_t* flags, char* file, std::uint16_t fileSize, char* fileTitle,
                              std::uint16_t fileTitleSize, char* source, std::uint16_t sourceSize) {
    std::int16_t copy = filterIndex;
    return ShowImportDialog2(owner, title, filter, &copy, sourceList, sourceIndex, initialFolder, flags, file,
                             fileSize, fileTitle, fileTitleSize, source, sourceSize);
}

std::intptr_t FileOpenHook(void* dialog, std::uint32_t message, std::uintptr_t /*wParam*/,
                           std::intptr_t /*lParam*/) {
    clsFPGuard fp;
    ImportDialog* d = FindOpen(dialog);
    if (!d) return 0;
    switch (message) {
    case IMPORT_WM_INITDIALOG:
        FillControls(*d);
        return 1;
    case IMPORT_WM_DESTROY:
        TakeResults(*d);
        return 0;
    default:
        return 0;
    }
}
