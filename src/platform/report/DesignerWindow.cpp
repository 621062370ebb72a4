/*
 * Runs a dialog for editing a report template: a toolbar of actions, a canvas in a scroll area, a
 * property panel and a tree of data fields whose entries insert references. Edits go through
 * change(), which serializes the template before and after a callback and pushes an undo step only
 * when the bytes differ; refresh() then relays the canvas, reloads the properties and updates the
 * delete action. The selection is a band index and an object index into report_.bands(), with -1
 * meaning none, and select() clamps it. saveMode_ decides whether the designer saves at all and
 * whether closing asks about changes.
 */
#include "report/DesignerWindow.h"

#include "db/DataSet.h"
#include "report/PreviewWindow.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {

// Returns the action so creating, placing and connecting it fit in one expression.
QAction* addTo(QToolBar* bar, QAction* a) {
    bar->addAction(a);
    return a;
}

// Prefix for generated object names; the empty string covers any value outside the listed kinds.
QString namePrefix(ObjectKind k) {
    switch (k) {
    case ObjectKind::Memo:
        return QStringLiteral("Memo");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Rectangle:
        return QStringLiteral("Rect");
    case ObjectKind::Money:
        return QStringLiteral("Money");
    case ObjectKind::Barcode:
        return QStringLiteral("Barcode");
    case ObjectKind::CheckBox:
        return QStringLiteral("CheckBox");
    case ObjectKind::Chart:
        return QStringLiteral("Chart");
    case ObjectKind::Crosstab:
        return QStringLiteral("Crosstab");
    case ObjectKind::RichText:
        return QStringLiteral("RichText");
    }
    return {};
}

} // namespace

// --- DesignerWindow -------------------------------------------------------------

DesignerWindow::DesignerWindow(Report& report, QWidget* parent, DesignSave saveMode)
    : QDialog(parent), report_(report), initial_(format::write(report)), saveMode_(saveMode) {
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("报表设计")
                                            : QStringLiteral("报表设计 - ") + report.title());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 750);
    // Created before buildToolbar(), which connects the undo and redo actions to it.
    undo_ = new QUndoStack(this);
    undo_->setObjectName(QStringLiteral("undoStack"));

    QToolBar* bar = buildToolbar();
    QSplitter* split = buildWorkArea();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    // Runs after both parts exist, since refresh() uses canvas_ and finds acDelete among the
    // window's actions.
    refresh();
}

