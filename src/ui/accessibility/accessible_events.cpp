#include "ui/accessibility/accessible_events.h"

#include "ui/accessibility/accessible_event_filter.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTimer>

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

void enterOnCurrentRow(QAbstractItemView *list)
{
    if (!list->currentIndex().isValid() && list->model() && list->model()->rowCount(list->rootIndex()) > 0)
        list->setCurrentIndex(list->model()->index(0, 0, list->rootIndex()));
    QTimer::singleShot(0, list, [list] {
        if (!list->hasFocus() || !list->currentIndex().isValid() || !QAccessible::isActive())
            return;
        QAccessibleEvent event(list, QAccessible::Focus);
        event.setChild(list->currentIndex().row());
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace peld
