// The text members of the device context. Layout happens in device units along the
// baseline, in the frame turned by the font's escapement: each character advances by its
// rounded width plus the character extra and its share of the justification, so a text's
// extent is exactly the sum of what its characters advance, drawn or measured.
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include "platform/gdi/metafile_record.h"
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/printpage_qt.h"

namespace platform::gdi {

namespace {

// The same font file as the surface's outlines, at the font's em, for text drawn as text.
// The file is added to the GUI's font database so that the painter knows it by its file
// (a PDF embeds only such a face); the face the database then gives is checked against the
// file's own head table, so no other version of the family stands in. Invalid: draw outlines.
QRawFont rawFontOf(const FontInstance& font) {
    static std::mutex mutex;
    static auto* files = new std::map<std::string, QRawFont>;  // lives as long as the GUI
    if (font.filePath().empty()) return {};
    QRawFont raw;
    {
        const std::lock_guard lock(mutex);
        auto it = files->find(font.filePath());
        if (it == files->end()) {
            const QString path = QString::fromStdString(font.filePath());
            const QRawFont fromFile(path, 12, QFont::PreferNoHinting);
            QRawFont known;
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (fromFile.isValid() && !families.isEmpty()) {
                QFont f(families.front());
                f.setStyleName(fromFile.styleName());
                f.setPixelSize(12);
                f.setHintingPreference(QFont::PreferNoHinting);
                f.setStyleStrategy(QFont::NoFontMerging);
                known = QRawFont::fromFont(f);
                if (!known.isValid() || known.fontTable("head") != fromFile.fontTable("head")) known = QRawFont();
            }
            it = files->emplace(font.filePath(), known).first;
        }
        raw = it->second;
    }
    if (!raw.isValid()) return {};
    raw.setPixelSize(font.emHeight());
    return raw;
}

std::shared_ptr<const FontInstance> defaultFont() {
    static const std::shared_ptr<const FontInstance> font = [] {
        auto stock = std::dynamic_pointer_cast<FontObject>(makeStockFont(SYSTEM_FONT));
        if (stock) return stock->font();
        return std::make_shared<const FontInstance>(LogFont{});
    }();
    return font;
}

// The selected font made at the device context's scale: the object's own font in a
// one-to-one mapping, else one made with its sizes in device units.
std::shared_ptr<const FontInstance> deviceFont(const DeviceContext& dc) {
    const auto object = std::dynamic_pointer_cast<FontObject>(dc.state().font);
    const auto font = object ? object->font() : defaultFont();
    const double sx = std::fabs(dc.scaleX()), sy = std::fabs(dc.scaleY());
    if (sx == 1 && sy == 1) return font;
    LogFont lf = font->logFont();
    auto scaled = [](std::int32_t v, double s) {
        return static_cast<std::int32_t>(std::clamp(std::lround(v * s), -(1L << 30), 1L << 30));
    };
    // A non-zero size never rounds to the default one.
    const std::int32_t h = scaled(lf.lfHeight, sy);
    lf.lfHeight = h != 0 || lf.lfHeight == 0 ? h : (lf.lfHeight < 0 ? -1 : 1);
    lf.lfWidth = scaled(lf.lfWidth, sx);
    return std::make_shared<const FontInstance>(lf);
}

// Device units held where sums over a text stay in range, whatever spacing a caller asks.
int held(double v) {
    constexpr double limit = 1 << 26;
    return static_cast<int>(std::lround(std::clamp(v, -limit, limit)));
}

// Device advances of the characters: the dx array when given, else widths, character extra
// and the justification's share for each break character.
std::vector<int> advances(const DeviceContext& dc, const FontInstance& font, const std::u32string& text,
                          const int* dx) {
    std::vector<int> out(text.size());
    const double sx = std::fabs(dc.scaleX());
    if (dx) {
        for (std::size_t i = 0; i < text.size(); ++i) out[i] = held(dx[i] * sx);
        return out;
    }
    const DcState& s = dc.state();
    const int extra = held(s.charExtra * sx);
    const int breakExtra = held(s.breakExtra * sx);
    const int count = s.breakCount;
    const char32_t breakChar = font.metrics().tmBreakChar;
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int step = font.advance(text[i]) + extra;
        if (count > 0 && breakExtra != 0 && text[i] == breakChar) {
            // Each break gets an equal share; the first ones take the remainder.
            const int share = breakExtra / count, rest = breakExtra % count;
            step += share + (breaks < std::abs(rest) ? (rest > 0 ? 1 : -1) : 0);
            ++breaks;
        }
        out[i] = step;
    }
    return out;
}

long sum(const std::vector<int>& values) {
    long total = 0;
    for (int v : values) total += v;
    return total;
}

std::int32_t toLogical(double v, double scale) {
    return static_cast<std::int32_t>(std::lround(v / std::fabs(scale)));
}

// The character at byte i and the bytes it takes.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& taken) {
    const auto b = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) length = 2, c = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) length = 3, c = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) length = 4, c = b & 0x07, min = 0x10000;
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) ok = false;
        c = c << 6 | (cont & 0x3F);
    }
    ok = ok && c >= min && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    taken = ok ? static_cast<std::size_t>(length) : 1;
    return ok ? c : b;
}

}  // namespace