QToolBar* DesignerWindow::buildToolbar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDesigner"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* acSave = newAction("acSave", QStringLiteral("保存"), QKeySequence::Save);
    connect(acSave, &QAction::triggered, this, [this] { save(); });
    // The caller stores the template: the designer has nothing to save to.
    if (saveMode_ == DesignSave::Source) bar->addAction(acSave);
    // newAction() also adds the action to the window, so disabling it keeps the shortcut inert in
    // Caller mode even though it is not on the bar.
    acSave->setEnabled(saveMode_ == DesignSave::Source);
    connect(addTo(bar, newAction("acPreview", QStringLiteral("预览"))), &QAction::triggered, this,
            &DesignerWindow::acPreviewExecute);
    connect(addTo(bar, newAction("acPageSetup", QStringLiteral("页面设置"))), &QAction::triggered, this,
            &DesignerWindow::acPageSetupExecute);
    bar->addSeparator();
    QAction* acUndo = newAction("acUndo", QStringLiteral("撤销"), QKeySequence::Undo);
    QAction* acRedo = newAction("acRedo", QStringLiteral("重做"), QKeySequence::Redo);
    connect(acUndo, &QAction::triggered, undo_, &QUndoStack::undo);
    connect(acRedo, &QAction::triggered, undo_, &QUndoStack::redo);
    connect(undo_, &QUndoStack::canUndoChanged, acUndo, &QAction::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, acRedo, &QAction::setEnabled);
    // canUndoChanged and canRedoChanged fire only on a change of state, so the starting state is
    // set here.
    acUndo->setEnabled(false);
    acRedo->setEnabled(false);
    bar->addAction(acUndo);
    bar->addAction(acRedo);
    bar->addSeparator();

    auto* bandMenu = new QMenu(this);
    // Walks BandKind from ReportTitle to PageFooter by integer value, giving one menu action per
    // kind.
    for (int k = int(BandKind::ReportTitle); k <= int(BandKind::PageFooter); ++k) {
        const auto kind = BandKind(k);
        QAction* a = newAction(("acBand_" + format::bandKindName(kind).toLatin1()).constData(),
                               format::bandCaption(kind));
        connect(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
        bandMenu->addAction(a);
    }
    auto* btnBand = new QToolButton(this);
    btnBand->setObjectName(QStringLiteral("btnAddBand"));
    btnBand->setText(QStringLiteral("添加区域"));
    btnBand->setMenu(bandMenu);
    btnBand->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btnBand);
    const std::pair<const char*, ObjectKind> objectActions[] = {
        {"acAddMemo", ObjectKind::Memo},         {"acAddPicture", ObjectKind::Picture},
        {"acAddLine", ObjectKind::Line},         {"acAddRect", ObjectKind::Rectangle},
        {"acAddMoney", ObjectKind::Money},       {"acAddBarcode", ObjectKind::Barcode},
        {"acAddCheckBox", ObjectKind::CheckBox}, {"acAddChart", ObjectKind::Chart},
        {"acAddCrosstab", ObjectKind::Crosstab}, {"acAddRichText", ObjectKind::RichText}};
    for (const auto& [name, kind] : objectActions) {
        QAction* a = newAction(name, format::objectCaption(kind));
        a->setToolTip(QStringLiteral("添加%1").arg(format::objectCaption(kind)));
        // kind is copied into its own capture because a structured binding cannot be captured
        // directly in C++17.
        connect(a, &QAction::triggered, this, [this, kind = kind] { addObject(kind); });
        bar->addAction(a);
    }
    bar->addSeparator();
    QAction* acDelete = newAction("acDelete", QStringLiteral("删除"));
    connect(acDelete, &QAction::triggered, this, &DesignerWindow::deleteSelection);
    bar->addAction(acDelete);
    bar->addSeparator();
    connect(addTo(bar, newAction("acClose", QStringLiteral("关闭"))), &QAction::triggered, this,
            &QDialog::close);
    return bar;
}

// The page on the left; the property panel over the field tree on the right.
QSplitter* DesignerWindow::buildWorkArea() {
    canvas_ = new DesignCanvas(report_, *this);
    canvas_->setObjectName(QStringLiteral("canvas"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrollCanvas"));
    // The scroll area takes ownership of the canvas.
    scroll_->setWidget(canvas_);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* panel = new QWidget(this);
    buildProperties(panel);
    auto* panelScroll = new QScrollArea(this);
    panelScroll->setWidget(panel);
    panelScroll->setWidgetResizable(true);

    tvFields_ = new QTreeWidget(this);
    tvFields_->setObjectName(QStringLiteral("tvFields"));
    tvFields_->setHeaderLabels({QStringLiteral("数据字段（双击插入）")});
    tvFields_->setAccessibleName(QStringLiteral("数据字段"));
    // Fires on double click or Enter; data set headers and the variables heading store no
    // reference, so they insert nothing.
    connect(tvFields_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString ref = item->data(0, Qt::UserRole).toString();
        if (!ref.isEmpty()) insertField(ref);
    });
    fillFieldTree();

    auto* side = new QSplitter(Qt::Vertical, this);
    side->addWidget(panelScroll);
    side->addWidget(tvFields_);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(scroll_);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({780, 320});
    return split;
}

DesignerWindow::~DesignerWindow() = default;

QAction* DesignerWindow::newAction(const char* name, const QString& caption, const QKeySequence& key) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    addAction(a);
    return a;
}

void DesignerWindow::fillFieldTree() {
    tvFields_->clear();
    for (const QString& name : report_.dataSetNames()) {
        auto* top = new QTreeWidgetItem(tvFields_, {name});
        db::DataSet* ds = report_.dataSet(name);
        // The main data set is matched without regard to case and only its caption is marked; the
        // stored references keep the plain name.
        if (name.compare(report_.mainDataSetName(), Qt::CaseInsensitive) == 0)
            top->setText(0, name + QStringLiteral("（主数据）"));
        for (const QString& f : ds->fieldNames()) {
            auto* item = new QTreeWidgetItem(top, {f});
            // Example: data set Orders with field Total stores the reference [Orders.Total].
            item->setData(0, Qt::UserRole, QStringLiteral("[%1.%2]").arg(name, f));
        }
    }
    auto* vars = new QTreeWidgetItem(tvFields_, {QStringLiteral("系统变量")});
    const std::pair<const char*, const char*> builtins[] = {{"页码", "[PAGE]"},
                                                            {"总页数", "[PAGES]"},
                                                            {"行号", "[LINE]"},
                                                            {"打印日期", "[DATE]"},
                                                            {"记录数", "[COUNT()]"}};
    for (const auto& [caption, ref] : builtins) {
        auto* item = new QTreeWidgetItem(vars, {QString::fromUtf8(caption)});
        item->setData(0, Qt::UserRole, QString::fromLatin1(ref));
    }
    // Expanded so every field is visible without opening each data set.
    tvFields_->expandAll();
}

