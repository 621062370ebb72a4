#pragma once

#include "report/Report.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <vector>

class QPainter;

namespace report {

// The fill of the n-th bar, point or slice.
QColor chartColor(int n);

// Draws a bar, line or pie chart of the values into the rectangle (device pixels),
// with the title on top and the labels under the bars and points or beside the
// slices. Negative values of a pie count as nothing.
void drawChart(QPainter& painter, const QRectF& rect, ChartType type, const std::vector<double>& values,
               const QStringList& labels, const QString& title, const QFont& font, const QColor& textColor,
               double pxPerMm);

} // namespace report
