/*
 * Runs the main window. It holds an address bar, a hidden tool bar, a menu built from the menu
 * definitions, a status bar with clock and lock-key panes, and a child-window area laid over a
 * navigation page. A menu item goes first to this window's own handlers and otherwise to
 * openWindow, which reuses or replaces instances according to the item's kind. ApplyOperatorRights
 * hides the items the current operator has no right to, and links on the navigation page can
 * trigger only the items left visible. An application-wide event filter keeps the page sized to
 * the area, refreshes the lock-key panes and turns Enter in the address box into navigation.
 */
#include "app/MainWindow.h"

#include "admin/DataFile.h"
#include "admin/LoginDialog.h"
#include "app/LockKeys.h"
#include "app/Navigation.h"
#include "app/Startup.h"
#include "clock/Clock.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "forms/ChildWindow.h"
#include "forms/CloseAction.h"
#include "forms/MainFrame.h"
#include "settings/Regional.h"
#include "ui/Dialogs.h"
#include "ui/Shell.h"
#include "ui/WebBrowser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Cleared by the destructor only while it still points at this window.
Tfrmmain* frmmain = nullptr;

namespace {

// One look-up per menu item; only whether a row exists matters.
const char* const kRightSql = "select fid from tuseraction"
                              " where rtrim(fuserid) = :userid COLLATE NOCASE"
                              " and rtrim(ffunctionname) = :caption COLLATE NOCASE";

// Shown when a page link names a menu item that is hidden or unknown.
const char* const kNoRightText = "你没用使用该功能的权限，请与管理员联系!";
const char* const kExitQuestion = "您确定要退出当前系统吗？";
// %1 the backup folder, %2 the ending of the name of the copy the restore keeps there.
const char* const kRestoreQuestion =
    "恢复数据库后，将会覆盖当前数据库的数据,是否继续?(覆盖前的数据会备份到 %1 "
    "文件夹,文件名以%2结尾,请慎重操作！！！)";
const char* const kRepairQuestion =
    "压缩数据前将先进行数据备份，修复过程可能会丢失数据,是否继续?(该操作无法还原,请慎重操作！！！)";

// Shows a window modally: a dialog through its own loop, any other window until it
// is hidden or destroyed.
void showModal(QWidget* w) {
    // A QDialog has its own modal loop, and exec returns once the dialog is accepted, rejected or
    // closed.
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        return;
    }
    // Quits the local loop on the window's Hide event; returning false lets the hide proceed as
    // usual.
    struct HideWatcher : QObject {
        QEventLoop* loop = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) loop->quit();
            return false;
        }
    };
    // The window may be deleted while the loop runs, for instance when it deletes itself on close.
    // The guard then reads null and the clean-up is skipped, while the destroyed connection ends
    // the loop even if no Hide arrived.
    QPointer<QWidget> guard(w);
    QEventLoop loop;
    HideWatcher watcher;
    watcher.loop = &loop;
    w->installEventFilter(&watcher);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The window is application-modal while the loop runs, and the modality is reset afterwards so
    // a kept window can later be shown normally.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
}

// A minimised window is restored first, because raise and activate alone leave it minimised.
void bringToFront(QWidget* w) {
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

QPushButton* flatButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

// Gives empty text when the state is unknown, so the pane shows nothing instead of a wrong 开 or 关.
QString lockText(const char* name, std::optional<bool> on) {
    if (!on) return {};
    return QString::fromUtf8(name) + (*on ? QStringLiteral("：开") : QStringLiteral("：关"));
}

} // namespace

// Pads year, month and day with zeros (month 3 becomes 03), adds the weekday name and a 24-hour
// time. dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one.
QString clockText(const QDateTime& moment) {
    static const char* const kWeekdays[] = {"星期一", "星期二", "星期三", "星期四",
                                            "星期五", "星期六", "星期日"};
    const QDate d = moment.date();
    return QStringLiteral("%1年%2月%3日 %4 %5")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]),
             moment.time().toString(QStringLiteral("HH:mm:ss")));
}

