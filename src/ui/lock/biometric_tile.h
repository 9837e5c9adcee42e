#pragma once

#include <QWidget>

#include <optional>

namespace peld {

class AuthService;
class BiometricService;
class SettingSwitchBlock;

// The settings row that turns biometric unlock on (after the password and a passed
// platform check) and off.
class BiometricTile : public QWidget {
    Q_OBJECT

public:
    BiometricTile(AuthService &auth, BiometricService &biometric, QWidget *parent = nullptr);

    SettingSwitchBlock *block() const { return block_; }
    bool isBusy() const { return busy_; }

private:
    void reload();
    void turnOn();
    void turnOff();
    void refresh();

    AuthService &auth_;
    BiometricService &biometric_;
    std::optional<bool> canCheck_;
    bool on_ = false;
    bool busy_ = false;
    SettingSwitchBlock *block_;
};

} // namespace peld
