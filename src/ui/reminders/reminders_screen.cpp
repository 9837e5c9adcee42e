#include "ui/reminders/reminders_screen.h"

#include "core/clock.h"
#include "reminders/reminder.h"
#include "frame/preferences/lead_times.h"
#include "store/vehicle.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/accessible_widgets.h"
#include "ui/common/app_bar.h"
#include "ui/common/progress_ring.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/reminders/reminder_list_model.h"
#include "ui/reminders/reminder_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

namespace {

constexpr int maxListWidth = 960;

QWidget *centred(QWidget *content)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace

RemindersScreen::RemindersScreen(VehicleRepository &repository, LockAction onLock, const Clock &clock,
                                 const LeadTimes *leadTimes, QWidget *parent)
    : QWidget(parent), onLock_(std::move(onLock)), appBar_(new AppBar(tr("Reminders"))), pages_(new QStackedWidget),
      message_(new QLabel), list_(new QListView),
      model_(new ReminderListModel(clock, leadTimes, this))
{
    setObjectName(QStringLiteral("remindersScreen"));
    QToolButton *logOut = appBar_->addActionButton(QStringLiteral("logout"), tr("Log out"));
    connect(logOut, &QToolButton::clicked, this, [this] {
        if (onLock_)
            onLock_();
    });

    auto *ring = new ProgressRing(36);
    ring->setAccessibleName(tr("Loading the due dates"));
    progress_ = centred(ring);

    message_->setObjectName(QStringLiteral("remindersMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);

    list_->setObjectName(QStringLiteral("remindersList"));
    list_->setAccessibleName(tr("Due dates"));
    list_->setModel(model_);
    list_->setItemDelegate(new ReminderRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    // Entered, the list says the row the keys are on, the first (most urgent) at first.
    tellCurrentRowOnEntry(list_);

    pages_->addWidget(progress_);
    pages_->addWidget(centred(message_));
    // On wide windows the rows keep a readable length, centred like the other screens.
    auto *listPage = new QWidget;
    auto *listRow = new QHBoxLayout(listPage);
    noMargins(listRow);
    listRow->addStretch();
    list_->setMaximumWidth(maxListWidth);
    listRow->addWidget(list_, 1000);
    listRow->addStretch();
    pages_->addWidget(listPage);

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(pages_, 1);

    // The day counts and colours are worked out at each draw: a new lead time or theme
    // redraws the rows.
    if (leadTimes)
        connect(leadTimes, &PreferenceObject::changed, list_->viewport(), qOverload<>(&QWidget::update));
    followTheme(list_, [this] { list_->viewport()->update(); });

    ListWatch<Vehicle> *watch = repository.watchVehicles(this);
    connect(watch, &WatchBase::updated, this, [this, watch] {
        model_->setReminders(buildReminders(watch->value()));
        if (model_->rowCount() == 0) {
            message_->setText(tr("No due dates set."));
            pages_->setCurrentIndex(1);
        } else {
            pages_->setCurrentIndex(2);
        }
    });
    connect(watch, &WatchBase::failed, this, &RemindersScreen::showFailure);
}

RemindersScreen::~RemindersScreen() = default;

QWidget *RemindersScreen::currentPage() const
{
    switch (pages_->currentIndex()) {
    case 1:
        return message_;
    case 2:
        return list_;
    default:
        return progress_;
    }
}

void RemindersScreen::showFailure(const QString &error)
{
    model_->setReminders({});
    message_->setText(errorLine(error));
    pages_->setCurrentIndex(1);
}

} // namespace peld
