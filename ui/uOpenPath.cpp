/*
 * Free functions behind opening a typed path. DecideOpenKind classifies the path by what exists on
 * disk and by the modifier keys, DefaultCsvName derives an export file name from it, and
 * AddPathToHistory keeps a combo box's list of paths with the newest first. LastElement and
 * PathExtension look only past the last '/', so they expect '/'-separated paths.
 */
#include "ui/uOpenPath.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>

#include "base/uExceptions.h"
#include "strings/uStrings.h"

namespace {

QString LastElement(const QString& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }

// Relative paths are resolved against the current directory, so history entries are compared by
// where they point at the moment of the call.
QString FullPath(const QString& Path) { return QDir::cleanPath(QDir::current().absoluteFilePath(Path)); }

} // namespace

bool HasInvalidPathChars(const QString& Path) {
    for (QChar Char : Path)
        if (Char.unicode() < 0x20 || Char.unicode() == 0x7F) return true;
    return false;
}

QString PathExtension(const QString& Path) {
    QString Name = LastElement(Path);
    qsizetype Dot = Name.lastIndexOf('.');
    return Dot < 0 ? QString() : Name.mid(Dot);
}

TQXOpenKind DecideOpenKind(QString& Path, Qt::KeyboardModifiers Shift) {
    TQXOpenKind Kind;
    QFileInfo Info(Path);
    QString Ext = PathExtension(Path);
    if (Info.isFile()) {
        Kind = Ext == ".csv" || Ext == ".txt" ? TQXOpenKind::Import : TQXOpenKind::Scan;
    } else if (LastElement(Path).contains(QRegularExpression("[?*;]"))) {
        Kind = TQXOpenKind::Scan;
    } else if (Info.isDir()) {
        Kind = TQXOpenKind::Scan;
        if (!Path.endsWith('/')) Path += '/';
    } else {
        throw EQuorix(QXStrings::SFilesNotFound);
    }
    // Other modifier bits are dropped before the test; a combination such as Shift+Ctrl matches
    // neither case and keeps the kind chosen from the path.
    Shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (Shift == Qt::ShiftModifier) Kind = TQXOpenKind::Scan;
    if (Shift == Qt::ControlModifier) Kind = TQXOpenKind::Import;
    return Kind;
}

QString DefaultCsvName(const QString& Path) {
    QFileInfo Info(Path);
    if (Info.isFile()) {
        QString Ext = PathExtension(Path);
        QString Base = Path.left(Path.size() - Ext.size());
        // Example: "d/a.csv" gives "d/a_new.csv", "d/a.log" gives "d/a.csv", and a file with no
        // extension just gets ".csv" appended.
        return Base + (Ext == ".csv" ? "_new.csv" : ".csv");
    }
    // A folder typed without its trailing separator is the folder itself, not its parent.
    if (Info.isDir()) return QDir::cleanPath(Path) + ".csv";
    return Path.left(std::max<qsizetype>(Path.lastIndexOf('/'), 0)) + ".csv";
}

void AddPathToHistory(QComboBox& Box, const QString& Path) {
    // Removing, inserting and selecting entries emit none of the box's signals while this blocker
    // lives.
    QSignalBlocker Quiet(Box);
    QString Full = FullPath(Path);
    for (int i = 0; i < Box.count(); ++i)
        if (FullPath(Box.itemText(i)).compare(Full, Qt::CaseInsensitive) == 0) {
            Box.removeItem(i);
            break;
        }
    Box.insertItem(0, Path);
    // A Tag below 1, or no Tag at all, still keeps the new entry.
    int Max = std::max(Box.property("Tag").toInt(), 1);
    while (Box.count() > Max) Box.removeItem(Box.count() - 1);
    Box.setCurrentIndex(0);
    Box.setEditText(Path);
}
