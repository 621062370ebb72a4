/*
 * Builds and runs the receipt window. The constructor makes the queries, the header controls bound
 * to the receipt row of QMaster, their layout and signal wiring, and the printed layout, then runs
 * FormCreate to open the look-up lists. The customer box is not bound to a field: showCustomer
 * puts the receipt's fCustomerID into it by finding that id in QCustomer, or else the code read by
 * QReceiptCustomer, and customerPicked writes the chosen row's fid back while editing. The
 * salesman list writes its code after a choice, the search dialog replaces QMaster's rows, and
 * printing sets the kind text before the preview.
 */
#include "documents/ReceiptForm.h"

#include "dbui/FieldLink.h"
#include "documents/ReceiptSearchDialog.h"
#include "forms/Actions.h"
#include "forms/ChildWindow.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/FormKit.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

// The receipt window in use. The destructor and FormClose reset it only while it still points at
// this window.
TfrmPaymentCustomer* frmPaymentCustomer = nullptr;

namespace {

const char* const kReceipts = "Select * from tPayCustomer \n order by fid";
const char* const kCustomers = "select a.fid,a.fCode,a.fName from tCustomer a\norder by a.fCode";
const char* const kSellers = "select fID,fCode,fName from  tseller";
const char* const kEmployees = "select fID,fCode,fName from temployee order by fCode";
const char* const kReceiptCustomer =
    "select fCode as sCustomerCode, fName as sCustomerName from tCustomer where fid = :fCustomerID";

// The suggested payment methods. The box is editable, so an operator can also type a method that
// is not in this list.
const char* const kPayModes[] = {"现金", "银行承兑", "商业承兑", "汇票", "电汇", "支票", "其他"};

// The row of a list whose column holds the text (trimmed, any case), or -1.
int rowOf(const db::DataSet* list, const QString& column, const QString& text) {
    if (!list->isActive()) return -1;
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->valueAt(r, column).toString().trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// The label gets the control's parent, so the control must already have one (here pnlTop). The
// buddy passes the label's shortcut focus to the control.
QLabel* buddyLabel(const QString& text, QWidget* control) {
    auto* l = new QLabel(text, control->parentWidget());
    l->setBuddy(control);
    return l;
}

} // namespace

// The order matters. setupQueries must run first, because buildHeaderFields binds to
// dsReceiptCustomer and reads QMaster fields. layOutHeader places the controls that
// buildHeaderFields made. FormCreate runs last, inside runGuarded, once every control exists.
TfrmPaymentCustomer::TfrmPaymentCustomer(QWidget* parent) : TfrmPaymentBase(parent) {
    setObjectName(QStringLiteral("frmPaymentCustomer"));
    setWindowTitle(QStringLiteral("收款单"));
    resize(720, 560);
    // The counter row the base numbers receipts from. FormCreate sets it again.
    BillType = 16;
    lblBillCaption->setText(QStringLiteral("收 款单"));
    // Receipts let the operator change the document date while editing.
    setDateEditable(true);

    setupQueries();
    buildHeaderFields();
    layOutHeader();
    wireHeader();

    ppReportPaymentCustomer = std::make_unique<report::Report>();
    // The report keeps the two data sets and reads their current rows. It can only be built after
    // setupQueries has made QReceiptCustomer.
    buildReceiptLayout(*ppReportPaymentCustomer, QMaster, QReceiptCustomer);

    runGuarded(this, [this] { FormCreate(); });
}

void TfrmPaymentCustomer::setupQueries() {
    QMaster->setSql(QString::fromUtf8(kReceipts));
    // The internal id names a receipt; the table has no key of its own.
    QMaster->setKeyFields({QStringLiteral("fID")});
    // Every change of fPayType passes through QMasterfPayTypeValidate, which zeroes fPaySum for
    // any kind other than 0.
    QMaster->fieldByName(QStringLiteral("fPayType"))->onValidate = [this](db::Field& f) {
        QMasterfPayTypeValidate(f);
    };
    QCustomer = clientQuery(this, QStringLiteral("QCustomer"), QString::fromUtf8(kCustomers));
    QSeller = clientQuery(this, QStringLiteral("QSeller"), QString::fromUtf8(kSellers));
    QEmployee = clientQuery(this, QStringLiteral("QEmployee"), QString::fromUtf8(kEmployees));
    QReceiptCustomer =
        clientQuery(this, QStringLiteral("QReceiptCustomer"), QString::fromUtf8(kReceiptCustomer));
    // With QMaster as its master source, the :fCustomerID parameter follows the current receipt.
    // dsReceiptCustomer's dataChanged then refreshes the customer box.
    QReceiptCustomer->setMasterSource(QMaster);
    dsReceiptCustomer = new db::DataSource(QReceiptCustomer, this);
}

void TfrmPaymentCustomer::buildHeaderFields() {
    wwDBComboPayType = new QComboBox(pnlTop);
    wwDBComboPayType->setObjectName(QStringLiteral("wwDBComboPayType"));
    // The item data "0" and "1" are the stored fPayType texts. The printed kind uses the same
    // mapping, with "1" as 折扣单.
    wwDBComboPayType->addItem(QStringLiteral("收款单"), QStringLiteral("0"));
    wwDBComboPayType->addItem(QStringLiteral("折扣单"), QStringLiteral("1"));
    // Shows the kind of a stored value and stores the value of the chosen kind.
    new db::FieldLink(wwDBComboPayType, db::FieldLink::Kind::LookupCombo, dsMaster,
                      QStringLiteral("fPayType"));

    using LC = db::LookupColumn;
    // Lists QCustomer by code and is not bound to fCustomerID. showCustomer and customerPicked
    // translate between the box and the id.
    wwDBLookupCombo1 = new grid::LookupCombo(QCustomer, QStringLiteral("fCode"),
                                             {LC{QStringLiteral("fCode"), QStringLiteral("编码"), 10},
                                              LC{QStringLiteral("fName"), QStringLiteral("名称"), 30}},
                                             pnlTop);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    wwDBLookupCombo1->setToolTip(QStringLiteral("双击打开客户检索"));
    dbedtCustomerName = new QLineEdit(pnlTop);
    dbedtCustomerName->setObjectName(QStringLiteral("dbedtCustomerName"));
    // Click focus keeps the name out of the tab order. The box shows QReceiptCustomer's name, not
    // a column of the receipt.
    dbedtCustomerName->setFocusPolicy(Qt::ClickFocus);
    db::bind(dbedtCustomerName, dsReceiptCustomer, QStringLiteral("sCustomerName"));

    dblk_ywy = new grid::LookupCombo(QSeller, QStringLiteral("fName"),
                                     {LC{QStringLiteral("fName"), QStringLiteral("名称"), 12},
                                      LC{QStringLiteral("fCode"), QStringLiteral("编码"), 10}},
                                     pnlTop);
    dblk_ywy->setObjectName(QStringLiteral("dblk_ywy"));
    // Bound to Fseller. dblk_ywyCloseUp also fills Fsellercode from the chosen salesman.
    db::bind(dblk_ywy, dsMaster, QStringLiteral("Fseller"));

    wwDBComboPayMode = new QComboBox(pnlTop);
    wwDBComboPayMode->setObjectName(QStringLiteral("wwDBComboPayMode"));
    wwDBComboPayMode->setEditable(true);
    wwDBComboPayMode->setInsertPolicy(QComboBox::NoInsert);
    for (const char* mode : kPayModes)
        wwDBComboPayMode->addItem(QString::fromUtf8(mode));
    db::bind(wwDBComboPayMode, dsMaster, QStringLiteral("fPayMode"));
    dbedtPaySource = new QLineEdit(pnlTop);
    dbedtPaySource->setObjectName(QStringLiteral("dbedtPaySource"));
    db::bind(dbedtPaySource, dsMaster, QStringLiteral("fPaySource"));
    dbedtSum = new QLineEdit(pnlTop);
    dbedtSum->setObjectName(QStringLiteral("dbedtSum"));
    dbedtSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Example: a sum of 1234.5 shows as 1234.50 in the box.
    QMaster->fieldByName(QStringLiteral("fSum"))->displayFormat = QStringLiteral("0.00");
    db::bind(dbedtSum, dsMaster, QStringLiteral("fSum"));
    dbreRemarks = new QPlainTextEdit(pnlTop);
    dbreRemarks->setObjectName(QStringLiteral("dbreRemarks"));
    dbreRemarks->setTabChangesFocus(true);
    // Tab moves focus out of the remarks instead of inserting a tab character.
    dbreRemarks->setFixedHeight(72);
    db::bind(dbreRemarks, dsMaster, QStringLiteral("fRemarks"));
}

// Fills rows 0 to 5 of HeaderLayout. Labels go in column 0 and controls in column 1. The customer
// pair and the remarks span columns 1 to 3, and the bill number sits in column 3 of row 3.
void TfrmPaymentCustomer::layOutHeader() {
    auto* customer = new QHBoxLayout;
    customer->addWidget(wwDBLookupCombo1, 1);
    customer->addWidget(dbedtCustomerName, 2);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("收款类型："), wwDBComboPayType), 0, 0, Qt::AlignRight);
    HeaderLayout->addWidget(wwDBComboPayType, 0, 1);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("客户名称："), wwDBLookupCombo1), 1, 0, Qt::AlignRight);
    HeaderLayout->addLayout(customer, 1, 1, 1, 3);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("业 务 员："), dblk_ywy), 2, 0, Qt::AlignRight);
    HeaderLayout->addWidget(dblk_ywy, 2, 1);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("收款方式："), wwDBComboPayMode), 3, 0, Qt::AlignRight);
    HeaderLayout->addWidget(wwDBComboPayMode, 3, 1);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("票据号码："), dbedtPaySource), 3, 2, Qt::AlignRight);
    HeaderLayout->addWidget(dbedtPaySource, 3, 3);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("金额："), dbedtSum), 4, 0, Qt::AlignRight);
    HeaderLayout->addWidget(dbedtSum, 4, 1);
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("备　　注："), dbreRemarks), 5, 0,
                            Qt::AlignRight | Qt::AlignTop);
    HeaderLayout->addWidget(dbreRemarks, 5, 1, 1, 3);
}

