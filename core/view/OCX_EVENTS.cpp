// The map control's events: the dispatch source interface, one fire operation per event,
// and the translation of the document's and the view's notifications into events (with the
// accumulation of feature notifications round an edit of several features).
#include <algorithm>
#include <cstring>

#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOI.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/RENDERER.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "platform/com/bstr.h"
#include "platform/dao/faces.h"

namespace com = platform::com;

// ---- the event interface ----

namespace {

using com::FuncDesc;
using com::ParamDesc;
// Passing an argument by reference gives the handler a cell it can write to. What it leaves there
// reaches the caller of the Fire operation, unless the cell is a local of that operation.
constexpr unsigned REF = com::PARAM_BYREF;
constexpr com::WORD METHOD = com::INVOKE_FUNC;

// Each of these tables has to agree in order and type with the EventArgs chain in its Fire
// operation: here two VT_I2 and two VT_R4, matching i2, i2, r4, r4 in FireMouse. A change on one
// side needs the same change on the other.
constexpr ParamDesc kMouse[] = {
    {"Button", com::VT_I2, REF}, {"Shift", com::VT_I2, REF}, {"X", com::VT_R4, REF}, {"Y", com::VT_R4, REF}};
constexpr ParamDesc kKey[] = {{"KeyCode", com::VT_I2, REF}, {"Shift", com::VT_I2, REF}};
constexpr ParamDesc kKeyPress[] = {{"KeyAscii", com::VT_I2, REF}};
constexpr ParamDesc kProgress[] = {{"Percent", com::VT_I2, REF}};
// Arguments whose names begin with lp are declared VT_I4 because they carry the number under which
// an object is lent to the event, not an address. A handler gets 0 when there is no object.
constexpr ParamDesc kNewUndo[] = {{"Code", com::VT_I4, REF}, {"lpUndoManager", com::VT_I4, REF}};
constexpr ParamDesc kQuery[] = {{"QueryInfo", com::VT_BSTR, REF}, {"QueryResult", com::VT_I4, REF}};
constexpr ParamDesc kDropFile[] = {{"FileName", com::VT_BSTR, REF}};
constexpr ParamDesc kUpdateFeature[] = {{"UpdateInfo", com::VT_I4, REF},
                                        {"lpFeature", com::VT_I4, REF},
                                        {"lpParent", com::VT_I4, REF},
                                        {"PointIndex", com::VT_I4, REF}};
constexpr ParamDesc kUpdateArea[] = {
    {"UpdateInfo", com::VT_I4, REF}, {"AreaName", com::VT_BSTR, REF}, {"AreaID", com::VT_I4, REF}};
constexpr ParamDesc kAttrDef[] = {{"AttName", com::VT_BSTR, REF},
                                  {"AttFields", com::VT_BSTR, REF},
                                  {"AttKey", com::VT_BSTR, REF},
                                  {"AttShared", com::VT_I2, REF}};
constexpr ParamDesc kAttrRecord[] = {
    {"AttName", com::VT_BSTR, REF}, {"Fields", com::VT_BSTR, REF}, {"featureID", com::VT_I4, REF}};
constexpr ParamDesc kAttrRecordRead[] = {
    {"AttName", com::VT_BSTR, REF}, {"lpFieldsList", com::VT_I4, REF}, {"featureID", com::VT_I4, REF}};
constexpr ParamDesc kGetAttrRec[] = {{"AttName", com::VT_BSTR, REF},
                                     {"lpFields", com::VT_I4, REF},
                                     {"lpValues", com::VT_I4, REF},
                                     {"featureID", com::VT_I4, REF}};
// RecSet travels as a real dispatch pointer and not as a lent number, since here the host hands an
// object in and its reference passes to the caller.
constexpr ParamDesc kGetRecordset[] = {{"TableRef", com::VT_VARIANT, REF}, {"RecSet", com::VT_DISPATCH, REF}};
constexpr ParamDesc kRefreshProp[] = {
    {"PropertySet", com::VT_I4, REF}, {"Sequence", com::VT_I2, REF}, {"lpFeatureList", com::VT_I4, REF}};
constexpr ParamDesc kGesture[] = {
    {"GestureCode", com::VT_I2, REF}, {"X", com::VT_I2, REF}, {"Y", com::VT_I2, REF}};
constexpr ParamDesc kScribble[] = {{"Ink", com::VT_I4, REF}};
constexpr ParamDesc kUndo[] = {{"Tag", com::VT_I4, REF}, {"UndoInfo", com::VT_BSTR, REF}};
constexpr ParamDesc kTap[] = {
    {"Count", com::VT_I2, REF}, {"Hold", com::VT_BOOL, REF}, {"X", com::VT_I2, REF}, {"Y", com::VT_I2, REF}};
constexpr ParamDesc kTolerance[] = {{"CheckID", com::VT_I4, REF},
                                    {"Measured", com::VT_R8, REF},
                                    {"MapDistance", com::VT_R8, REF},
                                    {"OK", com::VT_BOOL, REF},
                                    {"Accept", com::VT_BOOL, REF}};
constexpr ParamDesc kValidation[] = {{"Operation", com::VT_I4, REF}, {"lpFeatureList", com::VT_I4, REF}};
constexpr ParamDesc kAssign[] = {
    {"lpAreasList", com::VT_I4, REF}, {"lpFeature", com::VT_I4, REF}, {"lpParent", com::VT_I4, REF}};
constexpr ParamDesc kProtection[] = {{"Code", com::VT_I4, REF}, {"lpFeature", com::VT_I4, REF}};
// Shared by the three events that report a run of points: added, deleted and moved.
constexpr ParamDesc kPoints[] = {
    {"lpFeature", com::VT_I4, REF}, {"FirstIndex", com::VT_I4, REF}, {"Count", com::VT_I4, REF}};
constexpr ParamDesc kCycled[] = {{"lpFeature", com::VT_I4, REF}, {"Shift", com::VT_I4, REF}};
constexpr ParamDesc kFeature[] = {{"lpFeature", com::VT_I4, REF}};
constexpr ParamDesc kNewCount[] = {{"NewCount", com::VT_I4, REF}};
constexpr ParamDesc kRenumber[] = {
    {"lpFeature", com::VT_I4, REF}, {"OldAreaID", com::VT_I4, REF}, {"OldFeatureID", com::VT_I4, REF}};
constexpr ParamDesc kAddedFrom[] = {{"lpFeature", com::VT_I4, REF},
                                    {"Index", com::VT_I4, REF},
                                    {"Count", com::VT_I4, REF},
                                    {"lpParent", com::VT_I4, REF},
                                    {"FromIndex", com::VT_I4, REF}};
constexpr ParamDesc kMarkup[] = {
    {"lpFeatureList", com::VT_I4, REF}, {"lpPointList", com::VT_I4, REF}, {"Event", com::VT_I4, REF}};
constexpr ParamDesc kOpc[] = {{"opc", com::VT_I4, REF}};
constexpr ParamDesc kClosed[] = {{"lpFeature", com::VT_I4, REF}, {"Closed", com::VT_BOOL, REF}};
constexpr ParamDesc kZoomed[] = {{"oldZoom", com::VT_R8, REF}, {"newZoom", com::VT_R8, REF}};
// The two rectangles are passed as dispatch objects, so this event needs no lent numbers;
// FirePanned makes and releases them itself.
constexpr ParamDesc kPanned[] = {
    {"oldRect", com::VT_DISPATCH, REF}, {"newRect", com::VT_DISPATCH, REF}, {"final", com::VT_BOOL, REF}};
// OperationType alone goes by value.
constexpr ParamDesc kBoolean[] = {
    {"lpFeature", com::VT_I4, REF}, {"OperationType", com::VT_I4}, {"lpMinorFragments", com::VT_I4, REF}};

// Hosts bind to these identifiers.
constexpr FuncDesc kEventFuncs[] = {
    {"MouseDown", 1, METHOD, kMouse},
    {"MouseMove", 2, METHOD, kMouse},
    {"MouseUp", 3, METHOD, kMouse},
    {"KeyDown", 4, METHOD, kKey},
    {"KeyPress", 5, METHOD, kKeyPress},
    {"KeyUp", 6, METHOD, kKey},
    {"Progress", 7, METHOD, kProgress},
    {"NewUndo", 8, METHOD, kNewUndo},
    {"Query", 9, METHOD, kQuery},
    {"DropFile", 10, METHOD, kDropFile},
    {"UpdateFeature", 11, METHOD, kUpdateFeature},
    {"UpdateArea", 12, METHOD, kUpdateArea},
    {"AttrDef", 13, METHOD, kAttrDef},
    {"AttrRecord", 14, METHOD, kAttrRecord},
    {"AttrRecordRead", 15, METHOD, kAttrRecordRead},
    {"GetAttrRec", 16, METHOD, kGetAttrRec},
    {"GetRecordset", 17, METHOD, kGetRecordset},
    {"RefreshProp", 18, METHOD, kRefreshProp},
    {"Gesture", 19, METHOD, kGesture},
    {"Scribble", 20, METHOD, kScribble},
    {"Undo", 21, METHOD, kUndo},
    {"Tap", 22, METHOD, kTap},
    {"ToleranceCheck", 23, METHOD, kTolerance},
    {"Validation", 24, METHOD, kValidation},
    {"AssignFeature", 25, METHOD, kAssign},
    {"ProtectionViolation", 26, METHOD, kProtection},
    {"FeaturePointsAdded", 27, METHOD, kPoints},
    {"FeaturePointsDeleted", 28, METHOD, kPoints},
    {"FeaturePointsMoved", 29, METHOD, kPoints},
    {"FeaturePointsCycled", 30, METHOD, kCycled},
    {"FeaturePointsReversed", 31, METHOD, kFeature},
    {"TapStackChanged", 32, METHOD, kNewCount},
    {"SelectionChanged", 33, METHOD, kNewCount},
    {"RenumberFeature", 34, METHOD, kRenumber},
    {"FeaturePointsAddedFrom", 35, METHOD, kAddedFrom},
    {"Markup", 36, METHOD, kMarkup},
    {"OperationStart", 37, METHOD, kOpc},
    {"OperationEnd", 38, METHOD, kOpc},
    {"FeatureClosedFlagChanged", 39, METHOD, kClosed},
    {"FeatureTransformed", 40, METHOD, kFeature},
    {"Zoomed", 41, METHOD, kZoomed},
    {"Panned", 42, METHOD, kPanned},
    {"PolygonBooleanOperation", 43, METHOD, kBoolean},
};
// This checks only how many entries there are. That each entry's number equals its EV_ constant,
// and that it names the right parameter table, has to be kept by hand.
static_assert(std::size(kEventFuncs) == 43);

// The interface is declared dispatch only: hosts receive the events through Invoke with the
// numbers above, so there is no vtable order to keep.
const com::InterfaceDesc kEventsInterface{"_OrbelViewEvents", DIID__OrbelViewEvents, com::InterfaceKind::DispatchOnly,
                                          kEventFuncs};

// The values count up by one from EV_MOUSEDOWN = 1 and must follow the order of kEventFuncs, so
// that EV_QUERY is 9, EV_TAP 22 and EV_POLYGONBOOLEAN 43. A name inserted in the middle would
// shift every later event onto a wrong number.
enum : com::DISPID {
    EV_MOUSEDOWN = 1, EV_MOUSEMOVE, EV_MOUSEUP, EV_KEYDOWN, EV_KEYPRESS, EV_KEYUP, EV_PROGRESS, EV_NEWUNDO,
    EV_QUERY, EV_DROPFILE, EV_UPDATEFEATURE, EV_UPDATEAREA, EV_ATTRDEF, EV_ATTRRECORD, EV_ATTRRECORDREAD,
    EV_GETATTRREC, EV_GETRECORDSET, EV_REFRESHPROP, EV_GESTURE, EV_SCRIBBLE, EV_UNDO, EV_TAP, EV_TOLERANCECHECK,
    EV_VALIDATION, EV_ASSIGNFEATURE, EV_PROTECTIONVIOLATION, EV_POINTSADDED, EV_POINTSDELETED, EV_POINTSMOVED,
    EV_POINTSCYCLED, EV_POINTSREVERSED, EV_TAPSTACKCHANGED, EV_SELECTIONCHANGED, EV_RENUMBERFEATURE,
    EV_POINTSADDEDFROM, EV_MARKUP, EV_OPERATIONSTART, EV_OPERATIONEND, EV_CLOSEDCHANGED, EV_TRANSFORMED, EV_ZOOMED,
    EV_PANNED, EV_POLYGONBOOLEAN
};

// A text argument for the length of one event: the host may replace it.
class TextCell {
public:
    // Keeps a reference to the caller's string, which therefore has to outlive the cell, and makes
    // a BSTR copy that the cell owns.
    explicit TextCell(std::string& text) : m_Text(text), m_Bstr(com::bstr_from_utf8(text)) {}
    ~TextCell() {
        // The text is copied back on destruction, whether or not the handler changed it, so the
        // caller sees the host's answer only once the Fire operation has returned. The BSTR freed
        // is the one now in the cell, which may be the handler's replacement.
        m_Text = com::bstr_to_utf8(m_Bstr);
        com::SysFreeString(m_Bstr);
    }
    // A copy would hold the same BSTR and free it a second time.
    TextCell(const TextCell&) = delete;
    TextCell& operator=(const TextCell&) = delete;
    // The event gets the address of the BSTR itself, which is what lets a handler replace the
    // string.
    com::BSTR* cell() { return &m_Bstr; }

private:
    std::string& m_Text;
    com::BSTR m_Bstr;
};

// The number under which an object is lent to the running event; 0 for none. The table
// holds its own reference, so the made object's is given up here.
std::int32_t LendMade(com::IUnknown* made) {
    // Takes over the one reference the caller received when the object was made. An object that
    // the caller merely borrows must go to LendEventObject directly, as FireGetAttrRec does, or
    // its owner would lose a reference.
    if (!made) return 0;
    const std::int32_t number = LendEventObject(made);
    made->Release();
    return number;
}

// A feature goes as its wrapper's identity: the wrappers have no dispatch face yet.
std::int32_t LendFeature(clsDrawnObject* feature) {
    // A missing feature and a wrapper that cannot be had both end as 0, so the event still fires
    // and the handler has to be ready for 0. Otherwise the reference obtained here is given up by
    // LendMade.
    if (!feature) return 0;
    com::IUnknown* wrapper = nullptr;
    if (FAILED(GetObjectInterface(feature, com::IID_IUnknown, reinterpret_cast<void**>(&wrapper))) || !wrapper)
        return 0;
    return LendMade(wrapper);
}

// Operations 3, 4, 5, 6, 7 and 10 give true; 2, 8 and 9 give false. FireDocumentEvent uses the
// same test to choose which member of the request to pass, so both places must agree on it.
bool IsIntegerValidation(std::int32_t operation) { return (operation >= 3 && operation <= 7) || operation == 10; }

// Every control alive, for the undo manager objects of another control's document.
std::vector<clsViewControl*>& LiveControls() {
    // Being a local static, the list is made on first use and is therefore ready for a control
    // created during static initialisation.
    static std::vector<clsViewControl*> controls;
    return controls;
}

}  // namespace

