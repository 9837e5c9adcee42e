#pragma once

#include "platform/desktop_notifier.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace peld::test {

// A desktop notifier that records what it was asked to show; a test decides whether the
// set-up and each show succeed.
class FakeDesktopNotifier final : public DesktopNotifier {
public:
    QString setUpError; // the set-up fails with this text when set
    QString showError;  // every show fails with this text when set
    QStringList appNames;
    QList<QPair<QString, QString>> shown; // title, body

    QCoro::Task<void> setUp(const QString &appName) override
    {
        appNames.append(appName);
        if (!setUpError.isEmpty())
            throw NotifierError(setUpError);
        co_return;
    }
    QCoro::Task<void> show(const QString &title, const QString &body) override
    {
        if (!showError.isEmpty())
            throw NotifierError(showError);
        shown.append({title, body});
        co_return;
    }
};

} // namespace peld::test
