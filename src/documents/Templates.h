#pragma once

#include <QString>

class QWidget;
namespace db {
class DataSet;
}
namespace report {
class Report;
}

// The names of data sets and objects that print templates rely on.
namespace rptnames {
inline const char* const Master = "rpt_master";    // a note's header
inline const char* const Detail = "Rpt_Detail";    // a note's lines; main data set of note templates
inline const char* const Company = "rmdb_COMPANY"; // the company row of dmClient
inline const char* const Rows = "rmdb_detail"; // the printing window's rows; main data set of file templates
inline const char* const Filter =
    "rmdb_filter"; // one row: the period and customer a report's rows were read for
inline const char* const MainCompany = "RMDBDataSet1"; // the company row of DM (note-list template)
inline const char* const CompanyName = "COMPANY";      // memo that receives the company name
inline const char* const Logo = "Picture1";            // picture that receives the logo
} // namespace rptnames

// Loads the template of the current row of a query over treportfile into the
// report: its fReport blob from the start, and its fName as the report's title.
// The report is emptied first; no row or an empty blob leaves it empty, data that
// is no template makes the engine say so and leaves it empty. Nothing else is
// reported. True when a template was loaded.
bool LoadStoredTemplate(report::Report& grpt, db::DataSet* templates, QWidget* parent);

// Opens a company row, or reads it again when it is open, so that a print shows
// the company as it is now; failures leave it as it was.
void RefreshCompanyRow(db::DataSet* company);

// The file of a file template: the program folder + "report/" + fileName, with
// ".rmf" when the name has no extension.
QString TemplateFilePath(const QString& fileName);

// Hands the printing window's rows to a file template as rmdb_detail (the main
// data set) and the company row of dmClient as rmdb_COMPANY.
void BindTemplateRows(report::Report& grpt, db::DataSet* rows);

// Loads the window's template file into the report (a missing file loads nothing
// and says nothing), then shows the preview, from which the operator prints.
void PrintFromTemplate(report::Report& grpt, const QString& fileName, QWidget* parent);
// Loads the same file and opens the designer on it; the designer saves back to it.
void DesignTemplate(report::Report& grpt, const QString& fileName, QWidget* parent);
