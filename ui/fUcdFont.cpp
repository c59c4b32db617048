// The character sets frame's font: the font list, and a font file registered for this program.
#include "ui/fUcd.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>

#include "ui/uUcdDelegate.h"
#include "ui/uUcdView.h"

namespace {
// Marks the font list's item that names a registered font file; its value is the font's id.
constexpr int FontIdRole = Qt::UserRole + 1;
} // namespace

// Only an item that LoadFontFile registered carries an id; the count check keeps an empty list
// from being read as having one.
void TfrmUcd::ReleaseFontFile() {
    if (const QVariant Id = cbbUcdFont->itemData(0, FontIdRole); cbbUcdFont->count() > 0 && Id.isValid())
        QFontDatabase::removeApplicationFont(Id.toInt());
}

// Keeps the character font's size; an empty face clears the family list and falls back to the
// grid's own family.
void TfrmUcd::ApplyFontFace(const QString& Face) {
    QFont CharFont = UcdDelegate->CharFont();
    CharFont.setFamilies(Face.isEmpty() ? QStringList() : QStringList{Face});
    if (Face.isEmpty()) CharFont.setFamily(vstUcd->font().family());
    UcdDelegate->SetCharFont(CharFont);
    vstUcd->header()->setFont(CharFont);
    vstUcd->viewport()->update();
}

void TfrmUcd::cbbUcdFontChange() { ApplyFontFace(cbbUcdFont->currentText()); }

void TfrmUcd::cbbUcdFontKeyPress() {
    // A text equal to the tooltip names the file already registered, so Enter does nothing then.
    if (cbbUcdFont->currentText() == cbbUcdFont->toolTip()) return;
    if (!LoadFontFile(cbbUcdFont->currentText())) return;
    // On success the registered family, always the first item, is selected and drawn.
    cbbUcdFont->setCurrentIndex(0);
    cbbUcdFontChange();
}

void TfrmUcd::btnUdcFontClick() {
    // The dialog opens in the folder of the last registered file; cancelling yields an empty name.
    const QString FileName = QFileDialog::getOpenFileName(
        this, {}, QFileInfo(cbbUcdFont->toolTip()).path(),
        "Font files (*.ttf *.otf);;Raw TrueType files (*.ttf);;PostScript OpenType fonts (*.otf);;All files (*)");
    if (FileName.isEmpty()) return;
    cbbUcdFont->setEditText(FileName);
    cbbUcdFontKeyPress();
}

// Every failing check returns before the list changes; a file that registers but names no family
// is unregistered again.
bool TfrmUcd::LoadFontFile(const QString& FileName) {
    if (!QFileInfo(FileName).isFile()) return false;
    const int Id = QFontDatabase::addApplicationFont(FileName);
    if (Id < 0) return false;
    const QStringList Families = QFontDatabase::applicationFontFamilies(Id);
    if (Families.isEmpty()) {
        QFontDatabase::removeApplicationFont(Id);
        return false;
    }
    const QString Family = Families.first().left(260);
    const QString Text = cbbUcdFont->currentText();
    // A file registered before is replaced in place and its id released; otherwise the family is
    // inserted as a new first item.
    if (const QVariant Old = cbbUcdFont->itemData(0, FontIdRole); cbbUcdFont->count() > 0 && Old.isValid()) {
        QFontDatabase::removeApplicationFont(Old.toInt());
        cbbUcdFont->setItemText(0, Family);
        cbbUcdFont->setItemData(0, Id, FontIdRole);
    } else {
        cbbUcdFont->insertItem(0, Family, Id);
        cbbUcdFont->setItemData(0, Id, FontIdRole);
    }
    // Restores the text as it was before the list changed.
    cbbUcdFont->setEditText(Text);
    // The path is stored as the list's "Hint" and compared against by cbbUcdFontKeyPress.
    cbbUcdFont->setToolTip(FileName);
    return true;
}
