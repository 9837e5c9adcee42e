#pragma once

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace peld::test {

// Every top-level window shown while it lives, as "Class 'objectName'", so a test can
// tell that building screens shows no stray window (a widget shown before it had a
// parent becomes a window of its own, and flashes on the desktop).
class ShownWindows final : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    const QStringList &names() const { return names_; }
    QStringList namesExcept(const QList<const QWidget *> &expected) const
    {
        QStringList left;
        for (qsizetype i = 0; i < windows_.size(); ++i) {
            if (!expected.contains(windows_.at(i)))
                left.append(names_.at(i));
        }
        return left;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow()) {
                windows_.append(widget);
                names_.append(QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                            widget->objectName()));
            }
        }
        return false;
    }

private:
    QList<const QWidget *> windows_;
    QStringList names_;
};

} // namespace peld::test
