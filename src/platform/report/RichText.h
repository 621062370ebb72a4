#pragma once

#include <QDialog>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QTextEdit;

namespace report {

// Rich text objects hold HTML. It is laid out at 96 pixels an inch whatever the
// device, so that a text breaks its lines alike on screen, paper and in files.

// The height in mm that the HTML needs at a width in mm.
double richTextHeight(const QString& html, const QFont& font, double widthMm);
// Draws the HTML into the rectangle (device pixels), clipped to it.
void drawRichText(QPainter& painter, const QRectF& rect, const QString& html, const QFont& font,
                  double pxPerMm);
QString richTextPlain(const QString& html);

// The designer's editor of a rich text: bold, italic, underline, size, colour,
// alignment, and field references inserted from a list.
class RichTextDialog : public QDialog {
    Q_OBJECT
public:
    // references: "[dataset.field]" texts offered for insertion.
    RichTextDialog(const QString& html, const QFont& font, const QStringList& references,
                   QWidget* parent = nullptr);
    QString html() const;
    QTextEdit* editor() const { return edit_; }

private:
    QTextEdit* edit_;
};

} // namespace report
