// Registry scripts: the keys and values a component writes when it registers and takes away
// when it unregisters, written through platform/registry's Key.
//
//     HKCR
//     {
//         Thing.Thing.1 = s 'Thing Class'
//         {
//             CLSID = s '{...}'
//         }
//         NoRemove CLSID
//         {
//             ForceRemove {...} = s 'Thing Class'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
//
// A block names a root (HKCR, HKLM, HKCU or their long names) and holds keys. A key is a
// name (a word, or quoted 'like this' with '' for a quote), optionally marked ForceRemove or
// NoRemove, optionally "= s 'text'" or "= d number" for its default value, optionally a block
// of its own keys and of named values ("val Name = s 'text'"). '{', '}' and '=' stand alone;
// words are case-insensitive (root, marks, val, s, d). %NAME% is replaced by the text given
// for NAME (%MODULE%: the module's path), %% by '%'.
//
// Applying creates every key, sets every value and first removes a ForceRemove key whole (the
// key is written afresh). Removing takes away every value the script sets and every key that
// is left empty by it; a ForceRemove key goes whole; a NoRemove key stays with its default
// value, whatever else is in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

class PLATFORM_COM_RUNTIME_API RegScript {
public:
    // Replacement texts, by name without the percent signs (matched without regard to case).
    using Replacements = std::vector<std::pair<std::string, std::string>>;

    // The script with its replacements made, or nullopt with the reason (and its line) in
    // *error when the text is no valid script. Nothing is written here.
    static std::optional<RegScript> parse(std::string_view text, const Replacements& replacements,
                                          std::string* error = nullptr);

    // S_OK, or E_FAIL (with what failed in *error) when the store refuses a key or value.
    HRESULT apply(std::string* error = nullptr) const;
    HRESULT remove(std::string* error = nullptr) const;

    // The parsed form, as the parser builds it and the writer walks it.
    struct Value {
        std::string name;  // empty for the default value
        bool isDword = false;
        std::string text;
        std::uint32_t dword = 0;
    };
    enum class Mark { None, ForceRemove, NoRemove };
    struct Node {
        Mark mark = Mark::None;
        std::string name;
        std::optional<Value> defaultValue;
        std::vector<Value> values;
        std::vector<Node> keys;
    };
    enum class Root { ClassesRoot, LocalMachine, CurrentUser };
    struct Block {
        Root root = Root::ClassesRoot;
        std::vector<Node> keys;
    };

private:
    std::vector<Block> blocks_;
};

// The script of an in-process, apartment-threaded class registered under a versioned
// program identifier ("Name.Name.1") and its version-independent one ("Name.Name").
struct ClassScript {
    std::string clsid;     // "{...}"
    std::string progId;    // the version-independent identifier
    std::string title;     // the default value of each key ("Name Class")
    std::string typeLib;   // "{...}", or empty for none
    // Further versioned identifiers that name the class (kept for older hosts).
    std::vector<std::string> aliases;
    // The version-independent key also names the class itself, not only its current version.
    bool independentNamesClass = true;
    // A control: programmable, insertable, its toolbox bitmap, status and version 1.0.
    bool control = false;
    int toolboxBitmap = 0;
};
PLATFORM_COM_RUNTIME_API std::string class_registry_script(const ClassScript& c);

}  // namespace platform::com
