#include "core/storage/BLKFILE.h"

std::uint32_t FileRead(File* file, void* buffer, std::uint32_t count) { return file->Read(buffer, count); }

void FileWrite(File* file, const void* buffer, std::uint32_t count) { file->Write(buffer, count); }
