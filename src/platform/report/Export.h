#pragma once

#include "report/Report.h"

#include <QDateTime>
#include <map>
#include <vector>

namespace report {

// A printed text as the table exports (Excel, CSV) write it: a number or a date
// keeps its value and the display format it was printed with, for a spreadsheet.
struct Cell {
    QString text;
    bool numeric = false;
    double number = 0;
    bool date = false;
    QDateTime dateTime;
    QString format;
};
using TableRow = std::map<int, Cell>; // column -> cell

// The prepared report's texts as a table: each distinct left edge of a text object
// a column, each line of objects within a printed band a row (a crosstab gives a
// row for each of its rows). Page and column headers are taken from the first page
// only and page footers not at all, so that the rows are the data once.
std::vector<TableRow> exportTable(Report& r);

// The name of page n (0-based) of a picture export: page 0 the name itself,
// later pages "_2", "_3", ... before the extension.
QString pageFileName(const QString& fileName, int page);

} // namespace report
