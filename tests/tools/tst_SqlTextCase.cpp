// Stored text compares without letter case. The columns are declared COLLATE NOCASE,
// but a function such as rtrim() drops a column's collation: every comparison,
// DISTINCT or GROUP BY of a trimmed text in the program's SQL must name NOCASE again.
// This scans the SQL text of the sources and the schema for those that do not.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Comparisons that need no collation: numbers (no letters, so no case), and names that
// were folded to lower case where they were selected.
const char* const kCaseFree[] = {"trim(fid) = trim(:fid)", "d.n = lower(trim(c.fname))",
                                 "p.n = lower(trim(c.fname))"};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(':') ||
           c == QLatin1Char('%');
}

// The index of the parenthesis that closes the one at open, or -1.
qsizetype closing(const QString& s, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\'')) {
            i = s.indexOf(QLatin1Char('\''), i + 1);
            if (i < 0) return -1;
        } else if (s[i] == QLatin1Char('(')) {
            ++depth;
        } else if (s[i] == QLatin1Char(')') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

qsizetype opening(const QString& s, qsizetype close) {
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        if (s[i] == QLatin1Char(')'))
            ++depth;
        else if (s[i] == QLatin1Char('(') && --depth == 0)
            return i;
    }
    return -1;
}

// The operand that ends just before end: a call, a parenthesis, a literal or a name.
qsizetype operandStart(const QString& s, qsizetype end) {
    qsizetype i = end - 1;
    while (i >= 0 && s[i].isSpace())
        --i;
    if (i < 0) return 0;
    if (s[i] == QLatin1Char('\'')) return qMax<qsizetype>(0, s.lastIndexOf(QLatin1Char('\''), i - 1));
    if (s[i] == QLatin1Char(')')) {
        i = opening(s, i);
        if (i < 0) return 0;
    } else {
        ++i;
    }
    while (i > 0 && isWordChar(s[i - 1]))
        --i;
    return i;
}

// The end of the operand that starts at or after begin.
qsizetype operandEnd(const QString& s, qsizetype begin) {
    qsizetype i = begin;
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i >= s.size()) return i;
    if (s[i] == QLatin1Char('\'')) {
        const qsizetype q = s.indexOf(QLatin1Char('\''), i + 1);
        return q < 0 ? s.size() : q + 1;
    }
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    if (i < s.size() && s[i] == QLatin1Char('(')) {
        const qsizetype c = closing(s, i);
        return c < 0 ? s.size() : c + 1;
    }
    return i;
}

