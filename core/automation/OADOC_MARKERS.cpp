// The marker and point-of-interest members of MapDocument, over the document's marker store.
#include <cstdint>
#include <memory>
#include <string>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAEVENT.h"
#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "core/storage/MARKSTG.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

namespace oadocmarkers {
namespace {

// The shape MarkAt gives its marker.
constexpr const char* DEFAULT_MARK_SHAPE = "Marker1";
// The end of the serial range in range queries.
constexpr std::uint32_t LAST_SERIAL = 0xFFFFFFFFu;

// The cast keeps the bit pattern, so a host that has only signed longs can name the upper half of
// the range: -1 becomes 4294967295, the value of LAST_SERIAL.
std::uint32_t SerialOf(std::int32_t serial) { return static_cast<std::uint32_t>(serial); }
// The inverse of SerialOf. Serials from 2147483648 upwards reach the host as negative numbers, and
// passing such a number back finds the same marker.
std::int32_t LongOf(std::uint32_t serial) { return static_cast<std::int32_t>(serial); }

// The converted string is a temporary that lives until the end of this expression, so its pointer
// is good for the lookup but must not be kept. The shape can be null, which IsMarkScaleable tests
// for.
clsShape* ShapeNamed(clsCoreDoc& doc, BSTR name) { return doc.FindMarkerShape(com::bstr_to_utf8(name).c_str()); }

// A member without a result: its work on the document's marker store.
template <class F>
HRESULT OnStore(clsMapDocument& self, F&& work) {
    return self.Member([&](clsCoreDoc& doc) {
        // A document without a store is no error: the work is skipped and the caller gets S_OK.
        if (clsMarkStore* store = doc.GetMarkStore()) work(*store, doc);
        return S_OK;
    });
}

// The member's work on the marker of the serial; nothing for a serial the store does not hold.
template <class F>
HRESULT OnMarker(clsMapDocument& self, std::int32_t serial, F&& change) {
    return OnStore(self, [&](clsMarkStore& store, clsCoreDoc&) {
        // The marker is looked up anew on each call and handed on as a reference, so the work need
        // not test for null. An unknown serial ends in S_OK too; a host that must know the
        // difference asks MarkExists.
        if (clsMarker* marker = store.FindMarker(SerialOf(serial))) change(store, *marker);
    });
}

// The same for the kinds that carry a scale and an angle.
template <class F>
HRESULT OnScaleableMarker(clsMapDocument& self, std::int32_t serial, F&& change) {
    return OnMarker(self, serial, [&](clsMarkStore& store, clsMarker& marker) {
        // A marker of another kind is left as it is and the call still succeeds, so the scale and
        // angle setters below need no check of their own.
        if (marker.IsScaleable()) change(store, marker);
    });
}

// A creating member: the serial the store answers, 0 without a store.
template <class F>
HRESULT Creates(clsMapDocument& self, std::int32_t* pVal, F&& create) {
    return self.Member(pVal, [&](clsCoreDoc& doc) {
        // The document goes to the creating work along with the store, since most creators look up
        // a shape by name in it.
        clsMarkStore* store = doc.GetMarkStore();
        *pVal = store ? LongOf(create(*store, doc)) : 0;
        return S_OK;
    });
}

// Serials of the range as a new Integers collection that owns them.
IIntegers* RangeOf(const clsMarkStore* store, std::uint32_t first, std::uint32_t last) {
    // The element size is that of a 32-bit long, 4 bytes, which matches the serials added. The
    // list is made before the store is tested, so a document without a store gives an empty
    // collection and not null.
    auto serials = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
    if (store) {
        // The set found lives only to the end of this block, so its serials must be added to the
        // list before that.
        const std::unique_ptr<clsSortedSet> found = store->MarkersInRange(first, last, false);
        serials->AddList(found.get());
    }
    // Ownership leaves the unique_ptr here, and OwnedIntegers frees the list if it cannot build
    // the collection.
    return clsMapDocument::OwnedIntegers(serials.release());
}

// A record array from a host handle, which the store checks (and reports) before it reads.
template <class F>
HRESULT FromRecords(clsMapDocument& self, std::intptr_t handle, std::int32_t count, std::int32_t* pVal, F&& build) {
    // The handle is the address of a SAFEARRAY carried as an integer. The count is cut to 16 bits
    // before the build sees it, so it arrives as given only up to 32767; 70000 would arrive as
    // 4464.
    return self.Member(pVal, [&](clsCoreDoc& doc) {
        clsMarkStore* store = doc.GetMarkStore();
        *pVal = store ? build(*store, reinterpret_cast<SAFEARRAY*>(handle), static_cast<std::int16_t>(count)) : 0;
        return S_OK;
    });
}

}  // namespace
}  // namespace oadocmarkers

using oadocmarkers::Creates;
using oadocmarkers::LongOf;
using oadocmarkers::OnMarker;
using oadocmarkers::OnScaleableMarker;
using oadocmarkers::OnStore;
using oadocmarkers::SerialOf;
using oadocmarkers::ShapeNamed;