const com::InterfaceDesc& OrbelViewEventsInterface() { return kEventsInterface; }

// The list holds plain pointers and owns nothing, so a control has to be taken out before it is
// gone. Removing one that is not listed does nothing, and a control entered twice is removed
// completely.
void clsViewControl::RegisterLive(clsViewControl* control, bool alive) {
    auto& all = LiveControls();
    if (alive)
        all.push_back(control);
    else
        all.erase(std::remove(all.begin(), all.end(), control), all.end());
}

clsViewControl* clsViewControl::UndoOwnerOf(const clsCoreDoc* doc) {
    if (!doc) return nullptr;
    // The whole list is walked, so if more than one control matched, the one registered last would
    // be returned. Controls that have no core view yet are passed over.
    clsViewControl* owner = nullptr;
    for (clsViewControl* c : LiveControls())
        if (c->m_pCoreView && c->m_pCoreView->IsPrimaryView() && c->m_pCoreView->GetDocument() == doc) owner = c;
    return owner;
}

clsViewControl* clsViewControl::OwnerOf(const clsCoreView* view) {
    if (!view) return nullptr;
    // A control without a core view cannot match, because a null view was turned away above.
    for (clsViewControl* c : LiveControls())
        if (c->m_pCoreView == view) return c;
    return nullptr;
}