std::u32string decodeText(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0, taken = 0; i < text.size(); i += taken) out.push_back(decodeAt(text, i, taken));
    return out;
}

std::vector<int> DeviceContext::textPositions(std::string_view text) const {
    std::vector<int> out(text.size() + 1, 0);
    const auto font = deviceFont(*this);
    if (!font->valid()) return out;
    const std::u32string chars = decodeText(text);
    const std::vector<int> steps = advances(*this, *font, chars, nullptr);
    long along = 0;
    std::size_t i = 0;
    for (std::size_t k = 0, taken = 0; k < chars.size(); ++k, i += taken) {
        decodeAt(text, i, taken);
        const int x = toLogical(static_cast<double>(along), scaleX());
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(i + taken), x);
        along += steps[k];
    }
    out.back() = toLogical(static_cast<double>(along), scaleX());
    return out;
}

Colour DeviceContext::SetTextColor(Colour c) {
    const Colour old = state_.textColour;
    state_.textColour = c;
    return old;
}

Colour DeviceContext::GetTextColor() const { return state_.textColour; }

unsigned DeviceContext::SetTextAlign(unsigned align) {
    const unsigned old = state_.textAlign;
    state_.textAlign = align;
    return old;
}

unsigned DeviceContext::GetTextAlign() const { return state_.textAlign; }

int DeviceContext::SetTextCharacterExtra(int extra) {
    const int old = state_.charExtra;
    state_.charExtra = extra;
    return old;
}

bool DeviceContext::SetTextJustification(int breakExtra, int breakCount) {
    if (breakCount < 0) return false;
    state_.breakExtra = breakCount == 0 ? 0 : breakExtra;
    state_.breakCount = breakCount;
    return true;
}

bool DeviceContext::TextOut(int x, int y, std::string_view text) {
    return ExtTextOut(x, y, 0, nullptr, text, nullptr);
}

