/*
 * Builds and prints crosstabs. buildCrosstab sums a value column, or counts records when there is
 * none, by a row key and a column key. crosstabTexts turns those sums into a grid of strings with
 * optional totals. drawCrosstab paints such a grid as framed cells, with rows as high as
 * crosstabRowHeight gives in mm. That height is measured against a 600 dpi image, so it does not
 * depend on the screen a report is shown on.
 */
#include "report/Crosstab.h"

#include "db/DataSet.h"
#include "report/Layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace report {

// Returns an empty table unless both key columns are found and bound. A value column that is named
// must also be found, bound and not withheld.
CrosstabTable buildCrosstab(const db::DataSet& ds, int first, int last, const CrosstabSpec& spec) {
    CrosstabTable t;
    const db::Field* rowField = ds.findField(spec.rowField.trimmed());
    const db::Field* columnField = ds.findField(spec.columnField.trimmed());
    const db::Field* valueField =
        spec.valueField.trimmed().isEmpty() ? nullptr : ds.findField(spec.valueField.trimmed());
    if (!rowField || !columnField || !rowField->isBound() || !columnField->isBound() ||
        (!spec.valueField.trimmed().isEmpty() &&
         (!valueField || !valueField->isBound() || valueField->isWithheld())))
        return t;
    QHash<QString, int> rowIndex, columnIndex;
    // Keys are the formatted display texts, so two raw values that display alike fall into the
    // same row or column.
    auto key = [&](const db::Field* f, int row) {
        return db::Field::format(ds.valueAt(row, f->index()), f->kind(), f->displayFormat);
    };
    // The range is clamped to the data set. first greater than last, or an empty data set, gives a
    // table with no rows.
    first = std::max(0, first);
    last = std::min(last, ds.recordCount() - 1);
    for (int r = first; r <= last; ++r) {
        const QString rk = key(rowField, r), ck = key(columnField, r);
        auto ri = rowIndex.find(rk);
        if (ri == rowIndex.end()) {
            // A new row starts with a zero cell for every column seen so far.
            ri = rowIndex.insert(rk, int(t.rows.size()));
            t.rows << rk;
            t.cells.emplace_back(t.columns.size(), 0.0);
        }
        auto ci = columnIndex.find(ck);
        if (ci == columnIndex.end()) {
            ci = columnIndex.insert(ck, int(t.columns.size()));
            t.columns << ck;
            // A new column appends a zero to every existing row. This keeps cells rectangular with
            // exactly columns.size() entries per row.
            for (auto& cells : t.cells)
                cells.push_back(0.0);
        }
        // Without a value column each record counts as 1.
        const double v = valueField ? ds.valueAt(r, valueField->index()).toDouble() : 1.0;
        t.cells[size_t(*ri)][size_t(*ci)] += v;
    }
    t.rowTotals.assign(t.rows.size(), 0.0);
    t.columnTotals.assign(t.columns.size(), 0.0);
    for (size_t r = 0; r < t.cells.size(); ++r)
        for (size_t c = 0; c < t.cells[r].size(); ++c) {
            // Each cell is rounded to 10 decimals before it is added to the totals. Float noise
            // such as 0.1 + 0.2 then reads 0.3, and the totals agree with the cells as printed.
            const double v = db::roundTo(t.cells[r][c], 10);
            t.cells[r][c] = v;
            t.rowTotals[r] += v;
            t.columnTotals[c] += v;
            t.total += v;
        }
    return t;
}

QList<QStringList> crosstabTexts(const CrosstabTable& t, const QString& corner, const QString& format,
                                 bool totals) {
    // Numbers are rounded to 10 decimals again and formatted as Float with the caller's display
    // format.
    auto text = [&](double v) { return db::Field::format(db::roundTo(v, 10), db::FieldKind::Float, format); };
    const QString sum = QStringLiteral("合计");
    QList<QStringList> out;
    QStringList header{corner};
    header << t.columns;
    if (totals) header << sum;
    out << header;
    // Each row has its key first, then one cell per column, then its row total when totals are on.
    for (int r = 0; r < t.rows.size(); ++r) {
        QStringList row{t.rows[r]};
        for (double v : t.cells[size_t(r)])
            row << text(v);
        if (totals) row << text(t.rowTotals[size_t(r)]);
        out << row;
    }
    // The totals row ends with the grand total, under the row totals column.
    if (totals) {
        QStringList row{sum};
        for (double v : t.columnTotals)
            row << text(v);
        row << text(t.total);
        out << row;
    }
    return out;
}

double crosstabRowHeight(const QFont& font) {
    // The 1 x 1 image is built once, on first use, and reused. Its 600 dots per inch are set as
    // dots per metre, the unit QImage takes.
    static const QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(600 / 0.0254));
        i.setDotsPerMeterY(int(600 / 0.0254));
        return i;
    }();
    const QFontMetricsF fm(font, &device);
    // Pixels become mm at 600 / 25.4 ≈ 23.62 px per mm, so a 100 px line height gives about 4.23
    // mm, plus padding above and below.
    return fm.height() / (600 / 25.4) + 2 * kTextPaddingMm;
}

void drawCrosstab(QPainter& painter, const QRectF& rect, const QList<QStringList>& cells, const QFont& font,
                  const QColor& color, double lineWidthPx, double pxPerMm) {
    if (cells.isEmpty()) return;
    qsizetype columns = 0;
    for (const QStringList& row : cells)
        columns = std::max(columns, row.size());
    // Rows that are all empty leave no column to draw.
    if (columns == 0) return;
    painter.save();
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
    painter.setFont(font);
    QPen pen(color, std::max(0.5, lineWidthPx));
    const double rowHeight = crosstabRowHeight(font) * pxPerMm;
    // The first column holds the row keys and gets a little more room.
    const double firstWidth = rect.width() * 1.4 / (double(columns) + 0.4);
    // Guarding with 1 avoids dividing by zero when there is only the key column.
    const double width = (rect.width() - firstWidth) / std::max<double>(1, double(columns - 1));
    const double pad = kTextPaddingMm * pxPerMm;
    double y = rect.top();
    // Rows stop once their top reaches the bottom edge. A row that starts inside but reaches past
    // the edge is still drawn and cut by the clip.
    for (int r = 0; r < cells.size() && y < rect.bottom() - 0.5; ++r) {
        double x = rect.left();
        for (qsizetype c = 0; c < columns; ++c) {
            const double w = c == 0 ? firstWidth : width;
            const QRectF cell(x, y, w, rowHeight);
            painter.setPen(pen);
            painter.drawRect(cell);
            painter.setPen(color);
            // A row shorter than the widest one is padded with empty framed cells.
            const QString text = c < cells[r].size() ? cells[r][c] : QString();
            // The header row and the key column are centred; the sums are right-aligned.
            const bool header = r == 0 || c == 0;
            painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                             (header ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter, text);
            x += w;
        }
        y += rowHeight;
    }
    painter.restore();
}

} // namespace report
