#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace excel {

// A one-sheet .xlsx workbook. Cells are written in any order; the file is written
// by save(), which throws WriteError with the reason when it cannot be.
class Workbook {
public:
    explicit Workbook(const QString& fileName, const QString& sheetName = QStringLiteral("Sheet1"));
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void writeText(int row, int col, const QString& text, bool bold = false);
    // One text over the cells from (row, col) to (lastRow, lastCol), merged.
    void mergeText(int row, int col, int lastRow, int lastCol, const QString& text, bool bold = false);
    // numberFormat in the spreadsheet's notation, e.g. "0.00"; empty = general.
    void writeNumber(int row, int col, double value, const QString& numberFormat = {});
    void writeDateTime(int row, int col, const QDateTime& value,
                       const QString& numberFormat = QStringLiteral("yyyy-mm-dd"));
    void setColumnWidth(int col, double characters);
    void save();

private:
    lxw_format* format(const QString& numberFormat, bool bold);
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QHash<QString, lxw_format*> formats_;
    bool saved_ = false;
};

// The spreadsheet's notation of a display format for numbers ("0.00", "#,##0.0000");
// empty for general.
QString numberFormat(const QString& displayFormat);
// The spreadsheet's notation of a display format for dates ("yyyy-MM-dd HH:mm" or
// "yyyy-mm-dd hh:nn"); without one, the date alone or with its time when it has one.
QString dateFormat(const QString& displayFormat, const QDateTime& value);

class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace excel