// ---- the fire operations ----

namespace {
// One body for the three mouse events, which differ only in their number. The caller's own
// variables are the argument cells, so a handler that changes Button or X changes them for the
// caller.
void FireMouse(com::ConnectionPoint& point, com::DISPID id, std::int16_t& button, std::int16_t& shift, float& x,
               float& y) {
    com::EventArgs a;
    a.i2(&button).i2(&shift).r4(&x).r4(&y);
    point.fire(id, a);
}
// Shared by KeyDown and KeyUp; KeyPress has a single argument and builds its own list. The key
// code goes by reference, so the caller can read back what the handler made of it.
void FireKey(com::ConnectionPoint& point, com::DISPID id, std::int16_t& keyCode, std::int16_t& shift) {
    com::EventArgs a;
    a.i2(&keyCode).i2(&shift);
    point.fire(id, a);
}
}  // namespace

void clsViewControl::FireMouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y) {
    FireMouse(EventPoint(), EV_MOUSEDOWN, button, shift, x, y);
}

void clsViewControl::FireMouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y) {
    FireMouse(EventPoint(), EV_MOUSEMOVE, button, shift, x, y);
}

void clsViewControl::FireMouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y) {
    FireMouse(EventPoint(), EV_MOUSEUP, button, shift, x, y);
}

void clsViewControl::FireKeyDown(std::int16_t& keyCode, std::int16_t& shift) {
    FireKey(EventPoint(), EV_KEYDOWN, keyCode, shift);
}

void clsViewControl::FireKeyPress(std::int16_t& keyAscii) {
    com::EventArgs a;
    a.i2(&keyAscii);
    EventPoint().fire(EV_KEYPRESS, a);
}

void clsViewControl::FireKeyUp(std::int16_t& keyCode, std::int16_t& shift) {
    FireKey(EventPoint(), EV_KEYUP, keyCode, shift);
}

void clsViewControl::FireProgress(std::int16_t& percent) {
    com::EventArgs a;
    a.i2(&percent);
    EventPoint().fire(EV_PROGRESS, a);
}

void clsViewControl::FireNewUndo(std::int32_t& code, clsUndoManager* manager) {
    // In every operation that lends objects the scope is opened before the first number is given
    // out, and it closes only after fire has returned. A number must not be handed out with no
    // scope open around it.
    clsEventObjectScope scope;
    // Records added through the object raise Undo in the control of the document's primary
    // view; a view's own manager belongs to that view's control.
    clsViewControl* owner = this;
    // A manager other than this view's own is taken for the document's. The owner stays this
    // control when there is no core view, or when UndoOwnerOf finds no control showing the
    // document's primary view.
    if (manager && m_pCoreView && manager != &m_pCoreView->GetUndoManager())
        if (clsViewControl* primary = UndoOwnerOf(m_pCoreView->GetDocument())) owner = primary;
    std::int32_t lp = manager ? LendMade(NewUndoManager(manager, owner)) : 0;
    com::EventArgs a;
    a.i4(&code).i4(&lp);
    EventPoint().fire(EV_NEWUNDO, a);
}

void clsViewControl::FireQuery(std::string& queryInfo, std::int32_t& queryResult) {
    // The cell is declared before the argument list that points into it, and so it outlives that
    // list.
    TextCell info(queryInfo);
    com::EventArgs a;
    a.bstr(info.cell()).i4(&queryResult);
    EventPoint().fire(EV_QUERY, a);
}

void clsViewControl::FireDropFile(std::string& fileName) {
    TextCell name(fileName);
    com::EventArgs a;
    a.bstr(name.cell());
    EventPoint().fire(EV_DROPFILE, a);
}

void clsViewControl::FireUpdateFeature(std::int32_t& updateInfo, clsDrawnObject* feature, clsDrawnObject* parent,
                                       std::int32_t& pointIndex) {
    clsEventObjectScope scope;
    // The parent may be null, as in the undo form of this event, and then goes out as 0. The lent
    // numbers are locals here: a handler that overwrites lpFeature changes nothing for the caller,
    // while UpdateInfo and PointIndex do come back.
    std::int32_t lpFeature = LendFeature(feature), lpParent = LendFeature(parent);
    com::EventArgs a;
    a.i4(&updateInfo).i4(&lpFeature).i4(&lpParent).i4(&pointIndex);
    EventPoint().fire(EV_UPDATEFEATURE, a);
}

void clsViewControl::FireUpdateArea(std::int32_t& updateInfo, std::string& areaName, std::int32_t& areaID) {
    TextCell name(areaName);
    com::EventArgs a;
    a.i4(&updateInfo).bstr(name.cell()).i4(&areaID);
    EventPoint().fire(EV_UPDATEAREA, a);
}

void clsViewControl::FireAttrDef(std::string& attName, std::string& attFields, std::string& attKey,
                                 std::int16_t& attShared) {
    // Three separate cells, each writing back to its own string when the operation ends, so a
    // handler may replace all three texts independently.
    TextCell name(attName), fields(attFields), key(attKey);
    com::EventArgs a;
    a.bstr(name.cell()).bstr(fields.cell()).bstr(key.cell()).i2(&attShared);
    EventPoint().fire(EV_ATTRDEF, a);
}

void clsViewControl::FireAttrRecord(std::string& attName, std::string& fields, std::int32_t& featureID) {
    TextCell name(attName), text(fields);
    com::EventArgs a;
    a.bstr(name.cell()).bstr(text.cell()).i4(&featureID);
    EventPoint().fire(EV_ATTRRECORD, a);
}

