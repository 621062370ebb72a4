#pragma once

#include "forms/ListWindowBase.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QSplitter;
class QTreeWidget;
namespace db {
class DataSet;
}
namespace grid {
class DBGrid;
class LookupCombo;
} // namespace grid
namespace report {
class Report;
}

// "送货单列表": the notes of a date range filtered by customer, salesman, vehicle,
// order number, logistics company and payment method, narrowed further by a tree
// of states and delivery methods, with the lines of the selected note below. Prints
// the list through the template "report/shdlb.rmf" and exports it to Excel; changes
// no data.
class Tfrm_shdlb : public Tbaseform {
    Q_OBJECT
public:
    explicit Tfrm_shdlb(QWidget* parent = nullptr);
    ~Tfrm_shdlb() override;

    void FormShow();
    void FormClose(CloseAction& action) override;
    void ToolButton6Click();  // 查询
    void ToolButton11Click(); // 打   印
    void ToolButton10Click(); // 打印设置
    void TreeView1Click();
    void dblk1Change();   // the customer's code into the box's hint
    void dblk1DblClick(); // customer picker

    // The template of the list, in the folder "report" beside the program.
    static constexpr const char* TemplateFile = "shdlb.rmf";

    db::DataSet* qrkmx;   // the notes of the last query, in fID order
    db::DataSet* Qdetail; // the lines of the current note
    db::DataSet* qgys;
    db::DataSet* Qseller;
    db::DataSet* qshch;
    db::DataSet* Qwlgs;
    db::DataSet* Qfkfs;

    QDateEdit* dt1;
    QDateEdit* dt2;
    grid::LookupCombo* dblk1;
    grid::LookupCombo* DBLK_SELLER;
    grid::LookupCombo* DBLK_SHCH;
    QLineEdit* Edit4;
    grid::LookupCombo* DBLK_WLGS;
    grid::LookupCombo* DBLK_FKFS;
    QToolButton* ToolButton11;
    QToolButton* ToolButton10;
    QTreeWidget* TreeView1;
    grid::DBGrid* DBGridEh1; // the notes
    grid::DBGrid* DBGridEh2; // the lines
    // dxDBGrid1 of the base, hidden, is the export grid over the notes.
    std::unique_ptr<report::Report> grpt;

protected:
    // The notes as rmdb_detail, the company row of each data module as rmdb_COMPANY
    // and RMDBDataSet1.
    void BindTemplate();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createQueries();
    void buildFilters();
    void buildTree();
    void buildGrids();
    void layOutBody();
    void wireActions();
};

extern Tfrm_shdlb* frm_shdlb;
