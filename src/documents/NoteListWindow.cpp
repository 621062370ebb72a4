/*
 * Lists delivery notes by date range and by start-of-text filters on customer, order number,
 * salesman, vehicle, logistics company and payment method. The search runs from the search button
 * or from Enter in a date box. Notes show in an upper grid and the selected note's lines in a
 * lower grid fed through a master link. A tree of states and delivery ways narrows the loaded
 * notes with an in-memory filter without reading them again. The lists behind the filter boxes are
 * loaded when the window is shown. Printing and template design both bind the list and the company
 * row to the report first.
 */
#include "documents/NoteListWindow.h"

#include "documents/NoteStates.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "data/ReferenceLists.h"
#include "documents/NoteKit.h"
#include "documents/Templates.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPicker.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Cleared by both the destructor and FormClose, and only when it still points at this window.
Tfrm_shdlb* frm_shdlb = nullptr;

namespace {

// A missing order number, salesman, vehicle, logistics company or payment method
// counts as "0"; a note without a customer name is never listed.
const char* const kNotes = "select * from tsellout where rtrim(fkhmc) like :customer escape '\\'"
                           " and rtrim(ifnull(fddh, '0')) like :orderNo escape '\\'"
                           " and rtrim(ifnull(fseller, '0')) like :seller escape '\\'"
                           " and rtrim(ifnull(fShch, '0')) like :vehicle escape '\\'"
                           " and rtrim(ifnull(fwlgs, '0')) like :logistics escape '\\'"
                           " and rtrim(ifnull(fpaymode, '0')) like :payMode escape '\\'"
                           " and fDate >= :dateFrom and fDate < :dateAfter order by fID";
const char* const kLines = "select * from tselloutsub where fid = :fID order by id";

// The nodes of the state tree and the notes each one lets through; nodes without a
// column show every note.
struct TreeNode {
    // Compared with the clicked tree item's trimmed text to find the node's filter.
    const char* text;
    // 0 makes a top-level item; 1 makes a child of the nearest depth-0 entry above it.
    int depth;
    const char* column; // nullptr: no filter
    const char* value;
    bool unlike = false; // every note that holds a state other than the value
};
// The first entry has depth 0, so buildTree always has a parent before any child. Example: "已打印"
// keeps notes whose state is anything but "未打印".
const TreeNode kTree[] = {
    {"所有送货单", 0, nullptr, nullptr},      {"送货单状态", 0, nullptr, nullptr},
    {"待签回", 1, "Fstate", "已打印"},        {"已签回", 1, "Fstate", "已签回"},
    {"已作废", 1, "Fstate", "已作废"},        {"送货方式", 0, nullptr, nullptr},
    {"公司配送", 1, "Fsendtype", "公司配送"}, {"第三方物流配送", 1, "Fsendtype", "第三方物流配送"},
    {"客户自提", 1, "Fsendtype", "客户自提"}, {"打印状态", 0, nullptr, nullptr},
    {"未打印", 1, "Fstate", "未打印"},        {"已打印", 1, "Fstate", "未打印", true},
};

} // namespace

Tfrm_shdlb::Tfrm_shdlb(QWidget* parent) : Tbaseform(parent), grpt(std::make_unique<report::Report>()) {
    setObjectName(QStringLiteral("frm_shdlb"));
    setWindowTitle(QStringLiteral("送货单列表"));
    // Hides these inherited tool buttons along with any separator after each.
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton5}) {
        b->hide();
        if (QFrame* sep = SeparatorAfter(b)) sep->hide();
    }
    ToolButton11 = AddToolButton(QStringLiteral("ToolButton11"), QStringLiteral("打   印"),
                                 QStringLiteral("打印列表"), ToolButton9);
    ToolButton10 = AddToolButton(QStringLiteral("ToolButton10"), QStringLiteral(" 打印设置"),
                                 QStringLiteral("设计打印模板"), ToolButton9);
    // The order matters: queries exist before the filter boxes that list them and the grids that
    // show them, and all widgets exist before layout and wiring.
    createQueries();
    buildFilters();
    buildTree();
    buildGrids();
    layOutBody();
    wireActions();
}

