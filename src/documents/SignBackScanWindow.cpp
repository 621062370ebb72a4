/*
 * Signs delivery notes back by number and lists the operator's sign-backs of the picked day. Each
 * Enter in the number box passes the trimmed number, the operator name and the picked date to
 * notestate::signBackScanned. Only a SignedBack result reruns the read-only Qlist query for that
 * operator and day; any other result shows a message and leaves the list as it was. When the
 * program shows the window, the date resets to today and the number box is cleared and focused, so
 * the next scanner read lands there.
 */
#include "documents/SignBackScanWindow.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "documents/NoteKit.h"
#include "documents/NoteStates.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

Tfrm_hdsm* frm_hdsm = nullptr;

namespace {

const char* const kHowTo = "注：回单扫描的功能主要是为了送货单的批量签回。方法：通过输入送货单单号\r\n"
                           "    按回车进行确认或用扫描枪扫描送货单号上的发货条码进入录入。";
// The poster is matched by trimmed name regardless of case, over the half-open range from :day up
// to :dayAfter. Any time within the chosen day counts and the next midnight does not; only rows
// with fpostingflag = 1 are listed.
const char* const kSignedBackOfDay =
    "select * from tsellout where rtrim(fpostinguser) = :user collate nocase and fpostingdate >= :day"
    " and fpostingdate < :dayAfter and fpostingflag = 1";

} // namespace

Tfrm_hdsm::Tfrm_hdsm(QWidget* parent) : QWidget(parent, Qt::Window), TClosableWindow(this) {
    setObjectName(QStringLiteral("frm_hdsm"));
    setWindowTitle(QStringLiteral("回单扫描"));
    resize(760, 520);

    // The carriage returns are removed so the label breaks only at the \n.
    Label1 = new QLabel(QString::fromUtf8(kHowTo).remove(QLatin1Char('\r')), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: green;"));
    Memo1 = new QLineEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont big = Memo1->font();
    big.setPixelSize(28);
    big.setBold(true);
    Memo1->setFont(big);
    DateTimePicker1 = notekit::datePicker("DateTimePicker1", this);
    DateTimePicker1->setMaximumWidth(160);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("送货单号"), Memo1);
    fields->addRow(QStringLiteral("签回日期"), DateTimePicker1);

    Qlist = new db::DataSet(dmClient->adocnClient, this);
    Qlist->setObjectName(QStringLiteral("Qlist"));
    Qlist->setSql(QString::fromUtf8(kSignedBackOfDay));
    Qlist->setReadOnly(true);
    DBGridEh1 = new grid::DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setDataSet(Qlist);
    using notekit::column;
    const QString day = QStringLiteral("yyyy-MM-dd");
    db::GridColumn number = column("fNO", "单号", 16);
    number.footer = db::FooterKind::Count;
    DBGridEh1->setColumns({number, column("fkhmc", "客户名称", 30), column("fDate", "送货日期", 12, day),
                           column("fpostinguser", "签回人员", 12),
                           column("fpostingdate", "签回日期", 12, day)});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addWidget(DBGridEh1, 1);

    connect(Memo1, &QLineEdit::returnPressed, this,
            [this] { runGuarded(this, [this] { Memo1KeyPress(); }); });
}

void Tfrm_hdsm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised; they
    // keep the typed number and the date.
    if (!event->spontaneous()) FormShow();
}

void Tfrm_hdsm::FormShow() {
    DateTimePicker1->setDate(sysclock::today());
    Memo1->clear();
    Memo1->setFocus();
}

void Tfrm_hdsm::Memo1KeyPress() {
    const QString number = Memo1->text().trimmed();
    const QDate day = DateTimePicker1->date();
    const notestate::ScanResult result =
        notestate::signBackScanned(*Qlist->connection(), number, CurrentOperatorName, day);
    // A failed scan clears the box so the next scan starts empty; the list still shows the last
    // successful result.
    if (result != notestate::ScanResult::SignedBack) {
        dialogs::message(result == notestate::ScanResult::Voided ? QStringLiteral("单据已作废")
                                                                 : QStringLiteral("单号不对或已签回!"),
                         this);
        Memo1->clear();
        return;
    }
    // The list is closed before its parameters change and then reopened. For a picked day D it
    // covers dayStart(D) up to dayAfter(D).
    Qlist->close();
    // Trimmed to match the query's rtrim(fpostinguser); a name with trailing spaces would
    // otherwise find no rows.
    Qlist->setParam(QStringLiteral("user"), CurrentOperatorName.trimmed());
    Qlist->setParam(QStringLiteral("day"), notekit::dayStart(day));
    Qlist->setParam(QStringLiteral("dayAfter"), notekit::dayAfter(day));
    Qlist->open();
    Memo1->clear();
}
