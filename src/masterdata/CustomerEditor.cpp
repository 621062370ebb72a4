/*
 * Builds the customer editor: an area tree on the left and four tabbed pages bound to QBaseInfo on
 * the right. The constructor runs setupQueries, buildAreaTree, buildPages, layOutPanes and
 * wireAreaLookup in that order, because later steps use the datasets and widgets the earlier ones
 * create, and then calls FormCreate. Choosing a tree node reloads QBaseInfo with the customers
 * whose fAreaCode starts with that node's code. The area drop-down on the first page mirrors
 * fAreaID and writes a chosen area back, and the fAreaID validator copies that area's code into
 * fAreaCode.
 */
#include "masterdata/CustomerEditor.h"

#include "dbui/FieldLink.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerSearch.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/LookupTreeView.h"
#include "masterdata/UpperCase.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Points to the open editor, or is null; FormClose resets it.
TfrmBaseCustomer* frmBaseCustomer = nullptr;

namespace {

// The first load lists every customer. kBaseSelect is kept in BaseSelect as the text the area
// filter is appended to once a tree node is chosen.
const char* const kCustomers = "Select * from tcustomer";
const char* const kBaseSelect = "Select * from tCustomer";
// Appended to BaseSelect: the customers of an area and of its whole subtree.
const char* const kAreaFilter = " where fAreaCode like :AreaCode";
// Ordering by code puts each area just before its subtree, since a child's code extends its
// parent's.
const char* const kAreaTree = "Select * from tarea\nOrder by fCode";
// Run through IsUnique with the parameter Code.
const char* const kIsUnique = "select fID from tCustomer where fcode =:Code";

// Label and display format for one QBaseInfo field. An empty title or format is assigned as it is.
struct FieldSetting {
    const char* name;
    const char* title;
    const char* format;
};
// Each name must be a column of the customer query, because setupQueries dereferences
// fieldByName's result without a check. The money fields get the format "0.00".
const FieldSetting kFields[] = {
    {"fCode", "客户代码", ""},
    {"fName", "客户名称", ""},
    {"fFullName", "客户全称", ""},
    {"fAreaID", "地区代码", ""},
    {"fAreaCode", "", ""},
    {"fTypeID", "客户类型ID", ""},
    {"fAddress", "地址", ""},
    {"fPostCode", "邮编", ""},
    {"fTel", "电话", ""},
    {"fFax", "传真", ""},
    {"fRelation", "联系人", ""},
    {"fMobilePhone", "手机", ""},
    {"fPosition", "职务", ""},
    {"fEmail", "Email", ""},
    {"fTaxAccount", "税号", ""},
    {"fBank", "开户银行", ""},
    {"fBankAccount", "银行帐号", ""},
    {"fCreditMoney", "受誉额", "0.00"},
    {"fBeginDate", "启用日期", ""},
    {"fStatus", "状态", ""},
    {"fNotes", "备注", ""},
    {"fHomePage", "主页", ""},
    {"fEnglishName", "英文名称", ""},
    {"fOriginSum", "期初应收", "0.00"},
    {"fRemain", "结余金额", "0.00"},
    {"fCreditDate", "", ""},
    {"fMaxPaySum", "", "0.00"},
    {"fMaxRemain", "", "0.00"},
    {"fRate", "", "0.00"},
};

// The columns of the read-only list on the first page, in display order.
const char* const kGridFields[] = {"fCode",        "fName",        "fFullName",    "fAddress",
                                   "fPostCode",    "fTel",         "fFax",         "fRelation",
                                   "fMobilePhone", "fPosition",    "fEmail",       "fTaxAccount",
                                   "fBank",        "fBankAccount", "fCreditMoney", "fBeginDate"};

// Controls bound to a field carry the field's name: DBEdit_fCode and the like.
QLineEdit* boundEdit(QWidget* page, db::DataSource* ds, const char* field) {
    // The object name "DBEdit_" plus the field name is how FormShow and QBaseInfoAfterInsert find
    // the code box through findChild, so changing it breaks their focus calls.
    auto* e = new QLineEdit(page);
    e->setObjectName(QStringLiteral("DBEdit_") + QString::fromLatin1(field));
    db::bind(e, ds, QString::fromLatin1(field));
    return e;
}

// Pages 1 and 2 each get one of these boxes; both are bound to fStatus and differ only in object
// name.
QCheckBox* statusBox(QWidget* page, db::DataSource* ds, const char* name) {
    auto* c = new QCheckBox(QStringLiteral("是否启用"), page);
    c->setObjectName(QString::fromLatin1(name));
    db::bind(c, ds, QStringLiteral("fStatus"));
    return c;
}

} // namespace