void clsViewControl::FireAttrRecordRead(std::string& attName, std::vector<std::string>* fieldsList,
                                        std::int32_t& featureID) {
    // The host edits the request's rows through a list of our own for the event's length, so
    // a collection it keeps afterwards finds the list gone instead of the request's memory.
    clsStringList rows;
    // The swap moves the rows out without copying them and leaves the request's list empty while
    // the event runs.
    if (fieldsList) rows.swap(*fieldsList);
    {
        // The inner block ends the lending and writes the name back before the rows return to the
        // request. Swapping earlier would leave the host's collection working on a list already
        // emptied.
        clsEventObjectScope scope;
        std::int32_t lp = fieldsList ? LendMade(NewStringsCollection(&rows)) : 0;
        TextCell name(attName);
        com::EventArgs a;
        a.bstr(name.cell()).i4(&lp).i4(&featureID);
        EventPoint().fire(EV_ATTRRECORDREAD, a);
    }
    // The rows go back as the host left them, including any it added or removed. With a null list
    // there is nothing to return, and the event went out with 0.
    if (fieldsList) rows.swap(*fieldsList);
}

void clsViewControl::FireGetAttrRec(std::string& attName, com::IUnknown* fields, com::IUnknown* values,
                                    std::int32_t& featureID) {
    clsEventObjectScope scope;
    // Both objects belong to the caller and are lent as they are, without the Release that
    // LendMade would add.
    std::int32_t lpFields = fields ? LendEventObject(fields) : 0;
    std::int32_t lpValues = values ? LendEventObject(values) : 0;
    TextCell name(attName);
    com::EventArgs a;
    a.bstr(name.cell()).i4(&lpFields).i4(&lpValues).i4(&featureID);
    EventPoint().fire(EV_GETATTRREC, a);
}

void clsViewControl::FireGetRecordset(com::VARIANT& tableRef, com::IDispatch*& recSet) {
    com::EventArgs a;
    // The recordset cell is the caller's own pointer. A handler that sets it passes its reference
    // on, so the caller must either keep or release what it finds there.
    a.variant(&tableRef).dispatch(&recSet);
    EventPoint().fire(EV_GETRECORDSET, a);
}

void clsViewControl::FireRefreshProp(std::int32_t& propertySet, std::int16_t& sequence, clsFeatureList* features) {
    clsEventObjectScope scope;
    // The collection is made in by-reference mode, unlike the read-only one used for Markup and
    // PolygonBooleanOperation.
    std::int32_t lp = features ? LendMade(NewMapFeatures(features, false, MAPFEATURES_BY_REFERENCE)) : 0;
    com::EventArgs a;
    a.i4(&propertySet).i2(&sequence).i4(&lp);
    EventPoint().fire(EV_REFRESHPROP, a);
}

void clsViewControl::FireGesture(std::int16_t& gestureCode, std::int16_t& x, std::int16_t& y) {
    com::EventArgs a;
    a.i2(&gestureCode).i2(&x).i2(&y);
    EventPoint().fire(EV_GESTURE, a);
}

void clsViewControl::FireScribble(clsInk* ink) {
    // The ink handle is a number of the event's table too.
    clsEventObjectScope scope;
    std::int32_t lp = LendEventInk(ink);
    com::EventArgs a;
    a.i4(&lp);
    EventPoint().fire(EV_SCRIBBLE, a);
}

void clsViewControl::FireUndo(std::int32_t& tag, std::string& undoInfo) {
    TextCell info(undoInfo);
    com::EventArgs a;
    a.i4(&tag).bstr(info.cell());
    EventPoint().fire(EV_UNDO, a);
}

void clsViewControl::FireTap(std::int16_t& count, com::VARIANT_BOOL& hold, std::int16_t& x, std::int16_t& y) {
    com::EventArgs a;
    a.i2(&count).boolean(&hold).i2(&x).i2(&y);
    EventPoint().fire(EV_TAP, a);
}

void clsViewControl::FireToleranceCheck(std::int32_t& checkID, double& measured, double& mapDistance,
                                        com::VARIANT_BOOL& ok, com::VARIANT_BOOL& accept) {
    com::EventArgs a;
    a.i4(&checkID).r8(&measured).r8(&mapDistance).boolean(&ok).boolean(&accept);
    EventPoint().fire(EV_TOLERANCECHECK, a);
}

void clsViewControl::FireValidation(std::int32_t& operation, clsFeatureList* features,
                                    std::vector<std::int32_t>* words) {
    // The kind of list is settled by the operation as it stands on entry. The handler may change
    // the number, but that does not affect which list went out or whether the words are read back.
    clsEventObjectScope scope;
    std::int32_t lp = 0;
    // The host edits the request's own list: the words go out as a list and come back.
    std::unique_ptr<clsList> list;
    if (IsIntegerValidation(operation)) {
        if (words) {
            // A separate list is built because the collection works on a clsList and the request
            // holds a vector. With null words no list is made and the handler gets 0.
            list = std::make_unique<clsList>(4, nullptr);
            for (std::int32_t w : *words) list->Add(&w);
            lp = LendMade(NewIntegers(list.get()));
        }
    } else if (features) {
        lp = LendMade(NewMapFeatures(features, false, MAPFEATURES_BY_REFERENCE));
    }
    com::EventArgs a;
    a.i4(&operation).i4(&lp);
    EventPoint().fire(EV_VALIDATION, a);
    // The request's words are replaced entirely by what the list now holds. Words 4 and 9 with a
    // 12 added by the handler come back as 4, 9, 12; a list the handler emptied comes back empty.
    if (list && words) {
        words->clear();
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            std::int32_t w = 0;
            list->GetAt(i, &w);
            words->push_back(w);
        }
    }
}

void clsViewControl::FireAssignFeature(clsList* areas, clsDrawnObject* feature, clsDrawnObject* parent) {
    clsEventObjectScope scope;
    // Unlike the words of FireValidation, the areas are already a clsList and go to the collection
    // directly, so there is no copying back afterwards.
    std::int32_t lpAreas = areas ? LendMade(NewIntegers(areas)) : 0;
    std::int32_t lpFeature = LendFeature(feature), lpParent = LendFeature(parent);
    com::EventArgs a;
    a.i4(&lpAreas).i4(&lpFeature).i4(&lpParent);
    EventPoint().fire(EV_ASSIGNFEATURE, a);
}

void clsViewControl::FireProtectionViolation(std::int32_t& code, clsDrawnObject* feature) {
    clsEventObjectScope scope;
    std::int32_t lp = LendFeature(feature);
    com::EventArgs a;
    a.i4(&code).i4(&lp);
    EventPoint().fire(EV_PROTECTIONVIOLATION, a);
}

