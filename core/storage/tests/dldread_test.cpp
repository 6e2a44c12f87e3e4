// The catalogue reader: keywords, units, the settings lines, entities with their read-ahead,
// tile IDs, paths with substitutions and case, raster lists, and the tile options.
#include "core/storage/DLDREAD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/CDFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "orbel/COREVAR.h"

using stgtest::PathIn;
using stgtest::SetFileBytes;

namespace {

// A catalogue file in the test's folder holding the text.
std::string Catalogue(const std::string& text, const char* name = "cat.dld") {
    // The default name is the same for each call, so tests that loop over cases write each text
    // over the one before. A reader must have finished with a case before the next one is written.
    const std::string path = PathIn(name);
    SetFileBytes(path, text);
    return path;
}

// A current document with the substitution pairs; gone with the object.
class Substitutions {
public:
    // The order of the pairs is kept, and it matters: the reader tries them in turn and stops at
    // the first one that replaces anything.
    explicit Substitutions(std::vector<std::pair<std::string, std::string>> pairs) {
        for (auto& [from, to] : pairs) {
            // Each pair is built on its own and then moved into the document's list, which owns it
            // from there on.
            auto pair = std::make_unique<clsSubstitution>();
            pair->from = from;
            pair->to = to;
            m_Doc.GetPathSubstitutions().push_back(std::move(pair));
        }
        // The document becomes current when its list is complete. SetDoc hands back the one it
        // replaces, which is kept for the destructor.
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
    }
    // The body runs before the members are destroyed, so the application has its earlier document
    // back by the time m_Doc goes away. Nested objects restore correctly because they end in
    // reverse order.
    ~Substitutions() { GetCoreApp()->SetDoc(m_pPrevious); }

private:
    // The application holds the address of this member, so the object has to stay where it is
    // while its document is current.
    clsCoreDoc m_Doc;
    clsCoreDoc* m_pPrevious = nullptr;
};

// A copy of what the reader reports for one tile. The reader's getters describe the latest tile,
// so the values must be taken before NextTile is called again.
struct Tile {
    std::string path;
    std::uint16_t id;
};

// Every tile of the current entity, stopping at the first status other than 0.
std::vector<Tile> Tiles(clsDLDReader& reader, std::int32_t* last = nullptr) {
    std::vector<Tile> tiles;
    std::int32_t status;
    while ((status = reader.NextTile()) == DLD_OK) tiles.push_back({reader.GetTilePath(), reader.GetTileID()});
    // A list that ends early looks like a complete one. Callers that care take the status and tell
    // DLD_END, the normal end, from a failure.
    if (last) *last = status;
    return tiles;
}

// The start of the line decides: ENDING counts as END and REMARK as REM, while VEC is too short to
// be VECTOR. Case is ignored. The raster list reader knows ENTITY and END but answers
// DLDKW_REFUSED for them, which is distinct from DLDKW_NONE for unknown text.
TEST(DLDReader, KeywordsArePrefixesTakenInTableOrder) {
    struct Case {
        const char* line;
        std::int16_t catalogue;
        std::int16_t rasterList;
    };
    const Case cases[] = {
        {"VECTOR a.dxf", DLDKW_VECTOR, DLDKW_VECTOR}, {"raster x", DLDKW_RASTER, DLDKW_RASTER},
        {"Bounds 1 2 3 4", DLDKW_BOUNDS, DLDKW_BOUNDS}, {"TRANSLATE 1 2", DLDKW_TRANSLATE, DLDKW_TRANSLATE},
        {"PLOTSCALE 5", DLDKW_PLOTSCALE, DLDKW_PLOTSCALE}, {"PATH x", DLDKW_PATH, DLDKW_PATH},
        {"ENTITY DLD a", DLDKW_ENTITY, DLDKW_REFUSED}, {"END", DLDKW_END, DLDKW_REFUSED},
        {"ENDING", DLDKW_END, DLDKW_REFUSED}, {"DLD", DLDKW_DLD, DLDKW_DLD}, {"icf", DLDKW_ICF, DLDKW_ICF},
        {"COLOR 0x1", DLDKW_COLOR, DLDKW_COLOR}, {"REMARK", DLDKW_REM, DLDKW_REM}, {"#x", DLDKW_REM, DLDKW_REM},
        {"UNITS mm", DLDKW_UNITS, DLDKW_UNITS}, {"LAYER a", DLDKW_LAYER, DLDKW_LAYER},
        {"NOTE a", DLDKW_NOTE, DLDKW_NOTE}, {"FILEUNITS m", DLDKW_FILEUNITS, DLDKW_FILEUNITS},
        {"VEC", DLDKW_NONE, DLDKW_NONE}, {"hello", DLDKW_NONE, DLDKW_NONE}, {"", DLDKW_NONE, DLDKW_NONE}};
    clsDLDCatalogueReader catalogue;
    clsRasterListReader list;
    // Looking up a keyword needs no open file, so one reader of each kind serves the whole table.
    for (const Case& c : cases) {
        EXPECT_EQ(catalogue.LookupKeyword(c.line), c.catalogue) << c.line;
        EXPECT_EQ(list.LookupKeyword(c.line), c.rasterList) << c.line;
    }
}

// The factors are micrometres per unit: 1 mm is 1000, 1 ft is 304800, 1 in is 25400. Unlike
// keywords, a unit must match to its end, so mmm is not taken for mm. An unknown or empty word
// gives -1.
TEST(DLDReader, UnitWordsAreWholeWordsIgnoringCase) {
    const std::pair<const char*, double> cases[] = {
        {"mm", 1000},    {"MM", 1000},       {"Millimeters", 1000}, {"cm", 10000}, {"CENTIMETERS", 10000},
        {"m", 1e6},      {"meters", 1e6},    {"ft", 304800},        {"Feet", 304800}, {"in", 25400},
        {"inches", 25400}, {"yards", -1},    {"millimetre", -1},    {"mmm", -1},   {"", -1}};
    for (const auto& [word, factor] : cases) EXPECT_EQ(DLDUnitFactor(word), factor) << word;
}

// Each settings line applied alone to a fresh reader: its status and what it set.
TEST(DLDReader, SettingsLinesAndTheirFailures) {
    struct Case {
        const char* line;
        std::int32_t status;
    };
    // Two BOUNDS cases fail on range, not on syntax. 1e400 is already too large for a double,
    // while 1e306 can be read but overflows once multiplied by the default 1000 for millimetres.
    // For COLOR the prefix must be a lower-case 0x with at least one digit after it.
    const Case cases[] = {
        {"UNITS yards", DLD_BAD_UNITS},       {"UNITS", DLD_BAD_UNITS},          {"FILEUNITS furlongs", DLD_BAD_UNITS},
        {"BOUNDS 1 2 3", DLD_BAD_BOUNDS},     {"BOUNDS a b c d", DLD_BAD_BOUNDS}, {"BOUNDS 1e400 0 1 1", DLD_BAD_BOUNDS},
        {"BOUNDS 1e306 0 1 1", DLD_BAD_BOUNDS}, {"PLOTSCALE", DLD_BAD_PLOTSCALE}, {"PLOTSCALE x", DLD_BAD_PLOTSCALE},
        {"TRANSLATE 1", DLD_BAD_TRANSLATE},   {"COLOR 255", DLD_BAD_COLOR},      {"COLOR 0x", DLD_BAD_COLOR},
        {"COLOR 0X1F", DLD_BAD_COLOR},        {"LAYER", DLD_BAD_LAYER},          {"LAYER   ", DLD_BAD_LAYER},
        {"NOTE outside", DLD_BAD_LINE},       {"DLD", DLD_BAD_LINE},             {"ICF", DLD_BAD_LINE},
        {"nonsense", DLD_BAD_LINE},           {"VECTOR abcd", DLD_OUTSIDE_ENTITY}, {"RASTER abcd", DLD_OUTSIDE_ENTITY},
        {"END", DLD_OUTSIDE_ENTITY},          {"REM anything", DLD_OK},          {"# anything", DLD_OK}};
    for (const Case& c : cases) {
        // A fresh reader for each line means that the values checked below are the defaults: a
        // refused line must leave no half-applied setting behind.
        clsDLDCatalogueReader reader;
        EXPECT_EQ(reader.Dispatch(c.line), c.status) << c.line;
        // The default unit is the millimetre, factor 1000. File units of 0, a plot scale of -1 and
        // a colour of -1 stand for settings that no line has given.
        EXPECT_EQ(reader.GetUnits(), 1000.0) << c.line;
        EXPECT_EQ(reader.GetFileUnits(), 0.0) << c.line;
        EXPECT_TRUE(reader.GetTileBounds().IsEmpty()) << c.line;
        EXPECT_EQ(reader.GetPlotScale(), -1.0) << c.line;
        EXPECT_EQ(reader.GetColor(), -1) << c.line;
    }

    // From here one reader takes all the lines, so each result depends on the units in force when
    // its line is dispatched.
    clsDLDCatalogueReader reader;
    EXPECT_EQ(reader.Dispatch("BOUNDS 1 2 3 4"), DLD_OK);
    EXPECT_EQ(reader.GetTileBounds().MinX(), 1000);
    EXPECT_EQ(reader.GetTileBounds().MinY(), 2000);
    // The last two numbers of BOUNDS are a width and a height, not a second corner: 3 and 4
    // millimetres become 3000 and 4000.
    EXPECT_EQ(reader.GetTileBounds().Width(), 3000);
    EXPECT_EQ(reader.GetTileBounds().Height(), 4000);
    EXPECT_EQ(reader.Dispatch("UNITS Meters"), DLD_OK);
    EXPECT_EQ(reader.Dispatch("UNITS yards"), DLD_BAD_UNITS);
    EXPECT_EQ(reader.GetUnits(), 1e6);  // the previous unit stays
    EXPECT_EQ(reader.Dispatch("TRANSLATE 1.5 -2"), DLD_OK);
    // The new unit applies to lines that follow it: 1.5 m becomes 1.5 * 1e6. The bounds read
    // earlier were converted with the millimetre factor.
    EXPECT_EQ(reader.GetTranslate().x, 1.5e6);
    EXPECT_EQ(reader.GetTranslate().y, -2e6);
    EXPECT_EQ(reader.GetTranslate().precision, 3);
    // The line gives x and y alone, so z keeps the null ordinate instead of becoming 0.
    EXPECT_TRUE(IsNullOrdinate(reader.GetTranslate().z));
    EXPECT_EQ(reader.Dispatch("PLOTSCALE 2500.5"), DLD_OK);
    EXPECT_EQ(reader.GetPlotScale(), 2500.5);  // not converted
    EXPECT_EQ(reader.Dispatch("COLOR 0xFF00ff"), DLD_OK);
    // The case of the hex digits is free, even mixed within one number; just the prefix is strict.
    EXPECT_EQ(reader.GetColor(), 0xFF00FF);
    EXPECT_EQ(reader.Dispatch("LAYER Roads and rails"), DLD_OK);
    // A layer name ends at the first blank, so the rest of the line is dropped without an error.
    EXPECT_EQ(reader.GetLayerName(), "Roads");
    EXPECT_EQ(reader.Dispatch("FILEUNITS ft"), DLD_OK);
    EXPECT_EQ(reader.GetFileUnits(), 304800);
}

TEST(DLDReader, EntitiesTilesAndTheirIDs) {
    const std::string path = Catalogue(
        "REM two entities\n"
        "ENTITY DLD First\n"
        "  VECTOR one.dxf ID 1\n"
        "  VECTOR auto_a.dxf\n"
        "  RASTER sheet one ID 3\n"
        "  VECTOR auto_b.dxf\n"
        "  NOTE some words here\n"
        "  VECTOR auto_c.dxf\n"
        "  RASTER lower id 7\n"
        "END\n"
        "\n"
        "ENTITY ICF Second\n"
        "  RASTER x.tif ID 7\n"
        "  RASTER y.tif ID 7\n"
        "END\n");
    clsDLDCatalogueReader reader;
    ASSERT_TRUE(reader.Open(path, 0));
    // The name is matched without regard to case, but GetEntityName returns it as the catalogue
    // spells it.
    ASSERT_EQ(reader.FindEntity("first", false), DLD_OK);
    EXPECT_EQ(reader.GetEntityName(), "First");
    EXPECT_EQ(reader.GetEntityKind(), DLD_ENTITY_DLD);
    // The note stands after several tiles, yet it is known before the first NextTile, because
    // beginning an entity reads ahead through its lines.
    EXPECT_EQ(reader.GetNote(), "some words here");
    std::int32_t last = 0;
    const std::vector<Tile> tiles = Tiles(reader, &last);
    EXPECT_EQ(last, DLD_END);
    ASSERT_EQ(tiles.size(), 6u);
    // Tiles without an ID get the next number not yet used: 2 after the explicit 1, then 4 and 5
    // because 3 is taken, then 6. A lower-case id is no ID marker, so that text stays in the path
    // and its 7 is not reserved. Paths come back in upper case.
    const Tile expected[] = {{"ONE.DXF", 1},   {"AUTO_A.DXF", 2}, {"SHEET ONE", 3},
                             {"AUTO_B.DXF", 4}, {"AUTO_C.DXF", 5}, {"LOWER ID 7", 6}};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].path, expected[i].path) << i;
        EXPECT_EQ(tiles[i].id, expected[i].id) << i;
    }
    // Reaching END through NextTile also leaves the entity.
    EXPECT_FALSE(reader.IsInEntity());

    // The second entity names ID 7 twice: refused while it is begun.
    EXPECT_EQ(reader.NextEntity(), DLD_BAD_TILE_ID);
    // The search finds an entity that lies before the current position, so it does not merely go
    // on from there, and the refused second entity has not made the reader unusable.
    EXPECT_EQ(reader.FindEntityOfKind(DLD_ENTITY_DLD, false), DLD_OK);
    EXPECT_EQ(reader.GetEntityName(), "First");
}

