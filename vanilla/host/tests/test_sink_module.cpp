// Event sinks built as an in-process server of their own, for the tests of the host's events:
// each class ("HostTest.DocSink", "HostTest.AttribSink", "HostTest.GeomSink",
// "HostTest.LayerSink" and, for any other name, "HostTest.Sink") makes a sink that knows its
// name, writes every call it takes into the module's one log (so the order across sinks
// shows) and answers Fire and GetResult from the module's script.
//
// The script: one rule a line, blank lines and lines starting with "#" passed over.
//     [Sink.]Event [answer=N] [result=VALUE] [a1=VALUE] ... [a5=VALUE] [raise=N]
//                  [resultraise=N] [once]
// Sink or Event may be "*" (any). Rules are tried in order and the first that matches the
// sink and event answers; a rule marked "once" is passed over after its first use. `answer`
// is what Fire answers (-1 when no rule matches: declined); `result` is what GetResult
// answers until the next event (Empty when not given); a1..a5 are written into Fire's
// by-reference values; `raise` makes Fire raise that error number, `resultraise` the next
// GetResult. A VALUE is "text" ("" inside for a quote), a whole number, a number with a
// ".", Empty, Null, Nothing, True, False or Object("text") (an object whose Name, its
// default member, answers the text).
//
// Before a rule answers, the test's hook (if it set one) runs with the sink, the event and
// Fire's five values: it may call back into the host or change the values.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;

// The hook the test sets: the sink's name, the event and Fire's five values.
using SinkHook = void (*)(void* context, const char* sink, const char* event, VARIANT** values);

struct Rule {
    std::string sink;   // "*": any
    std::string event;  // "*": any
    std::int32_t answer = -1;
    Variant result;
    bool give[5] = {};
    Variant values[5];
    std::int32_t raise = 0;
    std::int32_t resultRaise = 0;
    bool once = false;
    bool used = false;
};

std::vector<Rule> g_rules;
std::string g_log;
SinkHook g_hook = nullptr;
void* g_hookContext = nullptr;

void Log(const std::string& line) { g_log += line + "\n"; }

// A value as the log shows it: texts quoted, "object" for an object, nothing when missing.
std::string ValueText(const VARIANT& given) {
    const VARIANT& v = (given.vt & VT_BYREF) && (given.vt & VT_TYPEMASK) == VT_VARIANT ? *given.pvarVal : given;
    switch (v.vt) {
        case VT_EMPTY: return "Empty";
        case VT_NULL: return "Null";
        case VT_BSTR: return "\"" + bstr_to_utf8(v.bstrVal) + "\"";
        case VT_BSTR | VT_BYREF: return "\"" + bstr_to_utf8(*v.pbstrVal) + "\"";
        case VT_BOOL: return v.boolVal ? "True" : "False";
        case VT_DISPATCH: return v.pdispVal ? "object" : "Nothing";
        case VT_UNKNOWN: return v.punkVal ? "object" : "Nothing";
        case VT_ERROR: return is_missing(v) ? "" : "Error";
        default: break;
    }
    Variant text;
    if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR))) return "?";
    return bstr_to_utf8(text.bstrVal);
}

