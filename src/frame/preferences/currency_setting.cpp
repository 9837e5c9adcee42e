#include "frame/preferences/currency_setting.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString key = QStringLiteral("pref.currency");

} // namespace

CurrencySetting::CurrencySetting(SettingsStore *store, QObject *parent)
    : PreferenceObject(store, parent), currency_(currencies().first())
{
}

CurrencySetting &CurrencySetting::instance()
{
    static CurrencySetting setting;
    return setting;
}

void CurrencySetting::set(const Currency &currency)
{
    currency_ = currency;
    announceAndWrite([code = currency.code](SettingsStore &s) { s.setText(key, code); });
}

void CurrencySetting::load()
{
    if (SettingsStore *s = store())
        currency_ = currencyFromCode(s->text(key));
}

void CurrencySetting::resetInMemory()
{
    currency_ = currencies().first();
    announce();
}

} // namespace peld
