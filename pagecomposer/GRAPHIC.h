// The graphic base class: what every graphic on a plot page shares (a name, a style, a
// notifier), the class ids, the notices graphics send, the virtual operations the template,
// the view, the tools, the file and the automation wrapper work through, and the list of
// graphics. Coordinates are paper millimetres, y upwards. Names are Windows-1252 text.
#pragma once

#include <cstdint>
#include <string>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/NOTIFY.h"
#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/PCLINK.h"

namespace pagecomposer {

// ---- class ids ----
inline constexpr std::int32_t cidGraphic = 0x20000;
inline constexpr std::int32_t cidRect = 0x30000;
inline constexpr std::int32_t cidText = 0x40000;
inline constexpr std::int32_t cidMetaText = 0x50000;
inline constexpr std::int32_t cidViewFrame = 0x60000;
inline constexpr std::int32_t cidPicture = 0x70000;
inline constexpr std::int32_t cidEllipse = 0x80000;
inline constexpr std::int32_t cidLine = 0x90000;
inline constexpr std::int32_t cidScalebar = 0xA0000;
inline constexpr std::int32_t cidNorthArrow = 0x100000;

// ---- notices sent through a graphic's notifier (the sender is the graphic) ----
inline constexpr std::int32_t ntFindGraphic = 1;
inline constexpr std::int32_t ntGeometryChanging = 0x20002;
inline constexpr std::int32_t ntGraphicChanged = 0x20003;
inline constexpr std::int32_t ntGraphicDeleting = 0x20004;
inline constexpr std::int32_t ntGraphicRenamed = 0x20005;

inline constexpr std::uint32_t kNoColour = 0xFF000000;

class clsGraphic;
class clsTool;
class clsPlotView;

// The argument of ntFindGraphic: a handler that knows a graphic of exactly this name stores
// it and sets the stop flag.
struct FindGraphicRequest {
    std::string name;
    clsGraphic* result = nullptr;
};

// The argument of ntGraphicRenamed.
struct GraphicRenamePair {
    const std::string* oldName;
    const std::string* newName;
};

// Seven 32-bit fields, stored as given.
struct GraphicStyle {
    std::uint32_t LineColour = 0;
    std::uint32_t TextColour = 0;
    std::uint32_t ForeColour = kNoColour;
    std::uint32_t BackColour = kNoColour;
    std::uint32_t ShadowColour = kNoColour;
    std::int32_t LineStyle = lsSolid;
    std::int32_t FillStyle = fsTransparent;

    bool operator==(const GraphicStyle&) const = default;
};

// The pen's thickness in tenths of a millimetre.
std::int32_t PenWidthTenths(const GraphicStyle& style);
bool HasShadow(const GraphicStyle& style);

class clsGraphic {
public:
    explicit clsGraphic(std::string name);

    // ---- non-virtual operations ----
    bool Notify(std::int32_t code, void* argument);
    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    // Sends ntGraphicRenamed even when the text is the same; no uniqueness test.
    void SetName(const std::string& text);
    const std::string& GetName() const { return m_strName; }
    GraphicStyle& GetStyle() { return m_Style; }
    const GraphicStyle& GetStyle() const { return m_Style; }
    // Sends ntGraphicChanged.
    void Changed();
    // The callback with which a graphic follows another's notifier (itself as the context).
    static NotifyCallback GetNotifyCallback();
    clsNotifier& GetNotifier() { return m_Notifier; }
    clsLiveToken& GetLiveToken() { return m_Live; }
    // Whether a template holds the graphic (set and cleared by the template).
    void SetHeld(bool held) { m_bHeld = held; }
    bool IsHeld() const { return m_bHeld; }

    // ---- virtual operations, in slot order ----
    virtual ~clsGraphic();
    virtual void NotifyDeleting();
    // A copy owned by the caller; the base reports the assertion and answers null.
    virtual clsGraphic* Clone() const;
    virtual clsGraphic& CopyFrom(const clsGraphic& other);
    virtual clsTool* CreateEditTool(clsPlotView* view);
    virtual std::int32_t ClassID() const = 0;
    virtual bool IsKindOf(std::int32_t cid) const;
    virtual void ApplyDefaults(const GraphicStyle& style);
    virtual void GetExtent(Rectangle* out) const = 0;
    virtual void GetDrawExtent(Rectangle* out) const;
    virtual void GetOrigin(clsDPoint* out) const;
    virtual bool IsClosed() const = 0;
    virtual void Close() {}
    virtual void Open() {}
    virtual bool Intersects(const Rectangle& probe) const;
    // -1 a miss, 1 the outline, 2 inside a filled figure.
    virtual std::int16_t HitTest(const Rectangle& probe) const = 0;
    virtual std::int16_t HandleCount() const = 0;
    virtual bool GetHandle(std::int16_t index, clsDPoint* out) const = 0;
    // The lowest handle index inside the probe (edges included), else -1.
    virtual std::int16_t HandleAt(const Rectangle& probe) const;
    virtual void BeginEdit(const clsDPoint* at) { (void)at; }
    virtual void EndEdit() {}
    virtual bool OnKeyDown(std::int32_t key) { (void)key; return false; }
    virtual bool OnChar(std::int32_t character) { (void)character; return false; }
    virtual void PasteClipboard(clsPlotView* view) { (void)view; }
    virtual void Draw(DrawContext& context) = 0;
    // Inverts a 7 by 7 device square on each handle; a second call restores the screen.
    virtual void DrawHandles(DrawContext& context);
    virtual void MoveHandle(std::int16_t index, const clsDPoint& to) = 0;
    virtual void MoveTo(const clsDPoint& point) = 0;
    virtual void MoveBy(const clsDPoint& delta);
    virtual void Transform(const clsTransform& transform) = 0;
    virtual void ApplyDefaultScale(std::int32_t scale) { (void)scale; }
    virtual void OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
        (void)code, (void)argument, (void)sender, (void)stop;
    }

protected:
    clsGraphic(const clsGraphic& other);
    clsGraphic& operator=(const clsGraphic&) = delete;

private:
    std::string m_strName;
    GraphicStyle m_Style;
    clsNotifier m_Notifier;
    clsLiveToken m_Live;
    bool m_bHeld = false;
};

// A list of graphic pointers (equal when they point to the same graphic). With owns-graphics
// set, destroying the list deletes every graphic in it.
class clsGraphicList : public clsList {
public:
    clsGraphicList();
    ~clsGraphicList() override;
    clsGraphicList(const clsGraphicList&) = delete;
    clsGraphicList& operator=(const clsGraphicList&) = delete;

    void SetOwnsGraphics(bool owns) { m_bOwnsGraphics = owns; }
    bool OwnsGraphics() const { return m_bOwnsGraphics; }

    clsGraphic* At(std::int32_t index) const;
    // -1 when the graphic is not in the list.
    std::int32_t IndexOf(const clsGraphic* graphic) const;
    bool Holds(const clsGraphic* graphic) const { return IndexOf(graphic) >= 0; }
    void Append(clsGraphic* graphic) { Add(&graphic); }
    void InsertAt(clsGraphic* graphic, std::int32_t index) { Insert(&graphic, index); }
    // Takes the graphic out; false when it was not there.
    bool Take(const clsGraphic* graphic);

    clsLiveToken& GetLiveToken() { return m_Live; }

private:
    bool m_bOwnsGraphics = false;
    clsLiveToken m_Live;
};

// The union of the extents in list order; the empty rectangle for an empty list.
Rectangle GetUnionExtent(const clsGraphicList& list);

}  // namespace pagecomposer
