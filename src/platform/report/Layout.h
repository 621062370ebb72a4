#pragma once

#include "report/Report.h"

#include <QFont>
#include <QHash>
#include <QVariant>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace report {

// One band printed at a place on a page: for the master-data band with its row
// of the main data set; aggregates in it run over rows first..last.
struct Placed {
    Band* band;
    int row;
    double y;      // mm from the top of the paper
    double height; // mm, after stretching
    int first;     // rows that aggregates of this band sum up
    int last;
};

struct PageRecord {
    std::vector<Placed> items;
    int firstRow = 0; // rows of the main data set printed on the page
    int lastRow = -1;
};

class Prepared {
public:
    std::vector<PageRecord> pages;
    int rowCount = 0;
};

// Where a memo's text and values come from while one band is printed.
struct Context {
    int row = -1;  // the main data set's row, -1 outside the master-data band
    int first = 0; // rows of aggregates
    int last = -1;
    int page = 0; // 1-based
    int pages = 0;
};

// Expands [references] in object texts against the report's data sets:
// [dataset.field], [field] of the main data set, [SUM(dataset.field)],
// [COUNT()], [PAGE], [PAGES], [LINE], [DATE], each optionally followed by
// ":format". "[[" stands for a literal "[".
class Evaluator {
public:
    explicit Evaluator(Report& r);

    // html: the values are escaped for an HTML text.
    QString expand(const QString& text, const QString& format, const Context& c, bool html = false);
    // The value when the text is exactly one reference (a number, date, bytes...).
    QVariant singleValue(const QString& text, const Context& c, bool* numeric = nullptr);
    // The same with what its printed text is made of: the kind of value and the
    // display format (the reference's own, else the memo's, else the field's).
    struct Value {
        QVariant raw;
        bool numeric = false;
        bool date = false;
        QString format;
    };
    Value typedValue(const QString& text, const QString& memoFormat, const Context& c);

    // The rows a data-bound object reads: of the main data set the context's rows
    // (those an aggregate there sums), of another data set all rows; none when the
    // data set is unknown or closed.
    struct Rows {
        db::DataSet* ds = nullptr;
        int first = 0;
        int last = -1;
    };
    Rows rows(const QString& dataSetName, const Context& c);

private:
    struct Ref {
        db::DataSet* ds = nullptr;
        db::Field* field = nullptr;
        bool main = false;
    };
    Ref resolve(const QString& name);
    QString evaluate(const QString& expr, const QString& format, const Context& c, Value* value);

    Report& report_;
    db::DataSet* main_ = nullptr;
    QHash<QString, Ref> refs_;
};

// Lays a report out into pages and draws them.
class Layout {
public:
    explicit Layout(Report& r) : report_(r), eval_(r) {}

    std::unique_ptr<Prepared> prepare();
    void render(const Prepared& p, int pageIndex, QPainter& painter, double pxPerMm);
    QStringList texts(const Prepared& p, int pageIndex);
    Evaluator& evaluator() { return eval_; }
    Context context(const Prepared& p, int pageIndex, const Placed& placed) const;

    // Where an object of a placed band lies, in mm from the paper's top left corner.
    QRectF objectRect(const Placed& placed, const Object& o) const;
    // Draws one object of a placed band into a rectangle of device pixels.
    void drawPlaced(Object& o, const QRectF& rectPx, QPainter& painter, double pxPerMm, const Context& c) {
        drawObject(o, rectPx, painter, pxPerMm, c);
    }

    static QFont font(const FontSpec& fs);
    // Draws an object as the designer shows it: texts as written, references and all.
    void drawDesign(Object& o, const QRectF& rect, QPainter& painter, double pxPerMm);

    // What a chart, crosstab or rich text shows in a context.
    struct ChartValues {
        std::vector<double> values;
        QStringList labels;
    };
    ChartValues chartValues(const Object& o, const Context& c);
    QList<QStringList> crosstabCells(const Object& o, const Context& c);
    QString richText(const Object& o, const Context& c);
    // The texts an object prints, for finding and the table exports; crosstabs give
    // one text a row, cells separated by tabs.
    QStringList objectTexts(Object& o, const Context& c);

private:
    double bandHeight(Band& b, const Context& c);
    // The last row of each row's group: rows in a run with the same condition value.
    std::vector<int> groupEnds(const QString& condition, int rows);
    double contentHeight(Object& o, const Context& c); // mm the object needs, padding included
    void drawObject(Object& o, const QRectF& rect, QPainter& painter, double pxPerMm, const Context& c);

    Report& report_;
    Evaluator eval_;
    bool design_ = false;
};

// Padding between a memo's frame and its text.
constexpr double kTextPaddingMm = 0.5;

} // namespace report
