// The record view: the current record of a recordset as a two-column list of field names
// and values, a value replaced by a text looked up in a second database, either through a
// mapping table (per table and field: the code table and its columns) or through a query
// template with the markers "%Table%", "%Field%" and "%Value%". Fields are hidden by name
// or by table and name.
//
// Lookup queries never carry data in their text: names are bracketed ("]" doubled), texts
// and values are bound parameters, and the lookup database is read through a read-only
// connection of its own, where only a single read-only SELECT runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/FACES.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/dao/dao.h"
#include "platform/forms/packages.h"
#include "platform/forms/usercontrol.h"

namespace recordpane {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;

// The events as late-bound clients know them: dispatch ids 1 to 9 in this order.
enum RecordViewEvent : com::DISPID {
    evClick = 1, evHide, evDblClick, evKeyDown, evKeyPress, evKeyUp, evMouseDown, evMouseMove, evMouseUp
};

// The library's NextToken under the control's member name: the part of `a` before the
// first `t`, `a` keeping what follows it; without a `t` in it, all of `a`, `a` left empty.
std::string Token(std::string& a, const std::string& t);

class RecordView : public forms::UserControl, public panelkit::EventRaiser {
public:
    RecordView(forms::Form& form, std::string name, forms::Control* container);
    std::string typeName() const override { return "RecordView"; }
    std::unique_ptr<forms::Control> cloneElement(std::int16_t index) const override {
        return cloneAs<RecordView>(index);
    }

    // Refills the list from the record set's current record.
    void Refresh();

    bool AutoRedraw() const { return autoRedraw_; }
    void AutoRedraw(bool v);
    std::int32_t BackColor() const;
    void BackColor(std::int32_t c);
    bool Sorted() const;
    void Sorted(bool v);
    std::int16_t SortKey() const;
    void SortKey(std::int16_t v);
    std::int16_t SortOrder() const;
    void SortOrder(std::int16_t v);
    std::int32_t WhatsThisHelpID() const { return whatsThisHelpId_; }
    void WhatsThisHelpID(std::int32_t v);
    std::int32_t ForeColor() const;
    void ForeColor(std::int32_t c);
    // The list's font as a font object (a copy); a put takes an object's description (none
    // 91, not a font 13).
    com::Ptr<com::IDispatch> Font() const;
    void Font(com::IDispatch* font);
    bool HideColumnHeaders() const;
    void HideColumnHeaders(bool v);
    com::Ptr<com::IDispatch> MouseIcon() const { return mouseIcon_; }
    void MouseIcon(com::IDispatch* picture);
    std::int16_t MousePointer() const { return mousePointer_; }
    void MousePointer(std::int16_t v);
    forms::PackageCollection& ColumnHeaders() { return list().ColumnHeaders(); }
    bool AutoColumnWidth() const { return autoColumnWidth_; }
    void AutoColumnWidth(bool v);
    const std::string& LookupSQL() const { return lookupSql_; }
    void LookupSQL(const std::string& v);
    const std::string& LookupDatabase() const { return lookupDatabase_; }
    void LookupDatabase(const std::string& v);
    const std::string& LookupMapSourceTable() const { return mapSourceTable_; }
    void LookupMapSourceTable(const std::string& v);
    const std::string& LookupMapSourceField() const { return mapSourceField_; }
    void LookupMapSourceField(const std::string& v);
    const std::string& LookupMapTargetTable() const { return mapTargetTable_; }
    void LookupMapTargetTable(const std::string& v);
    const std::string& LookupMapTargetField() const { return mapTargetField_; }
    void LookupMapTargetField(const std::string& v);
    std::int16_t SearchMode() const { return searchMode_; }
    void SearchMode(std::int16_t v);
    // Setting it does not refresh.
    const std::shared_ptr<dao::Recordset>& RecordSet() const { return recordSet_; }
    void RecordSet(std::shared_ptr<dao::Recordset> rs);
    const std::string& LookupMapTable() const { return mapTable_; }
    void LookupMapTable(const std::string& v);
    const std::string& LookupMapTargetValue() const { return mapTargetValue_; }
    void LookupMapTargetValue(const std::string& v);
    const std::string& HideFields() const { return hideFields_; }
    void HideFields(const std::string& v);

    // HideFields parsed: per entry the field part and the table part (empty when none).
    std::int16_t hiddenCount() const { return static_cast<std::int16_t>(hiddenNames_.size() - 1); }
    const std::vector<std::string>& hiddenNames() const { return hiddenNames_; }
    const std::vector<std::string>& hiddenTables() const { return hiddenTables_; }

    forms::ListView& list();
    void resize();
    void columnClick(forms::PackageItem& column);

    forms::Event<> Click, Hide, DblClick;
    forms::Event<std::int16_t&, std::int16_t> KeyDown, KeyUp;
    forms::Event<std::int16_t&> KeyPress;
    forms::Event<std::int16_t, std::int16_t, float, float> MouseDown, MouseMove, MouseUp;
    // The sinks of a late-bound client are the EventRaiser's: each event reaches them after
    // the C++ handler.

protected:
    void sizeChanged() override { resize(); }
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const forms::PropertyBag& bag) override;
    void UserControl_WriteProperties(forms::PropertyBag& bag) override;
    // The control's own surface: its events of the same names. Keys reach the list only.
    void UserControl_MouseDown(std::int16_t b, std::int16_t s, float x, float y) override;
    void UserControl_MouseMove(std::int16_t b, std::int16_t s, float x, float y) override;
    void UserControl_MouseUp(std::int16_t b, std::int16_t s, float x, float y) override;
    void UserControl_Click() override;
    void UserControl_DblClick() override;
    void UserControl_Hide() override;

private:
    void parseHideFields();
    bool hidden(const dao::Field& field) const;
    // The text a lookup found for the field, or its own value marked as not found.
    com::Variant lookup(dao::Database& db, const dao::Recordset& rs, const dao::Field& field,
                        const com::Variant& value);

    forms::Form& form_;
    forms::ListView* list_ = nullptr;
    std::shared_ptr<dao::Recordset> recordSet_;
    std::string lookupDatabase_, lookupSql_;
    std::string mapTable_ = "ListMappings", mapSourceTable_ = "TableName", mapSourceField_ = "FieldName",
                mapTargetTable_ = "CodeTable", mapTargetValue_ = "CodeField", mapTargetField_ = "CodeNum";
    std::string hideFields_;
    std::vector<std::string> hiddenNames_, hiddenTables_;  // from index 1; never empty once parsed
    std::int16_t searchMode_ = 0;
    bool autoColumnWidth_ = true;
    bool autoRedraw_ = false;
    std::int32_t whatsThisHelpId_ = 0;
    com::Ptr<com::IDispatch> mouseIcon_;
    std::int16_t mousePointer_ = 0;
};

}  // namespace recordpane
