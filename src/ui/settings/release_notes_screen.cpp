#include "ui/settings/release_notes_screen.h"

#include "core/app_version.h"
#include "frame/about/release_notes.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/list_row.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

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

    // Each row is a frame of three cells; the version and date columns get the width of
    // their widest cell, the headline the rest.
    auto *table = new QWidget;
    auto *tableLayout = new QVBoxLayout(table);
    packTight(tableLayout);
    std::array<QList<QLabel *>, 2> narrowColumns;
    auto addRow = [&](const QString &version, const QString &date, const QString &headline) {
        auto *row = new QFrame;
        auto *cells = new QHBoxLayout(row);
        setMargins(cells, Spacing::s);
        cells->setSpacing(Spacing::gap::section);
        QLabel *versionCell = cell(version);
        QLabel *dateCell = cell(date);
        cells->addWidget(versionCell, 0, Qt::AlignTop);
        cells->addWidget(dateCell, 0, Qt::AlignTop);
        cells->addWidget(cell(headline, true), 1, Qt::AlignTop);
        narrowColumns[0].append(versionCell);
        narrowColumns[1].append(dateCell);
        tableLayout->addWidget(row);
        tableLayout->addWidget(makeDivider());
        return row;
    };

    QFrame *header = addRow(tr("Version"), tr("Date"), tr("Headline"));
    setRole(header, "tableHeader");
    for (QLabel *label : header->findChildren<QLabel *>())
        makeBold(label);
    const QList<ReleaseEntry> &releases = releaseNotes();
    const qsizetype runningIndex = runningReleaseIndex(running);
    for (qsizetype i = 0; i < releases.size(); ++i) {
        const ReleaseEntry &entry = releases.at(i);
        QFrame *row = addRow(entry.version, formatReleaseDate(entry.date), entry.headline);
        row->setObjectName(QStringLiteral("releaseRow"));
        if (i == runningIndex) {
            setRole(row, "highlight");
            makeBold(narrowColumns[0].last());
        }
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
