/*
 * Builds a report window from a ReportSetup: the constructor makes the toolbar, the result dataset
 * qrkmx, the one-row Qfilter and a filter panel with only the controls the setup's flags name. A
 * subclass's BuildReportQuery gathers conditions with AddFilterConditions and fills qrkmx through
 * RunReportQuery. FormShow withholds price fields, sets the default dates or year and opens the
 * look-up lists. "查询" checks the required customer, runs the query, then RecordFilter stores the
 * period and customer in Qfilter. Printing and design hand the template PrintRows and Qfilter, and
 * the picker handlers fill companion edits through locateTyped or takePick.
 */
#include "reports/ReportWindow.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "db/MemDataSet.h"
#include "dbui/DataSource.h"
#include "dbui/FieldLink.h"
#include "documents/ReadOnlyNoteView.h"
#include "documents/Templates.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/ProductPicker.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Product look-up list, read on the client connection and sorted by name with the pinyin
// collation.
const char* const kProducts = "select * from view_cpinfo  order by fname collate pinyin";
const char* const kProductById = "select fcode, fname, fspec from tProduct where fID = :id";
const char* const kNoRows = "对不起,无相应数据!";
// Field name that the hidden DBEdit1 follows on the result, so each report's statement must return
// the note id under exactly this name, as ULLFX's select does with its alias.
const char* const kNoteId = "tSellOut.fID";

// addRow places the n-th cell at row n / 4, column n % 4, so the fifth filter (n = 4) starts the
// second row at column 0.
constexpr int kFilterColumns = 4;      // filter cells side by side in the panel
// The year box runs from 2011 up to 2030, since the loop stops before 2011 + 20.
constexpr int kFirstListedYear = 2011; // the year box lists twenty years from it
constexpr int kListedYears = 20;

} // namespace

// With a Sum footer and a display format holding a dot, such as "0.0000", the footer shows
// "#,##0.00"; a format with no dot, the empty one included, is reused unchanged. A Count footer
// always shows "0". Every column is read-only.
db::GridColumn reportColumn(const QString& field, const QString& caption, int chars, const QString& format,
                            db::FooterKind footer) {
    db::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.chars = chars;
    c.displayFormat = format;
    c.footer = footer;
    // A sum of amounts shows two decimals and thousands separators: totals run long.
    if (footer == db::FooterKind::Sum)
        c.footerFormat = format.contains(QLatin1Char('.')) ? QStringLiteral("#,##0.00") : format;
    if (footer == db::FooterKind::Count) c.footerFormat = QStringLiteral("0");
    c.readOnly = true;
    return c;
}

// Keeps the field among the grid's columns but not shown, with the default width, no format and no
// footer.
db::GridColumn hiddenColumn(const QString& field, const QString& caption) {
    db::GridColumn c = reportColumn(field, caption);
    c.visible = false;
    return c;
}

