#pragma once

#include "db/DataSet.h"
#include "dbui/DataSource.h"
#include "forms/RecordWindow.h"
#include "masterdata/FormKit.h"

#include <QDialog>
#include <QVariantMap>

class QAction;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TwwLookupDlg;
namespace grid {
class DBGrid;
}

// The record editor: one edited query QBaseInfo in the record window (its actions new,
// modify, delete, save, cancel, navigate, find, print and close, the permission flags
// and the close question), with the filter action, the find dialog and the uniqueness
// check. A concrete editor, in its constructor:
//   1. gives QBaseInfo and QIsUnique their SQL, its fields their titles and
//      onValidate handlers, and wwLookupDlg its columns;
//   2. puts its controls into clientLayout (bound to dsBaseInfo);
//   3. calls FormCreate() last.
// It replaces or extends the handlers below by overriding them; an extension calls the
// base handler first. QBaseInfo's own event members belong to the framework (its
// afterEdit keeps the stored row for IsUnique, afterCancel clears typed text from the
// bound controls): editors override the handlers.
class TfrmInfoBase : public RecordWindow {
    Q_OBJECT
public:
    explicit TfrmInfoBase(QWidget* parent = nullptr);

    // True when QIsUnique, run with the parameter set to the value, finds no row but
    // the row being edited: a row whose first column equals the edited row's stored
    // value of that column is the row itself (retyping its own code is no duplicate).
    bool IsUnique(const QString& paramName, const QString& value);

    // Handlers
    virtual void FormCreate();
    virtual void dsBaseInfoStateChange();
    virtual void dsBaseInfoDataChange();
    void acFindExecute() override;
    virtual void acFilterExecute() {}
    virtual void QBaseInfoBeforePost() {}
    virtual void QBaseInfoAfterPost() {} // also after a delete
    virtual void QBaseInfoBeforeDelete() {}
    virtual void QBaseInfoAfterInsert() {}
    virtual void QBaseInfoPostError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);
    virtual void QBaseInfoDeleteError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);

    QAction* acFilter; // hidden; an editor with a search dialog shows and binds it
    QToolButton* tbtFilter;

    db::DataSet* QBaseInfo;
    db::DataSource* dsBaseInfo; // automatic editing off: only the actions start editing
    db::DataSet* QIsUnique;
    TwwLookupDlg* wwLookupDlg;

    QString BaseSelect; // the editor's own base SELECT, to which it appends its filters

protected:
    // A required field of the before-post handler: when the field's text is empty,
    // shows the message in a plain box and stops the post silently.
    void RequireField(const QString& fieldName, const QString& message);
    // The same for the value a row stands for: blanks are no value either.
    void RequireValue(const QString& fieldName, const QString& message);
    // The area below the tool bar that the editor fills.
    QVBoxLayout* clientLayout;

private:
    // Building steps of the window, in this order.
    void createDataSets();
    void wireDataSetEvents();
    void buildToolBar();
    // Writes what the bound controls hold but have not written yet; runs before
    // every post.
    void UpdateRecord();
    QVariantMap storedRow_; // the edited row's values when editing began
};

// The find dialog of an editor: lists its data set's rows in the given columns; the
// row chosen becomes the data set's current row (Cancel returns to the row before).
// Typing in the search box moves to the first row whose first column begins with it.
class TwwLookupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TwwLookupDlg(QWidget* owner);

    struct Column {
        QString field;
        int chars;
        QString title;
    };
    void setDataSet(db::DataSet* ds);
    void setColumns(const QList<Column>& columns);

    // Shows the dialog modally; true when a row was chosen.
    bool Execute();

    QLineEdit* edtSearch;
    grid::DBGrid* grid;

private:
    db::DataSet* ds_ = nullptr;
    QList<Column> columns_;
};
