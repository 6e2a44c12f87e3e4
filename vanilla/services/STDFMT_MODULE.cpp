#include "vanilla/services/STDFMT_MODULE.h"

#include <memory>

#include "lib/string/STDFMT_MODULE.h"
#include "phrasebook/TRANSLATOR.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace STDFMT_MODULE {
namespace {

// Made at the first call and kept for the life of the program.
std::unique_ptr<stringlib::StandardFormat> formatter;

}  // namespace

std::string StdFmtMsg(std::string_view f, std::span<const platform::com::Variant> args) {
    const std::shared_ptr<phrasebook::Translator> translator = TREVAST_MODULE::AppTranslator;
    std::string text(f);
    if (translator) text = translator->Translate(text, 0);
    if (!formatter) formatter = std::make_unique<stringlib::StandardFormat>();
    return formatter->StdFmt(text, args);
}

std::string StdFmtMsg(std::string_view f, std::initializer_list<platform::com::Variant> args) {
    return StdFmtMsg(f, std::span<const platform::com::Variant>(args.begin(), args.size()));
}

}  // namespace STDFMT_MODULE