// Builds the parts in this order: the rights query, the address bar and tool bar, the child area
// with the navigation page beneath it, then the menu and status bar. buildStatusBar already starts
// the clock, and FormCreate runs last.
Tfrmmain::Tfrmmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmmain"));
    // The windows reach the main window through its variable, as it is at each call.
    setMainFrameSource([]() -> TMainFrame* { return frmmain; });
    setWindowTitle(QStringLiteral("朗桥通送货单管理系统(Ver 8.1 )"));
    resize(1024, 562);
    setWindowState(Qt::WindowMaximized);

    // Without a data module the query has no connection; it is opened only in ApplyOperatorRights.
    q1 = new db::DataSet(DM ? DM->ADOCon : nullptr, this);
    q1->setObjectName(QStringLiteral("q1"));
    q1->setSql(QString::fromUtf8(kRightSql));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAddressBar();
    buildToolBar();
    // The client area holds the child windows over the navigation page, which fills it.
    ChildArea = new QMdiArea(client);
    ChildArea->setObjectName(QStringLiteral("ChildArea"));
    ChildArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChildArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChildArea->setFrameShape(QFrame::NoFrame);
    // The page is a child of the area's viewport and is lowered, so child windows stay above it;
    // eventFilter resizes it with the viewport.
    WebBrowser1 = new TWebBrowser(ChildArea->viewport());
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->OnBeforeNavigate = [this](const QString& url, bool& cancel) {
        WebBrowser1BeforeNavigate2(url, cancel);
    };
    WebBrowser1->lower();
    setChildWindowArea(ChildArea);
    layout->addWidget(FlatPanel1);
    layout->addWidget(CoolBar1);
    layout->addWidget(ChildArea, 1);
    setCentralWidget(client);
    buildMenu();
    buildStatusBar();
    // The filter is application-wide, so eventFilter sees events of every object. It needs this
    // for the viewport resize, for lock-key releases in any window and for Enter in the address
    // box. The destructor removes it.
    qApp->installEventFilter(this);

    FormCreate();
}

Tfrmmain::~Tfrmmain() {
    qApp->removeEventFilter(this);
    if (frmmain == this) frmmain = nullptr;
}

