// The meta-text frame: a text frame whose text is a tag that a meta-text server (or the host,
// through the TranslateMetaText event) turns into the text printed on the sheet. The design
// view shows the tag highlighted; preview and print show the last translation. It is never
// edited in place. Translating every frame of a template is the view's TranslateMetaTexts.
#pragma once

#include <string>

#include "pagecomposer/TEXTGR.h"

namespace pagecomposer {

// The translation a frame gets when its server cannot be made.
inline constexpr const char* kFailedTranslation = "<Failed>";

class clsMetaTextGraphic : public clsTextGraphic {
public:
    explicit clsMetaTextGraphic(std::string name = "MetaText");
    clsMetaTextGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidMetaText; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidMetaText || clsTextGraphic::IsKindOf(cid); }
    bool IsMetaText() const override { return true; }
    // What preview and print show: the last translation (empty before the first print).
    std::string GetShownText() const override { return m_strTranslation; }

    using clsTextGraphic::CopyFrom;
    // The server and the translation, then the text frame's.
    clsMetaTextGraphic& CopyFrom(const clsMetaTextGraphic& other);

    // The ProgID of the meta-text server; empty: the host translates. Stored as given.
    const std::string& GetMetaTextServer() const { return m_strServer; }
    void SetMetaTextServer(const std::string& server) { m_strServer = server; }
    // The automation member's put: the server, then the tag cleared, then a repaint. A host
    // that changes both sets the server first.
    void PutMetaTextServer(const std::string& server);

    const std::string& GetTranslation() const { return m_strTranslation; }
    void SetTranslation(const std::string& translation) { m_strTranslation = translation; }

private:
    std::string m_strServer;
    std::string m_strTranslation;
};

}  // namespace pagecomposer
