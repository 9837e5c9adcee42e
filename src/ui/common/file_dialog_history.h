#pragma once

#include <QString>

namespace peld {

// Qt's file dialogs keep the folders the owner visited, and the file names typed, in a
// settings file of their own ("QtProject.conf"), by default in the configuration folder
// every program of the account shares, readable by others. From this call on that file is
// kept in `folder` (PELD's own, made the owner's alone), and it is the owner's alone too:
// made so before the first dialog writes it, and made so again when another version left it
// open to others. Call it before the first file dialog opens.
void keepFileDialogHistoryIn(const QString &folder);

// The file the dialogs' history is kept in, once keepFileDialogHistoryIn(`folder`) has run.
QString fileDialogHistoryFile(const QString &folder);

} // namespace peld
