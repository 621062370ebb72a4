/*
 * Saves a report template as indented JSON and reads it back, checking every value on the way in.
 * write() emits a format tag, the version, the page setup and the bands with their objects, and
 * leaves out most values that are at their default. read() checks the size, the JSON syntax, the
 * format tag and the version before clearing the report. It then fills the report through a Reader
 * whose checks stop at the first bad value. On any failure the report is cleared again and that
 * first reason is returned, so a caller never keeps a half-read template.
 */
#include "report/Report.h"

#include "image/Jpeg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace report::format {

namespace {

const QString kFormatName = QStringLiteral("delivery-report-template");

// Limits far beyond any real template; they keep damaged or hostile data from
// asking for absurd pages, endless loops or huge allocations.
constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;
constexpr int kMaxObjects = 5000;
constexpr int kMaxText = 100000;
constexpr int kMaxChartValues = 1000;

// One entry of a two-way table between a JSON word and an enum value. Each enum keeps its own
// table, so the same word ("line") can mean different values for objects and for charts.
struct Name {
    const char* text;
    int value;
};

const Name kBandNames[] = {
    {"reportTitle", int(BandKind::ReportTitle)},     {"pageHeader", int(BandKind::PageHeader)},
    {"columnHeader", int(BandKind::ColumnHeader)},   {"groupHeader", int(BandKind::GroupHeader)},
    {"masterData", int(BandKind::MasterData)},       {"groupFooter", int(BandKind::GroupFooter)},
    {"reportSummary", int(BandKind::ReportSummary)}, {"pageFooter", int(BandKind::PageFooter)}};
const Name kObjectNames[] = {
    {"memo", int(ObjectKind::Memo)},         {"picture", int(ObjectKind::Picture)},
    {"line", int(ObjectKind::Line)},         {"rectangle", int(ObjectKind::Rectangle)},
    {"money", int(ObjectKind::Money)},       {"barcode", int(ObjectKind::Barcode)},
    {"checkBox", int(ObjectKind::CheckBox)}, {"chart", int(ObjectKind::Chart)},
    {"crosstab", int(ObjectKind::Crosstab)}, {"richText", int(ObjectKind::RichText)}};
const Name kChartNames[] = {
    {"bar", int(ChartType::Bar)}, {"line", int(ChartType::Line)}, {"pie", int(ChartType::Pie)}};
const Name kAlignNames[] = {
    {"left", int(HAlign::Left)}, {"center", int(HAlign::Center)}, {"right", int(HAlign::Right)}};
const Name kVAlignNames[] = {
    {"top", int(VAlign::Top)}, {"middle", int(VAlign::Middle)}, {"bottom", int(VAlign::Bottom)}};
const Name kDirectionNames[] = {{"horizontal", int(LineDirection::Horizontal)},
                                {"vertical", int(LineDirection::Vertical)},
                                {"diagonalDown", int(LineDirection::DiagonalDown)},
                                {"diagonalUp", int(LineDirection::DiagonalUp)}};
const Name kBarcodeNames[] = {{"code128", int(BarcodeType::Code128)}, {"qr", int(BarcodeType::QrCode)}};

// Gives an empty string for a value that has no entry.
template <size_t N> QString nameOf(const Name (&names)[N], int value) {
    for (const Name& n : names)
        if (n.value == value) return QLatin1String(n.text);
    return {};
}

// Gives -1 for unknown text, including the empty string that toString() returns for a JSON value
// that is not a string.
template <size_t N> int valueOf(const Name (&names)[N], const QString& text) {
    for (const Name& n : names)
        if (text == QLatin1String(n.text)) return n.value;
    return -1;
}

// Rounds lengths to thousandths of a millimetre so that the saved file shows no floating-point
// noise; for example, 12.34567 becomes 12.346.
double mm(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

QJsonArray rectJson(const QRectF& r) {
    return {mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height())};
}

QJsonObject objectJson(const Object& o) {
    QJsonObject j;
    j[QStringLiteral("kind")] = nameOf(kObjectNames, int(o.kind));
    if (!o.name.isEmpty()) j[QStringLiteral("name")] = o.name;
    j[QStringLiteral("rect")] = rectJson(o.rect);
    if (!o.text.isEmpty()) j[QStringLiteral("text")] = o.text;
    const FontSpec def;
    // Alignment, wrapping, stretching, angle and format are saved only for objects that have a
    // font. For the other kinds these members are not written, and reading leaves them as a new
    // Object sets them.
    if (o.hasFont()) {
        QJsonObject f;
        f[QStringLiteral("family")] = o.font.family;
        f[QStringLiteral("size")] = o.font.size;
        if (o.font.bold) f[QStringLiteral("bold")] = true;
        if (o.font.italic) f[QStringLiteral("italic")] = true;
        if (o.font.underline) f[QStringLiteral("underline")] = true;
        j[QStringLiteral("font")] = f;
        j[QStringLiteral("align")] = nameOf(kAlignNames, int(o.align));
        j[QStringLiteral("valign")] = nameOf(kVAlignNames, int(o.valign));
        // wordWrap is written only when it is false and stretch only when it is true. When a key
        // is absent, the reader leaves the member as the Object was constructed.
        if (!o.wordWrap) j[QStringLiteral("wordWrap")] = false;
        if (o.stretch) j[QStringLiteral("stretch")] = true;
        if (o.angle != 0) j[QStringLiteral("angle")] = o.angle;
        if (!o.format.isEmpty()) j[QStringLiteral("format")] = o.format;
    }
    if (o.color != QColor(Qt::black)) j[QStringLiteral("color")] = o.color.name();
    // The frame sides are saved as letters in the fixed order l, t, r, b. For example, a frame
    // with left and bottom sides is saved as "lb".
    if (o.frame) {
        QString sides;
        if (o.frame & FrameLeft) sides += QLatin1Char('l');
        if (o.frame & FrameTop) sides += QLatin1Char('t');
        if (o.frame & FrameRight) sides += QLatin1Char('r');
        if (o.frame & FrameBottom) sides += QLatin1Char('b');
        j[QStringLiteral("frame")] = sides;
    }
    j[QStringLiteral("frameWidth")] = mm(o.frameWidth);
    if (o.kind == ObjectKind::Line)
        j[QStringLiteral("direction")] = nameOf(kDirectionNames, int(o.direction));
    if (o.kind == ObjectKind::Barcode) j[QStringLiteral("barcode")] = nameOf(kBarcodeNames, int(o.barcode));
    if (o.kind == ObjectKind::Chart) {
        QJsonObject c;
        c[QStringLiteral("type")] = nameOf(kChartNames, int(o.chart.type));
        if (!o.chart.dataSet.isEmpty()) c[QStringLiteral("dataSet")] = o.chart.dataSet;
        if (!o.chart.valueField.isEmpty()) c[QStringLiteral("value")] = o.chart.valueField;
        if (!o.chart.labelField.isEmpty()) c[QStringLiteral("label")] = o.chart.labelField;
        if (!o.chart.values.empty()) {
            QJsonArray values;
            for (double v : o.chart.values)
                values.append(v);
            c[QStringLiteral("values")] = values;
        }
        if (!o.chart.labels.isEmpty())
            c[QStringLiteral("labels")] = QJsonArray::fromStringList(o.chart.labels);
        j[QStringLiteral("chart")] = c;
    }
    if (o.kind == ObjectKind::Crosstab) {
        QJsonObject x;
        // A crosstab always saves its data set, row field and column field, even when they are
        // empty. The value field and totals are saved only when they differ from the default.
        x[QStringLiteral("dataSet")] = o.crosstab.dataSet;
        x[QStringLiteral("row")] = o.crosstab.rowField;
        x[QStringLiteral("column")] = o.crosstab.columnField;
        if (!o.crosstab.valueField.isEmpty()) x[QStringLiteral("value")] = o.crosstab.valueField;
        if (!o.crosstab.totals) x[QStringLiteral("totals")] = false;
        j[QStringLiteral("crosstab")] = x;
    }
    if (o.kind == ObjectKind::Picture) {
        if (!o.keepAspect) j[QStringLiteral("keepAspect")] = false;
        // Picture bytes are stored base64-encoded as they are, without being decoded or
        // re-encoded.
        if (!o.pictureData.isEmpty())
            j[QStringLiteral("picture")] = QString::fromLatin1(o.pictureData.toBase64());
    }
    return j;
}

// Reading: every value is checked for its type and range; the first bad one
// ends the read with its reason.
class Reader {
public:
    QString error;