// Lays out, left to right, the home, help and exit buttons, the address box, then the go,
// pre-sales and after-sales buttons. Button3 stays hidden but is still connected.
void Tfrmmain::buildAddressBar() {
    FlatPanel1 = new QWidget(this);
    FlatPanel1->setObjectName(QStringLiteral("FlatPanel1"));
    FlatPanel1->setFixedHeight(33);
    FlatPanel1->setAutoFillBackground(true);
    QPalette pal = FlatPanel1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    FlatPanel1->setPalette(pal);

    FlatButton1 = flatButton(QStringLiteral("主界面"), QStringLiteral("FlatButton1"), FlatPanel1);
    FlatButton2 = flatButton(QStringLiteral("帮助"), QStringLiteral("FlatButton2"), FlatPanel1);
    FlatButton3 = flatButton(QStringLiteral("退出"), QStringLiteral("FlatButton3"), FlatPanel1);
    auto* label = new QLabel(QStringLiteral("网址:"), FlatPanel1);
    cb1 = new QComboBox(FlatPanel1);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setEditable(true);
    // Typed text is an address, never a new list entry, and is not completed.
    cb1->setInsertPolicy(QComboBox::NoInsert);
    cb1->setCompleter(nullptr);
    cb1->setFixedWidth(260);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);
    cb1->setFont(font);
    cb1->addItems(addressbox::entries());
    // Starts with no entry chosen, so the box is empty and nothing is loaded until the operator
    // acts.
    cb1->setCurrentIndex(-1);
    label->setBuddy(cb1);
    FlatButton4 = flatButton(QStringLiteral("转到"), QStringLiteral("FlatButton4"), FlatPanel1);
    FlatButton6 = flatButton(QStringLiteral("售前咨询"), QStringLiteral("FlatButton6"), FlatPanel1);
    FlatButton7 = flatButton(QStringLiteral("售后支持"), QStringLiteral("FlatButton7"), FlatPanel1);
    Button3 = new QPushButton(QStringLiteral("Button3"), FlatPanel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->hide();

    auto* row = new QHBoxLayout(FlatPanel1);
    row->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w :
         {static_cast<QWidget*>(FlatButton1), static_cast<QWidget*>(FlatButton2),
          static_cast<QWidget*>(FlatButton3), static_cast<QWidget*>(label), static_cast<QWidget*>(cb1),
          static_cast<QWidget*>(FlatButton4), static_cast<QWidget*>(FlatButton6),
          static_cast<QWidget*>(FlatButton7), static_cast<QWidget*>(Button3)})
        row->addWidget(w);
    row->addStretch(1);

    connect(FlatButton1, &QPushButton::clicked, this, &Tfrmmain::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &Tfrmmain::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &Tfrmmain::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &Tfrmmain::FlatButton4Click);
    connect(FlatButton6, &QPushButton::clicked, this, &Tfrmmain::FlatButton6Click);
    connect(FlatButton7, &QPushButton::clicked, this, &Tfrmmain::FlatButton7Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrmmain::Button3Click);
    // Three paths navigate: each edit (without hand-over), picking an entry, and Enter caught by
    // eventFilter (both with hand-over).
    connect(cb1->lineEdit(), &QLineEdit::textEdited, this, [this] { cb1Change(false); });
    connect(cb1, &QComboBox::activated, this, [this] { cb1Change(true); });
    cb1->lineEdit()->installEventFilter(this);
}

