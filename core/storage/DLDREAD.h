// The reader of the line-oriented catalogues of demand-loaded data: DLD catalogues, whose
// named entities list tiles (one data file each, with bounds and an ID), and ICF raster
// lists, which are one implicit entity. A pull parser: open, position on an entity, then
// take the tiles one by one and read the settings in force through the accessors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "core/storage/IDPOOL.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/sys/file.h"

class clsTextBlockFile;
class clsNamedValueArray;

// Keyword codes of catalogue lines.
enum DLDKeyword : std::int16_t {
    DLDKW_NONE = -1,      // no keyword matches
    DLDKW_REFUSED = -2,   // a keyword this kind of list does not take
    DLDKW_REM = 1,
    DLDKW_UNITS = 2,
    DLDKW_VECTOR = 3,
    DLDKW_RASTER = 4,
    DLDKW_ENTITY = 5,
    DLDKW_END = 6,
    DLDKW_BOUNDS = 7,
    DLDKW_PATH = 8,
    DLDKW_TRANSLATE = 9,
    DLDKW_PLOTSCALE = 10,
    DLDKW_DLD = 11,
    DLDKW_ICF = 12,
    DLDKW_COLOR = 13,
    DLDKW_LAYER = 14,
    DLDKW_NOTE = 15,
    DLDKW_FILEUNITS = 16
};

// Reader statuses; 0 is success.
inline constexpr std::int32_t DLD_OK = 0;
inline constexpr std::int32_t DLD_END = -4;
inline constexpr std::int32_t DLD_BAD_LINE = static_cast<std::int32_t>(0xF77FFFFF);
inline constexpr std::int32_t DLD_BAD_ENTITY_TYPE = static_cast<std::int32_t>(0xF77FFFFE);
inline constexpr std::int32_t DLD_NESTED_ENTITY = static_cast<std::int32_t>(0xF77FFFFC);
inline constexpr std::int32_t DLD_OUTSIDE_ENTITY = static_cast<std::int32_t>(0xF77FFFFB);
inline constexpr std::int32_t DLD_BAD_TILE_ID = static_cast<std::int32_t>(0xF77FFFFA);
inline constexpr std::int32_t DLD_BAD_UNITS = static_cast<std::int32_t>(0xF77FFFF9);
inline constexpr std::int32_t DLD_BAD_BOUNDS = static_cast<std::int32_t>(0xF77FFFF7);
inline constexpr std::int32_t DLD_BAD_PLOTSCALE = static_cast<std::int32_t>(0xF77FFFF6);
inline constexpr std::int32_t DLD_BAD_TRANSLATE = static_cast<std::int32_t>(0xF77FFFF5);
inline constexpr std::int32_t DLD_BAD_COLOR = static_cast<std::int32_t>(0xF77FFFF4);
inline constexpr std::int32_t DLD_SHORT_TILE = static_cast<std::int32_t>(0xF77FFFF3);
inline constexpr std::int32_t DLD_BAD_LAYER = static_cast<std::int32_t>(0xF77FFFF2);

// Entity kinds (masks for FindEntityOfKind).
inline constexpr std::int16_t DLD_ENTITY_NONE = 0;
inline constexpr std::int16_t DLD_ENTITY_DLD = 1;
inline constexpr std::int16_t DLD_ENTITY_ICF = 2;

// Tile kinds.
inline constexpr std::int16_t DLD_TILE_VECTOR = 1;
inline constexpr std::int16_t DLD_TILE_RASTER = 2;

// The ID of a tile that has none.
inline constexpr std::uint16_t DLD_NO_TILE_ID = 0xFFFF;

// Micro-units per unit of the word (case-insensitive, the whole word), -1 when unknown.
ORBEL_API double DLDUnitFactor(const std::string& word);

// Applies the current document's path substitutions in order; the first pair that replaces
// anything ends the walk.
ORBEL_API void SubstitutePath(std::string& path);

class ORBEL_API clsDLDReader {
public:
    static constexpr std::int32_t LINE_BUFFER = 1024;
    static constexpr std::int32_t FILE_BUFFER = 32767;
    static constexpr std::size_t NOTE_MAX = 1023;

    explicit clsDLDReader(bool autoNumberTiles);
    virtual ~clsDLDReader();
    clsDLDReader(const clsDLDReader&) = delete;
    clsDLDReader& operator=(const clsDLDReader&) = delete;

    // The code of the line's keyword: the first entry of the table that the line begins
    // with, ignoring case; DLDKW_NONE when none does.
    virtual std::int16_t LookupKeyword(const std::string& line) const;
    // Opens the catalogue (both separators taken, found whatever its case); false, with
    // no file, when it cannot be opened or is a folder.
    virtual bool Open(const std::string& path, unsigned openFlags);
    virtual void Close();
    // The next tile of the current entity: 0 with its settings in the accessors, DLD_END
    // when the entity has ended or none is current, or the status of the failing line.
    virtual std::int32_t NextTile();