    // Only the first reason is kept, so a later failure does not replace the cause that stopped
    // the read. Every path returns false so callers can write `return fail(...)`.
    bool fail(const QString& why) {
        if (error.isEmpty()) error = why;
        return false;
    }

    // A missing key leaves out unchanged and succeeds unless required is true. A present value
    // must be a finite JSON number within [lo, hi]. For example, a font size of 0 with the range 1
    // to 500 fails.
    bool number(const QJsonObject& j, const char* key, double lo, double hi, double& out,
                bool required = false) {
        const QJsonValue v = j.value(QLatin1String(key));
        if (v.isUndefined()) return required ? fail(QStringLiteral("模板数据不完整")) : true;
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < lo || v.toDouble() > hi)
            return fail(QStringLiteral("模板中的数值超出范围（%1）").arg(QLatin1String(key)));
        out = v.toDouble();
        return true;
    }

    bool text(const QJsonObject& j, const char* key, QString& out) {
        const QJsonValue v = j.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        if (!v.isString() || v.toString().size() > kMaxText) return fail(QStringLiteral("模板中的文字无效"));
        out = v.toString();
        return true;
    }

    bool flag(const QJsonObject& j, const char* key, bool& out) {
        const QJsonValue v = j.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        if (!v.isBool()) return fail(QStringLiteral("模板中的设置无效（%1）").arg(QLatin1String(key)));
        out = v.toBool();
        return true;
    }

