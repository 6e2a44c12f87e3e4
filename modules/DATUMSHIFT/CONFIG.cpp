/*
 * Turns a named block of the configuration file into a ready transform. LoadTransform opens the
 * file, seeks the block and hands its type to ReadBlock, which picks the reader for that type. A
 * block reader enters the section, collects its lines into a parameter record, leaves the section
 * and only then asks the factory for a transform to put the record into. Chains come back through
 * ReadBlock for their members, with a Nesting list carrying the path of open chains. Values of the
 * wrong kind are thrown as BadValue and end as a null result in the block readers.
 */
#include "modules/DATUMSHIFT/CONFIG.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/GK.h"
#include "modules/DATUMSHIFT/LAMBERT.h"
#include "modules/DATUMSHIFT/OTM.h"
#include "modules/DATUMSHIFT/RSTRANSFORM.h"
#include "modules/DATUMSHIFT/SPC.h"
#include "modules/DATUMSHIFT/STEREOG.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/internal.h"
#include "modules/structread/STRUCTREAD.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/sys/sys.h"

namespace datumshift {

namespace {

using structread::IStructuredFileReader;

// A value that is not what a key needs; the block gives nothing.
struct BadValue {};

// Compares without regard to case. A null text counts as empty, so an item without a name matches
// none of the keys tested here.
bool Is(const char* text, const char* name) { return platform::sys::equalsNoCase(text ? text : "", name); }

// A line the reader could not read.
constexpr std::int32_t kUnreadable = -100;

// The next element of the current section, or kUnreadable.
std::int32_t Next(IStructuredFileReader& reader) {
    // Set beforehand so that the value is defined even if the reader reports success without
    // storing a type.
    std::int32_t type = structread::etNone;
    if (FAILED(reader.MoveNext(&type))) return kUnreadable;
    return type;
}

// Item i of the current line (empty, without a name, when the line has none).
clsNamedValue Item(IStructuredFileReader& reader, std::int32_t index) {
    clsNamedValue item;
    if (FAILED(reader.GetElement(index, &item))) return {};
    return item;
}

std::string NameOf(const clsNamedValue& item) { return item.GetName() ? item.GetName() : ""; }

double Number(const clsVariant& value) {
    clsVariant v(value);
    if (!v.ToDouble()) throw BadValue{};
    return v.Value.Double;
}

// Does no conversion: a number where text is expected is refused. A text value with a null pointer
// is read as the empty string.
std::string Text(const clsVariant& value) {
    if (!value.IsText()) throw BadValue{};
    return value.GetText() ? value.GetText() : "";
}

// Truncated toward zero, held within 32 bits (NaN is 0).
std::int32_t Whole(double value) {
    // NaN must go first: it fails both range comparisons below, and casting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // The limits are tested before the cast, since casting a double outside the 32-bit range is
    // undefined too. So -2.9 gives -2, and 3000000000 gives 2147483647.
    if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(t);
}

// The block type: item 2 of the head line the reader stands on.
std::string TypeOfBlock(IStructuredFileReader& reader) {
    // The type may stand as the item's name or as its text value, and the name wins. If neither is
    // there the result is empty, which ReadBlock reports as an unknown type.
    clsNamedValue item = Item(reader, 2);
    if (item.GetName()) return item.GetName();
    return item.IsText() && item.GetText() ? item.GetText() : "";
}

// The chains being read, outermost first, so that a cycle is refused.
struct Nesting {
    std::vector<std::string> chains;
    // Ignores case, so a chain that names itself in other letters is still caught.
    bool Holds(const std::string& name) const {
        for (const std::string& chain : chains)
            if (platform::sys::equalsNoCase(chain, name)) return true;
        return false;
    }
};

// Declared ahead because ReadBlock and ReadChain call each other.
clsCoordinateTransform* ReadChain(IStructuredFileReader& reader, const std::string& blockName, Nesting& nesting);

using ProjectionRecord = std::unique_ptr<clsTransformParameters>;
using SectionReader = ProjectionRecord (*)(IStructuredFileReader& reader);

// Gives the section readers one common signature. Each returns a unique_ptr to its own record
// type, so their addresses could not share a table; the wrapper converts the result to a pointer
// to the base record.
template <class Set, std::unique_ptr<Set> (*read)(IStructuredFileReader&)>
ProjectionRecord Section(IStructuredFileReader& reader) {
    return read(reader);
}

// The projection types of an ELLIPSOIDTOCARTESIAN block and the readers of their sections.
struct ProjectionRow {
    const char* type;
    SectionReader read;
};
// The two types of a pair share a section reader because their sections have the same form. The
// type text itself goes on to the factory in CreateEToC, so a name added here must also be one the
// factory can create.
const ProjectionRow kProjections[] = {
    {"TRANSVERSEMERCATOR", Section<clsTmParameterSet, TmReader>},
    {"ITRANSVERSEMERCATOR", Section<clsTmParameterSet, TmReader>},
    {"GAUSSKRUGER", Section<clsGaussKrugerParameters, ReadGaussKrugerSection>},
    {"IGAUSSKRUGER", Section<clsGaussKrugerParameters, ReadGaussKrugerSection>},
    {"2PLAMBERTFORWARD", Section<clsLambertParameters, ReadLambertSection>},
    {"2PLAMBERTINVERSE", Section<clsLambertParameters, ReadLambertSection>},
    {"STEREOGRAPHIC", Section<clsStereographicParameterSet, StereographicReader>},
    {"ISTEREOGRAPHIC", Section<clsStereographicParameterSet, StereographicReader>},
    {"OTM", Section<clsOtmParameters, OtmReader>},
    {"IOTM", Section<clsOtmParameters, OtmReader>},
};

// Null for a type not in the table; CreateEToC then gives up the whole block.
SectionReader ReaderOfProjection(const std::string& type) {
    for (const ProjectionRow& row : kProjections)
        if (Is(type.c_str(), row.type)) return row.read;
    return nullptr;
}

// The reader of a type; atTop: the types a block opened by name may have.
clsCoordinateTransform* ReadBlock(IStructuredFileReader& reader, const std::string& type, const std::string& name,
                                  Nesting& nesting, bool atTop) {
    // The readers called from here expect the reader still on the block's head line, as each
    // enters the section itself.
    if (Is(type.c_str(), "ELLIPSOIDTOCARTESIAN")) return CreateEToC(reader);
    if (Is(type.c_str(), "ELLIPSOIDTOELLIPSOID")) return EToEReader(reader);
    if (Is(type.c_str(), "CHAIN")) return ReadChain(reader, name, nesting);
    if (Is(type.c_str(), "RUBBERSHEET")) return RSTransformReader(reader);
    if (Is(type.c_str(), "UTM")) return UTMReader(reader);
    // Accepted only as a member of a chain. Opened by name, such a block falls through to the
    // message below and loads nothing.
    if (!atTop && Is(type.c_str(), "SPC")) return SPCReader(reader);
    detail::Message(atTop ? "Unknown transform type - " + type + " aborting load." : "Transform type not found - " + type);
    return nullptr;
}

// Works in two passes: first all member names are collected and the section is left, then each
// member's block is sought and read. The passes cannot be merged, because SeekKey moves the reader
// away from the chain's own lines.
clsCoordinateTransform* ReadChain(IStructuredFileReader& reader, const std::string& blockName, Nesting& nesting) {
    // The outermost chain finds the list empty, so with a limit of 32 the chain at level 33 finds
    // 32 names and is refused. This bounds the recursion even when no name repeats.
    if (static_cast<int>(nesting.chains.size()) >= kMaxChainDepth) {
        detail::Message("Bad configuration file entry - " + blockName);
        return nullptr;
    }
    std::vector<std::string> names;
    try {
        if (FAILED(reader.EnterSection())) return nullptr;
        for (bool open = true; open;) {
            switch (Next(reader)) {
                case structread::etKeyValArray: {
                    clsNamedValue item = Item(reader, 0);
                    if (!Is(item.GetName(), "TRANSFORM")) {
                        detail::Message("Bad configuration file entry - " + NameOf(item));
                        return nullptr;
                    }
                    // Throws BadValue when the member name is not text, which ends the chain in
                    // the handler below.
                    names.push_back(Text(item));
                    break;
                }
                case structread::etEndSection: open = false; break;
                case structread::etSubSection: break;  // nested sections are passed over
                default: return nullptr;
            }
        }
        reader.LeaveSection();
    } catch (const BadValue&) {
        return nullptr;
    }

    // The slot count is the number of names read, so the chain is complete exactly when the loop
    // below has added its last member. An early return destroys the chain together with the
    // members already added.
    TransformPtr chain(clsTransformFactory::Instance().Create("CHAIN", static_cast<std::int32_t>(names.size())));
    if (!chain) return nullptr;
    nesting.chains.push_back(blockName);
    // Takes the name off again on every way out, including the early returns. Only chains still
    // open stay listed, so the same chain may be used twice side by side, while one inside itself
    // is refused. If A names B and B names A, the list holds A and B when A comes up again.
    struct Pop {
        Nesting& n;
        ~Pop() { n.chains.pop_back(); }
    } pop{nesting};
    for (const std::string& name : names) {
        // A chain met again on its own path would be read without end.
        if (nesting.Holds(name)) {
            detail::Message("Bad configuration file entry - " + name);
            return nullptr;
        }
        if (FAILED(reader.SeekKey(name.c_str()))) return nullptr;
        // Passing false lets the member be of a type that is allowed only inside chains.
        TransformPtr member(ReadBlock(reader, TypeOfBlock(reader), name, nesting, false));
        if (!member) return nullptr;
        member->SetName(name);
        // The cast relies on the factory making a clsChain for "CHAIN".
        if (!static_cast<clsChain&>(*chain).AddMember(member.get())) return nullptr;
        // Released only after AddMember has accepted it. Before that the pointer must keep
        // ownership, or a refused member would be lost; afterwards the chain destroys it.
        member.release();
    }
    return chain.release();
}

}  // namespace

// Finds the module through the address of this very function, so the result follows the module and
// not the host program. "/opt/x/lib.so" gives "/opt/x/transfrm.cfg"; a path without a slash gives
// the bare file name, which is then relative to the working directory.
std::string ConfigFilePath() {
    std::string module = platform::com::module_path_of(reinterpret_cast<const void*>(&ConfigFilePath));
    std::string::size_type slash = module.find_last_of('/');
    return (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) + "transfrm.cfg";
}

// Creates the reader for this one load; the smart pointer lets it go on return, after the other
// overload has finished with it.
clsCoordinateTransform* LoadTransform(const std::string& blockName) {
    platform::com::Ptr<IStructuredFileReader> reader;
    if (FAILED(platform::com::Runtime::create(structread::CLSID_StructuredFileReader, nullptr,
                                              structread::IID_IStructuredFileReader, reader.put_void())) ||
        !reader)
        return nullptr;
    return LoadTransform(*reader, ConfigFilePath(), blockName);
}

clsCoordinateTransform* LoadTransform(IStructuredFileReader& reader, const std::string& fileName,
                                      const std::string& blockName) {
    if (FAILED(reader.Open(fileName.c_str()))) return nullptr;
    clsCoordinateTransform* transform = nullptr;
    // A block that is not found leaves the transform null but still passes through Close below.
    if (SUCCEEDED(reader.SeekKey(blockName.c_str()))) {
        Nesting nesting;
        transform = ReadBlock(reader, TypeOfBlock(reader), blockName, nesting, true);
    }
    reader.Close();
    // The name is set here because the block readers do not know it. For chain members ReadChain
    // does the same, and a chain writes its members under these names.
    if (transform) transform->SetName(blockName);
    return transform;
}

// The ellipsoid and the projection section may come in either order, so both are held until the
// section ends and joined only then.
clsCoordinateTransform* CreateEToC(IStructuredFileReader& reader) {
    try {
        std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> ellipsoid;
        ProjectionRecord record;
        std::string projection;
        if (FAILED(reader.EnterSection())) return nullptr;
        for (bool open = true; open;) {
            switch (Next(reader)) {
                case structread::etKeyValArray: {
                    clsNamedValue item = Item(reader, 0);
                    if (!Is(item.GetName(), "ELLIPSOID")) {
                        detail::Message("Failed in CreateEToC.");
                        // An unknown key ends the block while no ellipsoid has been read; after
                        // that it is reported and passed over.
                        if (!ellipsoid) return nullptr;
                        break;
                    }
                    // A second ELLIPSOID line replaces the first, whose object is destroyed by the
                    // reset.
                    ellipsoid.reset(clsEllipsoidFactory::Instance().Create(Text(item)));
                    break;
                }
                case structread::etSubSection: {
                    if (!Is(Item(reader, 0).GetName(), "PROJECTION")) return nullptr;
                    std::string type = Text(Item(reader, 1));
                    SectionReader read = ReaderOfProjection(type);
                    if (!read) {
                        detail::Message("Failed in CreateEToC.");
                        return nullptr;
                    }
                    // The projection's reader works on the same reader object, and this loop goes
                    // on from wherever it stops.
                    record = read(reader);
                    if (!record) return nullptr;
                    projection = type;
                    break;
                }
                case structread::etEndSection: open = false; break;
                default: return nullptr;  // the data ended inside the block
            }
        }
        reader.LeaveSection();
        // A projection without an ellipsoid, or the reverse, gives nothing; the owning pointers
        // clean up what was read.
        if (!record || !ellipsoid) return nullptr;
        TransformPtr transform(clsTransformFactory::Instance().Create(projection));
        if (!transform) return nullptr;
        // Ownership is given up only after the transform exists. Until then any return or
        // exception frees the ellipsoid and the record; from here the record holds the ellipsoid,
        // and then the transform holds the record.
        record->SetEllipsoid(ellipsoid.release());
        transform->SetParameters(record.release());  // a projection takes its record over
        return transform.release();
    } catch (const BadValue&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        detail::OutOfMemory("modules/DATUMSHIFT/CONFIG.cpp");
        return nullptr;
    }
}

// Collects the shift into a local record, where keys that are absent keep the record's initial
// values. Failures that throw are reported by the handler at the end, while an unknown key or an
// early end of the data returns null without a message.
clsCoordinateTransform* EToEReader(IStructuredFileReader& reader) {
    try {
        clsDatumParameters record;
        if (FAILED(reader.EnterSection())) return nullptr;
        for (bool open = true; open;) {
            switch (Next(reader)) {
                case structread::etKeyValArray: {
                    clsNamedValue item = Item(reader, 0);
                    const char* key = item.GetName();
                    // Selects the target field by key, so that all plain numeric keys share one
                    // conversion. Null means the key is none of them and is tried against the
                    // special keys below.
                    double* field = Is(key, "DELTAX")   ? &record.m_dDeltaX
                                    : Is(key, "DELTAY") ? &record.m_dDeltaY
                                    : Is(key, "DELTAZ") ? &record.m_dDeltaZ
                                    : Is(key, "ROTATEX") ? &record.m_dRotateX
                                    : Is(key, "ROTATEY") ? &record.m_dRotateY
                                    : Is(key, "ROTATEZ") ? &record.m_dRotateZ
                                    : Is(key, "X1")      ? &record.m_dX1
                                    : Is(key, "X2")      ? &record.m_dX2
                                    : Is(key, "X3")      ? &record.m_dX3
                                    : Is(key, "SCALE")   ? &record.m_dScale
                                                         : nullptr;
                    if (field)
                        *field = Number(item);
                    else if (Is(key, "IMPROVED"))
                        record.m_nImproved = Whole(Number(item));
                    else if (Is(key, "OLDELLIPSOID"))
                        record.SetOldEllipsoid(clsEllipsoidFactory::Instance().Create(Text(item)));
                    else if (Is(key, "NEWELLIPSOID"))
                        record.SetNewEllipsoid(clsEllipsoidFactory::Instance().Create(Text(item)));
                    else
                        return nullptr;
                    break;
                }
                case structread::etEndSection: open = false; break;
                case structread::etEOF: return nullptr;
                // Thrown instead of returned so that the handler at the end reports it.
                case kUnreadable: throw BadValue{};
                default: break;  // nested sections are passed over
            }
        }
        reader.LeaveSection();
        // A shift needs both datums' ellipsoids to convert anything.
        if (!record.GetOldEllipsoid() || !record.GetNewEllipsoid()) throw BadValue{};
        TransformPtr transform(clsTransformFactory::Instance().Create("DATUMTODATUM"));
        if (!transform) return nullptr;
        transform->SetParameters(&record);
        return transform.release();
    } catch (...) {
        detail::Message("Failed when reading an EToE parameter set");
        return nullptr;
    }
}

// Starts with an empty path; ReadChain itself adds blockName before it reads members, which is
// what catches a chain naming itself.
clsCoordinateTransform* ChainReader(IStructuredFileReader& reader, const std::string& blockName) {
    Nesting nesting;
    return ReadChain(reader, blockName, nesting);
}

// Old and new points are gathered in two separate lists and paired by position: the third OLDPOINT
// belongs to the third NEWPOINT, however the lines are mixed.
clsCoordinateTransform* RSTransformReader(IStructuredFileReader& reader) {
    TransformPtr transform;
    try {
        clsRSParameterSet set;
        int olds = 0, news = 0;
        if (FAILED(reader.EnterSection())) return nullptr;
        for (bool open = true; open;) {
            switch (Next(reader)) {
                case structread::etKeyValArray: {
                    clsNamedValue item = Item(reader, 0);
                    bool old = Is(item.GetName(), "OLDPOINT");
                    if (!old && !Is(item.GetName(), "NEWPOINT")) return nullptr;
                    // A reference, so the increment below advances the counter of the list the
                    // point goes into.
                    int& count = old ? olds : news;
                    // Checked before the point is stored, as count is the next index to write. One
                    // point beyond the limit in either list gives up the whole block.
                    if (count == kMaxControlPairs) throw BadValue{};
                    std::int32_t values = 0;
                    reader.Count(&values);
                    // Coordinates lose their fraction toward zero: 12.9 and -3.7 become 12 and -3.
                    // A line with a single value gets 0 for the second coordinate.
                    GridPoint point{std::trunc(Number(item)), values > 1 ? std::trunc(Number(Item(reader, 1))) : 0.0};
                    (old ? set.m_OldPoints : set.m_NewPoints)[count++] = point;
                    break;
                }
                case structread::etEndSection: open = false; break;
                case structread::etEOF: return nullptr;
                case kUnreadable: throw BadValue{};
                default: break;
            }
        }
        reader.LeaveSection();
        // Points without a partner are left out: five old and four new points make four pairs.
        set.m_dPairCount = olds < news ? olds : news;
        transform.reset(clsTransformFactory::Instance().Create("RSTRANSFORM"));
        if (!transform) return nullptr;
        transform->SetParameters(&set);
        return transform.release();
    } catch (...) {
        detail::Message("Failed in RSTransformReader");
        return nullptr;
    }
}

// A block of key lines: each line's first item to onKey (false: the block gives nothing),
// then the transform of the type over the set read. A value that is no number gives nothing.
template <class Set, class OnKey>
clsCoordinateTransform* ReadKeyBlock(IStructuredFileReader& reader, const char* type, Set& set, OnKey onKey) {
    try {
        if (FAILED(reader.EnterSection())) return nullptr;
        for (bool open = true; open;) {
            switch (Next(reader)) {
                case structread::etKeyValArray:
                    // The callback may also throw BadValue through Number or Text; the handler
                    // below turns that into the same null result.
                    if (!onKey(Item(reader, 0))) return nullptr;
                    break;
                case structread::etEndSection: open = false; break;
                case structread::etSubSection: break;
                default: return nullptr;
            }
        }
        reader.LeaveSection();
        TransformPtr transform(clsTransformFactory::Instance().Create(type));
        if (!transform) return nullptr;
        transform->SetParameters(&set);
        return transform.release();
    } catch (const BadValue&) {
        return nullptr;
    }
}

// Each key is one leading character followed by an index into the value array. "K12" sets value
// 12, "K" alone sets value 0, and "K-3" is refused.
clsCoordinateTransform* SPCReader(IStructuredFileReader& reader) {
    clsSPCParameterSet set;
    return ReadKeyBlock(reader, "SPC", set, [&](clsNamedValue item) {
        std::string key = NameOf(item);
        // The index: the key after its first character, read as a decimal number.
        long index = 0;
        bool negative = false;
        std::string::size_type i = key.empty() ? 0 : 1;
        while (i < key.size() && (key[i] == ' ' || key[i] == '\t')) ++i;
        if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
        // Stops adding digits once the index is past the value count, so a long run of digits
        // cannot overflow and still fails the range check below. Characters after the digits are
        // ignored.
        while (i < key.size() && key[i] >= '0' && key[i] <= '9' && index <= kSpcValueCount)
            index = index * 10 + (key[i++] - '0');
        if (negative) index = -index;
        if (key.empty() || index < 0 || index >= kSpcValueCount) {
            detail::Message("Bad configuration file entry - " + key);
            return false;
        }
        // Reached only with an index inside the array. A repeated index overwrites the earlier
        // value.
        set.m_dValues[index] = Number(item);
        return true;
    });
}

// Keys that are absent keep the initial values of the set, while a key outside the four gives up
// the block. Numbers pass through Whole, so a zone of 32.7 is stored as 32.
clsCoordinateTransform* UTMReader(IStructuredFileReader& reader) {
    clsUTMParameterSet set;
    return ReadKeyBlock(reader, "UTM", set, [&](clsNamedValue item) {
        const char* key = item.GetName();
        if (Is(key, "ELLIPSOID"))
            set.SetEllipsoid(clsEllipsoidFactory::Instance().Create(Text(item)));
        else if (Is(key, "DIRECTION"))
            set.m_nDirection = Whole(Number(item));
        else if (Is(key, "HEMISPHERE"))
            set.m_nHemisphere = Whole(Number(item));
        else if (Is(key, "ZONE"))
            set.m_nZone = Whole(Number(item));
        else
            return false;
        return true;
    });
}

}  // namespace datumshift
