#pragma once
// Shared pieces of the window tests: scripted answers to message boxes, sample data, pictures.
#include <QString>
#include <QStringList>
#include <deque>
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

    // Queues the answer to the next question.
    void Answer(bool Yes) { Answers.push_back(Yes); }

    QStringList Shown;
    std::deque<bool> Answers;
    bool Unexpected = false;
};

// The folder of the bundled sample data.
std::string SamplesDir();
// Scans the sample folder into List with the list's current options.
void ScanSamples(TQXList& List);
// Saves a picture of Widget as <grab folder>/<Name>.png (the folder: QUORIX_GRAB_DIR, else the
// temporary folder) and returns its path.
QString GrabToPng(QWidget& Widget, const QString& Name);
