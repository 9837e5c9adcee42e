#include "platform/chosen_secret_store.h"

#include "core/settings_store.h"
#include "core/task_future.h"

#include <QCoroFuture>

namespace peld {

const QString ChosenSecretStore::settingKey = QStringLiteral("secrets.store");
const QString ChosenSecretStore::markerKey = QStringLiteral("secrets.marker");

namespace {

const QString markerValue = QStringLiteral("PELD");

} // namespace

ChosenSecretStore::ChosenSecretStore(std::unique_ptr<SecretStore> inner, Kind kind, SettingsStore &settings, bool known)
    : inner_(std::move(inner)), kind_(kind), settings_(settings), known_(known)
{
}

QString ChosenSecretStore::kindName(Kind kind)
{
    return kind == Kind::system ? QStringLiteral("system") : QStringLiteral("file");
}

QCoro::Task<void> ChosenSecretStore::remember()
{
    if (kind_ == Kind::system)
        co_await inner_->write(markerKey, markerValue);
    known_ = true;
    settings_.setText(settingKey, kindName(kind_));
}

QCoro::Task<std::optional<QString>> ChosenSecretStore::readChecked(QString key)
{
    std::optional<QString> value = co_await inner_->read(key);
    if (value || kind_ != Kind::system || !known_)
        co_return value;
    if (!co_await inner_->read(markerKey))
        throw SecretStoreError::refused();
    co_return value;
}

QCoro::Task<void> ChosenSecretStore::writeRemembered(QString key, QString value)
{
    if (!known_)
        co_await remember();
    co_await inner_->write(key, value);
}

QFuture<std::optional<QString>> ChosenSecretStore::read(const QString &key) { return toFuture(readChecked(key)); }

QFuture<void> ChosenSecretStore::write(const QString &key, const QString &value)
{
    return toFuture(writeRemembered(key, value));
}

QFuture<void> ChosenSecretStore::remove(const QString &key) { return inner_->remove(key); }

QFuture<void> ChosenSecretStore::clearAll()
{
    // Everything goes, the marker included: the next write starts afresh.
    known_ = false;
    return inner_->clearAll();
}

} // namespace peld
