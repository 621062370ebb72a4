/*
 * Implements the customer price list window over tproduct_customprice. The constructor hides three
 * inherited tool buttons, builds a search row above the grid from a customer combo and four text
 * boxes, and leaves only the unit price editable. FormShow opens both datasets on the first
 * programmatic show. ToolButton6 reruns the price query with contains-matches from the search row,
 * ToolButton3 deletes the current price after a question, and ToolButton4 exports under the export
 * captions.
 */
#include "masterdata/CustomerPriceList.h"

#include "data/MainDataModule.h"
#include "data/ReferenceLists.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "ui/Dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

Tkhbjform* khbjform = nullptr;

namespace {

// The first load lists every price, ordered by customer name under the pinyin collation.
const char* const kPricesSql = "Select * from tproduct_customprice  order by fkhname collate pinyin";
// Contains-matches on all five texts; an entry without one of them counts as having
// an empty text there.
const char* const kSearchSql =
    "select * from tproduct_customprice"
    " where ifnull(rtrim(fname), '') like :name and ifnull(rtrim(fspec), '') like :spec"
    " and ifnull(rtrim(fcolor), '') like :color and ifnull(rtrim(fkhname), '') like :customer"
    " and ifnull(rtrim(fcode), '') like :code"
    " order by fkhname collate pinyin, fname collate pinyin, fspec collate pinyin, fcolor collate pinyin";

// The grid's captions and the export's, column by column.
struct PriceColumn {
    const char* field;
    const char* caption;
    const char* exportCaption;
};
// This order is the grid's column order; ToolButton4Click sets captions by position in this array,
// so the two must stay aligned.
const PriceColumn kColumns[] = {
    {"fkhname", "客户名称", "客户名称"}, {"fcode", "编码", "产品代码"}, {"fname", "名称", "品名"},
    {"fspec", "规格", "规格"},           {"fcolor", "颜色", "颜色"},    {"funits", "单位", "单位"},
    {"funitprice", "单价", "单价"},
};

// For example, " ab " gives "%ab%", and an empty box gives "%", which matches every row.
QString contains(const QLineEdit* box) {
    return QLatin1Char('%') + box->text().trimmed() + QLatin1Char('%');
}

} // namespace

Tkhbjform::Tkhbjform(QWidget* parent) : Tbaseform(parent) {
    setObjectName(QStringLiteral("khbjform"));
    setWindowTitle(QStringLiteral("客户报价表"));
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton5}) {
        b->hide();
        // The separator after each hidden button is hidden as well.
        if (QFrame* sep = SeparatorAfter(b)) sep->hide();
    }

    Qcustomer = new db::DataSet(DM->ADOCon, this);
    Qcustomer->setObjectName(QStringLiteral("Qcustomer"));
    Qcustomer->setSql(QString::fromUtf8(lookuplists::kCustomers));
    // The customer list only feeds the combo and is never edited.
    Qcustomer->setReadOnly(true);
    Qprice = new db::DataSet(DM->ADOCon, this);
    Qprice->setObjectName(QStringLiteral("Qprice"));
    Qprice->setSql(QString::fromUtf8(kPricesSql));
    // Price edits made in the grid are written to tproduct_customprice.
    Qprice->setUpdateTable(QStringLiteral("tproduct_customprice"));

    auto* search = new QFrame(Panel1);
    search->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(search);
    dblk1 = new grid::LookupCombo(Qcustomer, QStringLiteral("fname"),
                                  {{QStringLiteral("fname"), QStringLiteral("名称"), 30}}, search);
    dblk1->setObjectName(QStringLiteral("dblk1"));
    dblk1->setMinimumWidth(150);
    dblk1->setTypingOpensList(true);
    auto box = [search](const char* name) {
        auto* e = new QLineEdit(search);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtCode = box("edtCode");
    edtName = box("edtName");
    edtSpec = box("edtSpec");
    edtColor = box("edtColor");
    const std::pair<const char*, QWidget*> labelled[] = {
        {"客户:", dblk1}, {"编码:", edtCode}, {"品名:", edtName}, {"规格:", edtSpec}, {"颜色:", edtColor}};
    for (const auto& [caption, control] : labelled) {
        auto* label = new QLabel(QString::fromUtf8(caption), search);
        label->setBuddy(control);
        row->addWidget(label);
        row->addWidget(control);
    }
    row->addStretch(1);
    // The search row goes above everything else in Panel1, whose layout must be a QVBoxLayout for
    // this cast.
    static_cast<QVBoxLayout*>(Panel1->layout())->insertWidget(0, search);

    QList<db::GridColumn> columns;
    for (const PriceColumn& c : kColumns) {
        db::GridColumn column = gridColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
        // Only the price is corrected in place.
        column.readOnly = QLatin1String(c.field) != QLatin1String("funitprice");
        columns << column;
    }
    dxDBGrid1->setDataSet(Qprice);
    dxDBGrid1->setColumns(columns);
    // Prices can be edited, but no rows can be added from the grid.
    dxDBGrid1->setReadOnly(false);
    dxDBGrid1->setAllowInsert(false);

    // Both typing and closing the list update the customer tooltip.
    connect(dblk1, &QComboBox::editTextChanged, this, &Tkhbjform::dblk1Change);
    connect(dblk1, &grid::LookupCombo::closedUp, this, &Tkhbjform::dblk1Change);
    connect(ToolButton6, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { ToolButton6Click(); }); });
    connect(ToolButton3, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { ToolButton3Click(); }); });
}