Band* DesignerWindow::selectedBand() const {
    // Any index out of range, including -1, means no band.
    if (sel_.band < 0 || sel_.band >= int(report_.bands().size())) return nullptr;
    return report_.bands()[size_t(sel_.band)].get();
}

Object* DesignerWindow::selectedObject() const {
    Band* b = selectedBand();
    if (!b || sel_.object < 0 || sel_.object >= int(b->objects.size())) return nullptr;
    return b->objects[size_t(sel_.object)].get();
}

void DesignerWindow::select(Selection s) {
    // A band index out of range empties the whole selection; an object index past the band's end
    // keeps only the band.
    if (s.band < 0 || s.band >= int(report_.bands().size()))
        s = Selection();
    else if (s.object >= int(report_.bands()[size_t(s.band)]->objects.size()))
        s.object = -1;
    // Returns early so an unchanged selection does not relayout the canvas.
    if (s == sel_) return;
    sel_ = s;
    refresh();
}
void DesignerWindow::refresh() {
    canvas_->relayout();
    canvas_->update();
    loadProperties();
    // Enabled whenever a band is selected, because deleting with no object selected removes the
    // band itself.
    if (QAction* a = findChild<QAction*>(QStringLiteral("acDelete")))
        a->setEnabled(selectedBand() != nullptr);
}
void DesignerWindow::addBand(BandKind kind) {
    change(QStringLiteral("添加区域"), 0, [&] {
        // The new band's index is found by comparing addresses, since addBand returns a reference
        // and not a position.
        const Band& b = report_.addBand(kind, kind == BandKind::MasterData ? 8 : 15);
        for (size_t i = 0; i < report_.bands().size(); ++i)
            if (report_.bands()[i].get() == &b) sel_ = Selection{int(i), -1};
    });
}

void DesignerWindow::addObject(ObjectKind kind) {
    change(QStringLiteral("添加%1").arg(format::objectCaption(kind)), 0, [&] {
        // An empty report gets a page header of height 30 so the new object has somewhere to go.
        if (report_.bands().empty()) report_.addBand(BandKind::PageHeader, 30);
        int bi = sel_.band;
        // With no valid band selected, the object goes into the last MasterData band, or band 0
        // when there is none.
        if (bi < 0 || bi >= int(report_.bands().size())) {
            bi = 0;
            for (size_t i = 0; i < report_.bands().size(); ++i)
                if (report_.bands()[i]->kind == BandKind::MasterData) bi = int(i);
        }
        Band& band = *report_.bands()[size_t(bi)];
        // 30 by 6 is the size for Memo and any kind not listed below.
        QSizeF size(30, 6);
        switch (kind) {
        case ObjectKind::Picture:
            size = {30, 20};
            break;
        case ObjectKind::Line:
            size = {40, 0};
            break;
        case ObjectKind::Rectangle:
            size = {40, 15};
            break;
        case ObjectKind::Money:
            size = {60, 6};
            break;
        case ObjectKind::Barcode:
            size = {40, 12};
            break;
        case ObjectKind::CheckBox:
            size = {5, 5};
            break;
        case ObjectKind::Chart:
            size = {80, 50};
            break;
        case ObjectKind::Crosstab:
            size = {100, 20};
            break;
        case ObjectKind::RichText:
            size = {60, 15};
            break;
        default:
            break;
        }
        QString name;
        // The first pass always runs because name starts empty; with Memo1 and Memo2 taken, the
        // loop stops at Memo3.
        for (int n = 1; name.isEmpty() || report_.findObject(name); ++n)
            name = namePrefix(kind) + QString::number(n);
        Object& o = band.addObject(kind, QRectF(QPointF(2, 1), size),
                                   kind == ObjectKind::Memo ? QStringLiteral("文本") : QString(), name);
        // Grows the band to fit; a picture at top 1 and height 20 has bottom 21, so the band
        // becomes at least 22 high.
        if (band.height < o.rect.bottom() + 1) band.height = o.rect.bottom() + 1;
        // addObject appends, so the new object is the band's last.
        sel_ = Selection{bi, int(band.objects.size()) - 1};
    });
    // Runs after change() has refreshed, so the text box already shows the new memo and can be
    // selected for typing.
    if (selectedObject() && selectedObject()->kind == ObjectKind::Memo) {
        edText_->setFocus();
        edText_->selectAll();
    }
}

