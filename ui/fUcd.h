#pragma once
// The character sets frame: a grid of all code points grouped by Unicode block and coloured by
// category, in which the user checks the characters that count as text (by mouse, by typed range,
// by alphabet or block by block), chooses the grid's font, downloads fresh Unicode data and hosts
// the step-by-step scan frame.
#include "ui/fBaseFrame.h"

#include <functional>
#include <memory>

#include "charset/uCharList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QToolButton;
struct TQXRunResult;
class TQXOperationRunner;
class TQXUcdDelegate;
class TQXUcdModel;
class TQXUcdRangeEditor;
class TQXUcdView;
struct TQXUcdDownload;

class TfrmUcd : public TQXBaseFrame {
    Q_OBJECT
public:
    // The names of the "A" toggle's modes, by its tag.
    static constexpr const char* ModeLabels[2] = {"Char set", "Alphabet"};

    explicit TfrmUcd(QWidget* AOwner = nullptr, TQXList* ADataList = nullptr);
    // The frame with a step-by-step scan frame for the same list in pnlScan, wired both ways.
    static TfrmUcd* CreateWithScan(QWidget* AOwner, TQXList* ADataList);
    // Stores the frame's state and releases a font file it registered.
    ~TfrmUcd() override;

    QGroupBox* grpUcdFont;
    QComboBox* cbbUcdFont;
    QToolButton* btnUdcFont;
    QGroupBox* grpUcdUpdate;
    QCheckBox *chkUcdBlockData, *chkUcdC0ControlBlock, *chkUcdCharData, *chkUcdCategory, *chkAlphabets;
    QToolButton* btnUcdUpdate;
    QGroupBox* grpUcdSelectRange;
    QToolButton* btnUcdACToggle;
    TQXUcdRangeEditor* gpnlUcdRange;
    QComboBox* cbbAlphabet;
    QToolButton *btnUcdSelect, *btnUcdUnselect;
    QGroupBox* grpUcd;
    QToolButton *btnOnlyChecked, *btnOnlyLetter, *btnOnlyPrint, *btnScan;
    TQXUcdView* vstUcd;
    TQXUcdModel* UcdModel;
    TQXUcdDelegate* UcdDelegate;
    QWidget* pnlScan;
    QLabel* lblSearch;

    // Called with the pending selection after every change of the checked set the frame makes.
    TQXCharsSelectionEvent OnChecked;
    // Called when the checked set changed while the scan panel is shown: the scan frame refreshes
    // its character buttons from the table.
    std::function<void()> OnRefreshScanChars;
    // Called on resizing while the scan panel is shown, with ScanTextMaxHeight.
    std::function<void(int MaxTextHeight)> OnScanResize;

    // The pending selection; its first range is the range editor's.
    TQXCharsSelection& CharsSelection() { return FCharsSelection; }

    // Row and block checks anew from the table (after changes from outside), then "☑".
    void UpdateCheck();
    // The checks of the rows between the smallest and largest code point of Range anew, then "☑".
    void UcdUpdateNodesCheckOnRange(const TQXCharRangeList& Range);
    // The step-by-step scan frame shown in pnlScan, or nullptr.
    QWidget* ScanFrame() const { return FScanFrame; }
    // Puts Frame into pnlScan (the frame takes it over; a previous one is deleted).
    void SetScanFrame(QWidget* Frame);
    // The height the scan frame's text panel may take: a third of the grid group's client height.
    int ScanTextMaxHeight() const;
    // A character button of the scan frame: Down checks CP, up unchecks it; CP 0 does nothing.
    void ScanCharClick(UCS4Char CP, bool Down);
    // Makes the row of CP current (showing its block while "☑" is down).
    void GoToChar(UCS4Char CP);
    // Registers a font file for this program and names its family as the font list's first
    // item, releasing a file registered before; false (nothing changed) when it cannot be used.
    bool LoadFontFile(const QString& FileName);
    // Read: restores the stored state and fills the lists; otherwise stores the state.
    void ReadWriteConfig(bool Read);

    // Runs downloads on Runner (the window's, so that its progress bar and Cancel show them);
    // unset, the frame makes a runner of its own.
    void SetOperationRunner(TQXOperationRunner* Runner) { FRunner = Runner; }
    TQXOperationRunner& OperationRunner();
    // Whether a download of this frame is running.
    bool Updating() const { return FUpdating; }

    void vstUcdMouseDown(QMouseEvent* Event);
    void vstUcdMouseMove(QMouseEvent* Event);
    void vstUcdMouseUp(QMouseEvent* Event);
    void btnOnlyCheckedClick();
    // Refreshes the range editor from the first range (all edits but Sender) and repaints.
    void edtUcdSelectChange(QObject* Sender);
    void btnUcdSelectClick();
    void btnUcdUnselectClick();
    void btnUcdACToggleClick();
    void cbbAlphabetSelect();
    void cbbUcdFontChange();
    void cbbUcdFontKeyPress();
    void btnUdcFontClick();
    // Starts the download; while it runs, a second click cancels it.
    void btnUcdUpdateClick();
    void btnScanClick();
    void grpUcdSelectRangeEnter();
    void grpUcdSelectRangeExit();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    QGroupBox* BuildFontGroup();
    QGroupBox* BuildUpdateGroup();
    QGroupBox* BuildSelectRangeGroup();
    QGroupBox* BuildCharsGroup();
    void ConnectHandlers();
    void DoChecked();
    // Spans the block nodes over the row and fits the range editor after the blocks changed.
    void BlocksChanged();
    // The range editor's range, made when an alphabet left none.
    TQXCharRange& EditorRange();
    // Range cut to the table, so that no selection reaches past its end.
    TQXCharRangeList ClippedToTable(const TQXCharRangeList& Range) const;
    TQXCharType CheckLimit() const;
    void UpdateDone(const TQXRunResult& Result, TQXCharList& Fresh, bool Answered, const TQXUcdDownload& What);
    void SetUpdating(bool On);
    void FocusChanged(QWidget* Old, QWidget* Now);
    void ApplyFontFace(const QString& Face);
    // Unregisters the font file of the font list's first item, if any.
    void ReleaseFontFile();

    TQXCharsSelection FCharsSelection;
    QWidget* FScanFrame = nullptr;
    TQXOperationRunner* FRunner = nullptr;
    std::unique_ptr<TQXOperationRunner> FOwnRunner;
    bool FUpdating = false;
    QMetaObject::Connection FFocusConnection;
};
