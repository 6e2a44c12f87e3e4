#include "vanilla/host/HOOKS_MODULE.h"

#include "platform/com/variant.h"
#include "vanilla/attribforms/FORMSDB_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace HOOKS_MODULE {

void InitCustomDatabases() {
    FORMSDB_MODULE::InitFormsDatabase();
    FORMSDB_MODULE::InitAttribDatabase();
}

void HookOpenDatabase() {
    // A checkpoint closed them: they open again with the document tables.
    FORMSDB_MODULE::InitFormsDatabase();
    FORMSDB_MODULE::InitAttribDatabase();
    ShellExtensionManager().Fire("DocSink", "HookOpenDatabase");
}

void HookCloseDatabases() {
    FORMSDB_MODULE::CloseCustomDatabases();
    ShellExtensionManager().Fire("DocSink", "HookCloseDatabases");
}

bool HookBeginCheckPointDatabases(std::string& files) {
    files += DBMGR_MODULE::DocDBPath + "FORMS.MDB;";
    files += DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    platform::com::Variant list = platform::com::Variant::from_utf8(files);
    ShellExtensionManager().Fire("DocSink", "HookBeginCheckPointDatabases", &list, 1);
    return true;
}

void BroadcastOpenDatabases() {
    TREVAST_MODULE::Broadcast("OPENDATABASES");
    TREVAST_MODULE::SetDatabasesOpen(true);
}

void BroadcastCloseDatabases() {
    TREVAST_MODULE::Broadcast("CLOSEDATABASES");
    TREVAST_MODULE::SetDatabasesOpen(false);
}

void EmptyHook0() {}

void EmptyHook1(platform::com::Variant&) {}

void EmptyHook4(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&) {}

void HookUpdateTrigger(std::int32_t&, std::int32_t&, std::int32_t&) {}

void HookLayerChange(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&) {}

void HookFeatureStateChanged(const platform::com::Late&, const platform::com::Late&) {}

void HookDatabaseNameToHandle(std::string&) {}

}  // namespace HOOKS_MODULE
