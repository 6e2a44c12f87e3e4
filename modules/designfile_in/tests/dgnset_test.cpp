// The DGN importer's settings from settings files the tests write, the colour table file,
// the symbol font codes, the line-style map and the level symbology words.
#include "modules/designfile_in/DGNSET.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/ini/ini.h"
#include "platform/testing/testing.h"

using designfile::clsDGNSettings;

namespace {

// Replaces an existing file of that name. The temporary stream is closed at the end of its
// statement, so the contents are complete before the caller gets the path, and binary mode keeps
// colour bytes from being translated.
std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = platform::testing::testHome() / "settings" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Each call rewrites the same Orbelgis.ini, so a path returned earlier then leads to the newer
// keys; a test must be done with one file before it asks for the next.
std::string Ini(const std::string& keys) { return Write("Orbelgis.ini", "[Other]\nWarnUnknown=0\n[DGN]\n" + keys); }

// Makes each triple recognisable by its values, taken modulo 256: triple 2 is (2, 4, 6), which the
// table holds at index 1 as 0x060402, with red in the lowest byte. Triple k lands at index k - 1,
// and triple 0 at 255.
std::string ColourFile(const std::string& name, std::size_t triples) {
    std::string bytes;
    for (std::size_t k = 0; k < triples; ++k) {
        // Triple 0 white, triple 1 black, then (k, 2k, 3k).
        const unsigned char r = k == 0 ? 255 : k == 1 ? 0 : static_cast<unsigned char>(k);
        bytes += static_cast<char>(r);
        bytes += static_cast<char>(k == 0 ? 255 : k == 1 ? 0 : static_cast<unsigned char>(2 * k));
        bytes += static_cast<char>(k == 0 ? 255 : k == 1 ? 0 : static_cast<unsigned char>(3 * k));
    }
    return Write(name, bytes);
}

}  // namespace

