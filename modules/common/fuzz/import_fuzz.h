// What the import modules' fuzz targets share: the input written to a scratch file of its own
// (the importers take a path), and a sink that takes every object and answers every call,
// whose made objects each target chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/exchange/IMPSINK.h"
#include "platform/sys/sys.h"

namespace importfuzz {

// The path of this run's input: one file a process, rewritten for each input and removed at
// the end.
inline const std::string& WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    struct Scratch {
        std::string path;
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const Scratch scratch{(platform::sys::tempFolder() /
                                  (std::to_string(std::random_device{}()) + "." + name)).string()};
    std::ofstream(scratch.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return scratch.path;
}

// A sink on the stack that accepts everything; CreateObject is the target's.
class AcceptingSink : public IMapImportSink, public IMapImportStatus {
public:
    virtual ~AcceptingSink() = default;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IMapImportStatus) *out = static_cast<IMapImportStatus*>(this);
        else if (iid == IID_IMapImportSink || iid == IID_IUnknown) *out = static_cast<IMapImportSink*>(this);
        else return *out = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Query(clsNamedValue* values) override { return values ? S_OK : E_INVALIDARG; }
    HRESULT AddObject(IUnknown* object, const char*) override { return object ? S_OK : E_FAIL; }
    HRESULT SetAreaDetails(const clsImportAreaDetails*) override { return S_OK; }
    HRESULT GetShape(const char*, IUnknown** out) override { return *out = nullptr, E_FAIL; }
    HRESULT Notify(clsNamedValue) override { return S_OK; }
    // A percentage outside 0 to 100 is a fault of the importer.
    HRESULT SetProgress(std::int16_t percent) override {
        if (percent < 0 || percent > 100) std::abort();
        return S_OK;
    }
    HRESULT ShowStatus(const char*) override { return S_OK; }
    HRESULT ReportMessage(const char*, std::int32_t) override { return S_OK; }
};

}  // namespace importfuzz
