/*
 * Routes the window's messages and questions through a replaceable IQXDialogs. The default
 * implementation shows QMessageBox boxes titled with the application name, and SetQXDialogs swaps
 * in another implementation, such as a test's.
 */
#include "ui/uDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "strings/uStrings.h"

namespace {

class TQXMessageBoxes final : public IQXDialogs {
public:
    void Information(QWidget* Parent, const QString& Text) override {
        QMessageBox::information(Parent, Title(), Text);
    }
    void Warning(QWidget* Parent, const QString& Text) override { QMessageBox::warning(Parent, Title(), Text); }
    void Error(QWidget* Parent, const QString& Text) override { QMessageBox::critical(Parent, Title(), Text); }
    bool Ask(QWidget* Parent, const QString& Text) override {
        return QMessageBox::question(Parent, Title(), Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

private:
    static QString Title() { return QApplication::applicationName(); }
};

TQXMessageBoxes MessageBoxes;
// Current is never null: SetQXDialogs falls back to MessageBoxes when given nullptr.
IQXDialogs* Current = &MessageBoxes;

} // namespace

// By default runs the dialog's own modal loop; an override can return a result without showing it.
int IQXDialogs::Exec(QDialog& Dialog) { return Dialog.exec(); }

IQXDialogs& QXDialogs() { return *Current; }

void ShowXmlError(QWidget* Parent, const std::exception& Error) {
    // The exception's what() text is filled into SXmlError and shown through whichever dialogs are
    // in force.
    QXDialogs().Error(Parent, QString::fromStdString(QXStrings::Format(QXStrings::SXmlError, {Error.what()})));
}

void SetQXDialogs(IQXDialogs* Dialogs) { Current = Dialogs ? Dialogs : &MessageBoxes; }
