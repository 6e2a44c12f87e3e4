// Translation databases for the tests, made through the database layer in the test's home:
// Languages (Language, LanguageID) and StringTranslations (SearchString with the index
// StringIDX, LanguageID1 to LanguageID3).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/testing/testing.h"

namespace phrasebook_testing {

// One row of StringTranslations: `search` is the key, `source` goes to LanguageID1, `second` and
// `third` to LanguageID2 and LanguageID3. An empty string is stored as text, not as Null.
struct LrtRow {
    std::string search;
    std::string source;
    std::optional<std::string> second, third;  // nothing: Null
};

// What makeLrt writes. A flag set to false leaves that table out and its entries unused. The
// default numbers 2 and 3 match the columns LanguageID2 and LanguageID3.
struct LrtContents {
    bool languagesTable = true;
    bool translationsTable = true;
    std::vector<std::pair<std::string, int>> languages = {{"German", 2}, {"French", 3}};
    std::vector<LrtRow> rows;
};

inline std::string makeLrt(const std::string& file, const LrtContents& contents) {
    namespace dao = platform::dao;
    using platform::com::Variant;
    const std::string path = (platform::testing::testHome() / file).string();
    auto db = dao::Engine::instance().create(path);
    // Opens the table by name, so it must already be appended; the recordset is closed before the
    // next table is made.
    auto fill = [&](const char* table, auto&& each) {
        auto rs = db->open_recordset(table);
        each(*rs);
        rs->close();
    };
    if (contents.languagesTable) {
        dao::TableDef t("Languages");
        t.add_field("Language", dao::FieldType::Text, 50).add_field("LanguageID", dao::FieldType::Long);
        db->tables().append(t);
        fill("Languages", [&](dao::Recordset& rs) {
            for (const auto& [name, id] : contents.languages) {
                rs.add_new();
                rs["Language"].set_value(Variant::from_utf8(name));
                rs["LanguageID"].set_value(Variant(static_cast<std::int32_t>(id)));
                rs.update();
            }
        });
    }
    if (contents.translationsTable) {
        dao::TableDef t("StringTranslations");
        // The key field holds 255 characters, while the texts are Memo fields because a source may
        // be longer. Rows may share a key, so the index has to admit duplicates.
        t.add_field("SearchString", dao::FieldType::Text, 255)
            .add_field("LanguageID1", dao::FieldType::Memo)
            .add_field("LanguageID2", dao::FieldType::Memo)
            .add_field("LanguageID3", dao::FieldType::Memo)
            .add_index(dao::IndexDef::make("StringIDX", "SearchString"));
        db->tables().append(t);
        fill("StringTranslations", [&](dao::Recordset& rs) {
            auto text = [](const std::optional<std::string>& s) { return s ? Variant::from_utf8(*s) : Variant::null(); };
            for (const LrtRow& r : contents.rows) {
                rs.add_new();
                rs["SearchString"].set_value(Variant::from_utf8(r.search));
                rs["LanguageID1"].set_value(Variant::from_utf8(r.source));
                rs["LanguageID2"].set_value(text(r.second));
                rs["LanguageID3"].set_value(text(r.third));
                rs.update();
            }
        });
    }
    // Closed before the path is returned, so a translator opens a finished file.
    db->close();
    return path;
}

}  // namespace phrasebook_testing
