// Translator: texts and whole forms in the active language, from a component's translation
// database (LRT). The database and its StringTranslations table stay open until the name
// changes or the object ends; the language number is looked up once per database. The
// database is opened read-only: nothing here writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "phrasebook/export.h"

namespace platform::dao {
class Database;
class Recordset;
}  // namespace platform::dao
namespace platform::forms {
class Object;
}
namespace platform::com {
class Late;
}

namespace phrasebook {

// The language numbers below 1.
inline constexpr std::int32_t kLanguageUnknown = -1;  // not yet determined, or no name set
inline constexpr std::int32_t kLanguageMissing = -2;  // the name is not in Languages
inline constexpr std::int32_t kLanguageCode = -3;     // the name is "Code": no translation

class PHRASEBOOK_API Translator {
public:
    Translator();
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Determines the number first while it is unknown (errors then leave it unknown).
    std::int32_t ActiveLanguageID();
    // Opens the database of that path (the same name again does nothing); a failure shows
    // its message and clears the name. An engine error while the language is looked up
    // (no Languages table) reaches the caller with the name kept.
    void setDatabaseName(const std::string& name);
    const std::string& databaseName() const { return name_; }
    // Never fails: any lookup error gives `text` back. `id` plays no part.
    std::string Translate(const std::string& text, std::int32_t id = 0);
    // Caption, controls, their lists and items, by member name; failing statements are skipped.
    void TranslateForm(platform::forms::Object& form);
    void TranslateForm(const platform::com::Late& form);

private:
    void close();
    void determineLanguage();

    std::string name_;
    std::shared_ptr<platform::dao::Database> db_;
    std::unique_ptr<platform::dao::Recordset> table_;
    std::int32_t language_ = kLanguageUnknown;
    bool missingShown_ = false;
};

}  // namespace phrasebook
