// The session clipboard: shared by every process with the same data folder, headless or not.
// Each format is one file under $ORBEL_HOME/clipboard; opening is a lock across processes;
// a format is added without emptying the others. With a display, text and our metafile
// (with its picture), or else a CF_DIB as a picture, are mirrored to the system clipboard,
// a metafile picture as a Windows metafile file, and what another program put there is taken
// in when it is newer (a Windows metafile file as CF_METAFILEPICT).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/window.h"

namespace platform::win {

inline constexpr unsigned CF_TEXT = 1;          // 8-bit text, ending in one NUL
inline constexpr unsigned CF_BITMAP = 2;
// A metafile picture: its record (mapping mode, x and y extents, three 32-bit values) and the
// metafile's bytes (gdi/wmf.h puts and takes it with a metafile handle).
inline constexpr unsigned CF_METAFILEPICT = 3;
inline constexpr unsigned CF_DIB = 8;           // a packed bitmap: header, colour table, bits
inline constexpr unsigned CF_DSPBITMAP = 0x82;
inline constexpr unsigned CF_DSPMETAFILEPICT = 0x83;
inline constexpr unsigned CF_ENHMETAFILE = 14;  // our metafile's bytes, a PNG beside them
// Numbers handed out by RegisterClipboardFormat: 0xC000 to 0xFFFF.
inline constexpr unsigned kFirstRegisteredFormat = 0xC000;
inline constexpr unsigned kLastRegisteredFormat = 0xFFFF;

// False while another owner (in any process) has the clipboard open; a holder whose process
// has gone is forgotten. Opening again with the same owner is true.
PLATFORM_WIN_API bool OpenClipboard(HWND owner);
// False when this process does not have it open. Mirrors a changed clipboard to the system.
PLATFORM_WIN_API bool CloseClipboard();
// Removes every format. Needs the clipboard open.
PLATFORM_WIN_API bool EmptyClipboard();
// Puts format's bytes, replacing that format only. Needs the clipboard open. CF_TEXT is cut
// at its first NUL and stored with one; CF_ENHMETAFILE drops the picture beside it. False,
// with nothing changed, when the format would pass 1 GiB.
PLATFORM_WIN_API bool SetClipboardData(unsigned format, std::string_view bytes);
// CF_ENHMETAFILE with a PNG of the same picture (empty: none).
PLATFORM_WIN_API bool SetClipboardMetafile(std::string_view metafile, std::string_view png);
// A copy of format's bytes (CF_TEXT with its NUL); nullopt when absent or not open.
PLATFORM_WIN_API std::optional<std::string> GetClipboardData(unsigned format);
// The PNG beside the metafile; nullopt when there is none or the clipboard is not open.
PLATFORM_WIN_API std::optional<std::string> GetClipboardMetafilePicture();
PLATFORM_WIN_API bool IsClipboardFormatAvailable(unsigned format);
// Moves on at each change, whichever process made it.
PLATFORM_WIN_API std::uint32_t GetClipboardSequenceNumber();
// One number per name (ASCII case ignored) for the whole session; 0 for an empty name, a
// name with control characters, or when the numbers are used up.
PLATFORM_WIN_API unsigned RegisterClipboardFormat(std::string_view name);
// The registered name of format; empty for any other number.
PLATFORM_WIN_API std::string GetClipboardFormatName(unsigned format);
// The format after format (0: the first) in the order they were put; 0 after the last or
// when the clipboard is not open.
PLATFORM_WIN_API unsigned EnumClipboardFormats(unsigned format);
PLATFORM_WIN_API int CountClipboardFormats();

// Holds the clipboard open while it lives.
class PLATFORM_WIN_API Clipboard {
public:
    static std::optional<Clipboard> open(HWND owner);
    Clipboard(Clipboard&& other) noexcept : open_(other.open_) { other.open_ = false; }
    Clipboard& operator=(Clipboard&&) = delete;
    Clipboard(const Clipboard&) = delete;
    ~Clipboard();

    bool empty() { return EmptyClipboard(); }
    bool set(unsigned format, std::string_view bytes) { return SetClipboardData(format, bytes); }
    bool setMetafile(std::string_view metafile, std::string_view png) { return SetClipboardMetafile(metafile, png); }
    std::optional<std::string> get(unsigned format) const { return GetClipboardData(format); }
    bool has(unsigned format) const { return IsClipboardFormatAvailable(format); }
    // CF_TEXT without its NUL; empty when there is none.
    std::string text() const;

private:
    Clipboard() : open_(true) {}
    bool open_;
};

// The system clipboard as the store sees it. The real one is Qt's, used only with a display.
struct SystemClipboardContent {
    std::optional<std::string> text;      // UTF-8, no NUL
    std::optional<std::string> metafile;  // under our own MIME type
    std::optional<std::string> png;
    std::optional<std::string> wmf;       // a Windows metafile file's bytes (image/x-wmf)
};
class PLATFORM_WIN_API SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    virtual SystemClipboardContent read() = 0;
    virtual void write(const SystemClipboardContent& content) = 0;
};
// Tests put a stand-in in place of the real one (nullptr: back to the real one).
PLATFORM_WIN_API void setSystemClipboardForTests(SystemClipboard* clipboard);
inline constexpr const char* kMetafileMimeType = "application/x-orbel-metafile";
inline constexpr const char* kWmfMimeType = "image/x-wmf";

}  // namespace platform::win
