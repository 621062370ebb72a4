/*
 * Reads back .xlsx files in tests. The unzip tool pulls out one XML part at a time, and regular
 * expressions match the exact layout given instead of parsing the XML. xlsxRows returns each row's
 * cells as text: shared-string cells are looked up in sharedStrings.xml, and other values get a
 * "#" prefix. xlsxFormattedRows also gives each cell its number format, going from the cell's s
 * attribute through the cellXfs list to a built-in or numFmt format code. A cell that does not
 * match the pattern, such as one without a <v> child, is left out of its row. toString lets
 * QCOMPARE print XlsxCell values.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// One part of an .xlsx file (a zip of XML).
inline QString xlsxPart(const QString& file, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    // Only standard output is read. If unzip writes nothing there, the text is empty and the
    // callers find no strings, rows or formats.
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The cells of a sheet as text: shared strings resolved, numbers as written.
inline QList<QStringList> xlsxRows(const QString& file) {
    QStringList strings;
    const QString shared = xlsxPart(file, QStringLiteral("xl/sharedStrings.xml"));
    // Only entries shaped exactly <si><t…>text</t></si> are collected. Their order in the list is
    // the index that t="s" cells store.
    static const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    for (auto it = si.globalMatch(shared); it.hasNext();)
        strings << it.next().captured(1);
    QList<QStringList> rows;
    const QString sheet = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The lazy .*? ends each row body at its own </row>. The space after "<row" means the row
    // element must have attributes.
    static const QRegularExpression row(QStringLiteral("<row [^>]*>(.*?)</row>"));
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"[A-Z]+\\d+\"( s=\"\\d+\")?( t=\"s\")?><v>([^<]*)</v></c>"));
    for (auto it = row.globalMatch(sheet); it.hasNext();) {
        QStringList cells;
        const QString body = it.next().captured(1);
        for (auto c = cell.globalMatch(body); c.hasNext();) {
            const auto m = c.next();
            // A cell with t="s" holds an index into strings; an index outside the list gives an
            // empty string. Any other cell keeps its written value with a "#" prefix, so <v>42</v>
            // becomes "#42".
            cells << (m.captured(2).isEmpty() ? QStringLiteral("#") + m.captured(3)
                                              : strings.value(m.captured(3).toInt()));
        }
        rows << cells;
    }
    return rows;
}

// A cell as xlsxRows gives it, with the number format it was written with (empty
// for none).
struct XlsxCell {
    QString text;
    QString format;
    bool operator==(const XlsxCell& o) const { return text == o.text && format == o.format; }
};

// QTest finds this overload when printing a failed comparison and frees the qstrdup copy. A cell
// prints as text|format, for example "#12|0.00".
inline char* toString(const XlsxCell& c) {
    return qstrdup((c.text + QLatin1Char('|') + c.format).toUtf8().constData());
}

inline QList<QList<XlsxCell>> xlsxFormattedRows(const QString& file) {
    // The built-in formats a writer may choose instead of writing the code.
    QHash<int, QString> codes{{1, "0"},        {2, "0.00"},      {3, "#,##0"},
                              {4, "#,##0.00"}, {14, "m/d/yyyy"}, {22, "m/d/yyyy h:mm"}};
    const QString styles = xlsxPart(file, QStringLiteral("xl/styles.xml"));
    static const QRegularExpression numFmt(
        QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\""));
    for (auto it = numFmt.globalMatch(styles); it.hasNext();) {
        const auto m = it.next();
        codes.insert(m.captured(1).toInt(), m.captured(2));
    }
    QList<int> xfs; // cell style -> number format id
    const int from = int(styles.indexOf(QStringLiteral("<cellXfs")));
    // The slice is limited to the cellXfs section, so <xf> entries in cellStyleXfs are not
    // counted. Each entry's position in xfs then equals the s value that cells use.
    const QString cellXfs = styles.mid(from, styles.indexOf(QStringLiteral("</cellXfs>")) - from);
    static const QRegularExpression xf(QStringLiteral("<xf numFmtId=\"(\\d+)\""));
    for (auto it = xf.globalMatch(cellXfs); it.hasNext();)
        xfs << it.next().captured(1).toInt();

    QStringList strings;
    const QString shared = xlsxPart(file, QStringLiteral("xl/sharedStrings.xml"));
    static const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    for (auto it = si.globalMatch(shared); it.hasNext();)
        strings << it.next().captured(1);
    QList<QList<XlsxCell>> rows;
    const QString sheet = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    static const QRegularExpression row(QStringLiteral("<row [^>]*>(.*?)</row>"));
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"[A-Z]+\\d+\"(?: s=\"(\\d+)\")?( t=\"s\")?><v>([^<]*)</v></c>"));
    for (auto it = row.globalMatch(sheet); it.hasNext();) {
        QList<XlsxCell> cells;
        const QString body = it.next().captured(1);
        for (auto c = cell.globalMatch(body); c.hasNext();) {
            const auto m = c.next();
            const QString format =
                m.captured(1).isEmpty() ? QString() : codes.value(xfs.value(m.captured(1).toInt()));
            cells << XlsxCell{m.captured(2).isEmpty() ? QStringLiteral("#") + m.captured(3)
                                                      : strings.value(m.captured(3).toInt()),
                              format};
        }
        rows << cells;
    }
    return rows;
}
