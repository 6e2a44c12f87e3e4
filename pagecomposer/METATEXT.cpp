// The meta-text frame and the view's translation of every meta-text frame of its template.
#include "pagecomposer/METATEXT.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ifaces/TAGSOURCE.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PCLINK.h"
#include "pagecomposer/PSERVER.h"
#include "platform/com/categories.h"
#include "platform/com/connpt.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"

using namespace platform::com;

namespace pagecomposer {

clsMetaTextGraphic::clsMetaTextGraphic(std::string name) : clsTextGraphic(std::move(name)) {}

clsMetaTextGraphic::clsMetaTextGraphic(const Rectangle& rect, std::string name)
    : clsTextGraphic(rect, std::move(name)) {}

clsGraphic* clsMetaTextGraphic::Clone() const {
    auto* copy = new clsMetaTextGraphic(std::string("Meta"));
    copy->CopyFrom(*this);
    return copy;
}

clsMetaTextGraphic& clsMetaTextGraphic::CopyFrom(const clsMetaTextGraphic& other) {
    m_strServer = other.m_strServer;
    m_strTranslation = other.m_strTranslation;
    clsTextGraphic::CopyFrom(other);
    return *this;
}

void clsMetaTextGraphic::PutMetaTextServer(const std::string& server) {
    m_strServer = server;
    SetText(std::string());
    Changed();
}

namespace {

// A BSTR owned here, freed however the scope ends.
struct OwnedText {
    BSTR text = nullptr;
    ~OwnedText() { SysFreeString(text); }
    std::string Narrow() const { return text ? bstr_to_1252(text) : std::string(); }
};

// The server a frame names, made in-process, or none. A template comes from outside: only a
// class that its registration puts under the "MetaText Servers" category is ever created, so
// a ProgID naming any other class runs no code of it.
Ptr<IMetaTextServer> CreateMetaTextServer(const std::string& progId) {
    OwnedText name{bstr_from_1252(progId)};
    CLSID clsid{};
    if (!name.text || CLSIDFromProgID(name.text, &clsid) != S_OK) return {};
    bool listed = false;
    for (const GUID& category : Categories::implemented(clsid)) listed = listed || category == CATID_MetaTextServers;
    if (!listed) return {};
    void* raw = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMetaTextServer, &raw)) || !raw) return {};
    return Ptr<IMetaTextServer>::adopt(static_cast<IMetaTextServer*>(raw));
}

// The plot server link's area list; the empty text without a link.
std::string AvailableAreas() {
    IPlotServer* link = GetPlotServerObject();
    if (!link) return std::string();
    OwnedText areas;
    link->GetAvailableAreas(&areas.text);
    link->Release();
    return areas.Narrow();
}

}  // namespace

HRESULT clsPlotView::TranslateMetaTexts() {
    if (!m_pTemplate->IsOpen()) return S_OK;
    // In draw order (the list's bottom first), as weak links taken first: a server or the
    // host's handler may delete frames, or close the template, while the run goes on.
    std::vector<clsWeakLink<clsGraphic>> frames;
    if (clsGraphicList* graphics = m_pTemplate->GetGraphics())
        for (std::int32_t i = graphics->GetCount(); i-- > 0;)
            if (graphics->At(i)->IsKindOf(cidMetaText)) frames.emplace_back(graphics->At(i));

    // Sorted by ProgID as plain strings; End and the release follow that order.
    std::map<std::string, Ptr<IMetaTextServer>> servers;
    for (const auto& link : frames) {
        auto* meta = dynamic_cast<clsMetaTextGraphic*>(link.Get());
        if (!meta) continue;
        const std::string progId = meta->GetMetaTextServer();
        if (progId.empty()) {
            BSTR tag = bstr_from_1252(meta->GetText());
            BSTR translation = bstr_from_1252("");
            EventArgs args;
            args.bstr(&tag).bstr(&translation);
            if (m_pHost) m_pHost->FireViewEvent(events::TranslateMetaText, args);
            const OwnedText tagHeld{tag}, answer{translation};
            if (auto* still = dynamic_cast<clsMetaTextGraphic*>(link.Get())) still->SetTranslation(answer.Narrow());
            continue;
        }
        auto found = servers.find(progId);
        if (found == servers.end()) {
            Ptr<IMetaTextServer> server = CreateMetaTextServer(progId);
            if (!server) {
                // Tried again for the next frame that names it.
                meta->SetTranslation(kFailedTranslation);
                continue;
            }
            found = servers.emplace(progId, server).first;
            void* areas = nullptr;
            if (SUCCEEDED(server->QueryInterface(IID_IMetaTextAreas, &areas)) && areas) {
                auto held = Ptr<IMetaTextAreas>::adopt(static_cast<IMetaTextAreas*>(areas));
                const OwnedText list{bstr_from_1252(AvailableAreas())};
                held->SetAvailableAreas(list.text);
            }
            server->Begin();
        }
        const OwnedText tag{bstr_from_1252(meta->GetText())};
        OwnedText answer;
        const Ptr<IMetaTextServer> server = found->second;
        server->Translate(tag.text, &answer.text);
        if (auto* still = dynamic_cast<clsMetaTextGraphic*>(link.Get())) still->SetTranslation(answer.Narrow());
    }
    for (auto& [progId, server] : servers) server->End();
    for (auto& [progId, server] : servers) server = {};
    return S_OK;
}

}  // namespace pagecomposer
