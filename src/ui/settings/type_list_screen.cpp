#include "ui/settings/type_list_screen.h"

#include "ui/common/record_text.h"
#include "core/errors.h"
#include "core/bound_task.h"
#include "core/task_future.h"
#include "records/location_type_service.h"
#include "records/vehicle_type_service.h"
#include "store/first_delivery.h"
#include "store/vehicle_repository.h"
#include "ui/common/app_bar.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/centred_column.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/icons.h"
#include "ui/common/list_row.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/settings/reference_row.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

template <typename R, typename Field>
TypeListScreen::CountUsers countingUsers(VehicleRepository &repository, ListWatch<R> *(VehicleRepository::*watch)(QObject *),
                                         Field field)
{
    return [&repository, watch, field](QObject *owner, const QString &name) {
        return firstDelivery((repository.*watch)(owner)).then([field, name](const std::vector<R> &records) {
            return int(std::count_if(records.begin(), records.end(),
                                     [&](const R &record) { return record.*field == name; }));
        });
    };
}

} // namespace

TypeListScreen::TypeListScreen(TypeListService &list, Texts texts, CountUsers countUsers, QWidget *parent)
    : QWidget(parent), list_(list), texts_(std::move(texts)), countUsers_(std::move(countUsers)),
      appBar_(new AppBar(texts_.title)), field_(new QLineEdit), message_(new ErrorLine(field_)),
      add_(new QPushButton(materialIcon(QStringLiteral("add"), Theme::current().onPrimary), tr("Add"))),
      rowsBox_(new QWidget), rowsLayout_(new QVBoxLayout(rowsBox_))
{
    setObjectName(QStringLiteral("typeListScreen"));
    field_->setObjectName(QStringLiteral("newName"));
    field_->setAccessibleName(texts_.fieldLabel);
    capitaliseAsTyped(field_, Capitals::words);
    message_->setObjectName(QStringLiteral("nameMessage"));
    add_->setObjectName(QStringLiteral("add"));
    setVariant(add_, "filled");
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &TypeListScreen::addName);
    connect(field_, &QLineEdit::returnPressed, this, &TypeListScreen::addName);

    auto *fieldColumn = new QVBoxLayout;
    noMargins(fieldColumn);
    fieldColumn->setSpacing(Spacing::gap::compact);
    QLabel *label = paragraph(texts_.fieldLabel, "title");
    label->setBuddy(field_);
    fieldColumn->addWidget(label);
    auto *entry = new QHBoxLayout;
    noMargins(entry);
    entry->setSpacing(Spacing::gap::items);
    entry->addWidget(field_, 1);
    entry->addWidget(add_);
    field_->setMinimumHeight(add_->sizeHint().height());
    fieldColumn->addLayout(entry);
    fieldColumn->addWidget(message_);

    packTight(rowsLayout_);

    const CentredColumn body = makeCentredColumn(600, Spacing::padding::widePage);
    body.column->setSpacing(Spacing::gap::section);
    body.column->addLayout(fieldColumn);
    body.column->addWidget(rowsBox_);
    body.column->addStretch();

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(body.scrollArea, 1);

    connect(&list_, &TypeListService::changed, this, &TypeListScreen::redraw);
    redraw();
    setFocusProxy(field_);
}

QList<ReferenceRow *> TypeListScreen::rows() const
{
    return rowsBox_->findChildren<ReferenceRow *>(QString(), Qt::FindDirectChildrenOnly);
}

void TypeListScreen::redraw()
{
    for (QWidget *old : rowsBox_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    const auto addRow = [this](ReferenceRow *row) {
        if (rowsLayout_->count() > 0)
            rowsLayout_->addWidget(makeDivider());
        rowsLayout_->addWidget(row);
    };
    for (const QString &name : list_.builtIns())
        addRow(new ReferenceRow(QStringLiteral("lock"), name, tr("Built in"), false));
    for (const QString &name : list_.custom()) {
        auto *row = new ReferenceRow(QStringLiteral("label"), name, QString(), true);
        connect(row, &ReferenceRow::removeClicked, this, [this, name] { removeName(name); });
        addRow(row);
    }
}

void TypeListScreen::addName()
{
    const std::optional<QString> message = list_.add(field_->text());
    showFieldMessage(message_, message);
    if (!message)
        field_->clear();
}

QString TypeListScreen::inUseText(const QString &name, int count, const QString &word)
{
    return QStringLiteral("\"%1\" is used by %2%3%4. Change those first.")
        .arg(name, QString::number(count), word, count == 1 ? QString() : QStringLiteral("s"));
}

void TypeListScreen::removeName(QString name)
{
    bindResult(
        this, countUsers_(this, name),
        [this, name](int count) {
            if (count != 0) {
                showNotice(this, inUseText(name, count, texts_.usedWord), NoticeKind::failure);
                return;
            }
            bindResult(this, confirmDialog(this, tr("Remove the type \"%1\"?").arg(isolated(name))), [this, name](bool confirmed) {
                if (!confirmed)
                    return;
                if (const std::optional<QString> failure = list_.remove(name))
                    showNotice(this, *failure, NoticeKind::failure);
            });
        },
        [this](const std::exception &e) {
            showNotice(this, tr("Could not check the records: %1").arg(errorText(e)), NoticeKind::failure);
        });
}

VehicleTypesScreen::VehicleTypesScreen(VehicleTypeService &types, VehicleRepository &repository, QWidget *parent)
    : TypeListScreen(types, Texts{tr("Vehicle types"), tr("New vehicle type"), tr(" vehicle")},
                     countingUsers(repository, &VehicleRepository::watchVehicles, &Vehicle::vehicleType), parent)
{
    setObjectName(QStringLiteral("vehicleTypesScreen"));
}

LocationTypesScreen::LocationTypesScreen(LocationTypeService &types, VehicleRepository &repository, QWidget *parent)
    : TypeListScreen(types, Texts{tr("Location types"), tr("New location type"), tr(" location")},
                     countingUsers(repository, &VehicleRepository::watchLocations, &StorageLocation::locationType),
                     parent)
{
    setObjectName(QStringLiteral("locationTypesScreen"));
}

} // namespace peld