// Order matters here: S_rkmx must exist before buildFilterPanel, which binds DBEdit1 to it, and
// Qfilter gets its single row before any RecordFilter or print can edit or read it.
ReportWindow::ReportWindow(const ReportSetup& setup, QWidget* parent) : Tbaseform(parent), setup_(setup) {
    setObjectName(setup_.formName);
    setWindowTitle(setup_.caption);
    // Hides the first three standard buttons together with their separators.
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3}) {
        b->hide();
        if (QFrame* sep = SeparatorAfter(b)) sep->hide();
    }
    ToolButton5->setText(QStringLiteral("打印预览"));
    ToolButton5->hide();
    if (QFrame* sep = SeparatorAfter(ToolButton5)) sep->hide();
    // Both new buttons go in before ToolButton9.
    ToolButton11 = AddToolButton(QStringLiteral("ToolButton11"), QStringLiteral("打   印"),
                                 QStringLiteral("打印报表"), ToolButton9);
    ToolButton10 = AddToolButton(QStringLiteral("ToolButton10"), QStringLiteral("模板设计"),
                                 QStringLiteral("设计打印模板"), ToolButton9);
    // The print and design buttons, and their separators, show only when the setup names a
    // template file.
    const bool prints = !setup_.templateFile.isEmpty();
    for (QToolButton* b : {ToolButton11, ToolButton10}) {
        b->setVisible(prints);
        if (QFrame* sep = SeparatorAfter(b)) sep->setVisible(prints);
    }

    // The result is read-only, and with autoEdit off the source does not put the grid's rows into
    // edit mode.
    qrkmx = new db::DataSet(ResultConnection(), this);
    qrkmx->setObjectName(QStringLiteral("qrkmx"));
    qrkmx->setReadOnly(true);
    S_rkmx = new db::DataSource(qrkmx, this);
    S_rkmx->setObjectName(QStringLiteral("S_rkmx"));
    S_rkmx->autoEdit = false;
    // q1 always reads on DM->ADOCon; takePick reuses it for every picker.
    q1 = new db::DataSet(DM->ADOCon, this);
    q1->setObjectName(QStringLiteral("q1"));
    q1->setReadOnly(true);
    Qfilter = new db::MemDataSet(this);
    Qfilter->setObjectName(QStringLiteral("Qfilter"));
    Qfilter->addField(QStringLiteral("fdate1"), db::FieldKind::DateTime);
    Qfilter->addField(QStringLiteral("fdate2"), db::FieldKind::DateTime);
    Qfilter->addField(QStringLiteral("fyear"), db::FieldKind::Integer);
    Qfilter->addField(QStringLiteral("fperiod"), db::FieldKind::String, 40);
    Qfilter->addField(QStringLiteral("fkhmc"), db::FieldKind::String, 100);
    // open, append and post leave one empty row, which RecordFilter later edits in place.
    Qfilter->open();
    Qfilter->append();
    Qfilter->post();
    // grpt has no parent, so the destructor deletes it.
    grpt = new report::Report;

    buildFilterPanel();

    dxDBGrid1->setDataSet(qrkmx);
    dxDBGrid1->setColumns(setup_.columns);
    dxDBGrid1->setRowSelect(true);
    dxDBGrid1->setAllowInsert(false);
    dxDBGrid1->setAllowDelete(false);
    dxDBGrid1->setFocusedRowColors(QColor(255, 255, 128), Qt::red);
    dxDBGrid1->setGroupPanelVisible(true);
    // A double-click on a row opens its note when the setup allows it.
    connect(dxDBGrid1, &grid::DBGrid::rowsDoubleClicked, this, [this] { dxDBGrid1DblClick(); });

    // ToolButton6 runs the query; Enter in a date box runs the same handler through eventFilter.
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    connect(ToolButton11, &QToolButton::clicked, this, [this] { ToolButton11Click(); });
    connect(ToolButton10, &QToolButton::clicked, this, [this] { ToolButton10Click(); });
}

ReportWindow::~ReportWindow() {
    delete grpt;
}

// Result connection: adocnClient when the setup asks for the client connection, DM->ADOCon
// otherwise.
db::Connection* ReportWindow::ResultConnection() const {
    return setup_.onClientConnection ? dmClient->adocnClient : DM->ADOCon;
}

// --- Filter panel ---------------------------------------------------------------------------------

db::DataSet* ReportWindow::list(const char* name, db::Connection* c, const QString& sql) {
    // The list is only prepared here; FormShow opens it or reads it again.
    auto* ds = new db::DataSet(c, this);
    ds->setObjectName(QString::fromLatin1(name));
    ds->setSql(sql);
    ds->setReadOnly(true);
    return ds;
}

grid::LookupCombo* ReportWindow::lookup(const QString& name, db::DataSet* list, const QString& key,
                                        const QList<db::LookupColumn>& columns) {
    auto* box = new grid::LookupCombo(list, key, columns, Panel2);
    box->setObjectName(name);
    // A filter: what is typed is matched as it is, a prefix stays a prefix.
    box->setTypingOpensList(true);
    box->setMinimumWidth(140);
    return box;
}

QLineEdit* ReportWindow::edit(const char* name) {
    auto* e = new QLineEdit(Panel2);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Editable with NoInsert, so typed text filters without being added to the items.
QComboBox* ReportWindow::comboBox(const char* name, const QStringList& items) {
    auto* box = new QComboBox(Panel2);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

QDateEdit* ReportWindow::dateEdit(const char* name) {
    auto* d = new QDateEdit(Panel2);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    // The filter lets Enter in a date box run the query.
    d->installEventFilter(this);
    return d;
}

// Wraps the optional label, the control and the optional second widget in one grid cell; control
// and second widget stretch equally, and the label's buddy is the control.
void ReportWindow::addRow(const QString& label, QWidget* control, QWidget* beside) {
    auto* cell = new QWidget(Panel2);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, cell);
        l->setBuddy(control);
        row->addWidget(l);
    }
    row->addWidget(control, 1);
    if (beside) row->addWidget(beside, 1);
    filterLayout_->addWidget(cell, filterCount_ / kFilterColumns, filterCount_ % kFilterColumns);
    ++filterCount_;
}

