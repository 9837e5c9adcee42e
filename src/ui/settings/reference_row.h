#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace peld {

class ErrorLine;

// One row of a reference-list screen: an icon, the name (plain text) with an optional
// line under it, and, for the owner's own entries, a remove button (bin, "Remove").
class ReferenceRow : public QWidget {
    Q_OBJECT

public:
    ReferenceRow(const QString &iconName, const QString &title, const QString &subtitle, bool removable,
                 QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QToolButton *removeButton() const { return remove_; }

Q_SIGNALS:
    void removeClicked();

private:
    QLabel *title_;
    QLabel *subtitle_ = nullptr;
    QToolButton *remove_ = nullptr;
};

// The message under a form field: shown with its text, hidden while there is none.
void showFieldMessage(ErrorLine *line, const std::optional<QString> &message);

} // namespace peld