TEST(DLDReader, RestartedEntityGivesTheSameTilesAndIDs) {
    const std::string path = Catalogue(
        "ENTITY DLD A\nVECTOR abcd ID 2\nVECTOR efgh\nVECTOR ijkl\nEND\n");
    clsDLDCatalogueReader reader;
    ASSERT_TRUE(reader.Open(path, 0));
    ASSERT_EQ(reader.FirstEntity(), DLD_OK);
    ASSERT_EQ(reader.NextTile(), DLD_OK);
    ASSERT_EQ(reader.NextTile(), DLD_OK);
    EXPECT_EQ(reader.GetTileID(), 1);
    // Two tiles have been taken by now. The restart must reset the numbering along with the file
    // position; otherwise the second pass would find IDs 2 and 1 already used and give other
    // numbers.
    ASSERT_EQ(reader.RestartEntity(), DLD_OK);
    const std::vector<Tile> tiles = Tiles(reader);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].id, 2);
    EXPECT_EQ(tiles[1].id, 1);
    EXPECT_EQ(tiles[2].id, 3);
    EXPECT_EQ(reader.RestartEntity(), -1);  // the entity has ended
}

TEST(DLDReader, EntityLineFailures) {
    struct Case {
        const char* text;
        std::int32_t status;
    };
    // IDs run from 1 to 65535. 65537 is there because it would wrap to 1 in 16 bits; it has to be
    // refused by its full value. An entity line needs a known kind followed by a name, and a
    // settings line that fails inside an entity makes the entity fail with that line's own status.
    const Case cases[] = {
        {"ENTITY\n", DLD_BAD_LINE},
        {"ENTITY  name\n", DLD_BAD_LINE},
        {"ENTITY SHP name\nEND\n", DLD_BAD_ENTITY_TYPE},
        {"ENTITY DLD a\nENTITY DLD b\nEND\n", DLD_NESTED_ENTITY},
        {"ENTITY DLD a\nVECTOR ab\nEND\n", DLD_SHORT_TILE},
        {"ENTITY DLD a\nVECTOR abc ID 0\nEND\n", DLD_BAD_TILE_ID},
        {"ENTITY DLD a\nVECTOR abc ID 65536\nEND\n", DLD_BAD_TILE_ID},
        {"ENTITY DLD a\nVECTOR abc ID 65537\nVECTOR def ID 1\nEND\n", DLD_BAD_TILE_ID},
        {"ENTITY DLD a\nBOUNDS 1 2\nEND\n", DLD_BAD_BOUNDS},
        {"ENTITY DLD a\nVECTOR abcd\n", DLD_END},  // no END: the read-ahead meets the end of the file
        {"VECTOR abcd\n", DLD_OUTSIDE_ENTITY},
        {"", DLD_END}};
    for (const Case& c : cases) {
        clsDLDCatalogueReader reader;
        ASSERT_TRUE(reader.Open(Catalogue(c.text), 0));
        // FirstEntity does the read-ahead, so a fault further down the entity can already show
        // here, before any tile is given.
        std::int32_t status = reader.FirstEntity();
        // A read-ahead that passed leaves the failure to the tiles.
        while (status == DLD_OK) status = reader.NextTile();
        EXPECT_EQ(status, c.status) << c.text;
    }
}

