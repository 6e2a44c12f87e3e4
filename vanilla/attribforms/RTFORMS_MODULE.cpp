/*
 * Holds the document's run-time form schema and opens or closes the read-only database behind it.
 * SchemaOpen is set only once the open has succeeded, and closing relies on it.
 */
#include "vanilla/attribforms/RTFORMS_MODULE.h"

#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace RTFORMS_MODULE {

std::unique_ptr<clsFGSchema> FormSchema;
bool SchemaOpen = false;

void OpenFormSchema() {
    FormSchema = std::make_unique<clsFGSchema>();
    SchemaOpen = false;
    try {
        FormSchema->DB = platform::dao::Engine::instance().open(DBMGR_MODULE::DocDBPath + "RTFORMS.LFS",
                                                                {.read_only = true});
        SchemaOpen = true;
    } catch (const platform::vb::VbError&) {
        // No run-time forms for this document.
    }
}

// The schema object outlives the close; only its database is released.
void CloseFormSchema() {
    if (SchemaOpen && FormSchema && FormSchema->DB) {
        FormSchema->DB->close();
        FormSchema->DB.reset();
    }
    SchemaOpen = false;
}

}  // namespace RTFORMS_MODULE
