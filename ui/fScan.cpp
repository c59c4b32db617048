/*
 * Scans for strings step by step: each ">" click or Return runs one step of TQXStepScan on a
 * background runner, from a file index and an offset, and shows the string found with one button
 * for each character not yet checked in the character list. FItemIndex carries the walk between
 * steps, with -1 meaning the files must be listed first, and FStringEnd and seOffset give where
 * the next step begins. While a step runs, the progress bar replaces the path row and an
 * application-wide event filter turns Escape into cancellation; StepDone restores the UI and
 * chooses the next start by result kind. FrameResize sizes the text panel to its buttons, up to
 * the limit set through SetTextPanelMaxHeight.
 */
#include "ui/fScan.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "engine/uQuorix.h"
#include "engine/uStepScan.h"
#include "strings/uStrings.h"
#include "ui/uDialogs.h"
#include "ui/uFlowLayout.h"
#include "ui/uOperationRunner.h"
#include "ui/uTextProgressBar.h"

// Where a step began and what its worker found; the worker writes it, the UI thread reads it
// after the worker has ended.
struct TfrmScan::TStep {
    bool Listing = false; // the files were listed first
    // The index of the file the step starts in.
    int From = 0;
    // The start within that file: a multiple of ScanStep, unless it is taken from FStringEnd.
    qint64 Offset = 0;
    // The configured scan step, raised to at least 1.
    qint64 ScanStep = 1;
    std::string Path;
    // Set when the listing finds no files; Found then stays default.
    bool NoFiles = false;
    TQXStepFound Found;
};

