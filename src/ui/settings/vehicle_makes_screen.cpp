#include "ui/settings/vehicle_makes_screen.h"

#include "ui/common/record_text.h"
#include "core/bound_task.h"
#include "records/vehicle_type_service.h"
#include "ui/common/app_bar.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/centred_column.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/icons.h"
#include "ui/common/list_row.h"
#include "ui/common/notice_host.h"
#include "ui/common/setting_dropdown.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/settings/reference_row.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace peld {

VehicleMakesScreen::VehicleMakesScreen(VehicleMakeService &makes, VehicleTypeService &types, QWidget *parent)
    : QWidget(parent), makes_(makes), types_(types), appBar_(new AppBar(tr("Vehicle manufacturers"))),
      makeField_(new QLineEdit), makeMessage_(new ErrorLine(makeField_)),
      typeChoice_(new SettingDropdown(QVariant(), {}, [this](const QVariant &value) {
          chooseType(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
      }, tr("Choose a type"))),
      typeMessage_(new ErrorLine(typeChoice_)),
      add_(new QPushButton(materialIcon(QStringLiteral("add"), Theme::current().onPrimary), tr("Add"))),
      rowsBox_(new QWidget), rowsLayout_(new QVBoxLayout(rowsBox_))
{
    setObjectName(QStringLiteral("vehicleMakesScreen"));
    makeField_->setObjectName(QStringLiteral("make"));
    makeField_->setAccessibleName(tr("Make"));
    capitaliseAsTyped(makeField_, Capitals::words);
    makeMessage_->setObjectName(QStringLiteral("makeMessage"));
    typeChoice_->setObjectName(QStringLiteral("type"));
    typeChoice_->comboBox()->setAccessibleName(tr("Type"));
    typeMessage_->setObjectName(QStringLiteral("typeMessage"));
    add_->setObjectName(QStringLiteral("add"));
    setVariant(add_, "filled");
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &VehicleMakesScreen::addMake);
    connect(makeField_, &QLineEdit::returnPressed, this, &VehicleMakesScreen::addMake);

    const CentredColumn body = makeCentredColumn(600, Spacing::padding::widePage);
    QVBoxLayout *column = body.column;
    column->setSpacing(Spacing::gap::compact);
    column->addWidget(paragraph(
        tr("PELD already lists the makes for each type. If one is missing, add it here. Both fields are required.")));
    column->addSpacing(Spacing::gap::items);
    QLabel *makeLabel = paragraph(tr("Make *"), "title");
    makeLabel->setBuddy(makeField_);
    column->addWidget(makeLabel);
    column->addWidget(makeField_);
    column->addWidget(makeMessage_);
    column->addSpacing(Spacing::gap::items);
    QLabel *typeLabel = paragraph(tr("Type *"), "title");
    typeLabel->setBuddy(typeChoice_->comboBox());
    column->addWidget(typeLabel);
    column->addWidget(typeChoice_);
    column->addWidget(typeMessage_);
    column->addSpacing(Spacing::gap::items);
    column->addWidget(add_, 0, Qt::AlignRight);
    column->addSpacing(Spacing::gap::section);
    column->addWidget(paragraph(tr("Your entries"), "heading"));
    column->addWidget(rowsBox_);
    column->addStretch();
    packTight(rowsLayout_);

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(body.scrollArea, 1);

    setTabOrder(makeField_, typeChoice_->comboBox());
    setTabOrder(typeChoice_->comboBox(), add_);
    connect(&makes_, &VehicleMakeService::changed, this, &VehicleMakesScreen::redraw);
    connect(&types_, &TypeListService::changed, this, &VehicleMakesScreen::refreshTypes);
    refreshTypes();
    redraw();
    setFocusProxy(makeField_);
}

QList<ReferenceRow *> VehicleMakesScreen::rows() const
{
    return rowsBox_->findChildren<ReferenceRow *>(QString(), Qt::FindDirectChildrenOnly);
}

void VehicleMakesScreen::refreshTypes()
{
    QList<SettingDropdown::Item> items;
    for (const QString &type : types_.builtIns() + types_.custom())
        items.append({type, type});
    typeChoice_->setItems(std::move(items));
    typeChoice_->setValue(chosenType_ ? QVariant(*chosenType_) : QVariant());
}

void VehicleMakesScreen::chooseType(const std::optional<QString> &type)
{
    chosenType_ = type;
    typeChoice_->setValue(type ? QVariant(*type) : QVariant());
    showFieldMessage(typeMessage_, std::nullopt);
}

void VehicleMakesScreen::redraw()
{
    for (QWidget *old : rowsBox_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    emptyRow_ = nullptr;
    QList<VehicleMakeEntry> live = makes_.custom();
    if (live.isEmpty()) {
        emptyRow_ = new ReferenceRow(QStringLiteral("info"), tr("You have not added any makes yet"), QString(), false);
        rowsLayout_->addWidget(emptyRow_);
        return;
    }
    std::sort(live.begin(), live.end(), [](const VehicleMakeEntry &a, const VehicleMakeEntry &b) {
        const QString aMake = a.make.toLower(), bMake = b.make.toLower();
        return aMake != bMake ? aMake < bMake : a.type.toLower() < b.type.toLower();
    });
    for (const VehicleMakeEntry &entry : live) {
        if (rowsLayout_->count() > 0)
            rowsLayout_->addWidget(makeDivider());
        auto *row = new ReferenceRow(QStringLiteral("label"), entry.make, entry.type, true);
        connect(row, &ReferenceRow::removeClicked, this, [this, entry] { removeMake(entry); });
        rowsLayout_->addWidget(row);
    }
}

void VehicleMakesScreen::addMake()
{
    const QString required = tr("Required");
    const bool makeMissing = makeField_->text().trimmed().isEmpty();
    showFieldMessage(makeMessage_, makeMissing ? std::optional<QString>(required) : std::nullopt);
    showFieldMessage(typeMessage_, chosenType_ ? std::nullopt : std::optional<QString>(required));
    if (makeMissing || !chosenType_)
        return;
    const std::optional<QString> message = makes_.add(makeField_->text(), chosenType_);
    showFieldMessage(makeMessage_, message);
    if (!message)
        makeField_->clear();
}

void VehicleMakesScreen::removeMake(VehicleMakeEntry entry)
{
    bindResult(this, confirmDialog(this, tr("Remove \"%1\" (%2) from your list?").arg(isolated(entry.make), isolated(entry.type))),
               [this, entry](bool confirmed) {
                   if (!confirmed)
                       return;
                   if (const std::optional<QString> failure = makes_.remove(entry))
                       showNotice(this, *failure, NoticeKind::failure);
               });
}

} // namespace peld
