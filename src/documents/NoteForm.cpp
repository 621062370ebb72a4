/*
 * Builds and runs the delivery-note window on top of the bill base. The constructor points QMaster
 * at notes from a date, QDetail at the current note's lines and the header and line look-up lists
 * at their queries, then builds widgets, layout, line grid and menus, and ends with FormCreate.
 * FormCreate loads the company options, opens the lists and opens the notes of the last 30 days.
 * Saving totals the lines into the header and, for a new note, draws its hand number from the
 * customer's notes of the month. The close box only minimises the window unless exiting_ is set by
 * 关闭 or by a failed opening.
 */
#include "documents/NoteForm.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/ReferenceLists.h"
#include "dbui/FieldLink.h"
#include "documents/NoteBatchWindow.h"
#include "documents/NoteKit.h"
#include "documents/NoteOptions.h"
#include "documents/NotePrinting.h"
#include "documents/NoteSearchDialog.h"
#include "documents/NoteStates.h"
#include "forms/FormSlot.h"
#include "forms/MainFrame.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/FormKit.h"
#include "masterdata/LogisticsCompanyList.h"
#include "masterdata/PaymentMethodList.h"
#include "masterdata/VehicleList.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

// Cleared by the destructor and by FormClose while it still points at this window.
// ReferenceListChanged and the batch window read it to find the open note form.
TfrmCustomerOut* frmCustomerOut = nullptr;

using notekit::hasValue;

namespace {

// OpenNotes binds fromDate as yyyy-MM-dd text, 30 days before today.
const char* const kNotesSince = "select * from tsellout where fDate >= :fromDate";
// QDetail takes fID from QMaster, its master source, so it follows the current note.
const char* const kLines = "select * from tSellOutSub where fID=:fID ORDER BY ID";

// The three trefcode lists below are told apart only by domain_no and are ordered by tag.
const char* const kDeliveryMethods = "Select * from trefcode where domain_no='送货方式' order by tag";
const char* const kPaymentTerms = "Select * from trefcode where domain_no='货款期限' order by tag";
const char* const kSalesCategories = "Select * from trefcode where domain_no='销售类别' order by tag";
const char* const kStorages = "select fId,fCode,fName from tStorage Order by fCode";
const char* const kStorageManagers = "select fID,fCode,fName from vStorageManager";
const char* const kSellOrders = "Select fID,fNO,fCustomerID from vSOWorking";

// Only products whose fstatus is nonzero are offered, ordered by name under the pinyin collation,
// as kProductNames is.
const char* const kProducts =
    "select fID,fCode,fName,fSpec,fcolor,fUnitsName,fpreprice,fretailprice from tproduct "
    "where fstatus<>0 order by fname collate pinyin";
const char* const kSpecs = "select * from view_cpgg  order by fspec";
const char* const kColours = "Select * from trefcode where domain_no='颜色' order by low_value";
const char* const kUnits = "select * from view_units order by funits";
const char* const kProductInfo = "select * from view_cpinfo  order by fcode";
const char* const kProductNames = "select * from view_cpname  order by fname collate pinyin";

// Notes of one customer code in one month; a missing code counts as an empty one.
const char* const kNotesOfMonth =
    "select count(*) from tsellout where coalesce(trim(fkhbh), '') = :code collate nocase"
    " and fDate >= :monthStart and fDate < :nextMonth";
// FlatButton1Click reads these columns by position: 0 code, 1 name, 2 contact, 3 telephone, 4
// address. Reordering them here changes which note fields get which value.
const char* const kCustomerById =
    "select fCode, fName, fRelation, ftel, faddress from tCustomer where fid = :id";

// The lines grid's column widths in characters, one key per grid position.
const char* const kGridConfigFile = "DBConfig.ini";
const char* const kGridConfigSection = "A001";
// Ten keys, one for each of the ten columns buildLineColumns makes, in the same order. FormShow
// and SaveGridConfig pair key i with grid column i, so a column added or moved there needs its key
// moved here.
const char* const kGridKeys[] = {
    "DBDETAIL.FCODE", "DBDETAIL.FNAME",      "DBDETAIL.FSPEC",  "DBDETAIL.FCOLOR",   "DBDETAIL.Funits",
    "DBDETAIL.Fqty",  "DBDETAIL.Funitprice", "DBDETAIL.Fmoney", "DBDETAIL.Forderno", "DBDETAIL.Fnotes"};

// Delete empties the column a look-up box of the header shows (only while the note
// is being edited).
class LookupBoxKeys : public QObject {
public:
    // Parented to the box, so the filter is destroyed with it. It watches the box's key presses.
    LookupBoxKeys(QComboBox* box, std::function<void()> clear) : QObject(box), clear_(std::move(clear)) {
        box->installEventFilter(this);
    }

protected:
    // Only a plain Delete is taken. After clear_ runs, the event is swallowed so the box does not
    // handle the key itself. Shift+Delete and every other key pass on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                clear_();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> clear_;
};

// AppDir is joined to the file name with no separator added.
QString gridConfigFile() {
    return AppDir + QString::fromLatin1(kGridConfigFile);
}

QLabel* buddyLabel(const QString& text, QWidget* control, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(control);
    return l;
}

} // namespace

// FormCreate runs inside this constructor, so its virtual steps resolve to this class's versions.
// Overrides in a derived class are not yet in effect at that point.
TfrmCustomerOut::TfrmCustomerOut(QWidget* parent) : TfrmBillBase(parent) {
    setObjectName(QStringLiteral("frmCustomerOut"));
    setWindowTitle(QStringLiteral("送货单"));
    setWindowState(Qt::WindowMaximized);
    BillType = 2;
    lblBillCaption->setText(QStringLiteral("送货单"));

    // The order matters: queries come before the widgets bound to them, and fields before the
    // header layout and wiring. Formats and columns come before the line wiring, which reads grid
    // columns. FormCreate runs last so it finds every widget.
    setupQueries();
    buildHeaderFields();
    layOutHeader();
    wireHeader();
    buildBarcodeBox();
    setDisplayFormats();
    buildLineColumns();
    wireLines();
    buildLineMenu();
    buildPrintMenu();
    FormCreate();
}

