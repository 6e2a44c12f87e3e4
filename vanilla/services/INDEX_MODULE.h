// Makes sure a table of an outside database has an index on the fields the program seeks
// by: an index with the same field list is used when there is one, else one is built after
// the user is told that it may take a while.
#pragma once

#include <string>
#include <string_view>

namespace platform::dao {
class Database;
}

namespace INDEX_MODULE {

// `fieldList` ("A;B" or "+A;+B") is normalised in place to "+A;+B". An index whose fields
// read exactly so (case counts, order counts) answers True and leaves its name in
// `indexName`; otherwise a new index of that name is appended, the user warned first.
// False on any database error (a missing table, a name in use, a read-only database),
// reported nowhere.
bool CreateIndexIfMissing(platform::dao::Database& database, std::string_view tableName, std::string& fieldList,
                          std::string& indexName, bool unique);

}  // namespace INDEX_MODULE