void Tfrm_shdlb::createQueries() {
    // Every data set here is read-only and owned by the window.
    auto query = [this](db::Connection* c, const char* name, const char* sql) {
        auto* ds = new db::DataSet(c, this);
        ds->setObjectName(QString::fromLatin1(name));
        ds->setSql(QString::fromUtf8(sql));
        ds->setReadOnly(true);
        return ds;
    };
    qrkmx = query(DM->ADOCon, "qrkmx", kNotes);
    Qdetail = query(DM->ADOCon, "Qdetail", kLines);
    // The line query's :fID takes its value from the current note, so moving through notes reloads
    // its lines.
    Qdetail->setMasterSource(qrkmx);
    qgys = query(DM->ADOCon, "qgys", lookuplists::kCustomers);
    Qseller = query(dmClient->adocnClient, "Qseller", lookuplists::kSalesmen);
    qshch = query(dmClient->adocnClient, "qshch", lookuplists::kVehicles);
    Qwlgs = query(dmClient->adocnClient, "Qwlgs", lookuplists::kLogistics);
    Qfkfs = query(dmClient->adocnClient, "Qfkfs", lookuplists::kPaymentMethods);
}

void Tfrm_shdlb::buildFilters() {
    auto* filters = new QFrame(Panel1);
    filters->setObjectName(QStringLiteral("Panel2"));
    auto* rows = new QGridLayout(filters);
    using LC = db::LookupColumn;
    auto lookup = [filters](const char* name, db::DataSet* list, const QString& key,
                            const QList<LC>& columns) {
        auto* box = new grid::LookupCombo(list, key, columns, filters);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(120);
        return box;
    };
    dt1 = notekit::datePicker("dt1", filters);
    dt2 = notekit::datePicker("dt2", filters);
    dblk1 = lookup("dblk1", qgys, QStringLiteral("fname"),
                   {LC{QStringLiteral("fname"), QStringLiteral("名称"), 30}});
    DBLK_SELLER = lookup("DBLK_SELLER", Qseller, QStringLiteral("fname"),
                         {LC{QStringLiteral("fname"), QStringLiteral("姓名"), 12},
                          LC{QStringLiteral("fcode"), QStringLiteral("编号"), 10}});
    DBLK_SHCH = lookup("DBLK_SHCH", qshch, QStringLiteral("low_value"),
                       {LC{QStringLiteral("low_value"), QStringLiteral("送货车号"), 16}});
    Edit4 = new QLineEdit(filters);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    DBLK_WLGS = lookup("DBLK_WLGS", Qwlgs, QStringLiteral("low_value"),
                       {LC{QStringLiteral("low_value"), QStringLiteral("快递物流"), 16}});
    DBLK_FKFS = lookup("DBLK_FKFS", Qfkfs, QStringLiteral("low_value"),
                       {LC{QStringLiteral("low_value"), QStringLiteral("付款方式"), 16}});
    // Pair n goes into grid columns 2n (right-aligned label) and 2n+1 (control). Setting the buddy
    // lets the label's accelerator focus the control.
    auto place = [filters, rows](int row, int pair, const QString& caption, QWidget* control) {
        auto* l = new QLabel(caption, filters);
        l->setBuddy(control);
        rows->addWidget(l, row, pair * 2, Qt::AlignRight);
        rows->addWidget(control, row, pair * 2 + 1);
    };
    auto* dates = new QWidget(filters);
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(0, 0, 0, 0);
    auto* to = new QLabel(QStringLiteral("到"), dates);
    to->setBuddy(dt2);
    dt1->setParent(dates);
    dt2->setParent(dates);
    dateRow->addWidget(dt1);
    dateRow->addWidget(to);
    dateRow->addWidget(dt2);
    place(0, 0, QStringLiteral("日  期:"), dates);
    place(0, 1, QStringLiteral("客  户:"), dblk1);
    place(0, 2, QStringLiteral("业务员："), DBLK_SELLER);
    place(1, 0, QStringLiteral("送货车号："), DBLK_SHCH);
    place(1, 1, QStringLiteral("订单号："), Edit4);
    place(1, 2, QStringLiteral("物流公司："), DBLK_WLGS);
    place(1, 3, QStringLiteral("付款方式："), DBLK_FKFS);
    // Column 8 sits after the widest row's last control, so extra width goes there instead of
    // stretching the boxes.
    rows->setColumnStretch(8, 1);
    static_cast<QVBoxLayout*>(Panel1->layout())->insertWidget(0, filters);
}

