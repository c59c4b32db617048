#pragma once
// Picks the folder to scan and a file mask built from the extensions of the files it holds.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

enum TDirDialogOption { doWithFilter = 1, doWithAllFiles = 2 };

class TfrmDirSelect : public QDialog {
    Q_OBJECT
public:
    // Starts in InitialDir when that is an existing folder, otherwise in the program's folder.
    TfrmDirSelect(QWidget* Parent, const QString& InitialDir, int Options = doWithFilter | doWithAllFiles);

    // The chosen folder; after OK with the type row shown, followed by a separator and the mask.
    QString Path() const { return FPath; }
    // The folder selected in the tree (native separators).
    QString SelectedFolder() const;
    // Shows Folder in the tree and selects it.
    void SelectFolder(const QString& Folder);

    QTreeView* stvFolder;
    QWidget* pnlButton;
    QWidget* pnlFilter;
    QLabel* lblType;
    QComboBox* cbbFilter;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void stvFolderChange();
    void btnOKClick();

private:
    QFileSystemModel* FModel;
    int FOptions;
    QString FPath;
};

// One mask per extension of FileNames ("*.dat", "*" for a name without one), in the order in which
// the names first show it; extensions differing only in case count once, as masks ignore case.
QStringList FileTypeMasks(const QStringList& FileNames);
