// The member names the program hands to late-bound calls, checked against the engine's type
// library before a user reaches them: a misspelt name would otherwise fail only at run time.
//
// Every literal name given to `get`, `put`, `putref`, `call`, `for_each` or `id_of` in the
// program's sources (and to the program's own helpers that hand a name on) is collected with
// its file, line and receiver. The receiver is known here only by the word the call spells it
// with (a variable named for its class, the member whose answer it is): a word the table below
// ties to engine interfaces must find the name there, with a kind the call can use; a word the
// table does not know must find the name on some engine interface, since its class is settled
// only at run time. Objects the engine does not make (the forms' controls, extensions) are
// listed with the reason and not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation/OABASE.h"
#include "platform/com/typelib.h"

namespace enginecall_names {

namespace com = platform::com;
namespace fs = std::filesystem;

struct NameSite {
    std::string file;  // from the source root
    int line = 0;
    std::string verb;  // get, put, putref, call, for_each, id_of
    std::string name;
    std::string receiver;  // the word the receiver comes down to
    bool operator==(const NameSite&) const = default;
};

// A call whose member name is not a literal: the name comes from elsewhere.
struct ComputedSite {
    std::string file;
    int line = 0;
    std::string receiver;
    std::string argument;
};

struct Collected {
    std::vector<NameSite> names;
    std::vector<ComputedSite> computed;
};

// ---- What the program's calls are made on ----

// Receivers that are engine objects, by the word the program's code names them with; one
// given a file is that file's alone and goes before the other tables.
struct EngineReceiver {
    const char* word;
    std::vector<const char*> faces;
    const char* file = nullptr;
};
const std::vector<EngineReceiver>& EngineReceivers() {
    static const std::vector<EngineReceiver> table = {
        {"MapDocument", {"IMapDocument"}},
        {"document", {"IMapDocument"}},
        {"Document", {"IMapDocument"}},
        {"RecodeDocument", {"IMapDocument"}},
        // The feature's late-bound face, whatever its kind.
        {"feature", {"IMapFeature"}},
        {"Feature", {"IMapFeature"}},
        {"TryFindFeature", {"IMapFeature"}},
        {"LongToObject", {"IMapFeature"}},
        {"Next", {"IMapFeature"}},
        {"view", {"IMapView"}},
        {"View", {"IMapView"}},
        // The map control on the main window.
        {"tvxView", {"IOrbelView"}},
        {"tvxView_", {"IOrbelView"}},
        {"grid", {"IMapGrid"}},
        {"Grid", {"IMapGrid"}},
        {"selection", {"IMapSelection", "IMapProperty"}},
        {"GetSelection", {"IMapProperty"}},
        {"Undo", {"IUndoManager"}},
        {"UndoManager", {"IUndoManager"}},
        {"undo", {"IUndoManager"}},
        {"undoManager", {"IUndoManager"}},
        {"manager", {"IUndoManager"}},
        {"rect", {"IMapRectangle"}},
        {"Bounds", {"IMapRectangle"}},
        {"ids", {"IIntegers"}},
        {"AreaFIDs", {"IIntegers"}},
        {"sets", {"IIntegers"}},
        {"RegisteredPropertySets", {"IIntegers"}},
        {"DatasourceFor", {"IMapDatasource"}},
        // Display properties: a class's, a layer's reference property, a view's records.
        {"property", {"IMapProperty", "IMapDatasourceProperty", "IMapAreaProperty"}},
        {"copy", {"IMapProperty"}},
        {"GetClassProperty", {"IMapProperty"}},
        {"GetReferenceProperty", {"IMapProperty"}},
        {"RegisterReferenceProperty", {"IMapProperty"}},
        {"DatasourceProperty", {"IMapDatasourceProperty"}},
        {"outline", {"IMapProperty"}},
        {"minor", {"IMapProperty"}},
        {"major", {"IMapProperty"}},
        {"tapStack", {"IMapProperty"}},
        // The field list an attribute-record event hands out.
        {"list", {"IStrings"}, "vanilla/docdb/ATTRREC_MODULE.cpp"},
        {"list", {"IStrings"}, "vanilla/mainwin/frmTrevast.cpp"},
    };
    return table;
}

// Receivers the engine does not make: their names are the outside object's business.
struct OutsideReceiver {
    const char* word;
    const char* why;
};
const std::vector<OutsideReceiver>& OutsideReceivers() {
    static const std::vector<OutsideReceiver> table = {
        {"list", "a list control of the program's forms"},
        {"control", "a control of the program's forms"},
        {"c", "a control of the program's forms"},
        {"edit", "the hosted edit box of a form"},
        {"bedIP", "the input panel's hosted edit box"},
        {"lstConnections", "the connections dialog's hosted list"},
        {"lstAreas", "the current area's window's hosted list"},
        {"lstAreaNames", "the zoom-to-areas dialog's hosted list"},
        {"spnCopies", "the print template dialog's hosted spin control"},
        {"spnHoriz", "the symbol dialog's hosted spin control"},
        {"spnVert", "the symbol dialog's hosted spin control"},
        {"cmbDatasource", "the current area's window's hosted combo"},
        {"combo", "a combo control of the program's forms"},
        {"Signal", "a form's Signal box, which takes words"},
        {"target", "the form or extension waiting for an all-purpose marquee"},
        {"gps", "the GPS extension, an outside component"},
        {"ObctrlsLibrary", "the toolbar library, a component of its own"},
        {"gazetteer", "the gazetteer extension, an outside component"},
        {"instance", "an extension's object (outside components)"},
        {"object", "an extension's object (outside components)"},
        {"renderer", "an external renderer of a renderer module (outside components)"},
        {"styles", "an external renderer's style collection (outside components)"},
        {"style", "a style of an external renderer (outside components)"},
        {"library", "the toolbar library, a component of its own"},
        {"bar", "a toolbar of the toolbar library"},
        {"buttons", "a toolbar's button collection"},
        {"button", "a toolbar button"},
        {"picture", "the map control's picture of the view, an OLE picture of the platform's"},
        {"menuEntry", "a menu entry an extension hands over for the Extensions menu (outside components)"},
        {"lstSymbol", "the symbol palette set-up's hosted list"},
        {"spnSymSize", "the symbol palette set-up's hosted spin control"},
        {"bedPrefix", "the standard text picker's hosted edit box"},
        {"spin", "a hosted spin control of the program's forms"},
    };
    return table;
}

// The program's own helpers that take a member name and hand it to a late-bound call: the
// receiver is their first argument, the verb the late-bound call they make.
struct Forwarder {
    const char* file;
    const char* function;
    std::size_t nameArgument;
    const char* verb;
};
const std::vector<Forwarder>& Forwarders() {
    static const std::vector<Forwarder> table = {
        {"vanilla/services/CONFIG_MODULE.cpp", "Member", 1, "get"},
        {"vanilla/docdb/RECODE_MODULE.cpp", "RecodeUndoCall", 1, "call"},
        {"vanilla/startup/TREVAST_FEATURES.cpp", "FeaturesUndoCall", 1, "call"},
        {"vanilla/editing/frmTextCreateEdit.cpp", "FeatureValue", 1, "get"},
    };
    return table;
}

// Calls whose name is not a literal, each with where its names come from.
struct KnownComputed {
    const char* file;
    const char* receiver;
    const char* argument;
    const char* why;
};
const std::vector<KnownComputed>& KnownComputedNames() {
    static const std::vector<KnownComputed> table = {
        {"vanilla/services/CONFIG_MODULE.cpp", "object", "name", "inside Member, a forwarder"},
        {"vanilla/docdb/RECODE_MODULE.cpp", "undo", "member", "inside RecodeUndoCall, a forwarder"},
        {"vanilla/startup/TREVAST_FEATURES.cpp", "undo", "member", "inside FeaturesUndoCall, a forwarder"},
        {"vanilla/services/TOPMOST_MODULE.cpp", "reference", "name", "a form control's place and size"},
        {"vanilla/services/TEXTIP_MODULE.cpp", "c", "name", "a form control's Value, Text or Caption"},
        {"vanilla/host/clsShellExtensionManager.cpp", "object", "member", "an extension's Deactivate and Terminate"},
        {"vanilla/host/TrevastSupport.h", "list_", "name",
         "an extension's list: the layer lists' and configuration sets' Clear, AddItem, List, ListCount, ListIndex, "
         "NewIndex, ItemData"},
        {"vanilla/services/frmResources.cpp", "p", "x", "a picture's pixel, not a late-bound call"},
        {"vanilla/editing/frmTextCreateEdit.cpp", "feature", "name", "inside FeatureValue, a forwarder"},
    };
    return table;
}

// ---- Reading the sources ----

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)); }

