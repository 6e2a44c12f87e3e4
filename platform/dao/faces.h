// Automation faces of databases and recordsets, so that one can travel as VT_DISPATCH (to the
// map engine, to a late-bound caller) and come back as the very object it wraps.
//
// The members are the engine's own names (`MoveNext`, `Fields`, `OpenRecordset`, ...), so a
// late-bound call and the native one reach the same code. A face holds its object: the
// recordset or database lives while a face on it does, and what the face shows (position,
// index, open state) is the object's own, never a copy. A failure comes back as
// 0x800A0000 + the engine's error number with the error information set (number, source
// such as "DAO.Recordset", text). Once the object is closed, through the face or natively,
// every member but Close answers 91 ("Object variable or With block variable not set").
#pragma once

#include <memory>
#include <span>

#include "platform/com/automation.h"
#include "platform/com/errorinfo.h"
#include "platform/com/object.h"
#include "platform/dao/dao.h"
#include "platform/dao/export.h"

namespace platform::dao {

// Asked of a face, these answer the native object behind it (a Recordset* or a Database*),
// uncounted: it lives as long as the face does.
inline constexpr com::IID IID_DaoRecordset{0x00000030, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
inline constexpr com::IID IID_DaoDatabase{0xB61A3BED, 0x8D77, 0x4D0F, {0xBD, 0x37, 0x67, 0x43, 0xA7, 0x1F, 0x80, 0xC4}};

// A recordset's face. Members: Name, RecordCount, EOF, BOF, Index (get and put), Seek
// (comparison and one to 13 keys), NoMatch, MoveFirst, MoveNext, MovePrevious, MoveLast,
// AddNew, Edit, Update, Close and Fields (Count, Item by place or name; each field Name,
// Type, Size, Value).
class PLATFORM_DAO_API RecordsetObject final
    : public com::ObjectBase<RecordsetObject, com::DispatchImpl<RecordsetObject>,
                             com::SupportErrorInfoImpl<RecordsetObject>> {
public:
    // The face takes the recordset (null gives an empty pointer).
    static com::Ptr<com::IDispatch> make(std::unique_ptr<Recordset> recordset);
    // The face shares a recordset its owner keeps open: both see one position, index and
    // open state, and closing it through the face closes it for the owner too.
    static com::Ptr<com::IDispatch> make(std::shared_ptr<Recordset> recordset);

    explicit RecordsetObject(std::shared_ptr<Recordset> recordset);
    ~RecordsetObject() override;

    Recordset& recordset() const { return *recordset_; }

    static com::InterfaceMap interface_map();
    static const com::MemberTable& member_table();
    static std::span<const com::IID* const> error_info_iids();

private:
    std::shared_ptr<Recordset> recordset_;
};

// A database's face. Members: Name, OpenRecordset (name or SELECT, optional type and
// options; answers a recordset's face), Execute (statement, optional options, which change
// nothing: a failing statement never leaves part of its work) and Close.
class PLATFORM_DAO_API DatabaseObject final
    : public com::ObjectBase<DatabaseObject, com::DispatchImpl<DatabaseObject>,
                             com::SupportErrorInfoImpl<DatabaseObject>> {
public:
    // The face shares the handle (null gives an empty pointer).
    static com::Ptr<com::IDispatch> make(std::shared_ptr<Database> database);

    explicit DatabaseObject(std::shared_ptr<Database> database);
    ~DatabaseObject() override;

    const std::shared_ptr<Database>& database() const { return database_; }

    static com::InterfaceMap interface_map();
    static const com::MemberTable& member_table();
    static std::span<const com::IID* const> error_info_iids();

private:
    std::shared_ptr<Database> database_;
};

// The native object behind a face of this layer; null for anything else (null, an object of
// another kind, a foreign object whatever it answers). Valid while the face lives.
PLATFORM_DAO_API Recordset* recordsetBehind(com::IDispatch* face);
PLATFORM_DAO_API Database* databaseBehind(com::IDispatch* face);

}  // namespace platform::dao