HRESULT clsMapDocument::MarkersIn(double X, double Y, double Width, double Height, IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        auto serials = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
        // Without a store the loop is skipped and the host receives an empty collection, the same
        // answer as for a rectangle with no markers.
        if (const clsMarkStore* store = doc.GetMarkStore()) {
            const Rectangle rect(ToCoreUnits(X), ToCoreUnits(Y), ToCoreUnits(Width), ToCoreUnits(Height));
            const std::unique_ptr<clsMarkerSearch> search = store->SearchMarkers(rect);
            clsMarker* marker = nullptr;
            // Next answers 0 as long as it has delivered a marker, and any other value ends the
            // loop. The pointer is read only after such a 0. The markers are borrowed, so nothing
            // is freed here; only the search object is owned.
            while (search->Next(&marker) == 0) {
                const std::int32_t serial = LongOf(marker->GetID());
                serials->Add(&serial);
            }
        }
        *pVal = OwnedIntegers(serials.release());
        return S_OK;
    });
}

HRESULT clsMapDocument::Mark(double X, double Y, BSTR Name, std::int32_t* pVal) {
    // Serial 0 goes in where CreateMark passes the caller's own number. The host must keep the
    // serial that comes back, as later calls find the marker by it.
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc& doc) {
        return store.CreateMarker(0, CorePointFromXY(X, Y), ShapeNamed(doc, Name));
    });
}

HRESULT clsMapDocument::MarkAt(double X, double Y, std::int32_t* pVal) {
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc& doc) {
        // The default shape is looked up by name in this document at each call, so the marker uses
        // the shape this document holds under that name.
        return store.CreateMarker(0, CorePointFromXY(X, Y), doc.FindMarkerShape(oadocmarkers::DEFAULT_MARK_SHAPE));
    });
}

HRESULT clsMapDocument::UnMark(std::int32_t Serial) {
    // Nothing may use the marker after the removal, which is why it is the last step. Removing a
    // serial that is not there does nothing.
    return OnMarker(*this, Serial, [](clsMarkStore& store, clsMarker& marker) { store.RemoveMarker(&marker); });
}

HRESULT clsMapDocument::PositionMark(std::int32_t Serial, double X, double Y) {
    return OnMarker(*this, Serial, [&](clsMarkStore& store, clsMarker& marker) {
        store.PositionMarker(&marker, CorePointFromXY(X, Y));
    });
}

HRESULT clsMapDocument::ChangeMark(std::int32_t Serial, BSTR Name) {
    // OnMarker does not pass the document on, and the shape lookup needs it, so this member finds
    // the marker itself. The marker comes first, so the name is not looked up for an unknown
    // serial.
    return OnStore(*this, [&](clsMarkStore& store, clsCoreDoc& doc) {
        if (clsMarker* marker = store.FindMarker(SerialOf(Serial))) store.ChangeMarker(marker, ShapeNamed(doc, Name));
    });
}

HRESULT clsMapDocument::get_Markers(IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = oadocmarkers::RangeOf(doc.GetMarkStore(), 1, oadocmarkers::LAST_SERIAL);
        return S_OK;
    });
}

HRESULT clsMapDocument::CreateMark(std::int32_t Serial, double X, double Y, BSTR Name, std::int32_t* pVal) {
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc& doc) {
        return store.CreateMarker(SerialOf(Serial), CorePointFromXY(X, Y), ShapeNamed(doc, Name));
    });
}

HRESULT clsMapDocument::CreateExtendedMark(std::int32_t Serial, double X, double Y, double Scale, double Angle,
                                           BSTR Name, std::int32_t* pVal) {
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc& doc) {
        // Only the angle changes its unit, from degrees to a binary angle. The scale is a plain
        // factor and must not go through ToCoreUnits.
        return store.CreateExtendedMark(SerialOf(Serial), CorePointFromXY(X, Y), Scale, DegreesToBinaryAngle(Angle),
                                        ShapeNamed(doc, Name));
    });
}

HRESULT clsMapDocument::CreateTrackingMark(std::int32_t Serial, std::int32_t AID, std::int32_t FID,
                                           std::int32_t Index, std::int16_t Flags, BSTR Name, std::int32_t* pVal) {
    // No position is passed: the marker is tied to the area and feature of the key and to an
    // index. The flags go from signed to unsigned at the same width, so the top bit survives
    // without sign extension: -32768 becomes 0x8000.
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc& doc) {
        return store.CreateTrackingMark(SerialOf(Serial), clsObjectKey(AID, FID), Index,
                                        static_cast<std::uint16_t>(Flags), ShapeNamed(doc, Name));
    });
}

HRESULT clsMapDocument::IsMarkScaleable(BSTR Name, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // An unknown name answers false and not an error, so false can mean either a missing shape
        // or one that does not scale.
        const clsShape* shape = ShapeNamed(doc, Name);
        *pVal = ToVariantBool(shape && shape->IsScaleable());
        return S_OK;
    });
}