TEST(DLDReader, TileLineLengthAndExplicitID) {
    // The text after the keyword counts from the blank that ends it.
    struct Case {
        const char* line;
        std::int32_t status;
        const char* path;
        std::uint16_t id;
    };
    // At least four characters must follow the keyword, blank included: " ab" has three and is
    // refused, " abc" has four. The ID marker needs a path before it and a digit after it, so "ID
    // 9" alone and "a ID x12" are whole paths with automatic ID 1. In "ID 12x" the leading digits
    // count and the x is ignored. Blanks inside a path are kept.
    const Case cases[] = {
        // Refused by the read-ahead, which numbers no tile.
        {"VECTOR ab", DLD_SHORT_TILE, "AB", DLD_NO_TILE_ID},
        {"RASTER", DLD_SHORT_TILE, "", DLD_NO_TILE_ID},
        {"VECTOR abc", DLD_OK, "ABC", 1},
        {"RASTER sheet one ID 7", DLD_OK, "SHEET ONE", 7},
        {"RASTER sheet one id 7", DLD_OK, "SHEET ONE ID 7", 1},
        {"RASTER sheet  two ID 9", DLD_OK, "SHEET  TWO", 9},
        {"RASTER ID 9", DLD_OK, "ID 9", 1},
        {"RASTER a ID 12x", DLD_OK, "A", 12},
        {"RASTER a ID x12", DLD_OK, "A ID X12", 1},
    };
    for (const Case& c : cases) {
        clsDLDCatalogueReader reader;
        ASSERT_TRUE(reader.Open(Catalogue(std::string("ENTITY DLD e\n") + c.line + "\nEND\n"), 0));
        std::int32_t status = reader.FirstEntity();
        // A refused line may fail while the entity is begun; any other failure at this point would
        // be a wrong one, so it ends the test here.
        ASSERT_TRUE(status == DLD_OK || status == c.status) << c.line;
        if (status == DLD_OK) status = reader.NextTile();
        EXPECT_EQ(status, c.status) << c.line;
        // The path is set even for a refused line, which lets a caller name the tile in its
        // message. The number is not, since IDs are given as NextTile hands tiles out.
        EXPECT_EQ(reader.GetTilePath(), c.path) << c.line;
        EXPECT_EQ(reader.GetTileID(), c.id) << c.line;
    }
}

