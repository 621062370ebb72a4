/*
 * Tests how Qt widgets bound to data-set fields with bind, and the DataSetModel, show field
 * values, write edits back and refuse bad input. Each test function gets a fresh SQLite file from
 * init, whose table t holds the rows (A, 1) and (B, 2). Each test builds a DataSet over the shared
 * Connection and a DataSource over that DataSet, then binds one widget to one field. Dialogs are
 * put into test mode once in initTestCase, so each message is recorded and the tests read the text
 * back through dialogs::testing. The data-driven tests pair a _data function that adds rows with a
 * body that fetches their columns.
 */
#include "db/Connection.h"
#include "dbui/DataSetModel.h"
#include "dbui/FieldLink.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace db;

// Tests of widget-to-field links; the private slots run as separate test functions, each after
// init.
class tst_FieldLink : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by every test function and reopened on a new database file in each init.
    Connection conn;
    // Counts the database files, so each test function works on a file of its own, t1.db, t2.db
    // and so on, and never sees rows left by an earlier test.
    int n = 0;

private Q_SLOTS:
    // Runs once before any test; the tests compare message text through lastText and texts, which
    // rely on dialogs being in test mode.
    void initTestCase() { dialogs::testing::enable(); }

    void init() {
        // Closes the previous test's database before the next file is opened.
        conn.close();
        const QString path = dir.filePath(QStringLiteral("t%1.db").arg(++n));
        sqlite3* h = nullptr;
        // The schema is written straight through the SQLite C API before Connection opens the
        // file, so the Connection finds the table and its two rows from the start.
        sqlite3_open(path.toUtf8().constData(), &h);
        // TEXT(5) is the declared width that the maxLength and too-long-text checks expect, 5; ids
        // 1 and 2 go to A and B in insertion order.
        sqlite3_exec(h,
                     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, fCode TEXT(5) COLLATE NOCASE,"
                     " fQty DECIMAL(10,2), fOn BOOLEAN NOT NULL DEFAULT 0);"
                     "INSERT INTO t (fCode, fQty) VALUES ('A', 1), ('B', 2);",
                     nullptr, nullptr, nullptr);
        // The raw handle is closed so that only the Connection holds the file from here on.
        sqlite3_close(h);
        conn.open(path, QString());
        // Clears recorded dialog texts so lastText and texts show only what the current test
        // produced.
        dialogs::testing::clear();
    }

    // A date box bound to a row without a date, or to no row, shows nothing (not
    // the box's minimum date) and gives back no date; a grid cell that holds no
    // valid date shows empty too.
    void missingDateShowsEmpty_data() {
        // Pasted into the INSERT as raw SQL, so string values carry their own quotes.
        QTest::addColumn<QString>("stored"); // SQL literal
        QTest::addColumn<bool>("noRow");
        QTest::addColumn<QString>("shown");
        QTest::newRow("null") << "NULL" << false << "";
        QTest::newRow("empty text") << "''" << false << "";
        // A bare number in a DATETIME column is not taken as a date: the box and the grid cell
        // must both stay empty.
        QTest::newRow("a number") << "45000" << false << "";
        // With noRow the select asks for id 0, which matches nothing, so the data set opens with
        // no current row.
        QTest::newRow("no row") << "NULL" << true << "";
        // The only case that shows a date; the time part is dropped by the box's yyyy-MM-dd
        // display format.
        QTest::newRow("a date") << "'2024-03-01 00:00:00'" << false << "2024-03-01";
    }
    void missingDateShowsEmpty() {
        QFETCH(QString, stored);
        QFETCH(bool, noRow);
        QFETCH(QString, shown);
        // Table d is created inside the test body, in the fresh database file that init made for
        // this data row.
        conn.execute(QStringLiteral("CREATE TABLE d (id INTEGER PRIMARY KEY, fDate DATETIME)"));
        conn.execute(QStringLiteral("INSERT INTO d VALUES (1, %1)").arg(stored));
        DataSet q(&conn);
        // With noRow the select asks for id 0, which matches nothing, so the data set opens with
        // no current row.
        q.setSql(noRow ? QStringLiteral("select * from d where id = 0") : QStringLiteral("select * from d"));
        q.open();
        DataSource ds(&q);
        QDateEdit box;
        box.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The box is expected to be filled from the current row as soon as it is bound, so its
        // text is checked with no further event.
        bind(&box, &ds, QStringLiteral("fDate"));
        // trimmed so only the shown date text is compared, whatever blanks the date edit puts
        // around it.
        QCOMPARE(box.text().trimmed(), shown);
        DataSetModel model(&q);
        // Column 1 is fDate, since select * yields id then fDate; with no row there is no cell to
        // read.
        if (!noRow) QCOMPARE(model.displayText(0, 1), shown);

        // Leaving the empty box of an edited row stores no date.
        if (noRow || !shown.isEmpty()) return;
        q.edit();
        // editingFinished is emitted by hand because the box never had focus; this is the point
        // where the link writes the box's value into the field.
        Q_EMIT box.editingFinished();
        q.post();
        // An empty display text shows the field was left without a value instead of taking the
        // box's minimum date.
        QCOMPARE(q.fieldByName(QStringLiteral("fDate"))->displayText(), QString());
    }

    void editShowsAndWritesBack() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        q.open();
        DataSource ds(&q);
        // With autoEdit off the box stays read-only while the data set browses, and only q.edit()
        // makes it writable.
        ds.autoEdit = false;
        QLineEdit code;
        bind(&code, &ds, QStringLiteral("fCode"));
        QCOMPARE(code.text(), QStringLiteral("A"));
        QVERIFY(code.isReadOnly());
        // Taken from fCode's declared TEXT(5).
        QCOMPARE(code.maxLength(), 5);
        // Moving the data set to row B refreshes the bound box.
        q.next();
        QCOMPARE(code.text(), QStringLiteral("B"));

        q.edit();
        QVERIFY(!code.isReadOnly());
        code.setFocus();
        code.selectAll();
        QTest::keyClicks(&code, QStringLiteral("Z"));
        // Typing alone leaves the field as it was; the value is written only when editing
        // finishes.
        QCOMPARE(q.fieldByName(QStringLiteral("fCode"))->asString(),
                 QStringLiteral("B")); // not before leaving
        Q_EMIT code.editingFinished();
        QCOMPARE(q.fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("Z"));
        // cancel drops the written Z, and the box shows the stored row B again.
        q.cancel();
        QCOMPARE(code.text(), QStringLiteral("B"));
    }

    // A box takes no more characters than its column holds, whenever the data set opens.
    void editTakesNoMoreThanTheColumnWidth_data() {
        QTest::addColumn<bool>("openFirst");
        QTest::newRow("bound to an open data set") << true;
        QTest::newRow("bound before the data set opens") << false;
    }
    void editTakesNoMoreThanTheColumnWidth() {
        QFETCH(bool, openFirst);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        // openFirst decides whether the fields exist when bind runs or appear only when open comes
        // later; both must end with maxLength 5.
        if (openFirst) q.open();
        DataSource ds(&q);
        QLineEdit code;
        bind(&code, &ds, QStringLiteral("fCode"));
        if (!openFirst) q.open();
        QCOMPARE(code.maxLength(), 5);
        q.edit();
        code.selectAll();
        // Eight characters are typed, but the box keeps only the first five, so ABCDE reaches the
        // table.
        QTest::keyClicks(&code, QStringLiteral("ABCDEFGH"));
        Q_EMIT code.editingFinished();
        q.post();
        QCOMPARE(conn.scalar(QStringLiteral("select fCode from t where id = 1")).toString(),
                 QStringLiteral("ABCDE"));
    }

    void refusedValueRestoresTheControl() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        // The validator is set before open; it shows a message and throws Abort for any negative
        // quantity, which refuses the new value.
        q.fieldByName(QStringLiteral("fQty"))->onValidate = [](Field& f) {
            if (f.asFloat() < 0) {
                dialogs::message(QStringLiteral("数量不能为负"));
                throw Abort();
            }
        };
        q.open();
        DataSource ds(&q);
        QLineEdit qty;
        bind(&qty, &ds, QStringLiteral("fQty"));
        qty.selectAll();
        // autoEdit is left at its default here, so the first key puts the data set into Edit.
        QTest::keyClicks(&qty, QStringLiteral("-5"));
        QCOMPARE(q.state(), DataSetState::Edit); // autoEdit: typing starts editing
        Q_EMIT qty.editingFinished();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("数量不能为负"));
        // After the refusal the box shows the field's value 1 again instead of -5.
        QCOMPARE(qty.text(), QStringLiteral("1"));

        qty.selectAll();
        // Text that is not a number is refused with a message of its own, and the field keeps 1.
        QTest::keyClicks(&qty, QStringLiteral("abc"));
        Q_EMIT qty.editingFinished();
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("不是有效的数值")));
        QCOMPARE(q.fieldByName(QStringLiteral("fQty"))->asFloat(), 1.0);
    }

    // Too long a text is refused naming the field as the window labels it: the label
    // whose buddy shows the field, without its mnemonic, its colon and the blanks that
    // space out its characters; the field's own name only where nothing labels it.
    void tooLongTextNamesItsLabel_data() {
        QTest::addColumn<QString>("label"); // beside the box; empty for none
        QTest::addColumn<QString>("displayLabel");
        QTest::addColumn<QString>("named");
        // A plain label: its trailing full-width colon is dropped.
        QTest::newRow("label") << "产品代码："
                               << ""
                               << "产品代码";
        // The full-width blanks between the characters and the blank before the colon are removed,
        // leaving the two-character name.
        QTest::newRow("spaced label") << "代　　码 ："
                                      << ""
                                      << "代码";
        // The & mnemonic and the colon go, and the doubled blank between the words becomes one.
        QTest::newRow("latin label") << "&Product  code:"
                                     << ""
                                     << "Product code";
        // No label at all: the field's own name is used.
        QTest::newRow("no label") << ""
                                  << ""
                                  << "fCode";
        // A displayLabel set on the field wins over the label beside the box.
        QTest::newRow("the field's own label") << "代码："
                                               << "编码"
                                               << "编码";
    }
    void tooLongTextNamesItsLabel() {
        QFETCH(QString, label);
        QFETCH(QString, displayLabel);
        QFETCH(QString, named);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        q.fieldByName(QStringLiteral("fCode"))->displayLabel = displayLabel;
        q.open();
        DataSource ds(&q);
        QWidget window;
        // Box and label share a parent window, where the label whose buddy is the box can be
        // found.
        auto* code = new QLineEdit(&window);
        bind(code, &ds, QStringLiteral("fCode"));
        // The label is made only after bind, so the name must be looked up when the post fails
        // rather than when the box is bound.
        if (!label.isEmpty()) (new QLabel(label, &window))->setBuddy(code);
        q.edit();
        // Seven characters are set straight on the field, past the box's maxLength, so only the
        // check at post can catch them.
        q.fieldByName(QStringLiteral("fCode"))->setValue(QStringLiteral("ABCDEFG"));
        QString message;
        try {
            // post throws Error carrying the message, and the row is not written, so id 1 still
            // holds A.
            q.post();
        } catch (const Error& e) {
            message = e.message();
        }
        QCOMPARE(message,
                 QStringLiteral("“%1”最多只能有 5 个字符，现在有 7 个字符，请缩短后再保存。").arg(named));
        QCOMPARE(conn.scalar(QStringLiteral("select fCode from t where id = 1")).toString(),
                 QStringLiteral("A"));
    }

    // A post from a button that takes no focus: what is still typed in a box is
    // stored, and a typed value the field refuses stops the post.
    void postStoresWhatIsStillTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<double>("stored");
        // 7.5 is a number and is stored; 7x is not, so post throws Abort, the data set stays in
        // Edit and the table keeps the old quantity 1.
        QTest::newRow("a number") << QStringLiteral("7.5") << true << 7.5;
        QTest::newRow("not a number") << QStringLiteral("7x") << false << 1.0;
    }
    void postStoresWhatIsStillTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, posted);
        QFETCH(double, stored);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        q.open();
        DataSource ds(&q);
        QLineEdit qty;
        bind(&qty, &ds, QStringLiteral("fQty"));
        qty.selectAll();
        // No editingFinished is sent, as after a click on a button that takes no focus, so post
        // itself must pick up the typed text.
        QTest::keyClicks(&qty, typed);
        bool threw = false;
        try {
            q.post();
        } catch (const Abort&) {
            threw = true;
        }
        QCOMPARE(threw, !posted);
        QCOMPARE(q.state(), posted ? DataSetState::Browse : DataSetState::Edit);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fQty FROM t WHERE fCode = 'A'")).toDouble(), stored);
    }

    // A box typed into and emptied stores no value, as one never typed into.
    void emptiedBoxStoresNoValue_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("edit") << "edit";
        QTest::newRow("memo") << "memo";
        QTest::newRow("combo") << "combo";
    }
    void emptiedBoxStoresNoValue() {
        QFETCH(QString, kind);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        q.open();
        DataSource ds(&q);
        QLineEdit edit;
        QPlainTextEdit memo;
        QComboBox combo;
        // Made editable so its line edit can be typed into and emptied.
        combo.setEditable(true);
        QWidget* box = nullptr;
        if (kind == QLatin1String("edit")) {
            bind(&edit, &ds, QStringLiteral("fCode"));
            edit.selectAll();
            // Backspace over the selected text empties the box; under autoEdit this key also
            // starts editing, which isEditing checks below.
            QTest::keyClick(&edit, Qt::Key_Backspace);
            box = &edit;
        } else if (kind == QLatin1String("memo")) {
            bind(&memo, &ds, QStringLiteral("fCode"));
            memo.selectAll();
            QTest::keyClick(&memo, Qt::Key_Backspace);
            box = &memo;
        } else {
            bind(&combo, &ds, QStringLiteral("fCode"));
            combo.lineEdit()->selectAll();
            QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
            box = &combo;
        }
        QVERIFY(q.isEditing());
        QVERIFY(box);
        // No editingFinished has been sent, so post must take the empty text from the box itself.
        q.post(); // the box is still being typed in

        // A count of 1 means id 1's fCode was written as NULL rather than kept as A or stored as
        // an empty string.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM t WHERE id = 1 AND fCode IS NULL")).toInt(),
                 1);
    }

    void modelFollowsInsertsAndTicks() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        q.open();
        DataSetModel model(&q);
        // Each entry names a field, then an optional caption and display format; the further
        // settings of the fOn entry make it the tick column used in the last block.
        model.setColumns({{QStringLiteral("fCode"), QStringLiteral("代码")},
                          {QStringLiteral("fQty"), QString(), QStringLiteral("0.00")},
                          {QStringLiteral("fOn"), QString(), QString(), 0, false, true, true}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("代码"));
        // Row 1 is B with quantity 2, shown as 2.00 through the 0.00 format.
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("2.00"));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // An appended row reaches the model at once, reported by one rowsInserted signal.
        q.append();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        // cancel removes the unposted row from the model again.
        q.cancel();
        QCOMPARE(model.rowCount(), 2);

        // A tick column written at once.
        QVERIFY(model.setData(model.index(0, 2), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(q.state(), DataSetState::Browse);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fOn FROM t WHERE fCode='A'")).toInt(), 1);
    }
};

// QTEST_MAIN supplies main, which runs every private slot of the class as a test.
QTEST_MAIN(tst_FieldLink)
#include "tst_FieldLink.moc"
