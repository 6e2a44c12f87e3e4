// The face through which outside objects hear the document's feature events
// (clsCoreDoc::ExternalNotify), and the identifier of the feature's automation face that they
// are handed.
#pragma once

#include "platform/com/com.h"

// The automation face of a map object; its members come with the object model's classes.
// Sinks are handed it as the object gives it (null when it gives none).
struct IMapObject;
inline constexpr IID IID_IMapObject{0xA98329B4, 0x7586, 0xA818, {0xA2, 0xBF, 0x96, 0xB1, 0x6A, 0xFA, 0x9B, 0xE5}};

// Not in the type library. The document relies on none of the answers.
inline constexpr IID IID_IMapNotificationSink{0xB4CAB190, 0x1265, 0x7FC1,
                                              {0x8B, 0x47, 0x7E, 0x69, 0x33, 0x85, 0x9E, 0xAC}};

// The slots are fixed: an outside sink implements them in this order.
struct IMapNotificationSink : IUnknown {
    virtual HRESULT FeatureAdded(IMapObject* feature) = 0;
    virtual HRESULT FeatureRemoved(IMapObject* feature) = 0;
    virtual HRESULT FeaturePointsAdded(IMapObject* feature) = 0;
    virtual HRESULT FeaturePointsDeleted(IMapObject* feature) = 0;
    virtual HRESULT FeaturePointsMoved(IMapObject* feature) = 0;
    virtual HRESULT FeaturePointsReversed(IMapObject* feature) = 0;
    virtual HRESULT FeaturePointsCycled(IMapObject* feature) = 0;
    virtual HRESULT FeatureClosedFlagChanged(IMapObject* feature) = 0;
    virtual HRESULT FeatureChanged(IMapObject* feature) = 0;
};
