#pragma once

#include "core/bound_task.h"
#include "records/import_result.h"
#include "ui/common/notice_host.h"
#include "ui/kit/page_list_view.h"
#include "ui/services/shell_services.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace peld {

class CopyProgress;
class FilePicker;

// A section of the vehicle page: one kind of the vehicle's records, with the one way every
// section adds them.
class DetailSection : public QWidget {
    Q_OBJECT

protected:
    DetailSection(const ShellServices &services, QWidget *parent);

    // Adds records as every section does: `ask` asks the owner (an empty answer when they
    // cancel); then the keyboard is set to land in `landIn` on the record the save brings,
    // once the list shows it (unless the owner went elsewhere in the window meanwhile); then
    // `save` stores the answer. A save that fails says "Could not save: " and why, unless
    // `save` tells its own outcome. What the owner answered is saved even when the section
    // went in between (the lock closed the page just after Save), so `save` holds what it
    // needs by value; an ask whose save needs the section answers nothing once the section
    // is gone.
    template <typename Ask, typename Save>
    QCoro::Task<void> addAndLand(Ask ask, PageListView *landIn, Save save)
    {
        const LifeGuard alive = guardedBy(this);
        const QPointer<QWidget> cameFrom = QApplication::focusWidget();
        auto answer = co_await std::move(ask);
        if (!answer)
            co_return;
        if (alive)
            landIn->focusNewRowOnceShown(this, cameFrom);
        try {
            co_await save(std::move(*answer));
        } catch (const std::exception &e) {
            if (alive)
                showSaveFailed(this, e);
        }
    }

    // Deletes a record as every section does (deleteAndLand): asks `question` first; once
    // deleted and gone from `landIn`, `said` is heard, then the row that took its place
    // (the one above when it was the last), or `fallback` when no row is left.
    QCoro::Task<void> removeAndLand(QString question, PageListView *landIn, QWidget *fallback, QString recordId,
                                    QString said, std::function<QFuture<void>()> remove);

    ShellServices services_;
};

// The frame of a section of the vehicle page: the heading with its button at the end,
// the section's body, then a divider. Gives the column the body goes into.
QVBoxLayout *sectionFrame(QWidget *section, const QString &heading, QPushButton *action);

// A divider between two parts of the page, with a gap above and below it.
void addDivider(QVBoxLayout *column);

// The button at the end of a section heading: a text button with `iconName`.
QPushButton *sectionButton(const QString &text, const QString &iconName);

// The notice after an import of `noun`s ("photo"): empty when nothing was given; "No
// photos added" or "Added N photo(s)", then, for the files skipped without a reason of
// their own, " (K skipped - " and `skippedWhy` and ")"; then a sentence each for the files
// that were not pictures, the links, and the files that could not be added with the
// system's reason ("Could not add 1 photo: No space left on device.").
QString importNotice(const ImportResult &result, const QString &noun, const QString &skippedWhy);

// "*.jpg *.png" for a list of extensions with their dots.
QString namePatterns(const QStringList &extensions);

// Opens the file picker over `from` for several files of `kind` ("photos",
// "documents": the picker starts where that kind was last opened); answers the local files
// picked, or nothing when the owner picked none or `from` is gone. A picker that cannot
// open gives the notice "Could not open picker: " and its sentence.
QCoro::Task<std::optional<QStringList>> pickLocalFiles(QWidget *from, FilePicker &picker, QString kind, QString title,
                                                       QStringList nameFilters);

// Copies files in through `start` (handed the progress to count into), showing that
// progress over `from` while a large copy runs, then `notice` of the outcome over `from`
// (nothing when it is empty). A copy that fails only takes the progress away.
QCoro::Task<void> importFiles(QWidget *from,
                              std::function<QCoro::Task<ImportResult>(std::shared_ptr<CopyProgress>)> start,
                              std::function<QString(const ImportResult &)> notice);

} // namespace peld