TfrmBaseCustomer::TfrmBaseCustomer(QWidget* parent) : TfrmBaseInfoBase(parent) {
    setObjectName(QStringLiteral("frmBaseCustomer"));
    setWindowTitle(QStringLiteral("客户基础资料"));
    setupQueries();
    buildAreaTree();
    buildPages();
    layOutPanes();
    wireAreaLookup();
    // FormCreate comes last because it needs QArea and dxDBLookupTreeView1, which the build steps
    // create.
    FormCreate();
}

void TfrmBaseCustomer::setupQueries() {
    QBaseInfo->setSql(QString::fromUtf8(kCustomers));
    // Applies every entry of kFields, including empty titles.
    for (const FieldSetting& s : kFields) {
        db::Field* f = QBaseInfo->fieldByName(QString::fromLatin1(s.name));
        f->displayLabel = QString::fromUtf8(s.title);
        f->displayFormat = QString::fromLatin1(s.format);
    }
    QBaseInfo->fieldByName(QStringLiteral("fCode"))->onValidate = [this](db::Field& f) {
        QBaseInfofCodeValidate(f);
    };
    QBaseInfo->fieldByName(QStringLiteral("fAreaID"))->onValidate = [this](db::Field& f) {
        QBaseInfofAreaIDValidate(f);
    };
    QIsUnique->setSql(QString::fromUtf8(kIsUnique));
    wwLookupDlg->setColumns({{QStringLiteral("fCode"), 15, QStringLiteral("客户代码")},
                             {QStringLiteral("fName"), 25, QStringLiteral("客户名称")}});
    // Shows the search action, which opens frmLookupProCus through acFilterExecute.
    acFilter->setVisible(true);
}

void TfrmBaseCustomer::buildAreaTree() {
    // There are two area datasets: QTypeTree drives the left tree and its current row supplies the
    // filter code, while QArea feeds the drop-down and the fAreaID lookup.
    QTypeTree = clientQuery(this, QStringLiteral("QTypeTree"), QString::fromUtf8(kAreaTree));
    QArea = areaList(this, true);

    dxDBTreeList1 = new DBTreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->setDataSet(QTypeTree, QStringLiteral("fID"), QStringLiteral("fParentID"),
                              {{QStringLiteral("fCode"), QStringLiteral("代码")},
                               {QStringLiteral("fName"), QStringLiteral("名称")}});
    // Node changes run through runGuarded, like the other handlers here that can throw.
    connect(dxDBTreeList1, &DBTreeList::changeNode, this,
            [this] { runGuarded(this, [this] { dxDBTreeList1ChangeNode(); }); });
}

void TfrmBaseCustomer::buildPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildBasicPage();
    buildMorePage();
    buildFinancePage();
    buildNotesPage();
}