// The whole bar starts hidden until showSecondToolBar shows it. The navigation action is hidden,
// the user-change action is disabled, and only 退出系统 is connected, to close().
void Tfrmmain::buildToolBar() {
    CoolBar1 = new QToolBar(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setMovable(false);
    CoolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    CoolBar1->setIconSize(QSize(32, 32));
    auto add = [this](const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        QAction* a = CoolBar1->addAction(style()->standardIcon(icon), caption);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (auto* b = qobject_cast<QToolButton*>(CoolBar1->widgetForAction(a))) b->setFixedSize(67, 52);
        return a;
    };
    QAction* nav = add(QStringLiteral("系统导航"), QStringLiteral("系统导航"), QStyle::SP_DirHomeIcon);
    nav->setVisible(false);
    add(QStringLiteral("操作员登录"), QStringLiteral("操作员登录"), QStyle::SP_DialogYesButton);
    QAction* change =
        add(QStringLiteral("切换用户"), QStringLiteral("注销当前用户"), QStyle::SP_BrowserReload);
    change->setEnabled(false);
    QAction* quit = add(QStringLiteral("退出系统"), QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // Edit3 never shows; it carries the support address set by the chat handlers until
    // takeSupportAddress reads and clears it.
    Edit3 = new QLineEdit(CoolBar1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    CoolBar1->addWidget(Edit3)->setVisible(false);
    CoolBar1->hide();
}

void Tfrmmain::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // For each group, walks the full item list and keeps that group's items in list order, so
    // separators fall where the definitions put them.
    for (const MenuGroupDef& group : menuGroups()) {
        QMenu* menu = MainMenu1->addMenu(group.caption);
        menu->setObjectName(group.objectName);
        for (const MenuItemDef& item : menuItems()) {
            if (item.group != group.group) continue;
            if (item.kind == OpenKind::Separator) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(item.caption);
            a->setObjectName(item.objectName);
            // NoRole stops platforms that move quit, about or preference items out of the menu bar
            // from relocating an item because of its text.
            a->setMenuRole(QAction::NoRole);
            const MenuItemDef* def = &item;
            connect(a, &QAction::triggered, this, [this, def] { runMenuItem(*def); });
        }
    }
    setMenuBar(MainMenu1);
}

// Panes from left to right: status tip (100 px), clock (192 px), Num Lock and Caps Lock (90 px
// each), and the contact line, which takes the remaining width.
void Tfrmmain::buildStatusBar() {
    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setFixedHeight(19);
    RzStatusBar1->setSizeGripEnabled(false);
    auto pane = [this](const char* name, int width) {
        auto* l = new QLabel(RzStatusBar1);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color: navy;"));
        if (width > 0) l->setFixedWidth(width);
        return l;
    };
    RzStatusPane1 = pane("RzStatusPane1", 100);
    RzClockStatus1 = pane("RzClockStatus1", 192);
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    RzKeyStatus1 = pane("RzKeyStatus1", 90);
    RzKeyStatus2 = pane("RzKeyStatus2", 90);
    RzStatusPane3 = pane("RzStatusPane3", 0);
    RzStatusPane3->setMinimumWidth(200);
    RzStatusPane3->setText(supplier::contactLine());
    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(RzClockStatus1);
    RzStatusBar1->addWidget(RzKeyStatus1);
    RzStatusBar1->addWidget(RzKeyStatus2);
    RzStatusBar1->addWidget(RzStatusPane3, 1);
    setStatusBar(RzStatusBar1);

    // Parented to the clock pane, so it is destroyed with it. Each second it refreshes the clock
    // and both lock-key panes, and the direct call fills them before the first tick.
    clock_ = new QTimer(RzClockStatus1);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &Tfrmmain::updateStatusPanes);
    clock_->start();
    updateStatusPanes();
}

void Tfrmmain::updateStatusPanes() {
    RzClockStatus1->setText(clockText(sysclock::now()));
    RzKeyStatus1->setText(lockText("数字锁定", lockKeyState(LockKey::NumLock)));
    RzKeyStatus2->setText(lockText("大写锁定", lockKeyState(LockKey::CapsLock)));
}

// The negative sign is written only when writing the short-date format succeeded.
void Tfrmmain::FormCreate() {
    // The short-date format and negative sign the program writes its dates with.
    if (settings::regional::write(QStringLiteral("sShortDate"), QStringLiteral("yyyy-MM-dd")))
        settings::regional::write(QStringLiteral("sNegativeSign"), QStringLiteral("-"));
}

// FormShow runs on the first show only; later shows, such as restoring from minimised, skip it.
void Tfrmmain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    FormShow();
}

void Tfrmmain::FormShow() {
    // AppDir ends with a slash, so file names are appended directly, as in AppDir + "web/lqt.htm".
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    {
        // The login dialog runs modally in its own scope and is destroyed before the navigation
        // page loads.
        TEnter_F login;
        login.exec();
    }
    // Also after a cancelled login: the program ends once this returns.
    LoadNavigationPage();
}

bool Tfrmmain::ExistForm(const QString& formName) {
    return ::ExistForm(formName);
}

// For every plain action of each top-level menu, asks whether tuseraction holds a row for the
// trimmed operator code and the trimmed action text, ignoring case and trailing spaces in the
// stored values. The action is shown only if such a row exists. Separators and submenu entries are
// left alone.
void Tfrmmain::ApplyOperatorRights() {
    const QString user = CurrentOperatorCode.trimmed();
    try {
        for (QMenu* menu : MainMenu1->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || a->menu()) continue;
                // Closed before each open so the new parameters take effect, and closed again
                // after, so no result set stays open between items.
                q1->close();
                q1->setParam(QStringLiteral("userid"), user);
                q1->setParam(QStringLiteral("caption"), a->text().trimmed());
                q1->open();
                a->setVisible(!q1->isEmpty());
                q1->close();
            }
        }
    } catch (const db::Error& e) {
        q1->close();
        dialogs::error(e.message(), this);
    }
}

