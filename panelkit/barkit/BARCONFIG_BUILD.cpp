// The two builders: a bar's entries, image sets and sizes from its "Toolbar." section, every
// call made on the bar by member name.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "panelkit/barkit/BARCONFIG.h"
#include "panelkit/barkit/BARCONFIG_internal.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace barkit {

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
using detail::text;
using com::Variant;
using stringlib::Token2;

namespace {

constexpr std::string_view kFunctions = "Functions";
// The sum of two message-box styles, OK/Cancel (1) and the exclamation icon (48). The setup
// reports use report()'s default of 1, which has the buttons without the icon.
constexpr std::int16_t kOkCancelExclamation = 49;

Variant str(std::string_view s) { return Variant::from_utf8(s); }

// A lenient number (Val's reading) rounded as CInt rounds; past 16 bits 6.
std::int16_t roundedVal(std::string_view s) { return vb::CInt(Variant(vb::Val(s))); }

// The two platform errors carry their text in description(), so they are tried first; any other
// exception falls back to what().
std::string describe(const std::exception& e) {
    if (const auto* v = dynamic_cast<const vb::VbError*>(&e)) return v->description();
    if (const auto* c = dynamic_cast<const com::ComError*>(&e)) return c->description();
    return e.what();
}

// A BMP file as a picture that owns its bitmap: 53 when there is no such file, 481 when it
// is no bitmap we can read.
Variant loadPicture(const std::string& path) {
    const auto file = platform::sys::findPath(platform::sys::fromText(path));
    // With an error code passed in, a path that cannot be examined gives false instead of
    // throwing, so it ends as error 53 too.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw vb::VbError(vb::err::FileNotFound, "barkit", "File not found");
    gdi::Dib dib;
    std::string error;
    if (!gdi::readBmpFile(file, dib, &error)) throw vb::VbError(481, "barkit", "Invalid picture");
    const auto bitmap = gdi::CreateDIBitmap(dib, false);
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    com::IDispatch* picture = nullptr;
    // The third argument, 1, gives the bitmap to the picture, which frees it when it is itself
    // released. That holds only on success, so the failure branch must delete a bitmap that was
    // created.
    if (!bitmap || FAILED(com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1,
                                                        reinterpret_cast<void**>(&picture)))) {
        if (bitmap) gdi::DeleteObject(bitmap);
        throw vb::VbError(481, "barkit", "Invalid picture");
    }
    return Variant::adopt(picture);
}

// One build of one bar.
class Builder {
public:
    Builder(com::IDispatch* bar, std::string barName, const BuildContext& context, bool fromProperties)
        : bar_(bar), context_(context), fromProperties_(fromProperties),
          section_("Toolbar." + std::move(barName)) {}

    // Order matters: the image size and bar height are set before any set or entry is added, and
    // the property's sets are loaded before the entries, so that image() finds them in sets_ and
    // does not add them again.
    void run() {
        // Any text other than "0" switches the reports of missing buttons on.
        reportMissing_ = read("Debug", "ReportMissing", "0") != "0";
        const auto buttonCount = count("ButtonCount", "0");
        buttonSize_ = count("ButtonSize", "16");
        // An image never exceeds its button: with ButtonSize 16 and BitmapWidth 24 the width sent
        // to the bar is 16.
        const auto width = std::min(count("BitmapWidth", "16"), buttonSize_);
        const auto height = std::min(count("BitmapHeight", "16"), buttonSize_);
        bar_.call("SetImageSize", {Variant(width), Variant(height)});
        bar_.call("SetBarHeight", {Variant(buttonSize_)});
        if (fromProperties_) loadIconSets();
        // Entries are numbered from 0, so a ButtonCount of 3 reads Button0, Button1 and Button2; a
        // count of zero or less adds none.
        for (std::int32_t i = 0; i < buttonCount; ++i) entry(i);
    }

private:
    std::string read(std::string_view section, std::string_view key, std::string_view def) const {
        return GetConfigValue(context_.configFile, section, key, def);
    }
    std::int16_t count(std::string_view key, std::string_view def) const {
        return GetConfigCount(context_.configFile, section_, key, def);
    }
    // The span only views the caller's argument list, which lives until the calling statement
    // ends; that is enough for a call that finishes here.
    void report(std::string_view templ, std::initializer_list<Variant> args, std::int16_t style = 1) const {
        HostMessage(context_.application, templ, std::span<const Variant>(args.begin(), args.size()), style);
    }
    // Tips are translated only in a build from properties that was given a translator; a direct
    // build passes them on as written.
    std::string tip(const std::string& t) const {
        return fromProperties_ && context_.translator ? context_.translator->Translate(t, 0) : t;
    }
    bool added(std::int16_t set) const { return std::ranges::find(sets_, set) != sets_.end(); }

