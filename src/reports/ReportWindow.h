#pragma once

#include "data/ReferenceLists.h"
#include "dbui/DataSetModel.h"
#include "forms/ListWindowBase.h"
#include "reports/ReportQuery.h"

#include <QFlags>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
namespace db {
class Connection;
class DataSet;
class DataSource;
class MemDataSet;
} // namespace db
namespace grid {
class LookupCombo;
}
namespace report {
class Report;
}

// The filter controls of a report window's panel; a window shows a subset.
enum class ReportFilter : unsigned {
    Dates = 0x1,        // dt1 … dt2, the note date
    Customer = 0x2,     // dblk1 with its picker
    Product = 0x4,      // dblk2 with its picker, Edit1 (code) and Edit2 (specification)
    Salesman = 0x8,     // DBLK_SELLER with Edit3
    Vehicle = 0x10,     // dblk_ch
    OrderNumber = 0x20, // Edit4
    State = 0x40,       // cb1 with the note states
    Voided = 0x80,      // CheckBox1: leave voided notes out
    Year = 0x100        // cb1 as the year box, in place of the days
};
Q_DECLARE_FLAGS(ReportFilters, ReportFilter)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReportFilters)

// The columns a window's filters are matched against. The defaults are those of
// the note lines and headers (a missing vehicle, order number, product, model or
// salesman counts as "0"); a window changes what differs.
struct FilterColumns {
    ColumnMatch customer{QStringLiteral("fkhmc"), MatchKind::Prefix, false};
    ColumnMatch vehicle{QStringLiteral("fShch"), MatchKind::Prefix, true};
    ColumnMatch orderNumber{QStringLiteral("fddh"), MatchKind::Contains, true};
    ColumnMatch product{QStringLiteral("fname"), MatchKind::Prefix, true};
    ColumnMatch model{QStringLiteral("fspec"), MatchKind::Prefix, true};
    ColumnMatch salesman{QStringLiteral("fseller"), MatchKind::Prefix, true};
    QString date = QStringLiteral("fDate");
};

// What makes one report window different from the others.
struct ReportSetup {
    QString formName; // the window's name, which the menu looks for
    QString caption;
    ReportFilters filters;
    FilterColumns match;
    // The message when "查询" finds the customer box empty; empty when the
    // customer may be left out.
    QString customerRequired;
    // The customer box: its name, its list (fcode and fname), and whether a
    // double-click opens the customer picker and its hint shows the customer's code.
    QString customerBox = QStringLiteral("dblk1");
    QString customerList = QString::fromUtf8(lookuplists::kCustomers);
    // The customers with a name, for windows whose rows are matched by the name.
    static QString namedCustomerList() { return QString::fromUtf8(lookuplists::kNamedCustomers); }
    bool customerPicker = true;
    QString orderNumberLabel = QStringLiteral("订单号：");
    QString voidedCaption = QStringLiteral("不显示作废单据");
    // The product list's columns as the drop-down shows them.
    QList<db::LookupColumn> productList{{QStringLiteral("fname"), QStringLiteral("名称"), 20},
                                        {QStringLiteral("fcode"), QStringLiteral("编码"), 12},
                                        {QStringLiteral("fspec"), QStringLiteral("规格"), 12}};
    QString vehicleTitle = QStringLiteral("车号");
    QList<db::GridColumn> columns;
    // Unit-price and amount columns that an operator without the price right does
    // not see: not in the grid, its footers, the Excel file, the printout or the
    // designer's data.
    QStringList priceFields;
    // The template file under report/; empty for a window that does not print.
    QString templateFile;
    bool opensNoteView = false;      // a double-click opens the row's note read-only
    bool onClientConnection = false; // the result is read through adocnClient
};

// A grid column of a report: caption, width in characters (0: the grid's), display
// format and footer; a footer sum takes the column's format.
db::GridColumn reportColumn(const QString& field, const QString& caption, int chars = 0,
                            const QString& format = {}, db::FooterKind footer = db::FooterKind::None);
db::GridColumn hiddenColumn(const QString& field, const QString& caption);

// The pattern of the report windows: a filter panel above a read-only grid with
// footer sums, "查询" running the window's statement built from the filters, the
// empty-result message, the customer and product pickers, the read-only note view
// on a double-click, the Excel export, and "打   印" / "模板设计" through the
// window's template file. A report window passes its ReportSetup and writes
// BuildReportQuery.
class ReportWindow : public Tbaseform {
    Q_OBJECT
public:
    ReportWindow(const ReportSetup& setup, QWidget* parent = nullptr);
    ~ReportWindow() override;

    const ReportSetup& setup() const { return setup_; }

