/*
 * Reads a design file one element at a time. Open creates the inner file and puts the read buffer
 * over it, each successful ReadElement moves on by one element, and Rewind starts over. The inner
 * file is held twice, by m_pOwned for its lifetime and by the base class as a plain pointer, so
 * Close detaches before it deletes.
 */
#include "modules/common/DGNFILE.h"

#include <cstring>
#include <filesystem>

using platform::sys::File;
using platform::sys::FileException;

clsDGNFile::~clsDGNFile() {
    try {
        Close();
    } catch (const FileException&) {
        m_pOwned.reset();
    }
}

bool clsDGNFile::Open(const std::string& path, unsigned, FileException* error) {
    Close();
    // A pipe or a device could hold the import; only regular files are read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    auto inner = std::make_unique<File>();
    if (!inner->Open(path, File::modeRead | File::shareDenyWrite | File::typeBinary, error)) return false;
    m_pOwned = std::move(inner);
    return Attach(m_pOwned.get(), DGN_READ_BUFFER_SIZE);
}

void clsDGNFile::Close() {
    if (File* inner = Detach()) inner->Close();
    m_pOwned.reset();
}

bool clsDGNFile::ReadElement(std::uint8_t (&header)[dgn::HEADER_SIZE], std::vector<std::uint8_t>& body,
                             std::uint32_t& bodyLength) {
    bodyLength = 0;
    if (!m_pInner) return false;
    // The end marker ends the file even where no whole header follows it.
    std::memset(header, 0, dgn::HEADER_SIZE);
    if (Read(header, 2) != 2) return false;
    if ((header[1] & 0x7F) == dgn::END_OF_DESIGN) {
        // The count read is ignored: header bytes the file no longer has stay 0 from the memset.
        Read(header + 2, dgn::HEADER_SIZE - 2);
        dgn::PutWord(header, static_cast<std::uint16_t>(dgn::GetWord(header) & ~0x8080u));
        return true;
    }
    if (Read(header + 2, dgn::HEADER_SIZE - 2) != dgn::HEADER_SIZE - 2) return false;
    const dgn::ElementHeader h = dgn::ParseHeader(header);
    if (h.BodyLength() < 0) return false;
    const auto length = static_cast<std::uint32_t>(h.BodyLength());
    if (body.size() < length) body.resize(length);
    if (length && Read(body.data(), length) != length) return false;
    bodyLength = length;
    return true;
}

void clsDGNFile::Rewind() {
    if (!m_pInner) return;
    SetReading();
    // The inner file is moved directly, since the buffered Seek would keep the loaded bytes when 0
    // lies among them. m_nFill must be 0 before FillBuffer, which adds it to m_nBase.
    m_pInner->Seek(0, begin);
    m_nBase = 0;
    m_nFill = m_nNext = 0;
    FillBuffer();
}
