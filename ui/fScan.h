#pragma once
// The step-by-step scan: walks the files of a path one found string at a time and shows, for the
// string, one toggle button per character the character table does not allow yet. Each step reads
// on a worker thread with a copy of the engine's settings; the engine's store and progress are
// never touched, and Escape stops a step.
#include "ui/fBaseFrame.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TQXOperationRunner;
class TQXStepScan;
class TQXTextProgressBar;
struct TQXRunResult;
struct TQXStepFound;

class TfrmScan : public TQXBaseFrame {
    Q_OBJECT
public:
    explicit TfrmScan(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);
    // Cancels and waits for a running step.
    ~TfrmScan() override;

    QWidget* pnlText;
    QLineEdit* edtText;
    QScrollArea* pgsChars;
    QWidget* pnlChars;
    TQXTextProgressBar* pbScan;
    QWidget* pnlMain;
    QLineEdit* edtPath;
    QSpinBox* seOffset;
    QToolButton* btnNextStr;

    // A character button was clicked: its code point and whether it is down now.
    std::function<void(char32_t CP, bool Down)> OnCharClick;

    // ">": starts the next step (nothing while one runs); its outcome arrives on the UI thread.
    void btnNextStrClick();
    // Sets every character button down exactly when the table checks its code point.
    void RefreshCharButtons();
    // The owner's limit for the text panel; beyond it the character buttons scroll.
    void SetTextPanelMaxHeight(int Height);
    // Fits the text panel to the found string and all rows of character buttons.
    void FrameResize();

    // The walk's file (-1: the files are listed at the next step).
    int ItemIndex() const { return FItemIndex; }
    const QList<QToolButton*>& CharButtons() const { return FCharButtons; }
    bool Scanning() const;
    void Cancel();
    // Blocks until a running step has ended and its outcome is shown (tests).
    void Wait();
    // The walk the steps run on; its progress reports them on the worker thread.
    TQXStepScan& StepScan() { return *FStepScan; }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    // Escape anywhere in the window stops a running step.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TStep; // what a step's worker hands back
    void AddChar(char32_t Value);
    void ClearCharButtons();
    void ShowProgress(bool On);
    void StepDone(const TQXRunResult& Result, const TStep& Step);
    void SetOffset(qint64 Offset);

    std::unique_ptr<TQXStepScan> FStepScan;
    std::unique_ptr<TQXOperationRunner> FRunner; // after FStepScan: stopped before the walk goes
    int FItemIndex = -1;
    qint64 FStringEnd = 0; // right after the last found string
    QList<QToolButton*> FCharButtons;
    QSet<char32_t> FCharCodes; // the code points of FCharButtons
    int FTextPanelMaxHeight = QWIDGETSIZE_MAX;
    int FProgressShift = 0; // a file beyond the bar's int range is shown in coarser units
    QPointer<QWidget> FFocusBefore;
};
