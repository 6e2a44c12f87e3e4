/*
 * Supplies the behaviour that concrete storages inherit: element copies, the closing notice and
 * the progress arithmetic. Copying is mutually recursive: CopyStorage walks the elements and hands
 * each to CopyElement, which moves bytes in blocks or opens a sub-storage on both sides and calls
 * CopyStorage on it. A copy with progress is run twice with NextStage in between, because
 * CopyElement merely adds up stream sizes while the progress object is counting. Moves and
 * destroys go down the same path with STG_COPY_MOVE set.
 */
#include "core/storage/STG.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orbel/BASEKITS.h"
#include "platform/sys/sys.h"

using platform::sys::File;
using platform::sys::FileException;

// ---- clsStorageProgress ----

void clsStorageProgress::OnNotify(std::int32_t, void*, void*, void*) {}

void clsStorageProgress::HandlerThunk(std::int32_t code, void* data, void* sender, void* listener, bool* stop) {
    static_cast<clsStorageProgress*>(listener)->OnNotify(code, data, sender, stop);
}

// With a total of 1000, going from 95 to 105 turns 9 into 10 and sends a notice, while 105 to 109
// sends none. The cap at 100 covers streams that grew after they were counted.
void clsStorageProgress::Advance(std::int64_t n) {
    if (IsCounting()) {
        m_nTotal += n;
        return;
    }
    if (m_nTotal <= 0) {
        m_nCurrent += n;
        return;
    }
    std::int64_t before = std::min<std::int64_t>(m_nCurrent * 100 / m_nTotal, 100);
    m_nCurrent += n;
    std::int64_t after = std::min<std::int64_t>(m_nCurrent * 100 / m_nTotal, 100);
    if (before != after) {
        // The notice points at this local, so a listener has to read the value during the call and
        // not keep the pointer.
        std::int16_t percent = static_cast<std::int16_t>(after);
        Notify(STG_PROGRESS_NOTICE, &percent);
    }
}

// Listeners may hear 100 twice, from the last Advance and from here; a copy of zero bytes gets it
// from here alone.
void clsStorageProgress::NextStage() {
    ++m_nStage;
    if (m_nStage > 2) CORE_REPORT(CORE_ERROR, "Progress stage >2!");
    if (m_nStage == 2) {
        std::int16_t percent = 100;
        Notify(STG_PROGRESS_NOTICE, &percent);
    }
}

// ---- clsStorage ----

namespace {

std::vector<StorageClosingHook>& ClosingHooks() {
    static std::vector<StorageClosingHook> hooks;
    return hooks;
}

}  // namespace