// The object a script's Object("text") makes: its Name (also its default member) is the text.
class ResultObject final : public ObjectBase<ResultObject, DispatchImpl<ResultObject, IDispatch>> {
public:
    explicit ResultObject(std::string name) : name_(std::move(name)) {}
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<ResultObject, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        static constexpr ParamDesc textResult[] = {{"result", VT_BSTR, PARAM_RETVAL}};
        static const Member members[] = {
            {"Name", DISPID_VALUE, INVOKE_PROPERTYGET, textResult,
             [](void* s, const Call& c) {
                 c.return_text(utf16_from_utf8(static_cast<ResultObject*>(s)->name_));
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }

private:
    std::string name_;
};

// The value of a script's VALUE; false when it is none.
bool ParseValue(std::string_view text, Variant& out) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string value;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            value += text[i];
            if (text[i] == '"') ++i;  // "" is one quote
        }
        out = Variant::from_utf8(value);
        return true;
    }
    if (text == "Empty") {
        out = Variant();
        return true;
    }
    if (text == "Null") {
        out = Variant::null();
        return true;
    }
    if (text == "Nothing") {
        out = Variant::adopt(static_cast<IDispatch*>(nullptr));
        return true;
    }
    if (text == "True" || text == "False") {
        out = Variant(text == "True");
        return true;
    }
    if (text.starts_with("Object(") && text.ends_with(")")) {
        Variant name;
        if (!ParseValue(text.substr(7, text.size() - 8), name) || name.vt != VT_BSTR) return false;
        out = Variant::adopt(static_cast<IDispatch*>(make_object<ResultObject>(bstr_to_utf8(name.bstrVal)).detach()));
        return true;
    }
    const std::string number(text);
    char* end = nullptr;
    if (number.find('.') != std::string::npos) {
        const double value = std::strtod(number.c_str(), &end);
        if (number.empty() || *end) return false;
        out = Variant(value);
        return true;
    }
    const long value = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end) return false;
    out = Variant(static_cast<std::int32_t>(value));
    return true;
}

// The line's words; a quoted text (with its "" quotes) stays in one word, spaces and all.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The rules of the script; "" when it reads, else what is wrong with it.
std::string ParseScript(std::string_view script, std::vector<Rule>& rules) {
    std::size_t start = 0;
    int number = 0;
    while (start <= script.size()) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        const std::string_view line = script.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0].starts_with("#")) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        Rule rule;
        const std::size_t dot = words[0].find('.');
        rule.sink = dot == std::string::npos ? "*" : words[0].substr(0, dot);
        rule.event = dot == std::string::npos ? words[0] : words[0].substr(dot + 1);
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "once") {
                rule.once = true;
                continue;
            }
            const std::size_t equals = word.find('=');
            if (equals == std::string::npos) return where + "no value in '" + word + "'";
            const std::string key = word.substr(0, equals);
            Variant value;
            if (!ParseValue(std::string_view(word).substr(equals + 1), value))
                return where + "bad value in '" + word + "'";
            const bool whole = value.vt == VT_I4;
            if (key == "answer" && whole) {
                rule.answer = value.lVal;
            } else if (key == "raise" && whole) {
                rule.raise = value.lVal;
            } else if (key == "resultraise" && whole) {
                rule.resultRaise = value.lVal;
            } else if (key == "result") {
                rule.result = value;
            } else if (key.size() == 2 && key[0] == 'a' && key[1] >= '1' && key[1] <= '5') {
                rule.give[key[1] - '1'] = true;
                rule.values[key[1] - '1'] = value;
            } else {
                return where + "unknown key or bad value in '" + word + "'";
            }
        }
        rules.push_back(std::move(rule));
    }
    return "";
}

// The error the script asks for: a VB error number with its text, through error information.
HRESULT Raise(std::int32_t number, const std::string& sink, const std::string& member) {
    set_error_info(make_error_info({GUID{}, "HostTest." + sink, sink + " " + member + " raised error " +
                                                                   std::to_string(number), "", 0}));
    return number > 0 && number < 65536 ? make_hresult(0x800A0000u + static_cast<std::uint32_t>(number))
                                        : static_cast<HRESULT>(number);
}

class ScriptedSink final : public ObjectBase<ScriptedSink, DispatchImpl<ScriptedSink, IDispatch>> {
public:
    explicit ScriptedSink(std::string name) : name(std::move(name)) {}
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<ScriptedSink, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table();

    void log(const std::string& line) const { Log(name + " " + line); }

    std::string name;
    Ptr<IDispatch> application;
    bool active = false;
    Variant result;
    std::int32_t resultRaise = 0;
};

HRESULT TakeApplication(void* s, const Call& c) {
    auto& sink = *static_cast<ScriptedSink*>(s);
    const VARIANT& v = c.arg(0);
    sink.application = v.vt == VT_DISPATCH && v.pdispVal ? Ptr<IDispatch>::retain_raw(v.pdispVal) : Ptr<IDispatch>();
    sink.log(sink.application ? "ShellApplicationObject object" : "ShellApplicationObject Nothing");
    return S_OK;
}