    void Reset();
    void Rewind();
    void SeekTo(std::uint64_t position);
    // The next non-empty line, trimmed.
    std::int32_t ReadLine(std::string& line);
    std::int32_t Dispatch(const std::string& line);
    std::int32_t FirstEntity();
    std::int32_t NextEntity();
    std::int32_t FindEntity(const std::string& name, bool continueSearch);
    std::int32_t FindEntityOfKind(std::int16_t kindMask, bool continueSearch);
    // Back to the first line of the current entity's body, so that its tiles come again
    // with the same IDs: 0, or -1 outside an entity.
    std::int32_t RestartEntity();
    bool IsEntityLine(const std::string& line) const { return LookupKeyword(line) == DLDKW_ENTITY; }
    std::int16_t TileKindOf(const std::string& line) const;

    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsInEntity() const { return m_bInEntity; }
    const std::string& GetEntityName() const { return m_strEntityName; }
    std::int16_t GetEntityKind() const { return m_nEntityKind; }
    const Rectangle& GetEntityBounds() const { return m_EntityBounds; }
    const Rectangle& GetTileBounds() const { return m_TileBounds; }
    // The last tile's file as the catalogue gives it after substitution: upper case, '/'
    // separating. Names and comparisons use this form.
    const std::string& GetTilePath() const { return m_strTilePath; }
    // The last tile's file on disk: each component found whatever its case.
    std::string GetTileFilePath() const;
    std::int16_t GetTileKind() const { return m_nTileKind; }
    std::uint16_t GetTileID() const { return m_nTileID; }
    const clsDPoint& GetTranslate() const { return m_Translate; }
    double GetPlotScale() const { return m_dPlotScale; }
    const std::string& GetLayerName() const { return m_strLayerName; }
    std::int32_t GetColor() const { return m_nColor; }
    double GetFileUnits() const { return m_dFileUnitFactor; }
    double GetUnits() const { return m_dUnitFactor; }
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetNote() const { return m_strNote; }
    const std::string& GetFilePath() const { return m_strFilePath; }
    const std::string& GetDrive() const { return m_strDrive; }

    // Appends the current tile's settings as named values.
    void WriteTileOptions(clsNamedValueArray& values) const;

protected:
    std::int32_t BeginEntity(const std::string& line);
    std::int32_t EndEntity();

private:
    std::int32_t ParseEntityHeader(const std::string& line);
    std::int32_t ParseTileLine(const std::string& line);
    std::int32_t ParseUnits(const std::string& line);
    std::int32_t ParseFileUnits(const std::string& line);
    std::int32_t ParseBounds(const std::string& line);
    std::int32_t ParseTranslate(const std::string& line);
    std::int32_t ParsePlotScale(const std::string& line);
    std::int32_t ParseColor(const std::string& line);
    std::int32_t ParseLayer(const std::string& line);
    std::int32_t ParseNote(const std::string& line);
    std::int32_t ParsePath(const std::string& line);
    std::uint64_t FilePosition() const;

    std::unique_ptr<platform::sys::File> m_pFile;
    std::string m_strFilePath;
    std::string m_strDrive;
    std::unique_ptr<clsTextBlockFile> m_pLineFile;
    std::int32_t m_nLineNumber = 0;
    bool m_bInEntity = false;
    clsIDPool m_TileIDs{1, 65535};
    // The pool as the read-ahead left it, so that a restarted entity numbers its tiles
    // the same way again.
    clsIDPool m_EntityTileIDs{1, 65535};
    bool m_bAutoNumberTiles;
    std::string m_strEntityName;
    std::int16_t m_nEntityKind = DLD_ENTITY_NONE;
    std::string m_strPath;
    std::int16_t m_nTileKind = 0;
    std::string m_strTilePath;
    Rectangle m_TileBounds;
    Rectangle m_EntityBounds;
    clsDPoint m_Translate;
    std::string m_strLayerName;
    double m_dPlotScale = -1.0;
    bool m_bPrescanning = false;
    std::uint16_t m_nTileID = 0;
    double m_dUnitFactor = 1000.0;
    std::int32_t m_nColor = -1;
    std::uint64_t m_nEntityBodyPosition = 0;
    std::string m_strNote;
    double m_dFileUnitFactor = 0.0;
};

// The reader of DLD catalogues: tiles without an explicit ID take the lowest free ID of
// their entity.
class ORBEL_API clsDLDCatalogueReader : public clsDLDReader {
public:
    clsDLDCatalogueReader() : clsDLDReader(true) {}
};

// The reader of ICF raster lists: the list is one entity, begun by Open and ended by
// Close; ENTITY and END lines are refused; tiles without an explicit ID have none.
class ORBEL_API clsRasterListReader : public clsDLDReader {
public:
    clsRasterListReader() : clsDLDReader(false) {}
    ~clsRasterListReader() override;

    std::int16_t LookupKeyword(const std::string& line) const override;
    bool Open(const std::string& path, unsigned openFlags) override;
    void Close() override;
};