    // A missing key keeps the current value. A present value must be one of the table's words;
    // anything else, a number included, fails.
    template <size_t N, typename E>
    bool choice(const QJsonObject& j, const char* key, const Name (&names)[N], E& out) {
        const QJsonValue v = j.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        const int value = valueOf(names, v.toString());
        if (value < 0) return fail(QStringLiteral("模板中的设置无效（%1）").arg(QLatin1String(key)));
        out = E(value);
        return true;
    }

    // The rect is required: a missing key gives an empty array, whose size is not 4. x and y may
    // range from -2000 to 2000 mm, while width and height must lie between 0 and 2000 mm.
    bool rect(const QJsonObject& j, QRectF& out) {
        const QJsonArray a = j.value(QStringLiteral("rect")).toArray();
        if (a.size() != 4) return fail(QStringLiteral("模板数据不完整"));
        double v[4];
        for (int i = 0; i < 4; ++i) {
            const double lo = i < 2 ? -2000 : 0;
            if (!a[i].isDouble() || !std::isfinite(a[i].toDouble()) || a[i].toDouble() < lo ||
                a[i].toDouble() > 2000)
                return fail(QStringLiteral("模板中的尺寸超出范围"));
            v[i] = a[i].toDouble();
        }
        out = QRectF(v[0], v[1], v[2], v[3]);
        return true;
    }

