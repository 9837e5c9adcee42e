#include "ui/common/field_hint.h"

#include "ui/accessibility/accessible_control.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"

#include <QLabel>

namespace peld {

namespace {

// A class of its own (not read as a plain QLabel): its accessible form is ours.
class FieldHint final : public QLabel, public AccessibleControl {
    Q_OBJECT

public:
    explicit FieldHint(const QString &text) : QLabel(text)
    {
        exposeAccessibleControl();
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        keepAlignment(this);
        setRole(this, "secondary");
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    void addAccessibleState(QAccessible::State &state) const override { state.invisible = true; }
    bool acceptsAccessiblePress() const override { return false; }
};

} // namespace

QLabel *fieldHint(const QString &text) { return new FieldHint(text); }

} // namespace peld

#include "field_hint.moc"
