#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

// How a filter text is compared with a column. The column is right-trimmed; the
// text, already trimmed, is always a bound parameter and keeps the LIKE wildcards
// "%" and "_" that the operator typed.
enum class MatchKind {
    Prefix,   // the column begins with the text; an empty text matches every value
    Contains, // the text lies anywhere inside the column
    Exact     // the column, trimmed at both ends, equals the text (a customer's name)
};

// A column that a filter of the panel is matched against. With nullAsZero a
// missing value takes part in the match as the text "0", so an empty filter lets
// rows without a value through; without it a row without a value never matches.
// An empty text stored is a missing value too.
struct ColumnMatch {
    QString column; // an SQL column reference, quoted where it holds a dot
    MatchKind kind = MatchKind::Prefix;
    bool nullAsZero = false;
};

// A text column as the reports group it: without trailing blanks and without letter
// case, as stored text compares, and an empty text the same as none. The collation is
// named because the functions drop the column's own.
QString foldedKey(const QString& column);

// The statement of a report: a fixed select over a source, plus one condition per
// filter joined by AND, each filter value a bound parameter. The select, the
// conditions' column references and the order are the window's own constants.
class ReportQuery {
public:
    explicit ReportQuery(QString select) : select_(std::move(select)) {}

    void match(const ColumnMatch& column, const QString& text);
    // The days from..to, both included, as an index range over a date column that
    // holds "yyyy-MM-dd HH:mm:ss" text; a from-day after the to-day gives no rows.
    void dayRange(const QString& column, const QDate& from, const QDate& to);
    // The note state of the state box: "已过帐" is audited and not voided, the state
    // texts compare with Fstate, "待签回" means printed; anything else adds nothing.
    void noteState(const QString& stateText);
    // A fixed condition without any input.
    void where(const QString& condition);
    // Groups the rows by these columns; a having condition, when given, keeps only
    // some of the groups.
    void groupBy(const QString& columns, const QString& having = {});

    // Makes the statement so far the source of the select `outer`, at its "%1"; the
    // conditions, grouping and parameters so far stay with it, and the conditions
    // and grouping that follow are those of `outer`.
    void nest(const QString& outer);

    // The conditions so far joined by AND ("1" when there are none), taken out of
    // the where clause so that the select can use them in an expression; their
    // parameters stay bound.
    QString takeConditions();
    void setSelect(const QString& select) { select_ = select; }

    QString sql(const QString& orderBy = {}) const;
    const db::Params& params() const { return params_; }

private:
    QString bind(const QVariant& value);
    QString select_;
    QStringList conditions_;
    QString groupBy_;
    QString having_;
    db::Params params_;
};