// The notes by state, way of delivery and printing.
void Tfrm_shdlb::buildTree() {
    TreeView1 = new QTreeWidget(Panel3);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    QTreeWidgetItem* parentItem = nullptr;
    for (const TreeNode& node : kTree) {
        const QStringList text{QString::fromUtf8(node.text)};
        // A depth-1 node attaches to the top-level item created most recently.
        if (node.depth == 0)
            TreeView1->addTopLevelItem(parentItem = new QTreeWidgetItem(text));
        else
            parentItem->addChild(new QTreeWidgetItem(text));
    }
}

void Tfrm_shdlb::buildGrids() {
    using notekit::column;
    const QString money = QStringLiteral("0.00");
    // Adds a summing footer; only money columns get the two-decimal footer format.
    auto sum = [&money](db::GridColumn c, bool isMoney) {
        c.footer = db::FooterKind::Sum;
        if (isMoney) c.footerFormat = money;
        return c;
    };
    DBGridEh1 = new grid::DBGrid(Panel3);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(qrkmx);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setRowNumbers(true);
    DBGridEh1->setFooterVisible(true);
    db::GridColumn state = column("Fstate", "状态", 8);
    // The state column's footer counts the notes.
    state.footer = db::FooterKind::Count;
    DBGridEh1->setColumns(
        {state, column("fNO", "单号", 14), column("fDate", "日期", 10, QStringLiteral("yyyy-MM-dd")),
         column("fkhmc", "客户", 20), column("fseller", "业务员", 8), column("fpaymode", "付款方式", 10),
         sum(column("FfreightMoney", "运费", 10, money), true),
         sum(column("Fcurrentmoney", "总金额", 12, money), true), column("Fsendtype", "送货方式", 12),
         column("fShch", "送货车号", 10), column("fwlgs", "物流公司", 12), column("fwldh", "物流单号", 12),
         column("fRemarks", "备注", 16), column("fMaker", "制单人", 8)});
    // The row numbers and the first four columns stay in view.
    DBGridEh1->setFrozenColumns(4);

    DBGridEh2 = new grid::DBGrid(Panel3);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(Qdetail);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setFooterVisible(true);
    DBGridEh2->setColumns({column("fcode", "产品编码", 12), column("FNAME", "品名", 16),
                           column("FSPEC", "规格", 10), column("FCOLOR", "颜色", 8),
                           column("FUNITS", "单位", 6), sum(column("fSOQty", "件数", 8), false),
                           sum(column("fQty", "数量", 8), false), column("fUnitPrice", "单价", 10, money),
                           sum(column("fMoney", "金额", 10, money), true), column("fddh", "订单号", 10),
                           column("fnotes", "备注", 16)});

    // The export grid: the notes as the Excel file lists them; the line columns stay
    // empty in this list of headers.
    dxDBGrid1->hide();
    dxDBGrid1->setDataSet(qrkmx);
    dxDBGrid1->setColumns(
        {column("fNO", "送货单号"),       column("fkhmc", "客户"),
         column("fddh", "订单号"),        column("fDate", "日期", 0, QStringLiteral("yyyy-MM-dd")),
         column("fseller", "业务员"),     column("fShch", "送货车号"),
         column("FNAME", "名称"),         column("FSPEC", "规格"),
         column("FUNITS", "单位"),        column("fQty", "数量"),
         column("fUnitPrice", "单价"),    column("fMoney", "金额"),
         column("fRemarks", "备注"),      column("fRemarks2", "备注2"),
         column("fMaker", "制单人"),      column("fCancelFlag", "作废"),
         column("fSubmitUser", "签回人"), column("fSubmitDate", "签回日期"),
         column("fSubmitFlag", "签回"),   column("fcode", "产品编码")});
}

