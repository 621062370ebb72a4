/*
 * Turns a combo box into a look-up list over a data set. setList wraps the set in a read-only
 * model, shows it as a table drop-down and picks one column as the text. Choosing a row moves the
 * data set to that row, and typed text never becomes a list entry.
 */
#include "app/LookupCombo.h"

#include <QHeaderView>
#include <QTableView>

TLookupCombo::TLookupCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The typed text stays what was typed: no completion behind the operator's back.
    setCompleter(nullptr);
    // The row is checked against recordCount, so an index beyond the set's rows moves nothing.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (list_ && row >= 0 && row < list_->recordCount()) list_->moveTo(row);
    });
}

void TLookupCombo::setList(db::DataSet* list, const QList<Column>& columns, const QString& textField) {
    list_ = list;
    model_ = new db::DataSetModel(list, this);
    model_->setEditable(false);
    QList<db::GridColumn> shown;
    // Widths follow the font: 8 chars at a '0' width of 7 px give 56 px. A column with chars 0
    // keeps the view's default width.
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const Column& c : columns) {
        db::GridColumn g;
        g.field = c.field;
        g.caption = c.caption;
        g.width = c.chars * charWidth;
        shown << g;
    }
    model_->setColumns(shown);
    view_ = new QTableView(this);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->setShowGrid(false);
    setModel(model_);
    setView(view_);
    int total = 0;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].width > 0) view_->setColumnWidth(i, shown[i].width);
        total += view_->columnWidth(i);
    }
    view_->setMinimumWidth(total + 4);
    // A text field the model does not find, which gives a negative index, falls back to column 0.
    setModelColumn(qMax(0, model_->columnOf(textField)));
}

void TLookupCombo::showPopup() {
    // The text typed so far picks the row the list opens on.
    const int row = findText(currentText().trimmed(), Qt::MatchFixedString);
    if (row >= 0 && view_) view_->setCurrentIndex(model()->index(row, modelColumn()));
    QComboBox::showPopup();
}

void TLookupCombo::hidePopup() {
    QComboBox::hidePopup();
    Q_EMIT closeUp();
}