    // The sets of the bar's IconSets property, at the toolbar's own image size. A part that
    // is no number, a set met before and a bitmap that cannot be loaded are passed over.
    void loadIconSets() {
        // The bar's Tag holds its properties as text. "1/abc/3" in IconSets loads sets 1 and 3,
        // and a Tag without IconSets loads nothing.
        const auto tag = vb::CStr(bar_.get("Tag"));
        std::string parts = GetBarProperty(tag, "IconSets").value_or("");
        while (!parts.empty()) {
            const auto part = Token2(parts, "/");
            if (!vb::IsNumeric(str(part))) continue;
            try {
                // Inside the try because a numeric part can still be past 16 bits; the error
                // raised then skips that part only.
                const auto n = vb::CInt(str(part));
                if (added(n)) continue;
                std::string definition = read(kFunctions, "IconSet" + std::to_string(n), "");
                const auto file = Token2(definition, ",");
                bar_.call("AddImageSet", {loadPicture(context_.bitmapsDir + file), str(std::to_string(n))});
                // Recorded only after the bar has taken the set. One that failed here stays
                // unrecorded, so the first entry that names it tries again through image(), and
                // that time a failure is reported.
                sets_.push_back(n);
            } catch (const std::exception&) {
            }
        }
    }

    // The button's value is a name, and the definition is found under that name in the "Functions"
    // section. The definition is then eaten from the left, each Token2 call removing what it
    // returns, so the order of the calls is the order of the fields.
    void entry(std::int32_t i) {
        const auto name = read(section_, "Button" + std::to_string(i), "");
        if (name.empty()) {
            if (reportMissing_) report("Toolbar setup error - Missing button: Button^1.", {Variant(i)});
            return;
        }
        // Names with a leading "!" are layout markers and are handled before the lookup, so they
        // need no line in "Functions".
        if (name.starts_with("!")) {
            marker(name);
            return;
        }
        std::string rest = read(kFunctions, name, "");
        // The build goes on after this report: an empty definition yields a kind that matches no
        // branch, and nothing is added.
        if (rest.empty()) report("Toolbar setup error - missing^nfunction: ^1.", {str(name)});
        const auto kind = Token2(rest, ",");
        if (kind == "PUSH") {
            // For "PUSH,3/5/Cut,Cut it|x~400~50" the image field is "3/5/Cut", giving key "3.5"
            // and caption "Cut". The tip is "Cut it", "x" is dropped by the bare Token2 call, and
            // the delays are 400 and 50.
            auto [key, caption] = image(Token2(rest, ","), name);
            const auto t = Token2(rest, "|");
            Token2(rest, "~");
            const auto initial = delay(Token2(rest, "~"));
            const auto repeat = delay(rest);
            bar_.call("AddPushButton", {str(name), str(key), str(caption), str(tip(t)), Variant(initial),
                                        Variant(repeat), Variant(buttonSize_), Variant(buttonSize_)});
        } else if (kind == "MENUITEM" && fromProperties_) {
            // Taken only in a build from properties; in a direct build a MENUITEM entry adds
            // nothing.
            auto [key, caption] = image(Token2(rest, ","), name);
            const auto t = Token2(rest, "|");
            bar_.call("AddMenuItem", {str(name), str(key), str(caption), str(tip(t))});
        } else if (kind == "TOGGLE") {
            auto [key, caption] = image(Token2(rest, ","), name);
            const auto t = tipField(rest);
            bar_.call("AddToggleButton", {str(name), str(key), str(caption), str(tip(t)), Variant(buttonSize_),
                                          Variant(buttonSize_)});
        } else if (kind == "DIP" || kind == "BUMP") {
            image(Token2(rest, "/"), name);  // loads the set; a panel shows no image
            // The image field of a panel ends at "/", not at a comma, so it is a set number alone.
            // "DIP,3/!120,Ready" loads set 3, then leaves "!120", which becomes sizing "120" with
            // maxWidth true.
            std::string sizing = Token2(rest, ",");
            const bool maxWidth = sizing.starts_with("!");
            if (maxWidth) sizing.erase(0, 1);
            const auto t = tipField(rest);
            bar_.call("AddPanel", {str(name), str(sizing), Variant(maxWidth), str(tip(t))});
        } else if (kind == "COMBO") {
            const auto sizing = Token2(rest, ",");
            const auto t = Token2(rest, "|");
            bar_.call("AddCombo", {str(name), str(sizing), str(tip(t))});
        } else if (kind == "SPIN") {
            std::string values = Token2(rest, ",");
            // An empty field keeps the value of the previous SPIN entry, or 0 at the first. After
            // 0/100/1/0/0, the text "5//2" gives 5, 100, 2, 0, 0. The values must therefore
            // outlive the single entry.
            for (auto& v : spin_) {
                const auto field = Token2(values, "/");
                if (!field.empty()) v = static_cast<float>(vb::Val(field));
            }
            const auto t = tipField(rest);
            bar_.call("AddSpin", {str(name), Variant(spin_[0]), Variant(spin_[1]), Variant(spin_[2]),
                                  Variant(spin_[3]), Variant(spin_[4]), str(tip(t))});
        } else if (kind == "MENU") {
            menu(name, rest);
        }
    }

