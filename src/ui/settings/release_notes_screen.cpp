#include "ui/settings/release_notes_screen.h"

#include "core/app_version.h"
#include "frame/about/release_notes.h"
#include "ui/accessibility/accessible_control.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/list_row.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace peld {

namespace {

QLabel *cell(const QString &text, bool wrap = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void makeBold(QLabel *label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

// One release as one stop of the keyboard, read whole: the version, the date and the
// headline. The releases are one Tab stop; Up, Down, Page Up, Page Down, Home and End move
// between them.
class ReleaseRow final : public QFrame, public AccessibleControl {
public:
    ReleaseRow()
    {
        setFocusPolicy(Qt::StrongFocus);
        exposeAccessibleControl();
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    bool acceptsAccessiblePress() const override { return false; }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QFrame::focusInEvent(event);
        // The release last read is where Tab comes back to.
        for (QFrame *other : parentWidget()->findChildren<QFrame *>(QStringLiteral("releaseRow"),
                                                                     Qt::FindDirectChildrenOnly))
            other->setFocusPolicy(other == this ? Qt::StrongFocus : Qt::ClickFocus);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QList<QFrame *> rows =
            parentWidget()->findChildren<QFrame *>(QStringLiteral("releaseRow"), Qt::FindDirectChildrenOnly);
        const qsizetype at = rows.indexOf(this);
        constexpr qsizetype page = 10;
        qsizetype to = at;
        switch (event->key()) {
        case Qt::Key_Down: to = at + 1; break;
        case Qt::Key_Up: to = at - 1; break;
        case Qt::Key_PageDown: to = at + page; break;
        case Qt::Key_PageUp: to = at - page; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = rows.size() - 1; break;
        default: QFrame::keyPressEvent(event); return;
        }
        rows.at(std::clamp<qsizetype>(to, 0, rows.size() - 1))->setFocus(Qt::OtherFocusReason);
    }
};

// The releases as one list of items (its header and rules are no items of it).
class ReleaseList final : public QWidget, public AccessibleControl {
public:
    ReleaseList() { exposeAccessibleControl(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    bool acceptsAccessiblePress() const override { return false; }
};

} // namespace

ReleaseNotesScreen::ReleaseNotesScreen(QWidget *parent) : ReleaseNotesScreen(appVersion(), parent) {}

ReleaseNotesScreen::ReleaseNotesScreen(const QString &running, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("releaseNotesScreen"));
    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Release notes")));
    CentredColumn body = makeCentredColumn(900);
    layout->addWidget(body.scrollArea, 1);

    QLabel *intro = cell(tr("Every release of PELD, newest first. The date is the day the release was built, so a "
                            "release may have reached Google Play or the website a little later. The highlighted "
                            "line is the version you are running."),
                         true);
    setRole(intro, "small");
    body.column->addWidget(intro);

    // Each row is a frame of three cells with its rule under it; the version and date
    // columns get the width of their widest cell, the headline the rest.
    auto *table = new QWidget;
    auto *tableLayout = new QVBoxLayout(table);
    packTight(tableLayout);
    auto *list = new ReleaseList;
    list->setObjectName(QStringLiteral("releaseList"));
    list->setAccessibleName(tr("Releases"));
    list->setAccessibleDescription(intro->text());
    // The release being read has the keyboard's ring (the rows are drawn by the style sheet).
    followTheme(list, [list] {
        list->setStyleSheet(QStringLiteral("QFrame#releaseRow:focus { border: 2px solid %1; border-radius: 4px; }")
                                .arg(focusRingColour().name()));
    });
    auto *listLayout = new QVBoxLayout(list);
    packTight(listLayout);
    std::array<QList<QLabel *>, 2> narrowColumns;
    auto addRow = [&](QFrame *row, const QString &version, const QString &date, const QString &headline) {
        auto *lines = new QVBoxLayout(row);
        packTight(lines);
        auto *cells = new QHBoxLayout;
        setMargins(cells, Spacing::s);
        cells->setSpacing(Spacing::gap::section);
        QLabel *versionCell = cell(version);
        QLabel *dateCell = cell(date);
        cells->addWidget(versionCell, 0, Qt::AlignTop);
        cells->addWidget(dateCell, 0, Qt::AlignTop);
        cells->addWidget(cell(headline, true), 1, Qt::AlignTop);
        narrowColumns[0].append(versionCell);
        narrowColumns[1].append(dateCell);
        lines->addLayout(cells);
        lines->addWidget(makeDivider());
        return row;
    };

    QFrame *header = addRow(new QFrame, tr("Version"), tr("Date"), tr("Headline"));
    tableLayout->addWidget(header);
    tableLayout->addWidget(list);
    setRole(header, "tableHeader");
    for (QLabel *label : header->findChildren<QLabel *>())
        makeBold(label);
    const QList<ReleaseEntry> &releases = releaseNotes();
    const qsizetype runningIndex = runningReleaseIndex(running);
    for (qsizetype i = 0; i < releases.size(); ++i) {
        const ReleaseEntry &entry = releases.at(i);
        auto *row = new ReleaseRow;
        addRow(row, entry.version, formatReleaseDate(entry.date), entry.headline);
        row->setObjectName(QStringLiteral("releaseRow"));
        QString name = tr("Version %1, %2: %3").arg(entry.version, formatReleaseDate(entry.date), entry.headline);
        if (i == runningIndex) {
            setRole(row, "highlight");
            makeBold(narrowColumns[0].last());
            name += tr(", the version you are running");
        }
        row->setAccessibleName(name);
        // Tab comes into the list at the first release.
        if (i > 0)
            row->setFocusPolicy(Qt::ClickFocus);
        listLayout->addWidget(row);
        rows_.append(row);
    }
    for (const QList<QLabel *> &column : narrowColumns) {
        int width = 0;
        for (QLabel *label : column)
            width = qMax(width, label->fontMetrics().horizontalAdvance(label->text()) + 2);
        for (QLabel *label : column)
            label->setFixedWidth(width);
    }
    body.column->addWidget(table);
    body.column->addStretch();
}

} // namespace peld
