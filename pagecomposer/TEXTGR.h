// The text frame: a rectangle with a text, a font description and an alignment, laid out
// in lines that fit the frame's width and drawn at the frame's angle; the box of every
// drawn line turns a paper point into a character position. Also the font description
// every graphic that draws text names its font with, the device fonts made from it and the
// process-wide cache of character widths that line breaking reads. Editing in place is in
// TEXTEDIT.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/RECTGR.h"
#include "platform/gdi/objects.h"

namespace pagecomposer {

// A text holds at most this many characters (indices are 16-bit).
inline constexpr std::int32_t kMaxTextLength = 32767;

// The parsed font description "face, size, style".
struct FontSpec {
    std::string name;
    double height = 0.0;  // millimetres
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

FontSpec ParseFontSpec(const std::string& description, const std::string& defaultName = "Times New Roman",
                       const std::string& defaultSize = "16", const std::string& defaultStyle = "");

// A device font for the description at the context's vertical scale; the binary angle is
// the escapement. The caller deletes it.
platform::gdi::Handle MakeFont(const std::string& description, const DrawContext& context, BinaryAngle angle);
// The cell height MakeFont gives: at least one device unit.
std::int32_t FontCellHeight(const std::string& description, const DrawContext& context);

// A laid-out line: its start and length in the text and, once drawn, its box in paper
// (begin top, end top, end bottom, begin bottom: the lower edge runs from where the line's
// text begins to where it ends).
struct TextLine {
    std::int32_t start = 0;
    std::int32_t length = 0;
    clsDPoint box[4];
    bool boxed = false;
};

// Widths of a font 100 units high, measured once a face, bold and italic.
struct TextMetricsEntry {
    std::string name;
    bool bold = false;
    bool italic = false;
    std::int32_t height = 100;
    std::int32_t aveCharWidth = 0;
    std::int32_t maxCharWidth = 0;
    std::int32_t widths[256] = {};
};

class clsTextMetricsCache {
public:
    static clsTextMetricsCache& Instance();

    const TextMetricsEntry& GetFontMetrics(const std::string& description);
    // Empties the list and fills it with the lines of the text in a width of millimetres.
    void WrapText(const std::string& description, double width, const std::string& text, std::vector<TextLine>* lines);
    std::size_t Size() const { return m_Entries.size(); }

private:
    clsTextMetricsCache() = default;
    // Face name without the case of its ASCII letters, then bold, then italic.
    struct KeyLess {
        bool operator()(const std::tuple<std::string, bool, bool>& a,
                        const std::tuple<std::string, bool, bool>& b) const;
    };
    std::map<std::tuple<std::string, bool, bool>, TextMetricsEntry, KeyLess> m_Entries;
};

class clsTextGraphic : public clsRectGraphic {
public:
    explicit clsTextGraphic(std::string name = "Text");
    clsTextGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidText; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidText || clsRectGraphic::IsKindOf(cid); }
    // The rectangle's; a miss whose probe centre lies on a drawn line is 2.
    std::int16_t HitTest(const Rectangle& probe) const override;
    void Draw(DrawContext& context) override;
    void MoveHandle(std::int16_t index, const clsDPoint& to) override;
    void MoveTo(const clsDPoint& point) override;
    void Transform(const clsTransform& transform) override;

    void BeginEdit(const clsDPoint* at) override;
    void EndEdit() override;
    bool OnKeyDown(std::int32_t key) override;
    bool OnChar(std::int32_t character) override;
    void PasteClipboard(clsPlotView* view) override;

    using clsRectGraphic::CopyFrom;
    // Text, font and alignment, not editing, stale; then the rectangle's.
    clsTextGraphic& CopyFrom(const clsTextGraphic& other);
    // No notice (the caller repaints). A text longer than kMaxTextLength is cut there.
    virtual void SetText(const std::string& text);
    virtual bool IsMetaText() const { return false; }
    virtual std::string GetShownText() const { return std::string(); }

    const std::string& GetText() const { return m_strText; }
    void SetFontSpec(const std::string& font);
    const std::string& GetFontSpec() const { return m_strFontSpec; }
    void SetTextAlign(std::int32_t align);
    std::int32_t GetTextAlign() const { return m_nAlign; }
    // The character index at a paper point through the drawn lines' boxes; -1 off them.
    std::int32_t CharIndexAt(const clsDPoint& point) const;

    // ---- editing ----
    std::int32_t GetCaret() const { return m_nCaret; }
    bool IsEditing() const { return m_nCaret >= 0; }
    void SetCaret(std::int32_t caret);
    void InsertChar(char c);
    void DeleteCaretChar();
    // The caret line in paper from the last draw; false when no drawn line held the caret.
    bool GetCaretLine(clsDPoint* top, clsDPoint* bottom) const;
    void DrawEditState(DrawContext& context);

    const std::vector<TextLine>& GetLines() const { return m_Lines; }
    bool IsLayoutStale() const { return m_bStale; }

protected:
    void MarkStale() { m_bStale = true; }

private:
    void DrawLines(DrawContext& context, const std::string& shown, bool highlight);

    std::string m_strText;
    std::string m_strFontSpec;  // empty: the defaults
    std::int32_t m_nAlign = taCentre;
    clsDPoint m_CaretTop;
    clsDPoint m_CaretBottom;
    bool m_bCaretPlaced = false;
    std::vector<TextLine> m_Lines;
    bool m_bStale = true;
    std::int32_t m_nCaret = -1;
};

// 8-bit text (Windows-1252) as the device context takes it.
std::string DeviceText(const std::string& text);

}  // namespace pagecomposer
