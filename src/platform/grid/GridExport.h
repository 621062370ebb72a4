#pragma once

#include <QString>

namespace grid {

class DBGrid;

// Writes every row of the grid's data set (not only those on screen) with the grid's
// shown columns, their captions as the header row, to an .xlsx file: numbers as
// numbers, dates as dates. The file is written beside the target and moved over it
// only when complete, so a failure leaves an existing file as it was. Throws
// excel::WriteError.
void exportToXlsx(const DBGrid& grid, const QString& fileName);

} // namespace grid
