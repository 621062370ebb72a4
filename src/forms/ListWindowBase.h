#pragma once

#include "forms/CloseAction.h"

#include <QWidget>

class QFrame;
class QToolButton;
class QHBoxLayout;
namespace grid {
class DBGrid;
}

// List window: a tool bar, one data grid filling the window, export of every grid
// row to an Excel file, close. No key preview: Enter is never swallowed. Closing
// frees the window.
class Tbaseform : public QWidget, public TClosableWindow {
    Q_OBJECT
public:
    explicit Tbaseform(QWidget* parent = nullptr);

    QFrame* ToolBar1;
    QToolButton* ToolButton1; // "增加"
    QToolButton* ToolButton2; // "修改信息"
    QToolButton* ToolButton3; // "删除信息"
    QToolButton* ToolButton6; // "查询"
    QToolButton* ToolButton4; // "导出EXCEL"
    QToolButton* ToolButton5; // "打印"
    QToolButton* ToolButton9; // "关闭"
    QFrame* Panel1;           // holds Panel3; a derived window puts its filter panel above it
    QFrame* Panel3;
    grid::DBGrid* dxDBGrid1;

    // Adds a tool button with a separator before it, in front of `before` (at the
    // end when null), in the style of the others.
    QToolButton* AddToolButton(const QString& name, const QString& caption, const QString& hint,
                               QWidget* before = nullptr);
    // The separator that follows a button, so a window can hide both.
    QFrame* SeparatorAfter(QToolButton* button) const;

    // Handlers; a derived window that extends one calls the base handler first.
    // Before the window closes: a window that holds unsaved changes asks about them
    // and clears canClose to stay open.
    virtual void FormCloseQuery(bool& canClose);
    virtual void FormClose(CloseAction& action);
    virtual void ToolButton4Click(); // "导出EXCEL"
    virtual void ToolButton9Click(); // "关闭"

    // The export dialog's filter; the file name gets ".xlsx" unless it ends in it.
    static constexpr const char* ExcelFilter = "Excel文件|*.xlsx";
    static QString excelFileName(const QString& chosen);

protected:
    // "关闭" (ToolButton9Click).
    bool ExitWindow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* makeButton(const QString& name, const QString& caption, const QString& hint, int icon);
    QFrame* makeSeparator();
    QHBoxLayout* toolLayout_;
};
