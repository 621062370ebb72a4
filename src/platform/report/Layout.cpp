/*
 * Lays out a report's bands onto pages from the main data set, then paints each page's objects or
 * pulls out their text. Evaluator resolves bracketed references such as [field], [PAGE] or
 * [SUM(x)] against the report's data sets and caches each resolved name. Layout uses it both to
 * measure band heights and to draw. prepare() walks the main rows, placing title, headers, group
 * bands, master rows and summary, and starts a new page when a band would cross into the page
 * footer. render() and texts() replay one page of that result, building a Context for each placed
 * band so that page headers and footers see only that page's rows; they need a Prepared made by
 * prepare() for the same report.
 */
#include "report/Layout.h"

#include "clock/Clock.h"
#include "db/DataSet.h"
#include "image/Jpeg.h"
#include "report/Barcode.h"
#include "report/Chart.h"
#include "report/ChineseMoney.h"
#include "report/Crosstab.h"
#include "report/RichText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace report {

namespace {

// Integer, Float and Decimal count as numeric; Unknown kinds are judged separately in evaluate()
// by the type of the stored variant.
bool isNumericKind(db::FieldKind k) {
    return k == db::FieldKind::Integer || k == db::FieldKind::Float || k == db::FieldKind::Decimal;
}

// Splits "expr:format" at the first colon outside parentheses.
void splitFormat(const QString& ref, QString& expr, QString& format) {
    // depth counts open parentheses so that a colon inside a call stays with the expression:
    // "SUM(x):0.00" gives expr "SUM(x)" and format "0.00". With no colon at depth 0, the trimmed
    // text is the expression and the format is empty.
    int depth = 0;
    for (int i = 0; i < ref.size(); ++i) {
        const QChar c = ref[i];
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (c == QLatin1Char(':') && depth == 0) {
            expr = ref.left(i).trimmed();
            format = ref.mid(i + 1).trimmed();
            return;
        }
    }
    expr = ref.trimmed();
    format.clear();
}

// Pieces of a text: literal runs and [references], in order.
struct Piece {
    // True when text is the body of a [reference] without its brackets; false for a literal run.
    bool ref;
    QString text;
};

// Scans once. "[[" adds a single literal "[", and a "[" with no later "]" makes the rest of the
// text literal. For example "Total [SUM(x)] of [[n]" gives literal "Total ", reference "SUM(x)",
// and literal " of [n]".
std::vector<Piece> split(const QString& text) {
    std::vector<Piece> out;
    QString literal;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // A reference ends at the first "]" after it, so a reference body can never contain "]".
        const int end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0) {
            literal += text.mid(i);
            break;
        }
        // The pending literal is flushed before the reference so that pieces keep their order in
        // the text.
        if (!literal.isEmpty()) out.push_back({false, literal});
        literal.clear();
        out.push_back({true, text.mid(i + 1, end - i - 1)});
        i = end;
    }
    if (!literal.isEmpty()) out.push_back({false, literal});
    return out;
}

// One shared 1x1 image set to 600 dots per inch, expressed as dots per metre. Text is measured
// against it, so band heights do not depend on the screen. The static is built once, on the first
// call.
const QImage& measureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(600 / 0.0254));
        i.setDotsPerMeterY(int(600 / 0.0254));
        return i;
    }();
    return img;
}

// Any alignment other than Left or Center becomes right, and any other than Top or Middle becomes
// bottom. Measuring and painting both use these flags, so both break lines the same way.
int alignFlags(const Object& o) {
    int f = o.align == HAlign::Left     ? Qt::AlignLeft
            : o.align == HAlign::Center ? Qt::AlignHCenter
                                        : Qt::AlignRight;
    f |= o.valign == VAlign::Top      ? Qt::AlignTop
         : o.valign == VAlign::Middle ? Qt::AlignVCenter
                                      : Qt::AlignBottom;
    if (o.wordWrap) f |= Qt::TextWordWrap;
    return f;
}

// Empty text, "false" in any case, or the listed negative word give false. A number is true only
// when nonzero, so "0" and "0.0" are false and "2" is true. Any other text, such as "yes", is
// true.
bool isTrue(const QString& v) {
    const QString t = v.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("false") || t == QStringLiteral("否")) return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d != 0 : true;
}

// Uses the typed value when it is valid, non-null and neither a string nor bytes. Otherwise it
// parses the shown text with commas removed, so "1,234.50" gives 1234.5. ok reports whether either
// conversion succeeded.
double toNumber(const QVariant& v, const QString& text, bool* ok) {
    if (v.isValid() && !v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return v.toDouble(ok);
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return t.toDouble(ok);
}

} // namespace

