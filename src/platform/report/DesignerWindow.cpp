#include "report/DesignerWindow.h"

#include "db/DataSet.h"
#include "report/Layout.h"
#include "report/PreviewWindow.h"
#include "report/RichText.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

constexpr double kCaptionPx = 18;
constexpr double kGapPx = 6;
constexpr double kMarginPx = 10;
constexpr double kHandlePx = 7;
constexpr double kSnapMm = 0.5;

double snap(double mm) {
    return std::round(mm / kSnapMm) * kSnapMm;
}

// Property ids; with the selection they make the merge key of a step.
enum Property {
    PMove = 1,
    PResize,
    PName,
    PText,
    PLeft,
    PTop,
    PWidth,
    PHeight,
    PFontSize,
    PFrameWidth,
    PAngle,
    PBandHeight,
    PCondition,
    PFormat,
    PFont,
    PSource,
    PValueField,
    PLabelField,
    PRowField,
    PColumnField,
    PChartValues,
    PChartLabels
};

class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DesignerWindow* w, const QString& text, QByteArray before, QByteArray after, Selection sb,
                    Selection sa, int key)
        : QUndoCommand(text), w_(w), before_(std::move(before)), after_(std::move(after)), selBefore_(sb),
          selAfter_(sa), key_(key) {}
    int id() const override { return key_ ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const SnapshotCommand*>(other);
        if (o->key_ != key_) return false;
        after_ = o->after_;
        selAfter_ = o->selAfter_;
        return true;
    }
    void undo() override { w_->restore(before_, selBefore_); }
    void redo() override {
        if (first_) {
            first_ = false; // pushed after the change was made
            return;
        }
        w_->restore(after_, selAfter_);
    }

private:
    DesignerWindow* w_;
    QByteArray before_, after_;
    Selection selBefore_, selAfter_;
    int key_;
    bool first_ = true;
};

QAction* addTo(QToolBar* bar, QAction* a) {
    bar->addAction(a);
    return a;
}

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

QDoubleSpinBox* spin(QWidget* parent, const char* name, double lo, double hi, const QString& suffix,
                     int decimals = 1) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(decimals);
    s->setSuffix(suffix);
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Refills a box only when its items differ, so that typing in it is not disturbed.
void setItems(QComboBox* box, const QStringList& items, const QString& text) {
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    if (current != items) {
        box->clear();
        box->addItems(items);
    }
    if (box->currentText() != text) box->setCurrentText(text);
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool editable = false) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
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
    undo_ = new QUndoStack(this);
    undo_->setObjectName(QStringLiteral("undoStack"));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDesigner"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* acSave = newAction("acSave", QStringLiteral("保存"), QKeySequence::Save);
    connect(acSave, &QAction::triggered, this, [this] { save(); });
    // The caller stores the template: the designer has nothing to save to.
    if (saveMode_ == DesignSave::Source) bar->addAction(acSave);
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
    acUndo->setEnabled(false);
    acRedo->setEnabled(false);
    bar->addAction(acUndo);
    bar->addAction(acRedo);
    bar->addSeparator();

    auto* bandMenu = new QMenu(this);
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

    canvas_ = new DesignCanvas(report_, *this);
    canvas_->setObjectName(QStringLiteral("canvas"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrollCanvas"));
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    refresh();
}

DesignerWindow::~DesignerWindow() = default;

QAction* DesignerWindow::newAction(const char* name, const QString& caption, const QKeySequence& key) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    addAction(a);
    return a;
}

