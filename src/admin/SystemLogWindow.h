#pragma once

#include "forms/ListWindowBase.h"

class QDateEdit;
namespace grid {
class LookupCombo;
}

namespace db {
class DataSet;
class DataSource;
} // namespace db

// "系统日志": the logins and exits of a chosen operator and date range; the whole
// log can be cleared.
class Tfrmlog : public Tbaseform {
    Q_OBJECT
public:
    explicit Tfrmlog(QWidget* parent = nullptr);

    void FormShow();
    void dblk_czyChange();
    void ToolButton6Click(); // 查询
    void ToolButton3Click(); // 删除信息
    // An entry corrected in the grid and not yet written is asked about.
    void FormCloseQuery(bool& canClose) override;
    void FormClose(CloseAction& action) override;

    grid::LookupCombo* dblk_czy; // the operator; its hint holds the operator's code
    QDateEdit* dt1;
    QDateEdit* dt2;
    db::DataSet* Quser;
    db::DataSet* Qlog;
    db::DataSource* S_log;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tfrmlog* frmlog;
