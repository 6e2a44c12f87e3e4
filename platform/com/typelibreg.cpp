#include "platform/com/typelibreg.h"

#include <cstdio>
#include <string>

#include "platform/registry/registry.h"

namespace platform::com {

namespace {

std::string hex(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

bool set_default(std::string_view path, std::string_view value) {
    auto key = registry::Key::create(registry::HKEY_CLASSES_ROOT, path);
    return key && key->setString({}, value);
}

}  // namespace

HRESULT register_type_library(const TypeLibDesc& lib, std::string_view modulePath) {
    std::string libid = lib.libid.to_string();
    std::string version = hex(lib.major) + "." + hex(lib.minor);
    std::string base = "TypeLib\\" + libid + "\\" + version;
    std::string folder(modulePath.substr(0, modulePath.find_last_of('/') == std::string_view::npos
                                                ? 0
                                                : modulePath.find_last_of('/')));
    bool ok = set_default(base, lib.help ? lib.help : lib.name) &&
              set_default(base + "\\" + hex(lib.lcid) + "\\linux64", modulePath) &&
              set_default(base + "\\FLAGS", "0") && set_default(base + "\\HELPDIR", folder);
    for (const InterfaceDesc* itf : lib.interfaces) {
        if (!ok) break;
        if (itf->kind == InterfaceKind::Custom) continue;  // no proxies: only automation interfaces
        std::string key = "Interface\\" + itf->iid.to_string();
        ok = set_default(key, itf->name) && set_default(key + "\\TypeLib", libid);
        if (ok) {
            auto typelib = registry::Key::open(registry::HKEY_CLASSES_ROOT, key + "\\TypeLib");
            ok = typelib && typelib->setString("Version", version);
        }
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace platform::com