TEST(DLDReader, ReadAheadBoundsAndUnits) {
    const std::string path = Catalogue(
        "ENTITY DLD first\n"
        "  BOUNDS 0 0 1 1\n"
        "  VECTOR aaaa\n"
        "END\n"
        "UNITS m\n"
        "ENTITY DLD second\n"
        "  VECTOR bbbb\n"
        "  BOUNDS 10 10 2 2\n"
        "  UNITS mm\n"
        "  VECTOR cccc\n"
        "  BOUNDS 5 5 1 1\n"
        "END\n");
    clsDLDCatalogueReader reader;
    ASSERT_TRUE(reader.Open(path, 0));
    ASSERT_EQ(reader.FindEntity("SECOND", false), DLD_OK);
    // The first entity's bounds are merged on the way; the read-ahead used metres.
    EXPECT_EQ(reader.GetEntityBounds().MinX(), 0);
    // The second entity's first bounds start at 10 m and are 2 m wide, so the right edge is 12 *
    // 1e6. The left edge of 0 comes from the first entity; the second alone would start at 5e6.
    EXPECT_EQ(reader.GetEntityBounds().MaxX(), 12e6);
    ASSERT_EQ(reader.NextTile(), DLD_OK);
    // Before its own BOUNDS line, a tile has the last bounds of the read-ahead.
    EXPECT_EQ(reader.GetTileBounds().MinX(), 5e6);
    // The last BOUNDS line follows UNITS mm, yet the read-ahead gives 1e6, not 1000: it converts
    // with the units in force when the entity began and leaves a UNITS line inside it to the
    // second pass.
    EXPECT_EQ(reader.GetTileBounds().Width(), 1e6);
    ASSERT_EQ(reader.NextTile(), DLD_OK);
    EXPECT_EQ(reader.GetTilePath(), "CCCC");
    // In the second pass this BOUNDS line comes before UNITS mm, so it is still in metres, while
    // the units read just after it are already 1000.
    EXPECT_EQ(reader.GetTileBounds().MinX(), 10e6);
    EXPECT_EQ(reader.GetUnits(), 1000);
    EXPECT_EQ(reader.NextTile(), DLD_END);
    EXPECT_EQ(reader.GetTileBounds().MinX(), 5000);  // the second pass reads millimetres
}