// The tree on the left, the notes over their lines on the right.
void Tfrm_shdlb::layOutBody() {
    auto* grids = new QSplitter(Qt::Vertical, Panel3);
    grids->setObjectName(QStringLiteral("Splitter2"));
    grids->addWidget(DBGridEh1);
    grids->addWidget(DBGridEh2);
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Horizontal, Panel3);
    body->setObjectName(QStringLiteral("Splitter3"));
    body->addWidget(TreeView1);
    body->addWidget(grids);
    body->setStretchFactor(1, 1);
    body->setSizes({160, 800});
    Panel3->layout()->addWidget(body);
}

void Tfrm_shdlb::wireActions() {
    connect(ToolButton6, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { ToolButton6Click(); }); });
    connect(ToolButton11, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { ToolButton11Click(); }); });
    connect(ToolButton10, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { ToolButton10Click(); }); });
    // A click on any item applies that node's filter to the notes already loaded.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // Both typing and closing the drop-down update the customer code shown as the tooltip.
    connect(dblk1, &QComboBox::editTextChanged, this, [this] { dblk1Change(); });
    connect(dblk1, &grid::LookupCombo::closedUp, this, [this] { dblk1Change(); });
    connect(dblk1, &grid::LookupCombo::doubleClicked, this,
            [this] { runGuarded(this, [this] { dblk1DblClick(); }); });
    // The filter catches Enter in both date boxes; see eventFilter.
    dt1->installEventFilter(this);
    dt2->installEventFilter(this);
}

Tfrm_shdlb::~Tfrm_shdlb() {
    if (frm_shdlb == this) frm_shdlb = nullptr;
}

void Tfrm_shdlb::showEvent(QShowEvent* event) {
    Tbaseform::showEvent(event);
    // Spontaneous shows come from the window system, for example after a restore, so the dates and
    // filter boxes reset only when the program itself shows the window.
    if (!event->spontaneous()) FormShow();
}

