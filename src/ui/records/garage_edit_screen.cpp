#include "ui/records/garage_edit_screen.h"

#include "frame/format/form_text.h"
#include "store/email_check.h"
#include "store/vehicle_repository.h"
#include "ui/common/capitals_as_typed.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace peld {

GarageEditScreen::GarageEditScreen(const ShellServices &services, std::optional<Garage> garage, QWidget *parent)
    : RecordFormScreen(garage ? tr("Edit garage") : tr("Add garage"), garage ? tr("Save changes") : tr("Add garage"),
                       parent),
      repository_(&services.repository()), id_(garage ? std::optional<QString>(garage->id) : std::nullopt),
      name_(lineEditor(garage ? garage->name : QString())),
      phone_(lineEditor(garage ? garage->phone.value_or(QString()) : QString())),
      email_(lineEditor(garage ? garage->email.value_or(QString()) : QString())),
      address_(linesEditor(3, garage ? garage->address.value_or(QString()) : QString())),
      website_(lineEditor(garage ? garage->website.value_or(QString()) : QString())),
      notes_(linesEditor(4, garage ? garage->notes.value_or(QString()) : QString()))
{
    setObjectName(QStringLiteral("garageEditScreen"));
    name_->setObjectName(QStringLiteral("garageName"));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    website_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    capitaliseAsTyped(name_, Capitals::words);
    capitaliseAsTyped(address_, Capitals::words);
    capitaliseAsTyped(notes_, Capitals::sentences);

    addField(new FormField(tr("Garage / workshop name"), name_, FormField::required))->setCheck([this] {
        return requiredText(name_->text());
    });
    addField(new FormField(tr("Phone"), phone_));
    addField(new FormField(tr("Email"), email_))->setCheck([this]() -> std::optional<QString> {
        const QString text = email_->text().trimmed();
        if (text.isEmpty() || isPlausibleEmail(text))
            return std::nullopt;
        return tr("Enter an email address");
    });
    addField(new FormField(tr("Address"), address_));
    addField(new FormField(tr("Website"), website_));
    addField(new FormField(tr("Notes"), notes_))->setHint(tr("e.g. contact name, opening hours, specialities"));
    finishForm(garage ? nullptr : name_);
}

GarageDraft GarageEditScreen::draft() const
{
    GarageDraft d;
    d.name = name_->text().trimmed();
    d.phone = emptyToNull(phone_->text());
    d.email = emptyToNull(email_->text());
    d.address = emptyToNull(address_->toPlainText());
    d.website = emptyToNull(website_->text());
    d.notes = emptyToNull(notes_->toPlainText());
    return d;
}

QFuture<QString> GarageEditScreen::save() { return repository_->saveGarage(draft(), id_); }

} // namespace peld