TEST(DLDReader, LinesLongerThanTheLineBufferFail) {
    // The longest line that is accepted has 1022 characters, not counting the line end. One more
    // is an error, so a long line is never cut or read as two.
    const std::string fits(1022, 'x');
    const std::string tooLong(1023, 'x');
    // Dropping seven characters makes room for the keyword and its blank, which keeps the whole
    // line at exactly 1022 or 1023 characters.
    for (const auto& [text, status] : std::vector<std::pair<std::string, std::int32_t>>{
             {"ENTITY DLD e\nVECTOR " + fits.substr(7) + "\nEND\n", DLD_OK},
             {"ENTITY DLD e\nVECTOR " + tooLong.substr(7) + "\nEND\n", DLD_BAD_LINE}}) {
        clsDLDCatalogueReader reader;
        ASSERT_TRUE(reader.Open(Catalogue(text), 0));
        std::int32_t got = reader.FirstEntity();
        if (got == DLD_OK) got = reader.NextTile();
        EXPECT_EQ(got, status);
    }
}

TEST(DLDReader, RasterListIsOneEntityWithoutEntityLines) {
    {
        clsRasterListReader reader;
        ASSERT_TRUE(reader.Open(Catalogue("RASTER only.tif\nBOUNDS 1 1 2 2\n", "one.icf"), 0));
        // Opening the list puts the reader inside its single entity, so NextTile can be called
        // straight away without FirstEntity.
        EXPECT_TRUE(reader.IsInEntity());
        EXPECT_EQ(reader.GetEntityKind(), DLD_ENTITY_ICF);
        ASSERT_EQ(reader.NextTile(), DLD_OK);
        EXPECT_EQ(reader.GetTilePath(), "ONLY.TIF");
        // A raster list does not number its tiles: without an explicit ID the tile has none, where
        // a catalogue would have given it 1.
        EXPECT_EQ(reader.GetTileID(), DLD_NO_TILE_ID);
        // The bounds written after the tile line are in force for it.
        EXPECT_EQ(reader.GetTileBounds().MinX(), 1000);
        EXPECT_EQ(reader.GetTileBounds().Width(), 2000);
        EXPECT_EQ(reader.NextTile(), DLD_END);
        // Close ends the entity as well as the file, so no state of the old list is left for the
        // next Open.
        reader.Close();
        EXPECT_FALSE(reader.IsInEntity());
        EXPECT_FALSE(reader.IsOpen());
    }
    {
        clsRasterListReader reader;
        // END is refused here although it is a known keyword. The tile before it is still
        // delivered with its explicit ID, and the fault shows when the reader moves on, before
        // b.tif.
        ASSERT_TRUE(reader.Open(Catalogue("RASTER a.tif ID 4\nEND\nRASTER b.tif\n", "end.icf"), 0));
        ASSERT_EQ(reader.NextTile(), DLD_OK);
        EXPECT_EQ(reader.GetTileID(), 4);
        EXPECT_EQ(reader.NextTile(), DLD_BAD_LINE);
    }
    {
        clsRasterListReader reader;
        // Open does not judge the content, so it succeeds and the ENTITY line is reported by the
        // first NextTile.
        ASSERT_TRUE(reader.Open(Catalogue("ENTITY ICF x\nRASTER a.tif\n", "entity.icf"), 0));
        EXPECT_EQ(reader.NextTile(), DLD_BAD_LINE);
    }
}

