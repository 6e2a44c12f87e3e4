// The file import: the batch the import dialog or the demand-load set-up prepares, imported
// one file per scheduler tick, and the import of one file that the batch, the map control's
// file drop and the application object share. One batch at a time per process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace IMPORT_MODULE {

// The batch: the names still to import (NUL-separated, the next one first), the folder put
// in front of a name without one, and the data source the files go into ("Default" names
// the default one).
extern std::string ImportFileList;
extern std::string ImportFolder;
extern std::string ImpSource;
// Files in the batch (0: no batch), taken so far, imported, refused as already loaded,
// failed; ImportLoaded at the last intermediate save (-1 at a batch's start).
extern std::int16_t ImportTotal;
extern std::int16_t ImportDone;
extern std::int16_t ImportLoaded;
extern std::int16_t ImportAlreadyLoaded;
extern std::int16_t ImportFailed;
extern std::int16_t ImportSavedAt;
// The active view's scale when the batch started, rounded.
extern std::int32_t ImportScale;
// One file is being imported.
extern bool Importing;
// The current file's read-only argument, which the new area's record keeps.
extern bool ImportAreaReadOnly;
// The area the current import created: NoArea none, 0 refused.
inline constexpr std::int32_t NoArea = 2147483647;
extern std::int32_t LoadedArea;
// A finished import leaves the view where it is (the demand-load loader sets it).
extern bool SuppressImportPan;

// Prepares a batch from what the import dialog returns (one path, or the folder, a NUL and
// the names NUL-separated) and schedules its first step. Always true.
bool StartFileImport(std::string_view fileText, std::string_view datasourceName, bool readOnly, bool addText);
// Imports the batch's next file; the set-up flag runs it quietly, for the demand-load set-up.
void ImportFiles(bool setUp);
// Imports one file: 0 imported, -39 already loaded (its area was refused), -1 any other failure.
std::int32_t ImportFile(std::string_view path, bool readOnly, bool quiet);
// The closing summary of a batch.
void ReportImportSummary();
// The extension (any case) is one an import module registered, or a module takes "*.*".
bool IsModuleImportFormat(std::string_view extension);

// The rasters a CLIFF file referenced (the attribute database's table "Rasters", which the
// CLIFF import fills): each image found under its path or in [CLIFF] RasterDirectory gets its
// image list (ICF) beside it, imported into "Default Raster" on the row's layer. A row leaves
// the table only once its import answered 0 or -39; a missing image, a failed import or an
// error (told) keeps it for a later attempt. Without the table nothing happens. ImpSource is
// "Default" afterwards.
void ImportCliffRasters();
// The image list's text for an image at that path and place: five lines ending in CR LF.
std::string CliffRasterList(std::string_view imagePath, double x, double y, double width, double height);

}  // namespace IMPORT_MODULE
