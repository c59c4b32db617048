/*
 * Scripted answers for the dialog interface used in window tests. Each question or modal dialog
 * takes the front of its own queue. An empty queue sets Unexpected and gives No or Rejected.
 * Helpers find the bundled samples and save widget pictures.
 */
#include "UiTestUtil.h"

#include <QDialog>
#include <QDir>
#include <QWidget>

#include "engine/uQuorix.h"

bool TQXScriptedDialogs::Ask(QWidget*, const QString& Text) {
    Shown << "Ask: " + Text;
    if (Answers.empty()) {
        Unexpected = true;
        return false;
    }
    bool Yes = Answers.front();
    Answers.pop_front();
    return Yes;
}

int TQXScriptedDialogs::Exec(QDialog& Dialog) {
    Shown << "Dialog: " + Dialog.objectName();
    if (DialogHandlers.empty()) {
        Unexpected = true;
        return QDialog::Rejected;
    }
    // The handler is moved out and popped before it runs, so a nested dialog opened inside it
    // takes the next handler, not this one.
    auto Handler = std::move(DialogHandlers.front());
    DialogHandlers.pop_front();
    return Handler(Dialog);
}

std::string SamplesDir() { return QUORIX_SAMPLES; }

// The trailing separator makes the path a folder; without it "samples" would be a file mask.
void ScanSamples(TQXList& List) { List.ScanPath(SamplesDir() + "/", false); }

QString GrabToPng(QWidget& Widget, const QString& Name) {
    // QUORIX_GRAB_DIR overrides the temporary folder, and mkpath creates any missing parents so
    // save has somewhere to write.
    QString Dir = qEnvironmentVariable("QUORIX_GRAB_DIR", QDir::tempPath());
    QDir().mkpath(Dir);
    QString Path = Dir + "/" + Name + ".png";
    Widget.grab().save(Path);
    return Path;
}