    // The direct builder takes the whole rest as the tip.
    std::string tipField(std::string& rest) const { return fromProperties_ ? Token2(rest, "|") : rest; }

    // Text that is no number, an empty field included, counts as no delay.
    static std::int16_t delay(const std::string& field) {
        return vb::IsNumeric(str(field)) ? vb::CInt(str(field)) : std::int16_t{0};
    }

    void marker(const std::string& name) {
        // The three gap names have the same effect here. "!MXSTART" and "!MXEND" are accepted
        // without a call, and any other marker is reported.
        if (name == "!GAP" || name == "!SOFTBREAK" || name == "!BREAK")
            bar_.call("AddGap");
        else if (name == "!SEPARATOR")
            bar_.call("AddSeparator");
        else if (name != "!MXSTART" && name != "!MXEND")
            report("Toolbar setup error - unknown^nfunction: ^1.", {str(name)});
    }

    // A bar that offers no menus (ours do not) gets the entry reported, and the build goes
    // on, so that one such entry costs neither the rest of the bar nor the later bars.
    void menu(const std::string& name, const std::string& rest) {
        try {
            // The direct form also hands over the rest of the definition, unparsed.
            if (fromProperties_)
                bar_.call("AddMenu", {str(name)});
            else
                bar_.call("AddMenu", {str(name), str(rest)});
        } catch (const std::exception&) {
            report("Toolbar setup error - unknown^nfunction: ^1.", {str(name)});
        }
    }

    // A failure while an image field is resolved is reported with the field being handled,
    // and the resolution goes on.
    template <class Step>
    bool attempt(const std::string& field, Step step) {
        try {
            step();
            return true;
        } catch (const std::exception& e) {
            // The exception ends here; the caller learns of it only through the false result and
            // carries on with its own fallback.
            report("^1^nwhile processing: ^2", {str(describe(e)), str(field)}, kOkCancelExclamation);
            return false;
        }
    }

