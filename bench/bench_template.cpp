// A plot template of 10,000 graphics of every kind (texts of 200 characters, polylines of 50
// points, 20 pictures with embedded images of 50 KB) saved as a template file and opened
// again, through the template and through the file's writer and reader alone; against the
// same records written and read as a JSON document through QJsonDocument (pictures in
// base64), making the same graphics again, in the same run.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <benchmark/benchmark.h>

#include "bench/scratch_folder.h"
#include "modules/structread/STRUCTREAD.h"
#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/TEMRW.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/sys/file.h"

using namespace pagecomposer;
using platform::com::Ptr;
namespace fs = std::filesystem;

namespace {

// The kind follows from i % 9, so 10,000 graphics give 1,112 rectangles (i = 9999 starts a new
// round) and 1,111 of each other kind. Both readers are checked against this same count.
constexpr int kGraphics = 10000;
// Only the first 20 picture graphics, at i = 4, 13, 22 and so on to 175, get an image. The other
// 1,091 stay empty, so both file formats also carry pictures without one.
constexpr int kPictures = 20;
constexpr std::size_t kPictureBytes = 50 * 1024;

// A point with no Z and precision 0. The scene's lines and the JSON reader both build their points
// here, so the two sides differ only in how X and Y were stored.
clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// A plain metafile of about 50 KB: its header, SaveDC records and the end.
std::string Metafile() {
    // Bytes 6 to 9 are zero here and are filled in below, once the total length is known.
    std::vector<std::uint8_t> out = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    while (out.size() + 6 < kPictureBytes) out.insert(out.end(), {3, 0, 0, 0, 0x1E, 0});
    // The loop stops at 51,198 bytes, because one more record would reach 51,204. This last record
    // then brings the file to 51,204 bytes, four over kPictureBytes.
    out.insert(out.end(), {3, 0, 0, 0, 0, 0});
    const auto words = static_cast<std::uint32_t>(out.size() / 2);
    // The length goes in as 16-bit words, low byte first, whatever the byte order of the machine.
    // 51,204 bytes are 25,602 words, or 0x6402, so bytes 6 to 9 become 02 64 00 00.
    for (int k = 0; k < 4; ++k) out[6 + k] = static_cast<std::uint8_t>(words >> (8 * k));
    return std::string(out.begin(), out.end());
}

std::string Text200(int i) {
    std::string s;
    while (s.size() < 200) s += "Sheet " + std::to_string(i) + " of the survey, it's drawn at scale; ";
    // The loop adds whole sentences and overshoots, so the cut makes every text exactly 200
    // characters whatever the number of digits in i. The number keeps the texts different from one
    // another.
    s.resize(200);
    return s;
}

// What the benchmarks share: the template they save, and the paths of the template file and the
// JSON document, which the opening cases read back.
struct Scene {
    fs::path folder;
    Ptr<PlotTemplate> tpl;
    std::string lpt;
    std::string json;
};

Scene& TheScene() {
    // Built by whichever benchmark runs first, before its timing loop starts, and kept until the
    // process ends. The scene is not freed, so the template is not torn down during static
    // destruction.
    static Scene* scene = [] {
        auto* s = new Scene;
        s->folder = benchFolder("bench_template");
        // Set before the module is loaded, so that whatever reads the variable during loading or
        // registration already finds the bench folder.
        setenv("ORBEL_HOME", s->folder.c_str(), 1);
        auto* library = platform::com::ModuleLoader::load(STRUCTREAD_MODULE);
        auto registerServer = library ? library->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
        // A module that did not load leaves registerServer null, so this one test covers both
        // failures. BM_TemplateFileRead creates its reader by class id and depends on this
        // registration.
        if (!registerServer || FAILED(registerServer())) std::abort();
        std::vector<std::string> pictures;
        for (int k = 0; k < kPictures; ++k) {
            pictures.push_back((s->folder / ("p" + std::to_string(k) + ".wmf")).string());
            // The stream is a temporary, so it is flushed and closed at the end of this statement
            // and the file is complete before LoadImage opens it.
            std::ofstream(pictures.back(), std::ios::binary) << Metafile();
        }
        s->tpl = PlotTemplate::Create();
        s->tpl->New("");
        clsViewFrameGraphic* view = nullptr;
        int picture = 0;
        for (int i = 0; i < kGraphics; ++i) {
            // Fifty boxes to a row, each 7 by 2.5 on a pitch of 8 by 3, so none overlap. Both the
            // remainder and the quotient are whole numbers: i = 123 lies in column 23 of row 2, at
            // (184, 6).
            const Rectangle box((i % 50) * 8.0, (i / 50) * 3.0, 7.0, 2.5);
            const std::string name = "G" + std::to_string(i);
            clsGraphic* g = nullptr;
            switch (i % 9) {
                case 0: g = new clsRectGraphic(box, name); break;
                case 1: {
                    auto* t = new clsTextGraphic(box, name);
                    t->SetText(Text200(i));
                    t->SetFontSpec("Arial, 8");
                    g = t;
                    break;
                }
                case 2: {
                    auto* t = new clsMetaTextGraphic(box, name);
                    t->SetText(Text200(i));
                    t->SetMetaTextServer("Tags.Server.1");
                    g = t;
                    break;
                }
                // The frame is remembered for the scale bar and north arrow of the same round.
                // Remainder 3 comes before 7 and 8, so view is set by the time they use it: G7 and
                // G8 follow G3, G16 and G17 follow G12.
                case 3: g = view = new clsViewFrameGraphic(box, name); break;
                case 4: {
                    auto* p = new clsPictureGraphic(box, name);
                    if (picture < kPictures) p->LoadImage(pictures[static_cast<std::size_t>(picture++)]);
                    g = p;
                    break;
                }
                case 5: g = new clsEllipseGraphic(box, name); break;
                case 6: {
                    std::vector<clsDPoint> points;
                    // A zigzag of 50 points starting at the box's lower X and Y: X advances by 0.1
                    // up to 4.9, while Y repeats the offsets 0, 1, 2.
                    for (int k = 0; k < 50; ++k) points.push_back(P(box.MinX() + k * 0.1, box.MinY() + (k % 3)));
                    auto* l = new clsLineGraphic(name);
                    l->SetPoints(points.data(), 50);
                    g = l;
                    break;
                }
                case 7: {
                    auto* b = new clsScalebarGraphic(box, name);
                    b->SetTarget(view);
                    g = b;
                    break;
                }
                default: {
                    auto* a = new clsNorthArrowGraphic(box, name);
                    a->SetTarget(view);
                    g = a;
                    break;
                }
            }
            // A graphic that was refused would leave the scene short and make every later count
            // check fail, so the run stops here instead.
            if (!s->tpl->AddGraphic(g, false)) std::abort();
        }
        s->lpt = (s->folder / "plan.lpt").string();
        s->json = (s->folder / "plan.json").string();
        return s;
    }();
    return *scene;
}

// ---- the template file ----

void BM_TemplateSave(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        if (!s.tpl->Save(&s.lpt)) state.SkipWithError("the save failed");
    // Read once after the loop, outside the timing. Each save goes to the same path, so this is
    // the size of one file and not a sum over the iterations.
    state.counters["bytes"] = static_cast<double>(fs::file_size(s.lpt));
}

void BM_TemplateOpen(benchmark::State& state) {
    Scene& s = TheScene();
    // Saved here untimed, so this case works when it is run alone through a filter and does not
    // rely on BM_TemplateSave having left a file.
    s.tpl->Save(&s.lpt);
    for (auto _ : state) {
        auto tpl = PlotTemplate::Create();
        if (!tpl->Open(s.lpt) || tpl->GetGraphics()->GetCount() != kGraphics) state.SkipWithError("the open failed");
    }
}

// The file alone: the writer into a file, the reader into a page, a grid and a list.
void BM_TemplateFileWrite(benchmark::State& state) {
    Scene& s = TheScene();
    // A path of its own, so the file that the opening cases read is left as Save wrote it.
    const std::string path = (s.folder / "alone.lpt").string();
    for (auto _ : state) {
        platform::sys::File file;
        file.Open(path, platform::sys::File::modeCreate | platform::sys::File::modeWrite);
        if (!WriteTemplate(file, s.tpl->GetPage(), s.tpl->GetGrid(), s.tpl->GetGraphics()))
            state.SkipWithError("the write failed");
        // Closing is part of the timed work, and it also releases the path before the next
        // iteration creates the file again.
        file.Close();
    }
}

void BM_TemplateFileRead(benchmark::State& state) {
    Scene& s = TheScene();
    s.tpl->Save(&s.lpt);
    for (auto _ : state) {
        Ptr<structread::IStructuredFileReader> reader;
        // Creating the reader is timed too. It goes through the class id registered in TheScene,
        // so the scene must have been built first.
        platform::com::Runtime::create(structread::CLSID_StructuredFileReader, platform::com::CLSCTX_INPROC_SERVER,
                                       nullptr, structread::IID_IStructuredFileReader, reader.put_void());
        reader->Open(s.lpt.c_str());
        clsPage page;
        clsPlotGrid grid;
        clsGraphicList graphics;
        // The list owns what the reader appends, so each iteration's graphics go with the list at
        // the end of the body, and their destruction is counted in the time.
        graphics.SetOwnsGraphics(true);
        if (!ReadTemplate(reader.get(), &page, &grid, &graphics) || graphics.GetCount() != kGraphics)
            state.SkipWithError("the read failed");
        reader->Close();
    }
}

// ---- the same records as JSON ----

QString Q(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QJsonValue& value) { return value.toString().toLatin1().toStdString(); }

// Four corners become eight numbers, x before y, so corner k starts at index 2k. The reader relies
// on this when it takes At(c, 0), At(c, 2), At(c, 4) and At(c, 6).
QJsonArray Corners(const clsRectGraphic& r) {
    clsDPoint c[4];
    r.GetNormalisedCorners(c);
    QJsonArray out;
    for (const clsDPoint& p : c) out.append(p.x), out.append(p.y);
    return out;
}

// Turns one graphic into a JSON object and appends any embedded image to files. Most of the type
// tests are independent, so a graphic gets the fields of every class it derives from; BM_JsonOpen
// repeats the same tests to set them again.
QJsonObject Record(const clsGraphic& g, QJsonArray& files) {
    QJsonObject o;
    o["kind"] = g.ClassID();
    o["name"] = Q(g.GetName());
    const GraphicStyle& st = g.GetStyle();
    // Colours are unsigned 32-bit values, for which QJsonValue has no constructor of its own, so
    // they are widened to qint64. The order of these seven values is the order in which the reader
    // fills GraphicStyle.
    o["style"] = QJsonArray{static_cast<qint64>(st.LineColour), static_cast<qint64>(st.TextColour),
                            static_cast<qint64>(st.ForeColour), static_cast<qint64>(st.BackColour),
                            static_cast<qint64>(st.ShadowColour), st.LineStyle, st.FillStyle};
    if (const auto* r = dynamic_cast<const clsRectGraphic*>(&g)) o["corners"] = Corners(*r);
    if (const auto* t = dynamic_cast<const clsTextGraphic*>(&g)) {
        o["text"] = Q(t->GetText());
        o["font"] = Q(t->GetFontSpec());
        o["align"] = t->GetTextAlign();
    }
    if (const auto* m = dynamic_cast<const clsMetaTextGraphic*>(&g)) o["server"] = Q(m->GetMetaTextServer());
    if (const auto* v = dynamic_cast<const clsViewFrameGraphic*>(&g)) {
        o["scale"] = v->GetViewScale();
        o["binding"] = v->GetViewBinding();
        const clsViewGrid& grid = v->GetViewGrid();
        // The reader finds these values by position: colour at 0, interval at 4 and annotation
        // mask at 7. A value inserted in the middle would shift them.
        o["grid"] = QJsonArray{static_cast<qint64>(grid.GetColour()), grid.GetUnits(), grid.GetStyle(),
                               grid.GetMajorStyle(), grid.GetInterval(), grid.GetMajorCount(),
                               grid.GetAnnotationFlags(), Q(grid.GetAnnotationMask()), Q(grid.GetAbbreviationMask())};
    }
    if (const auto* p = dynamic_cast<const clsPictureGraphic*>(&g)) {
        o["mode"] = p->GetScaleMode();
        if (p->GetImage()) {
            const std::vector<std::uint8_t> bits = p->GetImage()->GetBits();
            // Names count from 1 in the order of the files array. The first image is "1", and the
            // reader subtracts one to get index 0 in its list of paths.
            const QString name = QString::number(files.size() + 1);
            files.append(QJsonObject{{"name", name},
                                     {"data", QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits.data()),
                                                                             static_cast<qsizetype>(bits.size()))
                                                                      .toBase64())}});
            o["file"] = name;
        }
    }
    if (const auto* e = dynamic_cast<const clsEllipseGraphic*>(&g)) {
        // The angle is stored in degrees and turned back into a binary angle on reading, so both
        // conversions have to change together.
        o["ellipse"] = QJsonArray{e->GetCentre().x, e->GetCentre().y, e->GetRadiusA(), e->GetRadiusB(),
                                  BinaryAngleToDegrees(e->GetAngle())};
    } else if (const auto* l = dynamic_cast<const clsLineGraphic*>(&g)) {
        QJsonArray points;
        for (std::int32_t k = 0; k < l->GetPointCount(); ++k) points.append(l->GetPoints()[k].x), points.append(l->GetPoints()[k].y);
        o["points"] = points;
        o["closed"] = l->IsClosed();
    }
    if (const auto* b = dynamic_cast<const clsScalebarGraphic*>(&g)) {
        o["bar"] = QJsonArray{b->GetScalebarStyle(), b->GetScalebarDivisions(), b->GetScalebarUnits()};
        // The target is stored by name, since a pointer means nothing in a file. No target gives
        // an empty string, which matches no frame here because every graphic in the scene has a
        // name.
        o["target"] = b->GetTarget() ? Q(b->GetTarget()->GetName()) : QString();
    }
    if (const auto* a = dynamic_cast<const clsNorthArrowGraphic*>(&g)) {
        o["letter"] = Q(a->GetNorthArrowLetter());
        o["outline"] = a->GetNorthArrowOutline();
        o["target"] = a->GetTarget() ? Q(a->GetTarget()->GetName()) : QString();
    }
    return o;
}

