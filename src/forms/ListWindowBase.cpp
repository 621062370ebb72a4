/*
 * Builds the list window: a tool bar of seven equal, auto-raised buttons with sunken vertical
 * lines between them and a stretch at the end, a one-pixel rule, and Panel1 holding Panel3 and its
 * grid, all stacked without margins. Only the export and close buttons are bound here; the other
 * five keep no handler. AddToolButton and SeparatorAfter rely on the tool layout's order, where
 * buttons and separators alternate and the stretch stays the last item. Closing goes through
 * closeEvent, which asks FormCloseQuery, then lets FormClose pick the close action.
 */
#include "forms/ListWindowBase.h"

#include "data/Globals.h"
#include "excel/Xlsx.h"
#include "grid/DBGrid.h"
#include "grid/GridExport.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Qt::Window keeps the form a top-level window even when it has a parent, so it can open maximised
// on its own.
Tbaseform::Tbaseform(QWidget* parent) : QWidget(parent, Qt::Window), TClosableWindow(this) {
    setWindowTitle(QStringLiteral("baseform"));
    resize(753, 526);
    setWindowState(Qt::WindowMaximized);
    setFont(ui::designFont(QStringLiteral("MS Sans Serif"), 11));

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    toolLayout_ = new QHBoxLayout(ToolBar1);
    toolLayout_->setContentsMargins(2, 2, 2, 2);
    toolLayout_->setSpacing(0);
    ToolButton1 = makeButton(QStringLiteral("ToolButton1"), QStringLiteral("增加"),
                             QStringLiteral("增加数据"), QStyle::SP_FileIcon);
    ToolButton2 = makeButton(QStringLiteral("ToolButton2"), QStringLiteral("修改信息"),
                             QStringLiteral("修改数据"), QStyle::SP_FileDialogDetailedView);
    ToolButton3 = makeButton(QStringLiteral("ToolButton3"), QStringLiteral("删除信息"),
                             QStringLiteral("删除数据"), QStyle::SP_TrashIcon);
    ToolButton6 = makeButton(QStringLiteral("ToolButton6"), QStringLiteral("查询"),
                             QStringLiteral("查询数据"), QStyle::SP_FileDialogContentsView);
    ToolButton4 = makeButton(QStringLiteral("ToolButton4"), QStringLiteral("导出EXCEL"),
                             QStringLiteral("导出数据到EXCEL"), QStyle::SP_DialogSaveButton);
    ToolButton5 = makeButton(QStringLiteral("ToolButton5"), QStringLiteral("打印"),
                             QStringLiteral("打印数据"), QStyle::SP_FileDialogListView);
    ToolButton9 = makeButton(QStringLiteral("ToolButton9"), QStringLiteral("关闭"),
                             QStringLiteral("退出窗口"), QStyle::SP_DialogCloseButton);
    // This list, not the numbering, sets the layout order: "查询" (ToolButton6) sits before
    // "导出EXCEL" (ToolButton4).
    const QList<QToolButton*> order{ToolButton1, ToolButton2, ToolButton3, ToolButton6,
                                    ToolButton4, ToolButton5, ToolButton9};
    for (QToolButton* b : order) {
        // A separator precedes every button but the first, giving button, separator, button and so
        // on; SeparatorAfter reads the item after a button on that basis.
        if (b != order.first()) toolLayout_->addWidget(makeSeparator());
        toolLayout_->addWidget(b);
    }
    // The stretch keeps the buttons to the left and stays the last layout item; AddToolButton
    // inserts in front of it.
    toolLayout_->addStretch();

    auto* splitter = new QFrame(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setFrameShape(QFrame::HLine);
    splitter->setFixedHeight(1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    dxDBGrid1 = new grid::DBGrid(Panel3);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setFooterVisible(true);
    dxDBGrid1->setAllowInsert(true);
    dxDBGrid1->setAllowDelete(true, true);

    auto* l3 = new QVBoxLayout(Panel3);
    l3->setContentsMargins(0, 0, 0, 0);
    l3->addWidget(dxDBGrid1);
    auto* l1 = new QVBoxLayout(Panel1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->setSpacing(0);
    l1->addWidget(Panel3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter);
    // Only Panel1 gets a stretch factor, so the tool bar and the rule keep their own height and
    // the grid takes all that is left.
    layout->addWidget(Panel1, 1);

    // The other five buttons stay unbound here.
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { ToolButton9Click(); });
}

QToolButton* Tbaseform::makeButton(const QString& name, const QString& caption, const QString& hint,
                                   int icon) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    // The fixed size keeps every button the same width whatever its caption.
    b->setFixedSize(69, 52);
    // A negative icon leaves the button without one; otherwise the int is turned back into a
    // QStyle::StandardPixmap.
    if (icon >= 0) b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    return b;
}

QFrame* Tbaseform::makeSeparator() {
    auto* sep = new QFrame(ToolBar1);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    sep->setFixedWidth(8);
    return sep;
}

QToolButton* Tbaseform::AddToolButton(const QString& name, const QString& caption, const QString& hint,
                                      QWidget* before) {
    QToolButton* b = makeButton(name, caption, hint, QStyle::SP_FileDialogListView);
    // A null `before`, or a widget not in the tool layout (indexOf gives -1), sends the new button
    // to the end.
    const int at = before ? toolLayout_->indexOf(before) : -1;
    if (at < 0) {
        // Example: seven buttons, six separators and the stretch give count 14, so end is 13; the
        // separator goes to 13, the button to 14 and the stretch moves to 15.
        const int end = toolLayout_->count() - 1; // before the closing stretch
        toolLayout_->insertWidget(end, makeSeparator());
        toolLayout_->insertWidget(end + 1, b);
    } else {
        // The new button takes `before`'s index and the separator follows it, so the order becomes
        // new button, separator, `before`.
        toolLayout_->insertWidget(at, b);
        toolLayout_->insertWidget(at + 1, makeSeparator());
    }
    return b;
}

QFrame* Tbaseform::SeparatorAfter(QToolButton* button) const {
    const int at = toolLayout_->indexOf(button);
    // A button not in the layout, or one with nothing after it, gives nullptr; for a button just
    // before the stretch, itemAt returns the stretch, which has no widget, so the cast gives
    // nullptr as well.
    if (at < 0 || at + 1 >= toolLayout_->count()) return nullptr;
    return qobject_cast<QFrame*>(toolLayout_->itemAt(at + 1)->widget());
}

// The suffix test ignores case: "list.XLSX" stays as it is, "list" becomes "list.xlsx" and
// "list.xls" becomes "list.xls.xlsx".
QString Tbaseform::excelFileName(const QString& chosen) {
    return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen
                                                                         : chosen + QStringLiteral(".xlsx");
}

void Tbaseform::ToolButton4Click() {
    // The database is found through the current directory, which a file dialog
    // may change: it goes back to the program folder whatever happens.
    struct RestoreDir {
        ~RestoreDir() {
            if (!AppDir.isEmpty()) QDir::setCurrent(AppDir);
        }
    } restore;
    const QString chosen = dialogs::saveFileName(this, QString(), QString::fromUtf8(ExcelFilter));
    // An empty name ends the export with nothing written.
    if (chosen.isEmpty()) return;
    try {
        grid::exportToXlsx(*dxDBGrid1, excelFileName(chosen));
    } catch (const excel::WriteError& e) {
        dialogs::error(e.message(), this);
    }
}

void Tbaseform::ToolButton9Click() {
    close();
}

bool Tbaseform::ExitWindow() {
    // close() goes through closeEvent; a refused close leaves the window shown, so isHidden tells
    // whether it really closed.
    ToolButton9Click();
    return isHidden();
}

// The default never clears the flag.
void Tbaseform::FormCloseQuery(bool&) {}

void Tbaseform::FormClose(CloseAction& action) {
    action = CloseAction::Free;
}

void Tbaseform::closeEvent(QCloseEvent* event) {
    // A window with an open modal child refuses to close without asking FormCloseQuery at all.
    bool canClose = !hasOpenModalChild(this);
    if (canClose) FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // Hide is the value FormClose starts from; this class's FormClose replaces it with Free, and
    // applyCloseAction carries out whatever it ends up as.
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    applyCloseAction(this, event, action);
}
