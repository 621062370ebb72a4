// The designer's property panel: a row per property of the selected band or
// object, each change applied as a step that can be undone.

#include "db/DataSet.h"
#include "report/DesignUndo.h"
#include "report/Layout.h"
#include "report/RichText.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUndoStack>
#include <cmath>

namespace report {

namespace {

QDoubleSpinBox* spin(QWidget* parent, const char* name, double lo, double hi, const QString& suffix,
                     int decimals = 1) {
    auto* s = new QDoubleSpinBox(parent);
    // Object names let other code find these widgets by name, for example the canvas looking up
    // edText.
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(decimals);
    s->setSuffix(suffix);
    // With keyboard tracking off, valueChanged is emitted when editing finishes rather than on
    // every keystroke, so typing a number yields one change instead of one per digit.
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
    // The items are compared first, because clearing and refilling resets the box and emits change
    // signals even when the list is the same.
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    if (current != items) {
        box->clear();
        box->addItems(items);
    }
    // The text is set only when it differs, so unchanged text causes no extra currentTextChanged.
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

// The order is required: layout and wiring use the member pointers that createPropertyControls
// fills.
void DesignerWindow::buildProperties(QWidget* panel) {
    createPropertyControls(panel);
    layoutProperties(panel);
    wirePropertyControls();
}

void DesignerWindow::createPropertyControls(QWidget* panel) {
    lbKind_ = new QLabel(panel);
    lbKind_->setObjectName(QStringLiteral("lbKind"));
    edName_ = new QLineEdit(panel);
    edName_->setObjectName(QStringLiteral("edName"));
    edText_ = new QPlainTextEdit(panel);
    edText_->setObjectName(QStringLiteral("edText"));
    edText_->setMaximumHeight(90);
    // Positions may go negative, down to -2000 mm, while widths, heights and band heights start at
    // 0; font size runs from 1 to 500 points.
    spLeft_ = spin(panel, "spLeft", -2000, 2000, QStringLiteral(" 毫米"));
    spTop_ = spin(panel, "spTop", -2000, 2000, QStringLiteral(" 毫米"));
    spWidth_ = spin(panel, "spWidth", 0, 2000, QStringLiteral(" 毫米"));
    spHeight_ = spin(panel, "spHeight", 0, 2000, QStringLiteral(" 毫米"));
    spBandHeight_ = spin(panel, "spBandHeight", 0, 2000, QStringLiteral(" 毫米"));
    edCondition_ = new QLineEdit(panel);
    edCondition_->setObjectName(QStringLiteral("edCondition"));
    edCondition_->setPlaceholderText(QStringLiteral("例如 [数据集.字段]"));
    // The font box is editable, so any family can be typed, not only the listed ones.
    cbFont_ =
        combo(panel, "cbFont",
              {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
               QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")},
              true);
    spFontSize_ = spin(panel, "spFontSize", 1, 500, QStringLiteral(" 磅"));
    chkBold_ = check(panel, "chkBold", QStringLiteral("粗体"));
    chkItalic_ = check(panel, "chkItalic", QStringLiteral("斜体"));
    chkUnderline_ = check(panel, "chkUnderline", QStringLiteral("下划线"));
    // The empty first entry stands for no display format.
    cbFormat_ =
        combo(panel, "cbFormat",
              {QString(), QStringLiteral("0.00"), QStringLiteral("0.0000"), QStringLiteral("#,##0.00"),
               QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年MM月dd日")},
              true);
    // The alignment, direction, barcode and chart-type boxes are read by index and cast straight
    // to their enums, so their item order must match the enum order.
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
    // The data-set and field boxes start empty; loadProperties and fillFieldBoxes fill them from
    // the report.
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
}

// One row a property; loadProperties shows the rows that fit the selection.
void DesignerWindow::layoutProperties(QWidget* panel) {
    // Every control gets its own row, so loadProperties can hide or show it with setRowVisible.
    form_ = new QFormLayout(panel);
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
    // These container names are how loadProperties finds the font-style and frame-side rows with
    // findChild.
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
}

void DesignerWindow::wirePropertyControls() {
    wireNameTextAndPlace();
    wireFontAndFrame();
    wireKindControls();
    wireChartAndCrosstab();
}

void DesignerWindow::wireNameTextAndPlace() {
    // textEdited fires only on user edits, not on setText, so loadProperties writing the name back
    // does not loop. The name is trimmed.
    connect(edName_, &QLineEdit::textEdited, this,
            [this](const QString& t) { applyObject(PName, [&](Object& o) { o.name = t.trimmed(); }); });
    // QPlainTextEdit's textChanged also fires on setPlainText, so the loading_ check in
    // applyObject is what stops the panel's own refresh from recording a change.
    connect(edText_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edText_->toPlainText();
        applyObject(PText, [&](Object& o) { o.text = t; });
    });
    // Applies a QRectF setter chosen by member-function pointer. For the two move setters, the
    // size taken beforehand is reapplied so the object keeps its width and height; setWidth and
    // setHeight keep the top-left corner.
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
    // Band rows go through applyBand, which acts only while a band, not an object, is selected.
    connect(spBandHeight_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyBand(PBandHeight, [&](Band& b) { b.height = v; }); });
    connect(edCondition_, &QLineEdit::textEdited, this,
            [this](const QString& t) { applyBand(PCondition, [&](Band& b) { b.condition = t; }); });
}

void DesignerWindow::wireFontAndFrame() {
    connect(cbFont_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        // An empty or blank family is ignored, so clearing the font box leaves the object's font
        // unchanged.
        if (!t.trimmed().isEmpty()) applyObject(PFont, [&](Object& o) { o.font.family = t.trimmed(); });
    });
    connect(spFontSize_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyObject(PFontSize, [&](Object& o) { o.font.size = v; }); });
    // Toggles pass property 0, which gives undo key 0 in applyObject.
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
}

void DesignerWindow::wireKindControls() {
    connect(cbDirection_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.direction = LineDirection(i); }); });
    connect(cbBarcode_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.barcode = BarcodeType(i); }); });
    connect(btnPicture_, &QPushButton::clicked, this, &DesignerWindow::loadPicture);
    connect(btnRichText_, &QPushButton::clicked, this, &DesignerWindow::editRichText);
}

