#pragma once

#include "report/Report.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <vector>

class QPainter;

namespace report {

// The sums of a crosstab: rows and columns in the order their keys first appear.
struct CrosstabTable {
    QStringList rows;
    QStringList columns;
    std::vector<std::vector<double>> cells; // [row][column]
    std::vector<double> rowTotals;
    std::vector<double> columnTotals;
    double total = 0;
};

// Sums (or counts, without a value column) rows first..last of the data set. Keys
// are the columns' texts as the data set shows them; unknown columns give an empty
// table.
CrosstabTable buildCrosstab(const db::DataSet& ds, int first, int last, const CrosstabSpec& spec);

// The table as printed: a header row (the corner caption, the column keys, "合计"),
// a row for each row key, and the totals row; numbers in the display format.
QList<QStringList> crosstabTexts(const CrosstabTable& t, const QString& corner, const QString& format,
                                 bool totals);

// Height of one crosstab row in mm for a font.
double crosstabRowHeight(const QFont& font);

// Draws the cells into the rectangle (device pixels), rows of crosstabRowHeight
// from the top; rows below the rectangle are not drawn.
void drawCrosstab(QPainter& painter, const QRectF& rect, const QList<QStringList>& cells, const QFont& font,
                  const QColor& color, double lineWidthPx, double pxPerMm);

} // namespace report
