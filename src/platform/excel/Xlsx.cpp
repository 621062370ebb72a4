/*
 * Writes a one-sheet spreadsheet through libxlsxwriter and turns the program's display formats
 * into the spreadsheet's notation for numbers and dates. Workbook holds the library's workbook and
 * sheet, keeps one format object per number format and boldness, and writes the file only in save,
 * which closes the library's workbook; without save, the destructor frees it unwritten.
 */
#include "excel/Xlsx.h"

#include <xlsxwriter.h>

namespace excel {

QString numberFormat(const QString& displayFormat) {
    QString f;
    for (const QChar ch : displayFormat)
        if (QStringLiteral("0#.,").contains(ch)) f += ch;
    return f;
}

QString dateFormat(const QString& displayFormat, const QDateTime& value) {
    if (displayFormat.trimmed().isEmpty())
        return value.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd")
                                           : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QString f = displayFormat;
    // Months and minutes are both "mm" in a spreadsheet: minutes follow the hours.
    if (f.contains(QLatin1String("MM")))
        return f.replace(QLatin1String("MM"), QLatin1String("mm"))
            .replace(QLatin1String("HH"), QLatin1String("hh"));
    return f.replace(QLatin1String("nn"), QLatin1String("mm"));
}

Workbook::Workbook(const QString& fileName, const QString& sheetName) {
    lxw_workbook_options options = {};
    // Turning constant_memory off keeps every cell in memory, which is what lets cells be written
    // in any order.
    options.constant_memory = LXW_FALSE;
    const QByteArray path = fileName.toUtf8();
    book_ = workbook_new_opt(path.constData(), &options);
    if (!book_) throw WriteError(QStringLiteral("无法创建Excel文件: %1").arg(fileName));
    sheet_ = workbook_add_worksheet(book_, sheetName.toUtf8().constData());
}

Workbook::~Workbook() {
    if (book_ && !saved_) {
        // Closing writes the file; an unsaved workbook must leave nothing behind,
        // so it is freed without being written.
        lxw_workbook_free(book_);
    }
}

lxw_format* Workbook::format(const QString& numberFormat, bool bold) {
    // The key joins the format and boldness, e.g. "0.00|b"; an empty key (general, not bold) uses
    // no format object, and each other key creates one format once and reuses it afterwards.
    const QString key = numberFormat + (bold ? QStringLiteral("|b") : QString());
    if (key.isEmpty()) return nullptr;
    if (auto it = formats_.constFind(key); it != formats_.constEnd()) return *it;
    lxw_format* f = workbook_add_format(book_);
    if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
    if (bold) format_set_bold(f);
    formats_.insert(key, f);
    return f;
}

void Workbook::writeText(int row, int col, const QString& text, bool bold) {
    worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                           format({}, bold));
}

void Workbook::mergeText(int row, int col, int lastRow, int lastCol, const QString& text, bool bold) {
    // A range of one cell is written as plain text rather than merged.
    if (row == lastRow && col == lastCol) {
        writeText(row, col, text, bold);
        return;
    }
    worksheet_merge_range(sheet_, lxw_row_t(row), lxw_col_t(col), lxw_row_t(lastRow), lxw_col_t(lastCol),
                          text.toUtf8().constData(), format({}, bold));
}

void Workbook::writeNumber(int row, int col, double value, const QString& numberFormat) {
    worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, format(numberFormat, false));
}

void Workbook::writeDateTime(int row, int col, const QDateTime& value, const QString& numberFormat) {
    // Seconds are whole; any milliseconds of the value are dropped.
    lxw_datetime dt = {value.date().year(), value.date().month(),  value.date().day(),
                       value.time().hour(), value.time().minute(), double(value.time().second())};
    worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(col), &dt, format(numberFormat, false));
}

void Workbook::setColumnWidth(int col, double characters) {
    worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), characters, nullptr);
}

void Workbook::save() {
    // workbook_close frees the library's workbook whatever its result, so saved_ is set and book_
    // cleared before checking it, keeping the destructor from freeing it again.
    saved_ = true;
    const lxw_error rc = workbook_close(book_);
    book_ = nullptr;
    if (rc != LXW_NO_ERROR)
        throw WriteError(QStringLiteral("写入Excel文件失败: %1").arg(QString::fromUtf8(lxw_strerror(rc))));
}

} // namespace excel
