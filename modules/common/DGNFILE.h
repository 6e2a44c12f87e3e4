// The DGN element reader: a buffered file over a design file of its own, read element by
// element into a body buffer that grows and never shrinks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/common/BUFFILE.h"
#include "modules/common/DGNFMT.h"

inline constexpr std::int32_t DGN_READ_BUFFER_SIZE = 64000;

class clsDGNFile : public clsBufferedFile {
public:
    clsDGNFile() = default;
    ~clsDGNFile() override;

    // Opens the path (a regular file) read-only behind a 64000-byte buffer, whatever the
    // flags ask; false when it cannot be opened.
    bool Open(const std::string& path, unsigned openFlags = modeRead,
              platform::sys::FileException* error = nullptr) override;
    // Detaches, closes and deletes the inner file.
    void Close() override;

    // The next element: its 28-byte header and its body in `body` (grown to the body's
    // length when smaller; its size is the capacity). The end marker (type 127) reads with
    // its complex and deleted bits cleared and no body, even when the file ends before a whole
    // header follows it. False when no file is open, when the
    // header or the body cannot be read in full, or when the words to follow are fewer than
    // the header's own 12.
    bool ReadElement(std::uint8_t (&header)[dgn::HEADER_SIZE], std::vector<std::uint8_t>& body,
                     std::uint32_t& bodyLength);
    // Back to the file's first byte, the buffer filled again.
    void Rewind();

private:
    std::unique_ptr<platform::sys::File> m_pOwned;
};
