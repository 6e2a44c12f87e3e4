#include "lib/string/STDFMT_MODULE.h"

#include <array>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "lib/string/internal.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"

namespace vb = platform::vb;
using platform::com::Variant;

namespace stringlib {
namespace {

constexpr unsigned kInformation = 64;
constexpr std::int64_t kMaxPosition = 32767;

std::array<Variant, 9>& formatArguments() {
    thread_local std::array<Variant, 9> table;
    return table;
}

phrasebook::TypeConversion& conversion() {
    thread_local phrasebook::TypeConversion tc;
    return tc;
}

// Where a walk stopped on the template itself: the message's prefix and the position.
struct TemplateFault {
    const char* prefix;
    std::int64_t position;
};

void showFault(std::string_view prefix, std::int64_t position, std::string_view detail, std::string_view f) {
    std::string text = libraryTranslator().Translate(std::string(prefix), 0) + std::to_string(position) + "):\n";
    if (!detail.empty()) text += std::string(detail) + "\n";
    text += f;
    vb::MsgBox(text, kInformation);
}

void appendChoice(std::string& out, const Variant& value, std::string content) {
    const double index = vb::Int(conversion().xval(value));
    std::string chosen;
    for (double k = 0; k <= index && !content.empty(); ++k) chosen = Token2(content, "|");
    if (index >= 0) out += chosen;
}

std::string formatTemplate(std::string_view f, int count) {
    const std::vector<std::string_view> chars = splitCharacters(f);
    std::string out;
    bool caret = false;
    std::int64_t position = 0;
    try {
        for (std::size_t i = 0; i < chars.size(); ++i) {
            position = static_cast<std::int64_t>(i) + 1;
            if (position > kMaxPosition) vb::raise(vb::err::Overflow);
            const std::string_view c = chars[i];
            if (!caret) {
                if (c == "^") caret = true;
                else out += c;
                continue;
            }
            if (c == "^") {
                out += '^';
                caret = false;
                continue;
            }
            Variant value;
            if (c == "n") {
                value = Variant::from_utf8("\r");
            } else if (c.size() == 1 && c[0] >= '1' && c[0] <= '9') {
                if (c[0] - '0' > count) throw TemplateFault{"Argument doesn't exist in StdFmt (at char ", position};
                value = formatArguments()[static_cast<std::size_t>(c[0] - '1')];
            } else {
                throw TemplateFault{"Bad format string passed to StdFmt (at char ", position};
            }
            caret = false;
            if (i + 1 >= chars.size() || chars[i + 1] != "{") {
                if (!platform::com::is_missing(value))
                    out += libraryTranslator().Translate(vb::CStr(value), 0);
                continue;
            }
            std::size_t close = i + 2;
            while (close < chars.size() && chars[close] != "}") ++close;
            if (close >= chars.size()) throw TemplateFault{"Bad format string passed to StdFmt (at char ", position};
            std::string content;
            for (std::size_t k = i + 2; k < close; ++k) content += chars[k];
            if (content.find('|') == std::string::npos) out += conversion().XFormat(value, content, 1, 1);
            else appendChoice(out, value, std::move(content));
            i = close;
        }
    } catch (const TemplateFault& fault) {
        showFault(fault.prefix, fault.position, {}, f);
        return {};
    } catch (const vb::VbError& e) {
        showFault("Unexpected error in StdFmt (at char ", position, e.description(), f);
        return {};
    }
    return out;
}

}  // namespace

std::string StandardFormat::StdFmt(std::string_view f, std::span<const Variant> args) {
    auto& table = formatArguments();
    int count = 0;
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (k < args.size() && !platform::com::is_missing(args[k])) {
            table[k] = args[k];
            count = static_cast<int>(k) + 1;
        } else {
            table[k] = Variant::missing();
        }
    }
    return formatTemplate(f, count);
}

std::string StandardFormat::StdFmtArray(std::string_view f, std::span<const Variant> args) {
    if (args.size() > 9) vb::raise(vb::err::Subscript);
    auto& table = formatArguments();
    for (std::size_t k = 0; k < args.size(); ++k) table[k] = args[k];
    return formatTemplate(f, static_cast<int>(args.size()));
}

std::string StandardFormat::StdFmtArray(std::string_view f, platform::com::SAFEARRAY* args) {
    using namespace platform::com;
    if (!args) return StdFmtArray(f, std::span<const Variant>());
    if (SafeArrayGetDim(args) != 1) vb::raise(vb::err::Subscript);
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(args, 1, &lower);
    SafeArrayGetUBound(args, 1, &upper);
    if (static_cast<std::int64_t>(upper) - lower + 1 > 9) vb::raise(vb::err::Subscript);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(args, &vt);
    std::vector<Variant> values;
    for (LONG i = lower; i <= upper; ++i) {
        Variant v;
        if (vt == VT_VARIANT) {
            if (FAILED(SafeArrayGetElement(args, &i, &v))) vb::raise(vb::err::TypeMismatch);
        } else {
            vb::raise(vb::err::TypeMismatch);
        }
        values.push_back(std::move(v));
    }
    return StdFmtArray(f, values);
}

std::string StdFmtMsg(phrasebook::Translator& translator, std::string_view f, std::span<const Variant> args) {
    return StandardFormat().StdFmt(translator.Translate(std::string(f), 0), args);
}

}  // namespace stringlib