    // The image key and the caption of an image field "set/index/caption".
    std::pair<std::string, std::string> image(std::string field, const std::string& command) {
        // "3/5/Cut" gives key "3.5" and caption "Cut". An empty set part gives "-1.-1", and all
        // that follows the first slash is the caption, so "/Cut" needs no index.
        const auto setPart = Token2(field, "/");
        if (setPart.empty()) return {"-1.-1", field};
        std::int16_t n = 0;
        // A set number past 16 bits names no set: the entry goes without an image.
        if (!attempt(setPart, [&] { n = roundedVal(setPart); })) {
            // Drops the index part so that it does not end up in the caption: "99999/5/Cut" is
            // reported and still yields "Cut".
            Token2(field, "/");
            return {"-1.-1", field};
        }
        std::string definition = read(kFunctions, "IconSet" + std::to_string(n), "");
        if (definition.starts_with("!")) {
            // Inline sets are not entered in sets_, so each entry that names one has its own made.
            // The set's name comes from the bar instead of from n, and the entry uses image 0 of
            // it.
            const auto name = inlineSet(definition, command);
            Token2(field, "/");
            return {name + ".0", field};
        }
        if (!added(n)) {
            // Reported once a build: the set counts as added whatever became of it.
            sets_.push_back(n);
            // A definition reads "file,width,height". A missing width counts as 16 and a missing
            // height as 15; unlike in loadIconSets(), the set's own size is passed to the bar.
            const auto file = Token2(definition, ",");
            const auto w = Token2(definition, ",");
            const auto h = definition;
            attempt(file, [&] {
                bar_.call("AddImageSet", {loadPicture(context_.bitmapsDir + file), str(std::to_string(n)), str(""),
                                          Variant(w.empty() ? 16 : roundedVal(w)),
                                          Variant(h.empty() ? 15 : roundedVal(h))});
            });
        }
        // An empty index part, or one past 16 bits, leaves -1: "3//Cut" gives "3.-1" with caption
        // "Cut".
        const auto indexPart = Token2(field, "/");
        std::int16_t index = -1;
        if (!indexPart.empty() && !attempt(indexPart, [&] { index = roundedVal(indexPart); })) index = -1;
        return {std::to_string(n) + "." + std::to_string(index), field};
    }

    // An inline set made for one entry; its name is the one the bar gave it.
    std::string inlineSet(std::string definition, const std::string& command) {
        const auto kind = Token2(definition, ",");
        // The kind serves only as the text shown if this step fails; what is made depends on the
        // command.
        attempt(kind, [&] {
            auto size = [&](std::string_view key) {
                const auto v = str(read(section_, key, "16"));
                return vb::IsNumeric(v) ? vb::CInt(v) : std::int16_t{16};
            };
            const auto buttonSize = size("ButtonSize");
            const auto height = std::min(size("BitmapHeight"), buttonSize);
            const auto width = std::min(size("BitmapWidth"), buttonSize);
            constexpr std::string_view kCreate = "Create Symbol:";
            if (command.starts_with(kCreate)) {
                auto shape = command.substr(kCreate.size());
                // The shape name ends at the first double backslash; without one the whole
                // remainder is taken.
                shape = shape.substr(0, shape.find("\\\\"));
                const auto view = context_.mainView ? com::Late(context_.mainView)
                                                    : com::Late(application().get("MainView"));
                // The view is told size and shape before ShapePicture is read from the map control
                // below. Both objects come from the context if set there, otherwise from the
                // application.
                view.call("SetShapePictureInfo", {Variant(std::int32_t{width}), Variant(std::int32_t{height}),
                                                  Variant(std::int32_t{0}), Variant(std::int32_t{0xFF00FF}),
                                                  str(shape), Variant(std::int32_t{1})});
                const auto control = context_.mapControl ? com::Late(context_.mapControl)
                                                         : com::Late(application().get("tvxView"));
                bar_.call("AddImageSet", {control.get("ShapePicture"), str(""), str("Symbols"), Variant(width),
                                          Variant(height)});
            } else if (command == "EditSymbolPalette") {
                bar_.call("AddImageSet", {application().get("GetBitmap")});
            }
        });
        // Read outside the attempt, so a reported failure still returns what the property holds.
        // It must be read before another set is added.
        return vb::CStr(bar_.get("IconSetIndex"));
    }

    com::Late application() const { return com::Late(context_.application); }

    com::Late bar_;
    // Held by reference, so the context must outlive the builder; both functions below use the
    // builder within a single statement.
    const BuildContext& context_;
    const bool fromProperties_;
    const std::string section_;
    bool reportMissing_ = false;
    std::int16_t buttonSize_ = 16;
    std::vector<std::int16_t> sets_;  // the sets added during this build
    std::array<float, 5> spin_{};     // the last SPIN values of this build
};

}  // namespace

// The bar names its own section: a Name of "Main" in its Tag leads to "Toolbar.Main".
void BuildBarFromProperties(com::IDispatch* bar, const BuildContext& context) {
    const auto tag = vb::CStr(com::Late(bar).get("Tag"));
    Builder(bar, GetBarProperty(tag, "Name").value_or(""), context, true).run();
}

// The caller names the section here, and the Tag is not read, so an IconSets property has no
// effect and sets are loaded as entries first name them.
void BuildBarDirect(com::IDispatch* bar, std::string_view barName, const BuildContext& context) {
    Builder(bar, text(barName), context, false).run();
}

}  // namespace barkit