// Call after the constructor has built the panel; the cell lands after every built-in filter.
void ReportWindow::AddFilterControl(const QString& label, QWidget* control) {
    control->setParent(Panel2);
    addRow(label, control);
}

QComboBox* ReportWindow::AddFilterCombo(const QString& label, const char* name, const QStringList& items) {
    QComboBox* box = comboBox(name, items);
    // Index -1 leaves the box empty, so no item counts as chosen until one is picked or typed.
    box->setCurrentIndex(-1);
    addRow(label, box);
    return box;
}

// The order of the blocks below fixes the order of the cells in the panel.
void ReportWindow::buildFilterPanel() {
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    filterLayout_ = new QGridLayout(Panel2);
    const ReportFilters f = setup_.filters;

    // dt2 and its label share dt1's cell as its second widget.
    if (f & ReportFilter::Dates) {
        dt1 = dateEdit("dt1");
        dt2 = dateEdit("dt2");
        auto* to = new QWidget(Panel2);
        auto* toRow = new QHBoxLayout(to);
        toRow->setContentsMargins(0, 0, 0, 0);
        auto* toLabel = new QLabel(QStringLiteral("到"), to);
        toLabel->setBuddy(dt2);
        toRow->addWidget(toLabel);
        toRow->addWidget(dt2, 1);
        addRow(QStringLiteral("日期:"), dt1, to);
    }
    if (f & ReportFilter::Year) {
        cb1 = new QComboBox(Panel2);
        cb1->setObjectName(QStringLiteral("cb1"));
        cb1->setEditable(true);
        cb1->setInsertPolicy(QComboBox::NoInsert);
        for (int year = kFirstListedYear; year < kFirstListedYear + kListedYears; ++year)
            cb1->addItem(QString::number(year));
        addRow(QStringLiteral("年份:"), cb1);
    }
    if (f & ReportFilter::Customer) {
        // Customers read on DM->ADOCon from the setup's statement and matched by name; without
        // customerPicker the box gets no change or double-click handlers, so its hint stays empty.
        qgys = list("qgys", DM->ADOCon, setup_.customerList);
        dblk1 = lookup(setup_.customerBox, qgys, QStringLiteral("fname"),
                       {{QStringLiteral("fname"), QStringLiteral("名称"), 24}});
        addRow(QStringLiteral("客户:"), dblk1);
        if (setup_.customerPicker) {
            connect(dblk1, &QComboBox::editTextChanged, this, [this] { dblk1Change(); });
            connect(dblk1, &grid::LookupCombo::closedUp, this, [this] { dblk1Change(); });
            connect(dblk1, &grid::LookupCombo::doubleClicked, this, [this] { dblk1DblClick(); });
        }
    }
    if (f & ReportFilter::Product) {
        // Products are read on the client connection; Edit1 shows the code read-only, while Edit2
        // is editable and is itself the model filter.
        qcpmc = list("qcpmc", dmClient->adocnClient, QString::fromUtf8(kProducts));
        dblk2 = lookup(QStringLiteral("dblk2"), qcpmc, QStringLiteral("fname"), setup_.productList);
        Edit1 = edit("Edit1");
        Edit1->setReadOnly(true);
        addRow(QStringLiteral("品名:"), dblk2, Edit1);
        Edit2 = edit("Edit2");
        addRow(QStringLiteral("规  格:"), Edit2);
        connect(dblk2, &QComboBox::editTextChanged, this, [this] { dblk2Change(); });
        connect(dblk2, &grid::LookupCombo::closedUp, this, [this] { dblk2Change(); });
        connect(dblk2, &grid::LookupCombo::doubleClicked, this, [this] { dblk2DblClick(); });
    }
    if (f & ReportFilter::Salesman) {
        // Salesmen are keyed by code, but AddFilterConditions matches Edit3, the name that
        // DBLK_SELLERChange fills or that the operator types.
        Qseller = list("Qseller", dmClient->adocnClient, QString::fromUtf8(lookuplists::kSalesmen));
        DBLK_SELLER = lookup(QStringLiteral("DBLK_SELLER"), Qseller, QStringLiteral("fcode"),
                             {{QStringLiteral("fcode"), QStringLiteral("编号"), 8},
                              {QStringLiteral("fname"), QStringLiteral("姓名"), 12}});
        Edit3 = edit("Edit3");
        addRow(QStringLiteral("业务员："), DBLK_SELLER, Edit3);
        connect(DBLK_SELLER, &QComboBox::editTextChanged, this, [this] { DBLK_SELLERChange(); });
        connect(DBLK_SELLER, &grid::LookupCombo::closedUp, this, [this] { DBLK_SELLERChange(); });
    }
    if (f & ReportFilter::Vehicle) {
        QSHCH = list("QSHCH", dmClient->adocnClient, QString::fromUtf8(lookuplists::kVehicles));
        dblk_ch = lookup(QStringLiteral("dblk_ch"), QSHCH, QStringLiteral("low_value"),
                         {{QStringLiteral("low_value"), setup_.vehicleTitle, 14}});
        addRow(QStringLiteral("送货车号："), dblk_ch);
    }
    if (f & ReportFilter::OrderNumber) {
        Edit4 = edit("Edit4");
        addRow(setup_.orderNumberLabel, Edit4);
    }
    if (f & ReportFilter::State) {
        // Starts on the first item; its text goes to noteState as it stands.
        cb1 = comboBox("cb1", {QStringLiteral("所有"), QStringLiteral("未打印"), QStringLiteral("已打印"),
                               QStringLiteral("待签回"), QStringLiteral("已签回"), QStringLiteral("已过帐"),
                               QStringLiteral("已作废")});
        cb1->setCurrentIndex(0);
        addRow(QStringLiteral("状态:"), cb1);
    }
    if (f & ReportFilter::Voided) {
        // Checked by default; passing an empty label puts no QLabel in its cell.
        CheckBox1 = new QCheckBox(setup_.voidedCaption, Panel2);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        CheckBox1->setChecked(true);
        QPalette blue = CheckBox1->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        CheckBox1->setPalette(blue);
        addRow(QString(), CheckBox1);
    }
    // The hidden edit follows the result's current row, so dxDBGrid1DblClick reads the note id of
    // the focused row.
    if (setup_.opensNoteView) {
        DBEdit1 = edit("DBEdit1");
        DBEdit1->hide();
        DBEdit1->setReadOnly(true);
        db::bind(DBEdit1, S_rkmx, QString::fromLatin1(kNoteId));
    }
    // Puts the panel at the top of Panel1, whose layout must be a QVBoxLayout for this cast.
    static_cast<QVBoxLayout*>(Panel1->layout())->insertWidget(0, Panel2);
}

