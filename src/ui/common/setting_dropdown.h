#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

namespace peld {

// The drop-down of the settings rows: shows the entry of `value`, or `hint` while no
// value (an invalid QVariant) is chosen; choosing an entry calls `onChanged` with its
// value. It shows `value` until its owner passes a new one in.
class SettingDropdown : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QVariant value;
        QString label;
    };
    using OnChanged = std::function<void(const QVariant &)>;

    SettingDropdown(QVariant value, QList<Item> items, OnChanged onChanged, const QString &hint = {},
                    QWidget *parent = nullptr);

    QVariant value() const { return value_; }
    void setValue(const QVariant &value);
    void setItems(QList<Item> items);
    const QList<Item> &items() const { return items_; }

    QComboBox *comboBox() const { return combo_; }
    // What the drop-down is for, as screen readers name it (its value is read as its
    // value); `label`, when given, is the text shown for it and becomes its buddy.
    void setLabel(const QString &name, QLabel *label = nullptr);
    bool hasLabel() const;
    // The text shown: the chosen entry's label, or the hint.
    QString shownText() const;

private:
    void refresh();
    int indexOf(const QVariant &value) const;

    QVariant value_;
    QList<Item> items_;
    OnChanged onChanged_;
    QString hint_;
    QString labelText_;
    QComboBox *combo_;
};

} // namespace peld
