#include "ui/common/icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace peld {

QPixmap materialPixmap(const QString &name, const QColor &colour, int size, qreal devicePixelRatio)
{
    // Drawn once per look: a page of rows asks for the same few icons over and over.
    const QString key = QStringLiteral("materialIcon/%1/%2/%3/%4")
                            .arg(name, colour.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    if (QPixmap kept; QPixmapCache::find(key, &kept))
        return kept;
    initIconResources();
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Keep the shape, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon materialIcon(const QString &name, const QColor &colour, int size)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        const QPixmap pixmap = materialPixmap(name, colour, size, ratio);
        if (pixmap.isNull())
            return {};
        icon.addPixmap(pixmap, QIcon::Normal);
    }
    return icon;
}

QString currencyIconName(const QString &code)
{
    if (code == QLatin1String("GBP"))
        return QStringLiteral("currency_pound");
    if (code == QLatin1String("EUR"))
        return QStringLiteral("euro");
    if (code == QLatin1String("CHF"))
        return QStringLiteral("currency_franc");
    if (code == QLatin1String("USD") || code == QLatin1String("CAD") || code == QLatin1String("AUD")
        || code == QLatin1String("NZD"))
        return QStringLiteral("attach_money");
    return QStringLiteral("payments");
}

} // namespace peld