    bool chart(const QJsonObject& parent, ChartSpec& out) {
        const QJsonValue v = parent.value(QStringLiteral("chart"));
        if (v.isUndefined()) return true;
        if (!v.isObject()) return fail(QStringLiteral("模板中的图表设置无效"));
        const QJsonObject j = v.toObject();
        if (!choice(j, "type", kChartNames, out.type) || !text(j, "dataSet", out.dataSet) ||
            !text(j, "value", out.valueField) || !text(j, "label", out.labelField))
            return false;
        const QJsonValue values = j.value(QStringLiteral("values"));
        const QJsonValue labels = j.value(QStringLiteral("labels"));
        // A missing values or labels key reads as an empty array. Present ones must be arrays of
        // at most kMaxChartValues entries, each checked before it is appended.
        if ((!values.isUndefined() && !values.isArray()) || (!labels.isUndefined() && !labels.isArray()) ||
            values.toArray().size() > kMaxChartValues || labels.toArray().size() > kMaxChartValues)
            return fail(QStringLiteral("模板中的图表设置无效"));
        for (const QJsonValue& n : values.toArray()) {
            if (!n.isDouble() || !std::isfinite(n.toDouble()))
                return fail(QStringLiteral("模板中的图表设置无效"));
            out.values.push_back(n.toDouble());
        }
        for (const QJsonValue& t : labels.toArray()) {
            if (!t.isString() || t.toString().size() > kMaxText)
                return fail(QStringLiteral("模板中的图表设置无效"));
            out.labels << t.toString();
        }
        return true;
    }

    bool crosstab(const QJsonObject& parent, CrosstabSpec& out) {
        const QJsonValue v = parent.value(QStringLiteral("crosstab"));
        if (v.isUndefined()) return true;
        if (!v.isObject()) return fail(QStringLiteral("模板中的交叉表设置无效"));
        const QJsonObject j = v.toObject();
        return text(j, "dataSet", out.dataSet) && text(j, "row", out.rowField) &&
               text(j, "column", out.columnField) && text(j, "value", out.valueField) &&
               flag(j, "totals", out.totals);
    }

    bool object(const QJsonValue& value, Band& band) {
        if (!value.isObject()) return fail(QStringLiteral("模板数据不完整"));
        const QJsonObject j = value.toObject();
        // A missing or unknown kind fails before any object is built, so the object is created
        // with its kind already fixed.
        const int kind = valueOf(kObjectNames, j.value(QStringLiteral("kind")).toString());
        if (kind < 0) return fail(QStringLiteral("模板中有未知的对象类型"));
        auto o = std::make_unique<Object>(ObjectKind(kind));
        if (!text(j, "name", o->name) || !rect(j, o->rect) || !text(j, "text", o->text)) return false;
        const QJsonValue fv = j.value(QStringLiteral("font"));
        if (!fv.isUndefined()) {
            if (!fv.isObject()) return fail(QStringLiteral("模板中的字体无效"));
            const QJsonObject f = fv.toObject();
            if (!text(f, "family", o->font.family) || !number(f, "size", 1, 500, o->font.size) ||
                !flag(f, "bold", o->font.bold) || !flag(f, "italic", o->font.italic) ||
                !flag(f, "underline", o->font.underline))
                return false;
        }
        // Color, frame and picture are read as raw strings first and converted after all plain
        // values have passed their checks.
        QString color, frame, picture;
        if (!choice(j, "align", kAlignNames, o->align) || !choice(j, "valign", kVAlignNames, o->valign) ||
            !flag(j, "wordWrap", o->wordWrap) || !flag(j, "stretch", o->stretch) ||
            !number(j, "angle", -360, 360, o->angle) || !text(j, "format", o->format) ||
            !text(j, "color", color) || !text(j, "frame", frame) ||
            !number(j, "frameWidth", 0, 20, o->frameWidth) ||
            !choice(j, "direction", kDirectionNames, o->direction) ||
            !choice(j, "barcode", kBarcodeNames, o->barcode) || !flag(j, "keepAspect", o->keepAspect) ||
            !text(j, "picture", picture))
            return false;
        if (!chart(j, o->chart) || !crosstab(j, o->crosstab)) return false;
        if (!color.isEmpty()) {
            // Any colour string that QColor accepts is valid. An unparsable one fails, rather than
            // silently becoming black.
            o->color = QColor::fromString(color);
            if (!o->color.isValid()) return fail(QStringLiteral("模板中的颜色无效"));
        }
        // Each character must be one of l, t, r or b. Repeated letters do no harm because the
        // sides are ORed together. An empty string leaves the frame unchanged.
        for (QChar c : frame) {
            const int side = c == QLatin1Char('l')   ? FrameLeft
                             : c == QLatin1Char('t') ? FrameTop
                             : c == QLatin1Char('r') ? FrameRight
                             : c == QLatin1Char('b') ? FrameBottom
                                                     : 0;
            if (!side) return fail(QStringLiteral("模板中的边框设置无效"));
            o->frame |= side;
        }
        if (!picture.isEmpty()) {
            // Decoding stops on any character that is not base64, instead of skipping it.
            const auto decoded =
                QByteArray::fromBase64Encoding(picture.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) return fail(QStringLiteral("模板中的图片无效"));
            // An unreadable picture draws as nothing but keeps its bytes.
            o->setPictureData(*decoded);
        }
        // The object joins the band only after every check has passed.
        band.objects.push_back(std::move(o));
        return true;
    }

