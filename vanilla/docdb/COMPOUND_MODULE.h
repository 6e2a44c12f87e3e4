// Compound objects of the areas (CompoundObjects and ObjectTree of TREVAST.MDB). So far
// only the opening and closing the document tables call, which have nothing to open yet.
#pragma once

namespace COMPOUND_MODULE {

// True when the compound tables could be opened (nothing to open yet: True).
bool OpenCompoundTables();
void CloseCompoundTables();

}  // namespace COMPOUND_MODULE
