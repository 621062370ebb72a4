/*
 * Shows the system log on the main connection, with a filter row above the grid: an operator combo
 * over tuser and a date range. dblk_czyChange keeps the chosen operator's code in the combo's tool
 * tip, and ToolButton6Click reads it back to query tsyslog. ToolButton3 deletes every entry. Grid
 * edits are written when a row is left, and closing asks about pending ones.
 */
#include "admin/SystemLogWindow.h"

#include "clock/Clock.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "dbui/DataSource.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

Tfrmlog* frmlog = nullptr;

namespace {

const char* const kOperatorsSql = "select * from tuser order by fcode";
// The first query lists every entry; the filter replaces it.
const char* const kLogInitialSql = "select * from tsyslog order by id1";
// Entries of the operators whose code begins with the held code, on the days from
// :d1 to :d2; dates are stored as "yyyy-MM-dd hh:mm:ss" text.
const char* const kLogQuerySql = "select * from tsyslog"
                                 " where rtrim(User_id) like :code"
                                 " and substr(Log_Date, 1, 10) >= :d1 and substr(Log_Date, 1, 10) <= :d2"
                                 " order by ID1";
// Has no condition: every entry is removed.
const char* const kClearLogSql = "delete from tsyslog";

QDateEdit* dateEdit(const char* name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

Tfrmlog::Tfrmlog(QWidget* parent) : Tbaseform(parent) {
    setObjectName(QStringLiteral("frmlog"));
    setWindowTitle(QStringLiteral("系统日志"));
    // Buttons 1, 2 and 5 of the base tool bar, and their separators, are hidden.
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton5}) {
        b->hide();
        if (QFrame* sep = SeparatorAfter(b)) sep->hide();
    }

    Quser = new db::DataSet(DM->ADOCon, this);
    Quser->setObjectName(QStringLiteral("Quser"));
    Quser->setSql(QString::fromUtf8(kOperatorsSql));
    Quser->setReadOnly(true);
    Qlog = new db::DataSet(DM->ADOCon, this);
    Qlog->setObjectName(QStringLiteral("Qlog"));
    Qlog->setSql(QString::fromUtf8(kLogInitialSql));
    // Edits in the grid are written back to tsyslog.
    Qlog->setUpdateTable(QStringLiteral("tsyslog"));
    S_log = new db::DataSource(Qlog, this);
    S_log->setObjectName(QStringLiteral("S_log"));

    auto* filter = new QFrame(Panel1);
    filter->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(filter);
    auto* operatorLabel = new QLabel(QStringLiteral("操作员:"), filter);
    dblk_czy = new grid::LookupCombo(Quser, QStringLiteral("fName"),
                                     {{QStringLiteral("fName"), QStringLiteral("fName"), 50},
                                      {QStringLiteral("fCode"), QStringLiteral("fCode"), 50}},
                                     filter);
    dblk_czy->setObjectName(QStringLiteral("dblk_czy"));
    dblk_czy->setMinimumWidth(150);
    operatorLabel->setBuddy(dblk_czy);
    auto* dateLabel = new QLabel(QStringLiteral("日期:"), filter);
    dt1 = dateEdit("dt1", filter);
    dateLabel->setBuddy(dt1);
    auto* toLabel = new QLabel(QStringLiteral("到"), filter);
    dt2 = dateEdit("dt2", filter);
    toLabel->setBuddy(dt2);
    for (QWidget* w : {static_cast<QWidget*>(operatorLabel), static_cast<QWidget*>(dblk_czy),
                       static_cast<QWidget*>(dateLabel), static_cast<QWidget*>(dt1),
                       static_cast<QWidget*>(toLabel), static_cast<QWidget*>(dt2)})
        row->addWidget(w);
    row->addStretch(1);
    // Index 0 puts the filter row above everything else in Panel1.
    static_cast<QVBoxLayout*>(Panel1->layout())->insertWidget(0, filter);

    db::GridColumn id;
    id.field = QStringLiteral("ID1");
    id.caption = QStringLiteral("序号");
    id.footer = db::FooterKind::Count;
    id.footerFormat = QStringLiteral("记录数：0");
    id.readOnly = true;
    auto column = [](const char* field, const char* caption, int chars = 0) {
        db::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.chars = chars;
        return c;
    };
    dxDBGrid1->setDataSet(Qlog);
    dxDBGrid1->setColumns({id, column("user_name", "操作员"), column("log_date", "操作日期", 20),
                           column("up_name", "操作内容"), column("obj_name", "动作")});
    // Entries may be corrected in place; a change is written when the row is left.
    dxDBGrid1->setReadOnly(false);
    dxDBGrid1->setMultiSelect(true);

