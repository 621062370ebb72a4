#pragma once

#include "dbui/DataSetModel.h"

#include <QComboBox>

class QTableView;

// A combo box that drops down the rows of a data set in columns and takes one
// field of the chosen row as its text; the operator may also type. Choosing a row
// moves the data set to it.
class TLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TLookupCombo(QWidget* parent = nullptr);

    struct Column {
        QString field;
        QString caption;
        int chars = 0; // width in characters
    };
    void setList(db::DataSet* list, const QList<Column>& columns, const QString& textField);
    db::DataSet* list() const { return list_; }
    QTableView* listView() const { return view_; }

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    // The list closed, whether a row was chosen or not.
    void closeUp();

private:
    db::DataSet* list_ = nullptr;
    db::DataSetModel* model_ = nullptr;
    QTableView* view_ = nullptr;
};
