#include "ui/common/accessible_events.h"

#include "ui/common/accessible_event_filter.h"

#include <QAccessible>
#include <QApplication>

namespace peld {

namespace {

// The handler that was in place before ours: none in the application (the platform's
// bridge then takes the events), a recorder in a test of Qt's kind.
QAccessible::UpdateHandler qtHandler = nullptr;

// Hands an event on to Qt's own handler. With none installed, the platform's bridge takes
// it, and Qt 6.4 has no public way to the bridge but updateAccessibility with no handler
// installed: ours steps aside for the one event.
void toQt(QAccessibleEvent *event)
{
    if (qtHandler) {
        qtHandler(event);
        return;
    }
    const QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ours);
}

// The application's filter: made by whichever comes first, marking a control or installing
// the filter, so the marks are kept even where the bus is not filtered.
AccessibleEventFilter &applicationFilter()
{
    static QPointer<AccessibleEventFilter> filter;
    if (!filter)
        filter = new AccessibleEventFilter(&toQt, qApp);
    return *filter;
}

void toTheFilter(QAccessibleEvent *event) { applicationFilter().take(event); }

} // namespace

void filterAccessibleEvents()
{
    static const bool installed = [] {
        qtHandler = QAccessible::installUpdateHandler(&toTheFilter);
        qApp->installEventFilter(&applicationFilter());
        return true;
    }();
    Q_UNUSED(installed);
}

void setFocusUntold(QWidget *widget, bool untold) { applicationFilter().setFocusUntold(widget, untold); }

bool isFocusUntold(const QWidget *widget) { return applicationFilter().isFocusUntold(widget); }

bool focusLastToldIs(const QWidget *widget) { return applicationFilter().focusLastToldIs(widget); }

} // namespace peld
