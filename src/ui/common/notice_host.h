#pragma once

#include "core/notice_kind.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>

class QTimer;
class QWidget;

namespace peld {

class Notice;

// Shows `text` (plain text) as a short notice at the bottom of the window holding
// `anyWidget`: the one way to show a notice. The notices of a window take turns:
// - a failure is shown its full time; nothing replaces it or takes it away, and what
//   is posted meanwhile waits behind it (the same failure twice is shown once);
// - an info notice waits for the notices before it, except that a newer notice of the
//   same `topic` (the text itself when none is given) takes its place at once, so three
//   "Copied" clicks show one notice, not twelve seconds of them.
void showNotice(QWidget *anyWidget, const QString &text, NoticeKind kind = NoticeKind::info,
                const QString &topic = {});
// A change the owner asked for that could not be stored: "Could not save: " and why, as a
// failure.
void showSaveFailed(QWidget *anyWidget, const std::exception &error);
// The topic of the "Copied ..." notices: a newer copy replaces the one shown.
QString copiedNoticeTopic();
// Takes away the info notices of `topic` in that window, the one shown and those waiting
// (a progress notice once its work is done). Failures stay.
void withdrawNotices(QWidget *anyWidget, const QString &topic);

// The notices of one window, one after the other (see showNotice). Made on first use,
// owned by the window.
class NoticeHost final : public QObject {
    Q_OBJECT

public:
    // How long a notice stays: four seconds, longer for a text that takes longer to read.
    static int durationFor(const QString &text);

    // The host of the window holding `anyWidget` (null for null).
    static NoticeHost *of(QWidget *anyWidget);

    void post(const QString &text, NoticeKind kind = NoticeKind::info, const QString &topic = {});
    void withdraw(const QString &topic);

    // The text shown now, or nothing.
    QString current() const;
    // The kind of the notice shown now, if one shows.
    std::optional<NoticeKind> currentKind() const;
    // How many wait behind it.
    int waiting() const { return int(queue_.size()); }
    // Ends the current notice as if its time were over; the next one shows.
    void dismissCurrent();
    // The time of the notice shown.
    QTimer *timer() const { return timer_; }

private:
    struct Entry {
        QString text;
        NoticeKind kind;
        QString topic;
    };

    explicit NoticeHost(QWidget *window);
    void show(const Entry &entry);
    void showNext();
    bool showing() const;

    QWidget *window_;
    QTimer *timer_;
    QPointer<Notice> label_;
    std::optional<Entry> shown_;
    QList<Entry> queue_;
};

} // namespace peld