TEST(DLDReader, OpenRefusesWhatIsNoCatalogue) {
    clsDLDCatalogueReader reader;
    EXPECT_FALSE(reader.Open(PathIn("missing.dld"), 0));
    EXPECT_FALSE(reader.IsOpen());
    // A folder exists under its name like a file does, so a mere check for existence would let it
    // through.
    std::filesystem::create_directory(PathIn("folder.dld"));
    EXPECT_FALSE(reader.Open(PathIn("folder.dld"), 0));
    // After a failed Open the reader can still be called and behaves as if at the end of an empty
    // catalogue.
    EXPECT_EQ(reader.NextTile(), DLD_END);
    EXPECT_EQ(reader.FirstEntity(), DLD_END);
    // Found whatever the case of its name, with either separator.
    Catalogue("ENTITY DLD e\nVECTOR abcd\nEND\n", "Mixed.DLD");
    std::string written = PathIn("mixed.dld");
    for (char& c : written)
        if (c == '/') c = '\\';
    // The same reader is used again, so earlier failed attempts must not prevent a later Open.
    ASSERT_TRUE(reader.Open(written, 0));
    EXPECT_EQ(reader.FirstEntity(), DLD_OK);
    EXPECT_TRUE(reader.GetDrive().empty());
}

TEST(DLDReader, PathsTheirSubstitutionsAndCaseOnDisk) {
    const std::filesystem::path home = platform::testing::testHome();
    std::filesystem::create_directories(home / "MAPS");
    // The name on disk mixes cases so that neither the spelling in the catalogue nor the
    // upper-case tile path matches it exactly.
    SetFileBytes((home / "MAPS" / "sheet1.TIF").string(), "tile");
    // Relative tile names are looked up from the working directory, so it must be the folder that
    // holds MAPS.
    std::filesystem::current_path(home);

    struct Case {
        const char* pathLine;
        const char* path;
        const char* tilePath;
    };
    // GetPath keeps the text as written, without the blanks around it. The tile path joins it to
    // the name, turns backslashes into slashes and goes to upper case; the two leading separators
    // of a server path survive. The tile is reported even where no such file exists.
    const Case cases[] = {
        {"PATH maps", "maps", "MAPS/SHEET1.TIF"},
        {"PATH   maps\\sub  ", "maps\\sub", "MAPS/SUB/SHEET1.TIF"},
        {"PATH \\\\server\\share", "\\\\server\\share", "//SERVER/SHARE/SHEET1.TIF"},
        {"PATH D:\\data", "D:\\data", "D:/DATA/SHEET1.TIF"},
    };
    for (const Case& c : cases) {
        clsDLDCatalogueReader reader;
        ASSERT_TRUE(reader.Open(Catalogue(std::string(c.pathLine) + "\nENTITY DLD e\nRASTER Sheet1.tif\nEND\n"), 0));
        ASSERT_EQ(reader.FirstEntity(), DLD_OK) << c.pathLine;
        ASSERT_EQ(reader.NextTile(), DLD_OK) << c.pathLine;
        EXPECT_EQ(reader.GetPath(), c.path) << c.pathLine;
        EXPECT_EQ(reader.GetTilePath(), c.tilePath) << c.pathLine;
    }

    // A relative name finds the file whatever the case of each component.
    clsDLDCatalogueReader reader;
    ASSERT_TRUE(reader.Open(Catalogue("ENTITY DLD e\nRASTER maps/Sheet1.tif\nEND\n"), 0));
    ASSERT_EQ(reader.FirstEntity(), DLD_OK);
    ASSERT_EQ(reader.NextTile(), DLD_OK);
    EXPECT_EQ(reader.GetTilePath(), "MAPS/SHEET1.TIF");
    // GetTilePath gives the upper-case form and GetTileFilePath the spelling found on disk, which
    // is what a case-sensitive file system needs.
    EXPECT_EQ(reader.GetTileFilePath(), "MAPS/sheet1.TIF");
    EXPECT_TRUE(PathExists(reader.GetTilePath().c_str()));
}

