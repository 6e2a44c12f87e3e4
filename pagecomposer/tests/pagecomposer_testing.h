// Fixtures of the plot control's tests: a notice recorder on a notifier, an open template
// and rectangles added to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "orbel/NOTIFY.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/RECTGR.h"

namespace pagecomposer_testing {

using namespace pagecomposer;

// Every notice a notifier delivers, in order.
class NoticeRecorder {
public:
    explicit NoticeRecorder(clsNotifier& notifier) : m_Notifier(notifier) { notifier.AddHandler(this, &Record); }
    ~NoticeRecorder() { m_Notifier.RemoveHandler(this); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    int count(std::int32_t code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    void clear() { codes.clear(), arguments.clear(); }

    std::vector<std::int32_t> codes;
    std::vector<void*> arguments;

private:
    static void Record(std::int32_t code, void* argument, void*, void* context, bool*) {
        static_cast<NoticeRecorder*>(context)->codes.push_back(code);
        static_cast<NoticeRecorder*>(context)->arguments.push_back(argument);
    }
    clsNotifier& m_Notifier;
};

// An open template without a file: New with no name opens it and answers false.
inline platform::com::Ptr<PlotTemplate> openTemplate() {
    auto tpl = PlotTemplate::Create();
    tpl->New("");
    return tpl;
}

// A rectangle added at the top under its name (made unique when taken).
inline clsRectGraphic* addRect(PlotTemplate& tpl, const std::string& name, double x, double y, double w = 10.0,
                               double h = 10.0) {
    auto* rect = new clsRectGraphic(Rectangle(x, y, w, h), name);
    if (!tpl.AddGraphic(rect, true)) {
        delete rect;
        return nullptr;
    }
    return rect;
}

// The names of the template's graphics from the top.
inline std::vector<std::string> drawOrder(const PlotTemplate& tpl) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; tpl.GetGraphics() && i < tpl.GetGraphics()->GetCount(); ++i)
        out.push_back(tpl.GetGraphics()->At(i)->GetName());
    return out;
}

}  // namespace pagecomposer_testing
