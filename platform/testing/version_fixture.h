// Small ELF files for the version calls' tests: a 64-bit little-endian header, a section-name
// table and, when asked, the version note section with the given parts and flags (or a note
// of another owner). Nothing else of a real library is there: the version calls read only
// these parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::testing {

struct VersionFixture {
    bool withNote = true;
    std::uint16_t parts[4] = {2, 5, 0, 17};
    std::uint32_t flags = 0;
    std::string owner = "Orbel";
    std::string sectionName = ".note.orbel.version";
};

inline std::vector<std::uint8_t> versionFixtureBytes(const VersionFixture& f) {
    std::vector<std::uint8_t> out(64, 0);
    const auto put = [&out](std::size_t at, std::uint64_t value, int bytes) {
        if (out.size() < at + bytes) out.resize(at + bytes, 0);
        for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(ident), std::end(ident), out.begin());
    put(0x10, 3, 2);   // a shared object
    put(0x12, 62, 2);  // x86-64
    put(0x14, 1, 4);
    put(0x34, 64, 2);  // header size
    // The section names.
    std::string names(1, '\0');
    const std::size_t namesName = names.size();
    names += std::string(".shstrtab") + '\0';
    const std::size_t noteName = names.size();
    names += f.sectionName + '\0';
    const std::size_t namesAt = out.size();
    out.insert(out.end(), names.begin(), names.end());
    while (out.size() % 4) out.push_back(0);
    // The note: name size, description size, type, the owner padded, the record.
    const std::size_t noteAt = out.size();
    const std::uint32_t ownerSize = static_cast<std::uint32_t>(f.owner.size() + 1);
    put(noteAt, ownerSize, 4);
    put(noteAt + 4, 12, 4);
    put(noteAt + 8, 0x4F560001u, 4);
    std::size_t at = noteAt + 12;
    for (char c : f.owner) out.push_back(static_cast<std::uint8_t>(c)), ++at;
    out.push_back(0), ++at;
    while (out.size() % 4) out.push_back(0), ++at;
    for (int i = 0; i < 4; ++i) put(at + 2 * i, f.parts[i], 2);
    put(at + 8, f.flags, 4);
    const std::size_t noteSize = out.size() - noteAt;
    while (out.size() % 8) out.push_back(0);
    // The section table: the null section, the names, and the note when asked.
    const std::size_t tableAt = out.size();
    const int count = f.withNote ? 3 : 2;
    out.resize(tableAt + 64 * count, 0);
    const auto section = [&](int i, std::size_t name, std::uint32_t type, std::size_t offset, std::size_t size) {
        const std::size_t s = tableAt + 64 * i;
        put(s, name, 4);
        put(s + 4, type, 4);
        put(s + 0x18, offset, 8);
        put(s + 0x20, size, 8);
    };
    section(1, namesName, 3, namesAt, names.size());
    if (f.withNote) section(2, noteName, 7, noteAt, noteSize);
    put(0x28, tableAt, 8);
    put(0x3A, 64, 2);
    put(0x3C, count, 2);
    put(0x3E, 1, 2);
    return out;
}

inline void writeVersionFixture(const std::filesystem::path& path, const VersionFixture& f) {
    const std::vector<std::uint8_t> bytes = versionFixtureBytes(f);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace platform::testing
