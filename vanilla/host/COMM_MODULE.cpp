/*
 * Keeps two separate records about the serial ports: owner and line settings as rows of the
 * configuration database, and which extension has a port open in an array that lasts only as long
 * as the process. Row operations open their own recordset, find the row, and close it again.
 * Choosing a port for a device starts from its stored row, tests whether that port can be opened
 * now, turns to the user's pick if not, and writes the outcome back through the owner routine. The
 * array takes no part in that test; it changes only through the notification call.
 */
#include "vanilla/host/COMM_MODULE.h"

#include <array>
#include <memory>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/serial/ports.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/frmCommPortSelect.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace COMM_MODULE {

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

constexpr const char* kTable = "CommPorts";
constexpr const char* kIndex = "CommPortIDX";
constexpr std::int16_t kExclamation = 48;

// The owner code of the extension that has each port open; not stored.
std::array<std::int32_t, LastPort> portsInUse{};

// Returns a reference so that the same range check serves reading and writing. COM1 maps to
// element 0 and COM9 to element 8; without the check, port 0 would index before the array.
std::int32_t& InUseEntry(std::int16_t port) {
    if (port < FirstPort || port > LastPort) vb::raise(vb::err::Subscript);
    return portsInUse[static_cast<std::size_t>(port - FirstPort)];
}

void Say(std::string_view text, std::initializer_list<Variant> args = {}) {
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(text, args), kExclamation);
}

std::unique_ptr<dao::Recordset> OpenPorts() {
    return DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB).open_recordset(kTable, dao::Database::Kind::Table);
}

// The index must be chosen before seek, which matches against the current index; true leaves the
// recordset on the port's row.
bool SeekPort(dao::Recordset& ports, std::int16_t port) {
    ports.set_index(kIndex);
    return ports.seek("=", Variant(port));
}

// A field never filled in holds no text or number, so callers test it here before CStr or CInt.
bool IsEmpty(const Variant& value) { return value.vt == com::VT_NULL || value.vt == com::VT_EMPTY; }

}  // namespace

void CreateCommPortTable() {
    try {
        dao::TableDef table(kTable);
        table.add_field("CommPort", dao::FieldType::Integer);
        table.add_field("Settings", dao::FieldType::Text, 50);
        table.add_field("Owner", dao::FieldType::Integer);
        // SeekPort relies on this index by name; without it no port's row could be looked up.
        table.add_index(dao::IndexDef::make(kIndex, "CommPort"));
        DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB).tables().append(table);
    } catch (const vb::VbError& e) {
        Say("Error (^1) creating Comm Port Table: ^2", {Variant(e.number()), Variant::from_utf8(e.description())});
    }
}

bool IsCommPortAvailable(std::int16_t port) { return platform::serial::canOpen(port); }

bool CommPortInUse(std::int16_t port) { return !IsCommPortAvailable(port); }

std::int32_t CommPortInUseByOrbelGIS(std::int16_t port) { return InUseEntry(port); }

void NotifyPortBeingUsed(std::int32_t owner, std::int16_t port, bool inUse) {
    // The range check raises here, before the broadcast, so listeners hear only of ports that have
    // an entry. The entry is written first, so a listener that asks back sees the new state.
    InUseEntry(port) = inUse ? owner : 0;
    TREVAST_MODULE::Broadcast("COMMPORTCHANGED:" + std::to_string(port));
}

std::int16_t GetCommPortCount() {
    std::int16_t count = 0;
    for (std::int16_t port = FirstPort; port <= LastPort; ++port)
        if (IsCommPortAvailable(port)) ++count;
    return count;
}

std::string GetCommPortSettings(std::int16_t port) {
    auto ports = OpenPorts();
    // Stays empty for a missing row, a Null field and a stored empty text alike, so the three
    // cases share the default at the end.
    std::string settings;
    if (SeekPort(*ports, port)) {
        const Variant value = (*ports)["Settings"].value();
        if (!IsEmpty(value)) settings = vb::CStr(value);
    }
    ports->close();
    return settings.empty() ? DefaultSettings : settings;
}

