// The HP-GL importer: the plotter state of one import, its settings file, the input reader,
// the command interpreter and the features it makes through the import sink. The module's
// COM class (PENPLOT_IN.cpp) is this object with the module's lock; the fuzz target drives
// it directly.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/exchange/IMPSINK.h"
#include "modules/common/IMPKIT.h"
#include "orbel/COREVAR.h"
#include "orbel/DPOINT.h"
#include "orbel/STRLIST.h"
#include "platform/com/com.h"

namespace penplot {

// PENPLOT_IN.1, HPGL Import Class.
inline constexpr CLSID CLSID_HPGLImporter{0xB3BFC6EF, 0x59F6, 0xEEAD, {0x5D, 0x3D, 0x60, 0x7D, 0x08, 0x32, 0x65, 0xFB}};

inline constexpr std::size_t PALETTE_SIZE = 34;
// The fixed pen colours (red in the lowest byte).
const std::array<std::uint32_t, PALETTE_SIZE>& Palette();
// The palette entry nearest the colour: the smallest sum of squared channel differences,
// the lower entry on a tie.
std::int32_t NearestPaletteEntry(std::uint32_t colour);
// A pen colour as the settings file writes it: hexadecimal, leading blanks skipped, ending
// at the first character that is neither letter nor digit; any other letter or digit makes
// it 0.
std::uint32_t ParsePenColour(const char* text);

// Features made so far in this process (the progress counter; it is never reset).
std::uint16_t FeatureCount();

class HPGLImporter : public IMapImportFilter {
public:
    // Reads the settings: "penplot_in.ini" in the module's folder, or the bare name (the
    // data folder) when there is none there.
    explicit HPGLImporter(const std::string& moduleFolder);
    virtual ~HPGLImporter();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override;

    HRESULT Import(const char* path, IUnknown* sink) override;
    HRESULT SetOption(clsNamedValue option) override;
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

    // Import's work after the path and settings checks, over an open stream of that length
    // (the fuzz target hands a stream in memory).
    HRESULT ImportStream(std::FILE* file, std::uint64_t length, IUnknown* sink);

    const std::string& SettingsPath() const { return m_strSettings; }

    // What the command loop holds; the kinds of the command table.
    enum Kind : std::int16_t { CONTINUES_ABSOLUTE = 0, CONTINUES_RELATIVE = 1, CONTINUES = 2, EMITS = 3, SKIPS = 4 };
    using Handler = bool (HPGLImporter::*)();
    struct Command {
        char name[3];
        std::int16_t kind;
        Handler handler;
    };
    // The command table's entries, unsorted.
    static std::vector<Command> CommandList();

private:
    // ---- settings ----
    void LoadSettings();
    // The pen's colour from the settings file (black when it has none).
    void LoadPen(std::int32_t pen);

    // ---- input ----
    int ReadChar();
    void PushBack(int c) { m_nPushed = c; }
    std::uint64_t Position() const;

    // ---- the loop ----
    bool FindFirstCommand();
    const Command* FindCommand(char a, char b) const;
    bool Run(const Command& command);
    void RunCommands();
    void SkipParameters();

    // ---- parameters ----
    // The next decimal parameter; false when there is none.
    bool ReadNumber(double* value);
    bool ReadInt(std::int32_t* value);
    // Up to count pairs mapped and appended to the point list; each becomes the current point.
    std::int32_t ReadPairs(std::int32_t count, bool absolute);
    clsDPoint Map(double x, double y, bool absolute) const;
    // An HP-GL/2 encoded number in the base in force; false when a flag or the end came
    // first (it is held back).
    bool ReadEncoded(double multiplier, double* value);
    // One encoded pair ("=" before it: absolute) mapped, appended and made current.
    bool ReadEncodedPair(double multiplier);

    // ---- state ----
    void Defaults();
    void Initialise();
    void SelectMapping() { m_bQuarterTurn = m_nRotation != 0; }
    void SelectStyle();

    // ---- features ----
    void EmitPolyline(const clsDPoint* points, std::size_t count, bool closed);
    void EmitPointList();
    void EmitArc(const clsDPoint& centre, double radius, double startDegrees, double sweepDegrees);
    void EmitText(const std::string& text);
    void AddFeature(const CLSID& kind, REFIID iid, const clsTrevastObjectState& record);

    // ---- handlers ----
    bool DoIN();
    bool DoDF();
    bool DoIP();
    bool DoSC();
    bool DoRO();
    bool DoPS();
    bool DoCR();
    bool DoNP();
    bool DoPC();
    bool DoSP();
    bool DoLT();
    bool DoPA();
    bool DoPR();
    bool DoPU();
    bool DoPD();
    bool DoPM();
    bool DoAA();
    bool DoAR();
    bool DoAT();
    bool DoRT();
    bool DoCI();
    bool DoEA();
    bool DoER();
    bool DoPE();
    bool DoNothing() { return true; }
    bool DoLB();
    bool DoDT();
    bool DoSI();
    bool DoSR();
    bool DoDI();
    bool DoDR();
    bool DoLO();
    bool DoIW();
    bool DoComment();
    bool DoSkip();
    bool Arc(bool absolute);
    bool ThreePoint(bool absolute);
    bool Rectangle(bool absolute);

    ULONG m_nReferences = 0;
    std::string m_strSettings;

    // Input.
    std::FILE* m_pFile = nullptr;
    std::vector<char> m_Buffer;
    std::int32_t m_nFill = 0;
    std::int32_t m_nRead = 0;
    std::uint64_t m_nFilePosition = 0;
    bool m_bEnd = false;
    int m_nPushed = -1;
    char m_Command[3] = {0, 0, 0};
    std::uint64_t m_nProgressDivisor = 1;
    // The last parameter's ending: another parameter follows only after a ",".
    bool m_bMore = true;
    int m_nEncodedBase = 64;

    // Tables.
    std::vector<std::int32_t> m_Pens;       // palette entries by pen number
    std::vector<std::int16_t> m_LineTypes;  // line styles by line type number
    clsStringSet m_Styles;
    std::int16_t m_nPen = 0;
    std::int16_t m_nLineType = 0;
    std::string m_strStyle;

    // Points.
    std::vector<clsDPoint> m_Points;
    clsDPoint m_Current;
    bool m_bPenUp = true;
    bool m_bAbsolute = true;

    // Scaling.
    double m_dUnitX = 0.025;
    double m_dUnitY = 0.025;
    double m_dScaleX = 31250.0;
    double m_dScaleY = 31250.0;
    double m_dTextScale = 12500000.0;
    double m_dOriginX = 1e11;
    double m_dOriginY = 1e11;
    bool m_bQuarterTurn = false;

    // Frame, colour ranges, labels.
    double m_P1x = 623, m_P1y = 521, m_P2x = 10603, m_P2y = 7721;
    double m_Black[3] = {0, 0, 0};
    double m_White[3] = {255, 255, 255};
    int m_nTerminator = 3;
    double m_dDirection = 0.0;
    double m_dCharWidth = 0.187;
    double m_dCharHeight = 0.269;
    std::int32_t m_nHOrigin = 0;
    std::int32_t m_nVOrigin = 1;

    // Settings.
    std::int32_t m_nRotation = 0;
    std::int16_t m_nPrologue = 512;

    impkit::clsImportInterfaces m_Sink;
};

}  // namespace penplot