bool Tfrm_shdlb::eventFilter(QObject* watched, QEvent* event) {
    // Enter or keypad Enter in either date box runs the search and is consumed, so the date box
    // does not handle it.
    if ((watched == dt1 || watched == dt2) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runGuarded(this, [this] { ToolButton6Click(); });
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

void Tfrm_shdlb::FormShow() {
    dt1->setDate(sysclock::today());
    dt2->setDate(sysclock::today());
    runGuarded(this, [this] {
        // Lists already open are read again so entries added since the last show appear.
        for (db::DataSet* list : {qgys, Qseller, qshch, Qwlgs, Qfkfs})
            list->isActive() ? list->requery() : list->open();
    });
    // A look-up list's reload would put its first entry into the box.
    for (grid::LookupCombo* box : {dblk1, DBLK_SELLER, DBLK_SHCH, DBLK_WLGS, DBLK_FKFS}) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
    TreeView1->expandAll();
    // Without the price right the lines hold no unit price and amount, so no view of
    // the grid can read them; the notes' freight and total stay.
    const bool prices = !PriceRightFlag.trimmed().isEmpty();
    Qdetail->setWithheldFields(prices ? QStringList()
                                      : QStringList{QStringLiteral("fUnitPrice"), QStringLiteral("fMoney")});
    DBGridEh2->setColumnVisible(QStringLiteral("fUnitPrice"), prices);
    DBGridEh2->setColumnVisible(QStringLiteral("fMoney"), prices);
}

void Tfrm_shdlb::FormClose(CloseAction& action) {
    Tbaseform::FormClose(action);
    if (frm_shdlb == this) frm_shdlb = nullptr;
}

void Tfrm_shdlb::ToolButton6Click() {
    // Any tree filter is dropped, so a new search always shows every note it finds.
    qrkmx->clearFilter();
    qrkmx->close();
    // An empty box gives "%", which matches anything, including the "0" that kNotes substitutes
    // for a missing value.
    auto text = [](const QString& t) { return notekit::startsWith(t.trimmed()); };
    qrkmx->setParam(QStringLiteral("customer"), text(dblk1->currentText()));
    qrkmx->setParam(QStringLiteral("orderNo"), text(Edit4->text()));
    qrkmx->setParam(QStringLiteral("seller"), text(DBLK_SELLER->currentText()));
    qrkmx->setParam(QStringLiteral("vehicle"), text(DBLK_SHCH->currentText()));
    qrkmx->setParam(QStringLiteral("logistics"), text(DBLK_WLGS->currentText()));
    qrkmx->setParam(QStringLiteral("payMode"), text(DBLK_FKFS->currentText()));
    qrkmx->setParam(QStringLiteral("dateFrom"), notekit::dayStart(dt1->date()));
    // dt2's following day is the exclusive bound, so notes from the whole of the last day are
    // included.
    qrkmx->setParam(QStringLiteral("dateAfter"), notekit::dayAfter(dt2->date()));
    qrkmx->open();
    // Lines are read again for the note that is now current.
    Qdetail->isActive() ? Qdetail->requery() : Qdetail->open();
    if (qrkmx->isEmpty()) dialogs::message(QStringLiteral("对不起,无相应数据!"), this);
}

void Tfrm_shdlb::TreeView1Click() {
    const QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    const QString text = item->text(0).trimmed();
    // Nodes are found by text. Group headers and "所有送货单" have no column and remove the filter.
    for (const TreeNode& node : kTree) {
        if (text != QString::fromUtf8(node.text)) continue;
        if (!node.column) {
            qrkmx->clearFilter();
            return;
        }
        const QString column = QString::fromLatin1(node.column);
        const QString value = QString::fromUtf8(node.value);
        const bool unlike = node.unlike;
        // A note without a state was never printed: it counts as "未打印".
        const bool unprinted = column == QLatin1String("Fstate") && value == notestate::Unprinted;
        qrkmx->setFilter([column, value, unlike, unprinted](const db::RecordView& row) {
            const QVariant v = row.value(column);
            const QString s = v.isNull() ? QString() : v.toString().trimmed();
            if (s.isEmpty()) return unprinted && !unlike;
            return unlike ? s != value : s == value;
        });
        return;
    }
}

void Tfrm_shdlb::dblk1Change() {
    const QString text = dblk1->currentText().trimmed();
    QString code;
    // Looks for an exact trimmed name among the loaded customers. An empty box, or no match,
    // leaves the tooltip empty.
    for (int row = 0; !text.isEmpty() && row < qgys->recordCount(); ++row)
        if (qgys->valueAt(row, QStringLiteral("fname")).toString().trimmed() == text) {
            code = qgys->valueAt(row, QStringLiteral("fcode")).toString().trimmed();
            break;
        }
    dblk1->setToolTip(code);
}

void Tfrm_shdlb::dblk1DblClick() {
    // The customer is read again by the id found in SelectedRecordId. Column 1 fills the box and
    // column 0 becomes the tooltip.
    if (pickCustomer(this) <= 0) return;
    const db::ResultSet r = DM->ADOCon->select(QString::fromUtf8(lookuplists::kCustomerById),
                                               {{QStringLiteral("id"), SelectedRecordId}});
    if (r.rows.empty()) return;
    dblk1->setEditText(r.rows.front().at(1).toString());
    dblk1->setToolTip(r.rows.front().at(0).toString());
}

void Tfrm_shdlb::BindTemplate() {
    // Both print and design bind first, so the report always sees the current list and company
    // row.
    BindTemplateRows(*grpt, qrkmx);
    RefreshCompanyRow(DM->QCompanyInfo);
    grpt->setDataSet(QString::fromLatin1(rptnames::MainCompany), DM->QCompanyInfo);
}

void Tfrm_shdlb::ToolButton11Click() {
    BindTemplate();
    PrintFromTemplate(*grpt, QString::fromLatin1(TemplateFile), this);
}

void Tfrm_shdlb::ToolButton10Click() {
    BindTemplate();
    DesignTemplate(*grpt, QString::fromLatin1(TemplateFile), this);
}
