// The user-object test components: one module serving classes that keep their data in a
// property bag, a stream, both or neither, and classes that fail one step of being made.
// The module writes a marker file into the data folder when it is loaded, and counts the
// class-object requests of each class.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/variant.h"

namespace usrtest {

enum class Kind { Bag, Both, Stream, Plain, NoInner, NoIdentity, NoCreate };

struct ClassInfo {
    const char* progid;
    Kind kind;
};

// Class i has the identifier ClassID(i) and the program identifier kClasses[i].progid.
inline constexpr ClassInfo kClasses[] = {
    {"UsrTest.Bag", Kind::Bag},
    {"UsrTest.Both", Kind::Both},
    {"UsrTest.Stream", Kind::Stream},
    {"UsrTest.NoInner", Kind::NoInner},
    {"UsrTest.NoIdentity", Kind::NoIdentity},
    {"UsrTest.NoCreate", Kind::NoCreate},
    {"UsrTest.Plain.1", Kind::Plain},
    {"UsrTest.Plain.2", Kind::Plain},
    {"UsrTest.Plain.3", Kind::Plain},
    {"UsrTest.Plain.4", Kind::Plain},
    {"UsrTest.Plain.5", Kind::Plain},
    {"UsrTest.Plain.6", Kind::Plain},
    {"UsrTest.Plain.7", Kind::Plain},
    {"UsrTest.Plain.8", Kind::Plain},
    {"UsrTest.Plain.9", Kind::Plain},
    {"UsrTest.Plain.10", Kind::Plain},
    {"UsrTest.Plain.11", Kind::Plain},
};
inline constexpr int kClassCount = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);
inline constexpr int kFirstPlain = 6;
// A class the tests may register for the module although the module does not serve it.
inline constexpr int kUnserved = kClassCount;

constexpr CLSID ClassID(int index) {
    return CLSID{0x5A3E0000u + static_cast<std::uint32_t>(index), 0x7C21, 0x4B8D,
                 {0x9E, 0x10, 0x2F, 0x6A, 0x4C, 0x8B, 0x1D, 0x01}};
}

// The name of the marker file the module writes into $ORBEL_HOME when it is loaded.
inline constexpr const char* kLoadMarker = "usrtest_module.loaded";

// The names a bag component's Load asks for, in this order.
inline constexpr const char16_t* kBagNames[] = {u"Name", u"Count", u"Ratio", u"Object"};

// What one component object holds and saw.
struct State {
    Kind kind = Kind::Plain;
    // Bag kinds: the values Save puts into the bag, and what Load found of kBagNames.
    std::vector<std::pair<std::u16string, platform::com::Variant>> values;
    // Stream kinds: the bytes Save writes (after their i32 length) and what Load read.
    std::string bytes;
    int bagSaves = 0;
    int bagLoads = 0;
    int streamSaves = 0;
    int streamLoads = 0;
};

inline constexpr IID IID_IUsrTestControl{0x5A3EFFFF, 0x7C21, 0x4B8D, {0x9E, 0x10, 0x2F, 0x6A, 0x4C, 0x8B, 0x1D, 0x01}};

// Answered by every test component: its state.
struct IUsrTestControl : IUnknown {
    virtual State* GetState() = 0;
};

struct Log {
    int classObjectRequests[kClassCount + 1] = {};
};
using LogFunction = Log* (*)();

}  // namespace usrtest