// Hands out the address once: the box is emptied, so a second call returns an empty string.
QString Tfrmmain::takeSupportAddress() {
    const QString address = Edit3->text().trimmed();
    Edit3->clear();
    return address;
}

void Tfrmmain::showSecondToolBar() {
    CoolBar1->show();
}

// Null when the caption names no menu definition or the menu bar holds no action with its object
// name.
QAction* Tfrmmain::menuAction(const QString& caption) const {
    const MenuItemDef* item = menuItemByCaption(caption);
    return item ? MainMenu1->findChild<QAction*>(item->objectName) : nullptr;
}

// Order matters: the exit item closes the main window, items with a handler here run it, and every
// other item is opened as a window from its definition.
void Tfrmmain::runMenuItem(const MenuItemDef& item) {
    using Handler = void (Tfrmmain::*)();
    static const QHash<QString, Handler> own = {
        {QStringLiteral("N10"), &Tfrmmain::N10Click}, {QStringLiteral("N17"), &Tfrmmain::N17Click},
        {QStringLiteral("N38"), &Tfrmmain::N38Click}, {QStringLiteral("N39"), &Tfrmmain::N39Click},
        {QStringLiteral("N40"), &Tfrmmain::N40Click}, {QStringLiteral("N50"), &Tfrmmain::N50Click},
        {QStringLiteral("N52"), &Tfrmmain::N52Click},
    };
    if (item.objectName == QLatin1String("FileExitItem")) {
        close();
        return;
    }
    if (const Handler h = own.value(item.objectName)) {
        (this->*h)();
        return;
    }
    openWindow(item);
}

void Tfrmmain::openWindow(const MenuItemDef& item) {
    if (!item.window) return; // its window is not part of the program yet
    switch (item.kind) {
    // A visible instance is brought to the front. Otherwise a merely hidden instance is deleted
    // later, the tool bar is hidden, and a new parentless window is created and shown.
    case OpenKind::Single: {
        if (QWidget* open = visibleForm(item.formName)) {
            bringToFront(open);
            return;
        }
        CoolBar1->hide();
        // A window that only hid itself is not open any more: a new one replaces it.
        if (QWidget* hidden = item.window.current()) hidden->deleteLater();
        QWidget* w = item.window.create(nullptr);
        w->show();
        return;
    }
    // Reuses the current instance, creating one with the main window as parent only when none
    // exists. KeptModal shows it through showModal and returns once it hides or is destroyed.
    case OpenKind::Kept:
    case OpenKind::KeptModal: {
        QWidget* w = item.window.current();
        if (!w) {
            w = item.window.create(this);
            // Owned by the main window, yet a window of its own.
            if (!w->isWindow()) w->setWindowFlags(w->windowFlags() | Qt::Window);
        }
        if (item.kind == OpenKind::KeptModal) {
            showModal(w);
        } else {
            w->show();
            bringToFront(w);
        }
        return;
    }
    // Separators and any other kind open nothing.
    default:
        return;
    }
}

// FormClose closes the registered windows; an entry turns null if its window is deleted first.
void Tfrmmain::addChildWindow(QWidget* window) {
    childWindows_.append(window);
}

// Returns false as soon as one window refuses to close, which leaves it and every window after it
// open. except and everything inside it are skipped.
bool Tfrmmain::CloseAllWindows(QWidget* except) {
    // Child windows first, then every window of its own: dialogs, documents, lists.
    QList<QPointer<QWidget>> windows;
    for (QMdiSubWindow* frame : ChildArea->subWindowList())
        if (frame->widget()) windows << frame->widget();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != this && (type == Qt::Window || type == Qt::Dialog)) windows << w;
    }
    // Shown and minimised ones first: those may still ask and stay open, and then the
    // hidden ones are left as they are.
    std::stable_partition(windows.begin(), windows.end(),
                          [](const QPointer<QWidget>& w) { return !windowFrame(w)->isHidden(); });
    for (const QPointer<QWidget>& w : std::as_const(windows)) {
        // The guarded pointer is null when closing an earlier window also deleted this one.
        if (!w || w == except || (except && except->isAncestorOf(w))) continue;
        // Windows of the program's own kind decide through CloseForGood. For any other window, a
        // refused close counts only if the window still exists and is visible, because close() may
        // delete it.
        if (auto* window = dynamic_cast<TClosableWindow*>(w.data())) {
            if (!window->CloseForGood()) return false;
            continue;
        }
        // A window of no kind of the program's own is only closed.
        if (w->isVisible() && !w->close() && w && w->isVisible()) return false;
    }
    return true;
}