void TfrmCustomerOut::setupQueries() {
    QMaster->setSql(QString::fromUtf8(kNotesSince));
    QDetail->setSql(QString::fromUtf8(kLines));
    // Ties the lines to the current note, so moving in QMaster moves QDetail with it.
    QDetail->setMasterSource(QMaster);
    QProducts->setSql(QString::fromUtf8(kProducts));

    auto list = [this](const char* name, const char* sql) {
        return clientQuery(this, QString::fromLatin1(name), QString::fromUtf8(sql));
    };
    QCustomer = list("QCustomer", lookuplists::kCustomerContacts);
    Qseller = list("Qseller", lookuplists::kSalesmen);
    QSHCH = list("QSHCH", lookuplists::kVehicles);
    Qwlgs = list("Qwlgs", lookuplists::kLogistics);
    Qfkfs = list("Qfkfs", lookuplists::kPaymentMethods);
    Qpsfs = list("Qpsfs", kDeliveryMethods);
    QHKQX = list("QHKQX", kPaymentTerms);
    QXSLB = list("QXSLB", kSalesCategories);
    QStorage = list("QStorage", kStorages);
    QStorageManager = list("QStorageManager", kStorageManagers);
    QSellOrder = list("QSellOrder", kSellOrders);
    qcpgg = list("qcpgg", kSpecs);
    qcpys = list("qcpys", kColours);
    qunits = list("qunits", kUnits);
    qcpinfo = list("qcpinfo", kProductInfo);
    qcpname = list("qcpname", kProductNames);
    // A reference-list editor that reports a change makes ReferenceListChanged re-read the
    // matching header list.
    connect(TReferenceLists::notice(), &TReferenceLists::changed, this,
            &TfrmCustomerOut::ReferenceListChanged);
}

