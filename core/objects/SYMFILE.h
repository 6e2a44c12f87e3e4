// The symbol file: the plain-text library of shape definitions (vector, template, bitmap and
// proxy shapes, and shape variables) that documents read into their shape dictionaries and
// write back. One statement per line; reading reports each bad statement with its line and
// goes on after the definition it broke, so one bad line never costs the shapes after it.
// Writing over an existing file goes to a temporary beside it that replaces the old file only
// once everything was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/storage/BLKFILE.h"
#include "orbel/DPOINT.h"

class clsSymbol;

// Statement results: 0 success, SYMFILE_END the end of the file (no error), else an error.
inline constexpr std::int32_t SYMFILE_END = -4;
inline constexpr std::int32_t SYMFILE_UNSUPPORTED = 1001;
inline constexpr std::int32_t SYMFILE_BITMAP_NOT_FOUND = 1002;
inline constexpr std::int32_t SYMFILE_MALFORMED = 1003;
inline constexpr std::int32_t SYMFILE_OUTSIDE_DEFINITION = 1004;
inline constexpr std::int32_t SYMFILE_BAD_STYLE = 1005;
inline constexpr std::int32_t SYMFILE_NESTED_DEFINE = 1006;
inline constexpr std::int32_t SYMFILE_BAD_ARGUMENTS = 1007;
inline constexpr std::int32_t SYMFILE_LINE_TOO_LONG = 1008;
inline constexpr std::int32_t SYMFILE_BAD_UNITS = 1009;
inline constexpr std::int32_t SYMFILE_UNKNOWN = 1010;
// An insert or rule that would lead a shape back to itself (the shapes would hold each other
// for ever and drawing them would never end).
inline constexpr std::int32_t SYMFILE_CIRCULAR = 1011;

// The longest line allowed, and the buffer that holds one with room to see it is longer.
inline constexpr std::int32_t SYMFILE_MAX_LINE = 1024;
inline constexpr std::uint32_t SYMFILE_BUFFER_SIZE = 32768;
// The property set the elements of shapes carry their style in.
inline constexpr std::int32_t SYMFILE_PROPERTY_SET = 6;
inline constexpr double SYMFILE_DEFAULT_UNIT_SCALE = 1000.0;
inline constexpr double SYMFILE_DEFAULT_FONT_UNIT_SCALE = 22048.6111111;

// The message of a statement result ("Unknown error." for any code without its own).
ORBEL_API const char* SymbolFileMessage(std::int32_t code);
// The scale in micro-units of a unit word (a name of the unit table, or digits: that many
// millimetres); 0 when the word is neither.
ORBEL_API double SymbolFileUnitScale(const char* word);

class ORBEL_API clsSymbolFile : public clsLineFile {
public:
    // Takes the current document's shape variables (none without a document).
    clsSymbolFile();
    // Closes the file; a replacing write not yet closed is put in place when all of it was
    // written, else its temporary is removed and the old file stays.
    ~clsSymbolFile() override;

    // Reading, appending (write access without truncation) or replacing (write access with
    // modeCreate and no modeNoTruncate): a replacing write goes to a new temporary beside the
    // file, which Close renames over it. Clears the per-file state and keeps the name.
    bool Open(const std::string& fileName, unsigned openFlags, platform::sys::FileException* error = nullptr) override;
    // Flushes and closes; a replacing write is then put in place, unless a line failed,
    // when the temporary goes and the old file stays as it was. Throws the failure, as the
    // line file does.
    void Close() override;
    void Abort() override;

    // The line file's byte transfers stay reachable beside the shape reading and writing.
    using clsLineFile::Read;
    using clsLineFile::Write;

    void SetBitmapFolder(const std::string& folder);
    const std::string& GetBitmapFolder() const { return m_strBitmapFolder; }

    // Reads the whole file into the dictionary; shapes inserted by name are looked up in the
    // fallback too. SYMFILE_END when every statement was read, else the first error's code
    // (each error is reported with its line once the file is read).
    std::int32_t Read(clsShapeDictionary* dictionary, clsShapeDictionary* fallback = nullptr);
    // Writes the header and every shape of the dictionary; false when a line could not be
    // written (the file being replaced then stays as it was at Close).
    bool Write(clsShapeDictionary* dictionary);
    // Appends one shape's definition, with its marker line, at the end of the file.
    bool BeginAppend(clsShapeDictionary* dictionary, const char* shapeName, clsShape* shape);
    // Removes the first definition of that name (with its marker and unit lines when it was
    // appended) from the file at the path; true when one was removed and the file replaced.
    // A failure leaves the file as it was and answers false.
    bool RewriteSymbolFile(const std::string& path, const char* shapeName);

