#include "core/storage/ZFILE.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "platform/ini/ini.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/tempfolder.h"

using platform::unzip::DunzipCommand;

bool QuickZipTest = false;

namespace {

// The prefix of the private folders Extract makes.
constexpr const char* EXTRACT_FOLDER_PREFIX = "orbelzip";

// The decryption password: [General] ZipPassword of the current document's settings file,
// taken as it stands (no macros). There is no built-in one. Never reported or shown.
std::string Password() {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc || doc->GetIniFileName().empty()) return {};
    return platform::ini::readString(doc->GetIniFileName(), "General", "ZipPassword");
}

// A cleared block for one request: the fields that hold 1, no member, the password.
void InitCommand(DunzipCommand& command, const char* archive, const std::string& password) {
    command = DunzipCommand{};
    command.archive = archive;
    command.index = -1;
    command.flag40 = command.flag48 = command.flag52 = command.flag56 = command.flag92 = 1;
    command.password = password.c_str();
}

}  // namespace

bool IsZipFile(const char* path) {
    if (!path) return false;
    if (QuickZipTest) {
        platform::sys::File in;
        char magic[2] = {};
        try {
            return in.Open(path, platform::sys::File::modeRead) && in.Read(magic, 2) == 2 && magic[0] == 'P' &&
                   magic[1] == 'K';
        } catch (const platform::sys::FileException&) {
            return false;
        }
    }
    return CountMembers(path) >= 0;
}

std::int16_t CountMembers(const char* archive) {
    const std::string password = Password();
    DunzipCommand command;
    InitCommand(command, archive, password);
    command.request = platform::unzip::DUNZIP_COUNT;
    if (platform::unzip::dunzip(command) != 0) return -1;
    return static_cast<std::int16_t>(command.count);
}

bool DescribeMember(const char* archive, ZipMemberInfo* description, std::int32_t index) {
    const std::string password = Password();
    DunzipCommand command;
    InitCommand(command, archive, password);
    command.request = platform::unzip::DUNZIP_DESCRIBE;
    command.description = description;
    command.index = index;
    return platform::unzip::dunzip(command) == 0;
}

namespace {

// The member of that name; with an index (not -1) that very member, since a name may be
// stored twice.
bool ExtractNamed(const char* archive, const char* member, std::int32_t index, const char* folder, bool overwrite) {
    const std::string password = Password();
    DunzipCommand command;
    InitCommand(command, archive, password);
    command.request = platform::unzip::DUNZIP_EXTRACT;
    command.memberName = member;
    command.index = index;
    command.destination = folder;
    command.overwrite = overwrite ? 1 : 0;
    command.flag48 = 1;
    return platform::unzip::dunzip(command) == 0;
}

}  // namespace

bool ExtractMember(const char* archive, const char* member, const char* folder, bool overwrite) {
    return ExtractNamed(archive, member, -1, folder, overwrite);
}

bool ExtractMemberByIndex(const char* archive, std::int32_t index, const char* folder, bool overwrite) {
    ZipMemberInfo info;
    if (!DescribeMember(archive, &info, index)) return false;
    return ExtractNamed(archive, info.name, index, folder, overwrite);
}

// ---- clsZipFile ----

clsZipFile::~clsZipFile() = default;

clsExtractedFile::~clsExtractedFile() {
    if (m_strPath.empty()) return;
    // Removing a file needs no write permission on the file itself here, only on its
    // folder, which the extraction made private for it.
    const std::filesystem::path path(m_strPath);
    if (const int err = platform::sys::removeFile(path); err != 0 && err != ENOENT) {
        CORE_REPORT(CORE_ERROR, "Failed to delete %s; %s", m_strPath.c_str(),
                    std::generic_category().message(err).substr(0, 100).c_str());
        return;
    }
    // Only the folder the extraction made for it.
    const std::filesystem::path folder = path.parent_path();
    if (folder.filename().string().rfind(EXTRACT_FOLDER_PREFIX, 0) == 0) {
        if (const int err = platform::sys::removeFolder(folder); err != 0 && err != ENOENT)
            CORE_REPORT(CORE_ERROR, "Failed to delete %s; %s", folder.string().c_str(),
                        std::generic_category().message(err).substr(0, 100).c_str());
    }
}

