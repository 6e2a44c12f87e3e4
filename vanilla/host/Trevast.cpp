/*
 * Describes the application object to automation and hands out its sub-objects. Parameter arrays
 * and one macro list make a constant member table, and from that table come the interface
 * description, the type library and the two run-time lookup tables. A late-bound call finds its
 * row there and runs the row's invoker, which leads to a method of the object or to the text of a
 * start-up folder. The constructor makes the six sub-objects once, and the getters at the end give
 * each caller a counted reference to those same instances. The order of the rows matters
 * throughout, since the interface is cut from the front of the table.
 */
#include "vanilla/host/Trevast.h"

#include <array>
#include <string>

#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "vanilla/host/ConfigurationAPI.h"
#include "vanilla/host/GpsAPI.h"
#include "vanilla/host/ImpDlgAPI.h"
#include "vanilla/host/LayersAPI.h"
#include "vanilla/host/ObjectsAPI.h"
#include "vanilla/host/UndoAPI.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

// Named: the folder's sources are built as one unit.
namespace trevast_table {

// The class and library ids differ only in the last digit of their first field, 42 against 43. COM
// clients find a class and its type library by these values, so a changed digit makes a different
// class to them, not a new edition of this one.
inline constexpr CLSID CLSID_Trevast{0x5C2E8A42, 0x3B7D, 0x4F19, {0x9A, 0x62, 0x1E, 0x84, 0xD0, 0x37, 0xB5, 0xC8}};
inline constexpr GUID LIBID_Trevast{0x5C2E8A43, 0x3B7D, 0x4F19, {0x9A, 0x62, 0x1E, 0x84, 0xD0, 0x37, 0xB5, 0xC8}};

// Each member's parameters, as the type library gives them (a result is the last).
constexpr auto p_AttribsDB = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
// The part after p_ has to be the C++ method's name, because the member macro pastes p_ in front
// of it; a method without its array does not compile. That is why arrays with equal contents are
// still written out one for each method. They are constants at namespace scope because each one
// also serves as a template argument of call_method, besides being viewed by its table row.
constexpr auto p_TrevastDB = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_AreasTable = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
// The VT_ type names the value itself, and PARAM_BYREF says that the caller passes the address of
// one. So AreaID is the address of a 32-bit integer here, while in GetAreaName below the same id
// travels as a plain value. Both the order and the flags have to agree with the method's C++
// signature.
constexpr auto p_AreaTableName = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_ConfigDB = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_IDlgAPI = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_ObjectsAPI = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_ReadOnly = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
// A property that can be read and written is two methods in C++, so it has two arrays. The put
// form takes the new value as an ordinary last parameter, and the get form has only the result.
constexpr auto p_put_BadComm = std::to_array<ParamDesc>({{"value", VT_BOOL}});
constexpr auto p_get_BadComm = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_Shapes = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_put_OpMode = std::to_array<ParamDesc>({{"value", VT_I2}});
constexpr auto p_get_OpMode = std::to_array<ParamDesc>({{"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_AreaIsReadOnly = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_GetAreaName = std::to_array<ParamDesc>({{"AreaID", VT_I4}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_GetAreaByName = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"Loaded", VT_I2, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}});
// ReadOnly is a 16-bit integer passed by reference, though the result is a VT_BOOL. The two are
// the same size but different automation types, and a caller bound through the type library relies
// on the one given here.
constexpr auto p_OpenFile = std::to_array<ParamDesc>({{"FileName", VT_BSTR}, {"ReadOnly", VT_I2, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_GetFeatureFlags = std::to_array<ParamDesc>({{"Ftr", VT_VARIANT}, {"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}, {"result", VT_I2, PARAM_RETVAL}});
// FeatureID comes before AreaID here and in SetFeatureLayer, the reverse of GetFeatureFlags above
// and RefreshFeature below. Both are VT_I4, so the types alone do not reveal a swap: area 2 with
// feature 7 is passed as 7, 2 here and as 2, 7 there.
constexpr auto p_GetFeatureLayer = std::to_array<ParamDesc>({{"Ftr", VT_VARIANT, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}, {"AreaID", VT_I4, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_SetFeatureLayer = std::to_array<ParamDesc>({{"Ftr", VT_VARIANT, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}, {"AreaID", VT_I4, PARAM_BYREF}, {"LayerID", VT_I4, PARAM_BYREF}});
constexpr auto p_FeatureGetTimestamp = std::to_array<ParamDesc>({{"AreaID", VT_I4}, {"FeatureID", VT_I4}, {"result", VT_DATE, PARAM_RETVAL}});
constexpr auto p_RefreshFeature = std::to_array<ParamDesc>({{"Ftr", VT_VARIANT, PARAM_BYREF}, {"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}, {"PropertySet", VT_I4, PARAM_BYREF}});
constexpr auto p_ReDimVerifyID = std::to_array<ParamDesc>({{"a", VT_I2, PARAM_BYREF}, {"b", VT_I2, PARAM_BYREF}});
constexpr auto p_get_VerifyAreaID = std::to_array<ParamDesc>({{"Index", VT_I2, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}});
// An indexed property: the index stands first and the assigned value last, where automation
// expects the value of a put. The matching get has the same index followed by its result, so the
// two halves are addressed alike.
constexpr auto p_put_VerifyAreaID = std::to_array<ParamDesc>({{"Index", VT_I2, PARAM_BYREF}, {"value", VT_I4}});
constexpr auto p_get_VerifyID = std::to_array<ParamDesc>({{"Index", VT_I2, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_put_VerifyID = std::to_array<ParamDesc>({{"Index", VT_I2, PARAM_BYREF}, {"value", VT_I4}});
constexpr auto p_get_VerifyNum = std::to_array<ParamDesc>({{"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_put_VerifyNum = std::to_array<ParamDesc>({{"value", VT_I2}});
constexpr auto p_SJCLEARBKGNDPANEL = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_SJAdd = std::to_array<ParamDesc>({{"Delay", VT_VARIANT}, {"Job", VT_I2, PARAM_BYREF}});
constexpr auto p_Configuration = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_layers = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_GetCurrentLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_UNDO = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_GpsAPI = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_undoMgr = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_Document = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_MainForm = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_MapSymbolsToLayer = std::to_array<ParamDesc>({{"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_MainView = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_tvxView = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
// There is no result parameter: the bounds come back through the four doubles passed by reference.
// Component is the only argument a caller may leave out, and it has to stay last, since a
// positional call can drop arguments only from the end.
constexpr auto p_GetFeatureBounds = std::to_array<ParamDesc>({{"AreaID", VT_I4}, {"FeatureID", VT_I4}, {"MinX", VT_R8, PARAM_BYREF}, {"MinY", VT_R8, PARAM_BYREF}, {"MaxX", VT_R8, PARAM_BYREF}, {"MaxY", VT_R8, PARAM_BYREF}, {"Component", VT_VARIANT, PARAM_OPTIONAL}});
constexpr auto p_put_LoadedArea = std::to_array<ParamDesc>({{"value", VT_I4}});
constexpr auto p_get_LoadedArea = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_OpenAreaTable = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}});
constexpr auto p_Broadcast = std::to_array<ParamDesc>({{"Message", VT_BSTR, PARAM_BYREF}});
constexpr auto p_ClearConfigurationSection = std::to_array<ParamDesc>({{"Section", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}});
// A member without parameters needs the array type written out. std::to_array takes a built-in
// array, which cannot have zero elements, so the form used on the other lines has no empty
// version.
constexpr std::array<ParamDesc, 0> p_ClearMarkers{};
constexpr auto p_ObSetFunctionState = std::to_array<ParamDesc>({{"Function", VT_VARIANT}, {"Value", VT_VARIANT}});
constexpr auto p_ObTBeginScanFunction = std::to_array<ParamDesc>({{"Function", VT_VARIANT}});
constexpr auto p_ObTNextScanFunction = std::to_array<ParamDesc>({{"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_ObTBuildBar = std::to_array<ParamDesc>({{"BarName", VT_VARIANT}});
constexpr auto p_ObTGetProperty = std::to_array<ParamDesc>({{"Key", VT_VARIANT}, {"Default", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_ExtractSymbolDetails = std::to_array<ParamDesc>({{"Entry", VT_BSTR, PARAM_BYREF}, {"Shape", VT_BSTR, PARAM_BYREF}, {"Layer", VT_BSTR, PARAM_BYREF}, {"Form", VT_BSTR, PARAM_BYREF}});
constexpr auto p_MsgBoxSub = std::to_array<ParamDesc>({{"Prompt", VT_VARIANT}, {"Buttons", VT_I2, PARAM_BYREF}});
// The same two arguments as the Sub form above, plus a result. The forms stay separate members
// because a parameter list either ends in a PARAM_RETVAL entry or does not; one array cannot
// describe both.
constexpr auto p_MsgBoxFn = std::to_array<ParamDesc>({{"Prompt", VT_VARIANT}, {"Buttons", VT_I2, PARAM_BYREF}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_GetFormForFeature = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}});
constexpr auto p_AssignAttributesToFeature = std::to_array<ParamDesc>({{"DatabasePath", VT_BSTR, PARAM_BYREF}, {"Statement", VT_BSTR, PARAM_BYREF}, {"ChangeLayer", VT_BOOL, PARAM_BYREF}});
constexpr std::array<ParamDesc, 0> p_SelectGazetteerConfiguration{};
constexpr auto p_ExportAreas = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"FileName", VT_BSTR}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_SetConfigurationValue = std::to_array<ParamDesc>({{"Section", VT_VARIANT}, {"Key", VT_VARIANT}, {"Value", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_ShowEnquiryFor = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}});
constexpr auto p_StandardErrorHandler = std::to_array<ParamDesc>({{"ErrorCode", VT_I4, PARAM_BYREF}});
constexpr auto p_StatusMsg = std::to_array<ParamDesc>({{"Panel", VT_VARIANT}, {"Message", VT_VARIANT}});
constexpr auto p_DeleteBacksight = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}});
constexpr auto p_DeleteFeature = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}});
// Unlike IsReadOnlyFeature, which has only the Ftr variant to go by, this takes the area and
// feature ids as well. Ftr is passed by reference and the ids by value, so the three arguments are
// not marked alike.
constexpr auto p_FeatureIsDeleted = std::to_array<ParamDesc>({{"Ftr", VT_VARIANT, PARAM_BYREF}, {"AreaID", VT_I4}, {"FeatureID", VT_I4}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_EnquiryTag = std::to_array<ParamDesc>({{"AreaID", VT_I4}, {"FeatureID", VT_I4}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_DebugState = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_LoadLayers = std::to_array<ParamDesc>({{"List", VT_VARIANT, PARAM_BYREF}, {"Flags", VT_I4}});
constexpr auto p_GetLayerName = std::to_array<ParamDesc>({{"LayerID", VT_I4}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_ShowSymbolCreateEdit = std::to_array<ParamDesc>({{"Form", VT_DISPATCH, PARAM_BYREF}, {"Word", VT_BSTR, PARAM_BYREF}});
constexpr auto p_GetLayerByName = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_CreateSymbols = std::to_array<ParamDesc>({{"ShapeName", VT_BSTR}, {"XScale", VT_R8}, {"YScale", VT_R8}, {"Rotation", VT_R8}, {"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_CreateLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_GetLayersName = std::to_array<ParamDesc>({{"LayerID", VT_I4}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_IsReadOnlyFeature = std::to_array<ParamDesc>({{"Ftr", VT_VARIANT, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_GetCurrentArea = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_SetCurrentArea = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}});
constexpr auto p_SerialiseFeature = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}, {"FeatureID", VT_I4, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_GPSMessage = std::to_array<ParamDesc>({{"Message", VT_BSTR}});
constexpr auto p_ActiveView = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_UndoExtractField = std::to_array<ParamDesc>({{"t", VT_VARIANT}, {"f", VT_VARIANT}, {"v", VT_VARIANT}, {"sep", VT_VARIANT}});
constexpr auto p_GetDistanceUnits = std::to_array<ParamDesc>({{"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_FloatingViewCreate = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_Importing = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_put_anAreaID = std::to_array<ParamDesc>({{"value", VT_I4}});
constexpr auto p_get_anAreaID = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_put_anID = std::to_array<ParamDesc>({{"value", VT_I4}});
constexpr auto p_get_anID = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
// The assigned value is an object, and the method is the putref form. Automation keeps storing an
// object reference apart from storing a plain value, with an invoke kind of its own, PUTREF below,
// beside PUT.
constexpr auto p_putref_aForm = std::to_array<ParamDesc>({{"value", VT_DISPATCH}});
constexpr auto p_get_aForm = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_GetINIFileString = std::to_array<ParamDesc>({{"Section", VT_BSTR}, {"Key", VT_BSTR}, {"Default", VT_BSTR}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_SetINIFileString = std::to_array<ParamDesc>({{"Section", VT_BSTR}, {"Key", VT_BSTR}, {"Value", VT_BSTR}, {"result", VT_BOOL, PARAM_RETVAL}});
// The same shape as GetINIFileString with File added in front, so the other arguments each move
// one place along: Section is first there and second here. All are strings, so a call with the
// places mixed up still has the right types.
constexpr auto p_QuilGetINIFileValue = std::to_array<ParamDesc>({{"File", VT_BSTR}, {"Section", VT_BSTR}, {"Key", VT_BSTR}, {"Default", VT_BSTR}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_QuilSetINIFileValue = std::to_array<ParamDesc>({{"File", VT_BSTR}, {"Section", VT_BSTR}, {"Key", VT_BSTR}, {"Value", VT_BSTR}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_PleaseWaitBegin = std::to_array<ParamDesc>({{"Caption", VT_BSTR, PARAM_BYREF}});
constexpr auto p_PleaseWaitCancelCheck = std::to_array<ParamDesc>({{"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_PleaseWaitCaption = std::to_array<ParamDesc>({{"Caption", VT_BSTR, PARAM_BYREF}});
constexpr std::array<ParamDesc, 0> p_PleaseWaitEnd{};
constexpr auto p_PleaseWaitProgress = std::to_array<ParamDesc>({{"Progress", VT_VARIANT}});
constexpr auto p_PleaseWaitShowCancel = std::to_array<ParamDesc>({{"Show", VT_BOOL, PARAM_BYREF}});
// This form differs from MsgBoxFn in two ways: Title is added after Buttons, and the result is a
// 16-bit integer instead of a variant. Code that treats the two alike has to allow for both result
// types.
constexpr auto p_MsgBoxTitleFn = std::to_array<ParamDesc>({{"Prompt", VT_VARIANT}, {"Buttons", VT_I2, PARAM_BYREF}, {"Title", VT_VARIANT, PARAM_BYREF}, {"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_InMsgBox = std::to_array<ParamDesc>({{"value", VT_BOOL, PARAM_BYREF}});
constexpr auto p_GetCommPortCount = std::to_array<ParamDesc>({{"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_GetCommPortSettings = std::to_array<ParamDesc>({{"Port", VT_I2, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
// An optional argument is declared as a variant because a variant can itself say that nothing was
// passed, by holding an error value. A plain VT_I2, as Owner is in the next line, has no such
// spare state.
constexpr auto p_SetCommPortSettings = std::to_array<ParamDesc>({{"Port", VT_I2, PARAM_BYREF}, {"Settings", VT_BSTR, PARAM_BYREF}, {"Owner", VT_VARIANT, PARAM_BYREF|PARAM_OPTIONAL}});
constexpr auto p_SelectCommPort = std::to_array<ParamDesc>({{"Owner", VT_I2, PARAM_BYREF}, {"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_GetCommPortFor = std::to_array<ParamDesc>({{"Owner", VT_I2, PARAM_BYREF}, {"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_GetCommPortOwner = std::to_array<ParamDesc>({{"Port", VT_I2, PARAM_BYREF}, {"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_PortOwnerToString = std::to_array<ParamDesc>({{"Owner", VT_I2, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_CommPortInUse = std::to_array<ParamDesc>({{"Port", VT_I2}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_CommPortInUseByOrbelGIS = std::to_array<ParamDesc>({{"Port", VT_I2}, {"result", VT_I2, PARAM_RETVAL}});
// FileName goes in by value and the three parts come back through strings passed by reference.
// With several outputs there is no single result, so the list has no PARAM_RETVAL entry.
constexpr auto p_GetFilenamePathAndExtension = std::to_array<ParamDesc>({{"FileName", VT_BSTR}, {"Path", VT_BSTR, PARAM_BYREF}, {"Name", VT_BSTR, PARAM_BYREF}, {"Extension", VT_BSTR, PARAM_BYREF}});
constexpr auto p_CreateAreaOK = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"SourceID", VT_VARIANT, PARAM_BYREF}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_UpdateAreaExported = std::to_array<ParamDesc>({{"AreaID", VT_I4, PARAM_BYREF}});
constexpr auto p_ImportFile = std::to_array<ParamDesc>({{"FileName", VT_BSTR, PARAM_BYREF}, {"ReadOnly", VT_I2, PARAM_BYREF}, {"Flag", VT_I2, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}});
// The put takes its value by reference, as do the puts of InDoEvents and DocDBIsReadOnly, while
// those of Shutdown and OpMode take theirs by value. The flag belongs to each method's own
// signature and can't be carried over from one property to the next.
constexpr auto p_put_ImpSource = std::to_array<ParamDesc>({{"value", VT_BSTR, PARAM_BYREF}});
constexpr auto p_get_ImpSource = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_ZoomToShow = std::to_array<ParamDesc>({{"View", VT_DISPATCH}, {"X1", VT_R8}, {"Y1", VT_R8}, {"X2", VT_R8}, {"Y2", VT_R8}});
constexpr auto p_LayerIsHitable = std::to_array<ParamDesc>({{"LayerID", VT_I4, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr std::array<ParamDesc, 0> p_StartDelicateOperation{};
constexpr std::array<ParamDesc, 0> p_EndDelicateOperation{};
constexpr auto p_ShowTopmost = std::to_array<ParamDesc>({{"Form", VT_DISPATCH}});
constexpr auto p_ShowTopmostModal = std::to_array<ParamDesc>({{"Form", VT_DISPATCH}});
constexpr auto p_ShowTopmostModal2 = std::to_array<ParamDesc>({{"Form", VT_DISPATCH}, {"Second", VT_DISPATCH}});
constexpr auto p_HideTopmost = std::to_array<ParamDesc>({{"Form", VT_DISPATCH}});
constexpr auto p_StayOnTop = std::to_array<ParamDesc>({{"Form", VT_DISPATCH}});
// The first of ten layer getters with one shape: no argument and a 32-bit result. LayerID is VT_I4
// in the members that take one, so an id keeps its type when passed on.
constexpr auto p_theConstructionsLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theAnnotationsLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theBacksightsLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theDeletionsLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theLasersLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theRastersLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theRefLinesLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theStationsLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theCameraLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_theSketchesLayer = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_put_Shutdown = std::to_array<ParamDesc>({{"value", VT_BOOL}});
constexpr auto p_get_Shutdown = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
// Default is a variant by reference, whereas Value in SetDocumentProperty is a variant by value.
// Section and Key match in both, so only the third argument differs between reading and writing.
constexpr auto p_GetDocumentProperty = std::to_array<ParamDesc>({{"Section", VT_BSTR, PARAM_BYREF}, {"Key", VT_BSTR, PARAM_BYREF}, {"Default", VT_VARIANT, PARAM_BYREF}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_SetDocumentProperty = std::to_array<ParamDesc>({{"Section", VT_BSTR, PARAM_BYREF}, {"Key", VT_BSTR, PARAM_BYREF}, {"Value", VT_VARIANT}});
constexpr auto p_GetMainMenu = std::to_array<ParamDesc>({{"Name", VT_BSTR}, {"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_SetMainMenu = std::to_array<ParamDesc>({{"Name", VT_BSTR}, {"MenuItem", VT_DISPATCH}});
constexpr auto p_CreateNewFile = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_ImportFiles = std::to_array<ParamDesc>({{"FileName", VT_BSTR, PARAM_BYREF}, {"DataSource", VT_BSTR, PARAM_BYREF}, {"ReadOnly", VT_I2, PARAM_BYREF}, {"AddToGazetteer", VT_I2, PARAM_BYREF}, {"Object", VT_VARIANT}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_PopupDate = std::to_array<ParamDesc>({{"X", VT_I2, PARAM_BYREF}, {"Y", VT_I2, PARAM_BYREF}, {"Value", VT_VARIANT}, {"Mode", VT_I2, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
// Low and High stand between Value and Mode, so Mode is the sixth argument here but the fourth in
// PopupDate and PopupText. X, Y and Value keep the same places in all three.
constexpr auto p_PopupNumeric = std::to_array<ParamDesc>({{"X", VT_I2, PARAM_BYREF}, {"Y", VT_I2, PARAM_BYREF}, {"Value", VT_VARIANT}, {"Low", VT_VARIANT}, {"High", VT_VARIANT}, {"Mode", VT_I2, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_PopupResult = std::to_array<ParamDesc>({{"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_PopupText = std::to_array<ParamDesc>({{"X", VT_I2, PARAM_BYREF}, {"Y", VT_I2, PARAM_BYREF}, {"Value", VT_VARIANT}, {"Mode", VT_I2, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_ReturnValue = std::to_array<ParamDesc>({{"Value", VT_VARIANT}});
constexpr auto p_GetSourcesSupporting = std::to_array<ParamDesc>({{"Capability", VT_VARIANT, PARAM_BYREF}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_get_InDoEvents = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_put_InDoEvents = std::to_array<ParamDesc>({{"value", VT_BOOL, PARAM_BYREF}});
constexpr auto p_SavePosition = std::to_array<ParamDesc>({{"Form", VT_DISPATCH, PARAM_BYREF}, {"Name", VT_BSTR}});
constexpr auto p_position = std::to_array<ParamDesc>({{"Form", VT_DISPATCH, PARAM_BYREF}, {"Name", VT_BSTR}});
constexpr std::array<ParamDesc, 0> p_CreateCommPortTable{};
constexpr auto p_ObCommitTrans = std::to_array<ParamDesc>({{"Tag", VT_BSTR, PARAM_BYREF}});
constexpr auto p_ObBeginTrans = std::to_array<ParamDesc>({{"Tag", VT_BSTR, PARAM_BYREF}});
constexpr auto p_ObRollback = std::to_array<ParamDesc>({{"Tag", VT_VARIANT}});
constexpr std::array<ParamDesc, 0> p_SetupClassProperties{};
constexpr std::array<ParamDesc, 0> p_UpdateDeletionsReferenceProperty{};
constexpr auto p_get_DocDBIsReadOnly = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_put_DocDBIsReadOnly = std::to_array<ParamDesc>({{"value", VT_BOOL, PARAM_BYREF}});
constexpr auto p_EnableResourceMonitoring = std::to_array<ParamDesc>({{"Enable", VT_BOOL, PARAM_BYREF}});
constexpr auto p_ApplicationDirectory = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_StateDirectory = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_SetReadOnlyFlag = std::to_array<ParamDesc>({{"a", VT_I4}, {"b", VT_I2}});
constexpr auto p_GetRendererStyles = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_Separator = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_AddToStations = std::to_array<ParamDesc>({{"a", VT_VARIANT, PARAM_BYREF}, {"b", VT_VARIANT, PARAM_BYREF}});
constexpr auto p_StoreLayerConfig = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_HOSTCSI = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_HOSTTAB = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_sfxBlink = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_sfxNone = std::to_array<ParamDesc>({{"result", VT_I4, PARAM_RETVAL}});
constexpr auto p_GetBitmap = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_get_aString = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_put_aString = std::to_array<ParamDesc>({{"value", VT_BSTR}});
constexpr auto p_get_aValue = std::to_array<ParamDesc>({{"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_put_aValue = std::to_array<ParamDesc>({{"value", VT_VARIANT}});
constexpr auto p_get_aCmdFlag = std::to_array<ParamDesc>({{"result", VT_I2, PARAM_RETVAL}});
constexpr auto p_put_aCmdFlag = std::to_array<ParamDesc>({{"value", VT_I2}});
constexpr auto p_XDict = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_GetConfigProperty = std::to_array<ParamDesc>({{"Key", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_LoadCurrentConfigSet = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_SetConfigProperty = std::to_array<ParamDesc>({{"Key", VT_VARIANT, PARAM_BYREF}, {"Value", VT_VARIANT}});
constexpr std::array<ParamDesc, 0> p_CommitConfig{};
constexpr std::array<ParamDesc, 0> p_InitialiseConfig{};
constexpr auto p_CreateConfig = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_DeleteConfig = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_DeleteStoredConfig = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
// Flag joins two markings: when given it is passed by reference, and it may be left out.
// StoreConfig also has a Flag, but a 16-bit one that is not optional.
constexpr auto p_LoadConfigSet = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"Flag", VT_VARIANT, PARAM_BYREF|PARAM_OPTIONAL}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_GetCurrentConfigSetName = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_StoreCommSettings = std::to_array<ParamDesc>({{"Port", VT_I2, PARAM_BYREF}, {"Settings", VT_BSTR, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_StoreConfig = std::to_array<ParamDesc>({{"Name", VT_BSTR, PARAM_BYREF}, {"Flag", VT_I2, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto p_LoadStoredConfigSets = std::to_array<ParamDesc>({{"List", VT_VARIANT, PARAM_BYREF}});
constexpr auto p_LoadConfigSets = std::to_array<ParamDesc>({{"List", VT_VARIANT, PARAM_BYREF}});
constexpr auto p_GeneralSaveLayout = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr std::array<ParamDesc, 0> p_DefaultConfig{};
constexpr std::array<ParamDesc, 0> p_InitAutoSave{};
constexpr auto p_NotifyPortBeingUsed = std::to_array<ParamDesc>({{"Owner", VT_I2, PARAM_BYREF}, {"Port", VT_I2, PARAM_BYREF}, {"InUse", VT_BOOL, PARAM_BYREF}});
constexpr auto p_QuilFindFormTagged = std::to_array<ParamDesc>({{"Tag", VT_BSTR, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}});
constexpr std::array<ParamDesc, 0> p_ObTBeginScan{};
constexpr auto p_ObTNextScan = std::to_array<ParamDesc>({{"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_aBar = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto p_ChangeNul = std::to_array<ParamDesc>({{"Value", VT_VARIANT}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto p_ChangeNull = std::to_array<ParamDesc>({{"Value", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto p_ErrorFatal = std::to_array<ParamDesc>({{"Message", VT_BSTR, PARAM_BYREF}});
constexpr auto p_Assert = std::to_array<ParamDesc>({{"Condition", VT_BOOL}, {"Text", VT_BSTR}});

// Short names for the invoke kinds held by the table's rows. They have to be declared ahead of the
// table, where the macro puts a row's kind in place. In automation these are separate bits, so a
// caller can ask for more than one kind in a single call, such as a method or a property read.
constexpr WORD FUNC = INVOKE_FUNC;
constexpr WORD GET = INVOKE_PROPERTYGET;
constexpr WORD PUT = INVOKE_PROPERTYPUT;
constexpr WORD PUTREF = INVOKE_PROPERTYPUTREF;

// The start-up folders, which the program's libraries read by name.
constexpr auto p_folder = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
// The address of the string is the template argument, so each folder gets a function of its own
// with the plain signature a table row needs, and no lookup at run time. The object pointer has no
// name because it isn't used: the folders belong to the start-up module, not to an instance.
template <const std::string* Text>
HRESULT giveFolder(void*, const Call& c) {
    // The string is read when the call arrives, not when the table is built. The table can
    // therefore be a compile-time constant although the folder names are ordinary strings, and a
    // caller gets the text as it stands at that moment.
    return phrasebook::guarded("Trevast", [&] { phrasebook::returnText(c, *Text); });
}
namespace m = TREVAST_MODULE;

// For the method ReadOnly a row gets the array p_ReadOnly and an invoker made from
// &Trevast::ReadOnly and that same array, so the described and the executed parameters can't drift
// apart. The automation name is a separate argument, which lets two C++ methods such as get_OpMode
// and put_OpMode go under one name. The comma at the end belongs to the macro, as the rows follow
// one another without separators.
#define TREVAST_MEMBER(kind, cpp, name, params) {name, DISPID_AUTO, kind, p_##cpp, &call_method<&Trevast::cpp, p_##cpp>},
// The interface's members come first and the five folders last. Everything that needs the
// interface alone takes the front of this array, so a folder row placed before or among the others
// would slip into the interface and push its last member out.
constexpr Member members[] = {
    ORBELGISAPI_MEMBERS(TREVAST_MEMBER)
    {"ExeDir", DISPID_AUTO, GET, p_folder, &giveFolder<&m::ExeDir>},
    {"tmpDir", DISPID_AUTO, GET, p_folder, &giveFolder<&m::tmpDir>},
    {"HomeDir", DISPID_AUTO, GET, p_folder, &giveFolder<&m::HomeDir>},
    {"TrevastDir", DISPID_AUTO, GET, p_folder, &giveFolder<&m::TrevastDir>},
    {"StatePath", DISPID_AUTO, GET, p_folder, &giveFolder<&m::StatePath>},
};
#undef TREVAST_MEMBER
// The 5 is the number of folder rows written out above: 216 rows less 5 leaves 211. A further
// folder row means raising it to 6, which keeps the interface's count at 211.
constexpr std::size_t kApiCount = std::size(members) - 5;
// Stops the build when the list and the count part ways. With one more interface member the sum is
// 217 - 5 = 212 and the check fails, as it does for a sixth folder row with the 5 left alone. A
// deliberate change of the interface has to change this number too.
static_assert(kApiCount == 211);

// One description for each row, in the same order as the rows, so a count taken from members also
// fits here. It is a named constant because the interface below keeps only a view of it.
constexpr auto funcs = describe_members(members);
// Takes the first 211 descriptions, which leaves the folders out of the type library. A caller
// bound through the library doesn't see ExeDir or StatePath; they are reached by name through
// IDispatch, whose table has all the rows.
constexpr InterfaceDesc apiInterface{"IOrbelGISAPI", IID_IOrbelGISAPI, InterfaceKind::Dual,
                                     std::span<const FuncDesc>(funcs).first(kApiCount)};
// The class implements one interface and marks it as the default, the one a client gets when it
// names only the class. From here to the library each description points at the one before it,
// which fixes their order and calls for objects that last as long as the program.
constexpr ImplDesc implements[] = {{&apiInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr CoClassDesc classes[] = {{"Trevast", CLSID_Trevast, false, implements}};
constexpr const InterfaceDesc* libraryInterfaces[] = {&apiInterface};
constexpr TypeLibDesc library{"OGISSHLL", LIBID_Trevast, 1, 0, 0x409, "Orbel GIS application object", classes,
                              libraryInterfaces};

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("Trevast", std::forward<F>(body));
}

// Hands out another reference to a sub-object.
template <class I>
HRESULT giveObject(const Ptr<I>& object, I** result) {
    // Checked before anything is written, since the next line stores through the pointer.
    if (!result) return E_POINTER;
    *result = object.get();
    // The caller owns the reference it receives and has to release it, so the count goes up on
    // each call: reading a property three times takes three releases. An empty member gives a null
    // object and still returns S_OK, so success alone does not promise an object.
    if (*result) (*result)->AddRef();
    return S_OK;
}

}  // namespace trevast_table

namespace tt = trevast_table;

// Each sub-object is made once and asked for the interface the class will hand out. The pointer
// from make_object is a temporary that ends with its initialiser, and from then on the member's
// own reference keeps the object alive. The leading :: is needed for names such as GpsAPI and
// ObjectsAPI, because inside this class they mean the getter methods. Objects and the import
// dialog are held as plain IDispatch, so their callers go by member name.
Trevast::Trevast()
    : configuration_(Ptr<IConfigurationAPI>::query(make_object<::ConfigurationAPI>().get(), IID_IConfigurationAPI)),
      layers_(Ptr<ILayersAPI>::query(make_object<::LayersAPI>().get(), IID_ILayersAPI)),
      undo_(Ptr<IUndoAPI>::query(make_object<::UndoAPI>().get(), IID_IUndoAPI)),
      gps_(Ptr<IGpsAPI>::query(make_object<::GpsAPI>().get(), IID_IGpsAPI)),
      objects_(Ptr<IDispatch>::query(make_object<::ObjectsAPI>().get(), IID_IDispatch)),
      importDialog_(Ptr<IDispatch>::query(make_object<::ImpDlgAPI>().get(), IID_IDispatch)) {}

// Three ids lead to the same IOrbelGISAPI pointer. A dual interface derives from IDispatch, so one
// pointer can answer for both, and the class's own interface id is served by it as well. The array
// is static because what is returned has to stay valid after the call.
InterfaceMap Trevast::interface_map() {
    static const InterfaceEntry map[] = {own<Trevast, IOrbelGISAPI>(IID_IOrbelGISAPI),
                                         own<Trevast, IOrbelGISAPI>(IID__Trevast),
                                         own<Trevast, IOrbelGISAPI>(IID_IDispatch)};
    return map;
}

// The full table, folders included. It is built on the first call and shared by all instances
// after that; the language makes sure that a static local is initialised once, even when threads
// arrive together. The interface passed with it describes only the first 211 rows.
const MemberTable& Trevast::member_table() {
    static const MemberTable table(tt::members, &tt::apiInterface);
    return table;
}

// The same rows without the five folders, so here the table and its interface description match
// one to one. It is a table of its own, also built on first use, and leaves the full one as it is.
const MemberTable& Trevast::api_members() {
    static const MemberTable table(std::span<const Member>(tt::members).first(tt::kApiCount), &tt::apiInterface);
    return table;
}

const InterfaceDesc& Trevast::interface_desc() { return tt::apiInterface; }

// Returns a reference to a compile-time constant, so it can be called at any time, even before an
// instance exists, and the result never expires.
const TypeLibDesc& Trevast::type_library() { return tt::library; }

// This getter and the five after it share one rule set: a null result pointer gives E_POINTER,
// otherwise the caller gets a counted reference to the instance made in the constructor. Two
// callers therefore work on the same sub-object, and one that keeps its reference can outlast the
// application object.
HRESULT Trevast::Configuration(IConfigurationAPI** result) { return tt::giveObject(configuration_, result); }
HRESULT Trevast::layers(ILayersAPI** result) { return tt::giveObject(layers_, result); }
HRESULT Trevast::UNDO(IUndoAPI** result) { return tt::giveObject(undo_, result); }
HRESULT Trevast::GpsAPI(IGpsAPI** result) { return tt::giveObject(gps_, result); }
// This one and the next give out IDispatch instead of a typed interface, matching how the members
// are held. The type library lists all six results as VT_DISPATCH, so a late-bound caller notices
// no difference.
HRESULT Trevast::ObjectsAPI(IDispatch** result) { return tt::giveObject(objects_, result); }
HRESULT Trevast::IDlgAPI(IDispatch** result) { return tt::giveObject(importDialog_, result); }
