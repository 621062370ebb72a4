/*
 * Renders bar, line and pie charts into a rectangle given in device pixels. drawChart is the entry
 * point. It saves the painter, clips, draws the optional title and moves the area below it, then
 * turns non-finite values into 0. It then hands the rest to drawPie or drawBarsOrLine. Both
 * helpers colour item i with chartColor(i), so bar, point, slice and legend entry i share one
 * palette colour. Millimetre sizes such as margins, pen widths and point radii become pixels
 * through pxPerMm.
 */
#include "report/Chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace report {

namespace {

// Eight fixed series colours. chartColor cycles through them by index modulo the array size.
const QColor kColors[] = {QColor(0x4f, 0x81, 0xbd), QColor(0xc0, 0x50, 0x4d), QColor(0x9b, 0xbb, 0x59),
                          QColor(0x80, 0x64, 0xa2), QColor(0x4b, 0xac, 0xc6), QColor(0xf7, 0x96, 0x46),
                          QColor(0x2c, 0x4d, 0x75), QColor(0x77, 0x2c, 0x2a)};

// Whole numbers print without decimals and all others with two: 3.0 gives "3" and 2.5 gives
// "2.50". The 1e-9 tolerance lets a sum with float noise, such as 2.9999999999, still print as
// "3".
QString number(double v) {
    return QString::number(v, 'f', std::fabs(v - std::round(v)) < 1e-9 ? 0 : 2);
}

// values must not be empty, because max_element and min_element are dereferenced unchecked;
// drawChart only calls this with a non-empty vector. Lays out a plot with one text line above it
// for value captions and an optional label row below. It draws a zero axis and a left axis, then,
// for each value, either a bar standing on the zero line or a point of a polyline.
void drawBarsOrLine(QPainter& p, const QRectF& area, ChartType type, const std::vector<double>& values,
                    const QStringList& labels, const QFontMetricsF& fm, const QColor& textColor,
                    double pxPerMm) {
    // The scale always includes zero, so bars rise from a visible baseline. Values 3 and 8 give
    // top 8 and bottom 0; values -2 and 5 give top 5 and bottom -2.
    const double top = std::max(0.0, *std::max_element(values.begin(), values.end()));
    const double bottom = std::min(0.0, *std::min_element(values.begin(), values.end()));
    // All-zero values would give span 0. Using 1 instead avoids a division by zero and puts
    // everything on the bottom line.
    const double span = top - bottom > 0 ? top - bottom : 1;
    const double labelHeight = labels.isEmpty() ? 0 : fm.height();
    // The plot keeps 1 mm free at each side, one text line at the top for value captions, and one
    // at the bottom when there are labels.
    const QRectF plot(area.left() + 1 * pxPerMm, area.top() + fm.height(), area.width() - 2 * pxPerMm,
                      area.height() - fm.height() - labelHeight);
    // An area too small for the text rows leaves nothing to draw.
    if (plot.height() <= 0 || plot.width() <= 0) return;
    // Pixel y of the value 0. With bottom -2, span 7 and a plot 70 px high, it lies 20 px above
    // the plot's bottom.
    const double zeroY = plot.bottom() - (0 - bottom) / span * plot.height();
    // Each value gets an equal horizontal slot. A bar fills the middle 70 percent of it and a
    // point sits at its centre.
    const double slot = plot.width() / double(values.size());
    auto yOf = [&](double v) { return plot.bottom() - (v - bottom) / span * plot.height(); };

    p.setPen(QPen(textColor, std::max(1.0, 0.2 * pxPerMm)));
    p.drawLine(QPointF(plot.left(), zeroY), QPointF(plot.right(), zeroY));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    QPolygonF points;
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = plot.left() + slot * double(i);
        const double y = yOf(values[i]);
        if (type == ChartType::Bar) {
            // Taking min and max of y and zeroY lets a negative bar hang down from the zero line
            // rather than form an inverted rectangle.
            const QRectF bar(QPointF(x + slot * 0.15, std::min(y, zeroY)),
                             QPointF(x + slot * 0.85, std::max(y, zeroY)));
            p.fillRect(bar, chartColor(int(i)));
        } else {
            points << QPointF(x + slot / 2, y);
        }
        p.setPen(textColor);
        // Values are written over their bars only where they fit beside each other.
        const QString value = number(values[i]);
        if (fm.horizontalAdvance(value) <= slot) {
            // The caption box is one line high and sits just above the higher end of the bar, or
            // above the zero line for a negative value.
            const QRectF valueBox(x, std::min(y, zeroY) - fm.height(), slot, fm.height());
            p.drawText(valueBox, Qt::AlignHCenter | Qt::AlignBottom, value);
        }
        // Values without a label leave their slot unlabelled, and labels beyond the value count
        // are ignored. Long labels are cut to the slot width with an ellipsis.
        if (i < size_t(labels.size()))
            p.drawText(QRectF(x, plot.bottom(), slot, labelHeight), Qt::AlignHCenter | Qt::AlignTop,
                       fm.elidedText(labels[int(i)], Qt::ElideRight, slot));
    }
    // The polyline is drawn after the loop, so it lies over the axes. Every point then gets a
    // filled dot 0.8 mm in radius, all in the first palette colour.
    if (type == ChartType::Line && !points.isEmpty()) {
        p.setPen(QPen(chartColor(0), std::max(1.0, 0.5 * pxPerMm)));
        p.drawPolyline(points);
        p.setBrush(chartColor(0));
        for (const QPointF& pt : points)
            p.drawEllipse(pt, 0.8 * pxPerMm, 0.8 * pxPerMm);
    }
}

