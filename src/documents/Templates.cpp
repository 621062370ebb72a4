/*
 * Helpers that connect the report engine to print templates, stored in a query's rows or kept as
 * files. A stored template is read from the current row's fName and fReport fields. A file
 * template is found under the program folder's "report/" directory, through the path
 * TemplateFilePath builds. BindTemplateRows registers the printing window's rows and the freshly
 * read company row as the report's data sets. The preview or the designer is then opened on the
 * file.
 */
#include "documents/Templates.h"

#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "db/DataSet.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool LoadStoredTemplate(report::Report& grpt, db::DataSet* templates, QWidget* parent) {
    try {
        // The report is cleared and its title reset before any check, so a missing row never
        // leaves the previous template or title behind.
        grpt.clear();
        grpt.setTitle(QString());
        if (!templates || !templates->isActive() || templates->isEmpty()) return false;
        grpt.setTitle(templates->fieldByName(QStringLiteral("fName"))->asString().trimmed());
        return grpt.loadFromBytes(templates->fieldByName(QStringLiteral("fReport"))->asBytes(), parent);
    } catch (const std::exception&) {
        // Any exception from reading the fields or loading the bytes wipes a partial load; the
        // caller only sees false.
        grpt.clear();
        return false;
    }
}

void RefreshCompanyRow(db::DataSet* company) {
    try {
        // A null company is ignored; an open one is requeried so edits made since it was opened
        // show in the print.
        if (company) company->isActive() ? company->requery() : company->open();
    } catch (const std::exception&) {
        // A company row that cannot be read prints as nothing.
    }
}

QString TemplateFilePath(const QString& fileName) {
    // A non-empty AppDir takes precedence over the executable's folder; for example, "/opt/app"
    // and "note" become "/opt/app/report/note" before the suffix step.
    QString dir = AppDir.isEmpty() ? QCoreApplication::applicationDirPath() : AppDir;
    // The separator is added only when missing, so a directory already ending in '/' does not give
    // "//".
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return report::Report::withDefaultSuffix(dir + QStringLiteral("report/") + fileName);
}

void BindTemplateRows(report::Report& grpt, db::DataSet* rows) {
    grpt.setDataSet(QString::fromLatin1(rptnames::Rows), rows);
    // The main data set is chosen by the name under which the rows were just registered.
    grpt.setMainDataSet(QString::fromLatin1(rptnames::Rows));
    // Without dmClient the company slot is bound to null.
    db::DataSet* company = dmClient ? dmClient->QCompanyInfo : nullptr;
    RefreshCompanyRow(company);
    grpt.setDataSet(QString::fromLatin1(rptnames::Company), company);
}

void PrintFromTemplate(report::Report& grpt, const QString& fileName, QWidget* parent) {
    // The load result is not checked; the preview opens either way.
    grpt.loadFromFile(TemplateFilePath(fileName), parent);
    grpt.showPreview(parent);
}

void DesignTemplate(report::Report& grpt, const QString& fileName, QWidget* parent) {
    const QString path = TemplateFilePath(fileName);
    if (!QFileInfo::exists(path)) {
        // A missing template is made again under its own name, where printing looks for it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        grpt.setSourceFile(path);
    } else {
        grpt.loadFromFile(path, parent);
    }
    // The designer opens in both branches, on the loaded file or on an empty report tied to the
    // path.
    grpt.design(parent);
}
