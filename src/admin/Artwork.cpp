/*
 * Paints the program picture on a pixmap of the requested size. It fills a diagonal blue gradient,
 * lays a row of translucent squares along the bottom third, then draws the bold white title with
 * the smaller subtitle below it when one is given.
 */
#include "admin/Artwork.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap programPicture(const QSize& size, const QString& title, const QString& subtitle) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x9c, 0xc3, 0xe6));
    p.fillRect(pm.rect(), g);
    // A light band of "boxes on the road" behind the title.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // The band is a third of the height, for example 53 for 160. Squares are 35 px wide and start
    // at -53, so the first one is cut by the left edge.
    const int band = size.height() / 3;
    for (int x = -band; x < size.width(); x += band)
        p.drawRect(QRect(x, size.height() - band, band * 2 / 3, band * 2 / 3));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("宋体"));
    // Title size is height/9 with a floor of 14, so 160 px gives 17. The subtitle uses height/16
    // with a floor of 12.
    f.setPixelSize(qMax(14, size.height() / 9));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, size.height() / 6, size.width(), size.height() / 4), Qt::AlignCenter, title);
    if (!subtitle.isEmpty()) {
        f.setPixelSize(qMax(12, size.height() / 16));
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRect(0, size.height() / 6 + size.height() / 4, size.width(), size.height() / 6),
                   Qt::AlignCenter, subtitle);
    }
    return pm;
}