namespace {
// Serves the events made of a feature and two numbers: the three point runs and also
// RenumberFeature, where the two numbers are the old area and feature identifiers.
void FirePoints(com::ConnectionPoint& point, com::DISPID id, clsDrawnObject* feature, std::int32_t& first,
                std::int32_t& count) {
    clsEventObjectScope scope;
    std::int32_t lp = LendFeature(feature);
    com::EventArgs a;
    a.i4(&lp).i4(&first).i4(&count);
    point.fire(id, a);
}
// Serves the two events whose only argument is the feature, FeaturePointsReversed and
// FeatureTransformed.
void FireFeatureOnly(com::ConnectionPoint& point, com::DISPID id, clsDrawnObject* feature) {
    clsEventObjectScope scope;
    std::int32_t lp = LendFeature(feature);
    com::EventArgs a;
    a.i4(&lp);
    point.fire(id, a);
}
// Serves every event with a single 32-bit number, which is why the operation start and end events
// use it for their opc although that is not a count. There is no object to lend and so no scope.
void FireCount(com::ConnectionPoint& point, com::DISPID id, std::int32_t& count) {
    com::EventArgs a;
    a.i4(&count);
    point.fire(id, a);
}
}  // namespace

void clsViewControl::FireFeaturePointsAdded(clsDrawnObject* feature, std::int32_t& firstIndex, std::int32_t& count) {
    FirePoints(EventPoint(), EV_POINTSADDED, feature, firstIndex, count);
}

void clsViewControl::FireFeaturePointsDeleted(clsDrawnObject* feature, std::int32_t& firstIndex, std::int32_t& count) {
    FirePoints(EventPoint(), EV_POINTSDELETED, feature, firstIndex, count);
}

void clsViewControl::FireFeaturePointsMoved(clsDrawnObject* feature, std::int32_t& firstIndex, std::int32_t& count) {
    FirePoints(EventPoint(), EV_POINTSMOVED, feature, firstIndex, count);
}

void clsViewControl::FireFeaturePointsCycled(clsDrawnObject* feature, std::int32_t& shift) {
    clsEventObjectScope scope;
    std::int32_t lp = LendFeature(feature);
    com::EventArgs a;
    a.i4(&lp).i4(&shift);
    EventPoint().fire(EV_POINTSCYCLED, a);
}

void clsViewControl::FireFeaturePointsReversed(clsDrawnObject* feature) {
    FireFeatureOnly(EventPoint(), EV_POINTSREVERSED, feature);
}

void clsViewControl::FireTapStackChanged(std::int32_t& newCount) {
    FireCount(EventPoint(), EV_TAPSTACKCHANGED, newCount);
}

void clsViewControl::FireSelectionChanged(std::int32_t& newCount) {
    FireCount(EventPoint(), EV_SELECTIONCHANGED, newCount);
}

void clsViewControl::FireRenumberFeature(clsDrawnObject* feature, std::int32_t& oldAreaID, std::int32_t& oldFeatureID) {
    FirePoints(EventPoint(), EV_RENUMBERFEATURE, feature, oldAreaID, oldFeatureID);
}

void clsViewControl::FireFeaturePointsAddedFrom(clsDrawnObject* feature, std::int32_t& index, std::int32_t& count,
                                                clsDrawnObject* parent, std::int32_t& fromIndex) {
    clsEventObjectScope scope;
    std::int32_t lpFeature = LendFeature(feature), lpParent = LendFeature(parent);
    com::EventArgs a;
    a.i4(&lpFeature).i4(&index).i4(&count).i4(&lpParent).i4(&fromIndex);
    EventPoint().fire(EV_POINTSADDEDFROM, a);
}

void clsViewControl::FireMarkup(clsFeatureList* features, com::IUnknown* points, std::int32_t& event) {
    clsEventObjectScope scope;
    // The handler gets the features read-only, while the points come as an object the caller made
    // and still owns, hence LendEventObject without a Release.
    std::int32_t lpFeatures = features ? LendMade(NewMapFeatures(features, false, MAPFEATURES_READ_ONLY)) : 0;
    std::int32_t lpPoints = points ? LendEventObject(points) : 0;
    com::EventArgs a;
    a.i4(&lpFeatures).i4(&lpPoints).i4(&event);
    EventPoint().fire(EV_MARKUP, a);
}

void clsViewControl::FireOperationStart(std::int32_t& opc) { FireCount(EventPoint(), EV_OPERATIONSTART, opc); }

void clsViewControl::FireOperationEnd(std::int32_t& opc) { FireCount(EventPoint(), EV_OPERATIONEND, opc); }

void clsViewControl::FireFeatureClosedFlagChanged(clsDrawnObject* feature, com::VARIANT_BOOL& closed) {
    clsEventObjectScope scope;
    std::int32_t lp = LendFeature(feature);
    com::EventArgs a;
    a.i4(&lp).boolean(&closed);
    EventPoint().fire(EV_CLOSEDCHANGED, a);
}

void clsViewControl::FireFeatureTransformed(clsDrawnObject* feature) {
    FireFeatureOnly(EventPoint(), EV_TRANSFORMED, feature);
}

void clsViewControl::FireZoomed(double& oldZoom, double& newZoom) {
    com::EventArgs a;
    a.r8(&oldZoom).r8(&newZoom);
    EventPoint().fire(EV_ZOOMED, a);
}

void clsViewControl::FirePanned(const Rectangle& oldRect, const Rectangle& newRect, com::VARIANT_BOOL& final) {
    // The rectangles are the event's objects: released when it returns.
    auto asDispatch = [](IMapRectangle* made) {
        com::IDispatch* d = nullptr;
        if (made) {
            made->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(&d));
            made->Release();
        }
        return d;
    };
    com::IDispatch* before = asDispatch(NewMapRectangle(oldRect));
    com::IDispatch* after = asDispatch(NewMapRectangle(newRect));
    com::EventArgs a;
    a.dispatch(&before).dispatch(&after).boolean(&final);
    EventPoint().fire(EV_PANNED, a);
    // The cells went by reference, so this releases what they hold after the event: the rectangle
    // made above or whatever a handler put in its place.
    if (before) before->Release();
    if (after) after->Release();
}

void clsViewControl::FirePolygonBooleanOperation(clsDrawnObject* feature, std::int32_t operationType,
                                                 clsFeatureList* fragments) {
    clsEventObjectScope scope;
    std::int32_t lpFeature = LendFeature(feature);
    std::int32_t lpFragments = fragments ? LendMade(NewMapFeatures(fragments, false, MAPFEATURES_READ_ONLY)) : 0;
    com::EventArgs a;
    // The operation type is passed with value() to match its entry in kBoolean, the one argument
    // without the by-reference flag; a handler cannot change it.
    a.i4(&lpFeature).value(operationType).i4(&lpFragments);
    EventPoint().fire(EV_POLYGONBOOLEAN, a);
}

// ---- notifications to events ----

