// One single file in the temporary folder standing as the document's work and document
// storage for a benchmark's lifetime: the storage access is this file until it goes, and the
// file goes with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "platform/sys/sys.h"

class ScratchStorage {
public:
    explicit ScratchStorage(const std::string& name)
        : path(platform::sys::tempFolder() / (name + "_" + std::to_string(getpid()) + ".qdf")) {
        std::filesystem::remove(path);
        file.Open(path.string(), STG_OPEN_CREATE);
        clsDocumentStorageAccess access;
        access.getStorages = [this](clsStorage** work, clsStorage** document, bool* readOnly) {
            if (work) *work = &file;
            if (document) *document = &file;
            if (readOnly) *readOnly = false;
            return file.IsOpen();
        };
        access.destroyStream = [this](const std::string& p) { DestroyElementByPath(&file, p); };
        m_Previous = SetDocumentStorageAccess(access);
    }
    ~ScratchStorage() {
        SetDocumentStorageAccess(m_Previous);
        if (file.IsOpen()) {
            file.m_bCommitOnClose = false;
            file.Close(0);
        }
        std::filesystem::remove(path);
    }
    ScratchStorage(const ScratchStorage&) = delete;
    ScratchStorage& operator=(const ScratchStorage&) = delete;

    const std::filesystem::path path;
    clsQdfFile file;

private:
    clsDocumentStorageAccess m_Previous;
};
