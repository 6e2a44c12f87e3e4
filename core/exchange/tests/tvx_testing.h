// The entry points' fixture: the current document with two named areas holding a feature of
// each kind, two shapes, a feature-ID list file, a listener that answers the rows request and
// records the notices the document passes on, and a writing transfer open meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/TVX.h"
#include "core/exchange/tests/export_module_testing.h"
#include "core/exchange/tests/export_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/TVXFILE.h"

namespace tvxtest {

// One notice the document passed on to its listeners.
struct Heard {
    std::int32_t code;
    std::string text;  // the table asked for, the area's name
    std::int32_t value;  // the percentage, the feature or area ID
    bool operator==(const Heard&) const = default;
};

inline constexpr std::uint32_t FEATURE_TIME = 1700000000;

class TransferDocument : public exporttest::ExportDocument {
public:
    TransferDocument() {
        north = Area(3, 0, 0, 1000);
        north->SetSheetName("North");
        south = Area(4, 1000, 0, 1000);
        south->SetSheetName("South");
        south->SetInfoBlocks(new clsInfoBlocks);
        northID = north->GetAreaID();
        southID = south->GetAreaID();

        clsTextStyle style;
        style.vAlignment = TEXT_VALIGN_TOP;
        style.hAlignment = TEXT_HALIGN_CENTRE;
        style.angle = 0x20000000;  // 45 degrees
        style.underline = 1;
        text = Stamped(Add(new clsText(11, "Church Lane", "", exporttest::At(100, 200), 2, style), northID));
        mast = new clsVectorShape("Mast");
        mast->AddElement(new clsPolyline(1, 2, Points({{0, 0}, {0, 10}}).data(), false));
        mast->AddElement(new clsText(2, "M", exporttest::At(0, 12)));
        mast->ComputeBounds();
        doc.GetShapeDictionary()->Add(mast);
        doc.GetShapeDictionary()->Add(new clsUnresolvedShape("Ghost"));
        symbol = Stamped(Add(new clsSymbol(12, exporttest::At(300, 400), mast, 2.0, 0.5, 0x40000000), northID));
        std::vector<clsDPoint> ten;
        for (int i = 0; i < 10; ++i) ten.push_back(exporttest::At(1000.0 * (i + 1), 2000.0 + i, 5.0 * i));
        polyline = Stamped(Add(new clsPolyline(13, 10, ten.data(), false), northID));
        arc = Stamped(Add(new clsCircularArc(14, exporttest::At(500, 600), 50 * exporttest::METRE, 0x40000000, 0x20000000u), northID));
        closed = Stamped(Add(new clsPolyline(21, 3, Points({{1100, 100}, {1200, 100}, {1200, 200}}).data(), true),
                             southID));
        list = exporttest::WriteFID({{static_cast<std::uint32_t>(northID), 11, 12, 13, 14},
                                     {static_cast<std::uint32_t>(southID), 21, 99, 13}});
        doc.AddHandler(this, &TransferDocument::OnHeard);
        doc.BeginExporting();
    }
    ~TransferDocument() {
        doc.EndExporting();
        doc.RemoveHandler(this);
        GetFormatDll()->SetNotificationMask(0);
    }

    static std::vector<clsDPoint> Points(std::initializer_list<std::pair<double, double>> xy) {
        std::vector<clsDPoint> out;
        for (const auto& [x, y] : xy) out.push_back(exporttest::At(x, y));
        return out;
    }
    template <class T>
    static T* Stamped(T* feature) {
        feature->SetTimestamp(clsTimestamp(FEATURE_TIME));
        return feature;
    }

    // Rows: one naming the table and the feature, and one more for the whole table.
    static void OnHeard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<TransferDocument*>(context);
        if (code == EXPORT_NOTIFY_ROWS) {
            auto* request = static_cast<clsRowsRequest*>(parameter);
            self->heard.push_back({code, request->table, request->id});
            request->rows.push_back("TABLE=" + request->table + "\x01" "ID=" + std::to_string(request->id));
            if (request->id == 0x7FFFFFFF) request->rows.push_back("TABLE=" + request->table);
        } else if (code == EXPORT_NOTIFY_AREA) {
            auto* notice = static_cast<clsAreaNotice*>(parameter);
            self->heard.push_back({code, notice->name, notice->areaID});
        } else if (code == IMPORT_NOTIFY_PROGRESS) {
            self->heard.push_back({code, "", *static_cast<std::int16_t*>(parameter)});
        }
    }

    // The feature's number in the open transfer.
    TVX_HANDLE Handle(std::int32_t areaID, std::int32_t id) { return TVX_TryFindFeature(areaID, id, nullptr); }

    clsArea* north = nullptr;
    clsArea* south = nullptr;
    std::int32_t northID = 0;
    std::int32_t southID = 0;
    clsVectorShape* mast = nullptr;
    clsText* text = nullptr;
    clsSymbol* symbol = nullptr;
    clsPolyline* polyline = nullptr;
    clsCircularArc* arc = nullptr;
    clsPolyline* closed = nullptr;
    std::string list;
    std::vector<Heard> heard;
};

}  // namespace tvxtest
