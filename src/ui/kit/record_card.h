#pragma once

#include "ui/accessibility/accessible_control.h"
#include "ui/common/open_address.h"

#include <QFrame>
#include <QUrl>

#include <optional>

class QLabel;
class QMenu;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace peld {

class Clipboard;

// What a card line offers besides its text.
struct CardLineOptions {
    Clipboard *copy = nullptr;      // a copy button when set
    std::optional<QUrl> link;       // an open button when set
    OpenAddress open;               // how the link opens (the platform when empty)
    QString openToolTip;            // the open button's tooltip
    std::optional<QString> copyText; // what the copy button copies (the line's text when unset)
    QString copyToolTip;            // the copy button's tooltip ("Copy " and the text when empty)
};

// The card of one record in a list: an icon, the title and a menu ("Edit", "Delete"),
// then lines of an icon and a text (always plain text). A line may have a copy button
// (through the Clipboard, then the notice "Copied " and the text) and an open button for
// a link. The whole card is one target: a click, Enter or Space gives `activated`; the
// Delete key gives `deleteRequested`. Screen readers see a button whose press action
// gives `activated` too.
//
//     auto *card = new RecordCard(QStringLiteral("build_circle"), garage.name);
//     card->addLine(QStringLiteral("phone"), garage.phone, {.copy = clipboard});
//     card->addLine(QStringLiteral("public"), garage.website, {.copy = clipboard, .link = webLink(...)});
class RecordCard : public QFrame, public AccessibleControl {
    Q_OBJECT

public:
    using LineOptions = CardLineOptions;

    RecordCard(const QString &iconName, const QString &title, QWidget *parent = nullptr);

    // A line shown only when `text` holds something besides spaces.
    QLabel *addLine(const QString &iconName, const std::optional<QString> &text, const LineOptions &options = {});
    // A line of text without an icon, flush with the title.
    QLabel *addText(const QString &text);
    // Puts `widget` in the title row, between the title and the menu.
    void addTrailing(QWidget *widget);

    QString title() const;
    QLabel *titleLabel() const { return title_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessiblePress() override { Q_EMIT activated(); }
    QMenu *menu() const { return menu_; }
    // The lines' texts in order.
    QStringList lines() const;
    QToolButton *copyButton(int line) const;
    QToolButton *openButton(int line) const;

Q_SIGNALS:
    void activated();
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void copy(Clipboard *clipboard, const QString &text);
    void refreshIcons();

    QString iconName_;
    QLabel *icon_;
    QLabel *title_;
    QToolButton *menuButton_;
    QMenu *menu_;
    QHBoxLayout *header_;
    QVBoxLayout *lines_;
    struct Line {
        QString iconName;
        QLabel *icon;
        QLabel *text;
        QToolButton *copy;
        QToolButton *open;
    };
    QList<Line> lineParts_;
};

} // namespace peld
