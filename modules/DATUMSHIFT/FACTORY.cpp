/*
 * Makes transforms from a type name and duplicates existing ones, each by searching a table of
 * function pointers. Create matches names regardless of case, while Copy matches the exact class
 * of the object it is given. The tables are independent, so a new class needs a row in each to be
 * both creatable and copyable. Failures come back as null, which callers have to check, and the
 * objects returned are the caller's to give back through Destroy.
 */
#include "modules/DATUMSHIFT/FACTORY.h"

#include <exception>
#include <new>
#include <typeinfo>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/GK.h"
#include "modules/DATUMSHIFT/LAMBERT.h"
#include "modules/DATUMSHIFT/OTM.h"
#include "modules/DATUMSHIFT/SPC.h"
#include "modules/DATUMSHIFT/STEREOG.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/internal.h"
#include "platform/sys/sys.h"

namespace datumshift {

namespace {

constexpr const char* kFactoryUnit = "modules/DATUMSHIFT/FACTORY.cpp";

using Maker = clsCoordinateTransform* (*)(std::int32_t memberCount);
using Copier = clsCoordinateTransform* (*)(const clsCoordinateTransform& transform);

// Takes the member count only to fit the Maker signature; the chain is the one type whose row uses
// it.
template <class T>
clsCoordinateTransform* Make(std::int32_t) {
    return new T;
}

template <class T>
clsCoordinateTransform* CopyOf(const clsCoordinateTransform& transform) {
    // The unchecked cast holds only because Copy has already matched the object's exact class
    // against the row carrying this function. A row pairing a type with another class's copier
    // would be undefined behaviour.
    return new T(static_cast<const T&>(transform));
}

// A row without a maker keeps its name known to the table but is answered like an unknown one.
struct TypeRow {
    const char* name;
    Maker make;  // none: a class the library does not have yet
};

// In the order the names are compared.
const TypeRow kTypes[] = {
    {"TRANSVERSEMERCATOR", Make<clsTransverseMercator>},
    {"ITRANSVERSEMERCATOR", Make<clsITransverseMercator>},
    {"GAUSSKRUGER", Make<clsGaussKruger>},
    {"IGAUSSKRUGER", Make<clsIGaussKruger>},
    {"OTM", Make<clsOTMForward>},
    {"IOTM", Make<clsOTMReverse>},
    {"2PLAMBERTFORWARD", Make<cls2PLambertForward>},
    {"2PLAMBERTINVERSE", Make<cls2PLambertInverse>},
    {"STEREOGRAPHIC", Make<clsStereographic>},
    {"ISTEREOGRAPHIC", Make<clsInverseStereographic>},
    {"GEOGRAPHICTOGEOCENTRIC", Make<clsGeographicToGeocentric>},
    {"GEOCENTRICTOGEOGRAPHIC", Make<clsGeocentricToGeographic>},
    {"DATUMTODATUM", Make<clsDatumToDatum>},
    {"CHAIN", [](std::int32_t memberCount) -> clsCoordinateTransform* { return new clsChain(memberCount); }},
    {"UTM", Make<clsUTM>},
    {"RSTRANSFORM", nullptr},
    // The state plane zone and its working classes, which the configuration's SPC members need.
    {"SPC", Make<clsSPC>},
    {"SPCTRANSVERSEMERCATOR", Make<clsSPCTransverseMercator>},
    {"SPCITRANSVERSEMERCATOR", Make<clsSPCITransverseMercator>},
    {"SPCLAMBERTCONFORMALCONIC", Make<clsSPCLambertConformalConic>},
    {"SPCILAMBERTCONFORMALCONIC", Make<clsSPCILambertConformalConic>},
};

struct ClassRow {
    // A reference is enough, as type_info objects live until the program ends.
    const std::type_info& type;
    Copier copy;
};

// The classes Copy knows, tested in this order by exact class; a chain is not among them.
const ClassRow kCopyable[] = {
    {typeid(clsTransverseMercator), CopyOf<clsTransverseMercator>},
    {typeid(clsITransverseMercator), CopyOf<clsITransverseMercator>},
    {typeid(clsUTM), CopyOf<clsUTM>},
    {typeid(clsGeographicToGeocentric), CopyOf<clsGeographicToGeocentric>},
    {typeid(clsGeocentricToGeographic), CopyOf<clsGeocentricToGeographic>},
    {typeid(clsDatumToDatum), CopyOf<clsDatumToDatum>},
    {typeid(clsGaussKruger), CopyOf<clsGaussKruger>},
    {typeid(clsIGaussKruger), CopyOf<clsIGaussKruger>},
    {typeid(cls2PLambertForward), CopyOf<cls2PLambertForward>},
    {typeid(cls2PLambertInverse), CopyOf<cls2PLambertInverse>},
    {typeid(clsStereographic), CopyOf<clsStereographic>},
    {typeid(clsInverseStereographic), CopyOf<clsInverseStereographic>},
    {typeid(clsOTMForward), CopyOf<clsOTMForward>},
    {typeid(clsOTMReverse), CopyOf<clsOTMReverse>},
    {typeid(clsSPC), CopyOf<clsSPC>},
    {typeid(clsSPCTransverseMercator), CopyOf<clsSPCTransverseMercator>},
    {typeid(clsSPCITransverseMercator), CopyOf<clsSPCITransverseMercator>},
    {typeid(clsSPCLambertConformalConic), CopyOf<clsSPCLambertConformalConic>},
    {typeid(clsSPCILambertConformalConic), CopyOf<clsSPCILambertConformalConic>},
};

// Fetched when the library loads, so that it exists before any configuration is read.
[[maybe_unused]] clsTransformFactory& s_transformFactory = clsTransformFactory::Instance();

}  // namespace

clsTransformFactory& clsTransformFactory::Instance() {
    static clsTransformFactory factory;
    return factory;
}

// Creating a DATUMTODATUM comes back in here, because its constructor asks the factory for its two
// conversions. If one of those fails, the outer object is still returned, holding a null in that
// place. The member count matters for CHAIN alone: "chain" with 3 makes a clsChain(3).
clsCoordinateTransform* clsTransformFactory::Create(const std::string& typeName, std::int32_t memberCount) {
    for (const TypeRow& row : kTypes) {
        if (!platform::sys::equalsNoCase(typeName, row.name)) continue;
        // Leaves the loop for the message below, so a reserved name is reported as not supported.
        if (!row.make) break;
        try {
            return row.make(memberCount);
        } catch (const std::bad_alloc&) {
            detail::OutOfMemory(kFactoryUnit);
            return nullptr;
        } catch (...) {
            // Whatever else a constructor throws ends here without a message; the caller sees just
            // the null.
            return nullptr;
        }
    }
    detail::Message("The transformation, " + typeName + ", is not supported.");
    return nullptr;
}

// Like Create, this is re-entered for a datum shift, whose copy constructor duplicates its two
// conversions through the factory.
clsCoordinateTransform* clsTransformFactory::Copy(const clsCoordinateTransform& transform) {
    for (const ClassRow& row : kCopyable) {
        // typeid on the reference gives the class of the actual object, and derived classes do not
        // match their base's row. A subclass without a row of its own is therefore refused instead
        // of being cut down to its base part.
        if (typeid(transform) != row.type) continue;
        try {
            return row.copy(transform);
        } catch (const std::bad_alloc&) {
            detail::Message(std::string("NO_MEMORY") + kFactoryUnit);
            return nullptr;
        } catch (...) {
            return nullptr;
        }
    }
    detail::Message("The requested transformation is not supported.");
    return nullptr;
}

// Deleting through the base pointer reaches the right class because the base destructor is
// virtual; null is accepted.
void clsTransformFactory::Destroy(clsCoordinateTransform* transform) { delete transform; }

}  // namespace datumshift