void TfrmCustomerOut::buildHeaderFields() {
    // A false tabStop gives ClickFocus, so Tab skips the name, contact, telephone, fax, address
    // and freight fields while a click still edits them.
    auto edit = [this](const char* name, const QString& field, bool tabStop = true) {
        auto* e = new QLineEdit(pnlTop);
        e->setObjectName(QString::fromLatin1(name));
        db::bind(e, dsMaster, field);
        if (!tabStop) e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    // NoFocus keeps Tab from ever landing on the small buttons; they act only on a click.
    auto smallButton = [this](const char* name, const QString& tip) {
        auto* b = new QPushButton(QStringLiteral("…"), pnlTop);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setFixedWidth(24);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    using LC = db::LookupColumn;
    // The customer box stores the chosen row's fCode in fkhbh. The name and contact fields are
    // filled by dblk_khbhCloseUp, not by the binding.
    dblk_khbh = headerLookup("dblk_khbh", QCustomer, QStringLiteral("fCode"),
                             {LC{QStringLiteral("fCode"), QStringLiteral("编码"), 10},
                              LC{QStringLiteral("fName"), QStringLiteral("名称"), 30}},
                             QStringLiteral("fkhbh"));
    dblk_khbh->setToolTip(QStringLiteral("如果客户需要自动记忆，可以不输入编号，软件将自动生成编号。"));
    FlatButton1 = smallButton("FlatButton1", QStringLiteral("客户检索"));
    FlatButton2 = smallButton("FlatButton2", QStringLiteral("客户基础资料"));
    dbedtHandWorkNO = edit("dbedtHandWorkNO", QStringLiteral("fHandWorkNO"));
    dbedtddh = edit("dbedtddh", QStringLiteral("fddh"));
    // The salesman box shows and stores fName, so fseller holds a name, not a code.
    DBLK_SELLER = headerLookup("DBLK_SELLER", Qseller, QStringLiteral("fName"),
                               {LC{QStringLiteral("fName"), QStringLiteral("姓名"), 12},
                                LC{QStringLiteral("fCode"), QStringLiteral("编号"), 10}},
                               QStringLiteral("fseller"));
    dbedtkhmc = edit("dbedtkhmc", QStringLiteral("fkhmc"), false);
    dbedtlxr = edit("dbedtlxr", QStringLiteral("flxr"), false);
    dbedtlxdh = edit("dbedtlxdh", QStringLiteral("flxdh"), false);
    // Every reference list keys on and shows low_value, so the note stores the text as listed.
    auto refList = [this](const char* name, db::DataSet* list, const QString& caption, const QString& field) {
        return headerLookup(name, list, QStringLiteral("low_value"),
                            {LC{QStringLiteral("low_value"), caption, 20}}, field);
    };
    dblk_psfs = refList("dblk_psfs", Qpsfs, QStringLiteral("配送方式"), QStringLiteral("Fsendtype"));
    dbedtfax = edit("dbedtfax", QStringLiteral("ffax"), false);
    dbedtlxdz = edit("dbedtlxdz", QStringLiteral("flxdz"), false);
    dblk_shch = refList("dblk_shch", QSHCH, QStringLiteral("送货车号"), QStringLiteral("fShch"));
    BTN_SHCH = smallButton("BTN_SHCH", QStringLiteral("送货车号维护"));
    dblk_fkfs = refList("dblk_fkfs", Qfkfs, QStringLiteral("付款方式"), QStringLiteral("fpaymode"));
    BTN_FKFS = smallButton("BTN_FKFS", QStringLiteral("付款方式维护"));
    dblk_hkqx = refList("dblk_hkqx", QHKQX, QStringLiteral("货款期限"), QStringLiteral("fhkqx"));
    dblk_xslb = refList("dblk_xslb", QXSLB, QStringLiteral("销售类别"), QStringLiteral("fxslb"));
    dblk_wlgs = refList("dblk_wlgs", Qwlgs, QStringLiteral("快递物流"), QStringLiteral("fwlgs"));
    BTN_WLGS = smallButton("BTN_WLGS", QStringLiteral("物流公司维护"));
    dbmemRemarks = new QPlainTextEdit(pnlTop);
    dbmemRemarks->setObjectName(QStringLiteral("dbmemRemarks"));
    // Tab moves to the next field instead of typing a tab into the remarks.
    dbmemRemarks->setTabChangesFocus(true);
    dbmemRemarks->setFixedHeight(48);
    db::bind(dbmemRemarks, dsMaster, QStringLiteral("fRemarks"));
    dbedtwldh = edit("dbedtwldh", QStringLiteral("fwldh"));
    dbedtFreightMoney = edit("dbedtFreightMoney", QStringLiteral("FfreightMoney"), false);
    // The labels show the bound field's text and cannot be edited.
    auto redText = [this](const char* name, const QString& field) {
        auto* l = new QLabel(pnlTop);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color: red;"));
        db::bind(l, dsMaster, field);
        return l;
    };
    dbtxtState = redText("dbtxtState", QStringLiteral("Fstate"));
    dbtxtzt1 = redText("dbtxtzt1", QStringLiteral("fzt1"));
    chkSjxs = new QCheckBox(QStringLiteral("按实际行数打印"), pnlTop);
    chkSjxs->setObjectName(QStringLiteral("chkSjxs"));
    Button1 = new QPushButton(QStringLiteral("加密"), pnlTop);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(QStringLiteral("解密"), pnlTop);
    Button3->setObjectName(QStringLiteral("Button3"));
}

void TfrmCustomerOut::layOutHeader() {
    // Four label/control pairs a row; a control with buttons shares its cell with them.
    auto place = [this](int row, int pair, const QString& caption, QWidget* control,
                        std::initializer_list<QWidget*> buttons = {}, int pairSpan = 1) {
        // Pair p uses grid column 2p for the label and 2p+1 for the control. A span of n pairs
        // covers 2n-1 columns: the address at pair 1 with span 3 takes columns 3 to 7.
        HeaderLayout->addWidget(buddyLabel(caption, control, pnlTop), row, pair * 2, Qt::AlignRight);
        if (buttons.size() == 0) {
            HeaderLayout->addWidget(control, row, pair * 2 + 1, 1, pairSpan * 2 - 1);
            return;
        }
        auto* cell = new QHBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(control, 1);
        for (QWidget* b : buttons)
            cell->addWidget(b);
        HeaderLayout->addLayout(cell, row, pair * 2 + 1, 1, pairSpan * 2 - 1);
    };
    place(0, 0, QStringLiteral("客户编号："), dblk_khbh, {FlatButton1, FlatButton2});
    place(0, 1, QStringLiteral("手工单号："), dbedtHandWorkNO);
    place(0, 2, QStringLiteral("合同号："), dbedtddh);
    place(0, 3, QStringLiteral("业务员："), DBLK_SELLER);
    place(1, 0, QStringLiteral("客户名称："), dbedtkhmc);
    place(1, 1, QStringLiteral("联系人："), dbedtlxr);
    place(1, 2, QStringLiteral("联系电话："), dbedtlxdh);
    place(1, 3, QStringLiteral("送货方式："), dblk_psfs);
    place(2, 0, QStringLiteral("传    真："), dbedtfax);
    place(2, 1, QStringLiteral("地址："), dbedtlxdz, {}, 3);
    place(3, 0, QStringLiteral("送货车号："), dblk_shch, {BTN_SHCH});
    place(3, 1, QStringLiteral("付款方式："), dblk_fkfs, {BTN_FKFS});
    place(3, 2, QStringLiteral("货款期限："), dblk_hkqx);
    place(3, 3, QStringLiteral("销售类别："), dblk_xslb);
    place(4, 0, QStringLiteral("物流公司："), dblk_wlgs, {BTN_WLGS});
    place(4, 1, QStringLiteral("物流单号："), dbedtwldh);
    place(4, 2, QStringLiteral("运费："), dbedtFreightMoney);
    // Nested rows get no spacing of their own from a grid whose two spacings differ.
    auto* state = new QHBoxLayout;
    state->setSpacing(HeaderLayout->horizontalSpacing() * 2);
    state->addWidget(dbtxtState);
    state->addWidget(dbtxtzt1);
    state->addStretch(1);
    // The state label sits in column 6, the label column of pair 3 on row 4.
    HeaderLayout->addWidget(buddyLabel(QStringLiteral("状态："), dbtxtState, pnlTop), 4, 6, Qt::AlignRight);
    HeaderLayout->addLayout(state, 4, 7);
    // The remarks at pair 0 with span 2 take columns 1 to 3, which leaves columns 4 to 7 of row 5
    // for the extras row.
    place(5, 0, QStringLiteral("备　　注："), dbmemRemarks, {}, 2);
    auto* extras = new QHBoxLayout;
    extras->setSpacing(HeaderLayout->horizontalSpacing());
    extras->addWidget(chkSjxs);
    extras->addStretch(1);
    extras->addWidget(Button1);
    extras->addWidget(Button3);
    HeaderLayout->addLayout(extras, 5, 4, 1, 4);
    // Only the control columns 1, 3, 5 and 7 stretch; label columns keep their natural width.
    for (int c = 1; c < 8; c += 2)
        HeaderLayout->setColumnStretch(c, 1);
}

void TfrmCustomerOut::wireHeader() {
    // Each header handler runs inside runGuarded, so its failures take the same path as the batch
    // window's.
    connect(FlatButton1, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { FlatButton1Click(); }); });
    connect(FlatButton2, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { FlatButton2Click(); }); });
    connect(dblk_khbh, &grid::LookupCombo::doubleClicked, this,
            [this] { runGuarded(this, [this] { dblk_khbhDblClick(); }); });
    connect(BTN_SHCH, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { BTN_SHCHClick(); }); });
    connect(BTN_WLGS, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { BTN_WLGSClick(); }); });
    connect(BTN_FKFS, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { BTN_FKFSClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Button3Click(); }); });
    connect(dblk_khbh, &grid::LookupCombo::closedUp, this,
            [this] { runGuarded(this, [this] { dblk_khbhCloseUp(); }); });
    connect(DBLK_SELLER, &grid::LookupCombo::closedUp, this,
            [this] { runGuarded(this, [this] { DBLK_SELLERCloseUp(); }); });
}