void BM_JsonSave(benchmark::State& state) {
    Scene& s = TheScene();
    const clsGraphicList& graphics = *s.tpl->GetGraphics();
    qint64 size = 0;
    for (auto _ : state) {
        QJsonArray records, files;
        // Record fills files as a side effect, so this loop has to finish before root is built:
        // root takes the array as it stands at that moment.
        for (std::int32_t i = 0; i < graphics.GetCount(); ++i) records.append(Record(*graphics.At(i), files));
        const clsPage& page = *s.tpl->GetPage();
        const clsPlotGrid& grid = *s.tpl->GetGrid();
        QJsonObject root{
            {"page", QJsonArray{page.GetPaperType(), page.IsPortrait(), static_cast<qint64>(page.GetPaperColour()),
                                page.GetLeftMargin(), page.GetRightMargin(), page.GetTopMargin(), page.GetBottomMargin()}},
            {"grid", QJsonArray{static_cast<qint64>(grid.GetColour()), grid.GetUnits(), grid.GetStyle(),
                                grid.GetMajorStyle(), grid.GetInterval(), grid.GetMajorCount()}},
            {"files", files},
            {"graphics", records}};
        QFile out(QString::fromStdString(s.json));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // write returns the number of bytes written, or -1 on failure, so the counter reports the
        // document's real size, including the white space of the indented form.
        size = out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        out.close();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// Takes the pair at i and i + 1, so callers pass even indexes.
clsDPoint At(const QJsonArray& a, qsizetype i) { return P(a[i].toDouble(), a[i + 1].toDouble()); }

// Reads the document that BM_JsonSave wrote, so that case has to run earlier. Without the file the
// parsed root is empty, no graphic is made and the count check at the end reports the error.
void BM_JsonOpen(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        QFile in(QString::fromStdString(s.json));
        in.open(QIODevice::ReadOnly);
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
        const QJsonObject root = doc.object();
        clsPage page;
        clsPlotGrid grid;
        const QJsonArray p = root["page"].toArray();
        page.SetPaperType(p[0].toInt());
        page.SetPortrait(p[1].toBool());
        // toInteger is needed for colours: toInt gives its default of 0 for a number beyond the
        // int range, such as 0xFF0000FF, which is 4,278,190,335.
        page.SetPaperColour(static_cast<std::uint32_t>(p[2].toInteger()));
        page.SetLeftMargin(p[3].toDouble()), page.SetRightMargin(p[4].toDouble());
        page.SetTopMargin(p[5].toDouble()), page.SetBottomMargin(p[6].toDouble());
        const QJsonArray gr = root["grid"].toArray();
        grid.SetColour(static_cast<std::uint32_t>(gr[0].toInteger()));
        grid.SetInterval(gr[4].toDouble());
        // Pictures are read from their files, as the template's are.
        const QJsonArray files = root["files"].toArray();
        // Kept in the order of the files array, because pictures look up their path by index. The
        // "j" prefix keeps these files apart from the scene's own "p" ones.
        std::vector<std::string> paths;
        for (const QJsonValue& f : files) {
            const QByteArray bytes = QByteArray::fromBase64(f.toObject()["data"].toString().toLatin1());
            paths.push_back((s.folder / ("j" + S(f.toObject()["name"]) + ".wmf")).string());
            // The temporary stream closes at the end of the statement, so the image is fully on
            // disk before a picture loads it.
            std::ofstream(paths.back(), std::ios::binary).write(bytes.data(), bytes.size());
        }
        clsGraphicList graphics;
        graphics.SetOwnsGraphics(true);
        // Scale bars and north arrows waiting for their target, with the name they look for. The
        // pointers stay valid after release, since the list then holds the same objects.
        std::vector<std::pair<std::string, clsGraphic*>> pending;
        for (const QJsonValue& value : root["graphics"].toArray()) {
            const QJsonObject o = value.toObject();
            const std::string name = S(o["name"]);
            const int kind = o["kind"].toInt();
            std::unique_ptr<clsGraphic> g;
            // The numbers come from ClassID. Anything not listed becomes a north arrow, so a new
            // kind in the scene needs a case of its own here.
            switch (kind) {
                case cidRect: g = std::make_unique<clsRectGraphic>(name); break;
                case cidText: g = std::make_unique<clsTextGraphic>(name); break;
                case cidMetaText: g = std::make_unique<clsMetaTextGraphic>(name); break;
                case cidViewFrame: g = std::make_unique<clsViewFrameGraphic>(name); break;
                case cidPicture: g = std::make_unique<clsPictureGraphic>(name); break;
                case cidEllipse: g = std::make_unique<clsEllipseGraphic>(name); break;
                case cidLine: g = std::make_unique<clsLineGraphic>(name); break;
                case cidScalebar: g = std::make_unique<clsScalebarGraphic>(name); break;
                default: g = std::make_unique<clsNorthArrowGraphic>(name); break;
            }
            const QJsonArray st = o["style"].toArray();
            g->GetStyle() = GraphicStyle{static_cast<std::uint32_t>(st[0].toInteger()),
                                         static_cast<std::uint32_t>(st[1].toInteger()),
                                         static_cast<std::uint32_t>(st[2].toInteger()),
                                         static_cast<std::uint32_t>(st[3].toInteger()),
                                         static_cast<std::uint32_t>(st[4].toInteger()), st[5].toInt(), st[6].toInt()};
            // Corners are present only for graphics that Record saw as rectangles, and the eight
            // numbers are regrouped into four points in the order they were written.
            if (auto* r = dynamic_cast<clsRectGraphic*>(g.get()); r && o.contains("corners")) {
                const QJsonArray c = o["corners"].toArray();
                const clsDPoint corners[4] = {At(c, 0), At(c, 2), At(c, 4), At(c, 6)};
                r->SetCorners(corners);
            }
            if (auto* t = dynamic_cast<clsTextGraphic*>(g.get())) {
                t->SetText(S(o["text"]));
                t->SetFontSpec(S(o["font"]));
                t->SetTextAlign(o["align"].toInt());
            }
            if (auto* m = dynamic_cast<clsMetaTextGraphic*>(g.get())) m->SetMetaTextServer(S(o["server"]));
            if (auto* v = dynamic_cast<clsViewFrameGraphic*>(g.get())) {
                v->SetViewScale(o["scale"].toInt());
                v->SetViewBinding(o["binding"].toInt());
                const QJsonArray vg = o["grid"].toArray();
                v->GetViewGrid().SetColour(static_cast<std::uint32_t>(vg[0].toInteger()));
                v->GetViewGrid().SetInterval(vg[4].toDouble());
                v->GetViewGrid().SetAnnotationMask(S(vg[7]));
            }
            if (auto* pic = dynamic_cast<clsPictureGraphic*>(g.get())) {
                pic->SetScaleMode(o["mode"].toInt());
                // Pictures without an image have no "file" entry and stay empty. For the others,
                // "20" becomes index 19 in paths.
                if (o.contains("file")) pic->LoadImage(paths[static_cast<std::size_t>(o["file"].toString().toInt() - 1)]);
            }
            if (auto* e = dynamic_cast<clsEllipseGraphic*>(g.get())) {
                const QJsonArray a = o["ellipse"].toArray();
                e->SetGeometry(At(a, 0), a[2].toDouble(), a[3].toDouble(), DegreesToBinaryAngle(a[4].toDouble()));
            } else if (auto* l = dynamic_cast<clsLineGraphic*>(g.get())) {
                const QJsonArray a = o["points"].toArray();
                std::vector<clsDPoint> points;
                // Steps by two and stops when no full pair is left, so an odd number at the end
                // would be ignored. The scene's lines give 100 numbers, hence 50 points.
                for (qsizetype k = 0; k + 1 < a.size(); k += 2) points.push_back(At(a, k));
                l->SetPoints(points.data(), static_cast<std::int32_t>(points.size()));
                if (o["closed"].toBool()) l->Close();
            }
            if (auto* b = dynamic_cast<clsScalebarGraphic*>(g.get())) {
                const QJsonArray a = o["bar"].toArray();
                b->SetScalebarStyle(a[0].toInt());
                b->SetDivisions(a[1].toDouble());
                b->SetUnits(a[2].toInt());
                pending.emplace_back(S(o["target"]), g.get());
            }
            if (auto* a = dynamic_cast<clsNorthArrowGraphic*>(g.get())) {
                a->SetNorthArrowLetter(S(o["letter"]));
                a->SetNorthArrowOutline(o["outline"].toBool());
                pending.emplace_back(S(o["target"]), g.get());
            }
            // Ownership passes from the unique_ptr to the list here, so an exception earlier in
            // the body still frees the graphic.
            graphics.Append(g.release());
        }
        // Targets by name, the first view frame of that name, as the template file binds them.
        for (auto& [name, follower] : pending) {
            // Done after all graphics exist, so a target may come later in the list than its
            // follower. Each search starts from the front: in scene order, 2,222 followers looking
            // for frames at index 9r + 3 make about 11 million tests, all within the timing.
            for (std::int32_t i = 0; i < graphics.GetCount(); ++i) {
                auto* frame = dynamic_cast<clsViewFrameGraphic*>(graphics.At(i));
                if (!frame || frame->GetName() != name) continue;
                if (auto* b = dynamic_cast<clsScalebarGraphic*>(follower)) b->SetTarget(frame);
                else if (auto* a = dynamic_cast<clsNorthArrowGraphic*>(follower)) a->SetTarget(frame);
                // Stops at the first match, so if two frames shared a name the earlier one would
                // win.
                break;
            }
        }
        // The files are removed only after every picture has loaded, and within the timed body, so
        // the next iteration writes them afresh.
        for (const std::string& path : paths) fs::remove(path);
        if (graphics.GetCount() != kGraphics) state.SkipWithError("the JSON read failed");
    }
}

BENCHMARK(BM_TemplateSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFileRead)->Unit(benchmark::kMillisecond);
// Registration order is the default running order, so this line has to stay ahead of BM_JsonOpen,
// which needs its file.
BENCHMARK(BM_JsonSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonOpen)->Unit(benchmark::kMillisecond);

}  // namespace

