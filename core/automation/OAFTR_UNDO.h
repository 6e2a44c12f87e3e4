// The feature edits a user takes back as one step (direction, closure, an inserted vertex,
// a deleted part) and the two point edits that record nothing (ReversePoints, Square). The
// face's frame has already found the object and checked the result pointer.
#pragma once

#include <cstdint>

#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/document/UNDO.h"
#include "core/export.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

class clsCoreDoc;
class clsDrawnObject;

// Document operations and undo labels of the feature edits.
inline constexpr std::int32_t OPERATION_REVERSE_FEATURE = 11;
inline constexpr std::int32_t OPERATION_OPEN_FEATURE = 12;
inline constexpr std::int32_t OPERATION_CLOSE_FEATURE = 13;
inline constexpr std::int32_t UNDO_REVERSE_FEATURE = 10222;

// The undo record of a reversal: it keeps the feature's key only, so undoing reverses the
// live feature as it is then, and finds nothing once the feature is gone.
class ORBEL_API clsReverseUndo : public clsUndoRecord {
public:
    clsReverseUndo(clsCoreDoc* doc, const clsDrawnObject* feature);
    // Reverses the feature again when the document still has it; 0 in any case.
    std::int32_t Undo() override;

private:
    clsCoreDoc* m_pDoc;  // not owned: the record lives in that document's undo stack
    std::int32_t m_nAreaID;
    std::int32_t m_nID;
};

namespace ftrundo {

// The core's answer itself: 0 reversed, 1 nothing to reverse (closed, NT polygon).
HRESULT ReversePoints(clsDrawnObject& object);
// Polylines with undo, dimensions without; anything else is left alone.
HRESULT Reverse(clsDrawnObject& object);
// Open (false) and Close (true) of a polyline, with undo; dimensions refused.
HRESULT SetClosedWithUndo(clsDrawnObject& object, bool closed);
// (X, Y) in interface units; the core status in *pVal.
HRESULT AddVertex(clsDrawnObject& object, double X, double Y, std::int32_t* pVal);
HRESULT DeletePart(clsDrawnObject& object, IMapPoint* start, IMapPoint* end, std::int32_t* pVal);
HRESULT Square(clsDrawnObject& object, std::int32_t* pVal);

// DeletePart's points as a script passes them: any objects, asked for the point's face.
template <class D>
HRESULT DeletePartCall(void* self, const platform::com::Call& c) {
    auto start = platform::com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    auto end = platform::com::Ptr<IMapPoint>::query(c.arg(1).punkVal, IID_IMapPoint);
    std::int32_t status = 0;
    const HRESULT hr = static_cast<D*>(self)->DeletePart(start.get(), end.get(), &status);
    if (SUCCEEDED(hr)) oainvoke::Store<platform::com::VT_I4>(c, status);
    return hr;
}

}  // namespace ftrundo
