// The folder storage: a storage is a folder, a sub-storage a sub-folder and a stream a file.
// It alone keeps per-element change flags, so that copies between folder storages can pass
// over streams that have not changed since they were last copied.
//
// Change flags: each folder holds a hidden manifest (FSSTG_FLAGS_NAME) of "clean" stamps, the
// size and the nanosecond modification time of a file when its flag was cleared. A file
// without a stamp, or whose size or time no longer match it, has changed. A stream of ours
// drops the stamp before its first write, so a change in the same clock tick is seen too.
// The manifest is rewritten whole and atomically; it is hidden from listings and refused as
// an element name.
//
// Durability: a stream that changed its file flushes it as it closes, and the folder
// entries a call makes, renames or removes are flushed before it answers (a copy or
// removal of every element, once at its end); a failed flush fails the call, whose change
// then stands on the disk only until a power cut.
//
// Names: matched without regard to case, created with the case given. A name that is empty,
// "." or "..", that holds '/', '\' or a control character, or that is the manifest's, is
// refused wherever a name is taken, so nothing reaches outside the folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/storage/STG.h"
#include "platform/sys/file.h"

// The hidden manifest of clean stamps in every folder that has any.
inline constexpr const char* FSSTG_FLAGS_NAME = ".stgflags";

class ORBEL_API clsFileSystemStorage : public clsStorage {
public:
    // A root storage, closed.
    clsFileSystemStorage();
    ~clsFileSystemStorage() override;

    const char* GetTypeDescriptor() const override { return "filesystem;1.0;OS Filesystem"; }
    bool SupportsFeature(int feature) const override { return feature == STG_FEATURE_CHANGE_FLAGS; }
    bool IsOpen() const override { return !m_strPath.empty(); }
    // Opens the folder at path (either separator; found whatever its case). With
    // STG_OPEN_CREATE a missing last level is made; its parent must exist. Roots only.
    bool Open(const std::string& path, std::uint16_t mode) override;
    // Roots only; fails while sub-storages are open and when something is at newPath.
    bool Rename(const std::string& newPath) override;
    // Roots only: closes and removes the folder with everything in it.
    bool Destroy() override;
    void NotifyClosing() override;
    std::unique_ptr<clsStorage> OpenStorage(const char* name, std::uint16_t mode) override;
    // A root with sub-storages still open reports and stays open.
    void Close(std::uint16_t flags) override;
    // The size hint is not used; an existing file is never truncated by the open.
    std::unique_ptr<platform::sys::File> OpenStream(const char* name, std::uint16_t mode,
                                                    std::int32_t sizeHint) override;
    // The record carries the name as it is on disk, the size, and for a file its change flag.
    bool GetElementInfo(const char* name, clsElementInfo* info) override;
    std::uint16_t GetElementAttributes(const char* name) override;
    // Files only: bit 1 set drops the clean stamp, clear writes it.
    bool SetElementAttributes(const char* name, std::uint16_t flags) override;
    // The pattern matches as NamesMatch does; the walk goes over the folder as it was when
    // the pattern was given, sorted by name.
    const clsElementInfo* FindElement(const char* pattern, int flags) override;
    // Fails when another element has the new name; a change of case alone renames in place.
    bool RenameElement(const char* oldName, const char* newName) override;
    bool CopyElement(const char* name, clsStorage* destination, std::uint16_t mode, const char* newName) override;
    // Every element, with the manifest written once at the end instead of once per stream.
    bool CopyStorage(const char* name, clsStorage* destination, std::uint16_t mode) override;
    using clsStorage::DestroyElement;

    const std::string& GetPath() const { return m_strPath; }
    bool IsRoot() const { return m_pRoot == this; }
    // Sub-storages opened below this root (at any depth) and still open.
    std::size_t GetOpenStorageCount() const { return m_OpenStorages.size(); }

    // Whether the folder storage takes the text as an element name.
    static bool IsValidName(const char* name);

    // A stamp of the manifest.
    struct Stamp {
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    explicit clsFileSystemStorage(clsFileSystemStorage* root);
    bool OpenFolder(const std::filesystem::path& path, std::uint16_t mode);
    // The element's path as it is on disk (the given name when nothing matches).
    std::filesystem::path Resolve(const char* name) const;
    bool Fill(const std::filesystem::path& path, clsElementInfo& info);
    // The stamps of this folder, read again when the manifest changed on disk.
    std::map<std::string, Stamp>& Stamps();
    // Writes the stamps now, or at the end of the batch under way.
    void SaveStamps();
    bool IsChanged(const std::string& diskName, std::uint64_t size, std::int64_t modifiedNs);
    void SetStamp(const std::string& diskName, const Stamp* stamp);
    // Flushes the folder's entries now, or at the end of the batch under way.
    bool FlushEntries();
    void Unregister();

    clsFileSystemStorage* m_pRoot;
    std::string m_strPath;
    std::vector<clsFileSystemStorage*> m_OpenStorages;  // root only
    bool m_bRegistered = false;

    std::vector<clsElementInfo> m_Found;
    std::size_t m_nNext = 0;
    clsElementInfo m_Current;

    std::map<std::string, Stamp> m_Stamps;
    bool m_bStampsRead = false;
    bool m_bStampsDirty = false;
    bool m_bEntriesDirty = false;
    int m_nBatch = 0;
    // The manifest as last read or written: inode, size, time.
    std::uint64_t m_nFlagsInode = 0;
    std::uint64_t m_nFlagsSize = 0;
    std::int64_t m_nFlagsTime = -1;
};