// --- Evaluator ------------------------------------------------------------------

Evaluator::Evaluator(Report& r) : report_(r), main_(r.dataSet(r.mainDataSetName())) {}

// Results are cached under the exact name text, including lookups that found no field. This file
// never clears refs_, so later calls with the same name get the first answer.
Evaluator::Ref Evaluator::resolve(const QString& name) {
    const auto it = refs_.constFind(name);
    if (it != refs_.constEnd()) return *it;
    Ref ref;
    QString fieldName = name;
    const int dot = name.indexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading dot from being read as a data set prefix. For example "orders.total"
    // reads field "total" of data set "orders" when that data set exists.
    if (dot > 0) {
        if (db::DataSet* ds = report_.dataSet(name.left(dot))) {
            ref.ds = ds;
            fieldName = name.mid(dot + 1);
        }
    }
    // A name whose first part is no data set ("tSellOut.fID") is a field of the
    // main data set, dots and all.
    if (!ref.ds) ref.ds = main_;
    // Only references into the main data set follow the Context's rows. Fields of other data sets
    // are read at that data set's current record.
    ref.main = ref.ds && ref.ds == main_;
    // field stays null when the data set is inactive or the field is missing or unbound; callers
    // then produce empty text.
    if (ref.ds && ref.ds->isActive()) {
        db::Field* f = ref.ds->findField(fieldName.trimmed());
        if (f && f->isBound()) ref.field = f;
    }
    refs_.insert(name, ref);
    return ref;
}

