#include "documents/NotePrinting.h"

#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "db/MemDataSet.h"
#include "documents/NoteStates.h"
#include "documents/TemplateChoiceWindow.h"
#include "documents/TemplateDesignWindow.h"
#include "documents/Templates.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileInfo>

const char* const kDefaultTemplateSql = "select * from treportfile where fisdefault<>0 order by fCode";

namespace {

const char* const kNoHeader = "select * from tsellout where 1=0";
const char* const kNoLines = "select * from tSellOutSub where 1=0";

// Hidden as the note form hides them: a locked note, for an operator without the
// price right.
bool pricesHidden(const db::DataSet* master) {
    if (!master || !master->isActive() || master->isEmpty()) return false;
    const db::Field* lock = master->findField(QStringLiteral("flock"));
    return lock && !notestate::linePricesVisible(lock->value()).value_or(true);
}

// The logo file the company window writes and removes; no other spelling of the
// name counts, so a note never prints a logo the firm has removed.
QString logoFile() {
    const QString path = AppDir + QString::fromUtf8(LogoFileName);
    return QFileInfo(path).isFile() ? path : QString();
}

void openCompany(db::DataSet* company, bool firstRow) {
    if (!company) return;
    if (!company->isActive())
        company->open();
    else if (firstRow)
        company->first();
}

} // namespace

NoteReport::NoteReport(db::DataSet* company, bool firstRow) : company_(company), firstRow_(firstRow) {
    grpt.onBeforePrint = [this](report::Object& o) { BeforePrint(o); };
    db::DataSet* shared = dmClient ? dmClient->QCompanyInfo : nullptr;
    grpt.setDataSet(QString::fromLatin1(rptnames::Company), shared);
    grpt.setMainDataSet(QString::fromLatin1(rptnames::Detail));
}

NoteReport::~NoteReport() = default;

db::DataSet* NoteReport::emptySet(std::unique_ptr<db::DataSet>& ds, const char* sql) {
    if (!ds && dmClient) {
        ds = std::make_unique<db::DataSet>(dmClient->adocnClient);
        ds->setSql(QString::fromLatin1(sql));
        ds->setReadOnly(true);
    }
    try {
        if (ds && !ds->isActive()) ds->open();
    } catch (const std::exception&) {
        // Closed, it still prints as nothing.
    }
    return ds.get();
}

void NoteReport::BindNote(db::DataSet* master, db::DataSet* detail) {
    // The report reads copies without the values, so no way out of it has them.
    heldMaster_.reset();
    heldDetail_.reset();
    if (pricesHidden(master)) {
        heldMaster_ = db::MemDataSet::copyOf(*master, notestate::LockedHeaderFields, true);
        master = heldMaster_.get();
        if (detail) {
            heldDetail_ = db::MemDataSet::copyOf(*detail, notestate::LockedLineFields);
            detail = heldDetail_.get();
        }
    }
    grpt.setDataSet(QString::fromLatin1(rptnames::Master),
                    master ? master : emptySet(emptyMaster_, kNoHeader));
    grpt.setDataSet(QString::fromLatin1(rptnames::Detail),
                    detail ? detail : emptySet(emptyDetail_, kNoLines));
    if (dmClient) RefreshCompanyRow(dmClient->QCompanyInfo);
}

// Raised for every object each time it is laid out or drawn: only COMPANY and
// Picture1 are touched, and each just before it prints. A failure leaves the
// object as the template has it.
void NoteReport::BeforePrint(report::Object& o) {
    const bool company = o.name.compare(QLatin1String(rptnames::CompanyName), Qt::CaseInsensitive) == 0;
    const bool logo = o.name.compare(QLatin1String(rptnames::Logo), Qt::CaseInsensitive) == 0;
    if (!company && !logo) return;
    try {
        if (company && company_) {
            openCompany(company_, firstRow_);
            o.setText(company_->fieldByName(QStringLiteral("FCOMPANYNAME"))->asString().trimmed());
            if (o.width() < 150) o.setWidth(350);
            if (o.height() < 20) o.setHeight(28);
        }
        if (logo && o.kind == report::ObjectKind::Picture) {
            if (const QString file = logoFile(); !file.isEmpty()) o.loadPicture(file);
        }
    } catch (const std::exception&) {
    }
}

namespace {

// Loads the default template; says so and returns false when there is none or it
// cannot be used.
bool loadDefault(NoteReport& note, bool report, QWidget* parent) {
    db::DataSet templates(dmClient->adocnClient);
    templates.setSql(QString::fromLatin1(kDefaultTemplateSql));
    templates.setReadOnly(true);
    try {
        templates.open();
    } catch (const db::Error& e) {
        if (report) dialogs::error(e.message(), parent);
        return false;
    }
    const bool loaded = LoadStoredTemplate(note.grpt, &templates, parent);
    if (loaded && !note.grpt.isEmpty()) return true;
    if (!report) return false;
    if (templates.isEmpty())
        dialogs::error(QStringLiteral("没有默认的打印模板，送货单没有打印。\n"
                                      "请在“打印模板设置”中把一个模板设为默认。"),
                       parent);
    else
        dialogs::error(QStringLiteral("默认的打印模板“%1”没有可打印的内容，送货单没有打印。\n"
                                      "请在“打印模板设置”中导入或设计这个模板，或把另一个模板设为默认。")
                           .arg(templates.fieldByName(QStringLiteral("fName"))->asString().trimmed()),
                       parent);
    return false;
}

// Marks the note printed and posts it through the form's post, whose failure the
// form has already shown (the note then stays in editing).
bool markPrinted(db::DataSet& master, QWidget* parent) {
    try {
        if (!master.isEditing()) master.edit();
        master.fieldByName(QStringLiteral("Fstate"))->setValue(QStringLiteral("已打印"));
        master.post();
        return true;
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), parent);
    }
    return false;
}

} // namespace

bool PrintNote(db::DataSet& master, db::DataSet& detail, QWidget* parent) {
    if (!master.isActive() || master.isEmpty()) {
        // Marking nothing printed would start a new note.
        dialogs::error(QStringLiteral("没有可打印的单据!"), parent);
        return false;
    }
    // Asked first: a note that is not printed needs no report.
    if (!dialogs::warningOkCancel(QStringLiteral("您确定要打印吗!"), parent)) return false;
    NoteReport note(DM ? DM->QCompanyInfo : nullptr);
    note.BindNote(&master, &detail);
    if (!loadDefault(note, true, parent)) return false;
    if (!report::Report::checkPrinter(parent)) return false;
    if (!markPrinted(master, parent)) return false;
    note.BindNote(&master, &detail); // as saved: number and state
    return note.grpt.print(parent);
}

void PreviewNote(db::DataSet& master, db::DataSet& detail, QWidget* parent) {
    NoteReport note(DM ? DM->QCompanyInfo : nullptr);
    note.BindNote(&master, &detail);
    loadDefault(note, false, parent);
    note.grpt.showPreview(parent);
}

namespace {

template <typename Window> void openSingle(const char* formName) {
    if (dmClient) RefreshCompanyRow(dmClient->QCompanyInfo);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName().compare(QLatin1String(formName), Qt::CaseInsensitive) == 0) {
            if (w->isMinimized()) w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    }
    auto* w = new Window;
    w->show();
}

} // namespace

void OpenTemplateChoice() {
    openSingle<Tfrm_printselect>("frm_printselect");
}

void OpenTemplateMaintenance() {
    openSingle<Tfrm_printDesgin>("frm_printDesgin");
}
