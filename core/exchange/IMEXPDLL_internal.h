// What the entry points' units share: the transfer and the kind code of a feature.
#pragma once

#include <cstdint>

#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/TVX.h"
#include "core/objects/DRAWNOBJ.h"

namespace tvx {

inline clsFormatDll& Transfer() { return *GetFormatDll(); }

inline bool Masked(std::uint16_t bit) { return (Transfer().GetNotificationMask() & bit) != 0; }

// The transfer's document while a writing transfer is open, else none.
inline clsCoreDoc* WritingDoc() { return Transfer().IsWriting() ? Transfer().GetDoc() : nullptr; }

// The feature of a live handle while a writing transfer is open, else none.
inline clsDrawnObject* WritingFeature(TVX_HANDLE handle) {
    return Transfer().IsWriting() ? Transfer().FeatureOf(handle) : nullptr;
}

// By exact class: an annotation is no text here.
inline std::int32_t KindOf(const clsDrawnObject* feature) {
    switch (feature->GetClassID()) {
    case CLASSID_TEXT: return TVX_KIND_TEXT;
    case CLASSID_SYMBOL: return TVX_KIND_SYMBOL;
    case CLASSID_POLYLINE: return TVX_KIND_POLYLINE;
    case CLASSID_CIRCULAR_ARC: return TVX_KIND_ARC;
    default: return TVX_KIND_OTHER;
    }
}

// The feature's number with its kind into out (when given); 0 and kind 0 for none.
inline TVX_HANDLE Deliver(clsDrawnObject* feature, std::int32_t* kind) {
    const TVX_HANDLE handle = feature ? Transfer().HandleOf(feature) : 0;
    if (kind) *kind = handle != 0 ? KindOf(feature) : TVX_KIND_OTHER;
    return handle;
}

}  // namespace tvx