// Checks the cases in order: the special names PAGE, PAGES, LINE and DATE, compared
// case-insensitively; then SUM and COUNT; then a plain field. A format written after the colon
// overrides memoFormat. When value is given it receives the raw value, numeric and date flags, and
// the chosen format.
QString Evaluator::evaluate(const QString& body, const QString& memoFormat, const Context& c, Value* value) {
    QString expr, format;
    splitFormat(body, expr, format);
    if (format.isEmpty()) format = memoFormat;
    const QString upper = expr.toUpper();
    auto number = [&](double v, db::FieldKind kind) {
        if (value) *value = {v, true, false, format};
        return db::Field::format(v, kind, format);
    };
    if (upper == QLatin1String("PAGE")) return number(c.page, db::FieldKind::Integer);
    if (upper == QLatin1String("PAGES")) return number(c.pages, db::FieldKind::Integer);
    // LINE is the 1-based row, so row 4 prints 5. It is empty outside a row, as in headers whose
    // Context row is -1.
    if (upper == QLatin1String("LINE"))
        return c.row >= 0 ? number(c.row + 1, db::FieldKind::Integer) : QString();
    if (upper == QLatin1String("DATE")) {
        // DATE is today at midnight from sysclock, stored as date-time text and then formatted as
        // a DateTime field.
        const QString stored = db::dateTimeText(QDateTime(sysclock::today(), QTime(0, 0)));
        if (value) *value = {stored, false, true, format};
        return db::Field::format(stored, db::FieldKind::DateTime, format);
    }
    // Matches only when the whole expression is the call. The argument is everything between the
    // first "(" after the name and the final ")".
    static const QRegularExpression aggregate(QStringLiteral("^(SUM|COUNT)\\s*\\((.*)\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = aggregate.match(expr);
    if (m.hasMatch()) {
        const bool sum = m.captured(1).compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        const QString arg = m.captured(2).trimmed();
        // The main data set is summed over the Context's range; any other data set is summed over
        // all of its records.
        int first = c.first, last = c.last;
        // An empty argument, as in "COUNT()", refers to the main data set with no field. COUNT()
        // then counts the range, while SUM() totals nothing and gives 0.
        const Ref ref = arg.isEmpty() ? Ref{main_, nullptr, true} : resolve(arg);
        if (!ref.main && ref.ds) first = 0, last = ref.ds->recordCount() - 1;
        // A missing or inactive data set gets an empty range (last = first - 1), so COUNT gives 0.
        if (!ref.ds || !ref.ds->isActive()) last = first - 1;
        // With first 3 and last 7 the count is 5. A reversed range is clamped to 0. Withheld
        // fields are checked only after this, so COUNT still counts them.
        if (!sum) return number(std::max(0, last - first + 1), db::FieldKind::Integer);
        if (ref.field && ref.field->isWithheld()) return {}; // not 0: the values are not known
        double total = 0;
        if (ref.field)
            for (int r = first; r <= last; ++r)
                total += ref.ds->valueAt(r, ref.field->index()).toDouble();
        return number(db::roundTo(total, 10), db::FieldKind::Float);
    }
    const Ref ref = resolve(expr);
    // An unknown name or unbound field gives empty text and leaves *value untouched, so callers
    // keep a default Value.
    if (!ref.field) return {};
    int row = ref.ds->recNo();
    // For main data the Context row wins. Outside a row, such as a header or footer, the range's
    // first row is used if it lies within the records; otherwise the data set's current record is
    // used.
    if (ref.main)
        row = c.row >= 0 ? c.row : (c.first >= 0 && c.first < ref.ds->recordCount() ? c.first : row);
    const QVariant stored = ref.ds->valueAt(row, ref.field->index());
    const db::FieldKind kind = ref.field->kind();
    // Format precedence: the reference's own format, then the memo's format, then the field's
    // displayFormat.
    if (format.isEmpty()) format = ref.field->displayFormat;
    // Unknown-kind values count as numeric only when stored as double or long long.
    if (value)
        *value = {stored,
                  isNumericKind(kind) ||
                      (kind == db::FieldKind::Unknown &&
                       (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong)),
                  kind == db::FieldKind::DateTime, format};
    return db::Field::format(stored, kind, format);
}

// Text without "[" is returned unchanged without being split. In HTML mode only the evaluated
// values are escaped and their newlines turned into <br/>; the template's literal runs pass
// through as written.
QString Evaluator::expand(const QString& text, const QString& format, const Context& c, bool html) {
    if (!text.contains(QLatin1Char('['))) return text;
    QString out;
    for (const Piece& p : split(text)) {
        if (!p.ref) {
            out += p.text;
            continue;
        }
        const QString value = evaluate(p.text, format, c, nullptr);
        out += html ? value.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>")) : value;
    }
    return out;
}

// For the main data set the range is the Context's range clipped to the records, e.g. first -1 and
// last 99 over 50 records give 0..49. Other data sets span all their records. A missing or
// inactive data set leaves ds null, and callers check that.
Evaluator::Rows Evaluator::rows(const QString& dataSetName, const Context& c) {
    Rows out;
    db::DataSet* ds = report_.dataSet(dataSetName.trimmed());
    if (!ds || !ds->isActive()) return out;
    out.ds = ds;
    if (ds == main_) {
        out.first = std::max(0, c.first);
        out.last = std::min(c.last, ds->recordCount() - 1);
    } else {
        out.last = ds->recordCount() - 1;
    }
    return out;
}

QVariant Evaluator::singleValue(const QString& text, const Context& c, bool* numeric) {
    // typedValue is called with no memo format, so only a format written inside the reference, or
    // the field's own, applies.
    const Value v = typedValue(text, {}, c);
    if (numeric) *numeric = v.numeric;
    return v.raw;
}

Evaluator::Value Evaluator::typedValue(const QString& text, const QString& memoFormat, const Context& c) {
    Value v;
    const std::vector<Piece> pieces = split(text.trimmed());
    // A typed value comes only from text that is exactly one reference, such as " [amount] ".
    // Surrounding literals or several references leave the default Value.
    if (pieces.size() == 1 && pieces[0].ref) evaluate(pieces[0].text, memoFormat, c, &v);
    return v;
}

// --- Layout ---------------------------------------------------------------------

QFont Layout::font(const FontSpec& fs) {
    QFont f;
    // Template fonts are named after the fonts of the machines the templates come
    // from; the CJK font that is installed here takes over where they are missing.
    f.setFamilies({fs.family, QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(fs.size);
    f.setBold(fs.bold);
    f.setItalic(fs.italic);
    f.setUnderline(fs.underline);
    // Hinting is off, so glyph metrics do not snap to the pixel grid of whichever device is
    // measuring or painting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double Layout::bandHeight(Band& b, const Context& c) {
    // The height starts at the band's design height and can only grow. Each object's before-print
    // event is raised before it is measured, so changes the handler makes count. For example, a 10
    // mm band holding a stretchable object at top 4 mm that needs 9 mm becomes 13 mm.
    double h = b.height;
    for (auto& o : b.objects) {
        report_.raiseBeforePrint(*o);
        if (o->stretch && o->canStretch()) h = std::max(h, o->rect.top() + contentHeight(*o, c));
    }
    return h;
}

double Layout::contentHeight(Object& o, const Context& c) {
    // Returns millimetres. A crosstab is as tall as its number of cell rows times the row height
    // for its font.
    if (o.kind == ObjectKind::RichText) return richTextHeight(richText(o, c), font(o.font), o.rect.width());
    if (o.kind == ObjectKind::Crosstab)
        return double(crosstabCells(o, c).size()) * crosstabRowHeight(font(o.font));
    QString text = eval_.expand(o.text, o.format, c);
    // A Money object is measured on its amount in words, not on the raw number.
    if (o.kind == ObjectKind::Money) {
        bool ok = false;
        const double v = toNumber(eval_.singleValue(o.text, c), text, &ok);
        text = ok ? chineseMoney(v) : QString();
    }
    const QImage& dev = measureDevice();
    // At 600 dpi this is about 23.6 pixels per millimetre.
    const double pxPerMm = dev.logicalDpiX() / 25.4;
    const QFontMetricsF fm(font(o.font), &dev);
    // The usable width leaves out the padding on both sides, matching the inset that paintText
    // draws with.
    const double width = (o.rect.width() - 2 * kTextPaddingMm) * pxPerMm;
    double needed;
    // One line of text is the common case and far cheaper to measure.
    if (!text.contains(QLatin1Char('\n')) && (!o.wordWrap || fm.horizontalAdvance(text) <= width))
        needed = fm.height();
    else
        needed = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7), alignFlags(o), text).height();
    // Converts back to millimetres and adds padding above and below.
    return needed / pxPerMm + 2 * kTextPaddingMm;
}

Layout::ChartValues Layout::chartValues(const Object& o, const Context& c) {
    // With no data set the chart uses its fixed values and labels. Otherwise it gets one value per
    // row in the range. A missing, unbound or withheld value field gives an empty chart. Without a
    // bound label field, labels stay empty while values fill.
    ChartValues out;
    const ChartSpec& spec = o.chart;
    if (spec.dataSet.trimmed().isEmpty()) {
        out.values = spec.values;
        out.labels = spec.labels;
        return out;
    }
    const Evaluator::Rows rows = eval_.rows(spec.dataSet, c);
    if (!rows.ds) return out;
    const db::Field* value = rows.ds->findField(spec.valueField.trimmed());
    const db::Field* label =
        spec.labelField.trimmed().isEmpty() ? nullptr : rows.ds->findField(spec.labelField.trimmed());
    if (!value || !value->isBound() || value->isWithheld()) return out;
    for (int r = rows.first; r <= rows.last; ++r) {
        out.values.push_back(rows.ds->valueAt(r, value->index()).toDouble());
        if (label && label->isBound())
            out.labels << db::Field::format(rows.ds->valueAt(r, label->index()), label->kind(),
                                            label->displayFormat);
    }
    return out;
}

QList<QStringList> Layout::crosstabCells(const Object& o, const Context& c) {
    const Evaluator::Rows rows = eval_.rows(o.crosstab.dataSet, c);
    // A missing or inactive data set gives an empty table. The expanded object text, format and
    // totals flag are still passed on to crosstabTexts.
    const CrosstabTable table =
        rows.ds ? buildCrosstab(*rows.ds, rows.first, rows.last, o.crosstab) : CrosstabTable();
    return crosstabTexts(table, eval_.expand(o.text, {}, c), o.format, o.crosstab.totals);
}

QString Layout::richText(const Object& o, const Context& c) {
    // HTML mode, so field values cannot add markup to the rich text.
    return eval_.expand(o.text, o.format, c, true);
}

QStringList Layout::objectTexts(Object& o, const Context& c) {
    // Gives the plain text of one object for texts(). A crosstab gives one tab-separated line per
    // cell row. Kinds that fall to the default, such as pictures, lines, barcodes and check boxes,
    // give nothing.
    switch (o.kind) {
    case ObjectKind::Memo:
        return {eval_.expand(o.text, o.format, c)};
    case ObjectKind::Money: {
        bool ok = false;
        // An amount that does not parse as a number gives no text at all.
        const double v = toNumber(eval_.singleValue(o.text, c), eval_.expand(o.text, {}, c), &ok);
        return ok ? QStringList{chineseMoney(v)} : QStringList();
    }
    case ObjectKind::RichText:
        return {richTextPlain(richText(o, c))};
    case ObjectKind::Chart: {
        const QString title = eval_.expand(o.text, {}, c);
        return title.isEmpty() ? QStringList() : QStringList{title};
    }
    case ObjectKind::Crosstab: {
        QStringList out;
        for (const QStringList& row : crosstabCells(o, c))
            out << row.join(QLatin1Char('\t'));
        return out;
    }
    default:
        return {};
    }
}

std::vector<int> Layout::groupEnds(const QString& condition, int rows) {
    // Walks backwards, evaluating the condition in a one-row Context for each row. groupEnd[r] is
    // the last row of the run of equal consecutive values that holds r. For example, values
    // A,A,B,B,B give 1,1,4,4,4. Only adjacent rows group, so A,B,A forms three groups.
    std::vector<int> groupEnd(static_cast<size_t>(rows));
    QString next;
    for (int r = rows - 1; r >= 0; --r) {
        const QString value = eval_.expand(condition, {}, Context{r, r, r, 0, 0});
        groupEnd[size_t(r)] = (r == rows - 1 || value != next) ? r : groupEnd[size_t(r + 1)];
        next = value;
    }
    return groupEnd;
}

std::unique_ptr<Prepared> Layout::prepare() {
    auto p = std::make_unique<Prepared>();
    const PageSetup& ps = report_.page();
    const QRectF content = ps.contentRect();
    // A content area under 1 mm either way gives a Prepared with no pages.
    if (content.width() < 1 || content.height() < 1) return p;

    db::DataSet* main = report_.dataSet(report_.mainDataSetName());
    const int rows = main && main->isActive() ? main->recordCount() : 0;
    p->rowCount = rows;
    Band* title = report_.findBand(BandKind::ReportTitle);
    Band* pageHeader = report_.findBand(BandKind::PageHeader);
    Band* columnHeader = report_.findBand(BandKind::ColumnHeader);
    Band* groupHeader = report_.findBand(BandKind::GroupHeader);
    Band* master = report_.findBand(BandKind::MasterData);
    Band* groupFooter = report_.findBand(BandKind::GroupFooter);
    Band* summary = report_.findBand(BandKind::ReportSummary);
    Band* pageFooter = report_.findBand(BandKind::PageFooter);

    // Body bands must end above this line, the top of the page footer.
    const double limit = content.bottom() - (pageFooter ? pageFooter->height : 0);
    double y = content.top();
    bool body = false;   // the page holds more than its headers
    bool inData = false; // column headers repeat on new pages
    auto& pages = p->pages;

    auto place = [&](Band* b, int row, double h, int first, int last) {
        // Records the band with its row, top, height and row range, then moves the cursor down.
        pages.back().items.push_back({b, row, y, h, first, last});
        y += h;
    };
    auto startPage = [&] {
        pages.emplace_back();
        y = content.top();
        body = false;
        // The page number is pages.size() after the push, so it is 1-based. The page count is not
        // known yet and is 0 here.
        const Context all{-1, 0, rows - 1, int(pages.size()), 0};
        if (pageHeader) place(pageHeader, -1, bandHeight(*pageHeader, all), 0, rows - 1);
        // The column header repeats only while master data is being laid out.
        if (inData && columnHeader) place(columnHeader, -1, bandHeight(*columnHeader, all), 0, rows - 1);
    };
    auto finishPage = [&] {
        if (pageFooter) {
            // The footer is pinned at the limit with its design height and is not measured.
            y = limit;
            place(pageFooter, -1, pageFooter->height, 0, rows - 1);
        }
    };
    // A band that does not fit goes to a new page, unless the page holds nothing
    // but headers yet: a band taller than a page is cut instead of looping.
    auto put = [&](Band* b, int row, int first, int last) {
        const Context c{row, first, last, int(pages.size()), 0};
        const double h = bandHeight(*b, c);
        // The 1e-6 mm tolerance keeps rounding from forcing a needless page break.
        if (body && y + h > limit + 1e-6) {
            finishPage();
            startPage();
        }
        place(b, row, h, first, last);
        body = true;
    };

    startPage();
    if (title) put(title, -1, 0, rows - 1);
    if (columnHeader) {
        const double h = bandHeight(*columnHeader, Context{-1, 0, rows - 1, int(pages.size()), 0});
        // inData is set before the fit check so that a new page started here prints the column
        // header through startPage.
        inData = true;
        if (body && y + h > limit + 1e-6) {
            finishPage();
            startPage(); // prints the column header
        } else {
            place(columnHeader, -1, h, 0, rows - 1);
        }
    }
    // Set here as well for reports that have no column header.
    inData = true;
    if (master) {
        // The group header's condition wins; the footer's is used only when there is no header.
        const Band* groupBand = groupHeader ? groupHeader : groupFooter;
        const QString condition = groupBand ? groupBand->condition : QString();
        const bool grouped = groupBand && !condition.trimmed().isEmpty();
        // The group of each row is known before its header prints, so that the
        // header's aggregates cover the whole group.
        const std::vector<int> groupEnd = grouped ? groupEnds(condition, rows) : std::vector<int>();
        int groupStart = 0;
        for (int r = 0; r < rows; ++r) {
            // A row starts a group at row 0, or when the previous row ended one. The header's
            // range is that whole group.
            if (grouped && (r == 0 || groupEnd[size_t(r - 1)] == r - 1)) {
                groupStart = r;
                if (groupHeader) put(groupHeader, r, r, groupEnd[size_t(r)]);
            }
            // Master bands get the full range 0..rows-1, not just their own row.
            put(master, r, 0, rows - 1);
            PageRecord& page = pages.back();
            // A page whose lastRow is still below firstRow has no master row yet, so this row
            // becomes its first.
            if (page.lastRow < page.firstRow) page.firstRow = r;
            page.lastRow = r;
            // The footer follows the group's last row, with the range groupStart..r, so its SUM
            // covers that group.
            if (grouped && groupFooter && groupEnd[size_t(r)] == r) put(groupFooter, r, groupStart, r);
        }
    }
    // Cleared so that a page started for the summary does not repeat the column header.
    inData = false;
    if (summary) put(summary, -1, 0, rows - 1);
    finishPage();
    return p;
}

Context Layout::context(const Prepared& p, int pageIndex, const Placed& placed) const {
    // Pages are numbered from 1 and counted now that layout is done. Page headers and footers take
    // that page's master rows, so [SUM(x)] in a footer totals that page only.
    Context c{placed.row, placed.first, placed.last, pageIndex + 1, int(p.pages.size())};
    if (placed.band->kind == BandKind::PageHeader || placed.band->kind == BandKind::PageFooter) {
        const PageRecord& page = p.pages[size_t(pageIndex)];
        c.first = page.firstRow;
        c.last = page.lastRow;
    }
    return c;
}

namespace {

// sides is a bitmask of Frame flags; 0 draws nothing and leaves the pen unchanged.
void paintFrame(QPainter& painter, const QPen& pen, const QRectF& r, int sides) {
    if (!sides) return;
    painter.setPen(pen);
    if (sides & FrameLeft) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & FrameTop) painter.drawLine(r.topLeft(), r.topRight());
    if (sides & FrameRight) painter.drawLine(r.topRight(), r.bottomRight());
    if (sides & FrameBottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter& painter, const Object& o, const QRectF& r, double pxPerMm, const QString& text) {
    if (text.isEmpty()) return;
    painter.save();
    painter.setFont(Layout::font(o.font));
    painter.setPen(o.color);
    const double pad = kTextPaddingMm * pxPerMm;
    if (o.angle == 0) {
        // Unrotated text is clipped to the rectangle plus 1 px and inset by the padding on both
        // sides.
        painter.setClipRect(r.adjusted(-1, -1, 1, 1));
        painter.drawText(r.adjusted(pad, 0, -pad, 0), alignFlags(o), text);
    } else {
        // Angled text turns about the object's centre; from 45 degrees on it
        // runs along the object's height.
        const double a = std::fmod(std::fabs(o.angle), 180.0);
        // For example, 90 and -90 turn the box so that it runs along the height. 30, 135 and 180
        // keep its shape. Rotated text is not clipped.
        const bool across = a > 45 && a < 135;
        const QSizeF size = across ? QSizeF(r.height(), r.width()) : r.size();
        painter.translate(r.center());
        painter.rotate(-o.angle);
        painter.drawText(
            QRectF(QPointF(-size.width() / 2 + pad, -size.height() / 2), size - QSizeF(2 * pad, 0)),
            alignFlags(o), text);
    }
    painter.restore();
}

// A box with a tick when checked, square and centred in the rectangle.
void paintCheckBox(QPainter& painter, const QPen& pen, const Object& o, const QRectF& r, bool checked) {
    // The tick glyph's pixel size is 80% of the box side and at least 1.
    const double side = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    painter.setPen(pen);
    painter.drawRect(box);
    if (checked) {
        painter.save();
        QFont f = Layout::font(o.font);
        f.setPixelSize(std::max(1, int(side * 0.8)));
        painter.setFont(f);
        painter.setPen(o.color);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("√"));
        painter.restore();
    }
}

void paintPicture(QPainter& painter, const Object& o, const QRectF& r, const QImage& img) {
    if (!img.isNull()) {
        QRectF target = r;
        // With keepAspect the image is scaled to fit inside and centred; otherwise it stretches to
        // fill. A null image draws nothing, though the caller still draws the frame.
        if (o.keepAspect) {
            const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2), s);
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, img);
        painter.restore();
    }
}

