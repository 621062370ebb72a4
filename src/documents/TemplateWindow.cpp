/*
 * Shared base of the template windows: it owns the QTemplates data set over treportfile, the grid
 * and layouts built by SetUp, and the note printer used for previews and design. SetUp must run
 * before AddButton, because AddButton fills ButtonBox, which SetUp creates. Each program-driven
 * show opens or requeries the list and refreshes the company row. Row changes go through
 * PostSelected; choosing a default wraps it in a transaction with a statement that clears the old
 * flags.
 */
#include "documents/TemplateWindow.h"

#include "data/ClientDataModule.h"
#include "db/DataSet.h"
#include "db/Transaction.h"
#include "dbui/DataSource.h"
#include "documents/NoteForm.h"
#include "documents/Templates.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Every template in code order; "默认" shows a tick for the flagged rows.
const char* const kTemplatesSql =
    "select fID, fCode, fName, fNotes, fReport, fType, flastdate, fisdefault, "
    "case when fisdefault<>0 then '√' else '' end as fDefaultMark from treportfile order by fCode";
// Only rows with ftype 0 lose their flag; templates of other types keep their own default.
const char* const kClearDefaults = "update treportfile set fisdefault=0 where fisdefault<>0 and ftype=0";

} // namespace

TfrmTemplateWindow::TfrmTemplateWindow(db::DataSet* company, bool companyFirstRow, QWidget* parent)
    : TfrmBase(parent), note(company, companyFirstRow) {
    QTemplates = new db::DataSet(dmClient->adocnClient, this);
    QTemplates->setObjectName(QStringLiteral("QTemplates"));
    QTemplates->setSql(QString::fromUtf8(kTemplatesSql));
    // Writes go to treportfile; fDefaultMark is computed in the select and is not a column of that
    // table.
    QTemplates->setUpdateTable(QStringLiteral("treportfile"));
    dsTemplates = new db::DataSource(QTemplates, this);
    dsTemplates->setObjectName(QStringLiteral("dsTemplates"));
}

TfrmTemplateWindow::~TfrmTemplateWindow() = default;

db::GridColumn TfrmTemplateWindow::Column(const char* field, const QString& caption, int chars,
                                          bool centred) {
    db::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.chars = chars;
    if (centred) c.alignment = Qt::AlignCenter;
    return c;
}

void TfrmTemplateWindow::SetUp(const QString& heading, const QString& hint,
                               const QList<db::GridColumn>& columns) {
    lblHeading = new QLabel(heading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    // The windows' fonts are given in pixels.
    QFont big = lblHeading->font();
    // A font set in pixels grows by half in integer steps, for example 13 px becomes 19 px; a
    // point-sized font is scaled by 1.5.
    if (big.pixelSize() > 0)
        big.setPixelSize(big.pixelSize() * 3 / 2);
    else
        big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblHeading->setFont(big);
    lblHint = new QLabel(hint, this);
    lblHint->setObjectName(QStringLiteral("lblHint"));

    DBGrid1 = new grid::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(QTemplates);
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);

    MainLayout = new QVBoxLayout;
    MainLayout->addWidget(lblHeading);
    MainLayout->addWidget(lblHint);
    MainLayout->addWidget(DBGrid1, 1);
    ButtonBox = new QVBoxLayout;
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(MainLayout, 1);
    outer->addLayout(ButtonBox);
}

QPushButton* TfrmTemplateWindow::AddButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    ButtonBox->addWidget(b);
    return b;
}

void TfrmTemplateWindow::showEvent(QShowEvent* event) {
    TfrmBase::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, keep the list and the current row as
    // they were.
    if (event->spontaneous()) return;
    runGuarded(this, [this] {
        // The first show opens the query; later shows requery it so changes made elsewhere appear.
        if (QTemplates->isActive())
            QTemplates->requery();
        else
            QTemplates->open();
        RefreshCompanyRow(dmClient->QCompanyInfo);
    });
}

void TfrmTemplateWindow::BindCurrentNote() {
    // Without a delivery-note window, the note is bound to no data and the template is used
    // without note rows.
    if (frmCustomerOut)
        note.BindNote(frmCustomerOut->QMaster, frmCustomerOut->QDetail);
    else
        note.BindNote(nullptr, nullptr);
}

void TfrmTemplateWindow::SetDefaultClick() {
    runGuarded(this, [this] {
        // An empty list returns without a message.
        if (QTemplates->isEmpty()) return;
        // The id is taken first so the same row can be found again after the requery rebuilds the
        // rows.
        const QVariant id = QTemplates->fieldByName(QStringLiteral("fID"))->value();
        db::Connection& c = *dmClient->adocnClient;
        try {
            // The clearing statement and the post share one transaction, which is committed only
            // after both succeed.
            db::Transaction t(c);
            c.execute(QString::fromLatin1(kClearDefaults));
            PostSelected([this] { QTemplates->fieldByName(QStringLiteral("fisdefault"))->setValue(true); });
            t.commit();
        } catch (...) {
            // On failure the list is reloaded and returned to the same row before the error is
            // rethrown.
            QTemplates->requery();
            QTemplates->locate(QStringLiteral("fID"), id);
            throw;
        }
        // The requery is needed because the old flags were cleared by direct SQL, so the data
        // set's rows and tick marks are stale.
        QTemplates->requery();
        QTemplates->locate(QStringLiteral("fID"), id);
    });
}

void TfrmTemplateWindow::PostSelected(const std::function<void()>& set) {
    // With no open or selected row this throws instead of editing, so callers stop before their
    // later steps.
    if (!QTemplates->isActive() || QTemplates->isEmpty()) throw db::Error(QStringLiteral("没有选中的模板。"));
    QTemplates->edit();
    try {
        set();
        QTemplates->post();
    } catch (...) {
        // Cancels only while still editing, which covers both a setter that throws and a failed
        // post.
        if (QTemplates->isEditing()) QTemplates->cancel();
        throw;
    }
}

void TfrmTemplateWindow::PreviewSelected() {
    runGuarded(this, [this] {
        // The note is bound at each preview, so the note current in the delivery-note window at
        // that moment is printed.
        BindCurrentNote();
        LoadStoredTemplate(note.grpt, QTemplates, this);
        note.grpt.showPreview(this);
    });
}
