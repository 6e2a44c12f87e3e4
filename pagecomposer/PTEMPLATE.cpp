// The template document and its automation face.
#include "pagecomposer/PTEMPLATE.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "modules/structread/STRUCTREAD.h"
#include "pagecomposer/PGRAPHIC.h"
#include "pagecomposer/TEMRW.h"
#include "pagecomposer/TEXTGR.h"
#include "platform/com/runtime.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

// Bytes outside a to z pass through unchanged, so accented Windows-1252 letters in different case
// still count as different.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without the case of their ASCII letters.
bool SameText(std::string_view a, std::string_view b) {
    // The length test comes first so that the loop can index both texts with one counter.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// A name with its ASCII letters in one case, for sets of names.
std::string FoldedName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

// The leading decimal digits of a text as a 16-bit number (0 when none), wrapping as
// 16-bit arithmetic does instead of overflowing.
std::int16_t LeadingNumber(std::string_view text) {
    std::uint16_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // "12a" gives 1, then 12, and stops at the letter. "70000" goes past 16 bits and leaves
        // 70000 - 65536 = 4464, while "40000" fits the unsigned value but comes back as -25536.
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    }
    return static_cast<std::int16_t>(value);
}

// File names are Windows-1252 text; the file system takes UTF-8.
std::string FileSystemName(const std::string& name) { return BStr::adopt(bstr_from_1252(name)).utf8(); }

std::string Narrow(BSTR text) { return bstr_to_1252(text); }

// Silences the template's notifier for one block, early returns included. Scopes nest: SelectList
// holds one while SetFocus and Select open their own on the same notifier, so each Suspend needs
// its matching Resume.
class SuspendScope {
public:
    explicit SuspendScope(clsNotifier& notifier) : m_Notifier(notifier) { m_Notifier.Suspend(); }
    ~SuspendScope() { m_Notifier.Resume(); }
    SuspendScope(const SuspendScope&) = delete;
    SuspendScope& operator=(const SuspendScope&) = delete;

private:
    clsNotifier& m_Notifier;
};

// Copies the pointers, not the graphics, and owns nothing. Loops run over the copy because the
// calls they make can change the list: NotifyDeleting, for one, leads to OnGraphicNotify taking
// the graphic out of it.
std::vector<clsGraphic*> Snapshot(const clsGraphicList& list) {
    std::vector<clsGraphic*> out;
    out.reserve(static_cast<std::size_t>(list.GetCount()));
    for (std::int32_t i = 0; i < list.GetCount(); ++i) out.push_back(list.At(i));
    return out;
}