    std::int32_t GetLineNumber() const { return m_nLineNumber; }
    double GetUnitScale() const { return m_dUnitScale; }
    double GetFontUnitScale() const { return m_dFontUnitScale; }
    const clsProperty& GetCurrentStyle() const { return m_CurrentStyle; }

protected:
    // Every line written goes through here: WRITE_DONE or WRITE_FAILED, as WriteLine answers.
    virtual std::int32_t PutLine(const char* text);

private:
    struct RuleLine {
        clsProxyShape* proxy;
        clsShapeRuleCondition condition;
        std::string shapeName;
        std::int32_t line;
    };
    struct UnresolvedInsert {
        clsSymbol* symbol;
        clsVectorShape* owner;
        std::int32_t line;
    };
    struct Report {
        std::int32_t code;
        std::int32_t line;
    };

    void ResetFileState();
    // A finished replacing write: renamed over the file when sound, else removed.
    void FinishReplacement(bool sound);

    // ---- Reading ----
    std::int32_t RunStatement(char* line);
    std::int32_t Define(const char* line);
    void EndDefinition();
    std::int32_t FlushPolyline();
    std::int32_t AddElement(clsDrawnObject* element);
    std::int32_t ReadPointLine(const char* line, clsDPoint* out) const;
    std::int32_t StyleStatement(const char* operands, bool style2);
    std::int32_t UnitsStatement(const char* operands);
    std::int32_t FontUnitsStatement(const char* operands);
    std::int32_t PolygonStatement(const char* operands);
    std::int32_t ArcStatement(const char* operands, bool circle);
    std::int32_t TextStatement(const char* line, const char* operands);
    std::int32_t InsertStatement(const char* operands);
    std::int32_t BaselineStatement(const char* operands);
    std::int32_t AttrStatement(const char* operands);
    std::int32_t ExternalStatement(const char* operands);
    std::int32_t UseStatement(const char* line);
    std::int32_t IfStatement(const char* line);
    std::int32_t ValueStatement(const char* operands);
    // The next line into the line buffer: LINE_END, LINE_LAST (no more lines) or LINE_CUT
    // (too long; the rest of the line is consumed).
    std::int32_t NextLine();
    void SettleRules();
    void SettleUnresolved(clsShapeDictionary* fallback);

    // ---- Writing ----
    bool WriteHeaderUnits();
    bool WriteShape(clsShape* shape);
    bool WriteElement(const clsDrawnObject* element);
    bool PutFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Flushes what a sound write put out; a failed write or flush marks the file failed.
    bool FlushWritten(bool sound);

    clsShapeDictionary* m_pDictionary = nullptr;
    clsShapeVariables* m_pVariables = nullptr;
    clsVectorShape* m_pVector = nullptr;
    clsBitmapShape* m_pBitmap = nullptr;
    clsTemplateShape* m_pTemplate = nullptr;
    clsProxyShape* m_pProxy = nullptr;
    clsNamedVariant* m_pVariable = nullptr;
    std::string m_strFileName;
    std::string m_strBitmapFolder;
    clsPropertyList m_PropertyList;
    clsProperty m_CurrentStyle;
    std::string m_strPendingAttribute;
    std::vector<clsDPoint> m_Points;
    bool m_bPointsClosed = false;
    std::vector<UnresolvedInsert> m_Unresolved;
    std::vector<RuleLine> m_Rules;
    std::uint32_t m_nTransparent = 0xFFFFFF;
    std::int32_t m_nNextID = 1;
    double m_dUnitScale = SYMFILE_DEFAULT_UNIT_SCALE;
    double m_dFontUnitScale = SYMFILE_DEFAULT_FONT_UNIT_SCALE;
    std::int32_t m_nLineNumber = 0;
    char m_Line[SYMFILE_MAX_LINE + 2] = {};
    bool m_bInDefinition = false;
    bool m_bCollecting = false;
    // The open definition's shape was refused (its name was taken): its statements are dropped.
    bool m_bRefused = false;
    std::vector<Report> m_Reports;

    // A replacing write: the file it replaces and whether every line went out.
    std::string m_strReplaceTarget;
    bool m_bWriteFailed = false;
};