void DesignerWindow::buildProperties(QWidget* panel) {
    form_ = new QFormLayout(panel);
    lbKind_ = new QLabel(panel);
    lbKind_->setObjectName(QStringLiteral("lbKind"));
    edName_ = new QLineEdit(panel);
    edName_->setObjectName(QStringLiteral("edName"));
    edText_ = new QPlainTextEdit(panel);
    edText_->setObjectName(QStringLiteral("edText"));
    edText_->setMaximumHeight(90);
    spLeft_ = spin(panel, "spLeft", -2000, 2000, QStringLiteral(" 毫米"));
    spTop_ = spin(panel, "spTop", -2000, 2000, QStringLiteral(" 毫米"));
    spWidth_ = spin(panel, "spWidth", 0, 2000, QStringLiteral(" 毫米"));
    spHeight_ = spin(panel, "spHeight", 0, 2000, QStringLiteral(" 毫米"));
    spBandHeight_ = spin(panel, "spBandHeight", 0, 2000, QStringLiteral(" 毫米"));
    edCondition_ = new QLineEdit(panel);
    edCondition_->setObjectName(QStringLiteral("edCondition"));
    edCondition_->setPlaceholderText(QStringLiteral("例如 [数据集.字段]"));
    cbFont_ =
        combo(panel, "cbFont",
              {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
               QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")},
              true);
    spFontSize_ = spin(panel, "spFontSize", 1, 500, QStringLiteral(" 磅"));
    chkBold_ = check(panel, "chkBold", QStringLiteral("粗体"));
    chkItalic_ = check(panel, "chkItalic", QStringLiteral("斜体"));
    chkUnderline_ = check(panel, "chkUnderline", QStringLiteral("下划线"));
    cbFormat_ =
        combo(panel, "cbFormat",
              {QString(), QStringLiteral("0.00"), QStringLiteral("0.0000"), QStringLiteral("#,##0.00"),
               QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年MM月dd日")},
              true);
    cbAlign_ =
        combo(panel, "cbAlign", {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    cbVAlign_ =
        combo(panel, "cbVAlign", {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    chkFrameLeft_ = check(panel, "chkFrameLeft", QStringLiteral("左"));
    chkFrameTop_ = check(panel, "chkFrameTop", QStringLiteral("上"));
    chkFrameRight_ = check(panel, "chkFrameRight", QStringLiteral("右"));
    chkFrameBottom_ = check(panel, "chkFrameBottom", QStringLiteral("下"));
    spFrameWidth_ = spin(panel, "spFrameWidth", 0, 20, QStringLiteral(" 毫米"), 2);
    chkWordWrap_ = check(panel, "chkWordWrap", QStringLiteral("自动换行"));
    chkStretch_ = check(panel, "chkStretch", QStringLiteral("随内容伸展"));
    spAngle_ = spin(panel, "spAngle", -360, 360, QStringLiteral(" 度"), 0);
    cbDirection_ = combo(panel, "cbDirection",
                         {QStringLiteral("横线"), QStringLiteral("竖线"),
                          QStringLiteral("斜线（左上到右下）"), QStringLiteral("斜线（左下到右上）")});
    cbBarcode_ = combo(panel, "cbBarcode", {QStringLiteral("Code 128"), QStringLiteral("二维码")});
    btnPicture_ = new QPushButton(QStringLiteral("载入图片..."), panel);
    btnPicture_->setObjectName(QStringLiteral("btnPicture"));
    btnRichText_ = new QPushButton(QStringLiteral("编辑格式文本..."), panel);
    btnRichText_->setObjectName(QStringLiteral("btnRichText"));
    cbChartType_ = combo(panel, "cbChartType",
                         {QStringLiteral("柱形图"), QStringLiteral("折线图"), QStringLiteral("饼图")});
    cbSource_ = combo(panel, "cbSource", {}, true);
    cbValueField_ = combo(panel, "cbValueField", {}, true);
    cbLabelField_ = combo(panel, "cbLabelField", {}, true);
    cbRowField_ = combo(panel, "cbRowField", {}, true);
    cbColumnField_ = combo(panel, "cbColumnField", {}, true);
    edChartValues_ = new QLineEdit(panel);
    edChartValues_->setObjectName(QStringLiteral("edChartValues"));
    edChartValues_->setPlaceholderText(QStringLiteral("例如 12;30;7"));
    edChartLabels_ = new QLineEdit(panel);
    edChartLabels_->setObjectName(QStringLiteral("edChartLabels"));
    edChartLabels_->setPlaceholderText(QStringLiteral("例如 一月;二月;三月"));
    chkTotals_ = check(panel, "chkTotals", QStringLiteral("显示合计"));

    auto* fontStyle = new QWidget(panel);
    auto* fs = new QHBoxLayout(fontStyle);
    fs->setContentsMargins(0, 0, 0, 0);
    fs->addWidget(chkBold_);
    fs->addWidget(chkItalic_);
    fs->addWidget(chkUnderline_);
    auto* frames = new QWidget(panel);
    auto* fr = new QHBoxLayout(frames);
    fr->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* c : {chkFrameLeft_, chkFrameTop_, chkFrameRight_, chkFrameBottom_})
        fr->addWidget(c);
    frames->setObjectName(QStringLiteral("frameSides"));
    fontStyle->setObjectName(QStringLiteral("fontStyle"));

    form_->addRow(QStringLiteral("类型:"), lbKind_);
    form_->addRow(QStringLiteral("名称(&N):"), edName_);
    form_->addRow(QStringLiteral("内容(&T):"), edText_);
    form_->addRow(QStringLiteral("区域高度:"), spBandHeight_);
    form_->addRow(QStringLiteral("分组条件:"), edCondition_);
    form_->addRow(QStringLiteral("左:"), spLeft_);
    form_->addRow(QStringLiteral("上:"), spTop_);
    form_->addRow(QStringLiteral("宽:"), spWidth_);
    form_->addRow(QStringLiteral("高:"), spHeight_);
    form_->addRow(QStringLiteral("字体(&F):"), cbFont_);
    form_->addRow(QStringLiteral("字号:"), spFontSize_);
    form_->addRow(QStringLiteral("字形:"), fontStyle);
    form_->addRow(QStringLiteral("显示格式:"), cbFormat_);
    form_->addRow(QStringLiteral("水平对齐:"), cbAlign_);
    form_->addRow(QStringLiteral("垂直对齐:"), cbVAlign_);
    form_->addRow(QStringLiteral("边框:"), frames);
    form_->addRow(QStringLiteral("线宽:"), spFrameWidth_);
    form_->addRow(QString(), chkWordWrap_);
    form_->addRow(QString(), chkStretch_);
    form_->addRow(QStringLiteral("旋转角度:"), spAngle_);
    form_->addRow(QStringLiteral("线条方向:"), cbDirection_);
    form_->addRow(QStringLiteral("条码类型:"), cbBarcode_);
    form_->addRow(QString(), btnPicture_);
    form_->addRow(QString(), btnRichText_);
    form_->addRow(QStringLiteral("图表类型:"), cbChartType_);
    form_->addRow(QStringLiteral("数据集:"), cbSource_);
    form_->addRow(QStringLiteral("行字段:"), cbRowField_);
    form_->addRow(QStringLiteral("列字段:"), cbColumnField_);
    form_->addRow(QStringLiteral("数值字段:"), cbValueField_);
    form_->addRow(QStringLiteral("标签字段:"), cbLabelField_);
    form_->addRow(QStringLiteral("固定数值:"), edChartValues_);
    form_->addRow(QStringLiteral("固定标签:"), edChartLabels_);
    form_->addRow(QString(), chkTotals_);

    connect(edName_, &QLineEdit::textEdited, this,
            [this](const QString& t) { applyObject(PName, [&](Object& o) { o.name = t.trimmed(); }); });
    connect(edText_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edText_->toPlainText();
        applyObject(PText, [&](Object& o) { o.text = t; });
    });
    auto geometry = [this](QDoubleSpinBox* s, int prop, void (QRectF::*set)(qreal)) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, prop, set](double v) {
            applyObject(prop, [&](Object& o) {
                const QSizeF size = o.rect.size();
                (o.rect.*set)(v);
                if (set == &QRectF::moveLeft || set == &QRectF::moveTop) o.rect.setSize(size);
            });
        });
    };
    geometry(spLeft_, PLeft, &QRectF::moveLeft);
    geometry(spTop_, PTop, &QRectF::moveTop);
    geometry(spWidth_, PWidth, &QRectF::setWidth);
    geometry(spHeight_, PHeight, &QRectF::setHeight);
    connect(spBandHeight_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyBand(PBandHeight, [&](Band& b) { b.height = v; }); });
    connect(edCondition_, &QLineEdit::textEdited, this,
            [this](const QString& t) { applyBand(PCondition, [&](Band& b) { b.condition = t; }); });
    connect(cbFont_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!t.trimmed().isEmpty()) applyObject(PFont, [&](Object& o) { o.font.family = t.trimmed(); });
    });
    connect(spFontSize_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyObject(PFontSize, [&](Object& o) { o.font.size = v; }); });
    auto flag = [this](QCheckBox* c, const std::function<void(Object&, bool)>& set) {
        connect(c, &QCheckBox::toggled, this,
                [this, set](bool on) { applyObject(0, [&](Object& o) { set(o, on); }); });
    };
    flag(chkBold_, [](Object& o, bool on) { o.font.bold = on; });
    flag(chkItalic_, [](Object& o, bool on) { o.font.italic = on; });
    flag(chkUnderline_, [](Object& o, bool on) { o.font.underline = on; });
    flag(chkWordWrap_, [](Object& o, bool on) { o.wordWrap = on; });
    flag(chkStretch_, [](Object& o, bool on) { o.stretch = on; });
    const std::pair<QCheckBox*, int> sides[] = {{chkFrameLeft_, FrameLeft},
                                                {chkFrameTop_, FrameTop},
                                                {chkFrameRight_, FrameRight},
                                                {chkFrameBottom_, FrameBottom}};
    for (const auto& [box, side] : sides)
        flag(box, [side = side](Object& o, bool on) { o.frame = on ? (o.frame | side) : (o.frame & ~side); });
    connect(cbFormat_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { applyObject(PFormat, [&](Object& o) { o.format = t.trimmed(); }); });
    connect(cbAlign_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.align = HAlign(i); }); });
    connect(cbVAlign_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.valign = VAlign(i); }); });
    connect(spFrameWidth_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyObject(PFrameWidth, [&](Object& o) { o.frameWidth = v; }); });
    connect(spAngle_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyObject(PAngle, [&](Object& o) { o.angle = v; }); });
    connect(cbDirection_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.direction = LineDirection(i); }); });
    connect(cbBarcode_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.barcode = BarcodeType(i); }); });
    connect(btnPicture_, &QPushButton::clicked, this, &DesignerWindow::loadPicture);
    connect(btnRichText_, &QPushButton::clicked, this, &DesignerWindow::editRichText);
    connect(cbChartType_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.chart.type = ChartType(i); }); });
    // The data set and its fields are the chart's or the crosstab's, whichever is selected.
    connect(cbSource_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        applyObject(PSource, [&](Object& o) {
            (o.kind == ObjectKind::Chart ? o.chart.dataSet : o.crosstab.dataSet) = t.trimmed();
        });
        fillFieldBoxes();
    });
    auto field = [this](QComboBox* box, int prop, QString ChartSpec::*chart,
                        QString CrosstabSpec::*crosstab) {
        connect(box, &QComboBox::currentTextChanged, this, [this, prop, chart, crosstab](const QString& t) {
            applyObject(prop, [&](Object& o) {
                if (o.kind == ObjectKind::Chart && chart) o.chart.*chart = t.trimmed();
                if (o.kind == ObjectKind::Crosstab && crosstab) o.crosstab.*crosstab = t.trimmed();
            });
        });
    };
    field(cbValueField_, PValueField, &ChartSpec::valueField, &CrosstabSpec::valueField);
    field(cbLabelField_, PLabelField, &ChartSpec::labelField, nullptr);
    field(cbRowField_, PRowField, nullptr, &CrosstabSpec::rowField);
    field(cbColumnField_, PColumnField, nullptr, &CrosstabSpec::columnField);
    connect(edChartValues_, &QLineEdit::textEdited, this, [this](const QString& t) {
        std::vector<double> values;
        for (const QString& part : t.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = part.trimmed().toDouble(&ok);
            values.push_back(ok && std::isfinite(v) ? v : 0);
        }
        applyObject(PChartValues, [&](Object& o) { o.chart.values = values; });
    });
    connect(edChartLabels_, &QLineEdit::textEdited, this, [this](const QString& t) {
        QStringList labels;
        for (const QString& part : t.split(QLatin1Char(';')))
            labels << part.trimmed();
        if (t.trimmed().isEmpty()) labels.clear();
        applyObject(PChartLabels, [&](Object& o) { o.chart.labels = labels; });
    });
    connect(chkTotals_, &QCheckBox::toggled, this,
            [this](bool on) { applyObject(0, [&](Object& o) { o.crosstab.totals = on; }); });
}

