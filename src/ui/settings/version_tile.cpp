#include "ui/settings/version_tile.h"

#include "core/app_version.h"
#include "core/clock.h"
#include "ui/settings/dedication_dialog.h"

namespace peld {

VersionTile::VersionTile(const Clock &clock, QWidget *parent)
    : ListRow(QStringLiteral("info"), QStringLiteral("PELD"),
              tr("Version %1 - data is stored locally on this device").arg(appVersion()), Mark::none, parent),
      clock_(clock)
{
    setObjectName(QStringLiteral("versionTile"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (counter_.tap(clock_))
            showEasterEgg(this);
    });
}

} // namespace peld
