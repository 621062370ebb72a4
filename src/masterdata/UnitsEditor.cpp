/*
 * An editor for tUnits built on TfrmBaseInfoBase. A read-only name grid on the left picks the row,
 * and the bound name and notes boxes on the right edit it through dsBaseInfo. The base's QBaseInfo
 * holds the data; this class sets its SQL, field labels and lookup columns, then runs FormCreate
 * once the widgets exist.
 */
#include "masterdata/UnitsEditor.h"

#include "dbui/FieldLink.h"
#include "grid/DBGrid.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>

TfrmBaseUnits* frmBaseUnits = nullptr;

namespace {

const char* const kUnits = "Select * from tUnits";

} // namespace

TfrmBaseUnits::TfrmBaseUnits(QWidget* parent) : TfrmBaseInfoBase(parent) {
    setObjectName(QStringLiteral("frmBaseUnits"));
    setWindowTitle(QStringLiteral("计量单位基础资料"));

    QBaseInfo->setSql(QString::fromUtf8(kUnits));
    // The field settings follow setSql. fNotes is marked invisible but stays bound to DBMemo1
    // below, where it is edited.
    db::Field* name = QBaseInfo->fieldByName(QStringLiteral("fName"));
    name->displayLabel = QStringLiteral("名称");
    name->displayWidth = 82;
    db::Field* notes = QBaseInfo->fieldByName(QStringLiteral("fNotes"));
    notes->displayLabel = QStringLiteral("备注");
    notes->visible = false;
    wwLookupDlg->setColumns({{QStringLiteral("fName"), 10, QStringLiteral("名称")}});

    DBGrid1 = new grid::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(QBaseInfo);
    DBGrid1->setColumns({gridColumn(QStringLiteral("fName"), QStringLiteral("名称"), 82)});
    // The grid is read-only; edits go through the boxes on the right.
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);

    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    DBEdit1 = new QLineEdit(panel);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    db::bind(DBEdit1, dsBaseInfo, QStringLiteral("fName"));
    DBMemo1 = new QPlainTextEdit(panel);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    db::bind(DBMemo1, dsBaseInfo, QStringLiteral("fNotes"));
    form->addRow(QStringLiteral("单位名称："), DBEdit1);
    form->addRow(QStringLiteral("备    注："), DBMemo1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(panel);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 420});
    clientLayout->addWidget(splitter, 1);
    resize(560, 360);

    FormCreate();
}

void TfrmBaseUnits::QBaseInfoBeforePost() {
    // The base checks run first, then RequireValue checks fName with this form's message.
    TfrmBaseInfoBase::QBaseInfoBeforePost();
    RequireValue(QStringLiteral("fName"), QStringLiteral("单位名称不能为空，请重新输入！"));
}

void TfrmBaseUnits::QBaseInfoAfterInsert() {
    // After an append, focus goes to the name box so the new unit can be typed at once.
    DBEdit1->setFocus();
}

void TfrmBaseUnits::FormClose(CloseAction& action) {
    TfrmBaseInfoBase::FormClose(action);
    // Clearing frmBaseUnits lets the next opening build a new window.
    frmBaseUnits = nullptr;
}