bool holdsTrim(const QString& operand) {
    static const QRegularExpression trim(QStringLiteral("\\b[lr]?trim\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return operand.contains(trim);
}

// Folded by lower() or upper(), which fold ASCII letters as NOCASE does.
bool folded(const QString& operand) {
    static const QRegularExpression fold(QStringLiteral("^(lower|upper)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return fold.match(operand.trimmed()).hasMatch();
}

bool letterless(const QString& operand) {
    static const QRegularExpression literal(QStringLiteral("^'[^a-zA-Z']*'$"));
    return literal.match(operand.trimmed()).hasMatch();
}

const QRegularExpression& nocaseAhead() {
    static const QRegularExpression r(QStringLiteral("^\\s*collate\\s+nocase\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
    return r;
}

const QRegularExpression& nocaseBehind() {
    static const QRegularExpression r(QStringLiteral("collate\\s+nocase\\s*$"),
                                      QRegularExpression::CaseInsensitiveOption);
    return r;
}

// The trimmed comparisons, DISTINCTs and GROUP BYs of one statement that lose the case.
QStringList caseSensitiveSpots(const QString& sql) {
    QStringList found;
    static const QRegularExpression op(QStringLiteral("(<>|!=|(?<![<>!=])=(?!=)|\\bin\\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (auto it = op.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The left operand may already carry its collation: "rtrim(x) collate nocase = :v".
        QString before = sql.left(m.capturedStart());
        const bool leftNamed = before.contains(nocaseBehind());
        if (leftNamed)
            before = before.left(before.lastIndexOf(QStringLiteral("collate"), -1, Qt::CaseInsensitive));
        const qsizetype leftStart = operandStart(before, before.size());
        const QString left = before.mid(leftStart);
        const qsizetype rightEnd = operandEnd(sql, m.capturedEnd());
        const QString right = sql.mid(m.capturedEnd(), rightEnd - m.capturedEnd());
        if (!holdsTrim(left) && !holdsTrim(right)) continue;
        if (leftNamed || sql.mid(rightEnd).contains(nocaseAhead())) continue;
        if (letterless(left) || letterless(right)) continue;
        if (folded(left) && (folded(right) || right.trimmed().startsWith(QLatin1Char('(')))) continue;
        const QString spot = (left + m.captured() + right).simplified();
        bool free = false;
        for (const char* known : kCaseFree)
            free = free || spot.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
        if (!free) found << spot;
    }
    // Grouped or distinct trimmed texts: "distinct trim(x)", "group by rtrim(x)".
    static const QRegularExpression grouped(QStringLiteral("\\b(distinct|group\\s+by)\\s+([lr]?trim\\s*)\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = grouped.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype end = closing(sql, m.capturedEnd() - 1);
        if (end < 0 || !sql.mid(end + 1).contains(nocaseAhead()))
            found << sql.mid(m.capturedStart(), (end < 0 ? sql.size() : end + 1) - m.capturedStart())
                         .simplified();
    }
    return found;
}

// The SQL texts of a C++ file: its string literals, adjacent ones joined as the compiler
// joins them. Comments and character literals are skipped.
QStringList cppStrings(const QString& code) {
    static const QRegularExpression token(
        QStringLiteral(
            "//[^\\n]*|/\\*.*?\\*/"
            "|R\"([^(\\s]*)\\((.*?)\\)\\1\"|\"((?:[^\"\\\\\\n]|\\\\.)*)\"|'(?:[^'\\\\\\n]|\\\\.)*'"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList texts;
    QString current;
    qsizetype lastEnd = -1;
    for (auto it = token.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString t = m.captured();
        const bool adjacent =
            lastEnd >= 0 && code.mid(lastEnd, m.capturedStart() - lastEnd).trimmed().isEmpty();
        if (t.startsWith(QLatin1Char('/'))) {
            if (adjacent) lastEnd = m.capturedEnd(); // a comment between two parts of one text
            continue;
        }
        if (t.startsWith(QLatin1Char('\''))) continue;
        const QString text = t.startsWith(QLatin1Char('R')) ? m.captured(2) : m.captured(3);
        if (!adjacent && !current.isEmpty()) texts << current, current.clear();
        current += text;
        lastEnd = m.capturedEnd();
    }
    if (!current.isEmpty()) texts << current;
    return texts;
}

QStringList sqlStatements(const QString& script) {
    static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
    return QString(script).remove(comment).split(QLatin1Char(';'));
}

} // namespace

class TestSqlTextCase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The scan itself: what it must find and what it must let pass.
    void scan_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("spots");
        QTest::newRow("trimmed = parameter") << "select 1 from t where rtrim(fname) = :name" << 1;
        QTest::newRow("named after the parameter") << "where rtrim(fname) = :name collate nocase" << 0;
        QTest::newRow("named after the column") << "where rtrim(fname) COLLATE NOCASE = :name" << 0;
        QTest::newRow("wrapped in coalesce") << "where coalesce(trim(fspec), '') = :spec and x = 1" << 1;
        QTest::newRow("wrapped, named") << "where coalesce(trim(fspec), '') = :spec collate nocase" << 0;
        QTest::newRow("on the right") << "join d on d.n = trim(c.fname) left join" << 1;
        QTest::newRow("in a subquery") << "and rtrim(fkhmc) in (select n from names)" << 1;
        QTest::newRow("distinct") << "select distinct trim(fname) as n from cust" << 1;
        QTest::newRow("distinct, named") << "select distinct trim(fname) collate nocase as n" << 0;
        QTest::newRow("group by") << "from t group by rtrim(fname), fDate" << 1;
        QTest::newRow("empty text") << "where rtrim(fname) <> ''" << 0;
        QTest::newRow("digits") << "where trim(fareacode) = '001'" << 0;
        QTest::newRow("letters") << "where trim(fareacode) = 'A01'" << 1;
        QTest::newRow("folded on both sides") << "where lower(rtrim(fname)) = lower(:name)" << 0;
        QTest::newRow("folded on one side") << "where lower(rtrim(fname)) = :name" << 1;
        QTest::newRow("folded, in a subquery") << "and lower(rtrim(fkhmc)) in (select n from names)" << 0;
        QTest::newRow("plain column") << "where fcode = :code" << 0;
        QTest::newRow("like") << "where rtrim(fname) like :name" << 0;
        QTest::newRow("not a comparison") << "where fDate >= :d and rtrim(x) <> ''" << 0;
    }
    void scan() {
        QFETCH(QString, sql);
        QFETCH(int, spots);
        QCOMPARE(caseSensitiveSpots(sql).size(), spots);
    }

    void cppStringsAreJoined() {
        const QString code = QStringLiteral("const char* a = \"where rtrim(x)\" // c \"q\"\n"
                                            "    \" = :v\";\nchar c = '\"'; f(\"other\");");
        QCOMPARE(cppStrings(code),
                 (QStringList{QStringLiteral("where rtrim(x) = :v"), QStringLiteral("other")}));
    }

    void everyTrimmedComparisonIgnoresCase() {
        QStringList found;
        for (const QString& root : {QStringLiteral("src"), QStringLiteral("tools")}) {
            QDirIterator it(QStringLiteral(TEST_SOURCE_DIR "/") + root,
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.sql")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                const QString text = QString::fromUtf8(f.readAll());
                const QStringList sql =
                    path.endsWith(QLatin1String(".sql")) ? sqlStatements(text) : cppStrings(text);
                for (const QString& s : sql)
                    for (const QString& spot : caseSensitiveSpots(s))
                        found << path.mid(int(qstrlen(TEST_SOURCE_DIR)) + 1) + QStringLiteral(": ") + spot;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestSqlTextCase)
#include "tst_SqlTextCase.moc"