void DesignerWindow::deleteSelection() {
    // Without a selected band there is nothing to delete and no step is recorded.
    if (!selectedBand()) return;
    change(QStringLiteral("删除"), 0, [&] {
        Band* b = selectedBand();
        if (Object* o = selectedObject()) {
            // Only the object goes; its band stays selected.
            b->takeObject(o);
            sel_.object = -1;
        } else {
            report_.removeBand(b);
            sel_ = Selection();
        }
    });
}

void DesignerWindow::insertField(const QString& reference) {
    Object* o = selectedObject();
    if (o && o->kind != ObjectKind::Line && o->kind != ObjectKind::Rectangle &&
        o->kind != ObjectKind::RichText) {
        ownStep_ = true;                     // not merged with typing before it
        edText_->insertPlainText(reference); // applied through the text box's change
        edText_->setFocus();
        return;
    }
    // With no object, or one of the listed kinds that take no text, a new memo holding the
    // reference is added, and only when a band is selected.
    if (!selectedBand()) return;
    addObject(ObjectKind::Memo);
    edText_->setPlainText(reference);
}
void DesignerWindow::acPreviewExecute() {
    // The preview edits the template outside change(), so the state is taken by hand and recorded
    // afterwards.
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    {
        PreviewWindow w(report_, this);
        w.exec();
    }
    // The preview can load another template or change the page.
    sel_ = Selection();
    // select() clamps the old selection to whatever template the preview left.
    select(selBefore);
    // Rebuilt because the data sets may differ after the preview.
    fillFieldTree();
    // Produces a step only if the template's bytes changed during the preview.
    recordChange(QStringLiteral("预览中的修改"), before, selBefore);
}

void DesignerWindow::acPageSetupExecute() {
    PageSetupDialog d(report_.page(), this);
    // Cancelling leaves the template and the undo stack untouched.
    if (d.exec() != QDialog::Accepted) return;
    const PageSetup s = d.setup();
    // No step is pushed when the new setup serializes the same as the old.
    change(QStringLiteral("页面设置"), 0, [&] { report_.page() = s; });
}

bool DesignerWindow::save() {
    // In Caller mode this reports failure without saving, and the clean state stays as it is.
    if (saveMode_ == DesignSave::Caller) return false;
    bool ok = false;
    if (report_.hasSource()) {
        ok = report_.saveToSource(this);
    } else {
        const QString name =
            dialogs::saveFileName(this, QStringLiteral("保存模板"),
                                  QStringLiteral("打印模板文件(*.rmf)|*.rmf"), {}, QStringLiteral("rmf"));
        // A cancelled file dialog returns false and leaves the clean state unchanged.
        if (name.isEmpty()) return false;
        ok = report_.saveToFile(name, this);
    }
    // Marks the current step as saved, so isModified() is false until the next step or an undo
    // past this point.
    if (ok) undo_->setClean();
    return ok;
}

bool DesignerWindow::confirmClose() {
    // An unmodified template, or Caller mode, closes without asking.
    if (!isModified() || saveMode_ == DesignSave::Caller) return true;
    switch (dialogs::warningYesNoCancel(QStringLiteral("模板已经修改，是否保存修改？"), this)) {
    case dialogs::Button::Yes:
        // Yes closes only if the save succeeds; No closes without saving; Cancel or any other
        // answer keeps the window open.
        return save();
    case dialogs::Button::No:
        return true;
    default:
        return false;
    }
}

void DesignerWindow::reject() {
    // Escape and closing the dialog both end up here, so the question is asked on either.
    if (confirmClose()) QDialog::reject();
}
} // namespace report
