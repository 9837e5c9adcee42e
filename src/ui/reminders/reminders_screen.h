#pragma once

#include "ui/services/shell_services.h"

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace peld {

class AppBar;
class Clock;
class LeadTimes;
class ReminderListModel;
class VehicleRepository;

// The Reminders destination: every due date of the owned vehicles, soonest first, each
// row coloured as it falls due. A progress ring shows until the first vehicle list
// arrives; "No due dates set." when there are none.
class RemindersScreen : public QWidget {
    Q_OBJECT

public:
    // The due colours follow `leadTimes` (the defaults when absent).
    RemindersScreen(VehicleRepository &repository, LockAction onLock, const Clock &clock,
                    const LeadTimes *leadTimes = nullptr, QWidget *parent = nullptr);
    ~RemindersScreen() override;

    AppBar *appBar() const { return appBar_; }
    QListView *list() const { return list_; }
    ReminderListModel *model() const { return model_; }
    QLabel *message() const { return message_; }
    // The page in view: the progress ring, the message or the list.
    QWidget *currentPage() const;

private:
    void showFailure(const QString &error);

    LockAction onLock_;
    AppBar *appBar_;
    QStackedWidget *pages_;
    QWidget *progress_;
    QLabel *message_;
    QListView *list_;
    ReminderListModel *model_;
};

} // namespace peld
