#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// One part of an .xlsx file (a zip of XML).
inline QString xlsxPart(const QString& file, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The cells of a sheet as text: shared strings resolved, numbers as written.
inline QList<QStringList> xlsxRows(const QString& file) {
    QStringList strings;
    const QString shared = xlsxPart(file, QStringLiteral("xl/sharedStrings.xml"));
    static const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    for (auto it = si.globalMatch(shared); it.hasNext();)
        strings << it.next().captured(1);
    QList<QStringList> rows;
    const QString sheet = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    static const QRegularExpression row(QStringLiteral("<row [^>]*>(.*?)</row>"));
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"[A-Z]+\\d+\"( s=\"\\d+\")?( t=\"s\")?><v>([^<]*)</v></c>"));
    for (auto it = row.globalMatch(sheet); it.hasNext();) {
        QStringList cells;
        const QString body = it.next().captured(1);
        for (auto c = cell.globalMatch(body); c.hasNext();) {
            const auto m = c.next();
            cells << (m.captured(2).isEmpty() ? QStringLiteral("#") + m.captured(3)
                                              : strings.value(m.captured(3).toInt()));
        }
        rows << cells;
    }
    return rows;
}