void paintLine(QPainter& painter, const QRectF& r, LineDirection direction) {
    // Draws with whatever pen the caller has set.
    switch (direction) {
    case LineDirection::Horizontal:
        painter.drawLine(r.topLeft(), r.topRight());
        break;
    case LineDirection::Vertical:
        painter.drawLine(r.topLeft(), r.bottomLeft());
        break;
    case LineDirection::DiagonalDown:
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    case LineDirection::DiagonalUp:
        painter.drawLine(r.bottomLeft(), r.topRight());
        break;
    }
}

// The crosstab as the designer shows it: its fields in place of values.
QList<QStringList> designCrosstabCells(const Object& o) {
    // A grid of field names with two rows and three columns. With totals a totals row is added and
    // the totals column kept; without totals the last column is dropped. An empty value field
    // shows the count label.
    QList<QStringList> cells;
    const CrosstabSpec& x = o.crosstab;
    cells = {{o.text, x.columnField, QStringLiteral("合计")},
             {x.rowField, x.valueField.isEmpty() ? QStringLiteral("计数") : x.valueField, QString()}};
    if (x.totals)
        cells << QStringList{QStringLiteral("合计"), QString(), QString()};
    else
        for (QStringList& row : cells)
            row.removeLast();
    return cells;
}

// How the designer shows the objects whose printed form needs data or a picture;
// false for an object it draws as printed.
bool paintPlaceholder(QPainter& painter, const QPen& pen, const Object& o, const QRectF& r, double pxPerMm) {
    auto drawFrame = [&](int sides) { paintFrame(painter, pen, r, sides); };
    auto drawText = [&](const QString& text) { paintText(painter, o, r, pxPerMm, text); };
    switch (o.kind) {
    case ObjectKind::Memo:
        drawText(o.text);
        drawFrame(o.frame);
        return true;
    case ObjectKind::Money:
        drawText(o.text.isEmpty() ? QStringLiteral("大写金额") : QStringLiteral("大写：") + o.text);
        drawFrame(o.frame);
        return true;
    case ObjectKind::Picture:
        // A fixed picture with no binding is drawn as printed. Kinds not listed here, such as
        // charts and check boxes, also go to drawObject.
        if (!o.picture.isNull() && o.text.trimmed().isEmpty()) return false;
        painter.fillRect(r, QColor(235, 235, 235));
        drawText(o.text.isEmpty() ? QStringLiteral("图片") : o.text);
        drawFrame(FrameAll);
        return true;
    case ObjectKind::Barcode:
        painter.fillRect(r, QColor(235, 235, 235));
        drawText((o.barcode == BarcodeType::QrCode ? QStringLiteral("二维码 ") : QStringLiteral("条码 ")) +
                 o.text);
        drawFrame(FrameAll);
        return true;
    default:
        return false;
    }
}

} // namespace