void DesignerWindow::wireChartAndCrosstab() {
    connect(cbChartType_, &QComboBox::currentIndexChanged, this,
            [this](int i) { applyObject(0, [&](Object& o) { o.chart.type = ChartType(i); }); });
    // The data set and its fields are the chart's or the crosstab's, whichever is selected.
    connect(cbSource_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        applyObject(PSource, [&](Object& o) {
            (o.kind == ObjectKind::Chart ? o.chart.dataSet : o.crosstab.dataSet) = t.trimmed();
        });
        fillFieldBoxes();
    });
    // A null member pointer means the field does not apply to that kind: labels apply only to
    // charts, row and column fields only to crosstabs, and the value field to both.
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
        // Empty parts are skipped; text that does not parse, or is not finite, becomes 0. "12; x
        // ;7" gives 12, 0, 7, and "12;;7" gives 12, 7.
        for (const QString& part : t.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = part.trimmed().toDouble(&ok);
            values.push_back(ok && std::isfinite(v) ? v : 0);
        }
        applyObject(PChartValues, [&](Object& o) { o.chart.values = values; });
    });
    connect(edChartLabels_, &QLineEdit::textEdited, this, [this](const QString& t) {
        QStringList labels;
        // Unlike values, empty parts are kept as empty labels: "a;;c" gives "a", "", "c". Blank
        // text as a whole gives no labels rather than one empty label.
        for (const QString& part : t.split(QLatin1Char(';')))
            labels << part.trimmed();
        if (t.trimmed().isEmpty()) labels.clear();
        applyObject(PChartLabels, [&](Object& o) { o.chart.labels = labels; });
    });
    connect(chkTotals_, &QCheckBox::toggled, this,
            [this](bool on) { applyObject(0, [&](Object& o) { o.crosstab.totals = on; }); });
}