bool clsZipFile::Extract(const char* archive, std::int32_t index, std::string& path) {
    path.clear();
    if (!IsZipFile(archive)) return false;
    ZipMemberInfo info;
    if (!DescribeMember(archive, &info, index)) return false;
    const std::string name = platform::unzip::memberFileName(info.name);
    CORE_REPORT(CORE_NOTE, "Decompressing: %s", name.c_str());

    // A folder of its own, so that the file is made new and nobody else's file is touched.
    // Room for any path the system allows, so the temporary folder is never cut to a shorter one.
    char temp[4096];
    std::filesystem::path folder;
    if (name.empty() ||
        platform::sys::makePrivateFolder(GetTempDirectory(temp, sizeof temp), EXTRACT_FOLDER_PREFIX, folder) != 0 ||
        !ExtractNamed(archive, info.name, index, folder.c_str(), false)) {
        if (!folder.empty()) platform::sys::removeFolder(folder);
        // A refused name may hold control characters: they are not passed on to the report.
        std::string shown = name.empty() ? std::string(info.name) : name;
        std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
        CORE_REPORT(CORE_ERROR, "Failed to extract %s from archive %s", shown.c_str(), archive);
        return false;
    }
    path = (folder / name).string();
    return true;
}

bool clsZipFile::Open(const char* archive) {
    m_strArchive.clear();
    m_strFileName.clear();
    m_nPosition = 0;
    m_Info = ZipMemberInfo{};
    if (!archive || !IsZipFile(archive) || !DescribeMember(archive, &m_Info, 0)) {
        m_Info = ZipMemberInfo{};
        return false;
    }
    m_strArchive = archive;
    m_strFileName = archive;
    return true;
}

bool clsZipFile::Open(const std::string& fileName, unsigned, platform::sys::FileException* error) {
    if (Open(fileName.c_str())) return true;
    if (error) *error = platform::sys::FileException(platform::sys::FileException::invalidFile, 0, fileName);
    return false;
}

std::uint32_t clsZipFile::Read(void* buffer, std::uint32_t count) {
    const std::int64_t length = m_Info.length;
    if (m_strArchive.empty() || m_nPosition >= length) return 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(count, length - m_nPosition));
    if (n == 0) return 0;
    const std::string password = Password();
    InitCommand(m_Command, m_strArchive.c_str(), password);
    m_Command.request = platform::unzip::DUNZIP_READ;
    m_Command.index = 0;
    m_Command.buffer = buffer;
    m_Command.bytesWanted = n;
    m_Command.byteOffset = static_cast<std::uint32_t>(m_nPosition);
    const std::int32_t error = platform::unzip::dunzip(m_Command);
    m_Command.password = nullptr;
    // Bytes that could not be had are not handed out as if they had been read.
    if (error != 0) {
        CORE_REPORT(CORE_ERROR, "Unexpected error unzipping file: %d", error);
        return 0;
    }
    m_nPosition += n;
    return n;
}

std::uint64_t clsZipFile::Seek(std::int64_t offset, SeekPosition from) {
    const std::int64_t length = m_Info.length;
    // Members are shorter than 4 GiB: a larger offset lands at an end all the same and
    // cannot overflow the sums below.
    offset = std::clamp<std::int64_t>(offset, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    switch (static_cast<int>(from)) {
        case begin: m_nPosition = offset; break;
        case current: m_nPosition += offset; break;
        case end: m_nPosition = length - offset; break;
        default: CORE_REPORT(CORE_ERROR, "Bad arg to clsZipFile::Seek"); break;
    }
    m_nPosition = std::clamp<std::int64_t>(m_nPosition, 0, length);
    return static_cast<std::uint64_t>(m_nPosition);
}

void clsZipFile::Write(const void*, std::uint32_t) { CORE_REPORT(CORE_ERROR, "clsZIPFile - Unsupported write!"); }
void clsZipFile::Flush() { CORE_REPORT(CORE_ERROR, "clsZIPFile - Unsupported flush!"); }
void clsZipFile::SetLength(std::uint64_t) { CORE_REPORT(CORE_ERROR, "clsZIPFile - Unsupported setlength!"); }
void clsZipFile::LockRange(std::uint64_t, std::uint64_t) {
    CORE_REPORT(CORE_ERROR, "clsZIPFile - unsupported CFile method called");
}
void clsZipFile::UnlockRange(std::uint64_t, std::uint64_t) {
    CORE_REPORT(CORE_ERROR, "clsZIPFile - unsupported CFile method called");
}
void clsZipFile::Abort() { CORE_REPORT(CORE_ERROR, "clsZIPFile - unsupported CFile method called"); }
std::unique_ptr<platform::sys::File> clsZipFile::Duplicate() const {
    CORE_REPORT(CORE_ERROR, "clsZIPFile - unsupported CFile method called");
    return nullptr;
}