TfrmScan::TfrmScan(QWidget* AOwner, TQXList* ADataList)
    : TQXBaseFrame(AOwner, ADataList),
      FStepScan(std::make_unique<TQXStepScan>(DataList().CfgFileName())),
      FRunner(std::make_unique<TQXOperationRunner>(FStepScan->List())) {
    setObjectName("frmScan");
    // Line breaks in the hint are normalised to '\n' for the tooltips.
    const QString Hint = QXStr(QXStrings::SScanCharsHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    pnlText = new QWidget(this);
    pnlText->setObjectName("pnlText");
    edtText = new QLineEdit(pnlText);
    edtText->setObjectName("edtText");
    edtText->setReadOnly(true);
    pgsChars = new QScrollArea(pnlText);
    pgsChars->setObjectName("pgsChars");
    pgsChars->setWidgetResizable(true);
    pgsChars->setFrameShape(QFrame::NoFrame);
    pgsChars->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This widget is created without a parent; setWidget hands it to the scroll area, which then
    // owns it.
    pnlChars = new QWidget;
    pnlChars->setObjectName("pnlChars");
    pnlChars->setToolTip(Hint);
    // FrameResize asks this flow layout for its heightForWidth to size the panel.
    new TQXFlowLayout(pnlChars);
    pgsChars->setWidget(pnlChars);
    auto* TextLayout = new QVBoxLayout(pnlText);
    TextLayout->setContentsMargins(0, 4, 0, 0);
    TextLayout->addWidget(edtText);
    TextLayout->addWidget(pgsChars, 1);
    pnlText->hide();

    pbScan = new TQXTextProgressBar(this);
    pbScan->setObjectName("pbScan");
    pbScan->setTextVisible(false);
    pbScan->SetProgressTextIsPath(true);
    pbScan->hide();

    pnlMain = new QWidget(this);
    pnlMain->setObjectName("pnlMain");
    edtPath = new QLineEdit(pnlMain);
    edtPath->setObjectName("edtPath");
    seOffset = new QSpinBox(pnlMain);
    seOffset->setObjectName("seOffset");
    // Offsets above INT_MAX cannot be shown here; SetOffset clamps them into this range.
    seOffset->setRange(0, INT_MAX);
    seOffset->setAlignment(Qt::AlignRight);
    btnNextStr = new QToolButton(pnlMain);
    btnNextStr->setObjectName("btnNextStr");
    btnNextStr->setText(QStringLiteral(">"));
    // The square side, derived from the edit's height, is shared by the ">" button, the progress
    // bar and each character button.
    const int Side = edtPath->sizeHint().height() + 4;
    btnNextStr->setFixedSize(Side, Side);
    auto* MainLayout = new QHBoxLayout(pnlMain);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->addWidget(edtPath, 1);
    MainLayout->addWidget(seOffset);
    MainLayout->addWidget(btnNextStr);
    pbScan->setFixedHeight(Side);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->addWidget(pnlText);
    Layout->addWidget(pbScan);
    Layout->addWidget(pnlMain);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(btnNextStr, &QToolButton::clicked, this, [this] { btnNextStrClick(); });
    // Editing the path means the next step lists the files again.
    connect(edtPath, &QLineEdit::textChanged, this, [this] { FItemIndex = -1; });
    for (QLineEdit* Edit : {edtPath, edtText})
        connect(Edit, &QLineEdit::returnPressed, this, [this] {
            FItemIndex = -1;
            btnNextStrClick();
        });

    connect(FRunner.get(), &TQXOperationRunner::ProgressStarted, this, [this](qint64 Total) {
        FProgressShift = 0;
        while ((Total >> FProgressShift) > INT_MAX) ++FProgressShift;
        pbScan->setRange(0, int(Total >> FProgressShift));
        pbScan->setValue(0);
    });
    connect(FRunner.get(), &TQXOperationRunner::ProgressMoved, this,
            [this](qint64 Position) { pbScan->setValue(int(std::min<qint64>(Position >> FProgressShift, pbScan->maximum()))); });
    connect(FRunner.get(), &TQXOperationRunner::ProgressText, pbScan, &TQXTextProgressBar::SetProgressText);
}

TfrmScan::~TfrmScan() {
    FRunner.reset(); // cancels and joins a running step before the walk goes
    // The filter may still be installed if the frame is destroyed in the middle of a step.
    qApp->removeEventFilter(this);
}

bool TfrmScan::Scanning() const { return FRunner->Running(); }

void TfrmScan::Cancel() { FRunner->Cancel(); }

void TfrmScan::Wait() { FRunner->Wait(); }

void TfrmScan::btnNextStrClick() {
    // Only one step runs at a time.
    if (FRunner->Running()) return;
    edtText->clear();
    auto Step = std::make_shared<TStep>();
    Step->Listing = FItemIndex < 0;
    Step->From = std::max(FItemIndex, 0);
    // All characters of the last string allowed now: on after it; else at the scan step in it.
    const bool AllAllowed = !FCharButtons.isEmpty() &&
                            std::all_of(FCharButtons.begin(), FCharButtons.end(), [](QToolButton* B) { return B->isChecked(); });
    Step->ScanStep = std::max<int64_t>(DataList().Options().Int(qxoScanStep), 1);
    // For example, with ScanStep 4, a shown offset of 10 becomes 8.
    Step->Offset = AllAllowed ? FStringEnd : seOffset->value() / Step->ScanStep * Step->ScanStep;

    Step->Path = StdStr(edtPath->text());
    // The worker reads its own copy of the settings, taken here on the UI thread before it starts.
    FStepScan->CopySettings(DataList());
    TQXStepScan& Walk = *FStepScan;
    ShowProgress(true);
    FRunner->Run(
        [&Walk, Step] {
            if (Step->Listing && !Walk.FindFiles(Step->Path)) {
                Step->NoFiles = true;
                return;
            }
            Step->Found = Walk.Next(Step->From, Step->Offset);
        },
        [this, Step](const TQXRunResult& Result) {
            StepDone(Result, *Step);
            // A path set by the owner meanwhile is walked from its first file.
            if (StdStr(edtPath->text()) != Step->Path) FItemIndex = -1;
        });
}

void TfrmScan::StepDone(const TQXRunResult& Result, const TStep& Step) {
    ShowProgress(false);
    // FItemIndex stays -1, so the next step tries the listing again.
    if (Result.Kind == TQXRunResult::rkOk && Step.NoFiles) {
        FItemIndex = -1;
        QXDialogs().Information(this, QXStr(QXStrings::SFilesNotFound));
        return;
    }
    // Every outcome other than an empty listing replaces the old character buttons.
    ClearCharButtons();
    switch (Result.Kind) {
    case TQXRunResult::rkOk:
        if (Step.Found.Found) {
            const TQXStepFound& Found = Step.Found;
            FItemIndex = Found.FileIndex;
            FStringEnd = Found.After;
            // The next step starts one scan step past the found string's start; for example,
            // position 100 with step 4 gives 104.
            SetOffset(Found.Position + Step.ScanStep);
            for (UCS4Char C : Found.Chars)
                if (C != 0 && !DataList().CharList().GetChecked(C)) AddChar(char32_t(C));
            edtText->setText(QXStr(Found.Text));
            edtText->setCursorPosition(0);
            FrameResize();
            pgsChars->verticalScrollBar()->setValue(0);
            return;
        }
        // Past the last file: the next step starts again at the first.
        FItemIndex = 0;
        SetOffset(0);
        FrameResize();
        QXDialogs().Information(this, QXStr(QXStrings::SScanCompleted));
        return;
    case TQXRunResult::rkCancelled:
        // The next step reads the file it was stopped in again.
        FItemIndex = FStepScan->File();
        // If the cancelled step was still in its first file, it keeps its start offset; otherwise
        // it starts at 0.
        SetOffset(FItemIndex == Step.From ? Step.Offset : 0);
        FrameResize();
        return;
    case TQXRunResult::rkWarning:
    case TQXRunResult::rkError:
        // A file that cannot be read: the next step goes on with the file after it, or the walk
        // could never pass it.
        FItemIndex = FStepScan->File() + 1;
        SetOffset(0);
        FrameResize();
        if (Result.Kind == TQXRunResult::rkWarning)
            QXDialogs().Warning(this, Result.Message);
        else
            QXDialogs().Error(this, Result.Message);
        return;
    }
}

void TfrmScan::SetOffset(qint64 Offset) { seOffset->setValue(int(std::clamp<qint64>(Offset, 0, INT_MAX))); }

void TfrmScan::ShowProgress(bool On) {
    if (On) {
        QWidget* Focus = QApplication::focusWidget();
        // The focus is remembered only if it lies inside the frame, because hiding pnlMain can
        // take it away.
        FFocusBefore = Focus && isAncestorOf(Focus) ? Focus : nullptr;
        // The range stays 0 to 1 until the runner reports the total.
        pbScan->setRange(0, 1);
        pbScan->setValue(0);
        pbScan->SetProgressText({});
        // Filtering on qApp sees key events for every widget, which eventFilter then narrows to
        // this window.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    pnlText->setEnabled(!On);
    pnlMain->setVisible(!On);
    pbScan->setVisible(On);
    if (!On && FFocusBefore) FFocusBefore->setFocus();
}

bool TfrmScan::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    // Only Escape, inside this window, and only while a step runs is taken.
    if ((Type == QEvent::KeyPress || Type == QEvent::ShortcutOverride) && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->window() == window() &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape && FRunner->Running()) {
        // Taken before any shortcut of the window sees it.
        Event->accept();
        // Accepting ShortcutOverride keeps the key from any shortcut; cancelling only on KeyPress
        // means the step is cancelled once.
        if (Type == QEvent::KeyPress) FRunner->Cancel();
        return true;
    }
    return TQXBaseFrame::eventFilter(Watched, Event);
}

void TfrmScan::AddChar(char32_t Value) {
    // FCharCodes ensures one button for each code point.
    if (FCharCodes.contains(Value)) return;
    FCharCodes.insert(Value);
    auto* Button = new QToolButton(pnlChars);
    Button->setText(QString::fromUcs4(&Value, 1));
    Button->setCheckable(true);
    Button->setChecked(DataList().CharList().GetChecked(Value));
    Button->setFixedSize(btnNextStr->width(), btnNextStr->width());
    // The code point is kept on the button so that RefreshCharButtons can read it back.
    Button->setProperty("Tag", uint(Value));
    Button->setToolTip(pnlChars->toolTip());
    connect(Button, &QToolButton::clicked, this, [this, Value](bool Down) {
        if (OnCharClick) OnCharClick(Value, Down);
    });
    pnlChars->layout()->addWidget(Button);
    FCharButtons.append(Button);
}

void TfrmScan::ClearCharButtons() {
    // Deleting the buttons also removes them from the flow layout.
    qDeleteAll(FCharButtons);
    FCharButtons.clear();
    FCharCodes.clear();
}

void TfrmScan::RefreshCharButtons() {
    for (QToolButton* Button : FCharButtons)
        Button->setChecked(DataList().CharList().GetChecked(Button->property("Tag").toUInt()));
}

void TfrmScan::SetTextPanelMaxHeight(int Height) {
    // Negative limits are treated as 0.
    FTextPanelMaxHeight = std::max(Height, 0);
    FrameResize();
}

void TfrmScan::FrameResize() {
    const bool HasChars = !FCharButtons.isEmpty();
    // With no buttons the whole text panel is hidden, including the found text.
    pnlText->setVisible(HasChars);
    if (!HasChars) return;
    const QMargins Margins = pnlText->layout()->contentsMargins();
    // From the frame's own width: the scroller gets its width only when the layout runs.
    const QMargins Outer = layout()->contentsMargins();
    const int CharsWidth = width() - Outer.left() - Outer.right() - Margins.left() - Margins.right();
    const int CharsHeight = pnlChars->layout()->heightForWidth(std::max(CharsWidth, 1));
    // The height wanted is the top margin, the edit's height, the spacing and the height of the
    // button rows, plus 11.
    const int Wanted = Margins.top() + edtText->sizeHint().height() + pnlText->layout()->spacing() + CharsHeight + 11;
    // A scroll bar that is not needed would narrow the buttons' rows and then seem needed.
    pgsChars->setVerticalScrollBarPolicy(Wanted <= FTextPanelMaxHeight ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Above the limit, the panel keeps the limit and the scroll area scrolls the rows.
    pnlText->setFixedHeight(std::min(Wanted, FTextPanelMaxHeight));
}

void TfrmScan::resizeEvent(QResizeEvent* Event) {
    TQXBaseFrame::resizeEvent(Event);
    // A new width changes how many buttons fit in a row, and so the height the panel needs.
    FrameResize();
}
