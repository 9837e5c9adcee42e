#include "ui/records/breakdown_cover_screen.h"

#include "core/clock.h"
#include "reminders/reminder.h"
#include "frame/format/date_format.h"
#include "frame/format/due_colour.h"
#include "frame/preferences/app_preferences.h"
#include "store/vehicle_repository.h"
#include "ui/common/record_text.h"
#include "ui/common/app_bar.h"
#include "ui/common/status_colour.h"
#include "ui/records/breakdown_cover_edit_screen.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_card.h"

#include <QLabel>
#include <QToolButton>

namespace peld {

namespace {

int insuranceLeadDays(const ShellServices &services)
{
    return services.preferences().leadTimes.daysFor(ReminderType::insurance);
}

} // namespace

BreakdownCoverScreen::BreakdownCoverScreen(const ShellServices &services, LockAction onLock, QWidget *parent)
    : RecordListScreen({tr("Breakdown"), tr("Add breakdown cover"),
                        tr("No breakdown cover recorded yet. Add AA, RAC, Green Flag etc. with the + button.")},
                       parent),
      services_(services), onLock_(std::move(onLock)),
      model_(new RecordListModel<BreakdownCover>(services.repository().watchBreakdownCovers(this),
                                                 [](const BreakdownCover &cover) { return cover.provider; }, this))
{
    setObjectName(QStringLiteral("breakdownCoverScreen"));
    QToolButton *logOut = appBar()->addActionButton(QStringLiteral("logout"), tr("Log out"));
    logOut->setObjectName(QStringLiteral("logOut"));
    connect(logOut, &QToolButton::clicked, this, [this] {
        if (onLock_)
            onLock_();
    });
    showList(model_, [this](int row) { return makeCard(model_->at(row)); });
}

QString BreakdownCoverScreen::renewalText(const QDateTime &renewal, QDate today)
{
    return tr("Renewal: %1 (%2)").arg(formatDate(renewal), whenTextForDays(daysUntilDate(renewal, today)));
}

RecordCard *BreakdownCoverScreen::makeCard(const BreakdownCover &cover)
{
    const Clock &clock = services_.clock();
    auto *card = new RecordCard(QStringLiteral("support_agent"), cover.provider);
    card->addLine(QStringLiteral("label"), cover.serviceTypes);
    card->addLine(QStringLiteral("sell"), tr("Membership number: %1").arg(isolated(cover.membershipNumber)));
    QLabel *renewal = card->addLine(QStringLiteral("event"), renewalText(cover.renewalDate, clock.localToday()));
    if (renewal) {
        renewal->setObjectName(QStringLiteral("renewal"));
        paintStatus(renewal, toneOf(dueColour(cover.renewalDate, insuranceLeadDays(services_), clock)));
    }
    card->addLine(QStringLiteral("phone"), tr("Emergency number: %1").arg(isolated(cover.emergencyPhone)),
                  {&services_.platform().clipboard(), std::nullopt, {}, {}, cover.emergencyPhone, tr("Copy number")});
    // Heard as a summary of what it shows: who, what it covers, when it renews.
    QStringList summary{isolated(cover.provider)};
    if (!cover.serviceTypes.trimmed().isEmpty())
        summary << isolated(cover.serviceTypes);
    summary << renewalText(cover.renewalDate, clock.localToday());
    card->setAccessibleName(summary.join(QStringLiteral(", ")));
    return card;
}

void BreakdownCoverScreen::addRecord()
{
    openForm(new BreakdownCoverEditScreen(services_, std::nullopt));
}

void BreakdownCoverScreen::openRecord(int row)
{
    openForm(new BreakdownCoverEditScreen(services_, model_->at(row)));
}

void BreakdownCoverScreen::deleteRecord(int row)
{
    const BreakdownCover &cover = model_->at(row);
    removeRecord(cover.id, tr("Delete %1 membership %2?").arg(isolated(cover.provider), isolated(cover.membershipNumber)),
                 tr("%1 membership %2 deleted.").arg(isolated(cover.provider), isolated(cover.membershipNumber)),
                 [repository = &services_.repository(), id = cover.id] {
                         return repository->deleteBreakdownCover(id);
                     });
}

} // namespace peld
