// Writing the working copy back: the save into the document, the quick auto-save (a
// checkpoint when checkpoints are configured), the per-document marker files VERSION.INF and
// DBINUSE.XXX. The program's databases are closed around each write and always reopened,
// whatever the write did.
#pragma once

#include <string>
#include <string_view>

namespace SAVE_MODULE {

// Saves the document with the listed document files (the databases, DOCPROP.INI and
// VERSION.INF) under the please-wait window showing `message`; an empty message becomes
// "Saving Changes", in the caller's variable too. A document that is not updatable is
// refused with a message and nothing else. A failure of the document's update reaches the
// caller once the tables are open again, OPENDATABASES is out and the window is gone; the
// auto-save counters are then left as they were.
void SaveDocument(std::string& message);
// The quick auto-save: [General] CheckpointStorageType NONE (any case) saves in full;
// otherwise the extensions are suspended and the state and the document files go to the
// checkpoint. The database viewer's marker asks first; any answer but Yes ends it before
// anything is closed. A failure of the checkpoint reaches the caller as in SaveDocument.
void AutoSave();
// Removes the database viewer's marker left by an earlier run; failures are ignored.
void ClearDatabaseInUseMarker();

// The document files as the map document takes them: VERSION.INF and then DOCPROP.INI of
// the state folder put in front of `files`, each only when it is there.
void PrependStateFiles(std::string& files);
// VERSION.INF in the state folder: the engine's version text on one line.
void WriteVersionFile();
// The first field of VERSION.INF ("<unknown>" when it cannot be read) against the engine's
// version text, case counting; on a difference asks whether to open the document anyway
// (`documentName` its file name). True to go on.
bool CheckVersionFile(std::string_view documentName);

}  // namespace SAVE_MODULE
