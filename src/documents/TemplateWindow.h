#pragma once

#include "documents/NotePrinting.h"
#include "forms/Base.h"

#include <QList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace db {
class DataSet;
class DataSource;
struct GridColumn;
} // namespace db
namespace grid {
class DBGrid;
}

// What the two template windows share: the list of all templates in treportfile
// by fCode with its "默认" column, "设为默认", the preview of the note that is
// current in the delivery-note window, and "关闭(&C)". Not modal, without owner;
// closing frees the window.
class TfrmTemplateWindow : public TfrmBase {
    Q_OBJECT
public:
    ~TfrmTemplateWindow() override;

    // Makes the selected template the default: the other flags of templates of
    // type 0 are cleared and its flag set in one transaction, then the list is read
    // again.
    void SetDefaultClick();
    // Loads the selected template and previews the delivery-note window's current
    // note with it (empty data sets when that window is closed).
    void PreviewSelected();

    db::DataSet* QTemplates;
    db::DataSource* dsTemplates;
    grid::DBGrid* DBGrid1;
    QLabel* lblHeading;
    QLabel* lblHint;
    QPushButton* btnDefault; // "设为默认"
    QPushButton* btnClose;   // "关闭(&C)"
    NoteReport note;         // its grpt is the window's report object

protected:
    // company: the company row whose name the before-print step reads.
    TfrmTemplateWindow(db::DataSet* company, bool companyFirstRow, QWidget* parent);
    // A column of the template list.
    static db::GridColumn Column(const char* field, const QString& caption, int chars, bool centred = false);
    // Lays out the heading, the grid with these columns and the button column.
    void SetUp(const QString& heading, const QString& hint, const QList<db::GridColumn>& columns);
    QPushButton* AddButton(const char* name, const QString& caption);
    // Edits the selected row, lets set change it and posts it; a failure cancels
    // the edit and is thrown on. Without a selected row it fails at once.
    void PostSelected(const std::function<void()>& set);
    // Binds rpt_master and Rpt_Detail to the delivery-note window as it is now.
    void BindCurrentNote();
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* MainLayout; // heading, grid, panels
    QVBoxLayout* ButtonBox;  // the buttons beside the grid
};
