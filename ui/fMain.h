#pragma once
// The program's window: the path box, the options, result and filter panels, the preset bars and
// the button row with the progress bar, Export and Pack. Long operations run on a worker thread
// while the window is disabled but for the progress bar and its Cancel button.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/uQuorixOptions.h"
#include "ui/fPresetBars.h"
#include "ui/uOperationRunner.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QSplitterHandle;
class QTimer;
class QToolButton;
class TQXFilterData;
class TQXList;
class TQXTextProgressBar;
class TfrmFilter;
class TfrmOptions;
class TfrmResult;
class TfrmUcd;
class TQXTaskbarProgress;
class TQXUpdateCheck;

class TfrmMain : public QMainWindow, private IQXPresetHost {
    Q_OBJECT
public:
    // CfgFileName empty: the installation's configuration file.
    explicit TfrmMain(const std::string& CfgFileName = {}, QWidget* Parent = nullptr);
    // Stores the presets and the window's state, then frees the frames and the engine.
    ~TfrmMain() override;

    TQXList& DataList() { return *FList; }

    QWidget* pnlMain;
    QGroupBox* grpPath;
    QComboBox* cbbPath;
    QPushButton* btnPath;
    QPushButton* btnCsv;
    QSplitter* splMain;
    QGroupBox* grpOptions;
    QSplitterHandle* splOptions;
    QWidget* pnlResult;
    QGroupBox* grpResult;
    QSplitterHandle* splFilter;
    QWidget* pnlFilter;
    QGroupBox* grpFilter;
    TfrmPresetBars* pnlPresets;
    QWidget* pnlButtons;
    QToolButton* btnHelp;
    QToolButton* btnOptions;
    QToolButton* btnFilter;
    QToolButton* btnPresets;
    QToolButton* btnChars;
    TQXTextProgressBar* pbMain;
    QPushButton* btnCancel;
    QAction* nCancel;
    QLabel* lblStatus;
    QToolButton* btnExport;
    QMenu* pmExport;
    QAction* nExportAfterOpening;
    QPushButton* btnPack;
    QCheckBox* chkCheckUpdate;
    QTimer* tmrNewVersion;
    TfrmOptions* frmOptions;
    TfrmResult* frmResult;
    TfrmFilter* frmFilter;
    // The character sets frame while "C" is down, else nullptr.
    TfrmUcd* frmUcd = nullptr;

    // Enter in the path box (and "..." and "csv" after their dialogs): opens the box's text.
    void cbbPathKeyDown(Qt::KeyboardModifiers Shift);
    void btnPathClick();
    void btnCsvClick();
    void btnExportClick();
    // The export dialog's close check: false (with a warning) for the file named in the path box.
    bool dlgExportCanClose(const QString& FileName);
    void btnPackClick();
    void btnOptionsClick();
    void btnFilterClick();
    void btnPresetsClick();
    // Character-set mode: the character sets frame with its step-by-step scan takes the place of
    // the path, options, result and filter panels while "C" is down.
    void btnCharsClick();
    void btnHelpClick();
    void btnCancelClick();
    void nExportOptionClick(QAction* Item);
    // Puts the export option items' checks in line with the options (255: all of them).
    void RefreshExportOptions(uint8_t Option);
    // Opens a dropped folder or CSV file as if typed into the path box.
    bool OpenDroppedPath(const QString& Path);

    // "To Filter": focuses the pattern that filtered a string.
    void SelectFilterPattern(const TQXFilterData* Filter);
    // Leaving the filter or result panel, or "Update": re-applies a changed filter list.
    void pnlFilterExit(bool FromUpdate);
    // The welcome box, while the stored form Tag is 0.
    void FormActivate();
    // The panels' widths from their stored percentages.
    void FormResize();
    // Shows an error (IsError) or warning box, with the taskbar in the error or paused state.
    void ReportError(const QString& Message, bool IsError);
    // FromChecker: a finished update check, which found a newer version or not. The blinking
    // "!"/"?" in bold follows tmrNewVersion.
    void UpdateCheckDone(bool FromChecker, bool NewVersion);
    void tmrNewVersionTimer();

    // Whether a long operation is running; Wait blocks until it has ended and reported.
    bool Running() const;
    void WaitForOperation();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    using TOperationDone = std::function<void(const TQXRunResult&)>;

    // What the preset bars ask of the window.
    QString PathText() const override;
    bool FilterButtonDown() const override;
    void SetFilterButtonDown(bool Down) override;
    void ReloadFilterTree() override;
    void RepaintOptions() override;
    void RepaintResult() override;
    void RefreshExportOptions() override { RefreshExportOptions(QXNoOption); }
    void SetFilterPending(int Tag) override;
    void RefreshCharChecks() override;
    void pnlFilterExit() override { pnlFilterExit(false); }
    // Runs a preset bar handler for the window; shows what it throws.
    void PresetAction(const std::function<void()>& Action);

    void CreateLayout();
    void CreateButtonRow();
    void CreateExportMenu();
    void ConnectHandlers();
    void ReadWriteConfig(bool Read);
    void WriteConfig();
    // The splitter's percentage after a drag, kept within its bounds.
    void splMainMoved();
    void OptionsChanged(uint8_t Option, bool IsSave);
    void FilterChanged();
    void UpdateCharsButton();
    void CharsChecked();
    // A download of the character sets frame ran on the window's runner: its bar goes with it.
    void FrameOperationFinished();
    void StartUpdateCheck();

    // Opening a path, after the operation is decided.
    void OpenScan(const QString& Path);
    void OpenImport(const QString& Path);
    void OpenDone(const QString& Path, bool Scanned);
    void ExportTo(const QString& FileName);

    // Runs Work on the worker thread with the window disabled; Done runs on the UI thread after
    // it ended (an error, warning or cancel is reported after Done). False when one is running.
    bool RunOperation(std::function<void()> Work, TOperationDone Done = {});
    void EnablePanels(bool Enabled);
    void DoStartProgress(qint64 Max);
    void DoProgress(qint64 Position);
    void DoProgressText(const QString& Text);
    void EndOperation(const TQXRunResult& Result, const TOperationDone& Done);
    void SetButtonsAfterOpening(bool ExportEnabled);

    std::unique_ptr<TQXList> FList;
    TQXOperationRunner* FRunner;
    std::unique_ptr<TQXTaskbarProgress> FTaskbar;
    TQXUpdateCheck* FUpdateCheck;
    QMetaObject::Connection FFocusWatch;
    // Where the focus was when an operation began; it goes back there at the end.
    QPointer<QWidget> FFocusBefore;
    // Option changes an operation made on its thread, applied when it has ended.
    std::vector<std::pair<uint8_t, bool>> FPendingOptionChanges;
    bool FActivated = false;
    bool FExportEnabledBefore = false;
};
