#pragma once

#include "dbui/DataSetModel.h"

#include <QComboBox>
#include <QPointer>

class QMouseEvent;
class QTableView;

namespace grid {

// Drop-down list editor over a data set: shows several columns of the list, writes
// the key column's text. Typing completes from the list and moves the list to the
// first row whose key begins with the typed text (an equal key first), so that
// Enter, the close of the list and leaving the box all take that row; Delete clears
// the box. With setTypingOpensList the box keeps exactly what is typed instead: the
// list drops down and follows the text, nothing is completed, Delete deletes a
// character. A requery of the list leaves the shown text as it was. The press that
// closes the open list also reaches what it is on (a button is clicked at once),
// whatever the platform does with presses outside a popup.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    LookupCombo(db::DataSet* list, const QString& keyField, const QList<db::LookupColumn>& columns,
                QWidget* parent = nullptr);
    void hidePopup() override;
    void showPopup() override;
    db::DataSet* list() const { return list_; }
    void setTypingOpensList(bool on);
    bool typingOpensList() const { return typingOpens_; }

    // A typed text equal to a key of the list (trimmed, any case) becomes that key.
    void completeTypedText();
    // Reports the close-up at once when the box was typed into since its last one:
    // a cell editor whose typed value is being committed.
    void takeTypedText();
    // The list's row whose key equals the text (trimmed, any case), else the first
    // whose key begins with it; -1 for none or an empty text.
    int matchingRow(const QString& text) const;

Q_SIGNALS:
    // The list closed, or the box was left after typing; the list's current row is
    // the chosen one, or the one the typed text matches.
    void closedUp();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followText(const QString& text);
    // A press outside the open list: closes it and, unless it is on the box's arrow,
    // hands the press on to what lies under it. True when it did.
    bool closeByPressOutside(const QMouseEvent* press);
    void finishCloseUp(bool picked);
    void queueCloseUp();

    QPointer<db::DataSet> list_;
    QString keyField_;
    db::DataSetModel* model_;
    QTableView* popup_;
    QWidget* container_; // the popup window around popup_
    bool open_ = false;
    bool closeUpPending_ = false;
    bool typed_ = false;
    bool typingOpens_ = false;
    QString keptText_;
    QMetaObject::Connection pickLink_;
};

} // namespace grid