HRESULT FireEvent(void* s, const Call& c) {
    auto& sink = *static_cast<ScriptedSink*>(s);
    const VARIANT& eventArg = c.arg(0);
    const std::string event =
        bstr_to_utf8(eventArg.vt == (VT_BSTR | VT_BYREF) ? *eventArg.pbstrVal : eventArg.bstrVal);
    VARIANT* values[5];
    std::string line = "Fire " + event;
    for (UINT i = 0; i < 5; ++i) {
        VARIANT& arg = c.arg(1 + i);
        values[i] = arg.vt == (VT_BYREF | VT_VARIANT) ? arg.pvarVal : &arg;
        const std::string text = ValueText(*values[i]);
        if (!text.empty()) line += " " + text;
    }
    sink.log(line);
    // Hold the sink: the hook may unload it.
    const Ptr<ScriptedSink> hold = Ptr<ScriptedSink>::retain_raw(&sink);
    if (g_hook) g_hook(g_hookContext, sink.name.c_str(), event.c_str(), values);
    sink.result = Variant();
    sink.resultRaise = 0;
    for (Rule& rule : g_rules) {
        if (rule.once && rule.used) continue;
        if ((rule.sink != "*" && rule.sink != sink.name) || (rule.event != "*" && rule.event != event)) continue;
        rule.used = true;
        if (rule.raise != 0) return Raise(rule.raise, sink.name, "Fire " + event);
        for (int i = 0; i < 5; ++i)
            if (rule.give[i]) VariantCopy(values[i], &rule.values[i]);
        sink.result = rule.result;
        sink.resultRaise = rule.resultRaise;
        c.return_i4(rule.answer);
        return S_OK;
    }
    c.return_i4(-1);
    return S_OK;
}

const MemberTable& ScriptedSink::member_table() {
    static constexpr ParamDesc fire[] = {{"event", VT_BSTR, PARAM_BYREF},
                                         {"a1", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a2", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a3", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a4", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"a5", VT_VARIANT, PARAM_BYREF | PARAM_OPTIONAL},
                                         {"result", VT_I4, PARAM_RETVAL}};
    static constexpr ParamDesc variantResult[] = {{"result", VT_VARIANT, PARAM_RETVAL}};
    static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
    static constexpr ParamDesc objectResult[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
    static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
    static constexpr ParamDesc optional[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
    static constexpr ParamDesc signal[] = {{"msg", VT_BSTR, PARAM_BYREF}, {"Params", VT_BSTR, PARAM_BYREF}};
    static const Member members[] = {
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUTREF, objectValue, &TakeApplication},
        {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue, &TakeApplication},
        {"Initialize", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             static_cast<ScriptedSink*>(s)->log("Initialize");
             return S_OK;
         }},
        {"Activate", DISPID_AUTO, INVOKE_FUNC, optional,
         [](void* s, const Call& c) {
             auto& sink = *static_cast<ScriptedSink*>(s);
             sink.log(c.missing(0) ? "Activate" : "Activate " + ValueText(c.arg(0)));
             sink.active = true;
             return S_OK;
         }},
        {"Deactivate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& sink = *static_cast<ScriptedSink*>(s);
             sink.log("Deactivate");
             sink.active = false;
             return S_OK;
         }},
        {"Terminate", DISPID_AUTO, INVOKE_FUNC, {},
         [](void* s, const Call&) {
             auto& sink = *static_cast<ScriptedSink*>(s);
             sink.log("Terminate");
             sink.application = {};
             return S_OK;
         }},
        {"IsActive", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
         [](void* s, const Call& c) {
             auto& sink = *static_cast<ScriptedSink*>(s);
             sink.log("IsActive");
             c.return_bool(sink.active);
             return S_OK;
         }},
        {"Signal", DISPID_AUTO, INVOKE_FUNC, signal,
         [](void* s, const Call& c) {
             static_cast<ScriptedSink*>(s)->log("Signal " + ValueText(c.arg(0)) + " " + ValueText(c.arg(1)));
             return S_OK;
         }},
        {"Fire", DISPID_AUTO, INVOKE_FUNC, fire, &FireEvent},
        {"GetResult", DISPID_AUTO, INVOKE_FUNC, variantResult,
         [](void* s, const Call& c) {
             auto& sink = *static_cast<ScriptedSink*>(s);
             sink.log("GetResult");
             if (sink.resultRaise != 0) return Raise(sink.resultRaise, sink.name, "GetResult");
             return VariantCopy(c.result, &sink.result);
         }},
        // The application object it was handed (Nothing before).
        {"Application", DISPID_AUTO, INVOKE_PROPERTYGET, objectResult,
         [](void* s, const Call& c) {
             c.return_dispatch(static_cast<ScriptedSink*>(s)->application.get());
             return S_OK;
         }},
    };
    static const MemberTable table(members);
    return table;
}

