/*
 * Folder picker over a file-system model that lists directories only. An optional type box offers
 * the extension masks of the files in the current folder. OK sets FPath to the native path of the
 * selected folder. With the filter option, it also appends a separator and the chosen mask.
 */
#include "ui/fDirSelect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// The mask is taken from the last dot, so "a.tar.gz" gives "*.gz", "README" gives "*" and
// ".bashrc" gives "*.bashrc". Masks differing only in case are kept once: "A.TXT" then "b.txt"
// give just "*.TXT".
QStringList FileTypeMasks(const QStringList& FileNames) {
    QStringList Masks;
    for (const QString& Name : FileNames) {
        const qsizetype Dot = Name.lastIndexOf('.');
        const QString Mask = Dot < 0 ? QString("*") : "*" + Name.mid(Dot);
        if (!Masks.contains(Mask, Qt::CaseInsensitive)) Masks << Mask;
    }
    return Masks;
}

TfrmDirSelect::TfrmDirSelect(QWidget* Parent, const QString& InitialDir, int Options)
    : QDialog(Parent), FOptions(Options) {
    setObjectName("frmDirSelect");
    setWindowTitle("Select folder");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Hidden folders are listed too: game data often sits below ~/.local or a Wine prefix.
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    FModel->setRootPath(QDir::rootPath());

    stvFolder = new QTreeView(this);
    stvFolder->setObjectName("stvFolder");
    stvFolder->setModel(FModel);
    stvFolder->setHeaderHidden(true);
    // The size, type and date columns are hidden, leaving names only.
    for (int Column = 1; Column < FModel->columnCount(); ++Column) stvFolder->hideColumn(Column);
    stvFolder->setSelectionMode(QAbstractItemView::SingleSelection);
    stvFolder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column grows to the longest shown name and is not stretched to the view's width.
    stvFolder->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    stvFolder->header()->setStretchLastSection(false);

    pnlButton = new QWidget(this);
    pnlButton->setObjectName("pnlButton");
    pnlFilter = new QWidget(pnlButton);
    pnlFilter->setObjectName("pnlFilter");
    pnlFilter->setFixedWidth(132);
    lblType = new QLabel("Type: ", pnlFilter);
    lblType->setObjectName("lblType");
    cbbFilter = new QComboBox(pnlFilter);
    cbbFilter->setObjectName("cbbFilter");
    lblType->setBuddy(cbbFilter);
    auto* FilterLayout = new QHBoxLayout(pnlFilter);
    FilterLayout->setContentsMargins(0, 0, 0, 0);
    FilterLayout->addWidget(lblType);
    FilterLayout->addWidget(cbbFilter, 1);

    btnOK = new QPushButton("OK", pnlButton);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Cancel", pnlButton);
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* Button : {btnOK, btnCancel}) Button->setFixedWidth(75);
    auto* ButtonLayout = new QHBoxLayout(pnlButton);
    ButtonLayout->setContentsMargins(0, 0, 0, 0);
    ButtonLayout->addWidget(pnlFilter);
    ButtonLayout->addStretch(1);
    ButtonLayout->addWidget(btnOK);
    ButtonLayout->addWidget(btnCancel);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->addWidget(stvFolder, 1);
    Layout->addWidget(pnlButton);
    resize(374 + 16, 274 + 16);

    pnlFilter->setVisible(FOptions & doWithFilter);
    const QFileInfo Initial(InitialDir);
    // A missing path, or one that is not a folder, falls back to the application's folder.
    SelectFolder(Initial.isDir() ? Initial.absoluteFilePath() : QCoreApplication::applicationDirPath());
    // FPath holds this folder until OK replaces it.
    FPath = SelectedFolder();
    // The signal is connected after the first selection, so the next line fills the type box for
    // that folder explicitly.
    connect(stvFolder->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { stvFolderChange(); });
    if (FOptions & doWithFilter) stvFolderChange();
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    stvFolder->setFocus();
}

QString TfrmDirSelect::SelectedFolder() const {
    return QDir::toNativeSeparators(FModel->filePath(stvFolder->currentIndex()));
}

void TfrmDirSelect::SelectFolder(const QString& Folder) {
    const QModelIndex Index = FModel->index(QDir::cleanPath(Folder));
    stvFolder->setCurrentIndex(Index);
    stvFolder->scrollTo(Index, QAbstractItemView::PositionAtCenter);
}

void TfrmDirSelect::stvFolderChange() {
    if (!(FOptions & doWithFilter)) return;
    const QModelIndex Current = stvFolder->currentIndex();
    QStringList Names;
    // An empty path would list the working folder instead of none.
    if (Current.isValid())
        Names = QDir(FModel->filePath(Current)).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                          QDir::Name | QDir::IgnoreCase);
    QStringList Masks = FileTypeMasks(Names);
    cbbFilter->clear();
    // The box is enabled only for masks found in the folder. The "*.*" added next does not enable
    // it.
    cbbFilter->setEnabled(!Masks.isEmpty());
    if (FOptions & doWithAllFiles) Masks.prepend("*.*");
    cbbFilter->addItems(Masks);
    cbbFilter->setCurrentIndex(Masks.isEmpty() ? -1 : 0);
    // With doWithAllFiles, a folder that has only subfolders still shows "*.*" and keeps OK
    // enabled. Without that option, OK is disabled there.
    btnOK->setEnabled(!Masks.isEmpty());
}

void TfrmDirSelect::btnOKClick() {
    FPath = SelectedFolder();
    // With nothing selected, the dialog stays open.
    if (FPath.isEmpty()) return;
    if (FOptions & doWithFilter) {
        // "C:\Games" with "*.sav" gives "C:\Games\*.sav". A root such as "C:\" already ends in a
        // separator and gets no second one.
        if (!FPath.endsWith(QDir::separator())) FPath += QDir::separator();
        FPath += cbbFilter->currentText();
    }
    accept();
}
