// The document file's formats and the hooks its operations read: the bytes of the small
// streams, the signature clock, the update probe and the storage maker. The operations are
// members of clsCoreDoc, built in core/document/COREDOC_FILE.cpp; see core/storage/README.md
// for the decisions.
#include "core/storage/CDFILE.h"

#include <ctime>
#include <utility>

#include "core/storage/STGMGR.h"
#include "platform/sys/bytes.h"

namespace {

SignatureClock& ClockSlot() {
    static SignatureClock clock;
    return clock;
}

StorageMaker& MakerSlot() {
    static StorageMaker maker;
    return maker;
}

UpdateProbe& ProbeSlot() {
    static UpdateProbe probe;
    return probe;
}

}  // namespace

// ---- Read by the units of the document file ----

namespace cdfile {

void Probe(const char* what) {
    if (ProbeSlot()) ProbeSlot()(what);
}

std::unique_ptr<clsStorage> MakeStorage(const char* typeName) {
    return MakerSlot() ? MakerSlot()(typeName) : NewStorageOfType(typeName);
}

std::uint32_t SignatureTime() {
    if (ClockSlot()) return ClockSlot()();
    return static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace cdfile

// ---- Formats ----

std::string VersionStreamBytes() {
    std::string out(DOCFILE_HEADER);
    out += static_cast<char>(DOCUMENT_VERSION & 0xff);
    out += static_cast<char>((DOCUMENT_VERSION >> 8) & 0xff);
    return out;
}

std::string DocumentNameBytes(const std::string& fileName) {
    std::string out(2, '\0');
    platform::sys::putLE16(reinterpret_cast<std::uint8_t*>(out.data()),
                           static_cast<std::uint16_t>(fileName.size() + 1));
    out += fileName;
    out += '\0';
    return out;
}

std::string SignatureBytes(std::uint32_t time, std::uint32_t tick) {
    std::string out(SIGNATURE_SIZE, '\0');
    auto* at = reinterpret_cast<std::uint8_t*>(out.data());
    platform::sys::putLE32(at, SIGNATURE_FORM);
    platform::sys::putLE32(at + 4, time);
    platform::sys::putLE32(at + 8, tick);
    return out;
}

SignatureClock SetSignatureClock(SignatureClock clock) { return std::exchange(ClockSlot(), std::move(clock)); }

UpdateProbe SetUpdateProbe(UpdateProbe probe) { return std::exchange(ProbeSlot(), std::move(probe)); }

StorageMaker SetStorageMaker(StorageMaker maker) { return std::exchange(MakerSlot(), std::move(maker)); }

std::string UnpackedFileName(std::string_view packedName) {
    std::size_t at = packedName.find_last_of("\\/");
    std::string_view name = at == std::string_view::npos ? packedName : packedName.substr(at + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) return {};
    return std::string(name);
}
