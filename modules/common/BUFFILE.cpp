/*
 * Puts one block of memory between the callers and an inner file. The block holds either bytes
 * read ahead or pending output, and m_nMode says which. While reading, the inner file stands at
 * m_nBase + m_nFill; while writing, it stands at m_nBase and the m_nFill bytes have yet to go out.
 * SetReading and SetWriting settle the old contents before they switch, so Read, Write and
 * FillBuffer call them before they touch the block. The static block and its flag are shared by
 * all callers of AcquireFileBuffer.
 */
#include "modules/common/BUFFILE.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

using platform::sys::File;
using platform::sys::FileException;

namespace {

// Most of the time one file is read at a time, and it needs no allocation.
alignas(64) std::uint8_t g_SharedBuffer[FILE_BUFFER_SIZE];
std::atomic<bool> g_SharedBufferHeld{false};

}  // namespace

std::uint8_t* AcquireFileBuffer(std::int32_t& size) {
    if (size < 1) size = FILE_BUFFER_SIZE;
    bool free = false;
    // The exchange tests and claims the static block in one step, so two threads cannot both get
    // it. The caller's size becomes what it really got: a request for 100 bytes returns 16384,
    // while one for 64000 goes to the heap.
    if (size <= FILE_BUFFER_SIZE && g_SharedBufferHeld.compare_exchange_strong(free, true)) {
        size = FILE_BUFFER_SIZE;
        return g_SharedBuffer;
    }
    return new std::uint8_t[static_cast<std::size_t>(size)];
}

void ReleaseFileBuffer(std::uint8_t* buffer) {
    if (!buffer) return;
    if (buffer == g_SharedBuffer)
        g_SharedBufferHeld.store(false);
    else
        delete[] buffer;
}

clsBufferedFile::clsBufferedFile(File* inner, std::int32_t bufferSize) { Attach(inner, bufferSize); }

clsBufferedFile::~clsBufferedFile() {
    try {
        Detach();
    } catch (const FileException&) {
        // An exception must not leave a destructor. Detach threw before it reached its own
        // release, so the block goes back here.
        ReleaseFileBuffer(std::exchange(m_pBuffer, nullptr));
    }
}

bool clsBufferedFile::Attach(File* inner, std::int32_t bufferSize) {
    Detach();
    m_bMoreData = true;
    if (!inner) return false;
    m_pInner = inner;
    m_nBufferSize = bufferSize;
    m_pBuffer = AcquireFileBuffer(m_nBufferSize);
    m_nBase = inner->GetPosition();
    m_nFill = m_nNext = 0;
    m_nMode = modeNone;
    m_bMoreData = true;
    m_strFileName = inner->GetFilePath();
    return true;
}

File* clsBufferedFile::Detach() {
    if (!m_pInner) return nullptr;
    WritePending();
    // The inner file is left where reading stopped.
    if (m_nMode == modeReading && m_nNext != m_nFill) m_pInner->Seek(static_cast<std::int64_t>(GetPosition()), begin);
    ReleaseFileBuffer(std::exchange(m_pBuffer, nullptr));
    m_nFill = m_nNext = 0;
    m_nMode = modeNone;
    m_nBufferSize = FILE_BUFFER_SIZE;
    return std::exchange(m_pInner, nullptr);
}

void clsBufferedFile::WritePending() {
    if (m_nMode != modeWriting || m_nFill == 0) return;
    // The count is cleared before the write, so the bytes of a failed write are dropped and a
    // later Detach does not send them again. m_nBase moves only on success.
    std::uint32_t count = std::exchange(m_nFill, 0);
    m_pInner->Write(m_pBuffer, count);
    m_nBase += count;
}

void clsBufferedFile::SetReading() {
    if (m_nMode == modeReading) return;
    WritePending();
    m_nFill = m_nNext = 0;
    m_nMode = modeReading;
}