void TfrmCustomerOut::buildBarcodeBox() {
    lblMaker->show();
    dbedtMaker->show();
    lblBarcode = new QLabel(QStringLiteral("条码输入(F9):"), pnlBottom);
    lblBarcode->setObjectName(QStringLiteral("lblBarcode"));
    edt_barcode = new QLineEdit(pnlBottom);
    edt_barcode->setObjectName(QStringLiteral("edt_barcode"));
    lblBarcode->setBuddy(edt_barcode);
    BottomLayout->addSpacing(20);
    BottomLayout->addWidget(lblBarcode);
    BottomLayout->addWidget(edt_barcode);
    BottomLayout->addStretch(1);
    // A window-wide shortcut, so F9 works from any child. FormKeyDown clears the barcode box and
    // puts the focus in it.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F9); });
}

void TfrmCustomerOut::setDisplayFormats() {
    // Prices show four decimals.
    QDetail->fieldByName(QStringLiteral("fUnitPrice"))->displayFormat = QStringLiteral("0.0000");
    QDetail->fieldByName(QStringLiteral("fPrePrice"))->displayFormat = QStringLiteral("0.0000");
    // Money shows its two decimals, as it is printed.
    QDetail->fieldByName(QStringLiteral("fMoney"))->displayFormat = QStringLiteral("0.00");
    // The header's money fields use the same two decimals as the line amounts.
    for (const char* money : {"FfreightMoney", "famountmoney", "Fcurrentmoney", "fbalancemoney"})
        QMaster->fieldByName(QString::fromLatin1(money))->displayFormat = QStringLiteral("0.00");
}

void TfrmCustomerOut::buildLineColumns() {
    using LC = db::LookupColumn;
    auto column = [](const QString& field, int chars, const QString& caption) {
        db::GridColumn c;
        c.field = field;
        c.chars = chars;
        c.caption = caption;
        return c;
    };
    auto lookupColumn = [&](const QString& field, int chars, const QString& caption, const char* editor,
                            db::DataSet* list, const QString& key, const QList<LC>& shown) {
        db::GridColumn c = column(field, chars, caption);
        c.editor = db::CellEditor::Lookup;
        c.editorName = QString::fromLatin1(editor);
        c.lookupList = list;
        c.lookupKeyField = key;
        c.lookupColumns = shown;
        return c;
    };
    const QList<LC> byCode = {LC{QStringLiteral("fCode"), QStringLiteral("代码"), 15},
                              LC{QStringLiteral("fName"), QStringLiteral("名称"), 20},
                              LC{QStringLiteral("fSpec"), QStringLiteral("规格"), 10},
                              LC{QStringLiteral("fcolor"), QStringLiteral("颜色"), 10},
                              LC{QStringLiteral("fUnitsName"), QStringLiteral("单位"), 10}};
    // The name column offers the same columns as the code column, with the name first.
    QList<LC> byName = byCode;
    byName.swapItemsAt(0, 1);
    SetDetailColumns(
        {lookupColumn(QStringLiteral("fcode"), 17, QStringLiteral("产品代码"), "DBLK_CPCODE", QProducts,
                      QStringLiteral("fCode"), byCode),
         lookupColumn(QStringLiteral("FNAME"), 21, QStringLiteral("产品名称"), "dblk_cpmc", QProducts,
                      QStringLiteral("fName"), byName),
         lookupColumn(QStringLiteral("FSPEC"), 12, QStringLiteral("规格型号"), "dblk_cpgg", qcpgg,
                      QStringLiteral("fSpec"), {LC{QStringLiteral("fSpec"), QStringLiteral("规格"), 20}}),
         lookupColumn(QStringLiteral("FCOLOR"), 12, QStringLiteral("颜色"), "dblk_cpys", qcpys,
                      QStringLiteral("low_value"),
                      {LC{QStringLiteral("low_value"), QStringLiteral("颜色"), 12}}),
         lookupColumn(QStringLiteral("FUNITS"), 6, QStringLiteral("单位"), "dblk_units", qunits,
                      QStringLiteral("funits"), {LC{QStringLiteral("funits"), QString(), 10}}),
         column(QStringLiteral("fQty"), 10, QStringLiteral("数量")),
         column(QStringLiteral("fUnitPrice"), 13, QStringLiteral("单价")),
         column(QStringLiteral("fMoney"), 10, QStringLiteral("金额")),
         column(QStringLiteral("fddh"), 9, QStringLiteral("订单号")),
         column(QStringLiteral("fnotes"), 13, QStringLiteral("备注"))},
        QStringLiteral("fMoney"));
}

void TfrmCustomerOut::wireLines() {
    // The amount follows the quantity as it is entered, not only at the line's post.
    QDetail->fieldByName(QStringLiteral("fQty"))->onChange = [this](db::Field&) {
        // The quantity is validated before the amount is worked out from it.
        QDetailfQtyValidate();
        SetLineAmount();
    };
    QDetail->fieldByName(QStringLiteral("fUnitPrice"))->onChange = [this](db::Field&) {
        QDetailfUnitPriceChange();
    };
    // Maps a grid column index to its field; an index out of range gives an empty field name,
    // which matches no handler.
    auto lineColumn = [this](int column) { return wwDGDetail->columns().value(column).field; };
    // Only the code and name columns have close-up and double-click steps. The other look-up
    // columns close up with nothing more.
    connect(wwDGDetail, &grid::DBGrid::lookupCloseUp, this, [this, lineColumn](int column) {
        const QString field = lineColumn(column);
        runGuarded(this, [this, field] {
            if (field == QLatin1String("fcode")) DBLK_CPCODECloseUp();
            if (field == QLatin1String("FNAME")) dblk_cpmcCloseUp();
        });
    });
    connect(wwDGDetail, &grid::DBGrid::editorDoubleClicked, this, [this, lineColumn](int column) {
        const QString field = lineColumn(column);
        runGuarded(this, [this, field] {
            if (field == QLatin1String("fcode")) DBLK_CPCODEDblClick();
            if (field == QLatin1String("FNAME")) dblk_cpmcDblClick();
        });
    });
    // The key is passed by reference, so wwDGDetailKeyPress may change the key or null it.
    wwDGDetail->onKeyPress = [this](QChar& key) {
        runGuarded(this, [this, &key] { wwDGDetailKeyPress(key); });
    };
}