TEST(DLDReader, WindowsPathsAreMappedBySubstitutions) {
    const std::filesystem::path home = platform::testing::testHome();
    std::filesystem::create_directories(home / "gis" / "Maps");
    SetFileBytes((home / "gis" / "Maps" / "A1.tif").string(), "tile");
    const std::string root = (home / "gis").string();

    // PATH and tile names are both substituted; the first pair that replaces anything ends
    // the walk, so the last pair never spoils a name the first one mapped.
    Substitutions subs({{"C:\\GIS", root}, {"\\\\HOST\\TILES", root + "/Maps"}, {"\\Maps", "/never"}});
    // The result has the spelling on disk, though the catalogues write the name as a1.TIF, a1.tif
    // and A1.TIF.
    const std::string expected = (home / "gis" / "Maps" / "A1.tif").string();
    // The mapped prefix comes once from the PATH line and twice from the tile name itself. In the
    // second text the first pair maps C:\GIS to the root; going on to the third pair would then
    // turn \Maps into /never and lose the file.
    const char* cases[] = {
        "PATH C:\\GIS\\MAPS\nENTITY DLD e\nRASTER a1.TIF\nEND\n",
        "ENTITY DLD e\nRASTER C:\\GIS\\Maps\\a1.tif\nEND\n",
        "ENTITY DLD e\nRASTER \\\\HOST\\TILES\\A1.TIF\nEND\n",
    };
    for (const char* text : cases) {
        clsDLDCatalogueReader reader;
        ASSERT_TRUE(reader.Open(Catalogue(text), 0));
        ASSERT_EQ(reader.FirstEntity(), DLD_OK) << text;
        ASSERT_EQ(reader.NextTile(), DLD_OK) << text;
        EXPECT_EQ(reader.GetTileFilePath(), expected) << text;
        EXPECT_TRUE(PathExists(reader.GetTilePath().c_str())) << text;
    }
}

