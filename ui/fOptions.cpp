#include "ui/fOptions.h"

#include <algorithm>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uOptionsModel.h"

TfrmOptions::TfrmOptions(QWidget* AOwner, TQXList* ADataList)
    : TQXBaseFrame(AOwner, ADataList), FOptions(DataList().Options()) {
    setObjectName("frmOptions");
    vstOptions = new TQXCellTreeView(this);
    vstOptions->setObjectName("vstOptions");
    OptionsModel = new TQXOptionsModel(FOptions, vstOptions);
    vstOptions->setModel(OptionsModel);
    vstOptions->OnFocusChanging = [this](const QModelIndex& Index) { return vstOptionsFocusChanging(Index); };
    vstOptions->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
    vstOptions->setAlternatingRowColors(false);
    vstOptions->setUniformRowHeights(true);
    QHeaderView* Header = vstOptions->header();
    Header->setStretchLastSection(false);
    Header->setMinimumSectionSize(50);
    Header->resizeSection(TQXOptionsModel::ColName, 126);
    Header->resizeSection(TQXOptionsModel::ColValue, 261);
    Header->resizeSection(TQXOptionsModel::ColSave, 50);
    Header->setSectionResizeMode(TQXOptionsModel::ColValue, QHeaderView::Stretch);
    Header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(5, 5, 5, 5);
    Layout->addWidget(vstOptions);

    pmOptions = new QMenu(this);
    pmOptions->setObjectName("pmOptions");
    nReset = pmOptions->addAction("Reset to Defaults");
    nReset->setObjectName("nReset");
    nSaveAll = pmOptions->addAction("Save All");
    nSaveAll->setObjectName("nSaveAll");
    pmOptions->addSeparator();
    ExpertMode = pmOptions->addAction("Expert Mode");
    ExpertMode->setObjectName("ExpertMode");
    ExpertMode->setCheckable(true);
    connect(nReset, &QAction::triggered, this, [this] { nResetClick(); });
    connect(nSaveAll, &QAction::triggered, this, [this] { nSaveAllClick(); });
    connect(ExpertMode, &QAction::triggered, this, [this] { ExpertModeClick(true); });
    connect(vstOptions, &QWidget::customContextMenuRequested, this, &TfrmOptions::pmOptionsPopup);

    // Expert mode is on at every start: the item takes its enabled state as its check.
    ExpertMode->setChecked(ExpertMode->isEnabled());
    ExpertModeClick(false);
    ExpertMode->setEnabled(true);
    vstOptions->expandAll();
    // The names with their indents need more room than the 126 pixels of the narrow default.
    vstOptions->resizeColumnToContents(TQXOptionsModel::ColName);
    Header->resizeSection(TQXOptionsModel::ColName, std::max(126, Header->sectionSize(TQXOptionsModel::ColName)));
}

void TfrmOptions::ExpertModeClick(bool ByUser) {
    if (ByUser && ExpertMode->isChecked()) QXDialogs().Information(this, QXStrings::SExpertModeWarning);
    FOptions.SetValue(qxoExpertMode, ExpertMode->isChecked());
    OptionsModel->SetExpertMode(ExpertMode->isChecked());
    if (ExpertMode->isChecked()) vstOptions->expandRecursively(OptionsModel->index(qxoExpert, 0));
}

void TfrmOptions::nResetClick() {
    FOptions.ToDefaults();
    FOptions.SetSaveList({});
    Repaint();
}

void TfrmOptions::nSaveAllClick() {
    FOptions.SaveAll();
    Repaint();
}

void TfrmOptions::Repaint() {
    OptionsModel->Repaint();
    vstOptions->viewport()->update();
}

void TfrmOptions::pmOptionsPopup(const QPoint& Pos) {
    vstOptions->EndEditing();
    vstOptions->setFocus();
    pmOptions->popup(vstOptions->viewport()->mapToGlobal(Pos));
}

bool TfrmOptions::vstOptionsFocusChanging(const QModelIndex& NewIndex) const {
    return OptionsModel->NodeOption(NewIndex) != QXNoOption && NewIndex.column() != TQXOptionsModel::ColName &&
           !OptionsModel->IsDisabled(NewIndex);
}
