/*
 * Lays out, draws and edits the HTML of rich text objects. richTextHeight and drawRichText both go
 * through setUp, which lays the HTML out on a shared 96-dpi image, so the height measured for the
 * layout is the height drawn on any device; drawing only scales that same layout to the device's
 * pixels per mm. richTextPlain drops the markup. RichTextDialog edits the HTML in a QTextEdit
 * whose toolbar actions merge character formats at the cursor.
 */
#include "report/RichText.h"

#include "report/Layout.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

constexpr double kLayoutPxPerMm = 96.0 / 25.4;

// Fonts are resolved against this device, at 96 pixels an inch.
QPaintDevice* layoutDevice() {
    // Built once, on first use; 96 / 0.0254 is about 3779.5 dots per metre, rounded to 3780.
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(std::lround(96 / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(96 / 0.0254)));
        return i;
    }();
    return &device;
}

void setUp(QTextDocument& doc, const QString& html, const QFont& font, double widthMm) {
    // The paint device is set before the HTML and width, so fonts are measured at 96 dpi rather
    // than the screen's resolution.
    doc.documentLayout()->setPaintDevice(layoutDevice());
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    // The width is clamped to at least 1 pixel, so an object narrower than its padding still lays
    // out instead of getting a zero or negative width.
    doc.setTextWidth(std::max(1.0, widthMm * kLayoutPxPerMm));
}

} // namespace

double richTextHeight(const QString& html, const QFont& font, double widthMm) {
    QTextDocument doc;
    // Padding is taken off both sides before layout and added back to the height. A layout 100
    // pixels high is 100 / 3.78 ≈ 26.5 mm plus the two paddings.
    setUp(doc, html, font, widthMm - 2 * kTextPaddingMm);
    return doc.size().height() / kLayoutPxPerMm + 2 * kTextPaddingMm;
}

void drawRichText(QPainter& painter, const QRectF& rect, const QString& html, const QFont& font,
                  double pxPerMm) {
    // The padding in device pixels.
    const double pad = kTextPaddingMm * pxPerMm;
    const double widthMm = rect.width() / pxPerMm - 2 * kTextPaddingMm;
    QTextDocument doc;
    setUp(doc, html, font, widthMm);
    painter.save();
    // The clip reaches one device pixel beyond the rectangle on every side.
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
    painter.translate(rect.left() + pad, rect.top() + pad);
    // The 96-dpi layout is scaled to the device. At 600 dpi pxPerMm is about 23.6, so the scale is
    // about 6.25 and the line breaks stay the same.
    const double scale = pxPerMm / kLayoutPxPerMm;
    painter.scale(scale, scale);
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip is in layout pixels, so the inner height is divided by the scale. Text beyond the
    // rectangle is not drawn.
    context.clip = QRectF(0, 0, widthMm * kLayoutPxPerMm, (rect.height() - 2 * pad) / scale);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

// No font or width is needed, because only the characters are kept.
QString richTextPlain(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

RichTextDialog::RichTextDialog(const QString& html, const QFont& font, const QStringList& references,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgRichText"));
    setWindowTitle(QStringLiteral("格式文本"));
    resize(640, 420);
    edit_ = new QTextEdit(this);
    edit_->setObjectName(QStringLiteral("edRichText"));
    edit_->setAccessibleName(QStringLiteral("格式文本"));
    edit_->document()->setDefaultFont(font);
    edit_->setHtml(html);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action also goes on the dialog, so its shortcut works while the editor has focus.
    auto add = [&](const char* name, const QString& caption, const QKeySequence& key, auto apply) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, apply);
        bar->addAction(a);
        addAction(a);
        return a;
    };
    // Applies to the selection, or without one to the cursor's format.
    auto merge = [this](const QTextCharFormat& f) { edit_->mergeCurrentCharFormat(f); };
    add("acBold", QStringLiteral("粗体"), QKeySequence::Bold, [this, merge] {
        QTextCharFormat f;
        // Toggles by the weight at the cursor: anything bold or heavier becomes normal.
        f.setFontWeight(edit_->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
        merge(f);
    });
    add("acItalic", QStringLiteral("斜体"), QKeySequence::Italic, [this, merge] {
        QTextCharFormat f;
        f.setFontItalic(!edit_->fontItalic());
        merge(f);
    });
    add("acUnderline", QStringLiteral("下划线"), QKeySequence::Underline, [this, merge] {
        QTextCharFormat f;
        f.setFontUnderline(!edit_->fontUnderline());
        merge(f);
    });
    add("acColor", QStringLiteral("颜色..."), {}, [this, merge] {
        const QColor c = QColorDialog::getColor(edit_->textColor(), this, QStringLiteral("文字颜色"));
        // An invalid colour means the colour dialog was cancelled.
        if (!c.isValid()) return;
        QTextCharFormat f;
        f.setForeground(c);
        merge(f);
    });
    bar->addSeparator();
    add("acAlignLeft", QStringLiteral("左对齐"), {}, [this] { edit_->setAlignment(Qt::AlignLeft); });
    add("acAlignCenter", QStringLiteral("居中"), {}, [this] { edit_->setAlignment(Qt::AlignHCenter); });
    add("acAlignRight", QStringLiteral("右对齐"), {}, [this] { edit_->setAlignment(Qt::AlignRight); });
    bar->addSeparator();
    auto* size = new QDoubleSpinBox(this);
    size->setObjectName(QStringLiteral("spRichSize"));
    size->setAccessibleName(QStringLiteral("字号"));
    size->setRange(1, 200);
    size->setDecimals(1);
    size->setSuffix(QStringLiteral(" 磅"));
    // A font given only in pixels has no point size, so 10.5 is used.
    size->setValue(font.pointSizeF() > 0 ? font.pointSizeF() : 10.5);
    // The size is applied after Enter or loss of focus, not at each keystroke.
    size->setKeyboardTracking(false);
    connect(size, &QDoubleSpinBox::valueChanged, this, [merge](double v) {
        QTextCharFormat f;
        f.setFontPointSize(v);
        merge(f);
    });
    bar->addWidget(size);
    if (!references.isEmpty()) {
        bar->addSeparator();
        auto* fields = new QComboBox(this);
        fields->setObjectName(QStringLiteral("cbRichField"));
        fields->setAccessibleName(QStringLiteral("插入字段"));
        fields->addItem(QStringLiteral("插入字段..."));
        fields->addItems(references);
        // Item 0 is the prompt. Resetting to it lets the same field be inserted again.
        connect(fields, &QComboBox::activated, this, [this, fields](int i) {
            if (i > 0) edit_->insertPlainText(fields->itemText(i));
            fields->setCurrentIndex(0);
            edit_->setFocus();
        });
        bar->addWidget(fields);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(edit_, 1);
    layout->addWidget(buttons);
}

QString RichTextDialog::html() const {
    // An editor with no text gives an empty string rather than the HTML skeleton QTextEdit always
    // produces.
    return edit_->toPlainText().isEmpty() ? QString() : edit_->toHtml();
}

} // namespace report