bool DeviceContext::ExtTextOut(int x, int y, unsigned options, const RectL* rect, std::string_view text,
                               const int* dx) {
    RecordScope rec(*this);
    if (rec) {
        const int n = dx ? static_cast<int>(decodeText(text).size()) : 0;
        std::vector<std::int32_t> v{x, y, static_cast<std::int32_t>(options), rect ? 1 : 0};
        const RectL r = rect ? *rect : RectL{};
        v.insert(v.end(), {r.left, r.top, r.right, r.bottom, n});
        if (dx) v.insert(v.end(), dx, dx + n);
        rec.call(MetaOp::ExtTextOut, std::move(v), 1, text);
    }
    const auto font = deviceFont(*this);
    if (!font->valid()) return false;
    const std::u32string chars = decodeText(text);
    const std::vector<int> steps = advances(*this, *font, chars, dx);
    const long extent = sum(steps);
    const TextMetric& tm = font->metrics();

    const unsigned align = state_.textAlign;
    const bool updateCp = (align & TA_UPDATECP) != 0;
    const PointL reference = toDevice(updateCp ? state_.currentPos : PointL{x, y});

    // The frame of the baseline: x along the text, y down towards the descent, turned
    // anticlockwise on the screen by the escapement.
    const double angle = font->logFont().lfEscapement / 10.0;
    QTransform frame;
    frame.translate(reference.x, reference.y);
    frame.rotate(-angle);
    const double radians = angle * std::numbers::pi / 180;
    const double ux = std::cos(radians), uy = -std::sin(radians);

    long start = 0;
    switch (align & TA_CENTER) {
    case TA_RIGHT: start = -extent; break;
    case TA_CENTER: start = -extent / 2; break;
    default: break;
    }
    int baseline = 0;
    switch (align & TA_BASELINE) {
    case TA_BOTTOM: baseline = -tm.tmDescent; break;
    case TA_BASELINE: break;
    default: baseline = tm.tmAscent; break;
    }

    // A printer's page takes the text as text, in the same faces at the same places, so that
    // it can be searched and copied.
    QPainter* page = print_ ? print_->pagePainter() : nullptr;
    if (print_ && !page) return true;
    std::optional<QPainter> own;
    if (!page) own.emplace(&qimage(surface()));
    QPainter& painter = page ? *page : *own;
    if (page) {
        painter.save();
        painter.resetTransform();
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    QRegion clip = qregion(deviceClip());
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const PointL a = toDevice({rect->left, rect->top}), b = toDevice({rect->right, rect->bottom});
        const QRect box = QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                                QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
        if (options & ETO_OPAQUE) {
            painter.setClipRegion(clip);
            painter.fillRect(box, QColor::fromRgb(deviceColour(state_.bkColour)));
        }
        if (options & ETO_CLIPPED) clip &= QRegion(box);
    }
    painter.setClipRegion(clip);
    painter.setTransform(frame);
    if (state_.bkMode == OPAQUE && extent != 0)
        painter.fillRect(QRectF(start, baseline - tm.tmAscent, extent, tm.tmHeight),
                         QColor::fromRgb(deviceColour(state_.bkColour)));

    // Only the glyphs that can reach the clip are outlined: the clip's box in the frame of
    // the baseline, against each character's cell widened by more than any glyph reaches
    // past it, so a text far longer than the surface costs its characters' advances and the
    // glyphs that show.
    const QRectF shown = frame.inverted().mapRect(QRectF(clip.boundingRect()));
    const double reach = 2.0 * (std::abs(tm.tmHeight) + std::abs(tm.tmMaxCharWidth)) + 2;
    const bool rowShows = !clip.isEmpty() && baseline - std::abs(tm.tmAscent) - reach <= shown.bottom() &&
                          baseline + std::abs(tm.tmDescent) + reach >= shown.top();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    long pen = start;
    bool asText = false;
    if (page && rowShows && !chars.empty()) {
        // Without the GUI's font support the outlines stand in.
        QRawFont raw = QGuiApplication::instance() ? rawFontOf(*font) : QRawFont();
        if (raw.isValid()) {
            asText = true;
            QList<quint32> glyphs;
            QList<QPointF> places;
            for (std::size_t i = 0; i < chars.size(); ++i) {
                const char32_t c = chars[i];
                const QString one = QString::fromUcs4(&c, 1);
                const QList<quint32> g = raw.glyphIndexesForString(one);
                glyphs << (g.isEmpty() ? 0u : g.front());
                places << QPointF(static_cast<double>(pen), baseline);
                pen += steps[i];
            }
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(places);
            painter.save();
            painter.setPen(QColor::fromRgb(deviceColour(state_.textColour)));
            if (font->horizontalScale() != 1) {
                // A stretched font: the run drawn in a frame widened about the reference point.
                painter.scale(font->horizontalScale(), 1);
                QList<QPointF> scaled;
                for (const QPointF& q : places) scaled << QPointF(q.x() / font->horizontalScale(), q.y());
                run.setPositions(scaled);
            }
            painter.drawGlyphRun(QPointF(0, 0), run);
            painter.restore();
            pen = start + extent;
        }
    }
    for (std::size_t i = 0; i < chars.size() && rowShows && !asText; ++i) {
        const double from = static_cast<double>(std::min<long>(pen, pen + steps[i]));
        const double to = static_cast<double>(std::max<long>(pen, pen + steps[i]));
        if (to + reach >= shown.left() && from - reach <= shown.right())
            font->addGlyph(path, chars[i], static_cast<double>(pen));
        pen += steps[i];
    }
    path.translate(0, baseline);
    auto bar = [&](double top, double thickness) {
        const double y = std::round(baseline + top);
        path.addRect(QRectF(start, y, extent, std::max(1.0, std::round(thickness))));
    };
    if (extent > 0 && font->logFont().lfUnderline) bar(font->underlineTop(), font->underlineThickness());
    if (extent > 0 && font->logFont().lfStrikeOut) bar(font->strikeoutTop(), font->strikeoutThickness());
    painter.fillPath(path, QColor::fromRgb(deviceColour(state_.textColour)));
    if (page) painter.restore();
    else painter.end();

    if (updateCp) {
        // Left-aligned text moves the position to its end, right-aligned text to its start;
        // centred text leaves it.
        double along = 0;
        if ((align & TA_CENTER) == TA_LEFT) along = static_cast<double>(extent);
        else if ((align & TA_CENTER) == TA_RIGHT) along = -static_cast<double>(extent);
        PointL end{static_cast<std::int32_t>(std::lround(reference.x + along * ux)),
                   static_cast<std::int32_t>(std::lround(reference.y + along * uy))};
        DPtoLP(&end, 1);
        state_.currentPos = end;
    }
    return true;
}

