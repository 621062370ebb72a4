/*
 * A list window over DM's shared Qdepartment query. The grid shows that query, and the search row
 * replaces its SQL with a contains-search on code and name. Adding and correcting go through a
 * modal Tbmszeditform that writes to the same query. Each connected handler runs under runGuarded.
 * Because the dataset is shared, a search also changes the rows seen by any other user of
 * DM->Qdepartment.
 */
#include "masterdata/SalesmanList.h"

#include "data/MainDataModule.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "masterdata/SalesmanEditDialog.h"
#include "ui/Dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

Tbmszform* bmszform = nullptr;

namespace {

// Contains-matches on code and name; a salesman without a code or name counts as
// having an empty one.
const char* const kSearchSql =
    "select fID, fcode, fname, fnotes from tseller"
    " where ifnull(rtrim(fcode), '') like :code and ifnull(rtrim(fname), '') like :name"
    " order by fcode";

} // namespace

Tbmszform::Tbmszform(QWidget* parent) : Tbaseform(parent) {
    setObjectName(QStringLiteral("bmszform"));
    setWindowTitle(QStringLiteral("业务员资料"));
    // ToolButton6 and ToolButton5 of the base toolbar are hidden together with the separators
    // after them.
    for (QToolButton* b : {ToolButton6, ToolButton5}) {
        b->hide();
        if (QFrame* sep = SeparatorAfter(b)) sep->hide();
    }

    auto* search = new QFrame(Panel1);
    search->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(search);
    Edit1 = new QLineEdit(search);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(search);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button1 = new QPushButton(QStringLiteral("查询"), search);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* codeLabel = new QLabel(QStringLiteral("编码:"), search);
    codeLabel->setBuddy(Edit1);
    auto* nameLabel = new QLabel(QStringLiteral("名称:"), search);
    nameLabel->setBuddy(Edit2);
    for (QWidget* w :
         {static_cast<QWidget*>(codeLabel), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(nameLabel),
          static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Button1)})
        row->addWidget(w);
    row->addStretch(1);
    // Panel1's layout must be a QVBoxLayout for this cast; index 0 puts the search row above the
    // grid.
    static_cast<QVBoxLayout*>(Panel1->layout())->insertWidget(0, search);

    dxDBGrid1->setDataSet(DM->Qdepartment);
    dxDBGrid1->setColumns({gridColumn(QStringLiteral("fcode"), QStringLiteral("编码")),
                           gridColumn(QStringLiteral("fname"), QStringLiteral("名称")),
                           gridColumn(QStringLiteral("fNotes"), QStringLiteral("备注"))});
    dxDBGrid1->setRowSelect(true);

    // Turns a member handler into a slot that runs it under runGuarded.
    auto guarded = [this](void (Tbmszform::*handler)()) {
        return [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guarded(&Tbmszform::ToolButton1Click));
    connect(ToolButton2, &QToolButton::clicked, this, guarded(&Tbmszform::ToolButton2Click));
    connect(ToolButton3, &QToolButton::clicked, this, guarded(&Tbmszform::ToolButton3Click));
    connect(dxDBGrid1, &grid::DBGrid::rowDoubleClicked, this, guarded(&Tbmszform::ToolButton2Click));
    connect(Button1, &QPushButton::clicked, this, guarded(&Tbmszform::Button1Click));
    connect(Edit1, &QLineEdit::returnPressed, this, guarded(&Tbmszform::Button1Click));
    connect(Edit2, &QLineEdit::returnPressed, this, guarded(&Tbmszform::Button1Click));
}

void Tbmszform::showEvent(QShowEvent* e) {
    Tbaseform::showEvent(e);
    if (!e->spontaneous()) runGuarded(this, [this] { FormShow(); });
}

void Tbmszform::FormShow() {
    db::DataSet* q = DM->Qdepartment;
    if (!q->isActive()) q->open();
    // The list is shown by code, whatever order the query delivers.
    q->setSort(QStringLiteral("fcode"));
    QHeaderView* header = dxDBGrid1->view()->horizontalHeader();
    header->setSortIndicatorShown(true);
    // The header's indicator is set by hand to match the sort on fcode.
    header->setSortIndicator(dxDBGrid1->columnOf(QStringLiteral("fcode")), Qt::AscendingOrder);
}

void Tbmszform::ToolButton1Click() {
    // The dialog lives on the stack and is destroyed when exec returns; the rows it adds go
    // straight into the shared query.
    Tbmszeditform dialog(this);
    dialog.exec();
}

void Tbmszform::ToolButton2Click() {
    db::DataSet* q = DM->Qdepartment;
    if (!q->isActive() || q->isEmpty()) return;
    // edit() comes before the dialog, so the dialog's editbuttonClick posts into this row.
    q->edit();
    Tbmszeditform dialog(this);
    dialog.setEditing();
    // The dialog's showEvent resets the modified flags, so these filled-in values do not count as
    // typing.
    dialog.FlatEdit1->setText(q->fieldByName(QStringLiteral("fcode"))->asString());
    dialog.FlatEdit2->setText(q->fieldByName(QStringLiteral("fname"))->asString());
    dialog.FlatMemo1->setPlainText(q->fieldByName(QStringLiteral("fnotes"))->asString());
    dialog.exec();
    // Leaving the dialog without saving leaves nothing half-edited on the shared query.
    if (q->isEditing()) q->cancel();
}

void Tbmszform::ToolButton3Click() {
    db::DataSet* q = DM->Qdepartment;
    if (!q->isActive() || q->isEmpty()) return;
    const QString name = q->fieldByName(QStringLiteral("fname"))->asString();
    // Declining leaves the row untouched.
    if (!dialogs::question(QStringLiteral("您确认要删除[ %1 ]区域信息吗？").arg(name), QStringLiteral("提示"),
                           this))
        return;
    q->deleteRecord();
}

void Tbmszform::Button1Click() {
    db::DataSet* q = DM->Qdepartment;
    // The query is closed before its SQL and parameters change. Example: code "01" with an empty
    // name gives :code "%01%" and :name "%%". The empty pattern still matches salesmen without a
    // name, because ifnull turns a missing name into empty text.
    q->close();
    q->setSql(QString::fromUtf8(kSearchSql));
    q->setParam(QStringLiteral("code"), QLatin1Char('%') + Edit1->text().trimmed() + QLatin1Char('%'));
    q->setParam(QStringLiteral("name"), QLatin1Char('%') + Edit2->text().trimmed() + QLatin1Char('%'));
    q->open();
}

void Tbmszform::FormClose(CloseAction& action) {
    Tbaseform::FormClose(action);
    // The variable is cleared only when this window is the stored one, so closing a second
    // instance leaves the stored one in place.
    if (bmszform == this) bmszform = nullptr;
}