// The value is an argument, so it is worked out before the null test: a Close or Save called with
// a null out still does its work and then answers E_POINTER.
template <class T>
HRESULT Out(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

// ---- making and finding ----

Ptr<PlotTemplate> PlotTemplate::Create() { return make_object<PlotTemplate>(); }

PlotTemplate::PlotTemplate() = default;

// Close still sends its notices from here, while the members are alive, so listeners hear of the
// reset before the template is gone.
PlotTemplate::~PlotTemplate() { Close(); }

namespace {
// Hands out the address as PlotTemplate itself and not as one of its interfaces, which is what
// lets FromUnknown cast the void pointer straight back.
void* TemplateSelf(PlotTemplate& object) { return &object; }
}  // namespace

InterfaceMap PlotTemplate::interface_map() {
    static const InterfaceEntry map[] = {
        own<PlotTemplate, IPlotTemplate>(IID_IPlotTemplate),
        raw_identity<PlotTemplate, &TemplateSelf>(CLSID_PlotTemplate),
    };
    return map;
}

// Uses the class id as if it were an interface id: an object without that entry in its map fails
// the query and gives null. The pointer comes with no reference for the caller to release.
PlotTemplate* PlotTemplate::FromUnknown(IUnknown* object) {
    void* impl = nullptr;
    if (!object || FAILED(object->QueryInterface(CLSID_PlotTemplate, &impl))) return nullptr;
    return static_cast<PlotTemplate*>(impl);
}

// The context is the template that MakeParts or TakeGraphic passed to AddHandler. The same pointer
// is the key RemoveHandler needs later.
void PlotTemplate::OnNotifyCallback(std::int32_t code, void* argument, void* sender, void* context, bool* stop) {
    static_cast<PlotTemplate*>(context)->OnGraphicNotify(code, argument, sender, stop);
}

// ---- the document ----

void PlotTemplate::DeleteContents() {
    // The handler is removed before the page goes, so nothing the page sends while it is destroyed
    // can reach this template.
    if (m_pPage) m_pPage->GetNotifier().RemoveHandler(this);
    m_pPage.reset();
    if (m_pGrid) m_pGrid->GetNotifier().RemoveHandler(this);
    m_pGrid.reset();
    // The selection has to go before the graphics are told. OnGraphicNotify returns at once
    // without a selection, so the NotifyDeleting calls below neither take graphics out of the list
    // nor mark the template as changed.
    m_pSelection.reset();
    m_pFocus = nullptr;
    if (!m_pGraphics) return;
    // The template's own handler ignores these now: only wrappers and followers hear them.
    for (clsGraphic* graphic : Snapshot(*m_pGraphics)) graphic->NotifyDeleting();
    // The list does not own its graphics while the template is in use, because DeleteGraphic and
    // DeleteSelection delete them one by one. Ownership is switched on just before the list goes,
    // so that it frees what is left.
    m_pGraphics->SetOwnsGraphics(true);
    m_pGraphics.reset();
}

// Unsaved changes are dropped without a question, and the answer is true in every case. The
// contents and the name are cleared before the notices, so a listener that looks at the template
// finds it already empty. The changed mark is cleared last, after whatever the listeners did.
bool PlotTemplate::Close() {
    DeleteContents();
    m_strFilename.clear();
    Notify(ntTemplateReset, nullptr);
    Notify(ntFileChanging, nullptr);
    m_bSaveNeeded = false;
    return true;
}

// Makes just the parts that are missing, so it can be called on a template that already has some.
// The page and the grid report their changes through the same callback as the graphics.
void PlotTemplate::MakeParts() {
    if (!m_pPage) {
        m_pPage = std::make_unique<clsPage>();
        m_pPage->GetNotifier().AddHandler(this, &OnNotifyCallback);
    }
    if (!m_pGrid) {
        m_pGrid = std::make_unique<clsPlotGrid>();
        m_pGrid->GetNotifier().AddHandler(this, &OnNotifyCallback);
    }
    if (!m_pSelection) m_pSelection = std::make_unique<clsGraphicList>();
    if (!m_pGraphics) m_pGraphics = std::make_unique<clsGraphicList>();
}

// The old contents are gone before the new file is tried, and the result is that of Save. If the
// file cannot be written, the answer is false but the new, empty parts and the name stay.
bool PlotTemplate::New(const std::string& file) {
    Close();
    MakeParts();
    m_strFilename = file;
    Notify(ntTemplateReset, nullptr);
    m_bSaveNeeded = false;
    return Save();
}

bool PlotTemplate::Open(const std::string& file) {
    // Asking for the file already open answers true without reading it again, so changes made
    // since then are kept.
    if (SameText(file, m_strFilename)) return true;
    // The current document is closed before the new file is known to be readable. When the reader
    // cannot be made or the file cannot be opened, the template is left closed with no name.
    if (IsOpen()) Close();
    Notify(ntFileChanging, nullptr);

    Ptr<structread::IStructuredFileReader> reader;
    if (FAILED(Runtime::create(structread::CLSID_StructuredFileReader, CLSCTX_INPROC_SERVER, nullptr,
                               structread::IID_IStructuredFileReader, reader.put_void())) ||
        !reader)
        return false;
    const std::string path = FileSystemName(file);
    if (FAILED(reader->Open(path.c_str()))) return false;

    MakeParts();
    // The graphics are read into a list of their own, so a file that fails halfway adds none of
    // them to the template.
    auto read = std::make_unique<clsGraphicList>();
    const bool ok = ReadTemplate(reader.get(), m_pPage.get(), m_pGrid.get(), read.get());
    if (ok) {
        // From the last to the first, each at the top: the file's order is kept. A name the
        // template does not hold yet needs no search through the graphics already taken.
        std::unordered_set<std::string> names;
        // With A, B, C in the file, C is taken first, then B at index 0, then A at index 0, which
        // gives A, B, C again. Going down also keeps the remaining indexes right when RemoveAt(i)
        // shortens the list.
        for (std::int32_t i = read->GetCount() - 1; i >= 0; --i) {
            clsGraphic* graphic = read->At(i);
            bool taken = false;
            // The insert fails when a graphic later in the file already has the name, and
            // AddGraphic then finds a free number. With two graphics called "Text1", the last one
            // keeps the name and the earlier one becomes "Text2". That new name joins the set too,
            // so a "Text2" still to come is renamed in its turn.
            if (names.insert(FoldedName(graphic->GetName())).second) {
                TakeGraphic(graphic);
                taken = true;
            } else if (AddGraphic(graphic, true)) {
                names.insert(FoldedName(graphic->GetName()));
                taken = true;
            }
            // A taken graphic must leave this list, which is made the owner of its graphics below
            // and would otherwise delete one the template now holds.
            if (taken) read->RemoveAt(i);
        }
        m_strFilename = file;
    } else {
        // MakeParts has already run, so the page and grid, perhaps half filled, are thrown away
        // and the template ends up closed.
        DeleteContents();
        m_strFilename.clear();
    }
    // Whatever the template did not take goes with the list.
    read->SetOwnsGraphics(true);
    read.reset();
    reader->Close();
    reader.reset();
    Notify(ntTemplateReset, nullptr);
    // TakeGraphic marked the template as changed for each graphic, so the mark is cleared once
    // loading is over.
    m_bSaveNeeded = false;
    return ok;
}

// A null file means the current name, which must have at least two characters. A given name
// becomes the current one before anything is written, and it remains so if the write fails.
bool PlotTemplate::Save(const std::string* file) {
    if (!IsOpen()) return false;
    if (!file) {
        if (m_strFilename.size() < 2) return false;
    } else {
        m_strFilename = *file;
    }
    Notify(ntFileChanging, nullptr);
    // The whole file is written into a temporary beside the old one, which it replaces only
    // once it is complete, so a failed write leaves the file on disk as it was and the
    // template still needing a save.
    const std::filesystem::path target = platform::sys::linkedFile(FileSystemName(m_strFilename));
    // Being beside the target puts the temporary in the same folder, so the replacement needs no
    // copy from another volume.
    const std::filesystem::path temporary = platform::sys::temporaryBeside(target);
    platform::sys::File out;
    if (!out.Open(temporary.string(), platform::sys::File::modeCreate | platform::sys::File::modeWrite |
                                           platform::sys::File::modeNoFollow))
        return false;
    bool written = WriteTemplate(out, m_pPage.get(), m_pGrid.get(), m_pGraphics.get());
    // Buffered data may reach the disk only in Flush or Close, so an error there counts as a
    // failed write just like a false from WriteTemplate. Close runs even when writing failed,
    // since the temporary is to be removed next.
    try {
        if (written) out.Flush();
        out.Close();
    } catch (const platform::sys::FileException&) {
        out.Abort();
        written = false;
    }
    // Zero from replaceFileWith means success. On either kind of failure the temporary is removed,
    // and the return skips the line that clears the changed mark.
    if (!written || platform::sys::replaceFileWith(target, temporary) != 0) {
        platform::sys::removeFile(temporary);
        return false;
    }
    m_bSaveNeeded = false;
    return true;
}

// The page counts even when it has no graphics on it, and graphics that stick out beyond the page
// widen the result. A closed template gives a default rectangle.
Rectangle PlotTemplate::GetExtent() const {
    Rectangle out;
    if (!IsOpen()) return out;
    m_pPage->GetExtent(&out);
    out.Union(GetUnionExtent(*m_pGraphics));
    return out;
}

void PlotTemplate::Draw(DrawContext& context) {
    if (!m_pGraphics) return;
    const std::vector<clsGraphic*> graphics = Snapshot(*m_pGraphics);
    // Index 0 is the top of the drawing order, so the list is drawn from its end: A, B, C is
    // painted C, B, A and A covers the others.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        clsGraphic* graphic = *it;
        Rectangle extent;
        graphic->GetDrawExtent(&extent);
        if (extent.Overlaps(context.clip)) graphic->Draw(context);
    }
    // Handles come after all the graphics, so a graphic higher up cannot cover the handles of a
    // selected one below it.
    if (context.mode == vmDesign && m_pSelection)
        for (clsGraphic* graphic : Snapshot(*m_pSelection)) graphic->DrawHandles(context);
}

