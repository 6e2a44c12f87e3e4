// Registered data sources and path substitutions: the document connects the data sources
// that the installation's registration file marks for automatic connection, and loads the
// pairs of texts that the readers of demand-loaded data replace in the paths they read.
// The operations are members of clsCoreDoc (core/document/COREDOC.h), built in
// core/document/COREDOC_DSREG.cpp.
#pragma once

#include <string>
#include <vector>

#include "core/export.h"

// The [Connections] Registry value that names no registration file.
inline constexpr const char* NO_REGISTRATION_FILE = "N\\A";
// Longest piece of a registration file line read at once; a longer line comes in pieces,
// each taken as a line of its own.
inline constexpr int REGISTRATION_LINE_MAX = 1024;
// Longest substitution value taken.
inline constexpr std::size_t SUBSTITUTION_VALUE_MAX = 255;
// Room for the [Substitutions] key names, each with its zero byte, and a final zero byte:
// names that do not fit are not seen.
inline constexpr std::size_t SUBSTITUTION_NAMES_ROOM = 2048;

// The section names of a registration file in file order, up to the first empty one (a
// line "[]"), read with the file open for reading and shared with other readers and
// writers. A header needs no line end after it. False when the file cannot be opened.
ORBEL_API bool ReadRegistrationSections(const std::string& path, std::vector<std::string>* names);
