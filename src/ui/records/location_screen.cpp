#include "ui/records/location_screen.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "frame/format/location_format.h"
#include "store/vehicle_repository.h"
#include "ui/records/location_edit_screen.h"
#include "ui/kit/navigator.h"
#include "ui/common/record_text.h"
#include "ui/common/notice_host.h"
#include "ui/kit/record_card.h"

#include <QCoroFuture>
#include <QPointer>

namespace peld {

LocationScreen::LocationScreen(const ShellServices &services, QWidget *parent)
    : RecordListScreen({tr("Locations"), tr("Add location"),
                        tr("No locations recorded yet. Add the places you park or store your vehicles with the + "
                           "button. You can then pick one when adding or editing a vehicle.")},
                       parent),
      services_(services),
      model_(new RecordListModel<StorageLocation>(services.repository().watchLocations(this),
                                                  [](const StorageLocation &location) { return location.name; },
                                                  this))
{
    setObjectName(QStringLiteral("locationScreen"));
    showList(model_, [this](int row) { return makeCard(model_->at(row)); });
}

RecordCard *LocationScreen::makeCard(const StorageLocation &location)
{
    auto *card = new RecordCard(QStringLiteral("local_parking"), location.name);
    card->addLine(QStringLiteral("category"), location.locationType);
    card->addLine(QStringLiteral("place"), locationWhereLine(location));
    card->addLine(QStringLiteral("notes"), location.notes);
    // Heard as a summary of what it shows: its name, what kind of place, where.
    QStringList summary{isolated(location.name)};
    if (!location.locationType.trimmed().isEmpty())
        summary << isolated(location.locationType);
    if (const std::optional<QString> where = locationWhereLine(location))
        summary << isolated(*where);
    card->setAccessibleName(summary.join(QStringLiteral(", ")));
    return card;
}

void LocationScreen::addRecord() { openForm(new LocationEditScreen(services_, std::nullopt)); }

void LocationScreen::openRecord(int row) { openForm(new LocationEditScreen(services_, model_->at(row))); }

void LocationScreen::deleteRecord(int row) { confirmAndDelete(model_->at(row)); }

QString LocationScreen::deleteQuestion(const QString &name, int vehicles)
{
    QString text = tr("Delete %1?").arg(isolated(name));
    if (vehicles == 1)
        text += tr(" 1 vehicle is kept there and will be left with no location.");
    else if (vehicles > 1)
        text += tr(" %1 vehicles are kept there and will be left with no location.").arg(vehicles);
    return text;
}

QCoro::Task<void> LocationScreen::confirmAndDelete(StorageLocation location)
{
    const LifeGuard alive = guardedBy(this);
    std::vector<Vehicle> vehicles;
    try {
        vehicles = co_await firstDelivery(services_.repository().watchVehicles(this));
    } catch (const std::exception &e) {
        if (alive)
            showNotice(this, tr("Could not delete: %1").arg(errorText(e)), NoticeKind::failure);
        co_return;
    }
    if (!alive || !isVisible())
        co_return;
    const auto kept = std::count_if(vehicles.begin(), vehicles.end(),
                                    [&location](const Vehicle &vehicle) { return vehicle.locationId == location.id; });
    co_await removeRecord(location.id, deleteQuestion(location.name, int(kept)),
                          tr("%1 deleted.").arg(isolated(location.name)),
                          [repository = &services_.repository(), id = location.id] {
                              return repository->deleteLocation(id);
                          });
}

} // namespace peld