void TfrmCustomerOut::buildLineMenu() {
    Pop_detail = new QMenu(this);
    Pop_detail->setObjectName(QStringLiteral("Pop_detail"));
    Pop_detail->setToolTipsVisible(true);
    auto menuItem = [this](const char* name, const QString& caption, const QString& hint,
                           const std::function<void()>& handler) {
        QAction* a = Pop_detail->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) a->setToolTip(hint);
        onTriggered(a, handler);
        return a;
    };
    mnuAddLine = menuItem("mnuAddLine", QStringLiteral("增加一行"), {}, [this] {
        // Adding a line only goes ahead when EditForLines agrees.
        if (EditForLines()) acAddLineExecute();
    });
    mnuDelLine = menuItem("mnuDelLine", QStringLiteral("删除一行"), {}, [this] {
        // Deleting needs an open list with a line in it, and EditForLines must agree.
        if (QDetail->isActive() && !QDetail->isEmpty() && EditForLines()) acDelLineExecute();
    });
    mnuSaveGrid = menuItem("mnuSaveGrid", QStringLiteral("保存网格配置"),
                           QStringLiteral("保存输入界面列的大小"), [this] { SaveGridConfig(); });
    mnuTemplates = menuItem("mnuTemplates", QString(), QStringLiteral("打印模板设置"), [this] { N2Click(); });
    QTableView* lines = wwDGDetail->view();
    // For a table view, the request point is in viewport coordinates, so it is mapped through the
    // viewport to place the menu.
    lines->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lines, &QWidget::customContextMenuRequested, this,
            [this, lines](const QPoint& at) { Pop_detail->popup(lines->viewport()->mapToGlobal(at)); });
}

void TfrmCustomerOut::buildPrintMenu() {
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    N1 = pmPrint->addAction(QStringLiteral("选择模板打印"));
    N1->setObjectName(QStringLiteral("N1"));
    onTriggered(N1, [this] { N1Click(); });
    N2 = pmPrint->addAction(QStringLiteral("打印模板设置"));
    N2->setObjectName(QStringLiteral("N2"));
    onTriggered(N2, [this] { N2Click(); });
    tbtPrint->setMenu(pmPrint);
    // The arrow part of the print button opens the menu; the button part keeps its own action.
    tbtPrint->setPopupMode(QToolButton::MenuButtonPopup);
}

TfrmCustomerOut::~TfrmCustomerOut() {
    // Only clears the global when it still names this window.
    if (frmCustomerOut == this) frmCustomerOut = nullptr;
}

grid::LookupCombo* TfrmCustomerOut::headerLookup(const char* name, db::DataSet* list, const QString& keyField,
                                                 const QList<db::LookupColumn>& columns,
                                                 const QString& field) {
    auto* box = new grid::LookupCombo(list, keyField, columns, pnlTop);
    box->setObjectName(QString::fromLatin1(name));
    db::bind(box, dsMaster, field);
    // Delete clears the bound field only while the note is being edited. Outside editing it does
    // nothing, and the key is still swallowed.
    new LookupBoxKeys(box, [this, field] {
        if (QMaster->isEditing()) runGuarded(this, [this, field] { QMaster->fieldByName(field)->clear(); });
    });
    return box;
}

// --- Opening --------------------------------------------------------------------------------

void TfrmCustomerOut::FormCreate() {
    // The base opening, options, lists and notes share one handler, so a failure at any step stops
    // the rest.
    try {
        TfrmBillBase::FormCreate();
        LoadNoteOptions();
        // The lock buttons show only when PriceRightFlag trims to "A".
        const bool priceRight = PriceRightFlag.trimmed() == QLatin1String("A");
        Button1->setVisible(priceRight);
        Button3->setVisible(priceRight);
        OpenLookupLists();
        OpenNotes();
    } catch (const std::exception& e) {
        const auto* dbe = dynamic_cast<const db::Error*>(&e);
        dialogs::errorWithDetail(QStringLiteral("连接数据表失败!"),
                                 dbe ? dbe->message() : QString::fromUtf8(e.what()), this);
        // Closed once the opener has shown it; the close box alone would only minimise it.
        QTimer::singleShot(0, this, [this] {
            // Set so that closeEvent lets this close through instead of minimising.
            exiting_ = true;
            close();
        });
        // Skips dsMasterStateChange for a window that is about to close.
        return;
    }
    // Run once by hand, so the lock buttons follow whether a note exists from the start.
    dsMasterStateChange();
}

void TfrmCustomerOut::LoadNoteOptions() {
    db::DataSet* company = dmClient->QCompanyInfo;
    // An open company query is re-read, so options changed since the last opening apply.
    if (company->isActive())
        company->requery();
    else
        company->open();
    company->first();
    auto flag = [company](const char* name) {
        // An empty company table turns every option off, and AutoBlankLineCount becomes 0.
        return !company->isEmpty() && company->fieldByName(QString::fromLatin1(name))->asBoolean();
    };
    CustomerMemoryOn = flag("ftag1");
    ProductMemoryOn = flag("ftag2");
    CustomerPriceMemoryOn = flag("ftag4");
    DeletePrintedOn = flag("ftag5");
    AutoBlankLinesOn = flag("ftag6");
    AutoBlankLineCount = company->isEmpty() ? 0 : company->fieldByName(QStringLiteral("frows"))->asInt();
    chkSjxs->setChecked(flag("fsjxs"));
}