    connect(ToolButton6, &QToolButton::clicked, this, &Tfrmlog::ToolButton6Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tfrmlog::ToolButton3Click);
    // Both typing and a pick from the drop-down update the held code.
    connect(dblk_czy, &QComboBox::editTextChanged, this, &Tfrmlog::dblk_czyChange);
    connect(dblk_czy, &grid::LookupCombo::closedUp, this, &Tfrmlog::dblk_czyChange);
}

void Tfrmlog::showEvent(QShowEvent* e) {
    Tbaseform::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tfrmlog::FormShow() {
    // The list's reload would put its first operator in the box; the box keeps what
    // the operator had chosen (nothing at first).
    const QString chosen = dblk_czy->currentText();
    // A failed reload is reported, and the window still shows with both dates set to today.
    try {
        if (Quser->isActive())
            Quser->requery();
        else
            Quser->open();
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
    // Clearing the index first keeps the reload from selecting a row, and the saved text is then
    // put back.
    dblk_czy->setCurrentIndex(-1);
    dblk_czy->setEditText(chosen);
    dt1->setDate(sysclock::today());
    dt2->setDate(sysclock::today());
}

void Tfrmlog::dblk_czyChange() {
    const QString text = dblk_czy->currentText().trimmed();
    // An empty box clears the held code, so the query's pattern becomes just '%' and matches every
    // operator.
    if (text.isEmpty()) {
        dblk_czy->setToolTip(QString());
        return;
    }
    // A typed name that is in the list chooses that operator; a row picked from the
    // list stays chosen, also when an earlier operator has the same name.
    if (Quser->isActive() && !Quser->isEmpty() &&
        Quser->fieldByName(QStringLiteral("fname"))
                ->asString()
                .trimmed()
                .compare(text, Qt::CaseInsensitive) != 0) {
        // MatchFixedString compares regardless of case; the combo's row index is used as the Quser
        // row.
        const int row = dblk_czy->findText(text, Qt::MatchFixedString);
        if (row >= 0) Quser->moveTo(row);
    }
    // When the text matches no name, the tool tip holds the code of whichever row Quser stands on.
    dblk_czy->setToolTip(Quser->isActive() && !Quser->isEmpty()
                             ? Quser->fieldByName(QStringLiteral("fcode"))->asString().trimmed()
                             : QString());
}

void Tfrmlog::ToolButton6Click() {
    const QString code = dblk_czy->toolTip().trimmed();
    // The old query, its parameters and its open state are kept so a failing query can be undone.
    const QString oldSql = Qlog->sql();
    const db::Params oldParams = Qlog->params();
    const bool wasOpen = Qlog->isActive();
    try {
        Qlog->close();
        Qlog->setSql(QString::fromUtf8(kLogQuerySql));
        Qlog->setParam(QStringLiteral("code"), code + QLatin1Char('%'));
        // Both dates are yyyy-MM-dd text, so comparing them as strings with the first ten
        // characters of Log_Date orders days correctly.
        Qlog->setParam(QStringLiteral("d1"), dt1->date().toString(QStringLiteral("yyyy-MM-dd")));
        Qlog->setParam(QStringLiteral("d2"), dt2->date().toString(QStringLiteral("yyyy-MM-dd")));
        Qlog->open();
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        // The grid goes back to what it showed.
        Qlog->setSql(oldSql);
        for (auto it = oldParams.begin(); it != oldParams.end(); ++it)
            Qlog->setParam(it.key(), it.value());
        try {
            // A failure to reopen is ignored, and the grid then stays closed.
            if (wasOpen) Qlog->open();
        } catch (const db::Error&) {
        }
    }
}

void Tfrmlog::ToolButton3Click() {
    if (!dialogs::question(QStringLiteral("您确认要清空操作登录信息吗？"), QStringLiteral("提示"), this))
        return;
    try {
        DM->ADOCon->execute(QString::fromUtf8(kClearLogSql));
        // An open grid is reloaded; a closed one goes back to the initial query.
        if (Qlog->isActive()) {
            Qlog->requery();
        } else {
            Qlog->setSql(QString::fromUtf8(kLogInitialSql));
            Qlog->open();
        }
        // DM->LogData is closed and reopened after the delete.
        DM->LogData->close();
        DM->LogData->open();
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

void Tfrmlog::FormCloseQuery(bool& canClose) {
    Tbaseform::FormCloseQuery(canClose);
    // Pending changes to a grid row are asked about before the window may close.
    if (canClose) canClose = askSaveChanges(this, Qlog);
}

void Tfrmlog::FormClose(CloseAction& action) {
    Tbaseform::FormClose(action);
    // The global is cleared on every close.
    frmlog = nullptr;
}
