#include "ui/records/garage_screen.h"

#include "store/vehicle_repository.h"
#include "ui/common/record_text.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_card.h"
#include "ui/kit/record_links.h"


namespace peld {

GarageScreen::GarageScreen(const ShellServices &services, QWidget *parent)
    : RecordListScreen({tr("Garages"), tr("Add garage"),
                        tr("No garages recorded yet. Add the garages and workshops you use with the + button. You "
                           "can then pick them when adding a service record.")},
                       parent),
      services_(services),
      model_(new RecordListModel<Garage>(services.repository().watchGarages(this),
                                         [](const Garage &garage) { return garage.name; }, this))
{
    setObjectName(QStringLiteral("garageScreen"));
    showList(model_, [this](int row) { return makeCard(model_->at(row)); });
}

RecordCard *GarageScreen::makeCard(const Garage &garage)
{
    auto *card = new RecordCard(QStringLiteral("build_circle"), garage.name);
    const RecordCard::LineOptions copy{&services_.platform().clipboard(), std::nullopt, {}, {}, std::nullopt, {}};
    card->addLine(QStringLiteral("phone"), garage.phone, copy);
    card->addLine(QStringLiteral("mail"), garage.email,
                  {&services_.platform().clipboard(), garage.email ? mailLink(*garage.email) : std::nullopt,
                   services_.platform().openAddress(), tr("Write an email"), std::nullopt, {}});
    card->addLine(QStringLiteral("place"), garage.address);
    card->addLine(QStringLiteral("public"), garage.website,
                  {&services_.platform().clipboard(), garage.website ? webLink(*garage.website) : std::nullopt,
                   services_.platform().openAddress(), tr("Open the website"), std::nullopt, {}});
    card->addLine(QStringLiteral("notes"), garage.notes);
    return card;
}

void GarageScreen::addRecord() { openForm(new GarageEditScreen(services_, std::nullopt)); }

void GarageScreen::openRecord(int row) { openForm(new GarageEditScreen(services_, model_->at(row))); }

void GarageScreen::deleteRecord(int row)
{
    const Garage &garage = model_->at(row);
    removeRecord(garage.id, tr("Delete %1? Service records that used it keep the garage name.").arg(isolated(garage.name)),
                 tr("%1 deleted.").arg(isolated(garage.name)),
                 [repository = &services_.repository(), id = garage.id] { return repository->deleteGarage(id); });
}

} // namespace peld