// ---- graphics ----

bool PlotTemplate::AddGraphic(clsGraphic* graphic, bool makeUnique) {
    // A graphic has one owner: one held here or by another template is refused.
    if (!graphic || !IsOpen() || graphic->IsHeld() || m_pGraphics->Holds(graphic)) return false;
    if (FindGraphic(graphic->GetName())) {
        if (!makeUnique) return false;
        const std::string& name = graphic->GetName();
        // Splits the name into a stem and its trailing digits, then takes one more than the
        // highest number in use with that stem. Adding "Text3" to a template with "Text3", "text7"
        // and "TextBox" gives stem "Text" and numbers 3, 7 and 0, so the graphic becomes "Text8".
        // A name without digits starts from 0.
        std::size_t stem = name.size();
        while (stem > 0 && name[stem - 1] >= '0' && name[stem - 1] <= '9') --stem;
        std::int16_t n = LeadingNumber(std::string_view(name).substr(stem));
        const std::string_view prefix = std::string_view(name).substr(0, stem);
        for (std::int32_t i = 0; i < m_pGraphics->GetCount(); ++i) {
            const std::string& other = m_pGraphics->At(i)->GetName();
            // Names shorter than the stem are skipped first, because substr(stem) would throw when
            // it starts past the end of the text.
            if (other.size() < stem || !SameText(std::string_view(other).substr(0, stem), prefix)) continue;
            n = std::max(n, LeadingNumber(std::string_view(other).substr(stem)));
        }
        const auto next = static_cast<std::int16_t>(n + 1);
        // The prefix is a view into the graphic's present name, so the new name is built as a
        // separate string before SetName replaces the old one.
        graphic->SetName(std::string(prefix) + std::to_string(next));
    }
    TakeGraphic(graphic);
    return true;
}

// Takes over the graphic without any checks: the caller has made sure that the template is open,
// the graphic has no owner and its name is free. The graphic is in the list, marked as held and
// connected before ntGraphicAdded goes out, so a listener can already find it by name.
void PlotTemplate::TakeGraphic(clsGraphic* graphic) {
    m_pGraphics->InsertAt(graphic, 0);
    graphic->SetHeld(true);
    graphic->AddHandler(this, &OnNotifyCallback);
    Notify(ntGraphicAdded, graphic);
    m_bSaveNeeded = true;
}

// On false the graphic still belongs to the caller. The defaults are set before the template's
// handler is attached, so they cause no change notices here. ntGraphicCreated follows the
// ntGraphicAdded sent by TakeGraphic; graphics loaded by Open get only the latter.
bool PlotTemplate::AddNewGraphic(clsGraphic* graphic, bool applyDefaults) {
    if (!graphic) return false;
    if (applyDefaults) {
        graphic->ApplyDefaults(m_Defaults);
        // Font and alignment are kept apart from m_Defaults and concern text graphics alone, so
        // ApplyDefaults cannot set them.
        if (graphic->IsKindOf(cidText))
            if (auto* text = dynamic_cast<clsTextGraphic*>(graphic)) {
                text->SetFontSpec(m_strDefaultFontSpec);
                text->SetTextAlign(m_nDefaultTextAlign);
            }
    }
    if (!AddGraphic(graphic, true)) return false;
    Notify(ntGraphicCreated, graphic);
    return true;
}