void Layout::drawObject(Object& o, const QRectF& r, QPainter& painter, double pxPerMm, const Context& c) {
    // The frame width is converted from millimetres to pixels and kept at 0.5 px or more. Flat
    // caps keep frame lines from poking past the corners.
    QPen pen(o.color, std::max(0.5, o.frameWidth * pxPerMm));
    pen.setCapStyle(Qt::FlatCap);
    auto drawFrame = [&](int sides) { paintFrame(painter, pen, r, sides); };
    auto drawText = [&](const QString& text) { paintText(painter, o, r, pxPerMm, text); };

    if (design_ && paintPlaceholder(painter, pen, o, r, pxPerMm)) return;
    switch (o.kind) {
    case ObjectKind::Memo:
        drawText(eval_.expand(o.text, o.format, c));
        drawFrame(o.frame);
        break;
    case ObjectKind::Money: {
        bool ok = false;
        const double v = toNumber(eval_.singleValue(o.text, c), eval_.expand(o.text, {}, c), &ok);
        drawText(ok ? chineseMoney(v) : QString());
        drawFrame(o.frame);
        break;
    }
    case ObjectKind::CheckBox:
        // In design mode the box is always shown checked.
        paintCheckBox(painter, pen, o, r, design_ || isTrue(eval_.expand(o.text, {}, c)));
        break;
    case ObjectKind::Picture: {
        QImage img = o.picture;
        if (!o.text.trimmed().isEmpty()) {
            const QVariant v = eval_.singleValue(o.text, c);
            // A bound picture must be a byte array, which image::decode turns into an image. Any
            // other value gives a null image, and the fixed picture is not used.
            img = v.typeId() == QMetaType::QByteArray ? image::decode(v.toByteArray()) : QImage();
        }
        paintPicture(painter, o, r, img);
        drawFrame(o.frame);
        break;
    }
    case ObjectKind::Line:
        painter.setPen(pen);
        paintLine(painter, r, o.direction);
        break;
    case ObjectKind::Rectangle:
        drawFrame(FrameAll);
        break;
    case ObjectKind::Barcode: {
        const QString text = eval_.expand(o.text, {}, c);
        if (o.barcode == BarcodeType::QrCode)
            drawQrCode(painter, r, text);
        else
            drawCode128(painter, r, text);
        drawFrame(o.frame);
        break;
    }
    case ObjectKind::Chart: {
        ChartValues v = chartValues(o, c);
        // The designer shows a data-bound chart, or one without values yet, with
        // made-up values.
        if (design_ && (!o.chart.dataSet.trimmed().isEmpty() || v.values.empty())) {
            v.values = {3, 5, 2, 4};
            v.labels = QStringList{o.chart.labelField, o.chart.valueField, o.chart.dataSet, QString()};
        }
        drawChart(painter, r, o.chart.type, v.values, v.labels,
                  design_ ? o.text : eval_.expand(o.text, {}, c), font(o.font), o.color, pxPerMm);
        drawFrame(o.frame);
        break;
    }
    case ObjectKind::Crosstab: {
        const QList<QStringList> cells = design_ ? designCrosstabCells(o) : crosstabCells(o, c);
        drawCrosstab(painter, r, cells, font(o.font), o.color, o.frameWidth * pxPerMm, pxPerMm);
        drawFrame(o.frame);
        break;
    }
    case ObjectKind::RichText:
        drawRichText(painter, r, design_ ? o.text : richText(o, c), font(o.font), pxPerMm);
        drawFrame(o.frame);
        break;
    }
}

