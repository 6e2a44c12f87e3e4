// The gazetteer build: the configured table of the configured database filled from files, one
// row per text the document's text extraction reports (each reaches AddGazetteerRecord
// through the map control's GAZETTEER records), inside one transaction renewed every 50
// files, with a please-wait dialog and a closing count of the files read.
#include "vanilla/mainwin/frmTrevast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kGazetteerExclamation = 48, kGazetteerInformation = 64;
constexpr std::int32_t kAddToGazetteerFlag = 1048576;
constexpr int kFilesPerTransaction = 50;
constexpr char kGazetteerBuildTag[] = "frmTrevast::BuildGazetteer";

// The folder and a name in it, with the folder's own separator.
std::string GazetteerPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && FILEPATH_MODULE::IsSeparator(folder.back())) return folder + name;
    return folder + (folder.find('\\') != std::string::npos ? "\\" : "/") + name;
}

// The text up to the next double quote, taken off `rest` with the quote (all of it when there
// is none).
std::string UpToQuote(std::string& rest) {
    const std::size_t quote = rest.find('"');
    std::string name = rest.substr(0, quote);
    rest = quote == std::string::npos ? std::string() : rest.substr(quote + 1);
    return name;
}

}  // namespace

void frmTrevast::BuildGazetteer(const std::string& folder, const std::string& fileList, std::int16_t count) {
    namespace m = TREVAST_MODULE;
    namespace ini = INIFILE_MODULE;
    namespace pw = PLEASEWAIT_MODULE;
    using STDFMT_MODULE::StdFmtMsg;
    GazetteerStop = false;
    CloseGazetteerTable();
    enum class Shape { Wildcard, List, Single };
    const Shape shape = fileList.find('*') != std::string::npos       ? Shape::Wildcard
                        : fileList.find(" \"") != std::string::npos ? Shape::List
                                                                          : Shape::Single;
    const std::string database = ini::GetINIFileString("Gazetteer", "Database", "");
    const std::string table = ini::GetINIFileString("Gazetteer", "Table", "");
    GazTextFieldName = ini::GetINIFileString("Gazetteer", "TextFieldName", "");
    GazXFieldName = ini::GetINIFileString("Gazetteer", "XFieldName", "");
    GazYFieldName = ini::GetINIFileString("Gazetteer", "YFieldName", "");
    // The next import offers its texts to the gazetteer too, whatever becomes of this build.
    if (ini::GetINIFileString("Gazetteer", "AddTextOnImport", "1") == "1") m::IDFlags |= kAddToGazetteerFlag;
    if (database.empty() || table.empty() || GazTextFieldName.empty() || GazXFieldName.empty() ||
        GazYFieldName.empty()) {
        m::MsgBoxSub(StdFmtMsg("OrbelGIS is unable to perform a Gazetteer Build. Use the Configure function on the "
                               "Gazetteer to select a suitable database for storing Gazetteer data."),
                     kGazetteerInformation);
        return;
    }

    bool transaction = false;
    std::string failure;
    bool failed = false;
    try {
        [&] {
            std::string databaseFolder;
            FILEPATH_MODULE::SplitPath(database, databaseFolder);
            if (!FILEPATH_MODULE::DirIsWritable(databaseFolder)) {
                m::MsgBoxSub(StdFmtMsg("OrbelGIS cannot build the Gazetteer, because directory '^1' is Read-Only.",
                                       {Variant::from_utf8(databaseFolder)}),
                             kGazetteerInformation);
                return;
            }
            try {
                GazetteerDB = dao::Engine::instance().open(database);
            } catch (const vb::VbError& e) {
                vb::Err().Clear();
                m::MsgBoxSub(StdFmtMsg("OrbelGIS is unable to add Gazetteer data to database '^1'.  The following "
                                       "error occurred: ^2. Please select an alternative Gazetteer database using "
                                       "the Configure button.",
                                       {Variant::from_utf8(database), Variant::from_utf8(e.description())}),
                             kGazetteerInformation);
                return;
            }
            m::ObBeginTrans(kGazetteerBuildTag);
            transaction = true;
            GazetteerRecords = GazetteerDB->open_recordset(table, dao::Database::Kind::Table);
            // Every text of the files is appended: a unique index would refuse the first repeat.
            // The recordset's own list holds the keys of a table made by another program too.
            for (const dao::IndexDef& index : GazetteerRecords->indexes())
                if (index.primary || index.unique) {
                    m::MsgBoxSub(StdFmtMsg("OrbelGIS cannot add gazetteer data to this table as it contains at least "
                                           "one unique index. Please configure the gazetteer to use a suitable "
                                           "database table."),
                                 kGazetteerExclamation);
                    return;
                }

            // Counted past 16 bits: a folder may hold more files than the expected count can say.
            std::int32_t read = 0, unread = 0;
            const auto extract = [&](const std::string& path) {
                ++read;
                const std::int32_t status = vb::CLng(ENGINECALL::Engine([&] {
                    return com::Late(m::MapDocument).call("ExtractText", {Variant::from_utf8(path)});
                }));
                if (status != 0) ++unread;
            };
            // The share of the expected files read; an expected count of none shows it full.
            const auto progress = [&] {
                const double share = count > 0 ? std::min(100.0, std::nearbyint(100.0 * read / count)) : 100.0;
                pw::PleaseWaitProgress(static_cast<std::int16_t>(share));
            };
            const auto nextTransaction = [&] {
                if (read % kFilesPerTransaction != 0) return;
                transaction = false;
                m::ObCommitTrans(kGazetteerBuildTag);
                m::ObBeginTrans(kGazetteerBuildTag);
                transaction = true;
            };
            if (shape == Shape::Single) {
                pw::PleaseWaitBegin(StdFmtMsg("Building gazetteer from file: '^1'...", {Variant::from_utf8(fileList)}));
                extract(fileList);
            } else {
                pw::PleaseWaitBegin(StdFmtMsg("Building gazetteer from ^1 files...", {Variant(count)}));
                pw::PleaseWaitShowCancel(true);
                bool cancelled = false;
                if (shape == Shape::List) {
                    std::string rest = fileList;
                    const std::size_t pair = rest.find(" \"");
                    std::string name = rest.substr(0, pair);
                    rest = rest.substr(pair + 2);
                    // The dialog writes the folder first; the first name follows it. A list
                    // without the folder starts with a quoted name, read without its quotes.
                    if (name == folder) {
                        name = UpToQuote(rest);
                    } else if (!name.empty() && name.front() == '"') {
                        name = name.substr(1);
                        if (!name.empty() && name.back() == '"') name.pop_back();
                    }
                    while (!name.empty() && !cancelled && !GazetteerStop) {
                        extract(GazetteerPath(folder, name));
                        cancelled = pw::PleaseWaitCancelCheck();
                        const std::size_t start = rest.find_first_not_of("\" ");
                        rest = start == std::string::npos ? std::string() : rest.substr(start);
                        name = UpToQuote(rest);
                        progress();
                        nextTransaction();
                    }
                } else {
                    // The listing is taken whole first: the extraction may list folders itself.
                    std::vector<std::string> names;
                    for (std::string name = vb::Dir(GazetteerPath(folder, fileList)); !name.empty();
                         name = vb::Dir())
                        names.push_back(name);
                    const std::string prefix = GazetteerPath(folder, "");
                    for (const std::string& name : names) {
                        if (cancelled || GazetteerStop) break;
                        extract(prefix + name);
                        cancelled = pw::PleaseWaitCancelCheck();
                        progress();
                        nextTransaction();
                    }
                }
            }
            pw::PleaseWaitProgress(100);
            pw::PleaseWaitEnd();
            const std::vector<Variant> counts = {Variant(read), Variant(count), Variant(unread)};
            m::MsgBoxSub(unread == 0 ? StdFmtMsg("Gazetteer build is finished. ^1 out of ^2 files were read during "
                                                 "the build.",
                                                 counts)
                                     : StdFmtMsg("Gazetteer build is finished. ^1 out of ^2 files were read during "
                                                 "the build. ^3 out of ^2 files could not be read.",
                                                 counts),
                         kGazetteerInformation);
            transaction = false;
            m::ObCommitTrans(kGazetteerBuildTag);
        }();
    } catch (const vb::VbError& e) {
        vb::Err().Clear();
        failed = true;
        failure = e.description();
    }
    if (transaction) vb::resumeNext([] { m::ObCommitTrans(kGazetteerBuildTag); });
    CloseGazetteerTable();
    pw::PleaseWaitEnd();
    if (failed)
        m::MsgBoxSub(StdFmtMsg("OrbelGIS was unable to build the gazetteer: '^1'.", {Variant::from_utf8(failure)}),
                     kGazetteerInformation);
}