void TfrmPaymentCustomer::wireHeader() {
    connect(wwDBLookupCombo1, &grid::LookupCombo::doubleClicked, this,
            [this] { runGuarded(this, [this] { wwDBLookupCombo1DblClick(); }); });
    connect(wwDBLookupCombo1, &grid::LookupCombo::closedUp, this,
            [this] { runGuarded(this, [this] { customerPicked(); }); });
    // The list drops down as soon as the operator types into the box.
    connect(wwDBLookupCombo1->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // Opens the list only while editing, and only when it is not open already, so later
        // keystrokes do not reopen it.
        if (QMaster->isEditing() && !wwDBLookupCombo1->view()->isVisible()) wwDBLookupCombo1->showPopup();
    });
    // When the customer look-up rereads for another receipt or a changed fCustomerID, the box is
    // set again from the receipt.
    connect(dsReceiptCustomer, &db::DataSource::dataChanged, this, &TfrmPaymentCustomer::showCustomer);
    connect(dblk_ywy, &grid::LookupCombo::closedUp, this,
            [this] { runGuarded(this, [this] { dblk_ywyCloseUp(); }); });
}

TfrmPaymentCustomer::~TfrmPaymentCustomer() {
    // The search dialog belongs to this window, wherever it is shown.
    if (lookup_) delete windowFrame(lookup_);
    if (frmPaymentCustomer == this) frmPaymentCustomer = nullptr;
}