// A null box fails both casts and yields an empty string, which lets callers pass controls the
// window never built.
QString ReportWindow::FilterText(const QWidget* box) {
    if (const auto* e = qobject_cast<const QLineEdit*>(box)) return e->text().trimmed();
    if (const auto* c = qobject_cast<const QComboBox*>(box)) return c->currentText().trimmed();
    return {};
}

// Example: the list chose row 3 and the operator then typed extra text; row 3's key no longer
// equals the text, and findText, an exact match that ignores case, returns -1, so false. The
// combo's row number is taken as the dataset's row number.
bool ReportWindow::locateTyped(grid::LookupCombo* box, const QString& field) {
    db::DataSet* ds = box->list();
    const QString text = box->currentText().trimmed();
    if (!ds || !ds->isActive() || text.isEmpty()) return false;
    // The row the list chose, unless the text was typed over it since.
    int row = box->currentIndex();
    if (row < 0 || ds->valueAt(row, field).toString().trimmed() != text)
        row = box->findText(text, Qt::MatchFixedString);
    if (row < 0 || row >= ds->recordCount()) return false;
    if (ds->recNo() != row) ds->moveTo(row);
    return true;
}

// --- Handlers -------------------------------------------------------------------------------------

void ReportWindow::showEvent(QShowEvent* e) {
    Tbaseform::showEvent(e);
    // Spontaneous shows, those coming from the window system, do not reset the dates or reread the
    // lists.
    if (!e->spontaneous()) FormShow();
}

bool ReportWindow::PricesHidden() {
    // A blank PriceRightFlag, spaces included, means the price fields are hidden.
    return PriceRightFlag.trimmed().isEmpty();
}

QStringList ReportWindow::HiddenPriceFields() const {
    return PricesHidden() ? setup_.priceFields : QStringList();
}