namespace {

constexpr std::int32_t NOTIFY_QUERY_TEXT = 7;
constexpr std::int32_t NOTIFY_FEATURE_REASSIGNED_AREA = 0x60003;
constexpr std::int32_t NOTIFY_UNDO_FEATURE_ADDED = 0x60014;
constexpr std::int32_t NOTIFY_UNDO_FEATURE_REASSIGNED = 0x60015;
constexpr std::int32_t NOTIFY_UNDO_FEATURE_CHANGED = 0x60016;
constexpr std::int32_t NO_WORD = 0x7FFFFFFF;

// The record kinds the accumulation keeps.
bool IsAppended(std::int32_t code) {
    switch (code) {
    case NOTIFY_POINTS_ADDED:
    case NOTIFY_POINTS_REMOVED:
    case NOTIFY_REVERSED:
    case NOTIFY_ROTATED:
    case NOTIFY_CLOSED_CHANGED:
    case NOTIFY_REBIND:
        return true;
    default:
        return false;
    }
}
// For these codes the notification's parameter is the feature itself and not a record. RecordOf,
// NamedFeature and ReplayAccumulated all depend on this split, so a code put in the wrong group
// would have its parameter read as the wrong type.
bool IsFeatureOnly(std::int32_t code) {
    return code == NOTIFY_COMMITTED || code == NOTIFY_MOVED || code == NOTIFY_TRANSFORMED ||
           code == NOTIFY_DIMENSION_CHANGED;
}
// Codes for which repeated news about one feature may be folded together by Accumulate.
bool IsMerged(std::int32_t code) { return code == NOTIFY_POINT_MOVED || IsFeatureOnly(code); }

// Copies what is needed out of the parameter, since the sender's record cannot be counted on once
// the notification returns. The caller must have ruled out a null parameter.
clsAccumulationRecord RecordOf(std::int32_t code, void* parameter) {
    clsAccumulationRecord r;
    r.code = code;
    if (IsFeatureOnly(code)) {
        // The index words keep their default 0x7FFFFFFF, so two records of the same feature-only
        // code and feature always compare as the same news in Accumulate.
        r.feature = reinterpret_cast<std::intptr_t>(parameter);
        return r;
    }
    auto* change = static_cast<clsFeatureChangeRecord*>(parameter);
    // The object is first converted to clsDrawnObject, the type in which feature-only
    // notifications are taken, so that both forms give the same address for one feature and can be
    // compared.
    r.feature = reinterpret_cast<std::intptr_t>(static_cast<clsDrawnObject*>(change->object));
    r.word1 = change->first;
    r.word2 = change->count;
    r.flag = change->closed;
    // Only this code comes with the longer record that names a source feature and index; reading
    // those members for another code would run past its record.
    if (code == NOTIFY_REBIND) {
        auto* from = static_cast<clsPointsAddedFrom*>(parameter);
        r.word3 = reinterpret_cast<std::intptr_t>(from->source);
        r.word4 = from->sourceIndex;
    }
    return r;
}

clsDrawnObject* FeatureOf(std::intptr_t word) { return reinterpret_cast<clsDrawnObject*>(word); }

// The feature a feature notification names (for its undo-step form).
clsDrawnObject* NamedFeature(std::int32_t code, void* parameter) {
    // The parameter's type follows from the code, so the code given here must be the original one
    // and not its undo form.
    if (!parameter) return nullptr;
    if (code == NOTIFY_FEATURE_ADDED) return static_cast<clsFeatureAdded*>(parameter)->feature;
    if (IsFeatureOnly(code) || code == NOTIFY_REMOVING) return static_cast<clsDrawnObject*>(parameter);
    return static_cast<clsFeatureChangeRecord*>(parameter)->object;
}

}  // namespace

// Sends the kept notifications through OnNotify again, oldest first, as if they had just arrived.
// Undo translation happens at this point, so whether a kept change goes out in its undo form
// depends on whether an undo is running now, not when it was recorded.
void clsViewControl::ReplayAccumulated() {
    std::vector<clsAccumulationRecord> kept;
    // Emptying the member first means that a handler whose work leads to new notifications adds to
    // a fresh list and not to the one being walked.
    kept.swap(m_Accumulated);
    const std::int16_t depth = m_nAccumulationDepth;
    // With the depth left above zero, Accumulate would simply keep each replayed notification
    // again and no event would go out.
    m_nAccumulationDepth = 0;
    for (const clsAccumulationRecord& r : kept) {
        if (IsFeatureOnly(r.code)) {
            OnNotify(r.code, FeatureOf(r.feature), m_pCoreView, nullptr);
            continue;
        }
        // The longest of the record types is filled for every remaining code; those that need only
        // the shorter part ignore the source members. It lives for this one call, as a sender's
        // record would.
        clsPointsAddedFrom record{};
        record.object = static_cast<clsFeature*>(FeatureOf(r.feature));
        record.first = r.word1;
        record.count = r.word2;
        record.closed = r.flag;
        record.source = FeatureOf(r.word3);
        record.sourceIndex = r.word4;
        OnNotify(r.code, &record, m_pCoreView, nullptr);
    }
    // An edit that is still open, as when a removal forces the replay, goes on accumulating at the
    // same depth.
    m_nAccumulationDepth = depth;
}

// Returns true when the notification was kept and no event may go out yet, false when the caller
// is to fire it now. Codes outside the handled groups, such as a selection count, are never held
// back, not even inside an edit.
bool clsViewControl::Accumulate(std::int32_t code, void* parameter) {
    if (m_nAccumulationDepth <= 0) return false;
    if (code == NOTIFY_FEATURE_ADDED) {
        // A sender's fault: reported, and what was kept goes out at once.
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("OCX", 682, CORE_ERROR, "Tried Accumulating feature creation");
        // Zeroed before the replay because ReplayAccumulated restores the depth it finds.
        // Accumulation is thus over for this edit: later changes go out directly, and the closing
        // NOTIFY_EDIT_ENDS finds a depth of 0 and does nothing.
        m_nAccumulationDepth = 0;
        ReplayAccumulated();
        return false;
    }
    if (code == NOTIFY_REMOVING || code == NOTIFY_FEATURE_REASSIGNED_AREA) {
        // What was kept must be told before the feature is reported as removed or reassigned,
        // since the records hold bare addresses and the host should hear of changes first. The
        // depth survives, so later changes are kept again.
        ReplayAccumulated();
        return false;
    }
    if (!parameter) return false;
    if (IsAppended(code)) {
        m_Accumulated.push_back(RecordOf(code, parameter));
        return true;
    }
    if (!IsMerged(code)) return false;
    const clsAccumulationRecord fresh = RecordOf(code, parameter);
    // The search runs backwards, so only the latest record of the feature is compared. Moves of
    // points 3, 4 and 3 again give three records, while point 3 twice in a row gives one.
    auto same = std::find_if(m_Accumulated.rbegin(), m_Accumulated.rend(),
                             [&](const clsAccumulationRecord& r) { return r.feature == fresh.feature; });
    if (same == m_Accumulated.rend()) {
        m_Accumulated.push_back(fresh);
    } else if (same->code == fresh.code && same->word1 == fresh.word1) {
        // the same news again
    } else if (same->code == NOTIFY_COMMITTED) {
        *same = fresh;
    } else if (fresh.code != NOTIFY_COMMITTED) {
        // NOTIFY_COMMITTED is the least specific news. A more precise change takes the place of a
        // kept commit, and a commit that follows a precise change is dropped: points added and
        // then committed leave only the addition. Two different precise changes are both kept.
        m_Accumulated.push_back(fresh);
    }
    return true;
}

// Gives the code under which a change is reported, which is the given code itself unless the
// document's undo manager is undoing. For example, a reversal during an undo becomes
// NOTIFY_UNDO_FEATURE_CHANGED, so the host gets UpdateFeature and not FeaturePointsReversed.
std::int32_t clsViewControl::TranslateUndoStep(std::int32_t code) const {
    clsCoreDoc* doc = m_pCoreView ? m_pCoreView->GetDocument() : nullptr;
    // Only what an undo brings about is reported in its undo form: a feature made or changed
    // inside an ordinary operation is news the host records in that operation.
    if (!doc || !doc->GetUndoManager().IsUndoing()) return code;
    if (code == NOTIFY_FEATURE_ADDED) return NOTIFY_UNDO_FEATURE_ADDED;
    if (code == NOTIFY_REMOVING) return NOTIFY_UNDO_FEATURE_REASSIGNED;
    if (IsAppended(code) || IsMerged(code)) return NOTIFY_UNDO_FEATURE_CHANGED;
    return code;
}

