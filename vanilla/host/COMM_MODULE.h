// The serial ports as the extension host offers them to the instrument extensions: the
// CommPorts table of the configuration database (which device kind owns which port, with
// which line settings), the process's table of ports an extension has open, and the choice
// of a port for a device kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace COMM_MODULE {

// The device kinds that own ports; any other code reads as OwnerNone.
inline constexpr std::int16_t OwnerNone = 0;
inline constexpr std::int16_t OwnerGPS = 1;
inline constexpr std::int16_t OwnerLaser = 2;
inline constexpr std::int16_t OwnerStation = 3;

// Ports scanned: COM1 to COM9.
inline constexpr std::int16_t FirstPort = 1;
inline constexpr std::int16_t LastPort = 9;

// The line settings of a port without a row, or with none stored.
inline constexpr const char* DefaultSettings = "9600,N,8,1";

// Makes CommPorts (CommPort Integer, Settings Text(50), Owner Integer, index CommPortIDX on
// CommPort) in the configuration database. Any error (the table there already, a read-only
// or missing database) stops it with "Error (^1) creating Comm Port Table: ^2" and goes no
// further; nothing reaches the caller.
void CreateCommPortTable();

// Whether COM `port` can be opened for reading and writing now (platform::serial::canOpen:
// not held by another descriptor's flock nor named by a live lock file). Nothing is held
// after the look.
bool IsCommPortAvailable(std::int16_t port);
bool CommPortInUse(std::int16_t port);

// The owner code of the extension that has COM `port` open, 0 when none. A port outside
// 1..9 raises 9 (subscript out of range).
std::int32_t CommPortInUseByOrbelGIS(std::int16_t port);
// The port's entry becomes `owner` (inUse) or 0, then "COMMPORTCHANGED:<port>" goes to the
// program's windows and extensions on the Signal channel. A port outside 1..9 raises 9 and
// changes nothing.
void NotifyPortBeingUsed(std::int32_t owner, std::int16_t port, bool inUse);

// How many of COM1 to COM9 can be opened now.
std::int16_t GetCommPortCount();

// The table operations raise the database's error when CommPorts is missing.
// The port's stored settings; DefaultSettings without a row or with none stored.
std::string GetCommPortSettings(std::int16_t port);
// With an owner, the port first goes to it (SetCommPortOwner); then the settings go into the
// port's row. A port without a row stores nothing.
void SetCommPortSettings(std::int16_t port, std::string_view settings, std::optional<std::int16_t> owner = {});
// The port of the first row (in stored order) that the owner has; 0 when none.
std::int16_t GetCommPortFor(std::int16_t owner);
// The port's owner; 0 without a row or with none stored.
std::int16_t GetCommPortOwner(std::int16_t port);
// The port goes to the owner. An owner other than OwnerNone keeps one port: the one it had
// is released (owner 0) first. A port without a row gets one (its settings left empty).
void SetCommPortOwner(std::int16_t port, std::int16_t owner);
// "None", "GPS", "Laser", "Station"; "None" for any other code.
std::string PortOwnerToString(std::int32_t owner);

// The port the owner is to use: its own while that is available; else, when some port is
// free, the one the user picks in "Select Comm Port" (0 when none is picked); else its own
// after a message, or 0 when it had none. A port other than 0 is recorded as the owner's.
std::int16_t SelectCommPort(std::int16_t owner);

}  // namespace COMM_MODULE
