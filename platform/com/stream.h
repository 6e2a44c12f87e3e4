// ISequentialStream: the byte stream that persistence readers take their fields from.
#pragma once

#include "platform/com/com.h"
#include "platform/com/export.h"

namespace platform::com {

inline constexpr IID IID_ISequentialStream{0x0C733A30, 0x2A1C, 0x11CE,
                                           {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

class PLATFORM_COM_API ISequentialStream : public IUnknown {
public:
    // Reads up to size bytes; *read (when given) receives the count. Fewer bytes than asked
    // is no failure: S_OK or S_FALSE at the end of the data.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

}  // namespace platform::com

using platform::com::IID_ISequentialStream;
using platform::com::ISequentialStream;