void clsViewControl::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    (void)sender;
    // Of the controls showing one document, only the one with the primary view raises document
    // events, so the host is not told the same change once per view. View events below go out from
    // each control and are never accumulated.
    if (m_pCoreView && m_pCoreView->IsPrimaryView()) {
        if (!Accumulate(code, parameter)) FireDocumentEvent(code, parameter, stop);
    }
    FireViewEvent(code, parameter);
}

void clsViewControl::FireDocumentEvent(std::int32_t original, void* parameter, bool* stop) {
    const std::int32_t code = TranslateUndoStep(original);
    if (code != original) {
        // Every undo form goes out as UpdateFeature with the translated code as UpdateInfo, no
        // parent and point index 0. The feature is looked up with the original code, because that
        // decides what the parameter points to.
        std::int32_t info = code, index = 0;
        FireUpdateFeature(info, NamedFeature(original, parameter), nullptr, index);
        return;
    }
    // Most cases copy the notice's values into locals, so a handler's changes stop here. Those
    // meant as answers are written back explicitly: the area identifier, the two tolerance answers
    // and the validation operation. Progress passes the notice's own percent, so a change reaches
    // the sender at once.
    switch (code) {
    case NOTIFY_DOCUMENT_PROGRESS:
        if (parameter) FireProgress(static_cast<clsProgressNotice*>(parameter)->percent);
        break;
    case NOTIFY_QUERY_TEXT: {
        std::string text = parameter ? static_cast<const char*>(parameter) : "";
        std::int32_t result = 0;
        FireQuery(text, result);
        if (stop) *stop = true;
        break;
    }
    case NOTIFY_EDIT_BEGINS:
        // Edits nest, and each begin must be matched by an end. With two begins, the first end
        // only lowers the depth from 2 to 1, and the second one releases the kept records.
        ++m_nAccumulationDepth;
        break;
    case NOTIFY_EDIT_ENDS:
        // The depth is tested before it is lowered, so an end without a begin is ignored. A
        // non-zero number in the parameter discards what was kept; zero or no parameter replays
        // it.
        if (m_nAccumulationDepth > 0 && --m_nAccumulationDepth == 0) {
            if (parameter && *static_cast<std::int32_t*>(parameter) != 0)
                m_Accumulated.clear();
            else
                ReplayAccumulated();
        }
        break;
    case NOTIFY_FEATURE_ADDED:
    case NOTIFY_REMOVING:
    case NOTIFY_COMMITTED:
    case NOTIFY_MOVED:
    case NOTIFY_POLYLINE_PIECE:
    case NOTIFY_UNDO_FEATURE_ADDED:
    case NOTIFY_UNDO_FEATURE_REASSIGNED:
    case NOTIFY_UNDO_FEATURE_CHANGED:
    case NOTIFY_DIMENSION_CHANGED: {
        std::int32_t info = code, index = 0;
        clsDrawnObject* parent = nullptr;
        clsDrawnObject* feature = nullptr;
        // Only an addition brings a record with a parent. The other codes here, and an addition
        // without a record, take the parameter as the feature, which may be null.
        if (code == NOTIFY_FEATURE_ADDED && parameter) {
            auto* added = static_cast<clsFeatureAdded*>(parameter);
            feature = added->feature;
            parent = static_cast<clsDrawnObject*>(added->parent);
        } else {
            feature = static_cast<clsDrawnObject*>(parameter);
        }
        FireUpdateFeature(info, feature, parent, index);
        break;
    }
    case NOTIFY_SYSTEM_AREA_UNLOADED:
    case NOTIFY_AREA_UNLOADED:
    case EXPORT_NOTIFY_AREA:
    case NOTIFY_AREA_EMPTIED:
        if (parameter) {
            auto* area = static_cast<clsAreaNotice*>(parameter);
            std::int32_t info = code, id = area->areaID;
            // The name is a copy, so a text the handler puts in its place is not passed on; only
            // the identifier is.
            std::string name = area->name;
            FireUpdateArea(info, name, id);
            // The host answers through the ID: 0 refuses a new area.
            area->areaID = id;
        }
        break;
    case IMPORT_NOTIFY_ATTRIBUTES:
        if (parameter) {
            auto* block = static_cast<clsAttributeBlock*>(parameter);
            // A block without a table name or text raises no event. A positive length means the
            // text is counted and is cut there; otherwise it is read up to its terminating zero.
            if (!block->table || !block->text) break;
            std::string name = block->table;
            std::string fields = block->length > 0 ? std::string(block->text, static_cast<std::size_t>(block->length))
                                                   : std::string(block->text);
            std::int32_t id = block->id;
            FireAttrRecord(name, fields, id);
        }
        break;
    case EXPORT_NOTIFY_ROWS:
        if (parameter) {
            auto* rows = static_cast<clsRowsRequest*>(parameter);
            std::int32_t id = rows->id;
            // The table name and rows are the request's own and come back as the handler left
            // them, while the identifier is a copy whose change is lost.
            FireAttrRecordRead(rows->table, &rows->rows, id);
        }
        break;
    case IMPORT_NOTIFY_OPEN_TABLE:
        if (parameter) {
            auto* request = static_cast<clsTableRequest*>(parameter);
            com::VARIANT table{};
            table.vt = com::VT_BSTR;
            table.bstrVal = com::bstr_from_utf8(request->table ? request->table : "");
            com::IDispatch* recordset = nullptr;
            FireGetRecordset(table, recordset);
            // Frees whatever the variant holds after the event, whether the name made above or a
            // value the handler put there.
            com::VariantClear(&table);
            // Only a recordset's face of the database layer can stand in for the engine's
            // recordset: its native recordset is borrowed while the face is held.
            if (!recordset) break;
            if (platform::dao::Recordset* native = platform::dao::recordsetBehind(recordset)) {
                // The host's reference moves to the keeper and is not released here, since the
                // native recordset is usable only as long as the face is held. When there is no
                // native recordset behind it, the reference is given up at once and the request
                // stays unanswered.
                request->recordset = native;
                request->keeper = recordset;
            } else {
                recordset->Release();
            }
        }
        break;
    case NOTIFY_HOST_QUERY:
        if (parameter) {
            auto* query = static_cast<clsQueryInfo*>(parameter);
            std::int32_t checkID = query->code;
            double measured = query->value2, mapDistance = query->value1;
            // A host that does not handle the event accepts.
            com::VARIANT_BOOL ok = com::VARIANT_TRUE, accept = com::VARIANT_TRUE;
            FireToleranceCheck(checkID, measured, mapDistance, ok, accept);
            // Any value other than VARIANT_FALSE counts as yes, so a handler that answers 1
            // instead of -1 is still understood.
            query->answer1 = ok != com::VARIANT_FALSE;
            query->answer2 = accept != com::VARIANT_FALSE;
        }
        break;
    case NOTIFY_DOCUMENT_REQUEST:
        if (parameter) {
            auto* asked = static_cast<clsValidationRequest*>(parameter);
            std::int32_t operation = asked->operation;
            // Only the member that fits the operation is passed; the other argument is null. The
            // operation is then stored back as the handler left it, which is the answer the sender
            // reads.
            if (IsIntegerValidation(operation)) {
                FireValidation(operation, nullptr, asked->words);
            } else {
                FireValidation(operation, asked->features, nullptr);
            }
            asked->operation = operation;
        }
        break;
    case NOTIFY_ASSIGN_FEATURE:
        if (parameter) {
            auto* notice = static_cast<clsAssignmentNotice*>(parameter);
            FireAssignFeature(notice->areas, notice->feature, notice->parent);
        }
        break;
    case NOTIFY_LOCKED_REFUSED:
    case NOTIFY_OUTSIDE_WRITEABLE:
    case NOTIFY_NO_AREA: {
        // The notification code itself serves as the violation code, and the parameter is the
        // feature concerned, or null.
        std::int32_t info = code;
        FireProtectionViolation(info, static_cast<clsDrawnObject*>(parameter));
        break;
    }
    case NOTIFY_POINTS_ADDED:
    case NOTIFY_POINTS_REMOVED:
    case NOTIFY_POINT_MOVED:
        if (parameter) {
            auto* change = static_cast<clsFeatureChangeRecord*>(parameter);
            std::int32_t first = change->first, count = change->count;
            if (code == NOTIFY_POINTS_ADDED) FireFeaturePointsAdded(change->object, first, count);
            if (code == NOTIFY_POINTS_REMOVED) FireFeaturePointsDeleted(change->object, first, count);
            if (code == NOTIFY_POINT_MOVED) FireFeaturePointsMoved(change->object, first, count);
        }
        break;
    case NOTIFY_ROTATED:
        if (parameter) {
            auto* change = static_cast<clsFeatureChangeRecord*>(parameter);
            std::int32_t shift = change->first;
            FireFeaturePointsCycled(change->object, shift);
        }
        break;
    case NOTIFY_REVERSED:
        if (parameter) FireFeaturePointsReversed(static_cast<clsFeatureChangeRecord*>(parameter)->object);
        break;
    case NOTIFY_TAPS_COUNT:
        if (parameter) {
            std::int32_t count = static_cast<clsTapCountChange*>(parameter)->after;
            FireTapStackChanged(count);
        }
        break;
    case NOTIFY_SELECTION_COUNT:
        if (parameter) {
            std::int32_t count = static_cast<clsSelectionCounts*>(parameter)->after;
            FireSelectionChanged(count);
        }
        break;
    case NOTIFY_KEY_CHANGED:
        if (parameter) {
            auto* key = static_cast<clsKeyChange*>(parameter);
            // The record supplies the old identifiers, and the feature goes with them so that a
            // handler can match its stored key to the object.
            std::int32_t area = key->oldAreaID, id = key->oldID;
            FireRenumberFeature(key->object, area, id);
        }
        break;
    case NOTIFY_REBIND:
        if (parameter) {
            auto* from = static_cast<clsPointsAddedFrom*>(parameter);
            std::int32_t index = from->first, count = from->count, fromIndex = from->sourceIndex;
            FireFeaturePointsAddedFrom(from->object, index, count, from->source, fromIndex);
        }
        break;
    case NOTIFY_MARKUP_BAND_PAINTED:
        if (parameter) {
            auto* band = static_cast<clsMarkupBand*>(parameter);
            std::int32_t event = band->mask;
            // The list lives for the event only: a collection the host keeps answers Invalid
            // object afterwards.
            clsPointOfInterestList points;
            for (clsPointOfInterest* point : band->points) points.Add(&point);
            // Adopting takes over the reference of the new collection without adding one. It is
            // declared after the list, so this reference is released before the list is destroyed.
            com::Ptr<IMapPointsOfInterest> collection =
                com::Ptr<IMapPointsOfInterest>::adopt(NewMapPointsOfInterest(&points, false));
            FireMarkup(band->objects.get(), collection.get(), event);
        }
        break;
    case NOTIFY_OPERATION_BEGUN:
    case NOTIFY_OPERATION_ENDED:
        if (parameter) {
            std::int32_t opc = *static_cast<std::int32_t*>(parameter);
            if (code == NOTIFY_OPERATION_BEGUN)
                FireOperationStart(opc);
            else
                FireOperationEnd(opc);
        }
        break;
    case NOTIFY_CLOSED_CHANGED:
        if (parameter) {
            auto* change = static_cast<clsFeatureChangeRecord*>(parameter);
            com::VARIANT_BOOL closed = com::variant_bool(change->closed != 0);
            FireFeatureClosedFlagChanged(change->object, closed);
        }
        break;
    case NOTIFY_TRANSFORMED:
        FireFeatureTransformed(static_cast<clsDrawnObject*>(parameter));
        break;
    case NOTIFY_NTPOLYGON_MERGED:
        if (parameter) {
            auto* merged = static_cast<clsNTPolygonMergeRecord*>(parameter);
            // Without pieces the event carries 0 and not an empty collection. Null entries in the
            // merged list are left out, so the collection may be shorter than that list.
            std::unique_ptr<clsFeatureList> pieces;
            if (merged->pieces) {
                pieces = std::make_unique<clsFeatureList>();
                for (std::int32_t i = 0; i < merged->pieces->GetCount(); ++i) {
                    clsNTPolygon* piece = nullptr;
                    merged->pieces->GetAt(i, &piece);
                    if (piece) pieces->Add(reinterpret_cast<clsDrawnObject*>(piece));
                }
            }
            FirePolygonBooleanOperation(reinterpret_cast<clsDrawnObject*>(merged->polygon), merged->operation,
                                        pieces.get());
        }
        break;
    default:
        break;
    }
}