// Comments blanked, line breaks kept, so that a call in a comment is none and lines still count;
// with `strings`, the insides of string literals too, so that a call in a text is none either.
std::string Blanked(std::string text, bool strings) {
    enum class In { Code, LineComment, BlockComment, String, Character } in = In::Code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (in) {
        case In::Code:
            if (c == '/' && next == '/') {
                in = In::LineComment;
                text[i] = ' ';
            } else if (c == '/' && next == '*') {
                in = In::BlockComment;
                text[i] = text[i + 1] = ' ';
                ++i;
            } else if (c == '"') {
                in = In::String;
            } else if (c == '\'' && !(i > 0 && IsWordChar(text[i - 1]) && IsWordChar(next))) {
                in = In::Character;  // a digit separator (1'000) opens nothing
            }
            break;
        case In::LineComment:
            if (c == '\n') in = In::Code;
            else text[i] = ' ';
            break;
        case In::BlockComment:
            if (c == '*' && next == '/') {
                text[i] = text[i + 1] = ' ';
                ++i;
                in = In::Code;
            } else if (c != '\n') {
                text[i] = ' ';
            }
            break;
        case In::String:
            if (c == '"') {
                in = In::Code;
                break;
            }
            if (c == '\\') {
                if (strings) text[i] = ' ';
                ++i;
            }
            if (strings && i < text.size() && text[i] != '\n') text[i] = ' ';
            break;
        case In::Character:
            if (c == '\\') ++i;
            else if (c == '\'') in = In::Code;
            break;
        }
    }
    return text;
}

