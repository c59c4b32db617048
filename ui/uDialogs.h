#pragma once
// Every message box and question of the window goes through one interface, so that tests can
// answer them without running a modal loop.
#include <QString>
#include <exception>

class QDialog;
class QWidget;

class IQXDialogs {
public:
    virtual ~IQXDialogs() = default;
    virtual void Information(QWidget* Parent, const QString& Text) = 0;
    virtual void Warning(QWidget* Parent, const QString& Text) = 0;
    virtual void Error(QWidget* Parent, const QString& Text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(QWidget* Parent, const QString& Text) = 0;
    // Runs a dialog modally and gives its result (QDialog::Accepted or Rejected).
    virtual int Exec(QDialog& Dialog);
};

// The dialogs in force: message boxes unless a test put its own in place.
IQXDialogs& QXDialogs();
// Shows an error of the configuration document as "Xml: <text>" in an error box.
void ShowXmlError(QWidget* Parent, const std::exception& Error);
// Replaces the dialogs (nullptr: back to message boxes); the caller keeps ownership.
void SetQXDialogs(IQXDialogs* Dialogs);