void TfrmCustomerOut::OpenLookupLists() {
    // These lists are opened only when closed; an open one keeps the data it already has.
    for (db::DataSet* ds : {QStorage, QStorageManager, Qseller, QSHCH, qunits, qcpinfo, qcpname, qcpgg, qcpys,
                            QHKQX, QSellOrder})
        if (!ds->isActive()) ds->open();
    // Customers and products are re-read only when their table's stamp has moved since the last
    // read.
    RefreshList(QCustomer, QStringLiteral("tCustomer"), customersRead_);
    RefreshList(QProducts, QStringLiteral("tProduct"), productsRead_);
    // These four lists are re-read at every opening, whether open or not.
    for (db::DataSet* ds : {Qwlgs, Qpsfs, Qfkfs, QXSLB})
        ds->isActive() ? ds->requery() : ds->open();
}

void TfrmCustomerOut::RefreshList(db::DataSet* list, const QString& table, db::Connection::Stamp& read) {
    // Taken before the read: a change while it reads is read the next time.
    const db::Connection::Stamp now = list->connection()->stamp(table);
    // An open list whose table stamp equals the one stored at its last read is left as it is. read
    // is updated only after the read succeeds, so a failed read is tried again next time.
    if (list->isActive() && now == read) return;
    list->isActive() ? list->requery() : list->open();
    read = now;
}

void TfrmCustomerOut::OpenNotes() {
    QMaster->close();
    // With >= in kNotesSince, a note dated exactly 30 days back is included.
    QMaster->setParam(QStringLiteral("fromDate"),
                      sysclock::today().addDays(-30).toString(QStringLiteral("yyyy-MM-dd")));
    QMaster->open();
    // Lands on the last note of the list, the newest by the list's order.
    QMaster->last();
}

// --- Closing and keys -------------------------------------------------------------------------

void TfrmCustomerOut::closeEvent(QCloseEvent* event) {
    // The close box, Alt+F4 and the system menu only minimise the window.
    if (!exiting_) {
        // The close is refused and the window is minimised instead, so it keeps its state and its
        // place in frmCustomerOut.
        event->ignore();
        showMinimized();
        return;
    }
    TfrmBillBase::closeEvent(event);
    // When the base refuses the close, exiting_ is reset, so the next press of the close box
    // minimises again.
    if (!event->isAccepted()) exiting_ = false;
}

void TfrmCustomerOut::acExitExecute() {
    // exiting_ is set only while the base exit runs, so a close it causes gets through closeEvent.
    exiting_ = true;
    TfrmBillBase::acExitExecute();
    // Reset afterwards, whether or not the window closed.
    exiting_ = false;
}

void TfrmCustomerOut::FormClose(CloseAction& action) {
    TfrmBillBase::FormClose(action);
    if (frmCustomerOut == this) frmCustomerOut = nullptr;
}

void TfrmCustomerOut::FormKeyDown(int key) {
    if (key != Qt::Key_F9) return;
    edt_barcode->clear();
    // The focus reason is the shortcut's, as if the box had been reached by its key.
    edt_barcode->setFocus(Qt::ShortcutFocusReason);
}

void TfrmCustomerOut::FormKeyPress(QChar& key) {
    // While the barcode box has the focus, its handler sees the key first. When it nulls the key,
    // the key never reaches the base.
    if (focusWidget() == edt_barcode) {
        edt_barcodeKeyPress(key);
        if (key.isNull()) return;
    }
    TfrmBillBase::FormKeyPress(key);
}

void TfrmCustomerOut::showEvent(QShowEvent* event) {
    TfrmBillBase::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Only a show the program asks for reapplies the stored widths.
    if (!event->spontaneous()) FormShow();
}

void TfrmCustomerOut::FormShow() {
    // Every column takes the stored width, the width it was designed with without one,
    // so that all of them fit a maximised window at 1366 × 768.
    QSettings ini(gridConfigFile(), QSettings::IniFormat);
    ini.beginGroup(QString::fromLatin1(kGridConfigSection));
    const QList<db::GridColumn> columns = wwDGDetail->columns();
    for (int i = 0; i < int(std::size(kGridKeys)); ++i) {
        bool ok = false;
        // A missing, non-numeric or non-positive stored value falls back to the width from
        // buildLineColumns. For example, a stored 0 for DBDETAIL.Fqty gives 10.
        const int chars = ini.value(QString::fromLatin1(kGridKeys[i])).toInt(&ok);
        wwDGDetail->setColumnWidthChars(i, ok && chars > 0 ? chars : columns.value(i).chars);
    }
}

void TfrmCustomerOut::SaveGridConfig() {
    QSettings ini(gridConfigFile(), QSettings::IniFormat);
    ini.beginGroup(QString::fromLatin1(kGridConfigSection));
    for (int i = 0; i < int(std::size(kGridKeys)); ++i)
        ini.setValue(QString::fromLatin1(kGridKeys[i]), wwDGDetail->columnWidthChars(i));
    ini.endGroup();
    // sync writes the file now, so status reports a failed write before the success message is
    // shown.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        dialogs::error(QStringLiteral("网格配置保存失败：无法写入 %1").arg(gridConfigFile()), this);
        return;
    }
    dialogs::message(QStringLiteral("网格配置保存成功!"), this);
}

// --- New note and save ---------------------------------------------------------------------------

void TfrmCustomerOut::acNewExecute() {
    TfrmBillBase::acNewExecute();
    // The vehicle, payment-term and sales-category lists are re-read for each new note.
    for (db::DataSet* ds : {QSHCH, QHKQX, QXSLB})
        ds->isActive() ? ds->requery() : ds->open();
    if (!AutoBlankLinesOn) return;
    // A count of 0 or less appends no line. Each blank line is posted with fMoney 0, so the total
    // counts it as nothing.
    for (int i = 0; i < AutoBlankLineCount; ++i) {
        QDetail->append();
        QDetail->fieldByName(QStringLiteral("fMoney"))->setValue(0);
        QDetail->post();
    }
    // Returns to the first line after the blank lines are added.
    QDetail->first();
}

