#include "ui/lock/recovery_code_tile.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "frame/lock/auth_service.h"
#include "frame/lock/secret_text.h"
#include "core/task_future.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/notice.h"
#include "ui/common/notice_host.h"
#include "ui/common/password_field.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoroFuture>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace peld {

namespace {

// Shows the code once; it can be left only through "Done", after the tick.
class ShowCodeDialog final : public QDialog {
public:
    ShowCodeDialog(const QString &code, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("showCodeDialog"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(tr("Your recovery code"));
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto *heading = new QLabel(windowTitle());
        setRole(heading, "heading");
        auto *text = new QLabel(tr(
            "Write this down or put it in a password manager, somewhere other than this device. It is shown only "
            "once. If you forget your password, it lets you set a new one without losing data. Anyone who has it "
            "can do the same, so keep it private."));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // A read-only field: the first Tab stop, heard whole as it takes the keyboard and
        // character by character with the arrows.
        auto *shown = shown_ = new QLineEdit;
        clearSecretField(shown, code);
        shown->setObjectName(QStringLiteral("code"));
        shown->setReadOnly(true);
        shown->setFrame(false);
        shown->setAlignment(Qt::AlignCenter);
        shown->setAccessibleName(tr("Recovery code"));
        shown->setCursorPosition(0);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setBold(true);
        mono.setPixelSize(20);
        mono.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        shown->setFont(mono);
        // The whole code in view: a field would otherwise cut it to its own width.
        shown->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(code) + 4 * Spacing::s);
        auto *copy = new QPushButton(materialIcon(QStringLiteral("content_copy"), Theme::current().primary), tr("Copy"));
        copy->setObjectName(QStringLiteral("copy"));
        copy->setAccessibleName(tr("Copy recovery code"));
        setVariant(copy, "text");
        copy->setAutoDefault(false);
        stored_ = new QCheckBox(tr("I have stored this code safely"));
        done_ = new QPushButton(tr("Done"));
        done_->setObjectName(QStringLiteral("done"));
        done_->setAutoDefault(false);
        setVariant(done_, "filled");
        done_->setEnabled(false);
        // The notice after "Copy" leaves the two the owner needs next in view.
        Notice::keepClearOf(stored_);
        Notice::keepClearOf(done_);

        auto *layout = new QVBoxLayout(this);
        layout->setSpacing(Spacing::gap::tile);
        layout->addWidget(heading);
        layout->addWidget(text);
        layout->addWidget(shown);
        layout->addWidget(copy, 0, Qt::AlignHCenter);
        layout->addWidget(stored_);
        layout->addWidget(done_, 0, Qt::AlignRight);

        connect(copy, &QPushButton::clicked, this, [this] {
            QGuiApplication::clipboard()->setText(ownCopy(shown_->text())); // outlives the dialog
            showNotice(this, tr("Copied. Paste it somewhere safe."), NoticeKind::info, copiedNoticeTopic());
        });
        connect(stored_, &QCheckBox::toggled, done_, &QPushButton::setEnabled);
        connect(done_, &QPushButton::clicked, this, &QDialog::accept);
        shown->setFocus(Qt::OtherFocusReason);
    }

    // Escape and the window's close button do nothing until the tick is set.
    void reject() override
    {
        if (stored_->isChecked())
            QDialog::reject();
    }

    // Shown once: nothing of it stays in memory once the dialog has gone.
    ~ShowCodeDialog() override { clearSecretField(shown_); }

private:
    QLineEdit *shown_;
    QCheckBox *stored_;
    QPushButton *done_;
};

QFuture<void> showCode(const QString &code, QWidget *parent)
{
    auto *dialog = new ShowCodeDialog(code, parent);
    const OnceAnswer<void> closed;
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.answer(); });
    returnFocusAfter(dialog);
    dialog->open();
    return closed.future();
}

} // namespace

RecoveryCodeTile::RecoveryCodeTile(AuthService &auth, QWidget *parent)
    : QWidget(parent), auth_(auth), subtitle_(new QLabel)
{
    setObjectName(QStringLiteral("recoveryCodeTile"));
    setFocusPolicy(Qt::StrongFocus);
    exposeAccessibleControl();
    setCursor(Qt::PointingHandCursor);
    auto *icon = new QLabel(this);
    auto *title = new QLabel(tr("Recovery code"), this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    // The same look as the titles of the list rows around it.
    title->setForegroundRole(QPalette::ButtonText);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    setRole(subtitle_, "secondary");
    auto *arrow = new QLabel(this);
    followTheme(this, [this, icon, arrow] {
        const Theme &theme = Theme::current();
        icon->setPixmap(materialPixmap(QStringLiteral("key"), theme.onSurfaceVariant, 24, devicePixelRatioF()));
        arrow->setPixmap(materialPixmap(QStringLiteral("chevron_right"), theme.onSurfaceVariant, 24, devicePixelRatioF()));
    });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Spacing::gap::tight);
    texts->addWidget(title);
    texts->addWidget(subtitle_);
    auto *layout = new QHBoxLayout(this);
    setMargins(layout, Spacing::l, Spacing::m);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    layout->addWidget(arrow);
    refresh();
    reload();
}

void RecoveryCodeTile::paintEvent(QPaintEvent *)
{
    // As the list rows around it show where the keyboard is.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QColor shade = Theme::current().onSurface;
    shade.setAlphaF(0.06f);
    painter.fillRect(rect(), shade);
    drawFocusRing(painter, rect());
}

QString RecoveryCodeTile::subtitle() const { return subtitle_->text(); }

void RecoveryCodeTile::refresh()
{
    if (!hasCode_)
        subtitle_->clear();
    else if (*hasCode_)
        subtitle_->setText(tr("Created. Replace it if you have lost it."));
    else
        subtitle_->setText(tr("Not created yet. Create one so a forgotten password does not mean losing your data."));
    subtitle_->setVisible(hasCode_.has_value());
    setAccessibleName(tr("Recovery code"));
    setAccessibleDescription(subtitle_->text());
}

void RecoveryCodeTile::reload()
{
    bindResult(
        this, auth_.hasRecoveryCode(),
        [this](bool has) {
            hasCode_ = has;
            refresh();
        },
        [](const std::exception &e) {
            qWarning("Reading the recovery code state failed: %s", qPrintable(errorText(e)));
        });
}

void RecoveryCodeTile::create()
{
    if (!hasCode_ || working_)
        return;
    working_ = true;
    if (!*hasCode_) {
        makeCode();
        return;
    }
    bindResult(this,
               questionDialog(this, tr("Replace recovery code?"),
                              tr("A new code will be created and the old one will stop working. Throw away any copy "
                                 "of the old code."),
                              tr("Create new code")),
               [this](bool replace) {
                   if (replace)
                       makeCode();
                   else
                       working_ = false;
               });
}

void RecoveryCodeTile::makeCode()
{
    bindResult(
        this, auth_.createRecoveryCode(),
        [this](QString code) {
            const QFuture<void> shown = showCode(code, this);
            wipe(code); // the dialog holds a copy of its own

            bindResult(this, shown, [this] {
                working_ = false;
                reload();
            });
        },
        [this](const std::exception &e) {
            working_ = false;
            showNotice(this, tr("Could not create a recovery code: %1").arg(errorText(e)), NoticeKind::failure);
        });
}

void RecoveryCodeTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        create();
    else
        QWidget::mouseReleaseEvent(event);
}

void RecoveryCodeTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        create();
    else
        QWidget::keyPressEvent(event);
}

} // namespace peld