// The word the receiver expression ending at `end` comes down to: a variable's or function's
// name (`feature`, `RecodeDocument()`, `c_.bedIP`), the object inside a wrapper (`Late(x)`,
// `ObjectOf(x)`, `std::move(x)`), the member whose answer it is (`document.get("Undo")` is
// "Undo"), a form's object by name (`object("tvxView")`).
std::string ReceiverWord(std::string_view text, std::size_t end) {
    while (end > 0 && IsSpace(text[end - 1])) --end;
    std::string_view inner;
    bool called = false;
    if (end > 0 && text[end - 1] == ')') {
        int depth = 0;
        std::size_t open = end;
        while (open > 0) {
            --open;
            if (text[open] == ')') ++depth;
            else if (text[open] == '(' && --depth == 0) break;
        }
        inner = text.substr(open + 1, end - 1 - (open + 1));
        end = open;
        called = true;
        while (end > 0 && IsSpace(text[end - 1])) --end;
    }
    std::size_t begin = end;
    while (begin > 0 && IsWordChar(text[begin - 1])) --begin;
    const std::string word(text.substr(begin, end - begin));
    if (!called) return word;
    static const std::regex literal(R"re(^\s*"(\w+)")re");
    const std::string innerText(inner);
    std::smatch m;
    if ((word == "get" || word == "call" || word == "object") && std::regex_search(innerText, m, literal))
        return m[1].str();
    if (word == "Late" || word == "ObjectOf" || word == "move") return ReceiverWord(inner, inner.size());
    return word;
}

