#include "ui/vehicles/detail_section.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "platform/file_picker.h"
#include "ui/accessibility/announce.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/copy_progress_display.h"
#include "ui/kit/delete_and_land.h"
#include "ui/kit/record_list_model.h"
#include "ui/vehicles/photo_drop_zone.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

namespace {

QFrame *dividerLine()
{
    auto *line = new QFrame;
    setRole(line, "divider");
    line->setFixedHeight(1);
    return line;
}

} // namespace

DetailSection::DetailSection(const ShellServices &services, QWidget *parent) : QWidget(parent), services_(services) {}

QCoro::Task<void> DetailSection::removeAndLand(QString question, PageListView *landIn, QWidget *fallback,
                                               QString recordId, QString said, std::function<QFuture<void>()> remove)
{
    co_await deleteAndLand(this, std::move(question), std::move(recordId), shownRecordsOf(landIn->model()),
                           {std::move(said),
                            [list = QPointer<PageListView>(landIn)](const QString &id) {
                                if (list)
                                    list->landOn(id);
                            },
                            fallback},
                           std::move(remove));
}

QVBoxLayout *sectionFrame(QWidget *section, const QString &heading, QPushButton *action)
{
    auto *outer = new QVBoxLayout(section);
    packTight(outer);
    auto *top = new QHBoxLayout;
    setMargins(top, Spacing::none, Spacing::xs);
    auto *title = new QLabel(heading);
    title->setTextFormat(Qt::PlainText);
    setRole(title, "heading");
    top->addWidget(title, 1);
    if (action)
        top->addWidget(action);
    outer->addLayout(top);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(Spacing::none, Spacing::gap::compact, Spacing::none, Spacing::none);
    body->setSpacing(Spacing::gap::none);
    outer->addLayout(body);
    outer->addSpacing(Spacing::gap::items);
    outer->addWidget(dividerLine());
    outer->addSpacing(Spacing::gap::normal);
    return body;
}

void addDivider(QVBoxLayout *column)
{
    column->addSpacing(Spacing::gap::normal);
    column->addWidget(dividerLine());
    column->addSpacing(Spacing::gap::normal);
}

QPushButton *sectionButton(const QString &text, const QString &iconName)
{
    auto *button = new QPushButton(text);
    setVariant(button, "text");
    button->setAutoDefault(false);
    followTheme(button, [button, iconName] {
        button->setIcon(materialIcon(iconName, Theme::current().primary, 20));
    });
    return button;
}

QString importNotice(const ImportResult &result, const QString &noun, const QString &skippedWhy)
{
    if (result.added == 0 && result.skipped == 0)
        return {};
    const auto plural = [](int n) { return n == 1 ? QString() : QStringLiteral("s"); };
    QString text = result.added < 1 ? QObject::tr("No %1s added").arg(noun)
                                    : QObject::tr("Added %1 %2%3").arg(result.added).arg(noun, plural(result.added));
    const int unsupported = result.skipped - result.notPictures - result.links - result.failed;
    if (unsupported > 0)
        text += QObject::tr(" (%1 skipped - %2)").arg(unsupported).arg(skippedWhy);
    QStringList sentences;
    if (result.notPictures == 1)
        sentences << QObject::tr("1 file was not a picture.");
    else if (result.notPictures > 1)
        sentences << QObject::tr("%1 files were not pictures.").arg(result.notPictures);
    if (result.links == 1)
        sentences << QObject::tr("1 file was a link to another file and was not added.");
    else if (result.links > 1)
        sentences << QObject::tr("%1 files were links to other files and were not added.").arg(result.links);
    if (result.failed > 0) {
        QString reason = result.failure.trimmed();
        if (!reason.isEmpty() && !reason.endsWith(u'.'))
            reason += u'.';
        const QString what = QObject::tr("Could not add %1 %2%3").arg(result.failed).arg(noun, plural(result.failed));
        sentences << (reason.isEmpty() ? what + u'.' : what + QStringLiteral(": ") + reason);
    }
    if (sentences.isEmpty())
        return text;
    return text + QStringLiteral(". ") + sentences.join(u' ');
}

QString namePatterns(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QLatin1Char('*') + extension;
    return patterns.join(QLatin1Char(' '));
}

QCoro::Task<std::optional<QStringList>> pickLocalFiles(QWidget *from, FilePicker &picker, QString kind, QString title,
                                                       QStringList nameFilters)
{
    FilePickRequest request;
    request.title = std::move(title);
    request.kind = std::move(kind);
    request.nameFilters = std::move(nameFilters);
    request.multiple = true;
    const LifeGuard alive = guardedBy(from);
    std::optional<QString> failure;
    QStringList paths;
    try {
        paths = localFilePaths(co_await picker.pickFiles(from->window(), request));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!alive)
        co_return std::nullopt;
    if (failure)
        showNotice(from, QObject::tr("Could not open picker: %1").arg(*failure), NoticeKind::failure);
    if (failure || paths.isEmpty())
        co_return std::nullopt;
    co_return paths;
}

QCoro::Task<void> importFiles(QWidget *from,
                              std::function<QCoro::Task<ImportResult>(std::shared_ptr<CopyProgress>)> start,
                              std::function<QString(const ImportResult &)> notice)
{
    const LifeGuard alive = guardedBy(from);
    auto progress = std::make_shared<CopyProgress>();
    auto *display = new CopyProgressDisplay(from, progress);
    std::optional<ImportResult> result;
    try {
        result = co_await start(progress);
    } catch (const std::exception &) {
    }
    if (!alive)
        co_return;
    display->finish();
    if (!result)
        co_return;
    if (const QString text = notice(*result); !text.isEmpty())
        showNotice(from, text);
}

} // namespace peld
