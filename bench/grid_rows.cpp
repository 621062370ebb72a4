// Time to open 100,000 rows, show them in the data grid and scroll through them.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_grid_rows
#include "db/Connection.h"
#include "db/DataSet.h"
#include "grid/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Rows written and then shown, scrolled and sorted.
    const int rows = 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    sqlite3* h = nullptr;
    // The table is built with the raw C API and closed before db::Connection opens the file.
    sqlite3_open(path.toUtf8().constData(), &h);
    // The recursive CTE numbers rows 1 to rows in one statement: row 7 gets 'SH7', '客户7', quantity
    // 7 and money 8.75; customers repeat every 500 rows.
    const QByteArray sql =
        QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, fNO TEXT(20), fkhmc TEXT(50), fDate DATETIME,"
                       " fQty DECIMAL(10,2), fUnitPrice DECIMAL(10,4), fMoney DECIMAL(18,2));"
                       "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1)"
                       " INSERT INTO t SELECT i, 'SH' || i, '客户' || (i % 500), '2024-03-01 00:00:00',"
                       " i % 97, 1.25, (i % 97) * 1.25 FROM k;")
            .arg(rows)
            .toUtf8();
    sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(h);

    db::Connection conn;
    conn.open(path, QString());
    db::DataSet q(&conn);
    q.setSql(QStringLiteral("select * from t order by id"));

    QElapsedTimer t;
    t.start();
    q.open();
    // restart returns the milliseconds so far and starts again, so each phase is timed on its own.
    const qint64 openMs = t.restart();

    grid::DBGrid g;
    g.setRowSelect(true);
    g.setRowNumbers(true);
    g.setReadOnly(true);
    g.setDataSet(&q);
    // Footers count fNO and sum fQty and fMoney; these are columns 0, 3 and 5 read at the end.
    g.setColumns(
        {{.field = "fNO", .caption = "单号", .footer = db::FooterKind::Count, .footerFormat = "记录数：0"},
         {.field = "fkhmc", .caption = "客户"},
         {.field = "fDate", .caption = "日期"},
         {.field = "fQty",
          .caption = "数量",
          .displayFormat = "0.00",
          .footer = db::FooterKind::Sum,
          .footerFormat = "0.00"},
         {.field = "fUnitPrice", .caption = "单价", .displayFormat = "0.0000"},
         {.field = "fMoney",
          .caption = "金额",
          .displayFormat = "0.00",
          .footer = db::FooterKind::Sum,
          .footerFormat = "0.00"}});
    g.setFrozenColumns(1);
    g.resize(1000, 700);
    g.show();
    // Lets the show and the first layout and paint happen inside the timed phase.
    QApplication::processEvents();
    const qint64 showMs = t.restart();

    QScrollBar* bar = g.view()->verticalScrollBar();
    // 50 jumps in equal steps from the top (i = 0) to the bottom (i = 49); repaint paints at once
    // instead of waiting for an event.
    for (int i = 0; i < 50; ++i) {
        bar->setValue(bar->maximum() * i / 49);
        g.view()->viewport()->repaint();
        QApplication::processEvents();
    }
    const qint64 scrollMs = t.restart();

    // Sorts the open rows by customer; processEvents lets the grid repaint before the time is
    // read.
    q.setSort(QStringLiteral("fkhmc"), true);
    QApplication::processEvents();
    const qint64 sortMs = t.restart();

    out << "rows: " << q.recordCount() << "\n"
        << "open data set: " << openMs << " ms\n"
        << "set up and show grid: " << showMs << " ms\n"
        << "50 jumps across the rows, each repainted: " << scrollMs << " ms\n"
        << "sort by a column and repaint: " << sortMs << " ms\n"
        << "footer: " << g.footerText(0) << " / " << g.footerText(3) << " / " << g.footerText(5) << "\n";
    return 0;
}