// The sinks' names: each has a class of its own, "HostTest.<name>".
constexpr const char* kSinks[] = {"DocSink", "AttribSink", "GeomSink", "LayerSink", "Sink"};
constexpr std::size_t kSinkCount = std::size(kSinks);

template <std::size_t I>
HRESULT makeSink(ModuleState&, IUnknown*, IUnknown** object) {
    *object = static_cast<IDispatch*>(make_object<ScriptedSink>(kSinks[I]).detach());
    return S_OK;
}

constexpr CLSID SinkClass(std::uint8_t index) {
    return {0x7A3C1E60, 0x4B8D, 0x4F60, {0x9E, 0x21, 0x5C, 0x0D, 0x8A, 0x7B, 0x3F, index}};
}

// The registry script of the sink's class.
std::string SinkScript(std::size_t index) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::string clsid = std::string("{7A3C1E60-4B8D-4F60-9E21-5C0D8A7B3F") + hex[index >> 4] + hex[index & 15] + "}";
    const std::string progID = std::string("HostTest.") + kSinks[index];
    return "HKCR\n{\n    " + progID + " = s 'Host Test Sink'\n    {\n        CLSID = s '" + clsid +
           "'\n    }\n    NoRemove CLSID\n    {\n        ForceRemove " + clsid +
           " = s 'Host Test Sink'\n        {\n            ProgID = s '" + progID +
           "'\n            InprocServer32 = s '%MODULE%'\n            {\n                val ThreadingModel = s "
           "'Apartment'\n            }\n        }\n    }\n}\n";
}

const std::string g_scripts[] = {SinkScript(0), SinkScript(1), SinkScript(2), SinkScript(3), SinkScript(4)};
static_assert(std::size(g_scripts) == kSinkCount);

const ModuleClass classes[] = {{SinkClass(0), &makeSink<0>, false, g_scripts[0].c_str()},
                               {SinkClass(1), &makeSink<1>, false, g_scripts[1].c_str()},
                               {SinkClass(2), &makeSink<2>, false, g_scripts[2].c_str()},
                               {SinkClass(3), &makeSink<3>, false, g_scripts[3].c_str()},
                               {SinkClass(4), &makeSink<4>, false, g_scripts[4].c_str()}};

}  // namespace

ORB_COM_MODULE(classes)

// The sinks answer from this script from now on (every rule fresh); "" when it reads, else
// what is wrong with it (the old script then stays).
PLATFORM_MODULE_ENTRY const char* HostTestSinkScript(const char* script) {
    static std::string error;
    std::vector<Rule> rules;
    error = ParseScript(script ? script : "", rules);
    if (error.empty()) g_rules = std::move(rules);
    return error.c_str();
}
// The calls the sinks took since the last look, one line each ("<sink> <member> <values>");
// the log starts again.
PLATFORM_MODULE_ENTRY const char* HostTestSinkLog() {
    static std::string taken;
    taken = std::exchange(g_log, std::string());
    return taken.c_str();
}
// The test's hook (null: none), run in every Fire before its rule answers.
PLATFORM_MODULE_ENTRY void HostTestSinkHook(SinkHook hook, void* context) {
    g_hook = hook;
    g_hookContext = context;
}
