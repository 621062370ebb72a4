/*
 * A grid editor for one list of reference values, shaped by a RefListConfig: its query, captions,
 * domain and columns. Toolbar actions drive QMaster directly by appending, deleting, posting and
 * requerying. The afterInsert and beforePost hooks stamp the domain on new rows and refuse rows
 * without a value. DropEmptyNewRow is shared by the Esc button and the close query, so an
 * untouched new row is dropped quietly before any save question.
 */
#include "masterdata/RefListBase.h"

#include "data/Globals.h"
#include "data/ReferenceLists.h"
#include "dbui/DataSource.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmRefList::TfrmRefList(const RefListConfig& config, QWidget* parent)
    : TfrmLookupBase(parent), config_(config) {
    setObjectName(QString::fromLatin1(config.formName));
    setWindowTitle(QString::fromUtf8(config.caption));

    QMaster = clientQuery(this, QStringLiteral("QMaster"), QString::fromUtf8(config.selectSql), false);
    // Rows appended through QMaster get the domain from this hook, and each post goes through the
    // value check.
    QMaster->afterInsert = [this](db::DataSet&) { QMasterAfterInsert(); };
    QMaster->beforePost = [this](db::DataSet&) { QMasterBeforePost(); };
    dsMaster = new db::DataSource(QMaster, this);
    dsMaster->setObjectName(QStringLiteral("dsMaster"));

    ToolBar1 = new QToolBar(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    // Makes one toolbar button: an action that runs handler on the form, shown with its icon above
    // the text at a fixed minimum size.
    auto button = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon,
                         void (TfrmRefList::*handler)(), const QString& hint = {}) {
        QAction* a = makeAction(this, name, caption, QKeySequence(), icon, hint);
        onTriggered(this, a, [this, handler] { (this->*handler)(); });
        QToolButton* b = addToolButton(ToolBar1, a, name);
        b->setMinimumSize(39, 52);
        return b;
    };
    ToolButton1 =
        button("ToolButton1", QStringLiteral("增加"), QStyle::SP_FileIcon, &TfrmRefList::ToolButton1Click);
    ToolButton3 =
        button("ToolButton3", QStringLiteral("删除"), QStyle::SP_TrashIcon, &TfrmRefList::ToolButton3Click);
    ToolButton6 = button("ToolButton6", QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                         &TfrmRefList::ToolButton6Click);
    ToolBar1->addSeparator();
    ToolButton4 = button("ToolButton4", QStringLiteral("刷新"), QStyle::SP_BrowserReload,
                         &TfrmRefList::ToolButton4Click);
    ToolBar1->addSeparator();
    ToolButton9 = button("ToolButton9", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton,
                         &TfrmRefList::ToolButton9Click, QStringLiteral("退出窗口"));

    DBGridEh1 = new grid::DBGrid(Panel1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QMaster);
    QList<db::GridColumn> columns;
    for (const RefListConfig::Column& c : config.columns)
        columns << gridColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    // columns.first() needs at least one configured column; that column's footer shows the row
    // count.
    columns.first().footer = db::FooterKind::Count;
    columns.first().footerFormat = QStringLiteral("0");
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setEnterMovesToNextColumn(true);
    QTableView* view = DBGridEh1->view();
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setAlternatingRowColors(true);
    QPalette cream = view->palette();
    cream.setColor(QPalette::AlternateBase, QColor(255, 251, 240));
    view->setPalette(cream);

    Panel1->setFrameShape(QFrame::NoFrame);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ToolBar1);
    panelLayout->addWidget(DBGridEh1, 1);
    // The base's buttons lie outside the visible area; Esc still presses "取消".
    bitbtnClear->hide();
    bitbtnOk->hide();
    bitbtnClose->hide();
    resize(649, 416);
}

void TfrmRefList::showEvent(QShowEvent* event) {
    TfrmLookupBase::showEvent(event);
    // FormShow runs for shows made by the program, not for spontaneous ones from the window
    // system, and its errors go through runGuarded.
    if (!event->spontaneous()) runGuarded(this, [this] { FormShow(); });
}

void TfrmRefList::FormShow() {
    if (!QMaster->isActive()) QMaster->open();
}

void TfrmRefList::ToolButton1Click() {
    QMaster->append();
}

void TfrmRefList::ToolButton3Click() {
    // A closed or empty dataset leaves nothing to delete; the prompt names the row by its
    // low_value.
    if (!QMaster->isActive() || QMaster->isEmpty()) return;
    const QString value = QMaster->fieldByName(QStringLiteral("low_value"))->asString();
    if (dialogs::question(QStringLiteral("您确认要删除[ ") + value + QStringLiteral(" ]基本信息吗？"),
                          QStringLiteral("提示"), this))
        QMaster->deleteRecord();
}

void TfrmRefList::ToolButton6Click() {
    if (QMaster->isEditing()) QMaster->post();
}

void TfrmRefList::ToolButton4Click() {
    // An open list is requeried and a closed one is opened.
    QMaster->isActive() ? QMaster->requery() : QMaster->open();
}

void TfrmRefList::ToolButton9Click() {
    close();
}

void TfrmRefList::bitbtnCloseClick() {
    bool dropped = false;
    // The first Esc on an untouched new row cancels just that row; when there is nothing to drop,
    // Esc closes the window.
    runGuarded(this, [this, &dropped] { dropped = DropEmptyNewRow(); });
    if (!dropped) close();
}

void TfrmRefList::QMasterAfterInsert() {
    QMaster->fieldByName(QStringLiteral("domain_no"))->setValue(QString::fromUtf8(config_.domain));
}

void TfrmRefList::QMasterBeforePost() {
    // The documents list and store the value: a row without it would be a blank entry.
    const RefListConfig::Column& value = config_.columns.first();
    // Example: a value of "   " trims to empty, so the message uses the first column's title and
    // db::Abort stops the post.
    if (!QMaster->fieldByName(QString::fromLatin1(value.field))->asString().trimmed().isEmpty()) return;
    dialogs::message(QString::fromUtf8(value.title) + QStringLiteral("不能为空，请重新输入！"), this);
    throw db::Abort();
}

bool TfrmRefList::DropEmptyNewRow() {
    if (QMaster->state() != db::DataSetState::Insert) return false;
    for (const RefListConfig::Column& c : config_.columns)
        if (!QMaster->fieldByName(QString::fromLatin1(c.field))->asString().trimmed().isEmpty()) return false;
    // Text typed into the open cell editor is not yet in the field, so a row whose text is only in
    // the editor is kept.
    if (auto* typed = qobject_cast<QLineEdit*>(DBGridEh1->activeEditor());
        typed && !typed->text().trimmed().isEmpty())
        return false;
    QMaster->cancel();
    return true;
}

void TfrmRefList::FormCloseQuery(bool& canClose) {
    TfrmLookupBase::FormCloseQuery(canClose);
    if (!canClose) return;
    // Dropping an untouched new row first keeps askSaveChanges from asking about a row that holds
    // nothing.
    runGuarded(this, [this] { DropEmptyNewRow(); });
    canClose = askSaveChanges(this, QMaster);
}

void TfrmRefList::FormClose(CloseAction& action) {
    TfrmLookupBase::FormClose(action);
    // The tag is cleared after notifying, so later closes do not notify again unless the tag is
    // set anew.
    if (LookupCallerTag == QLatin1String("FH")) {
        emit TReferenceLists::notice()->changed(QString::fromUtf8(config_.domain));
        LookupCallerTag.clear();
    }
    // Hidden, this window could never be shown again: the next opening makes a new one.
    action = CloseAction::Free;
}
