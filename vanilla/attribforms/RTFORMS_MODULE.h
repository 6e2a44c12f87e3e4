// The run-time form schema: RTFORMS.LFS of the document database folder behind the schema
// object, open while the document's databases are.
#pragma once

#include <memory>

#include "platform/dao/dao.h"

class clsFGSchema {
public:
    std::shared_ptr<platform::dao::Database> DB;
};

namespace RTFORMS_MODULE {

extern std::unique_ptr<clsFGSchema> FormSchema;
// True after OpenFormSchema succeeded.
extern bool SchemaOpen;

// Opens RTFORMS.LFS read-only for the schema; any failure leaves it closed, silently.
void OpenFormSchema();
void CloseFormSchema();

}  // namespace RTFORMS_MODULE
