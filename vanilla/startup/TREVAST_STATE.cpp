// The state folder's services of the document opening: the standard databases copied in,
// the program's and the engine's files cleared out, a file of the home folder removed.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/CDFILE.h"
#include "platform/com/variant.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace {

namespace vb = platform::vb;
using platform::com::Variant;

constexpr std::int16_t kNoIcon = 0;
constexpr std::int16_t kWarning = 48;

// The program's own files of a state folder: the document's database copies and its
// per-document files. The database layer keeps a rollback journal and a lock file beside a
// database while it is open; a crash leaves them behind with the copy they belong to.
std::vector<std::string> ProgramStateFiles() {
    std::vector<std::string> names;
    for (const char* database : {"TREVAST.MDB", "CONFIG.MDB", "FORMS.MDB", "TMP_FORM.MDB", "ATTRIBS.MDB", "LOCAL.MDB"})
        for (const char* side : {"", "-journal", "-lock"}) names.push_back(std::string(database) + side);
    for (const char* file : {"DOCPROP.INI", "VERSION.INF", "DBINUSE.XXX"}) names.emplace_back(file);
    return names;
}

// Every name the walk may delete: the program's files, then the engine's under the names
// the engine's settings give its storages.
std::vector<std::string> DeletableStateFiles() {
    std::vector<std::string> names = ProgramStateFiles();
    const std::vector<std::string> engine = StateFolderEntryNames(
        INIFILE_MODULE::GetINIFileString("General", "WorkStorageName", WORK_STORAGE_DEFAULT),
        INIFILE_MODULE::GetINIFileString("General", "CheckpointStorageName", CHECKPOINT_STORAGE_DEFAULT));
    names.insert(names.end(), engine.begin(), engine.end());
    for (std::string& name : names) name = vb::UCase(name);
    return names;
}

bool IsDocumentName(const std::string& upperName) {
    return upperName.size() >= 4 && upperName.compare(upperName.size() - 4, 4, ".QDF") == 0;
}

}  // namespace

bool OpenDocumentReadOnly = false;

bool CopyStandardDatabases() {
    for (const char* name : {"TREVAST.MDB", "CONFIG.MDB"}) {
        const std::string source = TrevastDir + name;
        const std::string target = StatePath + name;
        try {
            vb::FileCopy(source, target);
        } catch (const vb::VbError& e) {
            vb::Err().Clear();
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg("^1^ncopying ^2^nto ^3",
                                               {Variant::from_utf8(e.description()), Variant::from_utf8(source),
                                                Variant::from_utf8(target)}),
                      kNoIcon);
            return false;
        }
    }
    // The signature vouches that the state folder holds the document's own databases; with
    // the standard ones in their place it goes, so that the engine's next opening of the
    // document brings the document's databases back over them.
    vb::resumeNext([] { vb::Kill(StatePath + SIGNATURE_FILE); });
    vb::Err().Clear();
    return true;
}

void ClearStateDirectory(bool keepDocuments) {
    if (StatePath.empty()) return;
    try {
        const std::vector<std::string> deletable = DeletableStateFiles();
        // The listing first: deleting while Dir walks would change what it walks.
        std::vector<std::string> listed;
        for (std::string name = vb::Dir(StatePath + "*.*"); !name.empty(); name = vb::Dir()) listed.push_back(name);
        for (const std::string& name : listed) {
            const std::string upper = vb::UCase(name);
            const bool document = IsDocumentName(upper);
            if (document ? keepDocuments
                         : std::find(deletable.begin(), deletable.end(), upper) == deletable.end())
                continue;
            vb::Kill(StatePath + name);
        }
    } catch (const vb::VbError& e) {
        vb::Err().Clear();
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("An error has occurred in ClearStateDirectory: ^1",
                                           {Variant::from_utf8(e.description())}),
                  kWarning);
    }
}

void KillHomeFile(std::string_view fileName) {
    vb::resumeNext([&] { vb::Kill(HomeDir + std::string(fileName)); });
    vb::Err().Clear();
}

}  // namespace TREVAST_MODULE
