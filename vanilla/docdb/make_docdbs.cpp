// make_docdbs <folder>: writes the template databases (EMPTY.MDB, TREVAST.MDB, CONFIG.MDB,
// ATTRIBS.MDB and FORMS.MDB) into the folder.
#include <cstdio>
#include <string>

#include "platform/vb/error.h"
#include "vanilla/docdb/MDBGEN.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_docdbs <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    try {
        MDBGEN::MakeTemplateDatabases(folder);
    } catch (const platform::vb::VbError& e) {
        std::fprintf(stderr, "make_docdbs: %s (%d)\n", e.description().c_str(), e.number());
        return 1;
    }
    return 0;
}