    bool band(const QJsonValue& value, Report& r, int& objectCount) {
        if (!value.isObject()) return fail(QStringLiteral("模板数据不完整"));
        const QJsonObject j = value.toObject();
        const int kind = valueOf(kBandNames, j.value(QStringLiteral("kind")).toString());
        if (kind < 0) return fail(QStringLiteral("模板中有未知的区域类型"));
        // Each band kind may appear at most once. A second band of a kind already added fails the
        // whole read.
        if (r.findBand(BandKind(kind))) return fail(QStringLiteral("模板中的区域重复"));
        double height = 0;
        if (!number(j, "height", 0, 2000, height, true)) return false;
        // The band is added to the report before its objects are checked. A later failure relies
        // on read() clearing the report.
        Band& b = r.addBand(BandKind(kind), height);
        if (!text(j, "condition", b.condition)) return false;
        const QJsonValue objects = j.value(QStringLiteral("objects"));
        if (objects.isUndefined()) return true;
        if (!objects.isArray()) return fail(QStringLiteral("模板数据不完整"));
        for (const QJsonValue& o : objects.toArray()) {
            // objectCount is shared across all bands, so kMaxObjects limits the whole template and
            // not each band.
            if (++objectCount > kMaxObjects) return fail(QStringLiteral("模板中的对象太多"));
            if (!object(o, b)) return false;
        }
        return true;
    }

    bool page(const QJsonObject& j, PageSetup& p) {
        if (!number(j, "width", 20, 2000, p.width, true) || !number(j, "height", 20, 2000, p.height, true))
            return false;
        // The margins must be an array of exactly four numbers, in the order left, top, right,
        // bottom, each between 0 and 500 mm.
        const QJsonArray m = j.value(QStringLiteral("margins")).toArray();
        if (m.size() != 4) return fail(QStringLiteral("模板数据不完整"));
        double v[4];
        for (int i = 0; i < 4; ++i) {
            if (!m[i].isDouble() || !std::isfinite(m[i].toDouble()) || m[i].toDouble() < 0 ||
                m[i].toDouble() > 500)
                return fail(QStringLiteral("模板中的页边距超出范围"));
            v[i] = m[i].toDouble();
        }
        p.left = v[0], p.top = v[1], p.right = v[2], p.bottom = v[3];
        // At least 10 mm must remain printable in each direction. For example, a width of 210 with
        // side margins of 100 and 100 leaves 10 and passes, while 101 and 100 leaves 9 and fails.
        if (p.width - p.left - p.right < 10 || p.height - p.top - p.bottom < 10)
            return fail(QStringLiteral("模板的页边距太大，纸上没有可打印的地方"));
        return true;
    }
};

} // namespace

QString bandKindName(BandKind k) {
    return nameOf(kBandNames, int(k));
}