void TfrmCustomerOut::QMasterAfterInsert() {
    // The note's defaults are set after the base insert step; Fstate starts as unprinted.
    TfrmBillBase::QMasterAfterInsert();
    QMaster->fieldByName(QStringLiteral("fOutType"))->setValue(QStringLiteral("1"));
    QMaster->fieldByName(QStringLiteral("fOutDepot"))->setValue(31);
    QMaster->fieldByName(QStringLiteral("FLOcK"))->setValue(false);
    QMaster->fieldByName(QStringLiteral("Fstate"))->setValue(notestate::Unprinted);
}

void TfrmCustomerOut::QMasterBeforePost() {
    // Throwing stops the post, and the operator is asked for a customer.
    if (!hasValue(QMaster->fieldByName(QStringLiteral("fkhmc"))->value()))
        throw db::Error(QStringLiteral("请指定客户！"));
    // The note's total goes with every write of header and lines, whichever action
    // saves them, so no saved note lists without its amount.
    QDetail->checkBrowseMode();
    // Lines without an fMoney field add nothing. For example, amounts 10.004 and 5.5 sum to
    // 15.504, which is stored as 15.50.
    double total = 0;
    const db::Field* money = QDetail->findField(QStringLiteral("fMoney"));
    for (int r = 0; money && r < QDetail->recordCount(); ++r)
        total += QDetail->valueAt(r, money->index()).toDouble();
    QMaster->fieldByName(QStringLiteral("Fcurrentmoney"))->setValue(db::roundTo(total, 2));
    // Captured before the base step runs, since the hand number depends on whether this post
    // inserts.
    const bool inserting = QMaster->state() == db::DataSetState::Insert;
    TfrmBillBase::QMasterBeforePost();
    // Only a new note gets a hand number, so editing a saved note keeps its number.
    if (inserting) MakeHandNumber();
}

