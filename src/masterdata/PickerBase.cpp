/*
 * Builds the button row and the read-only, row-selecting grid shared by the customer and product
 * pickers, and keeps their close rule in canClose_. Showing resets the flag and SelectedRecordId;
 * btOkClick (also reached by double-clicking a row) and btCancelClick set the flag before closing,
 * and FormCloseQuery refuses every other close. Subclasses supply QResult, firstEdit and the
 * search and clear handlers.
 */
#include "masterdata/PickerBase.h"

#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

TfrmPickerBase::TfrmPickerBase(QWidget* parent) : TfrmDailogBase(parent) {
    btClear = addButton(QStringLiteral("清除[&C]"), "btClear", [this] { btClearClick(); });
    btFilter = addButton(QStringLiteral("检索[&F]"), "btFilter", [this] { btFilterClick(); });
    btFilter->setDefault(true);
    btOk = addButton(QStringLiteral("确定[&O]"), "btOk", [this] { btOkClick(); });
    btCancel = addButton(QStringLiteral("取消[&E]"), "btCancel", [this] { btCancelClick(); });
    setCancelButton(btCancel);

    DBGrid1 = new grid::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);

    connect(DBGrid1, &grid::DBGrid::rowDoubleClicked, this,
            [this] { runGuarded(this, [this] { btOkClick(); }); });
}

void TfrmPickerBase::showEvent(QShowEvent* event) {
    TfrmDailogBase::showEvent(event);
    // Only a show asked for by the program runs FormShow; a show raised by the window system keeps
    // the current choice and flag.
    if (!event->spontaneous()) FormShow();
}

void TfrmPickerBase::FormShow() {
    canClose_ = false;
    SelectedRecordId = 0;
    if (firstEdit) firstEdit->setFocus();
}

void TfrmPickerBase::runSearch(const QString& sql, const db::Params& params) {
    QResult->close();
    QResult->setSql(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        QResult->setParam(it.key(), it.value());
    QResult->open();
}

void TfrmPickerBase::btOkClick() {
    // With no open, non-empty result there is nothing to choose, so the picker stays open.
    if (!QResult->isActive() || QResult->isEmpty()) return;
    canClose_ = true;
    SelectedRecordId = QResult->fieldByName(QStringLiteral("fid"))->asInt();
    close();
}

void TfrmPickerBase::btCancelClick() {
    canClose_ = true;
    close();
}

void TfrmPickerBase::FormCloseQuery(bool& canClose) {
    canClose = canClose_;
}

void TfrmPickerBase::FormKeyPress(QChar& key) {
    if (key == QLatin1Char('\r') && qobject_cast<QLineEdit*>(ActiveControl())) {
        key = QChar();
        runGuarded(this, [this] { btFilterClick(); });
    }
}
