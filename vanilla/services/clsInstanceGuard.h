// clsInstanceGuard: the program's guard against a second copy of itself, a class of the
// program made in-process by its class identifier. Its first member takes the per-user lock
// of the program for the calling process and answers non-zero (the running copy's process
// id, -1 when that cannot be read) when another live process of the program holds it; its
// second member is called by a refused copy just before it ends and releases nothing of the
// running copy. The lock stays with the process that took it, whether or not the guard object
// lives on; the system frees it when that process ends.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"

inline constexpr platform::com::CLSID CLSID_InstanceGuard{
    0xE8AB042E, 0xF005, 0x6952, {0x74, 0x30, 0xEC, 0xCE, 0x35, 0x33, 0xA6, 0x83}};
inline constexpr platform::com::IID IID_IInstanceGuard{
    0x1788E9ED, 0xB8F1, 0xB305, {0x08, 0x76, 0xE6, 0x06, 0x69, 0x72, 0x11, 0xB6}};

class IInstanceGuard : public platform::com::IUnknown {
public:
    // `hWnd` is the caller's window; the lock is the process's, so the handle is not kept.
    virtual platform::com::HRESULT CheckInstance(std::int32_t* hWnd, std::int32_t* result) = 0;
    virtual platform::com::HRESULT ReleaseInstance(std::int32_t* value) = 0;

protected:
    ~IInstanceGuard() = default;
};

class clsInstanceGuard final : public platform::com::ObjectBase<clsInstanceGuard, IInstanceGuard> {
public:
    // The name of the program's lock in the user's run folder.
    static constexpr const char* kLockName = "orbelgis";

    explicit clsInstanceGuard(platform::com::ModuleState& module) : lock_(module) {}
    static platform::com::InterfaceMap interface_map();

    platform::com::HRESULT CheckInstance(std::int32_t* hWnd, std::int32_t* result) override;
    platform::com::HRESULT ReleaseInstance(std::int32_t* value) override;

private:
    platform::com::ModuleLock lock_;
};

// Makes an object of the program's class `clsid` (so far the guard alone): S_OK and the
// interface; REGDB_E_CLASSNOTREG for a class the program does not serve; E_ACCESSDENIED or
// E_FAIL when the guard's lock cannot be set up in the user's run folder.
platform::com::HRESULT CreateProgramClassObject(platform::com::REFCLSID clsid, platform::com::REFIID iid, void** out);