void TfrmBaseCustomer::buildBasicPage() {
    auto* page1 = new QWidget(PageControl1);
    auto* upper = new QFormLayout;
    QLineEdit* code = boundEdit(page1, dsBaseInfo, "fCode");
    setUpperCase(code);
    upper->addRow(QStringLiteral("客户代码："), code);
    upper->addRow(QStringLiteral("客户名称："), boundEdit(page1, dsBaseInfo, "fName"));
    upper->addRow(QStringLiteral("客户简称："), boundEdit(page1, dsBaseInfo, "fFullName"));
    dxDBLookupTreeView1 = new LookupTreeView(page1);
    dxDBLookupTreeView1->setObjectName(QStringLiteral("dxDBLookupTreeView1"));
    // The drop-down opens only while QBaseInfo is being edited.
    dxDBLookupTreeView1->canDropDown = [this] { return dxDBLookupTreeView1DropDown(); };
    upper->addRow(QStringLiteral("所属地区："), dxDBLookupTreeView1);
    upper->addRow(QStringLiteral("地    址："), boundEdit(page1, dsBaseInfo, "fAddress"));
    upper->addRow(QStringLiteral("邮    编："), boundEdit(page1, dsBaseInfo, "fPostCode"));
    upper->addRow(QStringLiteral("电    话："), boundEdit(page1, dsBaseInfo, "fTel"));
    upper->addRow(QStringLiteral("传    真："), boundEdit(page1, dsBaseInfo, "fFax"));
    upper->addRow(QStringLiteral("联 系 人："), boundEdit(page1, dsBaseInfo, "fRelation"));
    upper->addRow(QStringLiteral("状　　态："), statusBox(page1, dsBaseInfo, "DBCheckBox1"));
    DBGrid1 = new grid::DBGrid(page1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(QBaseInfo);
    QList<db::GridColumn> columns;
    for (const char* field : kGridFields)
        columns << gridColumn(QString::fromLatin1(field));
    DBGrid1->setColumns(columns);
    // The list is read-only; a record is changed through the bound controls above it.
    DBGrid1->setReadOnly(true);
    DBGrid1->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->view()->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: olive; color: white; }"));
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addLayout(upper);
    page1Layout->addWidget(DBGrid1, 1);
    PageControl1->addTab(page1, QStringLiteral("基础资料1"));
}

void TfrmBaseCustomer::buildMorePage() {
    auto* page2 = new QWidget(PageControl1);
    auto* form2 = new QFormLayout(page2);
    form2->addRow(QStringLiteral("手　　机："), boundEdit(page2, dsBaseInfo, "fMobilePhone"));
    form2->addRow(QStringLiteral("职　　务："), boundEdit(page2, dsBaseInfo, "fPosition"));
    form2->addRow(QStringLiteral("Email："), boundEdit(page2, dsBaseInfo, "fEmail"));
    form2->addRow(QStringLiteral("税　　号："), boundEdit(page2, dsBaseInfo, "fTaxAccount"));
    form2->addRow(QStringLiteral("开户银行："), boundEdit(page2, dsBaseInfo, "fBank"));
    form2->addRow(QStringLiteral("银行帐号："), boundEdit(page2, dsBaseInfo, "fBankAccount"));
    auto* beginDate = new QDateEdit(page2);
    beginDate->setObjectName(QStringLiteral("DBDate_fBeginDate"));
    beginDate->setCalendarPopup(true);
    beginDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A customer without a start date shows an empty box.
    beginDate->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows the special value text whenever the date equals the minimum, which is 1900-01-01
    // here.
    beginDate->setSpecialValueText(QStringLiteral(" "));
    db::bind(beginDate, dsBaseInfo, QStringLiteral("fBeginDate"));
    form2->addRow(QStringLiteral("启用日期："), beginDate);
    form2->addRow(QStringLiteral("状　　态："), statusBox(page2, dsBaseInfo, "DBCheckBox2"));
    form2->addRow(QStringLiteral(" 主　　页："), boundEdit(page2, dsBaseInfo, "fHomePage"));
    form2->addRow(QStringLiteral("英文名称："), boundEdit(page2, dsBaseInfo, "fEnglishName"));
    PageControl1->addTab(page2, QStringLiteral("基础资料2"));
}

void TfrmBaseCustomer::buildFinancePage() {
    auto* page3 = new QWidget(PageControl1);
    auto* form3 = new QFormLayout;
    form3->addRow(QStringLiteral("允许最大应付："), boundEdit(page3, dsBaseInfo, "fMaxPaySum"));
    form3->addRow(QStringLiteral("允许最大余额："), boundEdit(page3, dsBaseInfo, "fMaxRemain"));
    form3->addRow(QStringLiteral("定金比例："), boundEdit(page3, dsBaseInfo, "fRate"));
    // The opening receivable and balance are grouped under their own caption.
    auto* opening = new QGroupBox(QStringLiteral("帐套启用前有效"), page3);
    auto* openingForm = new QFormLayout(opening);
    openingForm->addRow(QStringLiteral("期初应收："), boundEdit(opening, dsBaseInfo, "fOriginSum"));
    openingForm->addRow(QStringLiteral("期初余额："), boundEdit(opening, dsBaseInfo, "fRemain"));
    auto* page3Layout = new QVBoxLayout(page3);
    page3Layout->addLayout(form3);
    page3Layout->addWidget(opening);
    page3Layout->addStretch();
    PageControl1->addTab(page3, QStringLiteral("财务资料"));
}

