// Stored text compares without letter case. The columns are declared COLLATE NOCASE,
// but any function around a column (rtrim, nullif, coalesce, substr, …) drops its
// collation: every comparison, DISTINCT or GROUP BY of such a value in the program's
// SQL must name NOCASE again or fold both sides. This scans the SQL text of the
// sources and the schema for those that do not.
#include "common/SqlTextCase.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

// Qt test class for the sqlcase helpers. scan checks caseSensitiveSpots against short SQL
// fragments with a known count of spots. textColumns and cppStringsAreJoined check how the set of
// text columns and the SQL text are gathered. everyComparisonOfTextIgnoresCase runs the same scan
// over the program's own sources and schema.
class tst_SqlTextCase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The scan itself: what it must find and what it must let pass.
    void scan_data() {
        // Each row pairs a fragment of SQL, which need not be a whole statement, with the exact
        // number of spots the scan must report for it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("spots");
        // rtrim drops the NOCASE of fname, so comparing it with a bound parameter compares case by
        // case: one spot.
        QTest::newRow("trimmed = parameter") << "select 1 from t where rtrim(fname) = :name" << 1;
        // A COLLATE NOCASE counts on either operand, whether written after the parameter or after
        // the wrapped column.
        QTest::newRow("named after the parameter") << "where rtrim(fname) = :name collate nocase" << 0;
        QTest::newRow("named after the column") << "where rtrim(fname) COLLATE NOCASE = :name" << 0;
        // Nesting does not hide the column: coalesce around trim still counts. The trailing "x =
        // 1" adds nothing because x is a plain column.
        QTest::newRow("wrapped in coalesce") << "where coalesce(trim(fspec), '') = :spec and x = 1" << 1;
        QTest::newRow("wrapped, named") << "where coalesce(trim(fspec), '') = :spec collate nocase" << 0;
        // The function may stand on the right of the operator as well as on the left.
        QTest::newRow("on the right") << "join d on d.n = trim(c.fname) left join" << 1;
        // IN with a subquery is treated as a comparison.
        QTest::newRow("in a subquery") << "and rtrim(fkhmc) in (select n from names)" << 1;
        QTest::newRow("distinct") << "select distinct trim(fname) as n from cust" << 1;
        QTest::newRow("distinct, named") << "select distinct trim(fname) collate nocase as n" << 0;
        QTest::newRow("group by") << "from t group by rtrim(fname), fDate" << 1;
        // An empty text or a literal made only of digits has no letters, so case cannot change the
        // result. A literal with a letter, as in the next rows, does count.
        QTest::newRow("empty text") << "where rtrim(fname) <> ''" << 0;
        QTest::newRow("digits") << "where trim(fareacode) = '001'" << 0;
        QTest::newRow("letters") << "where trim(fareacode) = 'A01'" << 1;
        // Folding both sides with lower passes; folding only the column side against a parameter
        // is still reported.
        QTest::newRow("folded on both sides") << "where lower(rtrim(fname)) = lower(:name)" << 0;
        QTest::newRow("folded on one side") << "where lower(rtrim(fname)) = :name" << 1;
        // The test expects a folded column compared with a subquery to pass, unlike a folded
        // column against a parameter.
        QTest::newRow("folded, in a subquery") << "and lower(rtrim(fkhmc)) in (select n from names)" << 0;
        QTest::newRow("plain column") << "where fcode = :code" << 0;
        // LIKE is not counted as a comparison by the scan.
        QTest::newRow("like") << "where rtrim(fname) like :name" << 0;
        QTest::newRow("not a comparison") << "where fDate >= :d and rtrim(x) <> ''" << 0;

        // Any function, not only the trims.
        QTest::newRow("nullif grouped")
            << "select nullif(fkhmc, '') as fkhmc, count(*) from tsellout group by nullif(fkhmc, '')" << 1;
        // Every key of a GROUP BY is checked, not only the first.
        QTest::newRow("the second key grouped") << "from t group by fcode, nullif(fname, '') order by 1" << 1;
        // GROUP BY 1 refers to the first result column, nullif(fseller, ''), so the scan must
        // resolve result numbers to their expressions. The next row does the same for an alias.
        QTest::newRow("grouped by a result's number")
            << "select nullif(fseller, ''), count(*) from tsellout group by 1" << 1;
        QTest::newRow("grouped by a result's alias")
            << "select coalesce(fshch, '') as v, count(*) from tsellout group by v" << 1;
        QTest::newRow("ifnull") << "where ifnull(fcode, '') = :code" << 1;
        QTest::newRow("substr") << "where substr(fNO, 1, 2) = :prefix" << 1;
        QTest::newRow("replace") << "where replace(fname, ' ', '') = :name" << 1;
        QTest::newRow("upper on one side") << "where upper(fcode) = :code" << 1;
        QTest::newRow("ltrim") << "where ltrim(fname) <> :name" << 1;
        QTest::newRow("iif") << "where iif(fname is null, '', fname) = :name" << 1;
        QTest::newRow("the second item distinct") << "select distinct fcode, rtrim(fname) from tProduct" << 1;
        QTest::newRow("counted distinct") << "select count(distinct rtrim(fkhmc)) from tsellout" << 1;
        QTest::newRow("in a list with letters") << "where rtrim(Fstate) in ('a', 'B')" << 1;
        // Ordering comparisons count as well as equality.
        QTest::newRow("ordered comparison") << "where rtrim(fNO) >= :from" << 1;
        QTest::newRow("not in a subquery") << "where rtrim(fkhmc) not in (select n from names)" << 1;
        // Trimming the parameter too does not help: neither side then carries NOCASE.
        QTest::newRow("against a trimmed parameter") << "where rtrim(fname) = rtrim(:name)" << 1;
        // A %1 placeholder inside a function is taken as a column and reported.
        QTest::newRow("a placeholder's function") << "where nullif(%1, '') = :value" << 1;
        QTest::newRow("joined texts") << "where rtrim(fcode) || fname = :value" << 1;
        QTest::newRow("cast to text of a function") << "where cast(rtrim(fname) as text) = :name" << 1;
        // Spots are counted one per comparison, so one statement can report several.
        QTest::newRow("two spots") << "where rtrim(fcode) = :c and substr(fname, 1) = :n" << 2;

        // Plain columns keep their declared NOCASE when grouped.
        QTest::newRow("grouped by the columns") << "from tsellout group by fkhbh, fkhmc" << 0;
        QTest::newRow("grouped folded") << "from tsellout group by lower(rtrim(fkhmc)), fDate" << 0;
        QTest::newRow("grouped, named")
            << "from tsellout group by nullif(rtrim(fseller), '') collate nocase" << 0;
        QTest::newRow("grouped by a result's number, named")
            << "select nullif(rtrim(fshch), '') collate nocase, count(*) from tsellout group by 1" << 0;
        QTest::newRow("grouped by a result's number, folded")
            << "select lower(rtrim(fkhmc)) as n, total(fMoney) from view_cpfh_mx group by 1" << 0;
        // An explicit collate binary on a bare column passes. The same collation on a function
        // result, as in the next two rows, is still reported.
        QTest::newRow("grouped as stored, on purpose") << "from tsellout group by fkhmc collate binary" << 0;
        QTest::newRow("a function grouped with another collation")
            << "from tsellout group by rtrim(fkhmc) collate binary" << 1;
        QTest::newRow("a function compared with another collation")
            << "where rtrim(fkhmc) = :name collate binary" << 1;
        // fID is not a text column, so grouping by it needs no collation. This relies on the
        // schema's set of text columns.
        QTest::newRow("grouped by a number column") << "from tselloutsub group by fID order by fID" << 0;
        // length and round return numbers, so the functions of texts here do not count.
        QTest::newRow("numbers of texts") << "where length(fname) = 0 and round(sum(fqty), 2) <> 0" << 0;
        // When the other operand is a bare text column, SQLite uses that column's collation, so
        // these comparisons keep NOCASE.
        QTest::newRow("against a text column") << "where rtrim(:v) = fname and trim(a.fname) = b.fname" << 0;
        // Casting to integer makes the value a number, so case no longer applies. A cast to text
        // of a bare column is expected to keep the column's collation.
        QTest::newRow("cast to a number") << "where cast(substr(fNO, 3) as integer) = :n" << 0;
        QTest::newRow("cast keeps the column's case") << "where cast(fname as text) = :name" << 0;
        // fid is not a text column, so trimming it on both sides passes.
        QTest::newRow("functions of numbers") << "where trim(fid) = trim(:fid)" << 0;
        // Folding the function side is enough here, where the other side is a column.
        QTest::newRow("a folded derived name") << "join d on d.n = lower(trim(c.fname))" << 0;
        QTest::newRow("in a list of digits") << "where rtrim(fcode) in ('01', '02')" << 0;
        QTest::newRow("in a list, named")
            << "where coalesce(rtrim(Fstate), '') collate nocase in ('', :state)" << 0;
        // Aliases do not matter: DISTINCT over bare columns keeps their collation.
        QTest::newRow("distinct columns") << "select distinct fName as fname, fRemain from tCustomer" << 0;
        // SQL-like text inside a quoted literal is data and must not be scanned.
        QTest::newRow("a text in quotes") << "where fname = 'rtrim(x) = :y'" << 0;
    }
    void scan() {
        QFETCH(QString, sql);
        QFETCH(int, spots);
        const QStringList found = sqlcase::caseSensitiveSpots(sql);
        // On a mismatch the failure message lists every spot found, joined by " | ".
        QVERIFY2(found.size() == spots, qPrintable(found.join(QLatin1String(" | "))));
    }

    // The text columns are those the schema declares as text, whatever the table.
    void textColumns() {
        // Columns declared TEXT with or without a length, or CHAR, count as text; DECIMAL and
        // INTEGER do not. Names are lowercased, and the fName mentioned by CREATE INDEX adds no
        // entry.
        const QSet<QString> declared = sqlcase::textColumns(QStringLiteral(
            "CREATE TABLE t (\n    id INTEGER PRIMARY KEY,\n    fName TEXT(50) COLLATE NOCASE,\n"
            "    fSum DECIMAL(18,2), fMemo TEXT COLLATE NOCASE,\n    fFlag CHAR(1) COLLATE NOCASE\n);\n"
            "CREATE INDEX ix ON t (fName);"));
        QCOMPARE(declared, (QSet<QString>{"fname", "fmemo", "fflag"}));
        // schemaTextColumns comes from the program's real schema. The loops check text columns
        // from several tables, and check that id, date, quantity, money and flag columns are left
        // out.
        const QSet<QString>& schema = sqlcase::schemaTextColumns();
        for (const char* name : {"fkhmc", "fkhbh", "fseller", "fshch", "fname", "fspec", "low_value"})
            QVERIFY2(schema.contains(QLatin1String(name)), name);
        for (const char* name : {"fid", "fdate", "fqty", "fmoney", "fcancelflag"})
            QVERIFY2(!schema.contains(QLatin1String(name)), name);
    }

    void cppStringsAreJoined() {
        // Adjacent literals separated by whitespace and a // comment are joined into one string.
        // The quoted "q" inside the comment is skipped, and the character literal '"' does not
        // open a string. The separate literal "other" stays its own entry.
        const QString code = QStringLiteral("const char* a = \"where rtrim(x)\" // c \"q\"\n"
                                            "    \" = :v\";\nchar c = '\"'; f(\"other\");");
        QCOMPARE(sqlcase::cppStrings(code),
                 (QStringList{QStringLiteral("where rtrim(x) = :v"), QStringLiteral("other")}));
    }

    // Collects the spots of every .cpp, .h and .sql file under src and tools before one final
    // check, so a failing run lists them all. .sql files are split into statements; C++ files
    // contribute their string literals.
    void everyComparisonOfTextIgnoresCase() {
        QStringList found;
        for (const QString& root : {QStringLiteral("src"), QStringLiteral("tools")}) {
            QDirIterator it(QStringLiteral(TEST_SOURCE_DIR "/") + root,
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.sql")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                // A file that cannot be opened fails the test with its path.
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                const QString text = QString::fromUtf8(f.readAll());
                const QStringList sql = path.endsWith(QLatin1String(".sql")) ? sqlcase::sqlStatements(text)
                                                                             : sqlcase::cppStrings(text);
                for (const QString& s : sql)
                    for (const QString& spot : sqlcase::caseSensitiveSpots(s))
                        found << path.mid(int(qstrlen(TEST_SOURCE_DIR)) + 1) + QStringLiteral(": ") + spot;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output must be included at the
// end of this file.
QTEST_GUILESS_MAIN(tst_SqlTextCase)
#include "tst_SqlTextCase.moc"