void SetCommPortSettings(std::int16_t port, std::string_view settings, std::optional<std::int16_t> owner) {
    // Runs before this function opens its own recordset, and creates the row if need be, so the
    // seek below then finds one to edit.
    if (owner) SetCommPortOwner(port, *owner);
    auto ports = OpenPorts();
    if (SeekPort(*ports, port)) {
        ports->edit();
        try {
            (*ports)["Settings"].set_value(Variant::from_utf8(settings));
            ports->update();
        } catch (...) {
            // A failed write would leave the edit pending on the recordset; it is dropped before
            // the error goes on to the caller.
            DBMGR_MODULE::DropPendingRow(*ports);
            throw;
        }
    }
    ports->close();
}

std::int16_t GetCommPortFor(std::int16_t owner) {
    auto ports = OpenPorts();
    std::int16_t found = 0;
    // Walks the rows because the table's index is on CommPort, not Owner. Rows without an owner
    // are skipped, so they don't count as OwnerNone here.
    for (; !ports->eof(); ports->move_next()) {
        const Variant value = (*ports)["Owner"].value();
        if (!IsEmpty(value) && vb::CInt(value) == owner) {
            found = vb::CInt((*ports)["CommPort"].value());
            break;
        }
    }
    ports->close();
    return found;
}

std::int16_t GetCommPortOwner(std::int16_t port) {
    auto ports = OpenPorts();
    std::int16_t owner = 0;
    if (SeekPort(*ports, port)) {
        const Variant value = (*ports)["Owner"].value();
        if (!IsEmpty(value)) owner = vb::CInt(value);
    }
    ports->close();
    return owner;
}

void SetCommPortOwner(std::int16_t port, std::int16_t owner) {
    // Each device kind owns one port at most; "None" may own any number.
    if (owner != OwnerNone) {
        const std::int16_t previous = GetCommPortFor(owner);
        // The nested call goes one level deep, as OwnerNone skips this block. If GPS (1) has COM3
        // and is given COM5, row 3 first gets owner 0, then row 5 gets owner 1.
        if (previous != 0) SetCommPortOwner(previous, OwnerNone);
    }
    auto ports = OpenPorts();
    const bool found = SeekPort(*ports, port);
    try {
        if (found) {
            ports->edit();
        } else {
            // Only a new row needs its CommPort key written; an edited row was found by that key.
            ports->add_new();
            (*ports)["CommPort"].set_value(Variant(port));
        }
        (*ports)["Owner"].set_value(Variant(owner));
        ports->update();
    } catch (...) {
        DBMGR_MODULE::DropPendingRow(*ports);
        throw;
    }
    ports->close();
}

std::string PortOwnerToString(std::int32_t owner) {
    switch (owner) {
        case OwnerGPS: return "GPS";
        case OwnerLaser: return "Laser";
        case OwnerStation: return "Station";
        default: return "None";
    }
}

std::int16_t SelectCommPort(std::int16_t owner) {
    const Variant ownerText = Variant::from_utf8(PortOwnerToString(owner));
    // Wrapped in a lambda so that the form instance is requested only on the paths where the user
    // has to choose.
    auto choose = [&] {
        frmCommPortSelect& form = platform::forms::ThisModule().instance<frmCommPortSelect>();
        return form.SelectCommPort(owner);
    };
    std::int16_t port = GetCommPortFor(owner);
    if (port != 0) {
        if (!IsCommPortAvailable(port)) {
            if (GetCommPortCount() > 0) {
                Say("The port selected for '^1' is not available (another device may be using it, or it may not be "
                    "physically connected to this PC). Please select another COM port for this device.",
                    {ownerText});
                port = choose();
            } else {
                Say("The port selected for '^1' is not available (another device may be using it, or it may not be "
                    "physically connected to this PC). OrbelGIS cannot detect any free COM ports.",
                    {ownerText});
            }
        }
    } else if (GetCommPortCount() > 0) {
        port = choose();
    } else {
        Say("OrbelGIS cannot detect any free COM ports to attach this device to.");
    }
    // When the user picks nothing, port is 0 and this is skipped, so a port the device already
    // owned keeps its row.
    if (port != 0) SetCommPortOwner(port, owner);
    return port;
}

}  // namespace COMM_MODULE