void TfrmBaseCustomer::buildNotesPage() {
    auto* page4 = new QWidget(PageControl1);
    auto* form4 = new QFormLayout(page4);
    auto* notes = new QPlainTextEdit(page4);
    notes->setObjectName(QStringLiteral("DBMemo_fNotes"));
    db::bind(notes, dsBaseInfo, QStringLiteral("fNotes"));
    form4->addRow(QStringLiteral("备注："), notes);
    PageControl1->addTab(page4, QStringLiteral("备注"));
}

void TfrmBaseCustomer::layOutPanes() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(dxDBTreeList1);
    splitter->addWidget(PageControl1);
    // The tab pages take the spare width, and the tree keeps its size.
    splitter->setStretchFactor(1, 1);
    clientLayout->addWidget(splitter, 1);
    resize(900, 600);
    // resize() sets the size used after showNormal(); the window first opens maximised.
    setWindowState(Qt::WindowMaximized);
}

void TfrmBaseCustomer::wireAreaLookup() {
    // The drop-down shows the customer's area and writes the chosen one.
    connect(dsBaseInfo, &db::DataSource::dataChanged, this, [this](db::Field* f) {
        if (!f || f->fieldName().compare(QLatin1String("fAreaID"), Qt::CaseInsensitive) == 0)
            dxDBLookupTreeView1->setKeyValue(QBaseInfo->isActive()
                                                 ? QBaseInfo->fieldByName(QStringLiteral("fAreaID"))->value()
                                                 : QVariant());
    });
    // A chosen area is written only while editing. The box is then reset from fAreaID in every
    // case, so a choice made outside editing, or one the write did not take, snaps back.
    connect(dxDBLookupTreeView1, &LookupTreeView::closeUp, this, [this] {
        runGuarded(this, [this] {
            if (QBaseInfo->isEditing())
                QBaseInfo->fieldByName(QStringLiteral("fAreaID"))->setValue(dxDBLookupTreeView1->keyValue());
        });
        dxDBLookupTreeView1->setKeyValue(QBaseInfo->fieldByName(QStringLiteral("fAreaID"))->value());
    });
}

void TfrmBaseCustomer::FormCreate() {
    TfrmBaseInfoBase::FormCreate();
    // Opening QArea goes through runGuarded, so the list and key below are still set when the open
    // fails.
    runGuarded(this, [this] { QArea->open(); });
    dxDBLookupTreeView1->setList(QArea, QStringLiteral("fID"), QStringLiteral("fParentID"),
                                 QStringLiteral("fCodeName"));
    if (QBaseInfo->isActive())
        dxDBLookupTreeView1->setKeyValue(QBaseInfo->fieldByName(QStringLiteral("fAreaID"))->value());
    // BaseSelect must be set before the first tree node change, because dxDBTreeList1ChangeNode
    // appends the area filter to it.
    BaseSelect = QString::fromUtf8(kBaseSelect);
    // The search dialog is created once, with this editor as its parent, and FormClose clears the
    // pointer.
    if (!frmLookupProCus) frmLookupProCus = new TfrmLookupProCus(this);
}

void TfrmBaseCustomer::showEvent(QShowEvent* event) {
    TfrmBaseInfoBase::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore, so FormShow
    // runs only when the window is shown by code.
    if (!event->spontaneous()) FormShow();
}

void TfrmBaseCustomer::FormShow() {
    // Areas added meanwhile appear.
    runGuarded(this, [this] {
        // A query that is already open is rerun, so areas added since the last show appear.
        if (QTypeTree->isActive())
            QTypeTree->requery();
        else
            QTypeTree->open();
    });
    findChild<QLineEdit*>(QStringLiteral("DBEdit_fCode"))->setFocus();
}

