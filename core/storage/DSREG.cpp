// Registered data sources: the section names of a registration file. The document's
// registered data sources and path substitutions are members of clsCoreDoc, built in
// core/document/COREDOC_DSREG.cpp.
#include "core/storage/DSREG.h"

#include <cstring>

#include "core/storage/BLKFILE.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/file.h"

using platform::sys::File;

bool ReadRegistrationSections(const std::string& path, std::vector<std::string>* names) {
    if (names) names->clear();
    // Shared, so that a reader or an editor elsewhere does not stop the connections.
    File file;
    if (!file.Open(path, File::modeRead | File::shareDenyNone | File::typeBinary)) return false;
    try {
        clsTextBlockFile text(&file, BLOCK_BUFFER_SIZE);
        char line[REGISTRATION_LINE_MAX];
        bool complete = false;
        while (text.ReadLine(line, REGISTRATION_LINE_MAX, &complete)) {
            char* trimmed = TrimWhitespace(line);
            const std::size_t n = std::strlen(trimmed);
            if (n < 2 || trimmed[0] != '[' || trimmed[n - 1] != ']') continue;
            // An empty name ends the list, as it did when the names were kept one after
            // another in one buffer.
            if (n == 2) break;
            if (names) names->emplace_back(trimmed + 1, n - 2);
        }
        text.Detach();
    } catch (const platform::sys::FileException&) {
        // What was read before the failure stands.
    }
    file.Close();
    return true;
}
