#pragma once

#include "records/import_result.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace peld {

class FilePicker;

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
// "documents": the picker starts where that kind was last opened); the local files picked (none
// when the owner cancelled) go to `onPicked` while `from` exists. A picker that cannot
// open gives the notice "Could not open picker: " and its sentence.
void pickLocalFiles(QWidget *from, FilePicker &picker, const QString &kind, const QString &title,
                    const QStringList &nameFilters, std::function<void(const QStringList &)> onPicked);

} // namespace peld