TEST(DLDReader, TileOptionsInOrderWithFileUnitsFirst) {
    clsDLDCatalogueReader reader;
    ASSERT_EQ(reader.Dispatch("BOUNDS 1 2 3 4"), DLD_OK);
    ASSERT_EQ(reader.Dispatch("LAYER roads"), DLD_OK);
    {
        clsNamedValueArray values;
        reader.WriteTileOptions(values);
        // Without COLOR and FILEUNITS lines these two options are left out, whereas PLOTSCALE and
        // TRANSLATE are written even though no line set them.
        ASSERT_EQ(values.GetCount(), 4);
        const char* names[] = {"PLOTSCALE", "TRANSLATE", "BOUNDS", "LAYER"};
        const std::int32_t types[] = {CV_DOUBLE, CV_POINT, CV_RECTANGLE, CV_TEXT};
        for (int i = 0; i < 4; ++i) {
            EXPECT_STREQ(values.ElementAt(i).Name, names[i]);
            EXPECT_EQ(values.ElementAt(i).Type, types[i]);
        }
        // The unset plot scale is passed on as -1, so whoever reads the options has to treat that
        // as not given.
        EXPECT_EQ(values.ElementAt(0).Value.Double, -1.0);
        EXPECT_EQ(values.ElementAt(2).Value.Rect.MinY(), 2000);
        EXPECT_STREQ(values.ElementAt(3).GetText(), "roads");
    }
    ASSERT_EQ(reader.Dispatch("COLOR 0x10"), DLD_OK);
    ASSERT_EQ(reader.Dispatch("FILEUNITS cm"), DLD_OK);
    clsNamedValueArray values;
    clsNamedValue units;
    // The array starts with an entry of the same name in another case and with a text value, to
    // show that writing the options replaces it instead of adding a second one.
    units.SetName("units", NAMEDVALUE_NAME);
    units.SetString("old");
    values.SetValue(units);
    reader.WriteTileOptions(values);
    // Six is the four options from before plus UNITS and COLOR. Had the old entry stayed, there
    // would be seven.
    ASSERT_EQ(values.GetCount(), 6);
    EXPECT_STREQ(values.ElementAt(0).Name, "UNITS");
    // UNITS carries the factor of FILEUNITS, 10000 for centimetres, and not the catalogue's own
    // units, which are still 1000. It stands first, ahead of the options that follow in their
    // fixed order.
    EXPECT_EQ(values.ElementAt(0).Value.Double, 10000);
    EXPECT_STREQ(values.ElementAt(5).Name, "COLOR");
    EXPECT_EQ(values.ElementAt(5).AsLong(), 16);
    for (std::int32_t i = 1; i < values.GetCount(); ++i) EXPECT_STRNE(values.ElementAt(i).Name, "UNITS");
}

}  // namespace