// Gives the user-facing caption of a band kind. A value outside the enum gives an empty string.
QString bandCaption(BandKind k) {
    switch (k) {
    case BandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::ColumnHeader:
        return QStringLiteral("栏目标题");
    case BandKind::GroupHeader:
        return QStringLiteral("分组头");
    case BandKind::MasterData:
        return QStringLiteral("主数据");
    case BandKind::GroupFooter:
        return QStringLiteral("分组尾");
    case BandKind::ReportSummary:
        return QStringLiteral("报表合计");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}

// Gives the user-facing caption of an object kind. A value outside the enum gives an empty string.
QString objectCaption(ObjectKind k) {
    switch (k) {
    case ObjectKind::Memo:
        return QStringLiteral("文本");
    case ObjectKind::Picture:
        return QStringLiteral("图片");
    case ObjectKind::Line:
        return QStringLiteral("线条");
    case ObjectKind::Rectangle:
        return QStringLiteral("矩形");
    case ObjectKind::Money:
        return QStringLiteral("大写金额");
    case ObjectKind::Barcode:
        return QStringLiteral("条码");
    case ObjectKind::CheckBox:
        return QStringLiteral("复选框");
    case ObjectKind::Chart:
        return QStringLiteral("图表");
    case ObjectKind::Crosstab:
        return QStringLiteral("交叉表");
    case ObjectKind::RichText:
        return QStringLiteral("格式文本");
    }
    return {};
}

QByteArray write(const Report& r) {
    QJsonObject root;
    root[QStringLiteral("format")] = kFormatName;
    root[QStringLiteral("version")] = kVersion;
    const PageSetup& p = r.page();
    root[QStringLiteral("page")] = QJsonObject{
        {QStringLiteral("width"), mm(p.width)},
        {QStringLiteral("height"), mm(p.height)},
        {QStringLiteral("margins"), QJsonArray{mm(p.left), mm(p.top), mm(p.right), mm(p.bottom)}}};
    QJsonArray bands;
    // Bands and their objects are written in the report's own order. Every band gets an objects
    // array, even an empty one.
    for (const auto& b : r.bands()) {
        QJsonObject jb;
        jb[QStringLiteral("kind")] = bandKindName(b->kind);
        jb[QStringLiteral("height")] = mm(b->height);
        if (!b->condition.isEmpty()) jb[QStringLiteral("condition")] = b->condition;
        QJsonArray objects;
        for (const auto& o : b->objects)
            objects.append(objectJson(*o));
        jb[QStringLiteral("objects")] = objects;
        bands.append(jb);
    }
    root[QStringLiteral("bands")] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool read(Report& r, const QByteArray& data, QString* error) {
    Reader reader;
    // Every exit goes through finish. On failure it clears the report and copies the first
    // recorded reason to the caller, if the caller asked for one.
    const auto finish = [&](bool ok) {
        if (!ok) {
            r.clear();
            if (error) *error = reader.error;
        }
        return ok;
    };
    // The size limit is checked before any parsing, so an oversized input is never handed to the
    // JSON parser.
    if (data.size() > kMaxBytes) return finish(reader.fail(QStringLiteral("模板文件太大")));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // doc.object() gives an empty object for a document that is not an object. The format tag then
    // reads as an empty string, and the check below rejects it.
    const QJsonObject root = doc.object();
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() ||
        root.value(QStringLiteral("format")).toString() != kFormatName)
        return finish(reader.fail(QStringLiteral("这不是打印模板文件，或者文件已经损坏")));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Only the exact version kVersion is accepted. The message shows the value found in the file,
    // whatever its JSON type.
    if (!version.isDouble() || version.toDouble() != kVersion)
        return finish(reader.fail(QStringLiteral("模板格式的版本（%1）不受支持，本程序只能读取版本 %2 的模板")
                                      .arg(version.toVariant().toString())
                                      .arg(kVersion)));
    // The report is cleared only after the format and version checks pass, so a file that fails
    // those checks leaves the report unchanged until finish runs.
    r.clear();
    // A missing page key gives an empty object, and the required width check then fails with the
    // incomplete-data reason.
    if (!reader.page(root.value(QStringLiteral("page")).toObject(), r.page())) return finish(false);
    const QJsonValue bands = root.value(QStringLiteral("bands"));
    if (!bands.isArray()) return finish(reader.fail(QStringLiteral("模板数据不完整")));
    int objectCount = 0;
    for (const QJsonValue& b : bands.toArray())
        if (!reader.band(b, r, objectCount)) return finish(false);
    return finish(true);
}

} // namespace report::format
