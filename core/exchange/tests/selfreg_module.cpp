// A module that registers itself: its script writes the class, its program name and the
// engine's module key with a FileFormats sub-key (which the tests remove to see whether
// registration ran again). It makes no objects.
#include "platform/com/factory.h"

namespace {

using namespace platform::com;

HRESULT makeNothing(ModuleState&, IUnknown*, IUnknown** object) {
    *object = nullptr;
    return E_NOTIMPL;
}

constexpr const char* kScript = R"(
HKCR
{
    CORE_SELFREG_TEST_MODULE = s 'Self-registering test module'
    {
        CLSID = s '{5E0C7A11-92B4-4C3D-8E6F-1A2B3C4D5E6F}'
    }
    NoRemove CLSID
    {
        ForceRemove {5E0C7A11-92B4-4C3D-8E6F-1A2B3C4D5E6F} = s 'Self-registering test module'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
HKLM
{
    NoRemove SOFTWARE
    {
        NoRemove Orbel
        {
            NoRemove Modules
            {
                CORE_SELFREG_TEST_MODULE
                {
                    CORE_SELFREG_TEST_MODULE = s '{5E0C7A11-92B4-4C3D-8E6F-1A2B3C4D5E6F}'
                    {
                        FileFormats = s 'Test|*.srt'
                    }
                }
            }
        }
    }
}
)";

const ModuleClass kClasses[] = {
    {CLSID{0x5E0C7A11, 0x92B4, 0x4C3D, {0x8E, 0x6F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F}}, &makeNothing, false, kScript},
};

}  // namespace

ORB_COM_MODULE(kClasses)