TEST(DgnSettings, StatedCases) {
    struct Case {
        const char* what;
        std::string keys;  // the [DGN] section; "-" for no settings file at all
        std::function<void(const clsDGNSettings&)> check;
    };
    const Case cases[] = {
        {"no settings file: every key its default", "-",
         [](const clsDGNSettings& s) {
             // The scale is 1000 divided by UORsPerMillimetre, so the default of 1 gives 1000 and
             // the 2.5 further down gives 400.
             EXPECT_EQ(s.FallbackScale(), 1000.0);
             for (std::uint32_t c : s.Colours) EXPECT_EQ(c, 0u);
             EXPECT_TRUE(s.SymbolFonts.empty());
             EXPECT_TRUE(s.WarnUnknown && s.WarnUnsupported && s.WarnZeroTransform);
             EXPECT_EQ(s.ImportAttributes, 1);
             EXPECT_FALSE(s.DuplicateCells);
             EXPECT_EQ(s.NextCellID, 1);
             EXPECT_TRUE(s.StoreUnknown66Elements);
             EXPECT_FALSE(s.UseLevelSymbology || s.OverrideLevelSymbology || s.RegisterEmptyLevels ||
                          s.UseCellFeatureLevel);
         }},
        {"SymbolFontCodes 105,,106 is two codes", "SymbolFontCodes=105,,106\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.SymbolFonts, (std::vector<std::int32_t>{105, 106})); }},
        {"a code after the tenth is ignored", "SymbolFontCodes=1,2,3,4,5,6,7,8,9,10,11,12\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.SymbolFonts.size(), 10u); EXPECT_EQ(s.SymbolFonts.back(), 10); }},
        {"codes are their leading digits", "SymbolFontCodes= 7x,abc,,\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.SymbolFonts, (std::vector<std::int32_t>{7, 0})); }},
        {"UseLevelSymbology 65536 is off, 65537 on", "UseLevelSymbology=65536\nRegisterEmptyLevels=65537\n",
         [](const clsDGNSettings& s) {
             // Flags are judged by their low 16 bits: 65536 is 0x10000, which leaves 0, while
             // 65537 leaves 1.
             EXPECT_FALSE(s.UseLevelSymbology);
             EXPECT_TRUE(s.RegisterEmptyLevels);
         }},
        {"flags off and on", "WarnUnknown=0\nWarnUnsupported=0\nWarnZeroTransform=0\nStoreUnknown66Elements=0\n"
                             "OverrideLevelSymbology=-1\nUseCellFeatureLevel=2\nDuplicateCells=1\nNextCellID=42\n",
         [](const clsDGNSettings& s) {
             EXPECT_FALSE(s.WarnUnknown || s.WarnUnsupported || s.WarnZeroTransform || s.StoreUnknown66Elements);
             // On means not zero, so -1 and 2 count as well as 1.
             EXPECT_TRUE(s.OverrideLevelSymbology && s.UseCellFeatureLevel && s.DuplicateCells);
             EXPECT_EQ(s.NextCellID, 42);
         }},
        {"ImportAttributes is its low 16 bits, signed", "ImportAttributes=65535\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.ImportAttributes, -1); }},
        {"ImportAttributes 65536 is 0", "ImportAttributes=65536\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.ImportAttributes, 0); }},
        {"UORsPerMillimetre as a decimal real", "UORsPerMillimetre=2.5\n",
         [](const clsDGNSettings& s) { EXPECT_DOUBLE_EQ(s.FallbackScale(), 400.0); }},
        {"UORsPerMillimetre 0 counts as 1", "UORsPerMillimetre=0\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.FallbackScale(), 1000.0); }},
        {"UORsPerMillimetre negative counts as 1", "UORsPerMillimetre=-4\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.FallbackScale(), 1000.0); }},
        {"UORsPerMillimetre not a number counts as 1", "UORsPerMillimetre=many\nNextCellID=seven\n",
         [](const clsDGNSettings& s) {
             EXPECT_EQ(s.FallbackScale(), 1000.0);
             // Text that is no number reads as 0 for an integer key; the default of 1 applies when
             // the key is absent.
             EXPECT_EQ(s.NextCellID, 0);
         }},
        {"UORsPerMillimetre NaN and beyond counts as 1", "UORsPerMillimetre=nan\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.FallbackScale(), 1000.0); }},
        {"texts are read through 256 bytes", "SymbolFontCodes=" + std::string(300, '1') + "\n",
         [](const clsDGNSettings& s) { EXPECT_EQ(s.SymbolFontCodes.size(), 255u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "nowhere" directory is not created by these tests, so Load is given a path without a
        // file.
        const std::string path = c.keys == "-" ? (platform::testing::testHome() / "nowhere" / "Orbelgis.ini").string() : Ini(c.keys);
        clsDGNSettings settings;
        settings.Load(path);
        c.check(settings);
        // The settings object writes NextCellID back to its file when it is destroyed with
        // DuplicateCells on, and one case turns that on. Clearing the flag before the end of the
        // loop body prevents the write.
        settings.DuplicateCells = false;  // nothing written back here
    }
}

TEST(DgnSettings, ColourTableFiles) {
    struct Case {
        const char* what;
        std::size_t triples;
        std::uint32_t at255, at0, at1;
    };
    const Case cases[] = {
        {"a whole file: the first triple white at 255, the second black at 0", 256, 0xFFFFFF, 0, 0x060402},
        {"a short file: the triples it holds, the rest 0", 3, 0xFFFFFF, 0, 0x060402},
        {"a longer file: its first 768 bytes", 300, 0xFFFFFF, 0, 0x060402},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = ColourFile("colours.tbl", c.triples);
        clsDGNSettings settings;
        settings.Load(Ini("DefaultColourTable=" + file + "\n"));
        // The table is shifted by one against the file: its first triple goes to the last index
        // and the others move down one place.
        EXPECT_EQ(settings.Colours[255], c.at255);
        EXPECT_EQ(settings.Colours[0], c.at0);
        EXPECT_EQ(settings.Colours[1], c.at1);
        if (c.triples >= 256) {
            // Triple 255 (255, 510 % 256, 765 % 256) is colour index 254.
            EXPECT_EQ(settings.Colours[254], 255u | (254u << 8) | (253u << 16));
        } else {
            // Three triples fill indexes 255, 0 and 1, so 254 keeps its cleared value.
            EXPECT_EQ(settings.Colours[254], 0u);
        }
    }
    // Loading again clears the table first; a missing or empty file leaves it all zero.
    for (const std::string& file : {std::string("missing.tbl"), Write("empty.tbl", "")}) {
        clsDGNSettings settings;
        // The table starts out non-zero, so the zeros expected below can come only from Load
        // clearing it before it tries the file.
        settings.Colours.fill(7);
        settings.Load(Ini("DefaultColourTable=" + file + "\n"));
        for (std::uint32_t colour : settings.Colours) EXPECT_EQ(colour, 0u) << file;
    }
}

TEST(DgnSettings, NextCellIDWrittenBackUnderDuplicateCells) {
    const std::string path = Ini("DuplicateCells=1\nNextCellID=7\n");
    {
        // The inner block matters: the write happens in the destructor, so the object must be gone
        // before the file is read again.
        auto settings = std::make_unique<clsDGNSettings>();
        settings->Load(path);
        EXPECT_EQ(settings->NextCellID, 7);
        settings->NextCellID = 9;  // two cells made
    }
    char text[32] = {};
    // The fallback is an empty text, so a key that was lost cannot pass for the expected 9.
    platform::ini::GetPrivateProfileString("DGN", "NextCellID", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "9");
    // Without DuplicateCells nothing is written.
    const std::string other = Write("other.ini", "[DGN]\nNextCellID=7\n");
    {
        clsDGNSettings settings;
        settings.Load(other);
        // Far from the 7 in the file, so an unwanted write would show.
        settings.NextCellID = 100;
    }
    platform::ini::GetPrivateProfileString("DGN", "NextCellID", "", text, sizeof text, other.c_str());
    EXPECT_STREQ(text, "7");
}

TEST(DgnSettings, SymbologyWordsAndTheLineStyleMap) {
    // Indexed by the design file's style, 0 to 7. Styles 2, 3 and 5 share 241, and 4 and 7 share
    // 243, so the original style cannot be recovered from the value sent.
    const std::int32_t sent[8] = {240, 242, 241, 241, 243, 241, 244, 243};
    for (int style = 0; style < 8; ++style) EXPECT_EQ(designfile::LineStyleValue(style), sent[style]) << style;
    designfile::ColourTable colours{};
    colours[0xAB] = 0x123456;
    // The word packs the colour index in the high byte, the weight in bits 3 to 7 and the style in
    // the lowest three bits: 0xAB00 | 136 | 6 is 0xAB8E. Style 6 then maps to 244.
    const designfile::DerivedSymbology d = designfile::Derive(0xAB00 | (17 << 3) | 6, colours);
    EXPECT_EQ(d.colourIndex, 0xAB);
    EXPECT_EQ(d.colour, 0x123456u);
    EXPECT_EQ(d.dgnStyle, 6);
    EXPECT_EQ(d.style, 244);
    EXPECT_EQ(d.weight, 17);

    designfile::clsLevelSymbology levels;
    std::array<std::uint16_t, 64> words{};
    // Each word is its index plus 100, so a value tells which slot it came from: level 63 reads
    // 162, from slot 62.
    for (int i = 0; i < 64; ++i) words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i + 100);
    levels.Replace(words);
    EXPECT_EQ(levels.Word(1), 100);  // word 0 is level 1
    EXPECT_EQ(levels.Word(63), 162);
    EXPECT_EQ(levels.Word(0), 163);  // word 63 is level 0
    // Writing goes through the same level-to-slot mapping as reading, so level 0 changes the last
    // word, not the first.
    levels.SetWord(0, 5);
    EXPECT_EQ(levels.Words()[63], 5);
    levels.Reset();
    EXPECT_EQ(levels.Word(0), 0);
}
