#pragma once
// What the path box's text names and what opening it does: the rules behind Enter in the path
// box, the history of opened paths and the CSV name an export proposes.
#include <QString>
#include <Qt>

class QComboBox;

enum class TQXOpenKind { Scan, Import };

// Whether Path holds a character no file name may hold (control characters; the masks' "*" and
// "?" are allowed).
bool HasInvalidPathChars(const QString& Path);
// The extension of the last path element, from its last dot ("" when there is none).
QString PathExtension(const QString& Path);
// Decides how to open Path: an existing file is scanned unless its extension is exactly ".csv" or
// ".txt" (imported); a last element with "?", "*" or ";" (masks) is scanned; an existing folder
// is scanned, Path getting a trailing separator. Exactly Shift then forces a scan, exactly Ctrl an
// import. Throws EQuorix "File(s) not found." when Path names nothing of these.
TQXOpenKind DecideOpenKind(QString& Path, Qt::KeyboardModifiers Shift);
// The CSV an export proposes for Path: for a file its name with ".csv" (a ".csv" file gets
// "_new.csv"); for a folder, or a folder with masks, the folder's path with ".csv".
QString DefaultCsvName(const QString& Path);
// Puts Path at the top of the box's list and selects it: an entry with the same full path
// (ignoring case) goes, and the oldest go while more than the box's Tag remain.
void AddPathToHistory(QComboBox& Box, const QString& Path);