void clsBufferedFile::SetWriting() {
    if (m_nMode == modeWriting) return;
    if (m_nMode == modeReading) {
        // Reading ahead has carried the inner file too far: with base 0, 16384 bytes loaded and
        // 100 consumed, the next write must land at 100.
        m_nBase += m_nNext;
        m_pInner->Seek(static_cast<std::int64_t>(m_nBase), begin);
    }
    m_nFill = m_nNext = 0;
    m_nMode = modeWriting;
}

bool clsBufferedFile::FillBuffer() {
    if (!m_pInner) return m_bMoreData = false;
    SetReading();
    m_nBase += m_nFill;
    m_nFill = m_nNext = 0;
    m_nFill = m_pInner->Read(m_pBuffer, static_cast<std::uint32_t>(m_nBufferSize));
    return m_bMoreData = m_nFill > 0;
}

std::uint32_t clsBufferedFile::Read(void* buffer, std::uint32_t count) {
    if (!m_pInner) return 0;
    SetReading();
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        if (m_nNext == m_nFill && !FillBuffer()) break;
        std::uint32_t n = std::min(count - done, m_nFill - m_nNext);
        std::memcpy(out + done, m_pBuffer + m_nNext, n);
        m_nNext += n;
        done += n;
    }
    return done;
}

void clsBufferedFile::Write(const void* buffer, std::uint32_t count) {
    if (!m_pInner) throw FileException(FileException::invalidFile, 0, m_strFileName);
    SetWriting();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        // A full block goes out only when more bytes follow, so n is at least 1 and the loop
        // always advances.
        if (m_nFill == static_cast<std::uint32_t>(m_nBufferSize)) WritePending();
        std::uint32_t n = std::min(count, static_cast<std::uint32_t>(m_nBufferSize) - m_nFill);
        std::memcpy(m_pBuffer + m_nFill, in, n);
        m_nFill += n;
        in += n;
        count -= n;
    }
}

std::uint64_t clsBufferedFile::Seek(std::int64_t offset, SeekPosition from) {
    if (!m_pInner) throw FileException(FileException::invalidFile, 0, m_strFileName);
    std::int64_t target = offset;
    if (from == current)
        target += static_cast<std::int64_t>(GetPosition());
    else if (from == end)
        target += static_cast<std::int64_t>(GetLength());
    if (target < 0) throw FileException(FileException::badSeek, 0, m_strFileName);
    auto wanted = static_cast<std::uint64_t>(target);
    // The upper bound is inclusive: a target just behind the last loaded byte keeps the block, and
    // the next Read refills it.
    if (m_nMode == modeReading && wanted >= m_nBase && wanted <= m_nBase + m_nFill) {
        m_nNext = static_cast<std::uint32_t>(wanted - m_nBase);
        return wanted;
    }
    WritePending();
    m_pInner->Seek(target, begin);
    m_nBase = wanted;
    m_nFill = m_nNext = 0;
    m_bMoreData = true;
    return wanted;
}

std::uint64_t clsBufferedFile::GetPosition() const {
    if (m_nMode == modeReading) return m_nBase + m_nNext;
    if (m_nMode == modeWriting) return m_nBase + m_nFill;
    return m_nBase;
}

std::uint64_t clsBufferedFile::GetLength() const {
    if (!m_pInner) return 0;
    std::uint64_t length = m_pInner->GetLength();
    // Pending output may reach past the inner file's end: 20 bytes waiting at base 90 of a
    // 100-byte file make the length 110.
    return m_nMode == modeWriting ? std::max(length, m_nBase + m_nFill) : length;
}

void clsBufferedFile::Flush() {
    if (!m_pInner) return;
    WritePending();
    m_pInner->Flush();
}

void clsBufferedFile::Close() {
    if (File* inner = Detach()) inner->Close();
}

void clsBufferedFile::Abort() {
    try {
        Close();
    } catch (const FileException&) {
        ReleaseFileBuffer(std::exchange(m_pBuffer, nullptr));
        // m_pInner is still set only if Detach failed; if the inner Close failed, Detach had
        // already cleared it.
        if (m_pInner) std::exchange(m_pInner, nullptr)->Abort();
    }
}
