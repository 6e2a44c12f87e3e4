// The DATUMSHIFT module: CTransform with its custom and dual faces, the position objects it
// hands out, the type library DATUMSHIFT and the registry script.
#include "modules/DATUMSHIFT/CTRANSFORM.h"

#include <exception>
#include <new>
#include <string>

#include "modules/DATUMSHIFT/CONFIG.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/internal.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/sys/faults.h"
#include "platform/sys/file.h"

using namespace platform::com;

namespace datumshift {
namespace {

// Shared by every CTransform: set by each Open, read by SaveAs and ConfigFilename.
std::string s_configFilename;

// ---- the type library ----

constexpr ParamDesc doParams[] = {{"input1", VT_R8}, {"input2", VT_R8}, {"pVal", VT_DISPATCH, PARAM_RETVAL}};
// The entry marked PARAM_RETVAL describes the method's result, which the member functions below
// write to the call's result and not to an argument.
constexpr ParamDesc openParams[] = {{"Name", VT_BSTR}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc saveParams[] = {{"Name", VT_BSTR}};
constexpr ParamDesc calibrateParams[] = {{"input1", VT_R8},  {"input2", VT_R8},  {"input3", VT_R8},
                                         {"output1", VT_R8}, {"output2", VT_R8}, {"output3", VT_R8}};
constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retDouble[] = {{"pVal", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc inDouble[] = {{"newVal", VT_R8}};

// The numbers are the dispatch ids clients bind to. They must agree with transformMembers further
// down, which pairs the same ids and parameter lists with code.
constexpr FuncDesc transformFuncs[] = {
    {"Do", 1, INVOKE_FUNC, doParams},
    {"Open", 2, INVOKE_FUNC, openParams},
    {"SaveAs", 3, INVOKE_FUNC, saveParams},
    {"Calibrate", 4, INVOKE_FUNC, calibrateParams},
    {"ConfigFilename", 5, INVOKE_PROPERTYGET, retText},
};
// Reading and writing a property share one id and differ only in the invoke kind, so both entries
// are needed for each coordinate.
constexpr FuncDesc positionFuncs[] = {
    {"X", 1, INVOKE_PROPERTYGET, retDouble},
    {"X", 1, INVOKE_PROPERTYPUT, inDouble},
    {"Y", 2, INVOKE_PROPERTYGET, retDouble},
    {"Y", 2, INVOKE_PROPERTYPUT, inDouble},
};

// Also handed to the member table of CTransform, so the description in the type library and the
// dispatch calls rest on the same data.
constexpr InterfaceDesc transformInterface{"IDCTransform", IID_IDCTransform, InterfaceKind::Dual, transformFuncs};
constexpr InterfaceDesc positionInterface{"IDMPTPosition", IID_IDMPTPosition, InterfaceKind::Dual, positionFuncs};
constexpr ImplDesc transformImpls[] = {{&transformInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr CoClassDesc coclasses[] = {
    {"CTransform", CLSID_CTransform, true, transformImpls, "DATUMSHIFT Class"},
};
// Position has an interface here but no entry among the classes: clients get such objects only
// from Do and cannot create them.
constexpr const InterfaceDesc* interfaces[] = {&transformInterface, &positionInterface};
constexpr TypeLibDesc library{"DATUMSHIFT", LIBID_DATUMSHIFT, 2, 0, 0x409, "Orbel GPS Library", coclasses,
                              interfaces};

// ---- the position object ----

class Position final : public ObjectBase<Position, DispatchImpl<Position, IDMPTPosition>> {
public:
    // Holds a plain copy of the coordinates. Writing X or Y changes this object only and has no
    // effect on the transform that produced it.
    Position(ModuleState& module, double x, double y) : lock_(module), x_(x), y_(y) {}

    // IDispatch is answered with the dual interface, so late-bound and early-bound callers reach
    // the same object.
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<Position, IDMPTPosition>(IID_IDMPTPosition),
            own<Position, IDMPTPosition>(IID_IDispatch),
        };
        return map;
    }
    static const MemberTable& member_table();

    HRESULT get_X(double* value) override { return Get(x_, value); }
    HRESULT put_X(double value) override { x_ = value; return S_OK; }
    HRESULT get_Y(double* value) override { return Get(y_, value); }
    HRESULT put_Y(double value) override { y_ = value; return S_OK; }

private:
    // The shared getter keeps the null check in one place; the setters take values and need none.
    static HRESULT Get(double field, double* value) {
        if (!value) return E_POINTER;
        *value = field;
        return S_OK;
    }

    // Held as long as the position exists, since a client may keep it after releasing the
    // CTransform that made it.
    ModuleLock lock_;
    double x_;
    double y_;
};

// The dispatch table passes the object as an untyped pointer. It must point to the Position
// itself, because the static_cast neither checks nor adjusts it.
Position& position(void* p) { return *static_cast<Position*>(p); }

constexpr Member positionMembers[] = {
    {"X", 1, INVOKE_PROPERTYGET, retDouble,
     [](void* s, const Call& c) {
         // The result's type tag is set along with the value: the getter fills in only the number,
         // and the caller needs the tag to know which field of the variant to read.
         c.result->vt = VT_R8;
         return position(s).get_X(&c.result->dblVal);
     }},
    {"X", 1, INVOKE_PROPERTYPUT, inDouble, [](void* s, const Call& c) { return position(s).put_X(c.r8(0)); }},
    {"Y", 2, INVOKE_PROPERTYGET, retDouble,
     [](void* s, const Call& c) {
         c.result->vt = VT_R8;
         return position(s).get_Y(&c.result->dblVal);
     }},
    {"Y", 2, INVOKE_PROPERTYPUT, inDouble, [](void* s, const Call& c) { return position(s).put_Y(c.r8(0)); }},
};

// Built on first use and then shared by all positions. It is defined here, after the class,
// because it needs the member list, whose functions in turn call into the complete class.
const MemberTable& Position::member_table() {
    static const MemberTable table(positionMembers, &positionInterface);
    return table;
}

// ---- CTransform ----

class CTransform final : public ObjectBase<CTransform, ICTransform, DispatchImpl<CTransform, IDCTransform>> {
public:
    explicit CTransform(ModuleState& module) : module_(module), lock_(module) {}

    // Two faces lead to one object: ICTransform takes plain C strings, IDCTransform takes BSTR.
    // IDispatch leads to the second.
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<CTransform, ICTransform>(IID_ICTransform),
            own<CTransform, IDCTransform>(IID_IDCTransform),
            own<CTransform, IDCTransform>(IID_IDispatch),
        };
        return map;
    }
    static const MemberTable& member_table();

    // Converts the point and hands it out as a new Position. No exception passes the interface;
    // failures come back as result codes, with the result left null.
    HRESULT Do(double input1, double input2, IDispatch** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        try {
            GridPoint p{input1, input2};
            // Without a loaded transform the input comes back unchanged and the call still
            // succeeds.
            if (transform_) p = transform_->Forward(p);
            auto* made = new Position(module_, p.x, p.y);
            // This is the reference the caller receives and must release.
            made->AddRef();
            *result = made;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    // Success is told through built, not through the return code, which is S_OK even when no
    // transform could be made. The file name is recorded before loading, so ConfigFilename answers
    // after a failed Open too.
    HRESULT Open(const char* name, std::int32_t* built) override {
        const std::string wanted = name ? name : "";
        if (built) *built = 1;
        try {
            s_configFilename = ConfigFilePath();
            // The old transform is dropped before the new one is read. After a failed Open none is
            // selected, so Do passes points through and SaveAs and Calibrate only leave a message.
            transform_.reset();
            transform_.reset(LoadTransform(wanted));
        } catch (const std::bad_alloc&) {
            detail::OutOfMemory("modules/DATUMSHIFT/CTRANSFORM.cpp");
        } catch (...) {
        }
        // Tests the outcome rather than the cause: a missing file, an unknown block and a caught
        // exception all end here with the pointer still null.
        if (!transform_) {
            detail::Message("The transform " + wanted + " could not be created.");
            if (built) *built = 0;
        }
        return S_OK;
    }

    // Appends the current transform to the configuration file as a block of the given name. It
    // uses the path recorded by the last Open of any CTransform, as that string is shared.
    HRESULT SaveAs(const char* name) override {
        if (!transform_) {
            detail::Message("No valid transform is currently selected");
            return S_OK;
        }
        platform::sys::File file;
        // Appended to as it stands: never created, never emptied.
        if (!platform::sys::canWrite(s_configFilename) ||
            !file.Open(s_configFilename, platform::sys::File::modeWrite | platform::sys::File::modeAppend |
                                             platform::sys::File::modeNoFollow)) {
            detail::Message("File could not be opened ");
            return E_FAIL;
        }
        // WriteBlock takes no file argument and finds the output through this shared setting, so
        // it must be in place before the call.
        SetOutputFile(&file);
        try {
            transform_->WriteBlock(name ? name : "");
        } catch (...) {
        }
        // Reset even after an exception, since the file is local and the setting would otherwise
        // point to a dead object. With no output file set, a chain's WriteBlock writes nothing.
        SetOutputFile(nullptr);
        file.Abort();
        return S_OK;
    }

    // The third coordinate of both points is accepted but not used. The first pair is the source
    // and the second the target; with no transform loaded the call leaves a message and returns
    // S_OK.
    HRESULT Calibrate(double input1, double input2, double, double output1, double output2, double) override {
        if (!transform_) {
            detail::Message("No valid transform is currently selected");
            return S_OK;
        }
        try {
            transform_->Calibrate({input1, input2}, {output1, output2});
        } catch (...) {
            detail::Message("An exception was caught in clsCTransform::Calibrate");
        }
        return S_OK;
    }

    // Converts the text to UTF-8 and calls the plain-string form, so both faces share one
    // behavior. The integer answer becomes a VARIANT_BOOL, and a null built is allowed.
    HRESULT Open(BSTR name, VARIANT_BOOL* built) override {
        std::int32_t answer = 0;
        HRESULT hr = Open(bstr_to_utf8(name).c_str(), &answer);
        if (built) *built = variant_bool(answer != 0);
        return hr;
    }
    HRESULT SaveAs(BSTR name) override { return SaveAs(bstr_to_utf8(name).c_str()); }
    // Returns a new BSTR on each call. Before the first Open in the process, the shared path is
    // still empty.
    HRESULT get_ConfigFilename(BSTR* path) override {
        if (!path) return E_POINTER;
        *path = bstr_from_utf8(s_configFilename);
        return S_OK;
    }

private:
    // Kept because Do needs it to construct positions, each of which takes a lock of its own.
    ModuleState& module_;
    ModuleLock lock_;
    // Null until an Open succeeds, and null again after one that fails, so each method tests it
    // before use.
    TransformPtr transform_;
};

CTransform& ctransform(void* p) { return *static_cast<CTransform*>(p); }

constexpr Member transformMembers[] = {
    {"Do", 1, INVOKE_FUNC, doParams,
     [](void* s, const Call& c) {
         c.result->vt = VT_DISPATCH;
         // Called through the dual interface, where Open and SaveAs take BSTR; the class also has
         // the plain-string forms of both.
         return static_cast<IDCTransform&>(ctransform(s)).Do(c.r8(0), c.r8(1), &c.result->pdispVal);
     }},
    {"Open", 2, INVOKE_FUNC, openParams,
     [](void* s, const Call& c) {
         c.result->vt = VT_BOOL;
         return static_cast<IDCTransform&>(ctransform(s)).Open(c.arg(0).bstrVal, &c.result->boolVal);
     }},
    {"SaveAs", 3, INVOKE_FUNC, saveParams,
     [](void* s, const Call& c) { return static_cast<IDCTransform&>(ctransform(s)).SaveAs(c.arg(0).bstrVal); }},
    {"Calibrate", 4, INVOKE_FUNC, calibrateParams,
     [](void* s, const Call& c) {
         // Arguments are fetched by their declared position: 0 to 2 are the input point and 3 to 5
         // the output point.
         return static_cast<IDCTransform&>(ctransform(s))
             .Calibrate(c.r8(0), c.r8(1), c.r8(2), c.r8(3), c.r8(4), c.r8(5));
     }},
    {"ConfigFilename", 5, INVOKE_PROPERTYGET, retText,
     [](void* s, const Call& c) {
         c.result->vt = VT_BSTR;
         return ctransform(s).get_ConfigFilename(&c.result->bstrVal);
     }},
};

// One table serves all instances; the object to act on is passed to the member functions with each
// call.
const MemberTable& CTransform::member_table() {
    static const MemberTable table(transformMembers, &transformInterface);
    return table;
}

// ---- creation and registration ----

HRESULT makeTransform(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = (new CTransform(module))->identity();
    (*object)->AddRef();
    return S_OK;
}

// The class and ProgID keys are replaced on registration; the product's SOFTWARE, Orbel,
// Modules and Categories keys stay on unregistration.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove CTransform.2 = s 'DATUMSHIFT Class'\n"
    "    {\n"
    "        CLSID = s '{B4B92257-45D3-6DBA-1CE7-A957D142D494}'\n"
    "    }\n"
    "    ForceRemove CTransform = s 'DATUMSHIFT Class'\n"
    "    {\n"
    "        CLSID = s '{B4B92257-45D3-6DBA-1CE7-A957D142D494}'\n"
    "        CurVer = s 'CTransform.2'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove {B4B92257-45D3-6DBA-1CE7-A957D142D494} = s 'DATUMSHIFT Class'\n"
    "        {\n"
    "            ProgID = s 'CTransform.2'\n"
    "            VersionIndependentProgID = s 'CTransform'\n"
    "            Programmable\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '{D0922560-B0E4-6C11-CF3F-E3061897DC4C}'\n"
    "        }\n"
    "    }\n"
    "}\n"
    "HKLM\n"
    "{\n"
    "    NoRemove SOFTWARE\n"
    "    {\n"
    "        NoRemove Orbel\n"
    "        {\n"
    "            NoRemove Modules\n"
    "            {\n"
    "                DATUMSHIFT\n"
    "                {\n"
    "                    val CTransform = s '{B4B92257-45D3-6DBA-1CE7-A957D142D494}'\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Library\n"
    "                {\n"
    "                    val CTransform = s '{B4B92257-45D3-6DBA-1CE7-A957D142D494}'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

// Ties the class id to the function that creates the object and to its registry script. The same
// id is spelled out as text in the script and must stay equal to CLSID_CTransform.
const ModuleClass classes[] = {
    {CLSID_CTransform, &makeTransform, false, kScript},
};

}  // namespace
}  // namespace datumshift

// Hands the module support code the class list and the type library, which is why both are named
// with their namespace from outside it.
ORB_COM_MODULE(datumshift::classes, &datumshift::library)