// The question names the backup folder with native separators and the ending of the safety copy;
// only OK opens the N10 window.
void Tfrmmain::N10Click() {
    const QString question =
        QString::fromUtf8(kRestoreQuestion)
            .arg(QDir::toNativeSeparators(datafile::defaultBackupFolder()), datafile::safetyCopyEnding());
    if (!dialogs::warningOkCancel(question, this)) return;
    openWindow(*menuItemByName(QStringLiteral("N10")));
}

void Tfrmmain::N17Click() {
    // An open window acts with the rights of the operator who opened it.
    if (!CloseAllWindows()) return;
    TEnter_F login;
    login.exec();
}

void Tfrmmain::N38Click() {
    // AppDir is trimmed before the help file name is appended. If the shell cannot open the file,
    // a notice points to the website instead.
    const QString file = AppDir.trimmed() + QStringLiteral("帮助.chm");
    if (!shell::open(file))
        dialogs::show({dialogs::Icon::None, QStringLiteral("注意"),
                       QStringLiteral("找不到帮助文件,请到网站下载!"), dialogs::Button::Ok},
                      this);
}

void Tfrmmain::N39Click() {
    // Edit3 is filled with the technical-support chat before the N39 window opens;
    // FlatButton6Click does the same with the pre-sales topic.
    Edit3->setText(supplier::supportChat(QStringLiteral("技术支持")));
    openWindow(*menuItemByName(QStringLiteral("N39")));
}

void Tfrmmain::N40Click() {
    dialogs::show({dialogs::Icon::None, QStringLiteral("注意"),
                   QStringLiteral("系统自动更新完成后，请重新进入软件!"), dialogs::Button::Ok},
                  this);
    // Started from the current directory, not AppDir, and the program then ends without waiting
    // for it.
    shell::start(QDir::current().absoluteFilePath(QStringLiteral("AutoUpgrader.exe")));
    endProgram();
}

void Tfrmmain::N50Click() {
    dialogs::message(QStringLiteral("你现在使用的为当前最新版本，无数据包更新!"), this);
}

void Tfrmmain::N52Click() {
    // The busy cursor lasts for the whole call, the question included.
    dialogs::BusyCursor busy;
    if (dialogs::warningOkCancel(QString::fromUtf8(kRepairQuestion), this)) datafile::repairDatabase(this);
}

void Tfrmmain::LoadNavigationPage() {
    WebBrowser1->Navigate(AppDir + QStringLiteral("web/lqt.htm"));
}

// Each link code found in the URL is handled in turn. A code naming a menu caption triggers that
// action only if it is visible, otherwise it shows kNoRightText. A site code opens a supplier page
// through the shell. If any code was found, the browser's own navigation is cancelled; a URL
// without codes loads as usual.
void Tfrmmain::WebBrowser1BeforeNavigate2(const QString& url, bool& cancel) {
    const std::vector<LinkCode> found = linkCodesIn(url);
    for (const LinkCode& code : found) {
        if (!code.menuCaption.isEmpty()) {
            QAction* a = menuAction(code.menuCaption);
            if (a && a->isVisible())
                a->trigger();
            else
                dialogs::message(QString::fromUtf8(kNoRightText), this);
            continue;
        }
        QString target;
        switch (code.site) {
        case SiteLink::Video:
            target = supplier::page(QStringLiteral("/video.asp"));
            break;
        case SiteLink::Help:
            target = supplier::page(QStringLiteral("/help.asp"));
            break;
        // Opens the support window directly and leaves target empty, so the shell opens nothing.
        case SiteLink::AfterSales:
            FlatButton7Click();
            break;
        case SiteLink::Chat:
            target = supplier::chatLink();
            break;
        case SiteLink::Home:
            target = supplier::homePage();
            break;
        case SiteLink::Contact:
            target = supplier::page(QStringLiteral("/contact.asp"));
            break;
        case SiteLink::None:
            break;
        }
        // What the shell makes of it is not checked.
        if (!target.isEmpty()) shell::open(target);
    }
    if (!found.empty()) cancel = true;
}

