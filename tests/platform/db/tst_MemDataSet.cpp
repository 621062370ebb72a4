/*
 * Exercises an in-memory table that is declared field by field, filled through append, edit and
 * post, then read back, sorted, filtered, searched and printed by a report. Each test builds its
 * own table with the same five columns, opens it and writes rows through one helper, so field
 * lookups everywhere also run with names spelled in other cases. The misuse test checks the call
 * orders the table refuses.
 */
#include "db/MemDataSet.h"
#include "report/Report.h"

#include <QTest>

using namespace db;

namespace {

// The columns of a twelve-month table, cut down to two months.
void declareMonths(MemDataSet& t) {
    // The third argument is 100 for the strings and 2 for the Decimal m1, whose value is later
    // checked as rounded to two decimals; addRow never writes n2, so it stays empty in every row.
    t.addField(QStringLiteral("Fcode"), FieldKind::String, 100);
    t.addField(QStringLiteral("Fname"), FieldKind::String, 100);
    t.addField(QStringLiteral("n1"), FieldKind::Float);
    t.addField(QStringLiteral("m1"), FieldKind::Decimal, 2);
    t.addField(QStringLiteral("n2"), FieldKind::Float);
}

// Each field is named in a different case from its declaration, so every row written also checks
// that lookups ignore case.
void addRow(MemDataSet& t, const QString& code, const QString& name, const QVariant& n1, const QVariant& m1) {
    t.append();
    t.fieldByName(QStringLiteral("fcode"))->setValue(code);
    t.fieldByName(QStringLiteral("FNAME"))->setValue(name);
    t.fieldByName(QStringLiteral("N1"))->setValue(n1);
    t.fieldByName(QStringLiteral("m1"))->setValue(m1);
    t.post();
}

// Reads by row index through valueAt instead of moving the cursor, so checks of the current row
// that follow still see it; under a filter recordCount counts only the rows that pass.
QStringList names(MemDataSet& t) {
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, QStringLiteral("Fname")).toString();
    return out;
}

} // namespace

