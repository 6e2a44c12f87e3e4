// Registered data sources and path substitutions of the document.
#include "core/document/COREDOC.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/storage/CDFILE.h"
#include "core/storage/DSREG.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

// Connects the data sources of the registration file whose AutoConnect is set, with the path
// substitutions loaded before the first connection. Section names of that file serve as source
// names, and ConnectTo reads the remaining settings itself. A missing registry entry, file or
// section list ends the work with a warning, while a source that fails to connect is reported and
// the loop goes on.
void clsCoreDoc::LoadRegisteredDatasources() {
    const std::string registry =
        GetConfigString("Connections", "Registry", NO_REGISTRATION_FILE, m_strIniFileName.c_str());
    if (registry == NO_REGISTRATION_FILE) {
        CORE_REPORT(CORE_WARNING, "Datasource registration file not found in .INI file");
        return;
    }
    const std::string path = platform::sys::normalizeSeparators(registry);
    if (!PathExists(path.c_str())) {
        CORE_REPORT(CORE_WARNING, ".INI Specified registration file does not exist");
        return;
    }
    LoadSubstitutions();

    std::vector<std::string> sections;
    if (!ReadRegistrationSections(path, &sections)) {
        CORE_REPORT(CORE_WARNING, "Can't access Datasource registration file");
        return;
    }
    for (const std::string& name : sections) {
        const std::string id = GetConfigString(name.c_str(), "ID", "Auto", path.c_str());
        // An ID is either Auto or a number other than 0: "12" passes, while "0" and "abc" both
        // read as 0 and the section is skipped.
        if (!platform::sys::equalsNoCase(id, "Auto") && std::strtol(id.c_str(), nullptr, 10) == 0) continue;
        if (ReadProfileInt(name.c_str(), "AutoConnect", 0, path.c_str()) == 0) continue;
        const std::int32_t status = ConnectTo(name.c_str(), nullptr);
        if (status != 0)
            CORE_REPORT(CORE_WARNING, "Failed to auto connect to '%s':\nError code = %ld", name.c_str(),
                        static_cast<long>(status));
    }
}

void clsCoreDoc::LoadSubstitutions() {
    if (!m_Substitutions.empty()) return;
    const char* file = m_strIniFileName.c_str();
    std::size_t room = SUBSTITUTION_NAMES_ROOM - 1;  // the list's final zero byte
    for (const std::string& key : platform::ini::keyNames(file, "Substitutions")) {
        // A key costs its length plus a zero byte, so "MAPS" takes 5. The first key that does not
        // fit ends the reading, even if a shorter one follows.
        if (key.size() + 1 > room) break;
        room -= key.size() + 1;
        char value[SUBSTITUTION_VALUE_MAX + 1] = {};
        platform::ini::GetPrivateProfileString("Substitutions", key.c_str(), "", value, sizeof value, file);
        if (!value[0]) continue;
        auto pair = std::make_unique<clsSubstitution>();
        pair->from = key;
        pair->to = value;
        m_Substitutions.push_back(std::move(pair));
    }
}