void ReportWindow::FormShow() {
    // The result does not even hold them: no footer, export, print or design can
    // show what the grid hides.
    const QStringList hidden = HiddenPriceFields();
    qrkmx->setWithheldFields(hidden);
    for (const QString& field : hidden)
        dxDBGrid1->setColumnVisible(field, false);
    if (dt1) dt1->setDate(sysclock::today());
    if (dt2) dt2->setDate(sysclock::today());
    if (setup_.filters & ReportFilter::Year) {
        const QString year = QString::number(sysclock::today().year());
        // A year outside the listed range gives index -1, yet setEditText still puts it in the
        // box.
        cb1->setCurrentIndex(cb1->findText(year));
        cb1->setEditText(year);
    }
    try {
        // The first failing list stops the loop, so lists after it stay as they were, and the
        // error is shown.
        for (db::DataSet* ds : {qgys, qcpmc, Qseller, QSHCH}) {
            if (!ds) continue;
            if (ds->isActive())
                ds->requery();
            else
                ds->open();
        }
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter in either date box runs the query and is consumed; every other event passes on to the
    // base class.
    if (event->type() == QEvent::KeyPress && (watched == dt1 || watched == dt2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToolButton6Click();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

void ReportWindow::ToolButton6Click() {
    // Whitespace-only text counts as an empty customer.
    if (!setup_.customerRequired.isEmpty() && FilterText(dblk1).isEmpty()) {
        dialogs::message(setup_.customerRequired, this);
        return;
    }
    // BuildReportQuery returns nothing, so Qfilter is updated even when the query failed or found
    // no rows.
    BuildReportQuery();
    RecordFilter();
}

void ReportWindow::RecordFilter() {
    QDate from, to;
    QString period;
    const QString day = QStringLiteral("yyyy-MM-dd");
    if (dt1 && dt2) {
        from = dt1->date();
        to = dt2->date();
        period = QStringLiteral("%1 至 %2").arg(from.toString(day), to.toString(day));
    } else if (setup_.filters & ReportFilter::Year) {
        bool number = false;
        const int year = FilterText(cb1).toInt(&number);
        if (number && year > 0 && year < 10000) {
            from = QDate(year, 1, 1);
            to = QDate(year, 12, 31);
            period = QStringLiteral("%1年").arg(year);
        }
    }
    auto dayValue = [](const QDate& d) {
        // A valid date becomes midnight of that day; an invalid one becomes a null value.
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    };
    // Edits the single row made in the constructor rather than appending a new one.
    Qfilter->first();
    Qfilter->edit();
    Qfilter->fieldByName(QStringLiteral("fdate1"))->setValue(dayValue(from));
    Qfilter->fieldByName(QStringLiteral("fdate2"))->setValue(dayValue(to));
    // With a date range this is the year of the first day.
    Qfilter->fieldByName(QStringLiteral("fyear"))
        ->setValue(from.isValid() ? QVariant(from.year()) : QVariant());
    Qfilter->fieldByName(QStringLiteral("fperiod"))->setValue(period);
    Qfilter->fieldByName(QStringLiteral("fkhmc"))->setValue(FilterText(dblk1));
    Qfilter->post();
}

void ReportWindow::AddFilterConditions(ReportQuery& query) const {
    const FilterColumns& m = setup_.match;
    // Each filter adds its condition only when its control exists, with the column and match kind
    // from the setup.
    if (dblk1) query.match(m.customer, FilterText(dblk1));
    if (dblk_ch) query.match(m.vehicle, FilterText(dblk_ch));
    if (Edit4) query.match(m.orderNumber, FilterText(Edit4));
    if (dblk2) query.match(m.product, FilterText(dblk2));
    if (Edit2) query.match(m.model, FilterText(Edit2));
    if (Edit3) query.match(m.salesman, FilterText(Edit3));
    if (dt1 && dt2) query.dayRange(m.date, dt1->date(), dt2->date());
    if (setup_.filters & ReportFilter::State) query.noteState(cb1->currentText());
    // The voided filter adds a literal condition on fCancelFlag when checked.
    if (CheckBox1 && CheckBox1->isChecked()) query.where(QStringLiteral("fCancelFlag = 0"));
}

bool ReportWindow::RunReportQuery(const ReportQuery& query, const QString& orderBy) {
    try {
        // Closing first means a failed statement never leaves the previous rows on screen.
        qrkmx->close();
        qrkmx->setSql(query.sql(orderBy));
        for (auto it = query.params().begin(); it != query.params().end(); ++it)
            qrkmx->setParam(it.key(), it.value());
        qrkmx->open();
    } catch (const db::Error& e) {
        qrkmx->close();
        dialogs::error(e.message(), this);
        return false;
    }
    // With no rows the dataset stays open but empty; only a result with rows returns true.
    if (qrkmx->isEmpty()) {
        dialogs::message(QString::fromUtf8(kNoRows), this);
        return false;
    }
    return true;
}

void ReportWindow::dblk1Change() {
    const bool found = locateTyped(dblk1, QStringLiteral("fname"));
    // The hint shows the trimmed code of the located customer and is cleared when the text names
    // none.
    dblk1->setToolTip(found ? qgys->fieldByName(QStringLiteral("fcode"))->asString().trimmed() : QString());
}

void ReportWindow::dblk2Change() {
    if (locateTyped(dblk2, QStringLiteral("fname"))) {
        Edit1->setText(qcpmc->fieldByName(QStringLiteral("fcode"))->asString());
        Edit2->setText(qcpmc->fieldByName(QStringLiteral("fspec"))->asString());
    } else {
        Edit1->clear();
        Edit2->clear();
    }
}

void ReportWindow::DBLK_SELLERChange() {
    if (locateTyped(DBLK_SELLER, QStringLiteral("fcode")))
        Edit3->setText(Qseller->fieldByName(QStringLiteral("fname"))->asString());
    else
        Edit3->clear();
}

bool ReportWindow::takePick(int id, const char* sql, grid::LookupCombo* box, QVariantList& row) {
    // An id of 0 or less means the picker was closed without a choice.
    if (id <= 0) return false;
    try {
        q1->close();
        q1->setSql(QString::fromUtf8(sql));
        q1->setParam(QStringLiteral("id"), id);
        q1->open();
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        return false;
    }
    if (q1->isEmpty()) return false;
    row.clear();
    // Copies the row's values in the statement's order; for the product statement that is fcode,
    // fname, fspec at 0, 1, 2.
    for (int i = 0; i < q1->fieldCount(); ++i)
        row << q1->field(i)->value();
    // Blocked so editTextChanged does not run the box's change handler, which would locate the
    // text in the look-up list and rewrite the companion fields the caller sets from the picked
    // row.
    const QSignalBlocker block(box);
    box->setCurrentIndex(-1);
    // The statement must return a field named fname.
    box->setEditText(q1->fieldByName(QStringLiteral("fname"))->asString());
    return true;
}

void ReportWindow::dblk1DblClick() {
    QVariantList row;
    // The hint gets the first field of the picked row.
    if (takePick(pickCustomer(this), lookuplists::kCustomerById, dblk1, row))
        dblk1->setToolTip(row.at(0).toString().trimmed());
}

void ReportWindow::dblk2DblClick() {
    QVariantList row;
    if (!takePick(pickProduct(this), kProductById, dblk2, row)) return;
    Edit1->setText(row.at(0).toString());
    Edit2->setText(row.at(2).toString());
}

void ReportWindow::dxDBGrid1DblClick() {
    if (!setup_.opensNoteView) return;
    try {
        // Opens the note whose id the hidden DBEdit1 holds for the focused row.
        TfrmQueryCustomerOut::ShowNote(this, DBEdit1->text().trimmed());
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

db::DataSet* ReportWindow::PrintRows() {
    // Overridable so a window can print rows other than the result.
    return qrkmx;
}

void ReportWindow::ToolButton11Click() {
    // Print and design run only after BindPrintRows succeeds.
    if (BindPrintRows()) PrintFromTemplate(*grpt, setup_.templateFile, this);
}

void ReportWindow::ToolButton10Click() {
    if (BindPrintRows()) DesignTemplate(*grpt, setup_.templateFile, this);
}

bool ReportWindow::BindPrintRows() {
    if (setup_.templateFile.isEmpty()) return false;
    db::DataSet* rows = PrintRows();
    if (!rows) return false;
    // Rows of a window's own (a work table, a table in memory) withhold them too.
    const QStringList hidden = HiddenPriceFields();
    if (!hidden.isEmpty()) rows->setWithheldFields(hidden);
    BindTemplateRows(*grpt, rows);
    // Qfilter goes to the template under the filter name, beside the print rows that
    // BindTemplateRows hands over.
    grpt->setDataSet(QString::fromLatin1(rptnames::Filter), Qfilter);
    return true;
}