// Each slice is its value's share of the sum of the positive values. If nothing is positive,
// neither pie nor legend is drawn.
void drawPie(QPainter& p, const QRectF& area, const std::vector<double>& values, const QStringList& labels,
             const QFontMetricsF& fm, const QColor& textColor) {
    double total = 0;
    for (double v : values)
        total += std::max(0.0, v);
    if (total <= 0) return;
    // The pie on the left, a legend of the slices on the right when there is room.
    const bool legend = area.width() > area.height() * 1.6;
    // With a legend the pie takes at most 55 percent of the width. An area of 160 x 60 gives a
    // legend (160 > 96) and side min(60, 88) = 60.
    const double side = std::min(area.height(), legend ? area.width() * 0.55 : area.width());
    const QRectF pie(area.left() + (legend ? 0 : (area.width() - side) / 2),
                     area.top() + (area.height() - side) / 2, side, side);
    // Qt measures angles in sixteenths of a degree, and a negative span runs clockwise.
    int start = 90 * 16; // from twelve o'clock, clockwise
    for (size_t i = 0; i < values.size(); ++i) {
        // A value of 25 out of a total of 100 gives -1440, a quarter turn. Negative values give an
        // empty slice but keep their colour index.
        const int span = -int(std::lround(std::max(0.0, values[i]) / total * 360 * 16));
        p.setPen(Qt::NoPen);
        p.setBrush(chartColor(int(i)));
        p.drawPie(pie, start, span);
        start += span;
    }
    if (!legend) return;
    double y = area.top();
    const double box = fm.height() * 0.7;
    p.setPen(textColor);
    // Legend rows stop as soon as the next one would pass the bottom of the area. The 0.5 px
    // allows for rounding.
    for (size_t i = 0; i < values.size() && y + fm.height() <= area.bottom() + 0.5; ++i) {
        // Entries start one line height to the right of the pie.
        const double x = pie.right() + fm.height();
        p.fillRect(QRectF(x, y + (fm.height() - box) / 2, box, box), chartColor(int(i)));
        const QString name = i < size_t(labels.size()) ? labels[int(i)] : QString();
        // A value of 25 out of a total of 80 reads "31.3%".
        const QString share =
            QString::number(std::max(0.0, values[i]) / total * 100, 'f', 1) + QLatin1Char('%');
        p.drawText(
            QRectF(x + box * 1.5, y, area.right() - x - box * 1.5, fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(name + QLatin1Char(' ') + share, Qt::ElideRight, area.right() - x - box * 1.5));
        y += fm.height();
    }
}

} // namespace

// n = 9 gives the second colour. A negative n is converted to a large unsigned value before the
// modulo, so it still picks a valid entry.
QColor chartColor(int n) {
    return kColors[size_t(n) % std::size(kColors)];
}

void drawChart(QPainter& painter, const QRectF& rect, ChartType type, const std::vector<double>& values,
               const QStringList& labels, const QString& title, const QFont& font, const QColor& textColor,
               double pxPerMm) {
    // save and restore bracket every font, pen, brush and clip change, including the brush left
    // set by the line and pie helpers, so the caller's painter state returns unchanged.
    painter.save();
    // The clip is 1 px wider on each side, so strokes on the rectangle's edge are not cut in half.
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
    painter.setFont(font);
    // The metrics are taken for the painter's device, so text heights are in the same pixels as
    // rect.
    const QFontMetricsF fm(font, painter.device());
    // 1 mm inner margin on every side.
    QRectF area = rect.adjusted(pxPerMm, pxPerMm, -pxPerMm, -pxPerMm);
    if (!title.isEmpty()) {
        painter.setPen(textColor);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), fm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, title);
        area.setTop(area.top() + fm.height());
    }
    std::vector<double> shown;
    // NaN or infinite values would spoil the min/max scale and the pie total, so they are drawn as
    // 0.
    for (double v : values)
        shown.push_back(std::isfinite(v) ? v : 0);
    if (!shown.empty() && area.height() > 0) {
        if (type == ChartType::Pie)
            drawPie(painter, area, shown, labels, fm, textColor);
        else
            drawBarsOrLine(painter, area, type, shown, labels, fm, textColor, pxPerMm);
    }
    painter.restore();
}

} // namespace report
