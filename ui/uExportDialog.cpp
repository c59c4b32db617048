#include "ui/uExportDialog.h"

#include <QFileInfo>

#include "strings/uStrings.h"
#include "strings/uWindowStrings.h"
#include "ui/uDialogs.h"

TQXExportDialog::TQXExportDialog(QWidget* Parent, const QString& Proposed) : QFileDialog(Parent) {
    setObjectName("dlgExport");
    setAcceptMode(AcceptSave);
    setFileMode(AnyFile);
    // Our own widgets, so that accept() below is the one that runs; the question before replacing a
    // file is ours too, through the dialogs every test can answer.
    setOptions(DontUseNativeDialog | DontConfirmOverwrite);
    setNameFilters({"Comma-separated values (*.csv)", "Text files (*.txt)", "All files (*)"});
    setDefaultSuffix("csv");
    QFileInfo Info(Proposed);
    setDirectory(Info.absolutePath());
    selectFile(Info.fileName());
}

QString TQXExportDialog::FileName() const { return selectedFiles().value(0); }

void TQXExportDialog::accept() {
    QString Chosen = FileName();
    QFileInfo Info(Chosen);
    // A folder is entered by the dialog itself.
    if (!Chosen.isEmpty() && !Info.isDir()) {
        if (OnCanClose && !OnCanClose(Chosen)) return;
        if (Info.exists() &&
            !QXDialogs().Ask(this, QString::fromStdString(QXStrings::Format(QXStrings::SReplaceFile, {Info.fileName().toStdString()}))))
            return;
    }
    QFileDialog::accept();
}