void DesignerWindow::fillFieldBoxes() {
    const bool wasLoading = loading_;
    loading_ = true;
    const Object* o = selectedObject();
    const QString source = cbSource_->currentText().trimmed();
    db::DataSet* ds = source.isEmpty() ? nullptr : report_.dataSet(source);
    const QStringList fields = ds ? ds->fieldNames() : QStringList();
    const std::pair<QComboBox*, QString> boxes[] = {
        {cbValueField_,
         o ? (o->kind == ObjectKind::Chart ? o->chart.valueField : o->crosstab.valueField) : QString()},
        {cbLabelField_, o ? o->chart.labelField : QString()},
        {cbRowField_, o ? o->crosstab.rowField : QString()},
        {cbColumnField_, o ? o->crosstab.columnField : QString()}};
    for (const auto& [box, value] : boxes)
        setItems(box, QStringList{QString()} + fields, value);
    loading_ = wasLoading;
}

void DesignerWindow::editRichText() {
    Object* o = selectedObject();
    if (!o || o->kind != ObjectKind::RichText) return;
    QStringList references;
    for (const QString& name : report_.dataSetNames())
        for (const QString& f : report_.dataSet(name)->fieldNames())
            references << QStringLiteral("[%1.%2]").arg(name, f);
    RichTextDialog d(o->text, Layout::font(o->font), references, this);
    if (d.exec() != QDialog::Accepted) return;
    const QString html = d.html();
    change(QStringLiteral("编辑格式文本"), 0, [&] { selectedObject()->text = html; });
}