clsGraphic* PlotTemplate::FindGraphic(const std::string& name) const {
    if (!m_pGraphics) return nullptr;
    for (std::int32_t i = 0; i < m_pGraphics->GetCount(); ++i)
        if (SameText(m_pGraphics->At(i)->GetName(), name)) return m_pGraphics->At(i);
    return nullptr;
}

bool PlotTemplate::DeleteGraphic(const std::string& name) {
    clsGraphic* graphic = FindGraphic(name);
    if (!graphic) return false;
    // This must come before the delete. The notice returns to OnGraphicNotify, which ends editing,
    // takes the graphic out of both lists and disconnects the handler; without it the lists would
    // keep a pointer to freed memory.
    graphic->NotifyDeleting();
    delete graphic;
    return true;
}

// Receives the notices of the page, the grid and every held graphic. It updates the template's own
// state first and then passes the notice on to the template's listeners, with the template as
// sender.
void PlotTemplate::OnGraphicNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
    if (!m_pSelection || !m_pGraphics) return;
    if (code == ntGraphicChanged || code == ntGraphicDeleting || code == ntPageChanged || code == ntGridChanged)
        m_bSaveNeeded = true;
    if (code == ntFindGraphic) {
        auto* request = static_cast<FindGraphicRequest*>(argument);
        for (std::int32_t i = 0; request && i < m_pGraphics->GetCount(); ++i)
            if (m_pGraphics->At(i)->GetName() == request->name) {
                request->result = m_pGraphics->At(i);
                *stop = true;
                return;
            }
    }
    if (code == ntGraphicDeleting) {
        auto* graphic = static_cast<clsGraphic*>(sender);
        // Editing ends while the graphic is still in the lists, and the focus is cleared so that
        // nothing points at it afterwards. Clearing the held mark at the end lets AddGraphic
        // accept the graphic again if it is not deleted after all.
        if (m_pGraphics->Holds(graphic)) {
            if (graphic == m_pFocus) {
                graphic->EndEdit();
                m_pFocus = nullptr;
            }
            m_pSelection->Take(graphic);
            m_pGraphics->Take(graphic);
            graphic->RemoveHandler(this);
            graphic->SetHeld(false);
        }
    }
    if (m_Notifier.Notify(code, argument, this)) *stop = true;
}

// HitTest answers -1 for a miss. The search starts at index 0, so the topmost of several
// overlapping graphics wins.
clsGraphic* PlotTemplate::GraphicAt(const Rectangle& probe) const {
    if (!m_pGraphics) return nullptr;
    for (std::int32_t i = 0; i < m_pGraphics->GetCount(); ++i)
        if (m_pGraphics->At(i)->HitTest(probe) != -1) return m_pGraphics->At(i);
    return nullptr;
}

// The caller must delete the list, which is never null, but not the graphics in it. Only graphics
// lying wholly inside count: with a probe from 0 to 10, one reaching from 8 to 12 has its origin
// inside but its top right corner outside, and is left out.
clsGraphicList* PlotTemplate::GraphicsIn(const Rectangle& probe) const {
    auto* list = new clsGraphicList();
    if (!m_pGraphics) return list;
    for (std::int32_t i = 0; i < m_pGraphics->GetCount(); ++i) {
        Rectangle extent;
        m_pGraphics->At(i)->GetExtent(&extent);
        if (probe.Contains(extent.Origin()) && probe.Contains(extent.TopRight())) list->Append(m_pGraphics->At(i));
    }
    return list;
}

// ---- selection: one Changing and one Changed notice per change ----

void PlotTemplate::SelectAt(const Rectangle& probe, std::int32_t mode) {
    if (clsGraphic* graphic = GraphicAt(probe)) Select(graphic, mode);
}

// An area with nothing in it leaves the selection as it was, even in smReplace mode; SelectAt
// treats a miss the same way.
void PlotTemplate::SelectIn(const Rectangle& probe, std::int32_t mode) {
    std::unique_ptr<clsGraphicList> list(GraphicsIn(probe));
    if (list->GetCount() > 0) SelectList(*list, mode);
}

// A graphic already selected is left alone in either mode, so smReplace does not reduce a
// selection of several to that one. SetFocus and SelectList depend on this to move the focus
// within a selection without losing the rest.
void PlotTemplate::Select(clsGraphic* graphic, std::int32_t mode) {
    if (!graphic || !m_pGraphics || !m_pGraphics->Holds(graphic) || m_pSelection->Holds(graphic)) return;
    Notify(ntSelectionChanging, this);
    {
        SuspendScope quiet(m_Notifier);
        if (mode == smReplace) ClearSelection();
        m_pSelection->Append(graphic);
    }
    Notify(ntSelectionChanged, this);
}

void PlotTemplate::SelectList(const clsGraphicList& list, std::int32_t mode) {
    if (!m_pGraphics) return;
    // Taken first: the list may be the selection itself.
    const std::vector<clsGraphic*> graphics = Snapshot(list);
    Notify(ntSelectionChanging, this);
    {
        SuspendScope quiet(m_Notifier);
        if (mode == smReplace) ClearSelection();
        for (clsGraphic* graphic : graphics) {
            if (!m_pGraphics->Holds(graphic)) continue;
            // The graphic joins the selection before it gets the focus. SetFocus calls Select with
            // smReplace, which does nothing for a selected graphic; in the other order it would
            // clear what had been selected before.
            if (!m_pSelection->Holds(graphic)) m_pSelection->Append(graphic);
            if (!m_pFocus) SetFocus(graphic, nullptr);
        }
    }
    Notify(ntSelectionChanged, this);
}

