#include "ui/settings/dedication_dialog.h"

#include "ui/common/scroll_page.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

static void initPictureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace peld {

namespace {

// A drawing scaled to the full width it is given, with rounded corners.
class RoundedPicture : public QWidget {
public:
    explicit RoundedPicture(const QString &path, QWidget *parent = nullptr) : QWidget(parent), renderer_(path)
    {
        setObjectName(QStringLiteral("dedicationPicture"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool isValid() const { return renderer_.isValid(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QSize size = renderer_.defaultSize();
        return size.width() > 0 ? width * size.height() / size.width() : 0;
    }
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(0, 0, width(), heightForWidth(width()));
        QPainterPath corners;
        corners.addRoundedRect(area, 12, 12);
        painter.setClipPath(corners);
        renderer_.render(&painter, area);
    }

private:
    QSvgRenderer renderer_;
};

} // namespace

QString dedicationPicturePath()
{
    initPictureResources();
    return QStringLiteral(":/pictures/dedication.svg");
}

QString dedicationText()
{
    return QStringLiteral("For everyone who has kept an old car going with patience, a borrowed spanner and a "
                          "flask of tea. May every journey end safely at home.");
}

QFuture<void> showEasterEgg(QWidget *parent, const QString &picturePath)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("dedicationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString());

    auto *content = new QWidget;
    content->setMaximumWidth(420);
    auto *column = new QVBoxLayout(content);
    noMargins(column);
    column->setSpacing(Spacing::gap::section);
    auto *picture = new RoundedPicture(picturePath);
    if (picture->isValid())
        column->addWidget(picture);
    else
        delete picture;
    auto *text = new QLabel(dedicationText());
    text->setObjectName(QStringLiteral("dedicationText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch();

    QScrollArea *scroll = scrollPage(content);
    scroll->setMinimumWidth(320);
    // The page of text is a stop of the keyboard too: it reads what it shows.
    scroll->setAccessibleName(dedicationText());

    auto *ok = new QPushButton(QObject::tr("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    setVariant(ok, "text");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(Spacing::padding::dialog);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    dialog->resize(468, 420);

    QFuture<void> closed = dialogClosed(dialog);
    returnFocusAfter(dialog);
    dialog->open();
    // The one thing to do is to close it: Enter or Space does.
    ok->setFocus(Qt::OtherFocusReason);
    return closed;
}

} // namespace peld
