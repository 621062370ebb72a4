#pragma once

#include "forms/LookupBase.h"

#include <QList>

class QToolBar;
class QToolButton;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace grid {
class DBGrid;
}

// What tells the three reference-list editors apart.
struct RefListConfig {
    struct Column {
        const char* field;
        const char* title;
        int width; // pixels
    };
    const char* formName;
    const char* caption;
    const char* domain; // written into domain_no of every row the editor adds
    const char* selectSql;
    QList<Column> columns;
};

// An editor of one list of trefcode, edited in its grid: typing in a cell starts
// editing the row, moving to another row saves it. A row is never stored without its
// value (the first column; blanks are none). Closing hides the window and frees it;
// the next opening creates a new one.
class TfrmRefList : public TfrmLookupBase {
    Q_OBJECT
public:
    TfrmRefList(const RefListConfig& config, QWidget* parent);

    virtual void FormShow();
    virtual void ToolButton1Click(); // 增加
    virtual void ToolButton3Click(); // 删除
    virtual void ToolButton6Click(); // 保存
    virtual void ToolButton4Click(); // 刷新
    virtual void ToolButton9Click(); // 关闭
    // Esc: drops a new row that holds nothing, else closes the window.
    void bitbtnCloseClick() override;
    virtual void QMasterAfterInsert();
    // Refuses a row whose value is empty or blank, with the column's title.
    virtual void QMasterBeforePost();
    // Asks about a row still being edited: saved, dropped, or the window stays open.
    // A new row that holds nothing is dropped without a question.
    void FormCloseQuery(bool& canClose) override;
    // Extends the base handler: tells the note form to refresh its list when the note
    // form opened this editor, then frees the window.
    void FormClose(CloseAction& action) override;

    db::DataSet* QMaster;
    db::DataSource* dsMaster;
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;
    QToolButton* ToolButton3;
    QToolButton* ToolButton6;
    QToolButton* ToolButton4;
    QToolButton* ToolButton9;
    grid::DBGrid* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Cancels the row being added when no column holds more than blanks and no cell
    // editor holds typed text; true when it did.
    bool DropEmptyNewRow();
    const RefListConfig& config_;
};