void PlotTemplate::Deselect(clsGraphic* graphic) {
    if (!m_pSelection || !m_pSelection->Holds(graphic)) return;
    Notify(ntSelectionChanging, this);
    {
        SuspendScope quiet(m_Notifier);
        m_pSelection->Take(graphic);
        // The focus stays within the selection, so deselecting the focused graphic also ends its
        // editing.
        if (graphic == m_pFocus) SetFocus(nullptr, nullptr);
    }
    Notify(ntSelectionChanged, this);
}

void PlotTemplate::ClearSelection() {
    if (SelectedCount() == 0) return;
    Notify(ntSelectionChanging, this);
    {
        SuspendScope quiet(m_Notifier);
        SetFocus(nullptr, nullptr);
        m_pSelection->RemoveAll();
    }
    Notify(ntSelectionChanged, this);
}

// Giving the focus again to the graphic that has it only restarts editing, and only when a point
// is given; no notice is sent. A null graphic takes the focus away but leaves the selection alone.
void PlotTemplate::SetFocus(clsGraphic* graphic, const clsDPoint* at) {
    if (graphic == m_pFocus) {
        if (graphic && at) graphic->BeginEdit(at);
        return;
    }
    if (graphic && (!m_pGraphics || !m_pGraphics->Holds(graphic))) return;
    Notify(ntSelectionChanging, this);
    {
        SuspendScope quiet(m_Notifier);
        // The focus is emptied before EndEdit and Select run. Select may call ClearSelection,
        // which calls back here with null; as the focus is null by then, that call returns at once
        // and editing is not ended twice.
        if (clsGraphic* old = std::exchange(m_pFocus, nullptr)) old->EndEdit();
        if (graphic) {
            Select(graphic, smReplace);
            // Set after Select, whose ClearSelection would otherwise take the new focus away
            // again.
            m_pFocus = graphic;
            graphic->BeginEdit(at);
        }
    }
    Notify(ntSelectionChanged, this);
}

// The selection is kept in the order in which graphics were picked. The result runs from the
// topmost down, and callers make sure first that something is selected.
std::vector<clsGraphic*> PlotTemplate::SortByDrawOrder() const {
    std::vector<clsGraphic*> out = Snapshot(*m_pSelection);
    std::stable_sort(out.begin(), out.end(), [this](clsGraphic* a, clsGraphic* b) {
        return m_pGraphics->IndexOf(a) < m_pGraphics->IndexOf(b);
    });
    return out;
}

// ---- draw order: no selected graphic passes another ----

void PlotTemplate::Raise() {
    if (SelectedCount() == 0) return;
    // floor is the highest place still free for a selected graphic. With A, B, C, D and A and C
    // selected, A is at 0 already and floor becomes 1; C moves from 2 to 1, which gives A, C, B,
    // D. A second call changes nothing, because C may not pass A.
    std::int32_t floor = 0;
    for (clsGraphic* graphic : SortByDrawOrder()) {
        std::int32_t i = m_pGraphics->IndexOf(graphic);
        if (i > floor) {
            m_pGraphics->RemoveAt(i);
            m_pGraphics->InsertAt(graphic, --i);
        }
        if (i <= floor) ++floor;
    }
    Notify(ntOrderChanged, this);
}

void PlotTemplate::Lower() {
    if (SelectedCount() == 0) return;
    // The mirror of Raise, worked from the bottom up. With A, B, C, D and B and D selected, D
    // stays at 3 and ceiling drops to 2; B then moves from 1 to 2, which gives A, C, B, D.
    std::int32_t ceiling = m_pGraphics->GetCount() - 1;
    const std::vector<clsGraphic*> sorted = SortByDrawOrder();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        std::int32_t i = m_pGraphics->IndexOf(*it);
        if (i < ceiling) {
            m_pGraphics->RemoveAt(i);
            m_pGraphics->InsertAt(*it, ++i);
        }
        if (i >= ceiling) --ceiling;
    }
    Notify(ntOrderChanged, this);
}

void PlotTemplate::BringToFront() {
    if (SelectedCount() == 0) return;
    const std::vector<clsGraphic*> sorted = SortByDrawOrder();
    // All are taken out before any is put back, so the target indexes simply count up from 0. With
    // B and D selected, A, B, C, D becomes B, D, A, C.
    for (clsGraphic* graphic : sorted) m_pGraphics->Take(graphic);
    std::int32_t at = 0;
    for (clsGraphic* graphic : sorted) m_pGraphics->InsertAt(graphic, at++);
    Notify(ntOrderChanged, this);
}

void PlotTemplate::SendToBack() {
    if (SelectedCount() == 0) return;
    const std::vector<clsGraphic*> sorted = SortByDrawOrder();
    for (clsGraphic* graphic : sorted) m_pGraphics->Take(graphic);
    for (clsGraphic* graphic : sorted) m_pGraphics->Append(graphic);
    Notify(ntOrderChanged, this);
}

