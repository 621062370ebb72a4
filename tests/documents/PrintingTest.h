#pragma once

#include "common/Pdf.h"
#include "common/ProgramFixture.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <memory>

// A fresh database with the notes of printing_notes.sql and the shipped default
// template, its folder as the program folder, and prints going to a PDF file there.
struct PrintingFixture {
    std::unique_ptr<ProgramFixture> program = std::make_unique<ProgramFixture>();
    QString pdf;

    PrintingFixture() {
        loadFixture(*dmClient->adocnClient, QStringLiteral("printing_notes"));
        DM->QCompanyInfo->requery(); // as the company window leaves it after a change
        // Nothing waits for a user: previews and designers close at once unless a test looks at them.
        report::testing::setPreviewHandler([](report::PreviewWindow&) {});
        report::testing::setDesignHandler([](report::DesignerWindow& d) { d.close(); });
        AppDir = program->dir.path() + QLatin1Char('/');
        pdf = program->dir.filePath(QStringLiteral("printed.pdf"));
        report::testing::setPrintFile(pdf);
        dialogs::testing::clear();
    }
    ~PrintingFixture() {
        report::testing::setPrintFile({});
        report::testing::setPreviewHandler({});
        report::testing::setDesignHandler({});
        AppDir.clear();
    }
    PrintingFixture(const PrintingFixture&) = delete;
    PrintingFixture& operator=(const PrintingFixture&) = delete;

    db::Connection& db() { return *dmClient->adocnClient; }
    QString scalar(const QString& sql, const db::Params& params = {}) {
        return db().scalar(sql, params).toString();
    }
    QString state(int fid) {
        return scalar(QStringLiteral("select Fstate from tsellout where fID = :f"), {{"f", fid}});
    }

    // Stores a template as a row of treportfile.
    void addTemplate(const QString& code, const QByteArray& bytes, bool isDefault, int type = 0,
                     const QString& name = {}) {
        db().execute(QStringLiteral("insert into treportfile (fCode, fName, fReport, fType, fisdefault) "
                                    "values (:c, :n, :r, :t, :d)"),
                     {{"c", code},
                      {"n", name.isEmpty() ? QStringLiteral("模板") + code : name},
                      {"r", bytes.isNull() ? QVariant() : QVariant(bytes)},
                      {"t", type},
                      {"d", isDefault ? 1 : 0}});
    }
    // The shipped template alone is the default; this makes no template the default.
    void clearDefaults() { db().execute(QStringLiteral("update treportfile set fisdefault = 0")); }
};

// A note's header (all notes, at that one) and its lines, as a delivery-note form has them.
struct NoteSets {
    db::DataSet master{dmClient->adocnClient};
    db::DataSet detail{dmClient->adocnClient};
    explicit NoteSets(int fid) {
        master.setSql(QStringLiteral("select * from tsellout order by fID"));
        master.open();
        master.locate(QStringLiteral("fID"), fid);
        detail.setSql(QStringLiteral("select * from tSellOutSub where fID=:fID ORDER BY ID"));
        detail.setMasterSource(&master);
        detail.open();
    }
};

// A one-page template that prints a text (to tell templates apart) and the note number.
inline QByteArray markedTemplate(const QString& mark) {
    report::Report r;
    r.addBand(report::BandKind::PageHeader, 10)
        .addMemo({0, 0, 150, 8}, mark + QStringLiteral(" [rpt_master.fNO]"));
    return r.saveToBytes();
}
