// The list of features a reader made (clsDrawnObject*, no reference taken), shared by the
// engine's NTF and DXF readers: what is still listed when the reader goes is deleted.
#pragma once

#include <cstdint>

#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS_LIST.h"

namespace exchange {

inline clsList* NewCreatedList() { return new clsList(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr); }

// Deletes every feature of the list, then the list.
inline void DestroyCreatedList(clsList* list) {
    if (!list) return;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        list->GetAt(i, &feature);
        delete feature;
    }
    delete list;
}

}  // namespace exchange