void DesignerWindow::fillFieldBoxes() {
    // Refilling the boxes emits currentTextChanged, so loading_ is set to keep those signals from
    // writing into the object. The previous value is restored rather than cleared, because
    // loadProperties calls this while already loading.
    const bool wasLoading = loading_;
    loading_ = true;
    const Object* o = selectedObject();
    const QString source = cbSource_->currentText().trimmed();
    // The data set comes from the box's current text, not from the object, so it reflects what was
    // just typed or chosen.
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
    // Every field of every data set is offered as a "[set.field]" reference.
    for (const QString& name : report_.dataSetNames())
        for (const QString& f : report_.dataSet(name)->fieldNames())
            references << QStringLiteral("[%1.%2]").arg(name, f);
    RichTextDialog d(o->text, Layout::font(o->font), references, this);
    if (d.exec() != QDialog::Accepted) return;
    const QString html = d.html();
    // The accepted HTML replaces the object's text as one change with property 0.
    change(QStringLiteral("编辑格式文本"), 0, [&] { selectedObject()->text = html; });
}

void DesignerWindow::applyObject(int property, const std::function<void(Object&)>& f) {
    // loading_ blocks the signals that loadProperties itself triggers from being recorded as
    // edits.
    if (loading_ || !selectedObject()) return;
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    f(*selectedObject());
    const QByteArray after = format::write(report_);
    // The serialized report is compared before and after, so an edit that changes nothing pushes
    // no undo step.
    if (after == before) return;
    // Typing into one property of one object becomes one step.
    const int key =
        property && !ownStep_ ? (property << 20) | ((sel_.band & 0xFF) << 12) | (sel_.object & 0xFFF) : 0;
    // ownStep_ forces key 0 for this one push only and is then cleared.
    ownStep_ = false;
    undo_->push(new SnapshotCommand(this, QStringLiteral("修改属性"), before, after, selBefore, sel_, key));
    refresh();
}

void DesignerWindow::applyBand(int property, const std::function<void(Band&)>& f) {
    // Acts only when a band is selected with no object in it, so object edits never reach a band.
    if (loading_ || !selectedBand() || selectedObject()) return;
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    f(*selectedBand());
    const QByteArray after = format::write(report_);
    if (after == before) return;
    // The object bits are always all ones here, matching object index -1, so a band key is never 0
    // and ownStep_ is not consulted.
    const int key = (property << 20) | ((sel_.band & 0xFF) << 12) | 0xFFF;
    undo_->push(new SnapshotCommand(this, QStringLiteral("修改区域"), before, after, selBefore, sel_, key));
    refresh();
}

void DesignerWindow::loadProperties() {
    // Visibility is settled first, then values are filled in; loading_ keeps every setter below
    // from being recorded as an edit.
    loading_ = true;
    Object* o = selectedObject();
    Band* b = selectedBand();
    const bool band = b && !o;
    auto show = [this](QWidget* w, bool on) { form_->setRowVisible(w, on); };
    const bool text = o && o->hasFont();
    // The content text row is for every kind except line, rectangle and rich text; rich text has
    // its own editor dialog.
    const bool hasSource = o && o->kind != ObjectKind::Line && o->kind != ObjectKind::Rectangle &&
                           o->kind != ObjectKind::RichText;
    show(edName_, o);
    show(edText_, hasSource);
    show(spBandHeight_, band);
    // The group condition applies only to group header and footer bands.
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
        // The data-set box is filled before fillFieldBoxes, because that function reads the box's
        // current text.
        setItems(cbSource_, QStringList{QString()} + report_.dataSetNames(), source);
        fillFieldBoxes();
    }
    if (chart) {
        cbChartType_->setCurrentIndex(int(o->chart.type));
        QStringList values;
        for (double v : o->chart.values)
            values << QString::number(v);
        // A focused field is not rewritten, so the numbers being typed are not reformatted under
        // the cursor; "1.50" would come back as "1.5".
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
        // Text is compared before setText, so a field being typed in keeps its cursor position.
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

void DesignerWindow::loadPicture() {
    if (!selectedObject()) return;
    const QString name =
        dialogs::openFileName(this, QStringLiteral("载入图片"),
                              QStringLiteral("图片文件(*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp"));
    // An empty name means the dialog was cancelled, and nothing changes.
    if (name.isEmpty()) return;
    bool ok = false;
    // ok is set inside the change, and an error naming the file is shown when the picture cannot
    // be read.
    change(QStringLiteral("载入图片"), 0, [&] { ok = selectedObject()->loadPicture(name); });
    if (!ok) dialogs::error(QStringLiteral("无法读取图片文件 %1。").arg(name), this);
}

} // namespace report
