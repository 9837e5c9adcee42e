#include "ui/settings/third_party_notices_screen.h"

#include "frame/about/third_party_notices.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

QLabel *textBlock(const QString &text, const char *role = nullptr)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    if (role)
        setRole(label, role);
    return label;
}

} // namespace

ThirdPartyNoticesScreen::ThirdPartyNoticesScreen(QWidget *parent)
    : ThirdPartyNoticesScreen(thirdPartyNotices(), parent)
{
}

ThirdPartyNoticesScreen::ThirdPartyNoticesScreen(const ThirdPartyNotices &notices, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("thirdPartyNoticesScreen"));
    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Third-party notices")));
    CentredColumn body = makeCentredColumn(900);
    layout->addWidget(body.scrollArea, 1);
    body.column->setSpacing(Spacing::s);

    if (!notices.uses.isEmpty())
        body.column->addWidget(textBlock(notices.uses, "small"));
    for (const ThirdPartyNotice &part : notices.parts) {
        body.column->addSpacing(Spacing::gap::section);
        QLabel *name = textBlock(part.name, "title");
        name->setObjectName(QStringLiteral("noticeName"));
        body.column->addWidget(name);
        if (!part.about.isEmpty())
            body.column->addWidget(textBlock(part.about));
        if (!part.copyright.isEmpty())
            body.column->addWidget(textBlock(tr("Copyright %1").arg(part.copyright)));
        body.column->addWidget(textBlock(tr("Licence: %1").arg(part.licence)));
        if (!part.terms.isEmpty())
            body.column->addWidget(textBlock(part.terms, "small"));
    }
    body.column->addStretch();
}

} // namespace peld
