#pragma once

#include "app/MenuTable.h"
#include "forms/MainFrame.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
class TWebBrowser;

namespace db {
class DataSet;
}

// The program's frame: the menu filtered by the operator's rights, the address bar
// over the navigation page, the hidden tool bar and the status bar. Showing it the
// first time runs the login; closing it asks before the program ends.
class Tfrmmain : public QMainWindow, public TMainFrame {
    Q_OBJECT
public:
    explicit Tfrmmain(QWidget* parent = nullptr);
    ~Tfrmmain() override;

    // Whether a visible window of the program has this form name, compared whole
    // and without regard to case.
    static bool ExistForm(const QString& formName);

    // Shows exactly the menu items the logged-in operator holds rights for.
    void ApplyOperatorRights() override;
    void Button3Click() { ApplyOperatorRights(); }

    // Runs a menu item's handler as a click on it does.
    void runMenuItem(const MenuItemDef& item);
    QAction* menuAction(const QString& caption) const;

    // Windows that closing the frame closes first, besides its child windows.
    void addChildWindow(QWidget* window);

    // Closes every window of the program but the main window and `except` for good,
    // shown, minimised or hidden, each through its own "关闭" and its question, before
    // the operator or the data behind them changes. False as soon as one stays open;
    // the windows closed until then stay closed.
    bool CloseAllWindows(QWidget* except = nullptr) override;
    QString takeSupportAddress() override;
    void showSecondToolBar() override;

    // Address bar and navigation page.
    void LoadNavigationPage();
    void WebBrowser1BeforeNavigate2(const QString& url, bool& cancel);
    void FlatButton1Click(); // 主界面
    void FlatButton2Click(); // 帮助
    void FlatButton3Click(); // 退出
    void FlatButton4Click(); // 转到
    void FlatButton6Click(); // 售前咨询
    void FlatButton7Click(); // 售后支持
    // A change of the address box's text; picked tells a chosen entry from typing.
    void cb1Change(bool picked);
    void cb1KeyPress(); // Enter in the address box

    // Menu items that are the main window's own.
    void N10Click(); // 恢复数据库
    void N17Click(); // 更换操作员
    void N38Click(); // 帮助主题
    void N39Click(); // 技术支持
    void N40Click(); // 升级更新
    void N50Click(); // 数据库更新
    void N52Click(); // 数据库压缩与修复

    // Address bar
    QWidget* FlatPanel1;
    QPushButton* FlatButton1;
    QPushButton* FlatButton2;
    QPushButton* FlatButton3;
    QComboBox* cb1;
    QPushButton* FlatButton4;
    QPushButton* FlatButton6;
    QPushButton* FlatButton7;
    QPushButton* Button3;
    // The second tool bar, hidden at start, and the support window's address
    QToolBar* CoolBar1;
    QLineEdit* Edit3;
    QMdiArea* ChildArea; // the client area: the child windows over the navigation page
    TWebBrowser* WebBrowser1;
    // Status bar
    QStatusBar* RzStatusBar1;
    QLabel* RzStatusPane1;
    QLabel* RzClockStatus1;
    QLabel* RzKeyStatus1;
    QLabel* RzKeyStatus2;
    QLabel* RzStatusPane3;
    QMenuBar* MainMenu1;
    db::DataSet* q1; // the rights look-up

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    bool FormClose(); // false when the operator stays
    void buildAddressBar();
    void buildToolBar();
    void buildMenu();
    void buildStatusBar();
    void updateStatusPanes();
    void openWindow(const MenuItemDef& item);
    void navigateAddressBox(bool handOver);

    bool shownOnce_ = false;
    QTimer* clock_ = nullptr;
    QList<QPointer<QWidget>> childWindows_;
};

extern Tfrmmain* frmmain;

// The status bar clock: "2024年03月05日 星期二 14:07:09".
QString clockText(const QDateTime& moment);
