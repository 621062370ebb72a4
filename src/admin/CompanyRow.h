#pragma once

#include <QObject>

class QHBoxLayout;
class QPushButton;
class QWidget;
namespace db {
class DataSet;
class DataSource;
} // namespace db

// The parameter and company windows edit the one company row of DM through a data
// source that never starts editing by itself, with the buttons "编辑[&M]",
// "保存[&S]", "取消[&C]" and "退出[&E]". "保存[&S]" and "取消[&C]" are enabled
// exactly while the row is edited, "编辑[&M]" exactly while it is not.
class CompanyRowEditor : public QObject {
    Q_OBJECT
public:
    // Opens the company row when it is closed; throws db::Error.
    explicit CompanyRowEditor(QWidget* window);

    db::DataSet* row() const;
    bool isEditing() const;
    void Edit();
    // Writes what the window's bound boxes still hold and posts the row. Throws
    // db::Error (the row stays in editing) or db::Abort.
    void Save();
    // Asks first; true when the edit was cancelled.
    bool Cancel();
    // Applies the enabling rule; the window calls it on every state change.
    void refresh();

    db::DataSource* source;
    QPushButton* btnEdit;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnExit;
    QHBoxLayout* buttons; // the four buttons in a row, for the window's layout

private:
    QWidget* window_;
};
