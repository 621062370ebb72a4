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

// The spreadsheet's notation of a number display format ("0.00", "#,##0.0000").
QString numberFormat(const QString& displayFormat) {
    QString f;
    for (const QChar ch : displayFormat)
        if (QStringLiteral("0#.,").contains(ch)) f += ch;
    return f;
}

QString dateFormat(const QDateTime& dt) {
    return dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:mm:ss");
}

} // namespace

void exportToXlsx(const DBGrid& grid, const QString& fileName) {
    const db::DataSetModel* model = grid.model();
    const db::DataSet* ds = grid.dataSet();
    const QList<int> columns = grid.visibleColumns();
    const QList<db::GridColumn> config = grid.columns();

    // A temporary name in the target folder: the move over the target is then a rename.
    const QFileInfo target(fileName);
    QString tempName;
    {
        QTemporaryFile probe(target.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.xlsx")));
        if (!probe.open())
            throw excel::WriteError(QStringLiteral("无法写入文件 %1: %2").arg(fileName, probe.errorString()));
        tempName = probe.fileName();
    }

    try {
        excel::Workbook book(tempName);
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            book.writeText(0, i, model->headerData(c, Qt::Horizontal).toString(), true);
            book.setColumnWidth(i, qMax(8.0, grid.view()->columnWidth(c) / 7.0));
        }
        const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const db::Field* f = model->fieldAt(c);
            if (!f) continue;
            const db::GridColumn& col = config[c];
            const QString format =
                numberFormat(col.displayFormat.isEmpty() ? f->displayFormat : col.displayFormat);
            const int fi = f->index();
            for (int r = 0; r < rows; ++r) {
                const QVariant v = ds->valueAt(r, fi);
                if (v.isNull() || !v.isValid()) continue;
                switch (f->kind()) {
                case db::FieldKind::Integer:
                case db::FieldKind::Float:
                case db::FieldKind::Decimal:
                    book.writeNumber(r + 1, i, v.toDouble(), format);
                    break;
                case db::FieldKind::DateTime: {
                    const QString shown = model->displayText(r, c);
                    const QDateTime dt = QDateTime::fromString(
                        db::Field::format(v, f->kind(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    if (dt.isValid())
                        book.writeDateTime(r + 1, i, dt, dateFormat(dt));
                    else
                        book.writeText(r + 1, i, shown);
                    break;
                }
                case db::FieldKind::Boolean:
                    book.writeText(r + 1, i,
                                   v.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否"));
                    break;
                default:
                    // Computed columns carry no declared type: numbers stay numbers.
                    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                        v.typeId() == QMetaType::Int)
                        book.writeNumber(r + 1, i, v.toDouble(), format);
                    else
                        book.writeText(r + 1, i, model->displayText(r, c));
                    break;
                }
            }
        }
        book.save();
    } catch (...) {
        QFile::remove(tempName);
        throw;
    }
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(fileName).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tempName);
        throw excel::WriteError(QStringLiteral("无法写入文件 %1: %2").arg(fileName, reason));
    }
}

} // namespace grid
