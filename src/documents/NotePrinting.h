#pragma once

#include "report/Report.h"

#include <QPointer>
#include <memory>

class QWidget;
namespace db {
class DataSet;
class MemDataSet;
} // namespace db

// The report object of a window that prints delivery notes: a note's header and
// lines as rpt_master and Rpt_Detail, the company row of dmClient as rmdb_COMPANY,
// and the step before printing that puts the company name into COMPANY (widened
// and raised when small) and the logo file into Picture1.
class NoteReport {
public:
    // company: the company row whose name COMPANY receives; it is opened when
    // closed, and moved to its first row when firstRow is set.
    explicit NoteReport(db::DataSet* company, bool firstRow = false);
    ~NoteReport();
    NoteReport(const NoteReport&) = delete;
    NoteReport& operator=(const NoteReport&) = delete;

    report::Report grpt;

    // Binds a note's header and lines; null data sets bind empty ones with the
    // same columns, so a template shows its layout without data. A note whose
    // prices the operator may not see is bound as a copy without them.
    void BindNote(db::DataSet* master, db::DataSet* detail);

private:
    void BeforePrint(report::Object& o);
    db::DataSet* emptySet(std::unique_ptr<db::DataSet>& ds, const char* sql);

    QPointer<db::DataSet> company_;
    bool firstRow_;
    std::unique_ptr<db::DataSet> emptyMaster_, emptyDetail_;
    std::unique_ptr<db::MemDataSet> heldMaster_, heldDetail_;
};

// The default template: the first row, in fCode order, of the templates whose
// fisdefault is set.
extern const char* const kDefaultTemplateSql;

// Prints the note that master and detail show with the default template, without a
// print dialog, as "打印" of a delivery-note form does: asks "您确定要打印吗!"; loads
// the default template; marks the note "已打印" and posts it through the form's
// post (which draws the number of a note being entered and reports its own
// failures); prints. Without a default template, with one that cannot be loaded
// and without a printer it says so and leaves the note unchanged. True when the
// note was printed.
bool PrintNote(db::DataSet& master, db::DataSet& detail, QWidget* parent);

// Shows the preview of the note with the default template, as "预览" does; the note
// is not touched, also when the operator prints from the preview.
void PreviewNote(db::DataSet& master, db::DataSet& detail, QWidget* parent);

// The template windows, opened from the print button's drop-down: brought to the
// front when one is open, otherwise created without owner and shown.
void OpenTemplateChoice();      // "选择模板打印"
void OpenTemplateMaintenance(); // "打印模板设置"
