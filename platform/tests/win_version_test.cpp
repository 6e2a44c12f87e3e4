/*
 * Checks that a file's version record can be read through the three Win32-style calls: ask for the
 * size, load the block, query its root. readVersion makes them in that order and stops at the
 * first that fails, so its result shows how far the reading came. The inputs are the project's own
 * binaries and files made from VersionFixture, some of them altered byte by byte afterwards. Good
 * files must give back their numbers and flags, while foreign or damaged ones must answer size 0.
 */
#include "platform/win/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"
#include "platform/testing/version_fixture.h"

namespace {

namespace win = platform::win;
using platform::testing::VersionFixture;

// The fixed information of a file through the three calls, as a caller reads it.
struct Read {
    // A size of 0 means no record was found. info holds file data only when fixed is true, that
    // is, when all three calls succeeded.
    std::uint32_t size = 0;
    bool fixed = false;
    win::VS_FIXEDFILEINFO info{};
};
Read readVersion(const std::string& path) {
    Read r;
    // Starts away from zero so that the check below proves the call wrote the handle, even for a
    // file without a record.
    std::uint32_t handle = 7;
    r.size = win::GetFileVersionInfoSize(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (r.size == 0) return r;
    std::vector<std::uint8_t> block(r.size);
    if (!win::GetFileVersionInfo(path.c_str(), handle, r.size, block.data())) return r;
    void* at = nullptr;
    std::uint32_t length = 0;
    if (!win::VerQueryValue(block.data(), "\\", &at, &length)) return r;
    EXPECT_EQ(length, sizeof(win::VS_FIXEDFILEINFO));
    // The queried pointer leads into block, which is freed on return, so the structure is copied
    // out.
    std::memcpy(&r.info, at, sizeof r.info);
    r.fixed = true;
    return r;
}

TEST(FileVersion, OurBuiltFilesCarryTheBuildsVersion) {
    // The second path is the running test program itself, so an executable is covered as well.
    for (const std::string& path : {std::string(PLATFORM_WIN_FILE), std::string("/proc/self/exe")}) {
        SCOPED_TRACE(path);
        const Read r = readVersion(path);
        ASSERT_TRUE(r.fixed);
        EXPECT_EQ(r.info.dwSignature, win::VS_FFI_SIGNATURE);
        const std::string text = std::to_string(r.info.dwFileVersionMS >> 16) + "." +
                                 std::to_string(r.info.dwFileVersionMS & 0xFFFF) + "." +
                                 std::to_string(r.info.dwFileVersionLS >> 16) + "." +
                                 std::to_string(r.info.dwFileVersionLS & 0xFFFF);
        EXPECT_EQ(text, ORBEL_VERSION_TEXT);
        EXPECT_EQ(r.info.dwFileFlags & win::VS_FF_DEBUG, ORBEL_VERSION_DEBUG ? 1u : 0u);
    }
}

TEST(FileVersion, TheRecordOfAFileReadsBackPartByPart) {
    const auto home = platform::testing::testHome();
    VersionFixture debug;
    // 65535 fills a 16-bit part and 256 uses only its high byte, so swapped halves or bytes would
    // show in the words expected below.
    debug.parts[0] = 65535;
    debug.parts[1] = 1;
    debug.parts[2] = 256;
    debug.parts[3] = 3;
    debug.flags = win::VS_FF_DEBUG;
    platform::testing::writeVersionFixture(home / "debug.so", debug);
    const Read r = readVersion((home / "debug.so").string());
    ASSERT_TRUE(r.fixed);
    EXPECT_EQ(r.info.dwFileVersionMS, 0xFFFF0001u);
    EXPECT_EQ(r.info.dwFileVersionLS, 0x01000003u);
    EXPECT_EQ(r.info.dwFileFlags, win::VS_FF_DEBUG);
    EXPECT_EQ(r.info.dwStrucVersion, win::VS_FFI_STRUCVERSION);
}

// Files without a record of ours, whole or damaged, answer size 0 and nothing else.
TEST(FileVersion, AFileWithoutARecordAnswersSizeZero) {
    const auto home = platform::testing::testHome();
    const auto bytesOf = [](const VersionFixture& f) { return platform::testing::versionFixtureBytes(f); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    VersionFixture none;
    none.withNote = false;
    VersionFixture foreign;
    foreign.owner = "GNU";
    VersionFixture otherSection;
    otherSection.sectionName = ".note.other";
    std::vector<std::uint8_t> cut = bytesOf(VersionFixture{});
    // A 64-bit ELF section header takes 64 bytes and the last one ends the file, so losing 40
    // bytes leaves it incomplete.
    cut.resize(cut.size() - 40);
    std::vector<std::uint8_t> farTable = bytesOf(VersionFixture{});
    // The table's offset is an eight-byte little-endian field at 0x28; setting its byte 5 adds
    // 0x7F << 40 to it.
    farTable[0x28 + 5] = 0x7F;  // the section table lies far beyond the end
    std::vector<std::uint8_t> thirtyTwo = bytesOf(VersionFixture{});
    // Byte 4 of an ELF file is its class, and 1 marks it as 32-bit.
    thirtyTwo[4] = 1;
    std::vector<std::uint8_t> hugeNote = bytesOf(VersionFixture{});
    // Goes back to the last section header and into its size field at 0x20; byte 6 there adds 0x10
    // << 48.
    hugeNote[hugeNote.size() - 64 + 0x20 + 6] = 0x10;  // the note's size beyond every file
    const std::string text = "not a library at all";
    const Case cases[] = {
        {"no note section", bytesOf(none)},
        {"a note of another owner", bytesOf(foreign)},
        {"another note section", bytesOf(otherSection)},
        {"cut short", cut},
        {"table beyond the end", farTable},
        {"32-bit", thirtyTwo},
        {"note beyond the end", hugeNote},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = home / "file.so";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before they are read. Every case uses the same path, hence the truncation.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(readVersion(path.string()).size, 0u);
        EXPECT_FALSE(win::readVersionRecord(path.string()));
    }
    EXPECT_EQ(readVersion((home / "missing.so").string()).size, 0u);
    EXPECT_EQ(readVersion(home.string()).size, 0u);  // a folder
    // A null path is answered like a missing file, and the handle pointer may be null as well.
    EXPECT_EQ(win::GetFileVersionInfoSize(nullptr, nullptr), 0u);
}

TEST(FileVersion, OnlyTheRootBlockOfOurOwnBlockIsAnswered) {
    const std::string path = (platform::testing::testHome() / "v.so").string();
    platform::testing::writeVersionFixture(path, VersionFixture{});
    const std::uint32_t size = win::GetFileVersionInfoSize(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    EXPECT_EQ(win::GetFileVersionInfo(path.c_str(), 0, size - 1, block.data()), 0) << "a buffer too small";
    ASSERT_NE(win::GetFileVersionInfo(path.c_str(), 0, size, block.data()), 0);
    // Both outputs start with non-empty values, so the checks after the failed query prove that it
    // clears them.
    void* at = &block;
    std::uint32_t length = 9;
    EXPECT_EQ(win::VerQueryValue(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &at, &length), 0);
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(length, 0u);
    // The size is right but GetFileVersionInfo never filled this block, so even the root query
    // must refuse it.
    std::vector<std::uint8_t> foreign(size, 0xAB);
    EXPECT_EQ(win::VerQueryValue(foreign.data(), "\\", &at, &length), 0);
}

}  // namespace
