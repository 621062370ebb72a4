/*
 * Writes a grid to an .xlsx workbook through a temporary file beside the target. exportToXlsx
 * takes the grid's shown columns in their order and reserves the temporary name. writeTitles then
 * fills the title rows, and writeColumn fills each sheet column below them. The workbook is saved
 * and renamed over the target. Titles take one row, or two when the grid has bands, and data start
 * right under them. Any failure removes the temporary file, and a failed rename throws WriteError
 * with the system's reason.
 */
#include "grid/GridExport.h"

#include "excel/Xlsx.h"
#include "grid/DBGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace grid {

namespace {

// A temporary name in the target folder: the move over the target is then a rename.
QString tempFileBeside(const QString& fileName) {
    const QFileInfo target(fileName);
    // Opening the probe creates a file, so a folder that cannot be written fails here, before any
    // workbook is built.
    QTemporaryFile probe(target.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.xlsx")));
    if (!probe.open())
        throw excel::WriteError(QStringLiteral("无法写入文件 %1: %2").arg(fileName, probe.errorString()));
    return probe.fileName();
}

// With bands the titles take two rows: a band over its columns' captions, a column
// outside any band with its caption over both.
void writeTitles(excel::Workbook& book, const DBGrid& grid, const QList<int>& columns) {
    const db::DataSetModel* model = grid.model();
    const QList<db::GridColumn> config = grid.columns();
    const bool banded = grid.hasBands();
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        const QString band = config[c].band;
        if (!banded) {
            book.writeText(0, i, caption, true);
        } else if (band.isEmpty()) {
            book.mergeText(0, i, 1, i, caption, true);
        } else {
            book.writeText(1, i, caption, true);
            // A band's caption is merged once, at the first list entry of a run with that band.
            // Example: bands A, A, B, A give band merges over sheet columns 0–1, 2 and 3.
            if (i == 0 || config[columns[i - 1]].band != band) {
                int last = i;
                while (last + 1 < columns.size() && config[columns[last + 1]].band == band)
                    ++last;
                book.mergeText(0, i, 0, last, band, true);
            }
        }
        // Sheet widths follow the screen width divided by 7, never under 8: 140 px gives 20, and
        // 35 px gives 8.
        book.setColumnWidth(i, qMax(8.0, grid.view()->columnWidth(c) / 7.0));
    }
}

// The values of one grid column c into sheet column i, from row top on.
void writeColumn(excel::Workbook& book, const DBGrid& grid, int c, int i, int top) {
    const db::DataSetModel* model = grid.model();
    const db::DataSet* ds = grid.dataSet();
    // Without an active data set there are no rows, so only the titles are written.
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    const db::GridColumn col = grid.columns()[c];
    if (model->isConcealed(c)) return;
    // Row sums come from the model, not from a field, and use only the column's own display
    // format.
    if (model->isRowSum(c)) {
        for (int r = 0; r < rows; ++r) {
            const QVariant v = model->valueAt(r, c);
            if (v.isValid() && !v.isNull())
                book.writeNumber(top + r, i, v.toDouble(), excel::numberFormat(col.displayFormat));
        }
        return;
    }
    const db::Field* f = model->fieldAt(c);
    if (!f) return;
    const QString shownFormat = col.displayFormat.isEmpty() ? f->displayFormat : col.displayFormat;
    const QString format = excel::numberFormat(shownFormat);
    const int fi = f->index();
    for (int r = 0; r < rows; ++r) {
        const QVariant v = ds->valueAt(r, fi);
        if (v.isNull() || !v.isValid()) continue;
        switch (f->kind()) {
        case db::FieldKind::Integer:
        case db::FieldKind::Float:
        case db::FieldKind::Decimal:
            book.writeNumber(top + r, i, v.toDouble(), format);
            break;
        case db::FieldKind::DateTime: {
            const QString shown = model->displayText(r, c);
            // The value is turned into fixed-pattern text and parsed back. Only values that
            // survive this round trip become date cells; the rest are written as the grid shows
            // them.
            const QDateTime dt =
                QDateTime::fromString(db::Field::format(v, f->kind(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid())
                book.writeDateTime(top + r, i, dt, excel::dateFormat(shownFormat, dt));
            else
                book.writeText(top + r, i, shown);
            break;
        }
        case db::FieldKind::Boolean:
            // Booleans become text, and any nonzero value counts as true.
            book.writeText(top + r, i, v.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否"));
            break;
        default:
            // Computed columns carry no declared type: numbers stay numbers.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                v.typeId() == QMetaType::Int)
                book.writeNumber(top + r, i, v.toDouble(), format);
            else
                book.writeText(top + r, i, model->displayText(r, c));
            break;
        }
    }
}

} // namespace

void exportToXlsx(const DBGrid& grid, const QString& fileName) {
    const QList<int> columns = grid.visibleColumns();
    const QString tempName = tempFileBeside(fileName);
    try {
        excel::Workbook book(tempName);
        writeTitles(book, grid, columns);
        // Matches the rows writeTitles used: 1 without bands, 2 with them.
        const int top = grid.hasBands() ? 2 : 1;
        for (int i = 0; i < columns.size(); ++i)
            writeColumn(book, grid, columns[i], i, top);
        book.save();
    } catch (...) {
        QFile::remove(tempName);
        throw;
    }
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(fileName).constData()) != 0) {
        // errno is read right after the failed rename, before removing the file can change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tempName);
        throw excel::WriteError(QStringLiteral("无法写入文件 %1: %2").arg(fileName, reason));
    }
}

} // namespace grid
