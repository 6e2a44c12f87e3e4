// The serial ports as the extension host offers them: the CommPorts table of the document's
// configuration database and the count of ports free now.
#pragma once

#include <cstdint>

namespace COMM_MODULE {

// Makes CommPorts (CommPort Integer, Settings Text(50), Owner Integer, index CommPortIDX on
// CommPort) in the configuration database. The database's error (3010 when the table is
// there already, 3027 when read-only) reaches the caller.
void CreateCommPortTable();

// How many of COM1 to COM9 can be opened now.
std::int16_t GetCommPortCount();

}  // namespace COMM_MODULE
