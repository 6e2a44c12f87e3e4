// MapSelection: the automation face of one of a document's selections. It links to its
// selection weakly: once the document deletes the selection every member answers "Invalid
// object" (0x80040200), as does one made over no selection. It owns nothing.
//
// The collection members (those of IMapFeatures) and the selection's own (name, activation,
// focus, overrides, effects) come with named selections; the face has none yet.
#pragma once

#include "core/export.h"
#include "platform/com/dispatch.h"

class clsSelection;

inline constexpr CLSID CLSID_MapSelection{0x257E8D29, 0xAD46, 0x275F, {0xEC, 0xAB, 0x30, 0xDE, 0x97, 0xDC, 0x12, 0x76}};
// The type library gives the face no identifier: this one is our own.
inline constexpr IID IID_IMapSelection{0x6E1F3A52, 0x0C4D, 0x4B87, {0x9A, 0x3E, 0x51, 0xD2, 0x7B, 0x08, 0xC4, 0x19}};

struct IMapSelection : IDispatch {};

// A new MapSelection over the selection (not owned; null makes one that answers "Invalid
// object"), one reference for the caller; null when none can be made.
ORBEL_API IMapSelection* NewMapSelection(clsSelection* selection);
// The selection behind a MapSelection made here; null for any other object and once the
// selection is gone.
ORBEL_API clsSelection* MapSelectionTarget(IUnknown* object);
