// The interfaces of the meta-text servers as the plot composition control calls them: the
// server that turns a frame's tag into the text printed on the sheet, and the area list a
// server may also take. Both derive from IUnknown; each member sits in its vtable slot after
// IUnknown's three, and later members are added in slot order.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/com.h"

inline constexpr IID IID_IMetaTextServer{0xE68C6C0C, 0x7C6E, 0xA977, {0x5E, 0xD4, 0x95, 0x06, 0xB6, 0x0F, 0x48, 0xE6}};
inline constexpr IID IID_IMetaTextAreas{0xE4405F51, 0x9967, 0xFDF9, {0x09, 0x43, 0x78, 0x58, 0x5F, 0xF2, 0xBF, 0x5E}};

// A meta-text server: Begin once before its first translation of a print, End once after its
// last; Translate once a frame. Strings handed out are the caller's to free.
struct IMetaTextServer : IUnknown {
    // The tags the server knows, separated by commas (the control never asks).
    virtual HRESULT SupportedTags(BSTR* tags) = 0;
    virtual HRESULT Begin() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT Translate(BSTR metaTag, BSTR* translation) = 0;

protected:
    ~IMetaTextServer() = default;
};

// What a server may also offer: the areas of the running map engine, as its link lists them.
struct IMetaTextAreas : IUnknown {
    virtual HRESULT SetAvailableAreas(BSTR areas) = 0;

protected:
    ~IMetaTextAreas() = default;
};