// ---- alignment, deletion, duplication and transforms ----

void PlotTemplate::AlignSelection(Align how) {
    if (SelectedCount() < 2) return;
    // The common extent is measured once, before anything moves, so all graphics line up with the
    // same edges. For an extent from 0 to 100 and a graphic 20 wide, Left gives 0, Centre 50 - 10
    // = 40 and Right 100 - 20 = 80. The other coordinate keeps its value.
    const Rectangle u = GetUnionExtent(*m_pSelection);
    for (clsGraphic* graphic : Snapshot(*m_pSelection)) {
        clsDPoint p;
        graphic->GetOrigin(&p);
        Rectangle extent;
        graphic->GetExtent(&extent);
        const double w = extent.Width(), h = extent.Height();
        switch (how) {
            case Align::Left: p.x = u.MinX(); break;
            case Align::Centre: p.x = u.Centre().x - 0.5 * w; break;
            case Align::Right: p.x = u.MinX() + u.Width() - w; break;
            case Align::Top: p.y = u.MinY() + u.Height() - h; break;
            case Align::Middle: p.y = u.Centre().y - 0.5 * h; break;
            case Align::Bottom: p.y = u.MinY(); break;
        }
        graphic->MoveTo(p);
    }
}

void PlotTemplate::DeleteSelection() {
    if (SelectedCount() == 0) return;
    // NotifyDeleting takes each graphic out of the selection while the loop runs, so the loop
    // needs the copy.
    for (clsGraphic* graphic : Snapshot(*m_pSelection)) {
        graphic->NotifyDeleting();
        delete graphic;
    }
    Notify(ntSelectionChanged, this);
}

// A move by a distance that is no finite number would leave graphics without geometry.
static bool FiniteDelta(const clsDPoint& delta) { return std::isfinite(delta.x) && std::isfinite(delta.y); }

void PlotTemplate::DuplicateSelection(const clsDPoint& delta) {
    if (SelectedCount() == 0 || !FiniteDelta(delta)) return;
    const std::vector<clsGraphic*> sorted = SortByDrawOrder();
    clsGraphicList copies;
    clsGraphic* focus = nullptr;
    // Goes from the bottom up because each copy is added at the top. Duplicating A and B adds the
    // copy of B first and then that of A above it, so the copies keep their order and lie over all
    // the originals. AddNewGraphic also gives each copy a name of its own.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        clsGraphic* copy = (*it)->Clone();
        if (!copy) continue;
        copy->MoveBy(delta);
        if (AddNewGraphic(copy, false)) {
            copies.Append(copy);
            if (*it == m_pFocus) focus = copy;
        } else {
            delete copy;
        }
    }
    ClearSelection();
    SelectList(copies, smReplace);
    // SelectList has given the focus to the first copy, since none was set. This moves it to the
    // copy of the graphic that had it, or takes it away when no original did; the copies stay
    // selected either way.
    SetFocus(focus, nullptr);
}

void PlotTemplate::MoveSelection(const clsDPoint& delta) {
    if (SelectedCount() == 0 || (delta.x == 0.0 && delta.y == 0.0) || !FiniteDelta(delta)) return;
    for (clsGraphic* graphic : Snapshot(*m_pSelection)) graphic->MoveBy(delta);
}

void PlotTemplate::RotateSelection(double degrees) {
    // Half a turn is 2^31, anticlockwise; an angle that is no number turns nothing.
    const BinaryAngle angle = DegreesToBinaryAngle(degrees);
    if (SelectedCount() == 0 || angle == 0) return;
    // One transform about the centre of the whole selection is made before any graphic changes, so
    // the selection turns as a block. At 2^31 for half a turn, 90 degrees is 2^30.
    const clsTransform transform(1.0, 1.0, angle, GetUnionExtent(*m_pSelection).Centre());
    for (clsGraphic* graphic : Snapshot(*m_pSelection)) graphic->Transform(transform);
}

void PlotTemplate::ScaleSelection(double factor) {
    // A factor that is no number would leave every selected graphic without geometry.
    if (SelectedCount() == 0 || factor == 1.0 || std::isnan(factor)) return;
    // Zero and negative factors become 0.1 and an infinite one 1000. A NaN would pass through
    // clamp unchanged, which is why it is turned away above.
    factor = std::clamp(factor, 0.1, 1000.0);
    const clsTransform transform(factor, factor, 0, GetUnionExtent(*m_pSelection).Centre());
    for (clsGraphic* graphic : Snapshot(*m_pSelection)) graphic->Transform(transform);
}

void PlotTemplate::OpenSelection() {
    if (m_pSelection)
        for (clsGraphic* graphic : Snapshot(*m_pSelection)) graphic->Open();
}

void PlotTemplate::CloseSelection() {
    if (m_pSelection)
        for (clsGraphic* graphic : Snapshot(*m_pSelection)) graphic->Close();
}

// ---- IPlotTemplate ----