void TfrmBaseCustomer::FormClose(CloseAction& action) {
    TfrmBaseInfoBase::FormClose(action);
    // frmLookupProCus is reset together with this editor because it was created as this editor's
    // child.
    frmBaseCustomer = nullptr;
    frmLookupProCus = nullptr;
}

void TfrmBaseCustomer::QBaseInfoBeforePost() {
    TfrmBaseInfoBase::QBaseInfoBeforePost();
    // Runs after the base class's checks; an empty code or name stops the post with these
    // messages.
    RequireField(QStringLiteral("fCode"), QStringLiteral("客户编号不能为空，请重新输入！"));
    RequireField(QStringLiteral("fName"), QStringLiteral("客户名称不能为空，请重新输入！"));
}

void TfrmBaseCustomer::QBaseInfofCodeValidate(db::Field& field) {
    // A duplicate code is reported in a dialog, and then db::Abort stops the change.
    if (!IsUnique(QStringLiteral("Code"), field.asString())) {
        dialogs::message(QStringLiteral("供应商编码重复，请重新输入"), this);
        throw db::Abort();
    }
}

// Searches QArea's rows one by one for the new fAreaID and copies that row's fCode into fAreaCode.
// For example, ID 7 on a row coded "A01-02" gives fAreaCode "A01-02", which the filter "A01%" of
// node A01 then finds. With a null ID, no fID column, or no match, fAreaCode is left as it is.
void TfrmBaseCustomer::QBaseInfofAreaIDValidate(db::Field& field) {
    const db::Field* id = QArea->findField(QStringLiteral("fID"));
    if (!id || field.isNull()) return;
    for (int r = 0; r < QArea->recordCount(); ++r)
        if (QArea->valueAt(r, id->index()).toLongLong() == field.asInteger()) {
            QBaseInfo->fieldByName(QStringLiteral("fAreaCode"))->setValue(QArea->valueAt(r, "fCode"));
            return;
        }
}

void TfrmBaseCustomer::QBaseInfoAfterInsert() {
    // A new customer starts in the area selected in the tree, if there is one.
    if (QTypeTree->isActive() && !QTypeTree->isEmpty()) {
        QBaseInfo->fieldByName(QStringLiteral("fAreaID"))
            ->setValue(QTypeTree->fieldByName(QStringLiteral("fID"))->value());
        QBaseInfo->fieldByName(QStringLiteral("fAreaCode"))
            ->setValue(QTypeTree->fieldByName(QStringLiteral("fCode"))->value());
    }
    // A new customer starts enabled, on the first page, with the cursor in the code box.
    QBaseInfo->fieldByName(QStringLiteral("fStatus"))->setValue(true);
    PageControl1->setCurrentIndex(0);
    findChild<QLineEdit*>(QStringLiteral("DBEdit_fCode"))->setFocus();
}

bool TfrmBaseCustomer::dxDBLookupTreeView1DropDown() {
    return QBaseInfo->isEditing();
}

void TfrmBaseCustomer::dxDBTreeList1ChangeNode() {
    // An edit in progress is not dropped unasked: refusing keeps the previous node.
    if (!ConfirmSaveChanges()) {
        // Refusing to save puts the selection back on the previous node, so the list keeps
        // matching the tree.
        dxDBTreeList1->selectKey(dxDBTreeList1->previousKey());
        return;
    }
    // Replaces the initial query that lists all customers with the area filter.
    QBaseInfo->setSql(BaseSelect + QString::fromUtf8(kAreaFilter));
    // The node's code is trimmed and given a trailing "%". For example, "A01 " becomes "A01%",
    // which lists the customers of A01 and of every area whose code starts with A01.
    QBaseInfo->setParam(QStringLiteral("AreaCode"),
                        QTypeTree->fieldByName(QStringLiteral("fCode"))->asString().trimmed() +
                            QLatin1Char('%'));
    QBaseInfo->open();
}

void TfrmBaseCustomer::acFilterExecute() {
    // The same search dialog is shown without blocking and brought to the front on each use.
    frmLookupProCus->show();
    frmLookupProCus->raise();
}