    // Handlers; a window that extends one calls the base handler first.
    virtual void FormShow();
    virtual void ToolButton6Click(); // "查询": the customer check, then BuildReportQuery
    virtual void BuildReportQuery() = 0;
    virtual void ToolButton11Click(); // "打   印"
    virtual void ToolButton10Click(); // "模板设计"
    virtual void dblk1Change();
    virtual void dblk1DblClick(); // customer picker
    virtual void dblk2Change();
    virtual void dblk2DblClick(); // product picker
    virtual void DBLK_SELLERChange();
    virtual void dxDBGrid1DblClick(); // OpenNoteView

    // Whether the operator lacks the price right, and so the setup's price fields
    // that stay out of sight; the one place that decides it. The grid hides them,
    // and the result and the print rows withhold their values.
    static bool PricesHidden();
    QStringList HiddenPriceFields() const;

    // Filter panel; controls the window does not show are null.
    QFrame* Panel2;
    QDateEdit* dt1 = nullptr;
    QDateEdit* dt2 = nullptr;
    grid::LookupCombo* dblk1 = nullptr; // customer name; its hint holds the code (setup's customerBox)
    grid::LookupCombo* dblk2 = nullptr; // product name
    QLineEdit* Edit1 = nullptr;         // product code, shown only
    QLineEdit* Edit2 = nullptr;         // product model
    grid::LookupCombo* DBLK_SELLER = nullptr;
    QLineEdit* Edit3 = nullptr; // salesman name
    grid::LookupCombo* dblk_ch = nullptr;
    QLineEdit* Edit4 = nullptr; // order number
    QComboBox* cb1 = nullptr;   // note state, or the year
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* DBEdit1 = nullptr; // hidden: the row's note id

    QToolButton* ToolButton10; // "模板设计"
    QToolButton* ToolButton11; // "打   印"

    db::DataSet* qrkmx; // the result
    db::DataSource* S_rkmx;
    db::DataSet* qgys = nullptr;  // customers
    db::DataSet* qcpmc = nullptr; // products
    db::DataSet* Qseller = nullptr;
    db::DataSet* QSHCH = nullptr; // vehicles
    db::DataSet* q1;              // reads back a picker's choice
    report::Report* grpt;
    // One row, rmdb_filter of the templates: what the shown rows were read for, as
    // the printout names it. fdate1 and fdate2 the first and last day, fyear their
    // year, fperiod the period as text, fkhmc the customer text (all empty before
    // the first query).
    db::MemDataSet* Qfilter;

protected:
    // Adds one condition per filter the panel shows, matched as the setup says.
    void AddFilterConditions(ReportQuery& query) const;
    // Replaces the result by the statement's rows; shows "对不起,无相应数据!" when
    // there are none and the database's message when it fails (the result then
    // stays closed). True when rows were found.
    bool RunReportQuery(const ReportQuery& query, const QString& orderBy = {});
    // Adds a control of the window's own to the filter panel, after the others.
    void AddFilterControl(const QString& label, QWidget* control);
    // Adds a combo box whose text may also be typed, with no item chosen.
    QComboBox* AddFilterCombo(const QString& label, const char* name, const QStringList& items);
    // The trimmed text of a filter box, empty for a box the window does not show.
    static QString FilterText(const QWidget* box);
    // The connection of the result.
    db::Connection* ResultConnection() const;
    // The rows the template prints as rmdb_detail, made ready for a print or a
    // design: the result. Null stops the print or the design.
    virtual db::DataSet* PrintRows();

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilterPanel();
    void addRow(const QString& label, QWidget* control, QWidget* beside = nullptr);
    grid::LookupCombo* lookup(const QString& name, db::DataSet* list, const QString& key,
                              const QList<db::LookupColumn>& columns);
    db::DataSet* list(const char* name, db::Connection* c, const QString& sql);
    QLineEdit* edit(const char* name);
    QComboBox* comboBox(const char* name, const QStringList& items); // editable
    QDateEdit* dateEdit(const char* name);
    // Moves a look-up list to the row whose key equals the box's text; false when
    // the text names no row.
    static bool locateTyped(grid::LookupCombo* box, const QString& field);
    // Reads the row a picker chose through q1 and puts its name into the box;
    // false when nothing was chosen or the row is gone.
    bool takePick(int id, const char* sql, grid::LookupCombo* box, QVariantList& row);
    // Hands the template its rows, the company row and Qfilter; false when the
    // window does not print or its rows are not ready.
    bool BindPrintRows();
    // Keeps the period and customer of the query just run in Qfilter.
    void RecordFilter();

    ReportSetup setup_;
    QGridLayout* filterLayout_;
    int filterCount_ = 0;
};