HRESULT PlotTemplate::New(BSTR file, VARIANT_BOOL* out) { return Out(out, variant_bool(New(Narrow(file)))); }
// Failure is reported in the out value: the call answers S_OK with a false result when the file
// cannot be opened.
HRESULT PlotTemplate::Open(BSTR file, VARIANT_BOOL* out) { return Out(out, variant_bool(Open(Narrow(file)))); }
HRESULT PlotTemplate::Save(VARIANT_BOOL* out) { return Out(out, variant_bool(Save())); }
HRESULT PlotTemplate::SaveAs(BSTR file, VARIANT_BOOL* out) {
    const std::string name = Narrow(file);
    return Out(out, variant_bool(Save(&name)));
}
HRESULT PlotTemplate::Close(VARIANT_BOOL* out) { return Out(out, variant_bool(Close())); }
HRESULT PlotTemplate::get_Filename(BSTR* out) { return Out(out, bstr_from_1252(m_strFilename)); }
HRESULT PlotTemplate::get_IsOpen(VARIANT_BOOL* out) { return Out(out, variant_bool(IsOpen())); }
HRESULT PlotTemplate::get_IsSaveNeeded(VARIANT_BOOL* out) { return Out(out, variant_bool(m_bSaveNeeded)); }
HRESULT PlotTemplate::get_Left(double* out) { return Out(out, GetExtent().MinX()); }
HRESULT PlotTemplate::get_Right(double* out) { return Out(out, GetExtent().MaxX()); }
// Y grows upwards, so the top is the largest y and the bottom the smallest.
HRESULT PlotTemplate::get_Top(double* out) { return Out(out, GetExtent().MaxY()); }
HRESULT PlotTemplate::get_Bottom(double* out) { return Out(out, GetExtent().MinY()); }
HRESULT PlotTemplate::get_Page(IPlotPage** out) {
    return Out(out, m_pPage ? MakePlotPage(m_pPage.get()) : static_cast<IPlotPage*>(nullptr));
}
HRESULT PlotTemplate::get_Grid(IPlotGrid** out) {
    return Out(out, m_pGrid ? MakePlotGridObject(m_pGrid.get()) : static_cast<IPlotGrid*>(nullptr));
}
HRESULT PlotTemplate::get_Graphics(IPlotGraphics** out) {
    if (!out) return E_POINTER;
    *out = MakePlotGraphics(m_pGraphics.get(), false);
    return S_OK;
}
HRESULT PlotTemplate::get_Selection(IPlotGraphics** out) {
    if (!out) return E_POINTER;
    *out = MakePlotGraphics(m_pSelection.get(), false);
    return S_OK;
}
HRESULT PlotTemplate::get_Focus(IPlotGraphic** out) {
    return Out(out, m_pFocus ? WrapGraphic(m_pFocus) : static_cast<IPlotGraphic*>(nullptr));
}
HRESULT PlotTemplate::put_Focus(IPlotGraphic* value) {
    bool ours = false;
    clsGraphic* graphic = GraphicOf(value, &ours);
    // Fails for an object that is not one of our graphics and for a wrapper with no graphic behind
    // it. A graphic of another template passes this test, but SetFocus ignores it and the answer
    // is S_OK.
    if (!ours || !graphic) return E_FAIL;
    SetFocus(graphic, nullptr);
    return S_OK;
}
HRESULT PlotTemplate::CreateGraphic(std::int32_t cid, IPlotGraphic** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only text graphics can be made this way; other kinds answer S_OK with a null graphic, so
    // callers must look at the result.
    if (cid != cidText) return S_OK;
    auto* text = new clsTextGraphic(std::string("Text"));
    text->ApplyDefaults(m_Defaults);
    // Not added: the wrapper frees it when it goes unless a template has taken it.
    *out = WrapGraphic(text, true);
    return S_OK;
}
HRESULT PlotTemplate::AddGraphic(IPlotGraphic* graphic, VARIANT_BOOL makeUnique) {
    bool ours = false;
    clsGraphic* held = GraphicOf(graphic, &ours);
    if (!ours) return E_NOINTERFACE;
    // Whether the graphic was taken is not reported: a refusal, such as a name in use without
    // makeUnique, also answers S_OK.
    if (held) AddGraphic(held, makeUnique != 0);
    return S_OK;
}
HRESULT PlotTemplate::DeleteGraphic(BSTR Name) {
    DeleteGraphic(Narrow(Name));
    return S_OK;
}
HRESULT PlotTemplate::FindGraphic(BSTR Name, IPlotGraphic** out) {
    clsGraphic* graphic = FindGraphic(Narrow(Name));
    return Out(out, graphic ? WrapGraphic(graphic) : static_cast<IPlotGraphic*>(nullptr));
}

// Writes the get and put pair for one default style value, casting between the stored type and the
// automation type. A new default affects graphics made later, not those already on the page, and
// Close leaves the defaults as they are.
#define PC_STYLE_FIELD(Name, Field, Type)                                                              \
    HRESULT PlotTemplate::get_Default##Name(Type* out) { return Out(out, static_cast<Type>(m_Defaults.Field)); } \
    HRESULT PlotTemplate::put_Default##Name(Type value) {                                              \
        m_Defaults.Field = static_cast<decltype(m_Defaults.Field)>(value);                              \
        return S_OK;                                                                                   \
    }
PC_STYLE_FIELD(LineColour, LineColour, std::int32_t)
PC_STYLE_FIELD(TextColour, TextColour, std::int32_t)
PC_STYLE_FIELD(ForeColour, ForeColour, std::int32_t)
PC_STYLE_FIELD(BackColour, BackColour, std::int32_t)
PC_STYLE_FIELD(ShadowColour, ShadowColour, std::int32_t)
PC_STYLE_FIELD(LineStyle, LineStyle, LineStyleConstants)
PC_STYLE_FIELD(FillStyle, FillStyle, FillStyleConstants)
#undef PC_STYLE_FIELD