// The number is today's yyMM followed by the month's count of notes with this customer code plus
// one, padded to four digits. With 6 such notes the suffix is 0007; a count of 9999 gives 10000,
// five digits.
void TfrmCustomerOut::MakeHandNumber() {
    const QDate today = sysclock::today();
    const QDate monthStart(today.year(), today.month(), 1);
    // Trimmed, and compared without case in kNotesOfMonth. A note with no code counts with the
    // other notes that have none.
    const QString code = QMaster->fieldByName(QStringLiteral("fkhbh"))->asString().trimmed();
    const int notes =
        QMaster->connection()
            ->scalar(QString::fromUtf8(kNotesOfMonth),
                     {{QStringLiteral("code"), code},
                      {QStringLiteral("monthStart"), monthStart.toString(QStringLiteral("yyyy-MM-dd"))},
                      {QStringLiteral("nextMonth"),
                       monthStart.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"))}})
            .toInt();
    // The note being inserted is not yet in the count, hence the plus one.
    const QString number =
        today.toString(QStringLiteral("yyMM")) + QStringLiteral("%1").arg(notes + 1, 4, 10, QLatin1Char('0'));
    QMaster->fieldByName(QStringLiteral("fHandWorkNO"))->setValue(number);
}

// --- Customer ---------------------------------------------------------------------------------------

void TfrmCustomerOut::fillCustomer(const QVariant& name, const QVariant& contact, const QVariant& tel,
                                   const QVariant& address) {
    // The name is copied as given; only the three fields after it are cleared on null.
    QMaster->fieldByName(QStringLiteral("fkhmc"))->setValue(name);
    // A customer without a contact, telephone or address clears the note's.
    auto copy = [this](const char* field, const QVariant& v) {
        db::Field* f = QMaster->fieldByName(QString::fromLatin1(field));
        v.isNull() ? f->clear() : f->setValue(v);
    };
    copy("flxr", contact);
    copy("flxdh", tel);
    copy("flxdz", address);
}

void TfrmCustomerOut::dblk_khbhCloseUp() {
    // Nothing is filled unless the customer list has rows, its current row has a code and the note
    // is being edited.
    if (!QCustomer->isActive() || QCustomer->isEmpty()) return;
    const db::Field* code = QCustomer->fieldByName(QStringLiteral("fCode"));
    if (!hasValue(code->value()) || !QMaster->isEditing()) return;
    // Fills only when the code shown in the box is the list's current row, so a code typed without
    // picking a row leaves the other fields alone.
    if (dblk_khbh->currentText().trimmed() != code->asString().trimmed()) return;
    const QVariant name = QCustomer->fieldByName(QStringLiteral("fName"))->value();
    // A customer with no name leaves the note unchanged.
    if (!hasValue(name)) return;
    fillCustomer(name, QCustomer->fieldByName(QStringLiteral("fRelation"))->value(),
                 QCustomer->fieldByName(QStringLiteral("ftel"))->value(),
                 QCustomer->fieldByName(QStringLiteral("faddress"))->value());
}

void TfrmCustomerOut::dblk_khbhDblClick() {
    FlatButton1Click();
}

void TfrmCustomerOut::FlatButton1Click() {
    // Picking only runs while the note is being edited.
    if (!QMaster->isEditing()) return;
    const int id = pickCustomer(this);
    // An id of 0 or less is taken as no choice.
    if (id <= 0) return;
    const db::ResultSet r =
        QMaster->connection()->select(QString::fromUtf8(kCustomerById), {{QStringLiteral("id"), id}});
    // A customer that is not found, or has no name, leaves the note unchanged.
    if (r.rows.empty() || !hasValue(r.rows.front().at(1))) return;
    const QVariantList& row = r.rows.front();
    // The code is set from the same row, so code and name always come from one customer.
    QMaster->fieldByName(QStringLiteral("fkhbh"))->setValue(row.at(0));
    fillCustomer(row.at(1), row.at(2), row.at(3), row.at(4));
}

void TfrmCustomerOut::FlatButton2Click() {
    // An editor that is still open is brought forward instead of opening a second one.
    if (ExistForm(QStringLiteral("frmBaseCustomer")) && frmBaseCustomer) {
        frmBaseCustomer->raise();
        frmBaseCustomer->activateWindow();
        frmBaseCustomer->setFocus();
        return;
    }
    if (frmBaseCustomer) frmBaseCustomer->deleteLater(); // only hidden: not open any more
    // The new editor has no owner, so it lives apart from this window, and it is shown at normal
    // size.
    form(frmBaseCustomer).create(nullptr)->showNormal();
}

// --- Salesman and reference lists ---------------------------------------------------------------------

void TfrmCustomerOut::DBLK_SELLERCloseUp() {
    // The data set would refuse the value naming its column; the operator is told in
    // the words of the window.
    if (!QMaster->isEditing()) throw db::Error(QStringLiteral("当前单据不在编辑状态，不能修改业务员。"));
    // Reached only while editing, because the guard above throws otherwise.
    db::Field* seller = QMaster->fieldByName(QStringLiteral("fseller"));
    // An empty box clears the salesman. Otherwise the name is taken from Qseller's current row.
    if (DBLK_SELLER->currentText().isEmpty())
        seller->clear();
    else
        seller->setValue(Qseller->fieldByName(QStringLiteral("fName"))->value());
}

void TfrmCustomerOut::OpenReferenceEditor(const FormSlot& editor) {
    if (!editor) return;
    // The tag is set before the editor shows, so the editor finds it already set.
    LookupCallerTag = QStringLiteral("FH");
    // An editor that is already open is reused; otherwise one is created owned by this window.
    QWidget* w = editor.current();
    if (!w) w = editor.create(this);
    w->show();
    w->raise();
    w->activateWindow();
}

void TfrmCustomerOut::ReferenceListChanged(const QString& domain) {
    // Only the open note form, which is the one the editors were opened from.
    if (frmCustomerOut != this) return;
    // Only three domains map to lists; a change in any other domain is ignored.
    db::DataSet* list = domain == QStringLiteral("送货车号")   ? QSHCH
                        : domain == QStringLiteral("快递物流") ? Qwlgs
                        : domain == QStringLiteral("付款方式") ? Qfkfs
                                                               : nullptr;
    if (list) runGuarded(this, [list] { list->isActive() ? list->requery() : list->open(); });
}

void TfrmCustomerOut::BTN_SHCHClick() {
    OpenReferenceEditor(form(frmshch));
}

void TfrmCustomerOut::BTN_WLGSClick() {
    OpenReferenceEditor(form(frmwlgs));
}

void TfrmCustomerOut::BTN_FKFSClick() {
    OpenReferenceEditor(form(frmfkfs));
}

// --- Printing ---------------------------------------------------------------------------------------

void TfrmCustomerOut::acPrintExecute() {
    // Prints the current note with its lines; the preview below takes the same pair.
    PrintNote(*QMaster, *QDetail, this);
}

void TfrmCustomerOut::acFinishExecute() {
    PreviewNote(*QMaster, *QDetail, this);
}

void TfrmCustomerOut::N1Click() {
    OpenTemplateChoice();
}

void TfrmCustomerOut::N2Click() {
    OpenTemplateMaintenance();
}

// --- States -----------------------------------------------------------------------------------------

void TfrmCustomerOut::acConfirmExecute() {
    // Audited notes keep the action disabled, so an audit is never withdrawn here.
    if (acConfirm->text() == QStringLiteral("审核")) notestate::audit(*QMaster, this);
}

void TfrmCustomerOut::acCounteractExecute() {
    // notestate decides from the note whether voiding goes ahead.
    notestate::voidNote(*QMaster, this);
}

void TfrmCustomerOut::acqdExecute() {
    notestate::signBack(*QMaster, this);
}

void TfrmCustomerOut::acplclExecute() {
    // Opens or raises the batch window. After a batch, that window re-reads QMaster here unless a
    // note is being edited.
    TfrmPLCL::Open(this);
}

void TfrmCustomerOut::acFindExecute() {
    // Opens the note search window owned by this one.
    TfrmLookupCustomerOut::Open(this);
}

void TfrmCustomerOut::Button1Click() {
    // Locks the note's prices; Button3Click unlocks them through the same call.
    notestate::setLocked(*QMaster, true, this);
}

void TfrmCustomerOut::Button3Click() {
    notestate::setLocked(*QMaster, false, this);
}

void TfrmCustomerOut::acDeleteExecute() {
    // mayDelete decides from the note's state. A false result stops before the base delete runs.
    if (!notestate::mayDelete(MasterValue(QStringLiteral("Fstate")), this)) return;
    TfrmBillBase::acDeleteExecute();
}

void TfrmCustomerOut::dsMasterStateChange() {
    TfrmBillBase::dsMasterStateChange();
    // Locking with no note would start one.
    for (QPushButton* lock : {Button1, Button3})
        if (lock) lock->setEnabled(HasDocument());
}

void TfrmCustomerOut::dsMasterDataChange(db::Field* field) {
    TfrmBillBase::dsMasterDataChange(field);
    // linePricesVisible gives no value when flock decides nothing, and the grid is then left as it
    // is.
    const std::optional<bool> shown = notestate::linePricesVisible(MasterValue(QStringLiteral("flock")));
    if (shown) ShowLinePrices(*shown);
}

// An empty list, given when prices are shown, conceals no field.
void TfrmCustomerOut::ShowLinePrices(bool shown) {
    // The grid conceals them; the lines still hold them, so that a line entered or
    // changed here is priced, summed and remembered as for an operator with the right.
    wwDGDetail->setConcealedFields(shown ? QStringList() : notestate::LockedLineFields);
    // Runs at every change of a header field: the grid is touched only when it must change.
    for (const QString& column : {QStringLiteral("fUnitPrice"), QStringLiteral("fMoney")})
        if (wwDGDetail->isColumnVisible(wwDGDetail->columnOf(column)) != shown)
            wwDGDetail->setColumnVisible(column, shown);
}