void Tkhbjform::showEvent(QShowEvent* e) {
    Tbaseform::showEvent(e);
    // Only shows made by code run FormShow, through runGuarded like the button handlers.
    if (!e->spontaneous()) runGuarded(this, [this] { FormShow(); });
}

void Tkhbjform::FormShow() {
    if (!Qcustomer->isActive()) {
        Qcustomer->open();
        // After the first load the combo starts blank rather than on the first customer.
        dblk1->setCurrentIndex(-1);
    }
    if (!Qprice->isActive()) Qprice->open();
}

// Moves Qcustomer to the entry whose text equals the typed name, case-insensitively, and shows
// that customer's code as the tooltip. When no entry matches, the current row is kept and its code
// is shown.
void Tkhbjform::dblk1Change() {
    const QString text = dblk1->currentText().trimmed();
    if (text.isEmpty() || !Qcustomer->isActive()) {
        dblk1->setToolTip(QString());
        return;
    }
    const int row = dblk1->findText(text, Qt::MatchFixedString);
    if (row >= 0) Qcustomer->moveTo(row);
    dblk1->setToolTip(Qcustomer->isEmpty()
                          ? QString()
                          : Qcustomer->fieldByName(QStringLiteral("fcode"))->asString().trimmed());
}

void Tkhbjform::ToolButton6Click() {
    // The query is closed before its SQL and parameters are replaced.
    Qprice->close();
    Qprice->setSql(QString::fromUtf8(kSearchSql));
    // The customer is matched by contains on the combo's text, not on the code in the tooltip.
    Qprice->setParam(QStringLiteral("customer"),
                     QLatin1Char('%') + dblk1->currentText().trimmed() + QLatin1Char('%'));
    Qprice->setParam(QStringLiteral("code"), contains(edtCode));
    Qprice->setParam(QStringLiteral("name"), contains(edtName));
    Qprice->setParam(QStringLiteral("spec"), contains(edtSpec));
    Qprice->setParam(QStringLiteral("color"), contains(edtColor));
    Qprice->open();
}

void Tkhbjform::ToolButton3Click() {
    // With no price row there is nothing to delete and no question is asked.
    if (!Qprice->isActive() || Qprice->isEmpty()) return;
    if (!dialogs::question(QStringLiteral("您确认要删除信息吗？"), QStringLiteral("提示"), this)) return;
    Qprice->deleteRecord();
}

void Tkhbjform::ToolButton4Click() {
    // The export captions are used only during the export; the grid captions are restored
    // afterwards.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        dxDBGrid1->setColumnCaption(i, QString::fromUtf8(kColumns[i].exportCaption));
    Tbaseform::ToolButton4Click();
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        dxDBGrid1->setColumnCaption(i, QString::fromUtf8(kColumns[i].caption));
}

void Tkhbjform::FormClose(CloseAction& action) {
    Tbaseform::FormClose(action);
    // The global is cleared only if it still points to this window.
    if (khbjform == this) khbjform = nullptr;
}
