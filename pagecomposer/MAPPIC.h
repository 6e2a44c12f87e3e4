// The map picture: a view frame's own copy of the metafile the map engine rendered for it,
// taken from the session clipboard, kept between paints and played stretched into a device
// rectangle inside the caller's clip.
#pragma once

#include "platform/gdi/gdi.h"

namespace platform::gdi {
class DeviceContext;
}

namespace pagecomposer {

class clsMetafileHolder {
public:
    clsMetafileHolder() = default;
    ~clsMetafileHolder();
    // A copy holds a private copy of the picture.
    clsMetafileHolder(const clsMetafileHolder& other);
    clsMetafileHolder& operator=(const clsMetafileHolder& other);
    clsMetafileHolder(clsMetafileHolder&& other) noexcept;
    clsMetafileHolder& operator=(clsMetafileHolder&& other) noexcept;

    // Discards the held picture, then keeps a private copy of the clipboard's
    // CF_ENHMETAFILE (the caller has the clipboard open); empty when there is none.
    void TakeFromClipboard();
    void Discard();
    bool IsEmpty() const { return m_hMetafile == 0; }
    // Plays the whole picture stretched into the rectangle (device units, each edge truncated
    // toward zero); nothing when empty. No clip of its own: the context's clip holds.
    void Play(platform::gdi::DeviceContext& dc, double left, double top, double right, double bottom) const;
    // The held metafile's handle (0 when empty), still owned by the holder.
    platform::gdi::Handle GetHandle() const { return m_hMetafile; }

private:
    platform::gdi::Handle m_hMetafile = 0;
};

}  // namespace pagecomposer
