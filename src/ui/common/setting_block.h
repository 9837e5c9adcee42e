#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace peld {

// A settings row: an icon, then a column of the title, a sentence that explains the
// setting and the control under it. While not enabled the icon, title and sentence are
// drawn in the disabled colour (the control decides its own state).
class SettingBlock : public QWidget {
    Q_OBJECT

public:
    // `iconName` is a Material icon name (see materialIcon); `child` may be null.
    SettingBlock(const QString &iconName, const QString &title, const QString &description,
                 QWidget *child = nullptr, bool enabled = true, QWidget *parent = nullptr);

    void setIconName(const QString &iconName);
    QString iconName() const { return iconName_; }
    QString title() const;
    void setDescription(const QString &description);
    QString description() const;
    void setChild(QWidget *child);
    QWidget *child() const { return child_; }

    void setBlockEnabled(bool enabled);
    bool isBlockEnabled() const { return enabled_; }

    QLabel *titleLabel() const { return title_; }
    QLabel *descriptionLabel() const { return description_; }

protected:
    void changeEvent(QEvent *event) override;
    // The control that the sentence describes for a screen reader (the drop-down under the
    // title unless told); one with a description of its own keeps it.
    void setDescribedControl(QWidget *control);

private:
    void refreshLook();
    void labelChild();
    void describeControl();

    QString iconName_;
    bool enabled_;
    QLabel *icon_;
    QLabel *title_;
    QLabel *description_;
    QVBoxLayout *column_;
    QWidget *child_ = nullptr;
    QWidget *described_ = nullptr;
    bool labelsChild_ = false;
};

} // namespace peld