int LineAt(std::string_view text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The arguments of the call whose '(' is at `open`, split at its own commas, each with its
// offset; empty when the call does not close.
std::vector<std::pair<std::size_t, std::string>> ArgumentsAt(std::string_view text, std::size_t open) {
    std::vector<std::pair<std::size_t, std::string>> args;
    int depth = 0;
    std::size_t start = open + 1;
    bool inString = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '(' || c == '{' || c == '[') ++depth;
        else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) {
                args.emplace_back(start, std::string(text.substr(start, i - start)));
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args.emplace_back(start, std::string(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return {};
}

// Every late-bound member name one source text hands on, and the calls whose name it computes.
Collected CollectNames(const std::string& file, const std::string& source) {
    Collected out;
    const std::string text = Blanked(source, false);
    const std::string code = Blanked(source, true);
    static const std::regex call(
        R"re((\.|->)\s*(get|putref|put|call|for_each|id_of)\s*\(\s*("(?:[^"\\]|\\.)*"|[A-Za-z_]\w*)?)re");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[3].matched) continue;
        const std::string receiver = ReceiverWord(text, static_cast<std::size_t>(m.position(0)));
        const std::size_t at = static_cast<std::size_t>(m.position(3));
        const std::string argument = text.substr(at, static_cast<std::size_t>(m.length(3)));
        if (argument.front() == '"')
            out.names.push_back({file, LineAt(text, at), m[2].str(), argument.substr(1, argument.size() - 2), receiver});
        else
            out.computed.push_back({file, LineAt(text, at), receiver, argument});
    }
    for (const Forwarder& f : Forwarders()) {
        if (file != f.file) continue;
        const std::regex named("\\b" + std::string(f.function) + "\\s*\\(");
        for (auto it = std::sregex_iterator(code.begin(), code.end(), named); it != std::sregex_iterator(); ++it) {
            const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
            const auto args = ArgumentsAt(text, open);  // the texts of its arguments kept
            if (args.size() <= f.nameArgument) continue;
            static const std::regex literal(R"re(^\s*"(\w+)"\s*$)re");
            std::smatch m;
            const std::string& nameArg = args[f.nameArgument].second;
            if (!std::regex_search(nameArg, m, literal)) continue;  // the helper itself, or a name passed on
            const std::string& receiverArg = args[0].second;
            out.names.push_back({file, LineAt(text, args[f.nameArgument].first + static_cast<std::size_t>(m.position(1))),
                                 f.verb, m[1].str(), ReceiverWord(receiverArg, receiverArg.size())});
        }
    }
    std::stable_sort(out.names.begin(), out.names.end(),
                     [](const NameSite& a, const NameSite& b) { return a.line < b.line; });
    return out;
}

Collected CollectProgramNames() {
    const fs::path root = ORBEL_SOURCE_ROOT;
    Collected all;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "vanilla")) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        const std::string relative = fs::relative(p, root).generic_string();
        if (relative.find("/tests/") != std::string::npos) continue;
        files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Collected one = CollectNames(fs::relative(p, root).generic_string(), source);
        all.names.insert(all.names.end(), one.names.begin(), one.names.end());
        all.computed.insert(all.computed.end(), one.computed.begin(), one.computed.end());
    }
    return all;
}

// ---- The engine's side ----

const com::InterfaceDesc* EngineFace(std::string_view name) {
    for (const com::InterfaceDesc* itf : OrbelCoreTypeLib().interfaces)
        if (itf->name == name) return itf;
    return nullptr;
}

// Whether a member of `itf` answers the name as the call uses it: get and call take a method
// or a property's get, put and putref their own kind (what the dispatch tables accept).
bool FaceAnswers(const com::InterfaceDesc& itf, std::string_view verb, std::string_view name) {
    for (const com::FuncDesc& member : itf.members) {
        if (!com::same_name(member.name, name)) continue;
        if (verb == "put" && member.kind == com::INVOKE_PROPERTYPUT) return true;
        if (verb == "putref" && member.kind == com::INVOKE_PROPERTYPUTREF) return true;
        if (verb != "put" && verb != "putref" &&
            (member.kind == com::INVOKE_FUNC || member.kind == com::INVOKE_PROPERTYGET))
            return true;
    }
    return false;
}

