#pragma once
// The save dialog of the CSV export: asks before replacing a file, and lets its owner refuse a
// chosen name while the dialog stays open.
#include <QFileDialog>
#include <functional>

class TQXExportDialog : public QFileDialog {
    Q_OBJECT
public:
    // Proposed: the full name of the file the dialog starts with.
    TQXExportDialog(QWidget* Parent, const QString& Proposed);

    // Asked with the chosen file before the dialog closes; false keeps it open.
    std::function<bool(const QString& FileName)> OnCanClose;
    // The chosen file after OK.
    QString FileName() const;

public slots:
    void accept() override;
};