// --- Opening and closing ----------------------------------------------------------------------

void TfrmPaymentCustomer::FormCreate() {
    // Set again before the base handler runs, because the base numbers documents from BillType.
    BillType = 16;
    // The lists open before the base handler, and only if they are closed, so a second FormCreate
    // does not reread them.
    for (db::DataSet* ds : {QCustomer, QSeller, QReceiptCustomer})
        if (!ds->isActive()) ds->open();
    TfrmPaymentBase::FormCreate();
    QEmployee->open();
    // Fills the customer box for the receipt the window stands on once the data is open.
    showCustomer();
}

void TfrmPaymentCustomer::FormClose(CloseAction& action) {
    TfrmPaymentBase::FormClose(action);
    // Each global is reset only while it still points at this window or its dialog, so a newer
    // window's pointer is left alone.
    if (frmPaymentCustomer == this) frmPaymentCustomer = nullptr;
    if (frmLookupPaymentCustomer == lookup_) frmLookupPaymentCustomer = nullptr;
}

// --- Data -------------------------------------------------------------------------------------

void TfrmPaymentCustomer::QMasterBeforePost() {
    // A receipt without a customer is refused before the base handler runs. The thrown error stops
    // the post before the base's numbering and transaction are reached.
    if (QMaster->fieldByName(QStringLiteral("fCustomerID"))->isNull())
        throw db::Error(QStringLiteral("请指定客户！"));
    TfrmPaymentBase::QMasterBeforePost();
}

