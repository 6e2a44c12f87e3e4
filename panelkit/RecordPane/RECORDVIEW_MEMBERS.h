// The record view's identifiers, its late-bound face and the RecordPane type library.
#pragma once

#include <memory>

#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace recordpane {

namespace com = platform::com;
class RecordView;

// B221B5xx-9537-FCB3-CBAD-833861EE840E: only the first group differs.
constexpr com::GUID recordPaneId(std::uint32_t first) {
    return {first, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};
}
inline constexpr com::GUID LIBID_RecordPane = recordPaneId(0xB221B514);
inline constexpr com::IID IID__RecordView = recordPaneId(0xB221B515);
inline constexpr com::CLSID CLSID_RecordView = recordPaneId(0xB221B516);
inline constexpr com::IID DIID___RecordView = recordPaneId(0xB221B517);

const com::TypeLibDesc& recordPaneLibrary();
// A new face owning the form the control was made on; the face is also the container of
// the control's one connection point (__RecordView).
com::Ptr<com::IDispatch> ownedRecordViewFace(RecordView& view, std::shared_ptr<void> form);

}  // namespace recordpane