void DesignerWindow::fillFieldTree() {
    tvFields_->clear();
    for (const QString& name : report_.dataSetNames()) {
        auto* top = new QTreeWidgetItem(tvFields_, {name});
        db::DataSet* ds = report_.dataSet(name);
        if (name.compare(report_.mainDataSetName(), Qt::CaseInsensitive) == 0)
            top->setText(0, name + QStringLiteral("（主数据）"));
        for (const QString& f : ds->fieldNames()) {
            auto* item = new QTreeWidgetItem(top, {f});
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
    tvFields_->expandAll();
}

Band* DesignerWindow::selectedBand() const {
    if (sel_.band < 0 || sel_.band >= int(report_.bands().size())) return nullptr;
    return report_.bands()[size_t(sel_.band)].get();
}

Object* DesignerWindow::selectedObject() const {
    Band* b = selectedBand();
    if (!b || sel_.object < 0 || sel_.object >= int(b->objects.size())) return nullptr;
    return b->objects[size_t(sel_.object)].get();
}

void DesignerWindow::select(Selection s) {
    if (s.band < 0 || s.band >= int(report_.bands().size()))
        s = Selection();
    else if (s.object >= int(report_.bands()[size_t(s.band)]->objects.size()))
        s.object = -1;
    if (s == sel_) return;
    sel_ = s;
    refresh();
}

bool DesignerWindow::isChanged() const {
    return format::write(report_) != initial_;
}

bool DesignerWindow::isModified() const {
    return !undo_->isClean();
}

void DesignerWindow::change(const QString& what, int mergeKey, const std::function<void()>& apply) {
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    apply();
    const QByteArray after = format::write(report_);
    // Steps merge only while they work on the same selection.
    const int key = mergeKey ? (mergeKey << 20) | ((sel_.band & 0xFF) << 12) | (sel_.object & 0xFFF) : 0;
    if (after != before) undo_->push(new SnapshotCommand(this, what, before, after, selBefore, sel_, key));
    refresh();
}

void DesignerWindow::recordChange(const QString& what, const QByteArray& before, const Selection& selBefore) {
    const QByteArray after = format::write(report_);
    if (after != before) undo_->push(new SnapshotCommand(this, what, before, after, selBefore, sel_, 0));
    refresh();
}

void DesignerWindow::restore(const QByteArray& snapshot, const Selection& s) {
    format::read(report_, snapshot, nullptr);
    sel_ = Selection();
    select(s);
    refresh();
}

void DesignerWindow::applyObject(int property, const std::function<void(Object&)>& f) {
    if (loading_ || !selectedObject()) return;
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    f(*selectedObject());
    const QByteArray after = format::write(report_);
    if (after == before) return;
    // Typing into one property of one object becomes one step.
    const int key =
        property && !ownStep_ ? (property << 20) | ((sel_.band & 0xFF) << 12) | (sel_.object & 0xFFF) : 0;
    ownStep_ = false;
    undo_->push(new SnapshotCommand(this, QStringLiteral("修改属性"), before, after, selBefore, sel_, key));
    refresh();
}

void DesignerWindow::applyBand(int property, const std::function<void(Band&)>& f) {
    if (loading_ || !selectedBand() || selectedObject()) return;
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    f(*selectedBand());
    const QByteArray after = format::write(report_);
    if (after == before) return;
    const int key = (property << 20) | ((sel_.band & 0xFF) << 12) | 0xFFF;
    undo_->push(new SnapshotCommand(this, QStringLiteral("修改区域"), before, after, selBefore, sel_, key));
    refresh();
}

void DesignerWindow::refresh() {
    canvas_->relayout();
    canvas_->update();
    loadProperties();
    if (QAction* a = findChild<QAction*>(QStringLiteral("acDelete")))
        a->setEnabled(selectedBand() != nullptr);
}

void DesignerWindow::loadProperties() {
    loading_ = true;
    Object* o = selectedObject();
    Band* b = selectedBand();
    const bool band = b && !o;
    auto show = [this](QWidget* w, bool on) { form_->setRowVisible(w, on); };
    const bool text = o && o->hasFont();
    const bool hasSource = o && o->kind != ObjectKind::Line && o->kind != ObjectKind::Rectangle &&
                           o->kind != ObjectKind::RichText;
    show(edName_, o);
    show(edText_, hasSource);
    show(spBandHeight_, band);
    show(edCondition_, band && (b->kind == BandKind::GroupHeader || b->kind == BandKind::GroupFooter));
    for (QWidget* w : {spLeft_, spTop_, spWidth_, spHeight_})
        show(w, o);
    for (QWidget* w : std::initializer_list<QWidget*>{cbFont_, spFontSize_,
                                                      findChild<QWidget*>(QStringLiteral("fontStyle")),
                                                      cbAlign_, cbVAlign_, chkWordWrap_, chkStretch_})
        show(w, text);
    show(cbFormat_, o && (o->kind == ObjectKind::Memo || o->kind == ObjectKind::Crosstab ||
                          o->kind == ObjectKind::RichText));
    show(spAngle_, o && o->kind == ObjectKind::Memo);
    show(findChild<QWidget*>(QStringLiteral("frameSides")),
         o && o->kind != ObjectKind::Line && o->kind != ObjectKind::Rectangle);
    show(spFrameWidth_, o);
    show(cbDirection_, o && o->kind == ObjectKind::Line);
    show(cbBarcode_, o && o->kind == ObjectKind::Barcode);
    show(btnPicture_, o && o->kind == ObjectKind::Picture);
    const bool chart = o && o->kind == ObjectKind::Chart;
    const bool crosstab = o && o->kind == ObjectKind::Crosstab;
    show(btnRichText_, o && o->kind == ObjectKind::RichText);
    show(cbChartType_, chart);
    show(cbSource_, chart || crosstab);
    show(cbValueField_, chart || crosstab);
    show(cbLabelField_, chart);
    show(edChartValues_, chart);
    show(edChartLabels_, chart);
    show(cbRowField_, crosstab);
    show(cbColumnField_, crosstab);
    show(chkTotals_, crosstab);
    if (chart || crosstab) {
        const QString source = chart ? o->chart.dataSet : o->crosstab.dataSet;
        setItems(cbSource_, QStringList{QString()} + report_.dataSetNames(), source);
        fillFieldBoxes();
    }
    if (chart) {
        cbChartType_->setCurrentIndex(int(o->chart.type));
        QStringList values;
        for (double v : o->chart.values)
            values << QString::number(v);
        if (!edChartValues_->hasFocus()) edChartValues_->setText(values.join(QLatin1Char(';')));
        if (!edChartLabels_->hasFocus()) edChartLabels_->setText(o->chart.labels.join(QLatin1Char(';')));
    }
    if (crosstab) chkTotals_->setChecked(o->crosstab.totals);

    if (o)
        lbKind_->setText(format::objectCaption(o->kind));
    else if (b)
        lbKind_->setText(format::bandCaption(b->kind));
    else
        lbKind_->setText(QStringLiteral("（未选择）"));
    if (band) {
        spBandHeight_->setValue(b->height);
        if (edCondition_->text() != b->condition) edCondition_->setText(b->condition);
    }
    if (o) {
        if (edName_->text() != o->name) edName_->setText(o->name);
        if (edText_->toPlainText() != o->text) edText_->setPlainText(o->text);
        spLeft_->setValue(o->rect.left());
        spTop_->setValue(o->rect.top());
        spWidth_->setValue(o->rect.width());
        spHeight_->setValue(o->rect.height());
        if (cbFont_->currentText() != o->font.family) cbFont_->setCurrentText(o->font.family);
        spFontSize_->setValue(o->font.size);
        chkBold_->setChecked(o->font.bold);
        chkItalic_->setChecked(o->font.italic);
        chkUnderline_->setChecked(o->font.underline);
        if (cbFormat_->currentText() != o->format) cbFormat_->setCurrentText(o->format);
        cbAlign_->setCurrentIndex(int(o->align));
        cbVAlign_->setCurrentIndex(int(o->valign));
        chkFrameLeft_->setChecked(o->frame & FrameLeft);
        chkFrameTop_->setChecked(o->frame & FrameTop);
        chkFrameRight_->setChecked(o->frame & FrameRight);
        chkFrameBottom_->setChecked(o->frame & FrameBottom);
        spFrameWidth_->setValue(o->frameWidth);
        chkWordWrap_->setChecked(o->wordWrap);
        chkStretch_->setChecked(o->stretch);
        spAngle_->setValue(o->angle);
        cbDirection_->setCurrentIndex(int(o->direction));
        cbBarcode_->setCurrentIndex(int(o->barcode));
    }
    loading_ = false;
}

void DesignerWindow::addBand(BandKind kind) {
    change(QStringLiteral("添加区域"), 0, [&] {
        const Band& b = report_.addBand(kind, kind == BandKind::MasterData ? 8 : 15);
        for (size_t i = 0; i < report_.bands().size(); ++i)
            if (report_.bands()[i].get() == &b) sel_ = Selection{int(i), -1};
    });
}

void DesignerWindow::addObject(ObjectKind kind) {
    change(QStringLiteral("添加%1").arg(format::objectCaption(kind)), 0, [&] {
        if (report_.bands().empty()) report_.addBand(BandKind::PageHeader, 30);
        int bi = sel_.band;
        if (bi < 0 || bi >= int(report_.bands().size())) {
            bi = 0;
            for (size_t i = 0; i < report_.bands().size(); ++i)
                if (report_.bands()[i]->kind == BandKind::MasterData) bi = int(i);
        }
        Band& band = *report_.bands()[size_t(bi)];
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
        for (int n = 1; name.isEmpty() || report_.findObject(name); ++n)
            name = namePrefix(kind) + QString::number(n);
        Object& o = band.addObject(kind, QRectF(QPointF(2, 1), size),
                                   kind == ObjectKind::Memo ? QStringLiteral("文本") : QString(), name);
        if (band.height < o.rect.bottom() + 1) band.height = o.rect.bottom() + 1;
        sel_ = Selection{bi, int(band.objects.size()) - 1};
    });
    if (selectedObject() && selectedObject()->kind == ObjectKind::Memo) {
        edText_->setFocus();
        edText_->selectAll();
    }
}

void DesignerWindow::deleteSelection() {
    if (!selectedBand()) return;
    change(QStringLiteral("删除"), 0, [&] {
        Band* b = selectedBand();
        if (Object* o = selectedObject()) {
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
    if (!selectedBand()) return;
    addObject(ObjectKind::Memo);
    edText_->setPlainText(reference);
}

void DesignerWindow::loadPicture() {
    if (!selectedObject()) return;
    const QString name =
        dialogs::openFileName(this, QStringLiteral("载入图片"),
                              QStringLiteral("图片文件(*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp"));
    if (name.isEmpty()) return;
    bool ok = false;
    change(QStringLiteral("载入图片"), 0, [&] { ok = selectedObject()->loadPicture(name); });
    if (!ok) dialogs::error(QStringLiteral("无法读取图片文件 %1。").arg(name), this);
}

void DesignerWindow::acPreviewExecute() {
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    {
        PreviewWindow w(report_, this);
        w.exec();
    }
    // The preview can load another template or change the page.
    sel_ = Selection();
    select(selBefore);
    fillFieldTree();
    recordChange(QStringLiteral("预览中的修改"), before, selBefore);
}

void DesignerWindow::acPageSetupExecute() {
    PageSetupDialog d(report_.page(), this);
    if (d.exec() != QDialog::Accepted) return;
    const PageSetup s = d.setup();
    change(QStringLiteral("页面设置"), 0, [&] { report_.page() = s; });
}

bool DesignerWindow::save() {
    if (saveMode_ == DesignSave::Caller) return false;
    bool ok = false;
    if (report_.hasSource()) {
        ok = report_.saveToSource(this);
    } else {
        const QString name =
            dialogs::saveFileName(this, QStringLiteral("保存模板"),
                                  QStringLiteral("打印模板文件(*.rmf)|*.rmf"), {}, QStringLiteral("rmf"));
        if (name.isEmpty()) return false;
        ok = report_.saveToFile(name, this);
    }
    if (ok) undo_->setClean();
    return ok;
}

bool DesignerWindow::confirmClose() {
    if (!isModified() || saveMode_ == DesignSave::Caller) return true;
    switch (dialogs::warningYesNoCancel(QStringLiteral("模板已经修改，是否保存修改？"), this)) {
    case dialogs::Button::Yes:
        return save();
    case dialogs::Button::No:
        return true;
    default:
        return false;
    }
}

void DesignerWindow::reject() {
    if (confirmClose()) QDialog::reject();
}

// --- DesignCanvas ---------------------------------------------------------------

DesignCanvas::DesignCanvas(Report& report, DesignerWindow& owner)
    : QWidget(&owner), report_(report), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("模板页面"));
}

void DesignCanvas::relayout() {
    double h = kMarginPx;
    for (const auto& b : report_.bands())
        h += kCaptionPx + b->height * zoom_ + kGapPx;
    const double w = report_.page().contentRect().width() * zoom_ + 2 * kMarginPx;
    setFixedSize(int(std::ceil(w)), int(std::ceil(h + kMarginPx)));
}

QRectF DesignCanvas::bandCaption(int band) const {
    double y = kMarginPx;
    for (int i = 0; i < band; ++i)
        y += kCaptionPx + report_.bands()[size_t(i)]->height * zoom_ + kGapPx;
    return QRectF(kMarginPx, y, report_.page().contentRect().width() * zoom_, kCaptionPx);
}

QRectF DesignCanvas::bandArea(int band) const {
    const QRectF c = bandCaption(band);
    return QRectF(c.left(), c.bottom(), c.width(), report_.bands()[size_t(band)]->height * zoom_);
}

QRectF DesignCanvas::objectRect(int band, int object) const {
    const QRectF a = bandArea(band);
    const QRectF& r = report_.bands()[size_t(band)]->objects[size_t(object)]->rect;
    return QRectF(a.left() + r.left() * zoom_, a.top() + r.top() * zoom_, r.width() * zoom_,
                  r.height() * zoom_);
}

QRectF DesignCanvas::handle(const QRectF& r) const {
    return QRectF(r.right() - kHandlePx / 2, r.bottom() - kHandlePx / 2, kHandlePx, kHandlePx);
}

int DesignCanvas::bandAt(double y) const {
    for (int i = 0; i < int(report_.bands().size()); ++i) {
        const QRectF a = bandArea(i);
        if (y >= bandCaption(i).top() && y < a.bottom() + kGapPx) return i;
    }
    return -1;
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const Selection& sel = owner_.selection();
    Layout layout(report_);
    // Objects are drawn at the device's own resolution and scaled to the zoom, so
    // that point sizes of fonts match the millimetres of the page.
    const double devPxPerMm = logicalDpiY() / 25.4;
    const double scale = zoom_ / devPxPerMm;
    for (int b = 0; b < int(report_.bands().size()); ++b) {
        Band& band = *report_.bands()[size_t(b)];
        const QRectF cap = bandCaption(b), area = bandArea(b);
        p.fillRect(cap, sel.band == b && sel.object < 0 ? QColor(120, 160, 230) : QColor(200, 200, 200));
        p.setPen(Qt::black);
        QString caption = format::bandCaption(band.kind);
        if (!band.condition.isEmpty()) caption += QStringLiteral("：") + band.condition;
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        p.fillRect(area, Qt::white);
        p.save();
        p.setClipRect(area);
        for (int o = 0; o < int(band.objects.size()); ++o) {
            const QRectF r = objectRect(b, o);
            p.save();
            p.scale(scale, scale);
            layout.drawDesign(*band.objects[size_t(o)], QRectF(r.topLeft() / scale, r.size() / scale), p,
                              devPxPerMm);
            p.restore();
            if (band.objects[size_t(o)]->frame == 0 && band.objects[size_t(o)]->isTextual()) {
                p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
                p.drawRect(r);
            }
        }
        p.restore();
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());
    }
    if (sel.band >= 0 && sel.object >= 0 && sel.band < int(report_.bands().size()) &&
        sel.object < int(report_.bands()[size_t(sel.band)]->objects.size())) {
        const QRectF r = objectRect(sel.band, sel.object);
        p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        p.fillRect(handle(r), QColor(0, 90, 220));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* e) {
    setFocus();
    if (e->button() != Qt::LeftButton) return;
    const QPointF pos = e->position();
    drag_ = Drag::None;
    Selection s;
    const Selection cur = owner_.selection();
    if (Object* o = owner_.selectedObject(); o && handle(objectRect(cur.band, cur.object)).contains(pos)) {
        s = cur;
        drag_ = Drag::Resize;
    }
    for (int b = 0; drag_ == Drag::None && b < int(report_.bands().size()); ++b) {
        const auto& objects = report_.bands()[size_t(b)]->objects;
        for (int o = int(objects.size()) - 1; o >= 0; --o) {
            if (objectRect(b, o).adjusted(-3, -3, 3, 3).contains(pos)) {
                s = Selection{b, o};
                drag_ = Drag::Move;
                break;
            }
        }
    }
    for (int b = 0; drag_ == Drag::None && b < int(report_.bands().size()); ++b) {
        const QRectF a = bandArea(b);
        if (std::fabs(pos.y() - a.bottom()) <= 4 && pos.x() >= a.left() && pos.x() <= a.right()) {
            s = Selection{b, -1};
            drag_ = Drag::BandHeight;
        } else if (bandCaption(b).united(a).contains(pos)) {
            s = Selection{b, -1};
        }
    }
    owner_.select(s);
    before_ = format::write(report_);
    selBefore_ = owner_.selection();
    pressPos_ = pos;
    if (Object* o = owner_.selectedObject()) startRect_ = o->rect;
    if (Band* b = owner_.selectedBand()) startHeight_ = b->height;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (drag_ == Drag::None || !(e->buttons() & Qt::LeftButton)) return;
    const QPointF d = (e->position() - pressPos_) / zoom_;
    if (drag_ == Drag::Move) {
        if (Object* o = owner_.selectedObject())
            o->rect.moveTopLeft(QPointF(snap(startRect_.left() + d.x()), snap(startRect_.top() + d.y())));
    } else if (drag_ == Drag::Resize) {
        if (Object* o = owner_.selectedObject())
            o->rect.setSize(QSizeF(std::max(0.0, snap(startRect_.width() + d.x())),
                                   std::max(0.0, snap(startRect_.height() + d.y()))));
    } else if (drag_ == Drag::BandHeight) {
        if (Band* b = owner_.selectedBand()) b->height = std::max(0.0, snap(startHeight_ + d.y()));
        relayout();
    }
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (drag_ == Drag::None) return;
    if (drag_ == Drag::Move) {
        // Dropped over another band: the object moves into it, where it lies now.
        const Selection s = owner_.selection();
        const int target = bandAt(e->position().y());
        if (Object* o = owner_.selectedObject(); o && target >= 0 && target != s.band) {
            const double absTop = bandArea(s.band).top() + o->rect.top() * zoom_;
            Band& from = *report_.bands()[size_t(s.band)];
            Band& to = *report_.bands()[size_t(target)];
            std::unique_ptr<Object> moved = from.takeObject(o);
            moved->rect.moveTop(std::max(0.0, snap((absTop - bandArea(target).top()) / zoom_)));
            to.objects.push_back(std::move(moved));
            owner_.select(Selection{target, int(to.objects.size()) - 1});
        }
    }
    drag_ = Drag::None;
    owner_.recordChange(QStringLiteral("移动或改变大小"), before_, selBefore_);
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
    drag_ = Drag::None;
    if (Object* o = owner_.selectedObject();
        o && o->kind != ObjectKind::Line && o->kind != ObjectKind::Rectangle)
        if (auto* text = owner_.findChild<QPlainTextEdit*>(QStringLiteral("edText"))) text->setFocus();
}

void DesignCanvas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        if (auto* a = owner_.findChild<QAction*>(QStringLiteral("acDelete"))) a->trigger();
        return;
    }
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -kSnapMm;
        break;
    case Qt::Key_Right:
        dx = kSnapMm;
        break;
    case Qt::Key_Up:
        dy = -kSnapMm;
        break;
    case Qt::Key_Down:
        dy = kSnapMm;
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    if (Object* o = owner_.selectedObject()) {
        owner_.change(resize ? QStringLiteral("改变大小") : QStringLiteral("移动"), resize ? PResize : PMove,
                      [&] {
                          if (resize)
                              o->rect.setSize(QSizeF(std::max(0.0, o->rect.width() + dx),
                                                     std::max(0.0, o->rect.height() + dy)));
                          else
                              o->rect.translate(dx, dy);
                      });
    } else if (Band* b = owner_.selectedBand(); b && dy != 0) {
        owner_.change(QStringLiteral("改变区域高度"), PBandHeight,
                      [&] { b->height = std::max(0.0, b->height + dy); });
    }
}

} // namespace report