Size DeviceContext::GetTextExtentPoint(std::string_view text) const {
    const auto font = deviceFont(*this);
    if (!font->valid()) return {};
    const std::u32string chars = decodeText(text);
    return {toLogical(static_cast<double>(sum(advances(*this, *font, chars, nullptr))), scaleX()),
            toLogical(font->metrics().tmHeight, scaleY())};
}

bool DeviceContext::GetTextMetrics(TextMetric& out) const {
    const auto font = deviceFont(*this);
    if (!font->valid()) return false;
    out = font->metrics();
    const double sx = scaleX(), sy = scaleY();
    if (std::fabs(sx) != 1 || std::fabs(sy) != 1) {
        for (auto* v : {&out.tmHeight, &out.tmAscent, &out.tmDescent, &out.tmInternalLeading, &out.tmExternalLeading})
            *v = toLogical(*v, sy);
        for (auto* v : {&out.tmAveCharWidth, &out.tmMaxCharWidth, &out.tmOverhang}) *v = toLogical(*v, sx);
    }
    return true;
}

bool DeviceContext::GetCharWidth(unsigned first, unsigned last, int* widths) const {
    if (!widths || first > last || last > 0x10FFFF) return false;
    const auto font = deviceFont(*this);
    if (!font->valid()) return false;
    for (unsigned c = first; c <= last; ++c) widths[c - first] = toLogical(font->advance(c), scaleX());
    return true;
}

bool DeviceContext::GetCharABCWidths(unsigned first, unsigned last, ABC* widths) const {
    if (!widths || first > last || last > 0x10FFFF) return false;
    const auto font = deviceFont(*this);
    if (!font->valid()) return false;
    const double sx = scaleX();
    for (unsigned c = first; c <= last; ++c) {
        ABC abc = font->abcWidths(c);
        if (std::fabs(sx) != 1) {
            abc.abcA = toLogical(abc.abcA, sx);
            abc.abcB = static_cast<std::uint32_t>(toLogical(abc.abcB, sx));
            abc.abcC = toLogical(abc.abcC, sx);
        }
        widths[c - first] = abc;
    }
    return true;
}

}  // namespace platform::gdi