void Tfrmmain::FlatButton1Click() {
    LoadNavigationPage();
}

void Tfrmmain::FlatButton2Click() {
    N38Click();
}

void Tfrmmain::FlatButton3Click() {
    close();
}

void Tfrmmain::FlatButton4Click() {
    navigateAddressBox(true);
}

void Tfrmmain::FlatButton6Click() {
    Edit3->setText(supplier::supportChat(QStringLiteral("售前咨询")));
    openWindow(*menuItemByName(QStringLiteral("N39")));
}

void Tfrmmain::FlatButton7Click() {
    Edit3->setText(supplier::supportChat(QStringLiteral("技术支持")));
    openWindow(*menuItemByName(QStringLiteral("N39")));
}

void Tfrmmain::cb1Change(bool picked) {
    // Typing goes to link codes and local pages at once; a web address waits for
    // "转到", Enter or a picked entry, so the desktop's browser is not opened for
    // every typed character.
    navigateAddressBox(picked);
}

void Tfrmmain::cb1KeyPress() {
    navigateAddressBox(true);
}

// addressbox::target turns the typed text into what to load, and handOver tells Navigate whether
// it may pass a web address on.
void Tfrmmain::navigateAddressBox(bool handOver) {
    WebBrowser1->Navigate(addressbox::target(cb1->currentText().trimmed()), handOver);
}

bool Tfrmmain::event(QEvent* e) {
    // Status tips from the menus and tool bar go to the first status pane; returning true keeps
    // QMainWindow from also showing them as a temporary message.
    if (e->type() == QEvent::StatusTip) {
        RzStatusPane1->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool Tfrmmain::eventFilter(QObject* watched, QEvent* e) {
    // The viewport's resize reaches this filter through the application, and the page is kept the
    // size of the viewport's rect.
    if (watched == ChildArea->viewport() && e->type() == QEvent::Resize)
        WebBrowser1->setGeometry(ChildArea->viewport()->rect());
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Refreshed on release so the panes follow the key at once instead of at the next clock
        // tick.
        if (e->type() == QEvent::KeyRelease && (key == Qt::Key_NumLock || key == Qt::Key_CapsLock))
            updateStatusPanes();
        if (watched == cb1->lineEdit() && e->type() == QEvent::KeyPress &&
            (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Consumed, so the combo box does not also act on Enter.
            cb1KeyPress();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// A refused close keeps the window; an accepted one also ends the application's event loop with
// code 0.
void Tfrmmain::closeEvent(QCloseEvent* e) {
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
    QCoreApplication::exit(0);
}

// Closes the registered child windows and the child-area windows first, then asks the exit
// question. No returns false and keeps the main window open; Yes calls UserExitDate and returns
// true.
bool Tfrmmain::FormClose() {
    for (const QPointer<QWidget>& w : std::as_const(childWindows_))
        if (w) w->close();
    childWindows_.clear();
    for (QMdiSubWindow* frame : ChildArea->subWindowList())
        if (QWidget* w = frame->widget()) w->close();
    if (!dialogs::question(QString::fromUtf8(kExitQuestion), QStringLiteral("询问"), this)) return false;
    UserExitDate();
    return true;
}
