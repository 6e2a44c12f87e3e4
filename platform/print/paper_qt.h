// The DMPAPER numbers against Qt's page sizes, for this library's own files.
#pragma once

#include <QPageLayout>
#include <QPageSize>

#include "platform/print/devmode.h"

namespace platform::print {

// The page size of a settings record: its standard paper, or its length and width for
// DMPAPER_USER (portrait: width across).
QPageSize pageSizeOf(const DEVMODE& settings);
QPageLayout::Orientation orientationOf(const DEVMODE& settings);

// The current settings of a listed printer with the named fields of `in` merged, when the
// printer takes each; nothing is stored.
std::optional<DEVMODE> settingsWith(std::string_view device, const DEVMODE& in);

}  // namespace platform::print
