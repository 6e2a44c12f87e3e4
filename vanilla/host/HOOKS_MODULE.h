// The extension host's hook points around the document databases: the forms and attribute
// databases opened and closed with them, the sink extension DocSink told of each step, and
// the broadcasts that the databases opened or closed.
#pragma once

#include <string>

namespace HOOKS_MODULE {

// Opens the document's forms and attribute databases.
void InitCustomDatabases();
// Opens the form and attribute tables; tells DocSink (HookOpenDatabase).
void HookOpenDatabase();
// Closes the forms and attribute databases; tells DocSink (HookCloseDatabases).
void HookCloseDatabases();
// Appends the forms and attribute databases to a checkpoint list, tells DocSink; True.
bool HookBeginCheckPointDatabases(std::string& files);
// Broadcast OPENDATABASES or CLOSEDATABASES and mark the databases open or closed.
void BroadcastOpenDatabases();
void BroadcastCloseDatabases();
// A hook point inside a new document's layer set-up; nothing.
void EmptyHook0();

}  // namespace HOOKS_MODULE
