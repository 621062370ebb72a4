#pragma once

#include "common/TestDb.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"
#include "report/Report.h"

#include <QTemporaryDir>
#include <memory>
#include <utility>

// The note of the fixture report_note in a fresh database, with the three data sets
// the printing windows hand to a note's report.
struct NoteReportData {
    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet master, detail, company;

    void open() {
        conn.open(createTestDb(dir.path()), QString());
        loadFixture(conn, QStringLiteral("report_note"));
        for (auto [ds, sql] : {std::pair{&master, "select * from tsellout where fID = 1"},
                               std::pair{&detail, "select * from tselloutsub where fID = 1 order by id"},
                               std::pair{&company, "select * from tCompanyInfo"}}) {
            ds->setConnection(&conn);
            ds->setSql(QString::fromLatin1(sql));
            ds->open();
        }
    }

    // The shipped delivery-note template over this note.
    std::unique_ptr<report::Report> noteReport() {
        auto r = std::make_unique<report::Report>();
        r->loadFromBytes(schema::defaultNoteTemplate());
        r->setTitle(QStringLiteral("标准送货单"));
        bind(*r);
        return r;
    }

    void bind(report::Report& r) {
        r.setDataSet(QStringLiteral("rpt_master"), &master);
        r.setDataSet(QStringLiteral("Rpt_Detail"), &detail);
        r.setDataSet(QStringLiteral("rmdb_COMPANY"), &company);
        r.setMainDataSet(QStringLiteral("Rpt_Detail"));
    }
};