// A null hook is ignored and a repeated one is kept once, so a hook runs once per notice.
void AddStorageClosingHook(StorageClosingHook hook) {
    std::vector<StorageClosingHook>& hooks = ClosingHooks();
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

clsStorage::~clsStorage() = default;

bool clsStorage::Notify(std::int32_t code, void* data) {
    // The loop walks the shared vector itself, so a hook must not add another hook while it runs.
    if (code == StorageClosing)
        for (StorageClosingHook hook : ClosingHooks()) hook();
    return m_Notifier.Notify(code, data, this);
}

bool clsStorage::SupportsFeature(int) const { return false; }

bool clsStorage::IsWildcard(const char* name) const { return name && std::strcmp(name, "*") == 0; }

bool clsStorage::NamesMatch(const char* pattern, const char* name) const {
    if (!pattern || !*pattern || IsWildcard(pattern)) return true;
    return name && platform::sys::equalsNoCase(pattern, name);
}

bool clsStorage::Open(const std::string&, std::uint16_t) { return false; }
bool clsStorage::Rename(const std::string&) { return false; }
bool clsStorage::Destroy() { return false; }
void clsStorage::NotifyClosing() {}

std::uint16_t clsStorage::GetElementAttributes(const char* name) {
    clsElementInfo info;
    return GetElementInfo(name, &info) ? info.flags : 0;
}

bool clsStorage::SetElementAttributes(const char*, std::uint16_t) { return false; }

void clsStorage::SetProgress(clsStorageProgress* progress) { m_pProgress = progress; }

bool clsStorage::CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName) {
    if (!destination || !name) return false;
    if (!newName) newName = name;
    clsElementInfo info;
    if (!GetElementInfo(name, &info)) return false;

    if (info.IsStorage()) {
        if (mode & STG_COPY_STREAMS_ONLY) return true;
        std::unique_ptr<clsStorage> source = OpenStorage(name, 0);
        if (!source) return false;
        std::unique_ptr<clsStorage> target = destination->OpenStorage(newName, STG_OPEN_CREATE);
        if (!target) {
            source->Close(0);
            return false;
        }
        // The nested copy reports to the same progress object. Sub-storages are handled before the
        // counting check below, so a counting pass descends too and includes nested streams in the
        // total.
        source->SetProgress(m_pProgress);
        bool ok = source->CopyStorage("*", target.get(), mode);
        target->Close(0);
        source->Close(0);
        return ok;
    }

    // Tested before counting, so that a stream skipped by the copy is left out of the total as
    // well.
    if ((mode & STG_COPY_KEEP) && destination->GetElementInfo(newName, nullptr)) return true;
    if (m_pProgress && m_pProgress->IsCounting()) {
        m_pProgress->Advance(info.size);
        return true;
    }

    // The source is destroyed only after every byte was read and written: a failure on
    // either side fails the copy and leaves the source whole.
    bool ok = true;
    try {
        std::unique_ptr<File> in = OpenStream(name, 0, STG_NO_SIZE_HINT);
        if (!in) return false;
        GetElementInfo(name, &info);
        // 0x7fffffff itself means "no hint" and larger sizes don't fit the signed type, so
        // 0x7ffffffe is the largest size passed on; 5000 bytes give the hint 5000.
        std::int32_t hint = info.size <= 0x7ffffffeu ? static_cast<std::int32_t>(info.size) : STG_NO_SIZE_HINT;
        std::unique_ptr<File> out = destination->OpenStream(newName, STG_OPEN_CREATE, hint);
        if (!out) {
            in->Close();
            return false;
        }
        std::vector<std::uint8_t> block(STG_COPY_BLOCK);
        std::uint64_t copied = 0;
        try {
            for (;;) {
                std::uint32_t n = in->Read(block.data(), STG_COPY_BLOCK);
                if (n == 0) break;
                out->Write(block.data(), n);
                copied += n;
                if (m_pProgress) m_pProgress->Advance(n);
            }
            // A destination made with the expected size must not keep bytes it never got.
            if (out->GetLength() > copied) out->SetLength(copied);
            // Closed inside the try, so an error raised while closing also fails the copy and
            // keeps the source.
            out->Close();
        } catch (const FileException&) {
            ok = false;
            out->Abort();
        }
        in->Close();
    } catch (const FileException&) {
        return false;
    }
    // Both streams are closed by now, so the source element is no longer held open by this copy
    // when it is destroyed.
    if (ok && (mode & STG_COPY_MOVE)) DestroyElement(name);
    return ok;
}

bool clsStorage::CopyStorage(const char* name, clsStorage* destination, std::uint16_t mode) {
    if (!IsWildcard(name)) return CopyElement(name, destination, mode, nullptr);
    if (mode & STG_COPY_STREAMS_ONLY) mode |= STG_COPY_MOVE;
    // The walk's position lives in this storage, so FindElement must be able to go on after
    // CopyElement has queried, opened or destroyed elements. The first failure ends the walk; what
    // was copied before it stays in the destination.
    for (const clsElementInfo* element = FindElement("*", 0); element; element = FindElement(nullptr, 0)) {
        std::string elementName = element->name;  // the record changes under the copy
        if (!CopyElement(elementName.c_str(), destination, mode, nullptr)) return false;
    }
    return true;
}

bool clsStorage::MoveStorage(const char* name, clsStorage* destination, std::uint16_t mode) {
    return CopyStorage(name, destination, mode | STG_COPY_MOVE);
}

bool clsStorage::MoveElement(const char* name, clsStorage* destination, std::uint16_t mode) {
    return MoveStorage(name, destination, mode);
}

// Expressed as a move to a null destination. CopyElement above answers false to that before
// touching anything, so the removal itself is left to a storage's overrides.
bool clsStorage::DestroyElement(const char* name, std::uint16_t mode) {
    return CopyStorage(name, nullptr, mode | STG_COPY_MOVE);
}

bool clsStorage::DestroyElement(const char* name) { return DestroyElement(name, 0); }

void clsStorage::OnNotify(std::int32_t, void*, void*, void*) {}

void clsStorage::HandlerThunk(std::int32_t code, void* data, void* sender, void* listener, bool* stop) {
    static_cast<clsStorage*>(listener)->OnNotify(code, data, sender, stop);
}
