#include "reports/ReportQuery.h"

QString foldedKey(const QString& column) {
    return QStringLiteral("nullif(rtrim(%1), '') collate nocase").arg(column);
}

void ReportQuery::match(const ColumnMatch& column, const QString& text) {
    const QString value = text.trimmed();
    // A null-safe column is never null, so an empty prefix or inner text matches
    // every row: the condition is left out, which keeps it off the engine's path.
    if (column.nullAsZero && value.isEmpty() && column.kind != MatchKind::Exact) return;
    // Any value at all begins with or holds an empty text: the same rows as the
    // pattern "%", without a LIKE on every row. An empty text stored is no value.
    if (value.isEmpty() && column.kind != MatchKind::Exact) {
        conditions_ << QStringLiteral("rtrim(%1) <> ''").arg(column.column);
        return;
    }
    // An exact match is one customer's rows: his name trimmed at both ends, as the
    // balance of a saved note matches it (older notes may hold it after a blank).
    const QString trim = column.kind == MatchKind::Exact ? QStringLiteral("trim") : QStringLiteral("rtrim");
    const QString trimmed = column.nullAsZero
                                ? QStringLiteral("coalesce(nullif(%2(%1), ''), '0')").arg(column.column, trim)
                                : QStringLiteral("%2(%1)").arg(column.column, trim);
    switch (column.kind) {
    case MatchKind::Prefix:
        conditions_ << trimmed + QStringLiteral(" like ") + bind(value + QLatin1Char('%'));
        break;
    case MatchKind::Contains:
        conditions_ << trimmed + QStringLiteral(" like ") + bind(QLatin1Char('%') + value + QLatin1Char('%'));
        break;
    case MatchKind::Exact:
        // Folded as the customer-name index of the notes is, so that it serves.
        conditions_ << QStringLiteral("lower(%1) = lower(%2)").arg(trimmed, bind(value));
        break;
    }
}

void ReportQuery::dayRange(const QString& column, const QDate& from, const QDate& to) {
    // Dates are stored as "yyyy-MM-dd HH:mm:ss" text: every moment of the to-day
    // sorts before the next day's text.
    const QString format = QStringLiteral("yyyy-MM-dd");
    conditions_ << QStringLiteral("%1 >= %2 and %1 < %3")
                       .arg(column, bind(from.toString(format)), bind(to.addDays(1).toString(format)));
}

void ReportQuery::noteState(const QString& stateText) {
    const QString state = stateText.trimmed();
    if (state == QStringLiteral("已过帐")) {
        conditions_ << QStringLiteral("fSubmitFlag <> 0 and fCancelFlag = 0");
        return;
    }
    // A printed note is one that awaits its signed copy.
    const QString stored = state == QStringLiteral("待签回") ? QStringLiteral("已打印") : state;
    static const QStringList states{QStringLiteral("未打印"), QStringLiteral("已打印"),
                                    QStringLiteral("已签回"), QStringLiteral("已作废")};
    if (!states.contains(stored)) return;
    // A note without a state was never printed.
    if (stored == states.first())
        conditions_
            << QStringLiteral("coalesce(rtrim(Fstate), '') collate nocase in ('', %1)").arg(bind(stored));
    else
        conditions_ << QStringLiteral("rtrim(Fstate) collate nocase = ") + bind(stored);
}

void ReportQuery::where(const QString& condition) {
    conditions_ << condition;
}

void ReportQuery::groupBy(const QString& columns, const QString& having) {
    groupBy_ = columns;
    having_ = having;
}

void ReportQuery::nest(const QString& outer) {
    select_ = outer.arg(sql());
    conditions_.clear();
    groupBy_.clear();
    having_.clear();
}

QString ReportQuery::takeConditions() {
    const QString all =
        conditions_.isEmpty()
            ? QStringLiteral("1")
            : QLatin1Char('(') + conditions_.join(QStringLiteral(") and (")) + QLatin1Char(')');
    conditions_.clear();
    return all;
}

QString ReportQuery::sql(const QString& orderBy) const {
    QString s = select_;
    if (!conditions_.isEmpty())
        s += QStringLiteral(" where (") + conditions_.join(QStringLiteral(") and (")) + QLatin1Char(')');
    if (!groupBy_.isEmpty()) s += QStringLiteral(" group by ") + groupBy_;
    if (!having_.isEmpty()) s += QStringLiteral(" having ") + having_;
    if (!orderBy.isEmpty()) s += QLatin1Char(' ') + orderBy;
    return s;
}

QString ReportQuery::bind(const QVariant& value) {
    const QString name = QStringLiteral("p%1").arg(params_.size() + 1);
    params_.insert(name, value);
    return QLatin1Char(':') + name;
}