// Empty when the site's name is answered; else the line the test reports.
std::string Fault(const NameSite& site) {
    std::ostringstream where;
    where << site.file << ":" << site.line << ": " << site.verb << " \"" << site.name << "\" on " << site.receiver
          << ": ";
    const auto& engines = EngineReceivers();
    auto engine = std::find_if(engines.begin(), engines.end(), [&](const EngineReceiver& e) {
        return e.file && site.file == e.file && site.receiver == e.word;
    });
    if (engine == engines.end()) {
        for (const OutsideReceiver& outside : OutsideReceivers())
            if (site.receiver == outside.word) return {};
        engine = std::find_if(engines.begin(), engines.end(),
                              [&](const EngineReceiver& e) { return !e.file && site.receiver == e.word; });
    }
    if (engine != engines.end()) {
        std::string faces;
        for (const char* face : engine->faces) {
            const com::InterfaceDesc* itf = EngineFace(face);
            if (itf && FaceAnswers(*itf, site.verb, site.name)) return {};
            faces += faces.empty() ? face : std::string(" or ") + face;
        }
        where << "no member of " << faces << " answers it so";
        return where.str();
    }
    for (const com::InterfaceDesc* itf : OrbelCoreTypeLib().interfaces)
        if (FaceAnswers(*itf, site.verb, site.name)) return {};
    where << "no engine class answers it so (an outside object's receiver goes in OutsideReceivers, with why)";
    return where.str();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// ---- The collector on small texts ----

TEST(EngineCallNames, CollectorFindsNamesAndTheirReceivers) {
    struct Case {
        const char* what;
        const char* source;
        std::vector<NameSite> expected;
    };
    const std::string f = "vanilla/x/A.cpp";
    const std::vector<Case> cases = {
        {"a get on a variable", "x = vb::CLng(feature.get(\"AreaID\"));", {{f, 1, "get", "AreaID", "feature"}}},
        {"the name on the next line counts there", "\n  document.call(\n      \"NewFeature\", {a, b});",
         {{f, 3, "call", "NewFeature", "document"}}},
        {"comments hold no calls", "// feature.get(\"Gone\")\n/* a.put(\"Gone\", v) */ b.put(\"Kept\", v);",
         {{f, 2, "put", "Kept", "b"}}},
        {"a name in a string is no call", "s = \"a.get(\\\"No\\\")\"; c.putref(\"Ref\", v);",
         {{f, 1, "putref", "Ref", "c"}}},
        {"wrappers come down to their object", "com::Late(TREVAST_MODULE::MapDocument).call(\"TapsClear\");",
         {{f, 1, "call", "TapsClear", "MapDocument"}}},
        {"an answer is known by its member",
         "ENGINECALL::ObjectOf(document.get(\"Undo\")).call(\"ClearTransactions\");",
         {{f, 1, "get", "Undo", "document"}, {f, 1, "call", "ClearTransactions", "Undo"}}},
        {"members, pointers and function calls", "c_.bedIP->get(\"MultiLine\"); RecodeDocument().get(\"Undo\");",
         {{f, 1, "get", "MultiLine", "bedIP"}, {f, 1, "get", "Undo", "RecodeDocument"}}},
        {"a form's object by name", "main->object(\"tvxView\").call(\"Refresh\");",
         {{f, 1, "call", "Refresh", "tvxView"}}},
        {"for_each and id_of", "sel.for_each(\"Items\", body); d.id_of(\"Name\");",
         {{f, 1, "for_each", "Items", "sel"}, {f, 1, "id_of", "Name", "d"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CollectNames(f, c.source).names, c.expected);
    }
}

TEST(EngineCallNames, CollectorFollowsForwardersAndNotesComputedNames) {
    const std::string file = "vanilla/services/CONFIG_MODULE.cpp";
    const Collected got = CollectNames(file,
                                       "com::Late Member(const com::Late& object, std::string_view name) {\n"
                                       "    return ENGINECALL::ObjectOf(object.get(name));\n"
                                       "}\n"
                                       "const com::Late grid = Member(document, \"Grid\");\n"
                                       "Member(grid,\n  \"MinorProperty\", {v});\n");
    const std::vector<NameSite> names = {{file, 4, "get", "Grid", "document"},
                                         {file, 6, "get", "MinorProperty", "grid"}};
    EXPECT_EQ(got.names, names);
    ASSERT_EQ(got.computed.size(), 1u);
    EXPECT_EQ(got.computed[0].receiver, "object");
    EXPECT_EQ(got.computed[0].argument, "name");
    EXPECT_EQ(got.computed[0].line, 2);
}

TEST(EngineCallNames, KindOfCallMustMatchTheMember) {
    const com::InterfaceDesc* document = EngineFace("IMapDocument");
    ASSERT_NE(document, nullptr);
    struct Case {
        const char* verb;
        const char* name;
        bool answers;
    };
    for (const Case& c : std::vector<Case>{{"call", "TapsClear", true},
                                           {"get", "tapsclear", true},  // names match whatever their case
                                           {"put", "TapsClear", false},
                                           {"put", "TrueArcs", true},
                                           {"get", "TrueArcs", true},
                                           {"call", "NoSuchMember", false}}) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.name);
        EXPECT_EQ(FaceAnswers(*document, c.verb, c.name), c.answers);
    }
}

TEST(EngineCallNames, NamesAreCheckedOnTheirReceiversClass) {
    struct Case {
        NameSite site;
        bool fault;
    };
    const std::string f = "vanilla/x/A.cpp";
    const std::vector<Case> cases = {
        {{f, 1, "get", "AreaID", "feature"}, false},
        {{f, 2, "call", "TapsClear", "feature"}, true},  // the document's member, not the feature's
        {{f, 3, "put", "TrueArcs", "document"}, false},
        {{f, 4, "call", "AddItem", "list"}, false},  // a form's list: not the engine's
        {{"vanilla/docdb/ATTRREC_MODULE.cpp", 5, "call", "AddItem", "list"}, true},  // there, Strings
        {{f, 6, "call", "TapsClear", "unlisted"}, false},  // some engine class answers it
        {{f, 7, "call", "TapsClaer", "unlisted"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site.name + " on " + c.site.receiver);
        const std::string fault = Fault(c.site);
        EXPECT_EQ(!fault.empty(), c.fault) << fault;
        if (c.fault) {
            EXPECT_EQ(fault.rfind(c.site.file + ":" + std::to_string(c.site.line) + ": ", 0), 0u) << fault;
        }
    }
}

// ---- The program's sources ----

TEST(EngineCallNames, TablesNameWhatExists) {
    for (const EngineReceiver& engine : EngineReceivers())
        for (const char* face : engine.faces) EXPECT_NE(EngineFace(face), nullptr) << engine.word << ": " << face;
    for (const EngineReceiver& engine : EngineReceivers())
        if (engine.file) {
            EXPECT_TRUE(fs::exists(fs::path(ORBEL_SOURCE_ROOT) / engine.file)) << engine.file;
        }
    const fs::path root = ORBEL_SOURCE_ROOT;
    for (const Forwarder& f : Forwarders()) EXPECT_TRUE(fs::exists(root / f.file)) << f.file;
    for (const KnownComputed& k : KnownComputedNames()) EXPECT_TRUE(fs::exists(root / k.file)) << k.file;
}

TEST(EngineCallNames, EveryNameTheProgramHandsTheEngineIsAMember) {
    const Collected all = CollectProgramNames();
    // The scan reaches the program: the shared helper's own calls are among its finds.
    const auto found = [&](std::string_view file, std::string_view name) {
        return std::any_of(all.names.begin(), all.names.end(),
                           [&](const NameSite& s) { return s.file == file && com::same_name(s.name, name); });
    };
    EXPECT_TRUE(found("vanilla/startup/ENGINECALL.h", "AreaID"));
    EXPECT_TRUE(found("vanilla/services/CONFIG_MODULE.cpp", "OutlineProperty"));

    std::vector<std::string> faults;
    for (const NameSite& site : all.names)
        if (std::string fault = Fault(site); !fault.empty()) faults.push_back(fault);
    EXPECT_TRUE(faults.empty()) << faults.size() << " member name(s) no engine class answers:\n" << Joined(faults);
}

TEST(EngineCallNames, EveryComputedNameIsAccountedFor) {
    std::vector<std::string> unknown;
    for (const ComputedSite& site : CollectProgramNames().computed) {
        const auto& known = KnownComputedNames();
        const bool listed = std::any_of(known.begin(), known.end(), [&](const KnownComputed& k) {
            return site.file == k.file && site.receiver == k.receiver && site.argument == k.argument;
        });
        if (!listed)
            unknown.push_back(site.file + ":" + std::to_string(site.line) + ": the name " + site.argument + " on " +
                              site.receiver + " is computed: list its helper in Forwarders, or the call in "
                              "KnownComputedNames with where its names come from");
    }
    EXPECT_TRUE(unknown.empty()) << Joined(unknown);
}

}  // namespace enginecall_names
