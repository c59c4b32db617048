#pragma once
// Shared pieces of the window tests: scripted answers to message boxes, sample data, pictures.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>

#include "ui/uDialogs.h"

class QWidget;
class TQXList;

// Answers questions from a queue and records every box shown ("Kind: text"). A question with no
// queued answer is recorded as unexpected and answered No.
class TQXScriptedDialogs final : public IQXDialogs {
public:
    TQXScriptedDialogs() { SetQXDialogs(this); }
    ~TQXScriptedDialogs() override { SetQXDialogs(nullptr); }

    void Information(QWidget*, const QString& Text) override { Shown << "Information: " + Text; }
    void Warning(QWidget*, const QString& Text) override { Shown << "Warning: " + Text; }
    void Error(QWidget*, const QString& Text) override { Shown << "Error: " + Text; }
    bool Ask(QWidget*, const QString& Text) override;
    // Runs the next queued handler on the dialog (recorded as "Dialog: <objectName>"); with none
    // queued the dialog is rejected and recorded as unexpected.
    int Exec(QDialog& Dialog) override;

    // Queues the answer to the next question.
    void Answer(bool Yes) { Answers.push_back(Yes); }
    // Queues what the next modal dialog does; it returns the dialog's result.
    void OnDialog(std::function<int(QDialog&)> Handler) { DialogHandlers.push_back(std::move(Handler)); }

    QStringList Shown;
    std::deque<bool> Answers;
    std::deque<std::function<int(QDialog&)>> DialogHandlers;
    bool Unexpected = false;
};

// The folder of the bundled sample data.
std::string SamplesDir();
// Scans the sample folder into List with the list's current options.
void ScanSamples(TQXList& List);
// Saves a picture of Widget as <grab folder>/<Name>.png (the folder: QUORIX_GRAB_DIR, else the
// temporary folder) and returns its path.
QString GrabToPng(QWidget& Widget, const QString& Name);