void Layout::drawDesign(Object& o, const QRectF& rect, QPainter& painter, double pxPerMm) {
    // Design mode is on only for this one call and uses an empty Context. design_ is false again
    // once drawObject returns normally.
    design_ = true;
    drawObject(o, rect, painter, pxPerMm, Context());
    design_ = false;
}

QRectF Layout::objectRect(const Placed& placed, const Object& o) const {
    // Both values are millimetres. placed.y already includes the content top. A stretchable
    // object's bottom is moved to the band's bottom so it fills the measured height.
    QRectF mmRect = o.rect.translated(report_.page().contentRect().left(), placed.y);
    if (o.stretch && o.canStretch()) mmRect.setBottom(placed.y + placed.height);
    return mmRect;
}

void Layout::render(const Prepared& p, int pageIndex, QPainter& painter, double pxPerMm) {
    // An out-of-range page draws nothing. Objects paint in band order and then in object order, so
    // later objects cover earlier ones.
    if (pageIndex < 0 || pageIndex >= int(p.pages.size())) return;
    for (const Placed& placed : p.pages[size_t(pageIndex)].items) {
        const Context c = context(p, pageIndex, placed);
        for (auto& o : placed.band->objects) {
            // Before-print events fire again while painting, as they did during prepare().
            report_.raiseBeforePrint(*o);
            const QRectF mmRect = objectRect(placed, *o);
            const QRectF r(mmRect.x() * pxPerMm, mmRect.y() * pxPerMm, mmRect.width() * pxPerMm,
                           mmRect.height() * pxPerMm);
            drawObject(*o, r, painter, pxPerMm, c);
        }
    }
}

QStringList Layout::texts(const Prepared& p, int pageIndex) {
    QStringList out;
    // Follows the same path as render(), so events fire the same way, and collects the texts in
    // painting order.
    if (pageIndex < 0 || pageIndex >= int(p.pages.size())) return out;
    for (const Placed& placed : p.pages[size_t(pageIndex)].items) {
        const Context c = context(p, pageIndex, placed);
        for (auto& o : placed.band->objects) {
            report_.raiseBeforePrint(*o);
            out += objectTexts(*o, c);
        }
    }
    return out;
}

} // namespace report
