// The component check run at each opening of a document: the modules of [MODULES] and the
// components of [COMPONENTS] registered now against the record of the previous opening in
// COMPNTS.MDB (table Components, index ModuleNameIDX), the user asked about every change and
// the record brought up to date with what was accepted. A component's version is its file's
// version record ("a.b.c.d"), empty when the file has none, and then it counts as not
// registered; its date is the file's modification time. Versions are compared as text.
#pragma once

#include <string>
#include <string_view>

namespace COMPNTS_MODULE {

// True while the record was discarded or found empty: new components are recorded without a
// question. Set by CheckComponentsSetup.
extern bool RecordOnly;

// The whole check over the map document's loaded-modules text; false when the user stopped it
// or it failed ("An error has occurred in CheckComponentsSetup: ^1" shown): the document is
// then not opened.
bool CheckComponentsSetup(std::string& loadedModules);

// The steps, over the table CheckComponentsSetup holds open (error 91 without it).
void ClearComponentCheckFlags();
void EmptyComponentsTable();
bool CheckModuleComponents();
bool CheckListedComponents();
bool CheckUncheckedComponents();
// Removes the rows of the modules the engine did not load, telling the user of each; its
// answer is always true and the check does not use it.
bool CheckModulesLoaded(std::string& loadedModules);
// One component as found now against its row; false when the user said No.
bool CompareComponent(std::string& name, std::string& folder, std::string& date, std::string& version,
                      std::string& kind, std::string& info);

// Whether the record holds the module's row (its name and ".dll", in upper case). Opens and
// closes the database itself; its errors pass to the caller.
bool IsModuleRecorded(std::string_view module);

// The date text of a module's file: the short date with a four-digit year and " hh:nn".
std::string ModuleDateText(double date);

}  // namespace COMPNTS_MODULE
