#pragma once

#include <QObject>

namespace peld {

// The holder of the vehicle lookup credentials, as far as the rest of the application
// uses it. An observable value: changed() is announced whenever the credentials change.
class LookupService : public QObject {
    Q_OBJECT

public:
    ~LookupService() override = default;

    // The holder the application runs on; absent until one is made.
    static LookupService *instance();
    static void setInstance(LookupService *service);

    // Empties the credentials held in memory and announces; the stored ones are left to
    // the erase of everything.
    virtual void clearCredentials() = 0;

Q_SIGNALS:
    void changed();

protected:
    explicit LookupService(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace peld