HRESULT PlotTemplate::get_DefaultFontSpec(BSTR* out) { return Out(out, bstr_from_1252(m_strDefaultFontSpec)); }
HRESULT PlotTemplate::put_DefaultFontSpec(BSTR value) {
    m_strDefaultFontSpec = Narrow(value);
    return S_OK;
}
HRESULT PlotTemplate::get_DefaultTextAlign(TextAlignConstants* out) {
    return Out(out, static_cast<TextAlignConstants>(m_nDefaultTextAlign));
}
HRESULT PlotTemplate::put_DefaultTextAlign(TextAlignConstants value) {
    m_nDefaultTextAlign = value;
    return S_OK;
}

HRESULT PlotTemplate::SelectAt(double x, double y, SelectMode mode, std::int32_t* out) {
    // The point becomes a 1 by 1 probe. The count returned is the size of the whole selection
    // afterwards, not the number of graphics hit.
    SelectAt(Rectangle(x, y, 1.0, 1.0), mode);
    return Out(out, SelectedCount());
}
HRESULT PlotTemplate::SelectIn(double x, double y, double w, double h, SelectMode mode, std::int32_t* out) {
    SelectIn(Rectangle(x, y, w, h), mode);
    return Out(out, SelectedCount());
}
HRESULT PlotTemplate::GraphicAt(double x, double y, IPlotGraphic** out) {
    clsGraphic* graphic = GraphicAt(Rectangle(x, y, 1.0, 1.0));
    return Out(out, graphic ? WrapGraphic(graphic) : static_cast<IPlotGraphic*>(nullptr));
}
HRESULT PlotTemplate::GraphicsIn(double x, double y, double w, double h, IPlotGraphics** out) {
    // Tested before GraphicsIn runs, because the list it allocates would have no owner if there
    // were nowhere to put the collection.
    if (!out) return E_POINTER;
    *out = MakePlotGraphics(GraphicsIn(Rectangle(x, y, w, h)), true);
    return S_OK;
}
HRESULT PlotTemplate::SelectAll() {
    // In a template with graphics, the topmost one also gets the focus, as replacing the selection
    // has cleared the old one.
    if (m_pGraphics) SelectList(*m_pGraphics, smReplace);
    return S_OK;
}
HRESULT PlotTemplate::SelectionClear() {
    ClearSelection();
    return S_OK;
}
HRESULT PlotTemplate::Select(IUnknown* pUnk, SelectMode mode) {
    bool ours = false;
    // The object is tried as a single graphic first and as a collection second. A wrapper of ours
    // without a graphic fails here and is not tried as a collection.
    if (clsGraphic* graphic = GraphicOf(pUnk, &ours); ours) {
        if (!graphic) return E_FAIL;
        Select(graphic, mode);
        return S_OK;
    }
    if (clsGraphicList list; GraphicsOf(pUnk, list)) {
        SelectList(list, mode);
        return S_OK;
    }
    return E_FAIL;
}
// This and the other selection commands answer S_OK even when nothing is selected and nothing
// happens.
HRESULT PlotTemplate::SelectionRaise() { Raise(); return S_OK; }
HRESULT PlotTemplate::SelectionLower() { Lower(); return S_OK; }
HRESULT PlotTemplate::SelectionFront() { BringToFront(); return S_OK; }
HRESULT PlotTemplate::SelectionBack() { SendToBack(); return S_OK; }
HRESULT PlotTemplate::SelectionAlignLeft() { AlignSelection(Align::Left); return S_OK; }
HRESULT PlotTemplate::SelectionAlignCentre() { AlignSelection(Align::Centre); return S_OK; }
HRESULT PlotTemplate::SelectionAlignRight() { AlignSelection(Align::Right); return S_OK; }
HRESULT PlotTemplate::SelectionAlignTop() { AlignSelection(Align::Top); return S_OK; }
HRESULT PlotTemplate::SelectionAlignMiddle() { AlignSelection(Align::Middle); return S_OK; }
HRESULT PlotTemplate::SelectionAlignBottom() { AlignSelection(Align::Bottom); return S_OK; }
HRESULT PlotTemplate::SelectionDelete() { DeleteSelection(); return S_OK; }
HRESULT PlotTemplate::SelectionDuplicate(double dx, double dy) {
    // The third coordinate is left unassigned; the check for finite distances looks at x and y
    // alone.
    DuplicateSelection(clsDPoint(dx, dy, UNASSIGNED_DOUBLE, 0));
    return S_OK;
}
HRESULT PlotTemplate::SelectionMove(double dx, double dy) {
    MoveSelection(clsDPoint(dx, dy, UNASSIGNED_DOUBLE, 0));
    return S_OK;
}
HRESULT PlotTemplate::SelectionRotate(double angle) { RotateSelection(angle); return S_OK; }
HRESULT PlotTemplate::SelectionScale(double sf) { ScaleSelection(sf); return S_OK; }
HRESULT PlotTemplate::SelectionOpen() { OpenSelection(); return S_OK; }
HRESULT PlotTemplate::SelectionClose() { CloseSelection(); return S_OK; }

}  // namespace pagecomposer