class tst_MemDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows are appended, edited, cancelled and deleted in memory; empty cells stay
    // empty (not 0); values are converted to their field's kind.
    void editsStayInMemory() {
        MemDataSet t;
        declareMonths(t);
        QCOMPARE(t.fieldNames(),
                 (QStringList{"Fcode", "Fname", "n1", "m1", "n2"})); // known before the first open
        t.open();
        QVERIFY(t.isEmpty());
        addRow(t, QStringLiteral("001"), QStringLiteral("螺丝"), 3, QStringLiteral("100.005"));
        addRow(t, QStringLiteral("002"), QStringLiteral("螺母"), QVariant(), QVariant());
        QCOMPARE(t.recordCount(), 2);
        t.first();
        QCOMPARE(t.fieldByName(QStringLiteral("n1"))->value(), QVariant(3.0));
        QCOMPARE(t.fieldByName(QStringLiteral("m1"))->asFloat(), 100.01); // two decimals, half away from 0
        QVERIFY(t.fieldByName(QStringLiteral("n2"))->isNull());
        t.next();
        QVERIFY(t.fieldByName(QStringLiteral("n1"))->isNull());
        QVERIFY(t.valueAt(1, QStringLiteral("m1")).isNull());

        // An edit dropped by cancel leaves n2 empty; the same edit then posted converts the string
        // 2.5 to the float 2.5.
        t.edit();
        t.fieldByName(QStringLiteral("n2"))->setValue(QStringLiteral("2.5"));
        t.cancel();
        QVERIFY(t.fieldByName(QStringLiteral("n2"))->isNull());
        t.edit();
        t.fieldByName(QStringLiteral("n2"))->setValue(QStringLiteral("2.5"));
        t.post();
        QCOMPARE(t.fieldByName(QStringLiteral("n2"))->asFloat(), 2.5);
        // A string that is not a number cannot be converted for the Float field n2, so setValue
        // throws.
        QVERIFY_THROWS_EXCEPTION(Error, t.fieldByName(QStringLiteral("n2"))->setValue(QStringLiteral("x")));

        t.first();
        t.deleteRecord();
        QCOMPARE(names(t), QStringList{QStringLiteral("螺母")});
        t.requery(); // nothing to run again: the rows stay
        QCOMPARE(names(t), QStringList{QStringLiteral("螺母")});
        t.emptyTable();
        QVERIFY(t.isActive() && t.isEmpty());
        addRow(t, QStringLiteral("003"), QStringLiteral("垫圈"), 1, 2);
        t.close();
        t.open(); // a closed table has no rows left
        QVERIFY(t.isEmpty());
    }

    // Sorting puts empty cells first and keeps the current row; filters and
    // locate work as on any data set.
    void sortFilterLocate() {
        MemDataSet t;
        declareMonths(t);
        t.open();
        addRow(t, QStringLiteral("003"), QStringLiteral("垫圈"), 5, QVariant());
        addRow(t, QStringLiteral("001"), QStringLiteral("螺丝"), QVariant(), 1);
        addRow(t, QStringLiteral("002"), QStringLiteral("螺母"), -2, 3);
        t.locate(QStringLiteral("fcode"), QStringLiteral("001"));
        // n1 holds 5, empty and -2 for 垫圈, 螺丝 and 螺母, so ascending order with empty first gives
        // 螺丝, 螺母, 垫圈; the cursor that locate put on 001 stays on that row.
        t.setSort(QStringLiteral("N1"));
        QCOMPARE(names(t), (QStringList{"螺丝", "螺母", "垫圈"}));
        QCOMPARE(t.fieldByName(QStringLiteral("Fcode"))->asString(), QStringLiteral("001"));
        // false sorts fcode descending: 003, 002, 001.
        t.setSort(QStringLiteral("fcode"), false);
        QCOMPARE(names(t), (QStringList{"垫圈", "螺母", "螺丝"}));
        // 垫圈 has no m1, so the filter hides it and locate cannot find it until the filter is
        // cleared.
        t.setFilter([](const RecordView& r) { return !r.value(QStringLiteral("m1")).isNull(); });
        QCOMPARE(names(t), (QStringList{"螺母", "螺丝"}));
        QVERIFY(!t.locate(QStringLiteral("Fname"), QStringLiteral("垫圈")));
        t.clearFilter();
        QVERIFY(t.locate(QStringLiteral("Fname"), QStringLiteral("垫圈")));
    }

    void misuseIsRefused() {
        MemDataSet t;
        declareMonths(t);
        // FNAME differs from Fname only in case, so it counts as a duplicate.
        QVERIFY_THROWS_EXCEPTION(Error, t.addField(QStringLiteral("FNAME"), FieldKind::String, 10));
        t.open();
        // Fields can only be added before open; n3 is therefore never created and looking it up
        // throws.
        QVERIFY_THROWS_EXCEPTION(Error, t.addField(QStringLiteral("n3"), FieldKind::Float));
        QVERIFY_THROWS_EXCEPTION(Error, t.fieldByName(QStringLiteral("n3")));
        t.setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(Error, t.append());
    }

    // A report prints the table's rows under its name, empty cells as nothing.
    void reportPrintsTheTable() {
        MemDataSet t;
        declareMonths(t);
        t.open();
        addRow(t, QStringLiteral("001"), QStringLiteral("螺丝"), 3, 100);
        addRow(t, QStringLiteral("002"), QStringLiteral("螺母"), QVariant(), 2.5);
        report::Report r;
        // The name given here is the prefix memo expressions use to reach the table's fields,
        // whose names may be spelled in any case.
        r.setDataSet(QStringLiteral("rmdb_detail"), &t);
        r.setMainDataSet(QStringLiteral("rmdb_detail"));
        r.addBand(report::BandKind::MasterData, 6)
            .addMemo({0, 0, 150, 6}, QStringLiteral("[rmdb_detail.Fcode] [rmdb_detail.FNAME] "
                                                    "[rmdb_detail.n1]|[rmdb_detail.m1]"));
        r.addBand(report::BandKind::ReportSummary, 6)
            .addMemo({0, 0, 150, 6}, QStringLiteral("合计[SUM(rmdb_detail.m1)]"));
        r.prepare();
        const QStringList texts = r.pageTexts(0);
        // The empty n1 of 002 prints as nothing, m1 100 prints without decimals, and the summary
        // adds 100 + 2.5 = 102.5.
        QCOMPARE(texts, (QStringList{"001 螺丝 3|100", "002 螺母 |2.5", "合计102.5"}));
    }
};

QTEST_MAIN(tst_MemDataSet)
#include "tst_MemDataSet.moc"
