// Members of zip archives: telling an archive from other files, counting, describing and
// extracting its members through the unzip library, and a read-only file over an archive's
// first member that unpacks byte ranges on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/file.h"
#include "platform/unzip/unzip.h"

using ZipMemberInfo = platform::unzip::ZipMemberInfo;

// Process-wide, from the settings file's [General] QuickZipTest.
extern ORBEL_API bool QuickZipTest;

// With QuickZipTest on, true when the file opens and starts with "PK"; otherwise true when
// its members can be counted.
ORBEL_API bool IsZipFile(const char* path);
// The number of members, or -1 when the archive cannot be read.
ORBEL_API std::int16_t CountMembers(const char* archive);
ORBEL_API bool DescribeMember(const char* archive, ZipMemberInfo* description, std::int32_t index);
// Extracts the member stored under that name (the first, when the name is stored twice) into
// the folder, under the last part of its name. Names that cannot be a file name there are
// refused; a file that is there is replaced only with the overwrite flag.
ORBEL_API bool ExtractMember(const char* archive, const char* member, const char* folder, bool overwrite);
// The same for the member of that index, whatever other member shares its name.
ORBEL_API bool ExtractMemberByIndex(const char* archive, std::int32_t index, const char* folder, bool overwrite);

// A member extracted for one use (clsZipFile::Extract fills the path): the file, and the
// private folder the extraction made for it, are removed when the object goes, however the
// use ended. A failed removal is reported.
class ORBEL_API clsExtractedFile {
public:
    clsExtractedFile() = default;
    clsExtractedFile(const clsExtractedFile&) = delete;
    clsExtractedFile& operator=(const clsExtractedFile&) = delete;
    ~clsExtractedFile();

    std::string& Path() { return m_strPath; }

private:
    std::string m_strPath;
};

class ORBEL_API clsZipFile : public platform::sys::File {
public:
    clsZipFile() = default;
    ~clsZipFile() override;

    // Extracts the member into a new private folder under the temporary folder and hands back
    // the file's whole path; the caller removes the file and the folder. False (and an empty
    // path) when the archive or member cannot be had.
    static bool Extract(const char* archive, std::int32_t index, std::string& path);

    // The archive's first member becomes the file's contents; false (keeping no path) when
    // the file is no archive or the member cannot be described.
    bool Open(const char* archive);
    bool Open(const std::string& fileName, unsigned openFlags, platform::sys::FileException* error = nullptr) override;

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override { return static_cast<std::uint64_t>(m_nPosition); }
    std::uint64_t GetLength() const override { return m_Info.length; }
    void Close() override {}

    // A member is read only: these report and do nothing.
    void Write(const void* buffer, std::uint32_t count) override;
    void Flush() override;
    void SetLength(std::uint64_t length) override;
    void LockRange(std::uint64_t position, std::uint64_t count) override;
    void UnlockRange(std::uint64_t position, std::uint64_t count) override;
    void Abort() override;
    std::unique_ptr<platform::sys::File> Duplicate() const override;

private:
    platform::unzip::DunzipCommand m_Command;
    std::string m_strArchive;
    ZipMemberInfo m_Info;
    std::int64_t m_nPosition = 0;
};
