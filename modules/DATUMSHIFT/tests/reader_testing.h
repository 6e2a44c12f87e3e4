// A structured file reader straight from the structread module's class object, for code that
// reads through the reader's interface without the registry.
#pragma once

#include <cstdlib>

#include "modules/structread/STRUCTREAD.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"

namespace datumshift_testing {

inline platform::com::Ptr<structread::IStructuredFileReader> NewReader() {
    using GetClassObject = HRESULT (*)(platform::com::REFCLSID, platform::com::REFIID, void**);
    auto* module = platform::com::ModuleLoader::load(STRUCTREAD_MODULE);
    auto get = module ? module->function<GetClassObject>("DllGetClassObject") : nullptr;
    platform::com::Ptr<platform::com::IClassFactory> factory;
    platform::com::Ptr<structread::IStructuredFileReader> reader;
    if (!get || FAILED(get(structread::CLSID_StructuredFileReader, platform::com::IID_IClassFactory,
                           factory.put_void())) ||
        FAILED(factory->CreateInstance(nullptr, structread::IID_IStructuredFileReader, reader.put_void())))
        std::abort();
    return reader;
}

}  // namespace datumshift_testing