void clsViewControl::FireViewEvent(std::int32_t code, void* parameter) {
    switch (code) {
    case NOTIFY_VIEW_EXTENT_CHANGED:
        if (parameter) {
            auto* change = static_cast<clsViewExtentChange*>(parameter);
            // A local is needed because the event wants a VARIANT_BOOL cell; the extents go by
            // const reference and are turned into new rectangle objects by FirePanned.
            com::VARIANT_BOOL final = com::variant_bool(change->final);
            FirePanned(change->oldExtent, change->newExtent, final);
        }
        break;
    case NOTIFY_VIEW_SCALE_CHANGED:
        if (parameter) {
            auto* change = static_cast<clsViewScaleChange*>(parameter);
            double before = change->oldScale, after = change->newScale;
            FireZoomed(before, after);
        }
        break;
    // The three undo notices share one event and are told apart by the code. The manager may be
    // the view's own or the document's, which FireNewUndo sorts out, and null goes out as 0.
    case NOTIFY_UNDO_CHANGED:
    case NOTIFY_UNDO_BEGUN:
    case NOTIFY_UNDO_UNDOING: {
        std::int32_t info = code;
        FireNewUndo(info, static_cast<clsUndoManager*>(parameter));
        break;
    }
    case NOTIFY_REFRESH_PROPERTIES:
        if (parameter) {
            auto* refresh = static_cast<clsPropertyRefresh*>(parameter);
            // The notice names the view it is meant for, so a control ignores a refresh that
            // belongs to another view.
            if (refresh->view != m_pCoreView) break;
            std::int32_t set = refresh->propertySet;
            std::int16_t sequence = refresh->sequence;
            FireRefreshProp(set, sequence, refresh->list);
        }
        break;
    default:
        break;
    }
}