void TfrmPaymentCustomer::QMasterfPayTypeValidate(db::Field& field) {
    // Example: kind "1" (or " 1 ") gives 1, so fPaySum becomes 0. Kind "0", or text that is not a
    // number, gives 0 and leaves fPaySum as it is.
    if (field.asString().trimmed().toInt() != 0) QMaster->fieldByName(QStringLiteral("fPaySum"))->setValue(0);
}

void TfrmPaymentCustomer::dsMasterDataChange(db::Field* field) {
    TfrmPaymentBase::dsMasterDataChange(field);
    // Another receipt: the box drops what was typed into it. A new customer shows once
    // its look-up has followed (dsReceiptCustomer).
    if (!field) showCustomer();
}

// --- Customer and salesman --------------------------------------------------------------------

void TfrmPaymentCustomer::showCustomer() {
    // The receipt's own customer decides: the look-up of its code may not have
    // followed yet (a save reports the row before the look-up reads it again).
    const QVariant id = HasDocument() ? MasterValue(QStringLiteral("fCustomerID")) : QVariant();
    // First step: look for the receipt's id in QCustomer's fid column, compared as text.
    int row = id.isNull() ? -1 : rowOf(QCustomer, QStringLiteral("fid"), id.toString());
    QString code = row >= 0 ? QCustomer->valueAt(row, QStringLiteral("fCode")).toString() : QString();
    // Second step, only when the id is not in QCustomer: take the code that QReceiptCustomer read,
    // then look for that code in QCustomer.
    if (row < 0 && !id.isNull() && QReceiptCustomer->isActive() && !QReceiptCustomer->isEmpty())
        code = QReceiptCustomer->fieldByName(QStringLiteral("sCustomerCode"))->asString();
    if (row < 0 && !code.isEmpty()) row = rowOf(QCustomer, QStringLiteral("fCode"), code);
    // Index -1 clears the selection. The code, empty when nothing is known, is then written as
    // edit text. Example: id not listed but look-up code C05 listed gives C05's row; C05 not
    // listed leaves index -1 and the text "C05".
    wwDBLookupCombo1->setCurrentIndex(row);
    if (row < 0) wwDBLookupCombo1->setEditText(code);
}

void TfrmPaymentCustomer::customerPicked() {
    // Empty text clears fCustomerID. Text that matches no row leaves the field unchanged.
    if (QMaster->isEditing()) {
        db::Field* id = QMaster->fieldByName(QStringLiteral("fCustomerID"));
        const QString text = wwDBLookupCombo1->currentText().trimmed();
        if (text.isEmpty())
            id->clear();
        else if (const int row = wwDBLookupCombo1->matchingRow(text); row >= 0)
            id->setValue(QCustomer->valueAt(row, QStringLiteral("fid")));
    }
    // Outside editing, or a text that names no customer: the box shows the receipt's customer again.
    showCustomer();
}

void TfrmPaymentCustomer::wwDBLookupCombo1DblClick() {
    // The picker is offered only while editing. An id of 0 or less counts as no choice and changes
    // nothing.
    if (!QMaster->isEditing()) return;
    const int id = pickCustomer(this);
    if (id > 0) QMaster->fieldByName(QStringLiteral("fCustomerID"))->setValue(id);
}

void TfrmPaymentCustomer::dblk_ywyCloseUp() {
    if (!QMaster->isEditing() || !QSeller->isActive() || QSeller->isEmpty()) return;
    // Only a salesman just chosen: a list closed without a choice stands on an older row.
    if (dblk_ywy->currentText().trimmed() !=
        QSeller->fieldByName(QStringLiteral("fName"))->asString().trimmed())
        return;
    // The code comes from QSeller's current row, which the check above has matched to the box.
    // Fseller itself is written by the box's binding.
    QMaster->fieldByName(QStringLiteral("Fsellercode"))
        ->setValue(QSeller->fieldByName(QStringLiteral("fcode"))->value());
}

// --- Actions ----------------------------------------------------------------------------------

void TfrmPaymentCustomer::acDeleteExecute() {
    // Asks before deleting. The requery rereads QMaster's current SQL, which after a search is the
    // search's SQL, so the list keeps its filter and loses the deleted receipt.
    if (!HasDocument()) return;
    if (!dialogs::warningOkCancel(QStringLiteral("您确定要删除当前单据吗?"), this)) return;
    QMaster->deleteRecord();
    QMaster->requery();
}

