#include "masterdata/LookupProCus.h"

#include "data/DataModule.h"
#include "masterdata/InfoBase.h"
#include "masterdata/LookupTreeView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLookupProCus* frmLookupProCus = nullptr;

namespace {

const char* const kAreaList =
    "select fID, fParentID, fCode, ifnull(fCode, '') || '_' || ifnull(fName, '') as fCodeName from tArea";
// A missing code, name or area code counts as empty text.
const char* const kSearch = "select * from tcustomer where rtrim(ifnull(fCode, '')) like :Code "
                            "and rtrim(ifnull(fname, '')) like :Name";
const char* const kAreaCondition = " and ifnull(fAreaCode, '') like :AreaCode";

} // namespace

TfrmLookupProCus::TfrmLookupProCus(TfrmInfoBase* editor) : TfrmDailogBase(editor), editor_(editor) {
    setObjectName(QStringLiteral("frmLookupProCus"));
    setWindowTitle(QStringLiteral("检索"));

    QArea = new db::DataSet(dmClient->adocnClient, this);
    QArea->setObjectName(QStringLiteral("QArea"));
    QArea->setSql(QString::fromUtf8(kAreaList));
    QArea->setReadOnly(true);

    auto* criteria = new QGroupBox(QStringLiteral("检索条件"), this);
    auto* form = new QFormLayout(criteria);
    lktvArea = new LookupTreeView(criteria);
    lktvArea->setObjectName(QStringLiteral("lktvArea"));
    edtCode = new QLineEdit(criteria);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtName = new QLineEdit(criteria);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(QStringLiteral("地　　区："), lktvArea);
    form->addRow(QStringLiteral("代　　码："), edtCode);
    form->addRow(QStringLiteral("名　　称："), edtName);

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btClear = button(QStringLiteral("清除[&C]"), "btClear");
    btOk = button(QStringLiteral("确定[&O]"), "btOk");
    btOk->setDefault(true);
    btCancel = button(QStringLiteral("取消"), "btCancel");
    setCancelButton(btCancel);
    connect(btOk, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { btOkClick(); }); });
    connect(btClear, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { btClearClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { btCancelClick(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClear);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criteria, 1);
    layout->addLayout(buttons);
    resize(390, 200);

    // FormCreate
    runGuarded(this, [this] { QArea->open(); });
    lktvArea->setList(QArea, QStringLiteral("fID"), QStringLiteral("fParentID"), QStringLiteral("fCodeName"));
}

void TfrmLookupProCus::btOkClick() {
    // A customer being edited is saved or dropped only when the operator says so.
    if (!editor_->ConfirmSaveChanges()) return;
    const bool byArea = !lktvArea->currentText().trimmed().isEmpty();
    db::DataSet* list = editor_->QBaseInfo;
    list->close();
    list->setSql(QString::fromUtf8(kSearch) + (byArea ? QString::fromUtf8(kAreaCondition) : QString()));
    list->setParam(QStringLiteral("Code"), QLatin1Char('%') + edtCode->text().trimmed() + QLatin1Char('%'));
    list->setParam(QStringLiteral("Name"), QLatin1Char('%') + edtName->text().trimmed() + QLatin1Char('%'));
    if (byArea)
        list->setParam(QStringLiteral("AreaCode"),
                       QArea->fieldByName(QStringLiteral("fCode"))->asString().trimmed() + QLatin1Char('%'));
    list->open();
    close();
}

void TfrmLookupProCus::btClearClick() {
    lktvArea->clearValue();
    edtCode->clear();
    edtName->clear();
}

void TfrmLookupProCus::btCancelClick() {
    close();
}

void TfrmLookupProCus::FormClose(CloseAction&) {}

TfrmLookupProCus::~TfrmLookupProCus() {
    // Freed with its owner while still stored: the variable must not dangle.
    if (frmLookupProCus == this) frmLookupProCus = nullptr;
}