HRESULT clsMapDocument::ScaleMark(std::int32_t Serial, double Scale) {
    return OnScaleableMarker(*this, Serial, [&](clsMarkStore& store, clsMarker& marker) {
        // The store sets scale and angle together, so the present angle is passed back to keep it.
        // It is already a binary angle, and converting it again would turn the marker.
        store.SetMarkerScaleAndAngle(&marker, Scale, marker.GetAngle());
    });
}

HRESULT clsMapDocument::RotateMark(std::int32_t Serial, double Angle) {
    return OnScaleableMarker(*this, Serial, [&](clsMarkStore& store, clsMarker& marker) {
        // The counterpart of ScaleMark: the scale is read back unchanged, and only the new angle,
        // given in degrees, is converted.
        store.SetMarkerScaleAndAngle(&marker, marker.GetScale(), DegreesToBinaryAngle(Angle));
    });
}

HRESULT clsMapDocument::ScaleAndRotateMark(std::int32_t Serial, double Scale, double Angle) {
    return OnScaleableMarker(*this, Serial, [&](clsMarkStore& store, clsMarker& marker) {
        // Both values are replaced in one call, so nothing has to be read back from the marker.
        store.SetMarkerScaleAndAngle(&marker, Scale, DegreesToBinaryAngle(Angle));
    });
}

HRESULT clsMapDocument::TargetMark(std::int32_t Serial, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                                   std::int16_t Flags) {
    return OnStore(*this, [&](clsMarkStore& store, clsCoreDoc&) {
        // The serial goes straight to the store with no FindMarker before it, so an unknown serial
        // is the store's to handle. The area and feature form a new key for the target.
        store.TargetMark(SerialOf(Serial), clsObjectKey(AID, FID), PointIndex, static_cast<std::uint16_t>(Flags));
    });
}

HRESULT clsMapDocument::TargetMarkIndex(std::int32_t Serial, std::int32_t PointIndex, std::int16_t Flags) {
    return OnStore(*this, [&](clsMarkStore& store, clsCoreDoc&) {
        // Only the point index and the flags are passed; unlike TargetMark, no feature key is
        // given.
        store.TargetMarkIndex(SerialOf(Serial), PointIndex, static_cast<std::uint16_t>(Flags));
    });
}

HRESULT clsMapDocument::UntargetMark(std::int32_t Serial) {
    return OnMarker(*this, Serial, [](clsMarkStore& store, clsMarker& marker) {
        // The tracking test comes first, so untargeting a fixed marker, or doing it twice, changes
        // nothing.
        if (marker.IsTracking()) store.UntargetMarker(&marker);
    });
}

HRESULT clsMapDocument::MarkExists(std::int32_t Serial, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        const clsMarkStore* store = doc.GetMarkStore();
        *pVal = ToVariantBool(store && store->MarkExists(SerialOf(Serial)));
        return S_OK;
    });
}

HRESULT clsMapDocument::UnmarkRange(std::int32_t FirstSerial, std::int32_t LastSerial) {
    return OnStore(*this, [&](clsMarkStore& store, clsCoreDoc&) {
        // Both ends are read as unsigned. First 1 and last -1 therefore give 1 to 4294967295, the
        // same range that get_Markers lists.
        store.UnmarkRange(SerialOf(FirstSerial), SerialOf(LastSerial));
    });
}

HRESULT clsMapDocument::MarkersInRange(std::int32_t FirstSerial, std::int32_t LastSerial, IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = oadocmarkers::RangeOf(doc.GetMarkStore(), SerialOf(FirstSerial), SerialOf(LastSerial));
        return S_OK;
    });
}

HRESULT clsMapDocument::CreateSimpleMarker(std::int32_t Serial, double X, double Y, std::int32_t* pVal) {
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc&) {
        // This kind is created without a shape, so the document is not needed and there is no name
        // to resolve.
        return store.CreateSimpleMarker(SerialOf(Serial), CorePointFromXY(X, Y));
    });
}

HRESULT clsMapDocument::CreatePointOfInterest(std::int32_t Serial, double X, double Y, std::int32_t filter,
                                              std::int32_t Tag, std::int32_t* pVal) {
    return Creates(*this, pVal, [&](clsMarkStore& store, clsCoreDoc&) {
        // The filter and the tag are handed through unchanged; only the position is converted.
        return store.CreatePointOfInterest(SerialOf(Serial), CorePointFromXY(X, Y), filter, Tag);
    });
}

HRESULT clsMapDocument::CreateMarks(std::intptr_t pMarkInfoArray, std::int32_t Count, std::int32_t* pVal) {
    // The array is read by the builder passed here, whose answer becomes the result.
    // CreatePointsOfInterest differs only in its builder, so an array laid out for one member must
    // not be given to the other.
    return oadocmarkers::FromRecords(*this, pMarkInfoArray, Count, pVal, NewMarkersFromHAD);
}

HRESULT clsMapDocument::CreatePointsOfInterest(std::intptr_t pPOIInfoArray, std::int32_t Count, std::int32_t* pVal) {
    return oadocmarkers::FromRecords(*this, pPOIInfoArray, Count, pVal, NewPointsOfInterestFromHAD);
}