void TfrmPaymentCustomer::acFindExecute() {
    // A new dialog, owned by this window, is made only when none exists. Otherwise the existing
    // dialog is shown again. lookup_ remembers it for the destructor and FormClose.
    if (!frmLookupPaymentCustomer) lookup_ = frmLookupPaymentCustomer = new TfrmLookupPaymentCustomer(this);
    showChildWindow(frmLookupPaymentCustomer);
}

void TfrmPaymentCustomer::acPrintExecute() {
    // The kind text must be set first, because the layout prints it as fixed text.
    ppReportPaymentCustomerBeforePrint();
    ppReportPaymentCustomer->showPreview(this);
}

void TfrmPaymentCustomer::ppReportPaymentCustomerBeforePrint() {
    // Only "1", after trimming, prints 折扣单. Any other kind, or a null one, prints 收款单. If the
    // object is not found, the layout stays as built.
    if (report::Object* kind = ppReportPaymentCustomer->findObject(QStringLiteral("ppPayType")))
        kind->setText(MasterValue(QStringLiteral("fPayType")).toString().trimmed() == QLatin1String("1")
                          ? QStringLiteral("折扣单")
                          : QStringLiteral("收款单"));
}

// --- The receipt layout -----------------------------------------------------------------------

void buildReceiptLayout(report::Report& r, db::DataSet* master, db::DataSet* customer) {
    // Cleared first, so building again on the same report rebuilds its objects instead of adding a
    // second set.
    r.clear();
    r.setTitle(QStringLiteral("收款单"));
    report::PageSetup& page = r.page();
    page.width = 210.079;
    page.height = 297.127;
    page.left = page.top = page.right = page.bottom = 6.35;
    // Neither is the main data set: every reference reads the current row, so the
    // page shows the receipt the window stands on.
    r.setDataSet(QStringLiteral("QMaster"), master);
    r.setDataSet(QStringLiteral("QReceiptCustomer"), customer);
    r.setMainDataSet(QString());

    // One page-header band holds the whole receipt. The report has no detail band to repeat.
    report::Band& band = r.addBand(report::BandKind::PageHeader, 90.223);
    auto text = [&band](double left, double top, double width, const QString& content, bool bold,
                        double size = 11, const QString& name = {}) {
        // The height is half the font size: size 11 gives 5.5, and the title's 18 gives 9.
        report::Object& o = band.addMemo(QRectF(left, top, width, size * 0.5), content, name);
        o.font.size = size;
        o.font.bold = bold;
        o.wordWrap = false;
        return &o;
    };
    auto caption = [&](double left, double top, const char* content) {
        text(left, top, 24, QString::fromUtf8(content), true);
    };
    // The text is a bracketed data-set.column reference. Some references carry a format after the
    // colon, as in fSum:0.00 and fDate:yyyy-MM-dd.
    auto value = [&](double left, double top, double width, const char* reference) {
        text(left, top, width, QString::fromUtf8(reference), false);
    };
    text(93.663, 14.817, 36, QStringLiteral("收 款 单"), true, 18);
    caption(130.969, 19.315, "单号：");
    text(146.050, 19.579, 50, QStringLiteral("[QMaster.fNO]"), true);
    caption(18.785, 28.575, "客户编号：");
    value(42.598, 28.840, 20.5, "[QReceiptCustomer.sCustomerCode]");
    caption(63.500, 28.575, "客户名称：");
    value(86.519, 28.840, 60, "[QReceiptCustomer.sCustomerName]");
    caption(18.785, 35.454, "收款类型：");
    // Named ppPayType so that ppReportPaymentCustomerBeforePrint can replace 收款单 with the
    // receipt's own kind.
    text(42.598, 35.719, 20.5, QStringLiteral("收款单"), false, 10, QStringLiteral("ppPayType"));
    caption(63.500, 42.598, "收款方式：");
    value(86.784, 42.863, 37, "[QMaster.fPayMode]");
    caption(124.354, 42.333, "本次余额：");
    caption(18.785, 48.948, "收款总额：");
    value(42.598, 49.213, 20.5, "[QMaster.fSum:0.00]");
    caption(63.765, 49.477, "票据号码：");
    value(86.784, 48.948, 60, "[QMaster.fPaySource]");
    caption(18.785, 56.092, "制单日期：");
    value(42.598, 56.356, 30, "[QMaster.fDate:yyyy-MM-dd]");
    caption(36.248, 69.586, "制 单 人：");
    value(62.442, 69.850, 50, "[QMaster.fMaker]");
    caption(117.475, 69.586, "审 核 人：");
    value(140.229, 69.850, 50, "[QMaster.fSubmitUser]");
}
