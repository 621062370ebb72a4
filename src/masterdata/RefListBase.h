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
// editing the row, moving to another row saves it. Closing hides the window and
// frees it; the next opening creates a new one.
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
    void bitbtnCloseClick() override;
    virtual void QMasterAfterInsert();
    // Asks about a row still being edited: saved, dropped, or the window stays open.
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
    const RefListConfig& config_;
};
