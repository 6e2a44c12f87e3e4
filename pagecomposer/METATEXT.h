// The meta-text frame in its least form: a text frame whose text holds tags, shown as
// they stand (highlighted in the design view) and never edited in place, with the
// meta-text server that translates them.
#pragma once

#include <string>

#include "pagecomposer/TEXTGR.h"

namespace pagecomposer {

class clsMetaTextGraphic : public clsTextGraphic {
public:
    explicit clsMetaTextGraphic(std::string name = "MetaText");
    clsMetaTextGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidMetaText; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidMetaText || clsTextGraphic::IsKindOf(cid); }
    bool IsMetaText() const override { return true; }
    // The tags untranslated until the servers translate them.
    std::string GetShownText() const override { return GetText(); }

    using clsTextGraphic::CopyFrom;
    // The server, then the text frame's.
    clsMetaTextGraphic& CopyFrom(const clsMetaTextGraphic& other);

    // The ProgID of the meta-text server; empty: the host translates. Stored as given.
    const std::string& GetMetaTextServer() const { return m_strServer; }
    void SetMetaTextServer(const std::string& server) { m_strServer = server; }

private:
    std::string m_strServer;
};

}  // namespace pagecomposer
