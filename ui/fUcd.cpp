/*
 * Builds the character sets frame as four stacked groups (font, update options, range selection,
 * and the grid with its side buttons and hidden scan panel), then wires the widgets' signals and
 * the view's callbacks to the frame's handlers. The constructor reads the stored state before it
 * sizes the grid, because the restored face goes into the delegate's character font, which is then
 * scaled to three times the grid's point size. The destructor stops its own download runner, cuts
 * the focus connection, stores the state and then unregisters a font file, in that order. Showing
 * or resizing the scan panel reaches whatever frame SetScanFrame installed only through
 * OnScanResize and OnRefreshScanChars.
 */
#include "ui/fUcd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <system_error>

#include "base/uHttp.h"
#include "charset/uUcdCache.h"
#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "ui/fPresetBars.h"
#include "ui/uDialogs.h"
#include "ui/uOperationRunner.h"
#include "ui/uQtComponent.h"
#include "ui/uUcdDelegate.h"
#include "ui/uUcdModel.h"
#include "ui/uUcdRangeEditor.h"
#include "ui/uUcdView.h"

namespace {
// Pixel height of a grid row; the header and each character column are three times it (72 with
// this value), and the tree indent is two thirds of it (16).
constexpr int DefaultNodeHeight = 24;

// An empty Hint leaves the button without a tooltip.
QToolButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint = {}) {
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(Name);
    Button->setText(Caption);
    Button->setToolTip(Hint);
    return Button;
}

QCheckBox* NewCheck(QWidget* Parent, const char* Name, const QString& Caption, bool Checked) {
    auto* Check = new QCheckBox(Caption, Parent);
    Check->setObjectName(Name);
    Check->setChecked(Checked);
    return Check;
}
} // namespace

TfrmUcd::TfrmUcd(QWidget* AOwner, TQXList* ADataList) : TQXBaseFrame(AOwner, ADataList) {
    setObjectName("frmUcd");
    // The pending selection starts as the single code point 0, so it already has a first range for
    // the range editor before any gesture.
    SetSingleCharRange(FCharsSelection.Range, 0, 0);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(BuildFontGroup());
    Layout->addWidget(BuildUpdateGroup());
    Layout->addWidget(BuildSelectRangeGroup());
    // Stretch 1: the characters group takes all height the other three groups leave.
    Layout->addWidget(BuildCharsGroup(), 1);
    // Wired only after every group is built, since the handlers reach widgets of all of them.
    ConnectHandlers();

    // Reading restores the face through ApplyFontFace, so the font read back here already has the
    // stored family.
    ReadWriteConfig(true);

    // The characters are drawn three times the grid's size; a row is as high as the header and a
    // code point column as wide.
    QFont CharFont = UcdDelegate->CharFont();
    // Scaled from the grid's own size, not the character font's: a 9-point grid gives 27-point
    // characters.
    CharFont.setPointSizeF(vstUcd->font().pointSizeF() * 3);
    UcdDelegate->SetCharFont(CharFont);
    vstUcd->header()->setFont(CharFont);
    const int HeaderHeight = 3 * DefaultNodeHeight;
    UcdDelegate->SetRowHeights(DefaultNodeHeight, HeaderHeight);
    QHeaderView* Header = vstUcd->header();
    // Lets sections be narrower than the style's default, so the tree column can take exactly the
    // width computed below.
    Header->setMinimumSectionSize(1);
    Header->setStretchLastSection(true);
    // The tree column holds the indent of a row (two levels) and its check box.
    vstUcd->setIndentation(DefaultNodeHeight * 2 / 3);
    const int CheckWidth = vstUcd->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, vstUcd);
    // Two indent levels, the check box and 8 px of room: with a 13 px indicator that is 2 * 16 +
    // 13 + 8 = 53 px.
    Header->resizeSection(TQXUcdModel::ColTree, 2 * vstUcd->indentation() + CheckWidth + 8);
    // Each character column is square: as wide as the header is high (72 px).
    for (int Column = TQXUcdModel::ColFirstChar; Column < TQXUcdModel::ColumnCount; ++Column)
        Header->resizeSection(Column, HeaderHeight);
    // Needs the model in place: it spans the block rows and sets the range editor's upper bound.
    BlocksChanged();
}

TfrmUcd::~TfrmUcd() {
    // A running download ends first: it works on the list.
    FOwnRunner.reset();
    // Destroying the children moves the focus; this frame is no longer there to follow it.
    disconnect(FFocusConnection);
    // Stored while the widgets still hold their state; the font file is released only afterwards,
    // since its path is stored from the font list's tooltip.
    ReadWriteConfig(false);
    ReleaseFontFile();
}

QGroupBox* TfrmUcd::BuildFontGroup() {
    grpUcdFont = new QGroupBox("Font", this);
    grpUcdFont->setObjectName("grpUcdFont");
    cbbUcdFont = new QComboBox(grpUcdFont);
    cbbUcdFont->setObjectName("cbbUcdFont");
    cbbUcdFont->setEditable(true);
    // Typed text (a family or a font file's path) is never added as an item; Enter hands it to
    // cbbUcdFontKeyPress.
    cbbUcdFont->setInsertPolicy(QComboBox::NoInsert);
    btnUdcFont = NewButton(grpUcdFont, "btnUdcFont", "...");
    auto* Row = new QHBoxLayout(grpUcdFont);
    Row->addWidget(cbbUcdFont, 1);
    Row->addWidget(btnUdcFont);
    return grpUcdFont;
}

QGroupBox* TfrmUcd::BuildUpdateGroup() {
    grpUcdUpdate = new QGroupBox("Update Data", this);
    grpUcdUpdate->setObjectName("grpUcdUpdate");
    chkUcdBlockData = NewCheck(grpUcdUpdate, "chkUcdBlockData", "Block Data", true);
    chkUcdC0ControlBlock = NewCheck(grpUcdUpdate, "chkUcdC0ControlBlock", "C0 Control Block", true);
    chkUcdCharData = NewCheck(grpUcdUpdate, "chkUcdCharData", "Char Data", false);
    chkUcdCategory = NewCheck(grpUcdUpdate, "chkUcdCategory", "Categories", true);
    // Disabled to match "Char Data" starting unchecked; the toggled connection and ReadWriteConfig
    // keep it following that box.
    chkUcdCategory->setEnabled(false);
    chkAlphabets = NewCheck(grpUcdUpdate, "chkAlphabets", "Alphabets", false);
    // ReadWriteConfig replaces the arrow with "U" when the button's font has no glyph for it.
    btnUcdUpdate = NewButton(grpUcdUpdate, "btnUcdUpdate", QString::fromUtf8("↻"), "Update");
    auto* Grid = new QGridLayout(grpUcdUpdate);
    int Column = 0;
    // Each box gets its own stretching column of the one row; the update button sits after them in
    // a column without stretch.
    for (QCheckBox* Check : {chkUcdBlockData, chkUcdC0ControlBlock, chkUcdCharData, chkUcdCategory, chkAlphabets}) {
        Grid->addWidget(Check, 0, Column);
        Grid->setColumnStretch(Column++, 1);
    }
    Grid->addWidget(btnUcdUpdate, 0, Column);
    return grpUcdUpdate;
}

QGroupBox* TfrmUcd::BuildSelectRangeGroup() {
    grpUcdSelectRange = new QGroupBox("Select Range", this);
    grpUcdSelectRange->setObjectName("grpUcdSelectRange");
    // Tag 1 shows the range editor; the caption and tooltip name the mode a click switches to
    // ("A", "Alphabet").
    btnUcdACToggle = NewButton(grpUcdSelectRange, "btnUcdACToggle", "A", ModeLabels[1]);
    btnUcdACToggle->setProperty("Tag", 1);
    gpnlUcdRange = new TQXUcdRangeEditor(grpUcdSelectRange);
    cbbAlphabet = new QComboBox(grpUcdSelectRange);
    cbbAlphabet->setObjectName("cbbAlphabet");
    // Shown in place of the range editor only while the toggle's tag is 0.
    cbbAlphabet->setVisible(false);
    btnUcdSelect = NewButton(grpUcdSelectRange, "btnUcdSelect", "+");
    btnUcdUnselect = NewButton(grpUcdSelectRange, "btnUcdUnselect", "-");
    auto* Row = new QHBoxLayout(grpUcdSelectRange);
    Row->addWidget(btnUcdACToggle);
    Row->addWidget(gpnlUcdRange, 1);
    Row->addWidget(cbbAlphabet, 1);
    Row->addWidget(btnUcdSelect);
    Row->addWidget(btnUcdUnselect);
    return grpUcdSelectRange;
}

QGroupBox* TfrmUcd::BuildCharsGroup() {
    grpUcd = new QGroupBox("Characters Sets", this);
    grpUcd->setObjectName("grpUcd");
    vstUcd = new TQXUcdView(grpUcd);
    vstUcd->setObjectName("vstUcd");
    // The model reads the data list's character table; the delegate gets the pending selection by
    // reference, so painting shows it as it changes.
    UcdModel = new TQXUcdModel(DataList().CharList(), vstUcd);
    vstUcd->setModel(UcdModel);
    UcdDelegate = new TQXUcdDelegate(*UcdModel, FCharsSelection, vstUcd);
    vstUcd->setItemDelegate(UcdDelegate);
    vstUcd->setHeaderHidden(true);
    vstUcd->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto* Buttons = new QWidget(grpUcd);
    Buttons->setObjectName("pnlUcdButtons");
    btnOnlyChecked = NewButton(Buttons, "btnOnlyChecked", QString::fromUtf8("☑"), "Show only checked blocks");
    btnOnlyLetter = NewButton(Buttons, "btnOnlyLetter", "L", "Check letters only");
    btnOnlyPrint = NewButton(Buttons, "btnOnlyPrint", "P", "Check printable chars only");
    btnScan = NewButton(Buttons, "btnScan", "S", "Step-by-Step Scan");
    // All four stay down or up on their own; "P" starts down, so block checks are limited to
    // printable characters until the user changes it.
    for (QToolButton* Button : {btnOnlyChecked, btnOnlyLetter, btnOnlyPrint, btnScan}) {
        Button->setCheckable(true);
        Button->setAutoRaise(true);
    }
    btnOnlyPrint->setChecked(true);
    auto* Column = new QVBoxLayout(Buttons);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->addWidget(btnOnlyChecked);
    Column->addWidget(btnOnlyLetter);
    Column->addWidget(btnOnlyPrint);
    Column->addStretch(1);
    Column->addWidget(btnScan);

    // Hidden until "S" is down; it hosts the frame given to SetScanFrame.
    pnlScan = new QWidget(grpUcd);
    pnlScan->setObjectName("pnlScan");
    pnlScan->setVisible(false);
    auto* ScanLayout = new QVBoxLayout(pnlScan);
    ScanLayout->setContentsMargins(0, 0, 0, 0);

    // A child of the grid, so it floats over it instead of taking layout space.
    lblSearch = new QLabel(vstUcd);
    lblSearch->setObjectName("lblSearch");
    lblSearch->setAutoFillBackground(true);
    lblSearch->setBackgroundRole(QPalette::ToolTipBase);
    lblSearch->setForegroundRole(QPalette::ToolTipText);
    lblSearch->setVisible(false);

    auto* Grid = new QGridLayout(grpUcd);
    Grid->addWidget(vstUcd, 0, 0);
    // The side buttons span both rows, beside the grid and the scan panel.
    Grid->addWidget(Buttons, 0, 1, 2, 1);
    Grid->addWidget(pnlScan, 1, 0);
    // Only the grid's row stretches; the scan panel keeps the height its frame asks for.
    Grid->setRowStretch(0, 1);
    return grpUcd;
}

void TfrmUcd::ConnectHandlers() {
    vstUcd->OnMouseDown = [this](QMouseEvent* Event) { vstUcdMouseDown(Event); };
    vstUcd->OnMouseMove = [this](QMouseEvent* Event) { vstUcdMouseMove(Event); };
    vstUcd->OnMouseUp = [this](QMouseEvent* Event) { vstUcdMouseUp(Event); };
    // Empty text hides the label; otherwise it is sized to the text, placed 10 px inside the
    // grid's bottom-right corner and raised above the viewport.
    vstUcd->OnSearchText = [this](const QString& Text) {
        lblSearch->setVisible(!Text.isEmpty());
        if (Text.isEmpty()) return;
        lblSearch->setText(Text);
        lblSearch->adjustSize();
        lblSearch->move(vstUcd->width() - lblSearch->width() - 10, vstUcd->height() - lblSearch->height() - 10);
        lblSearch->raise();
    };
    // Writes the edited end into the first range (made from the editor when none is left), moves
    // the grid there and refreshes every other edit but Source.
    gpnlUcdRange->OnChange = [this](TQXUcdRangeEditor::TEnd End, UCS4Char Value, QObject* Source) {
        TQXCharRange& Range = EditorRange();
        (End == TQXUcdRangeEditor::reFirst ? Range.FirstChar : Range.LastChar) = Value;
        GoToChar(Value);
        edtUcdSelectChange(Source);
    };
    connect(btnOnlyChecked, &QToolButton::clicked, this, [this] { btnOnlyCheckedClick(); });
    // "L" and "P" exclude each other, but both may be up.
    connect(btnOnlyLetter, &QToolButton::toggled, this, [this](bool On) {
        if (On) btnOnlyPrint->setChecked(false);
    });
    connect(btnOnlyPrint, &QToolButton::toggled, this, [this](bool On) {
        if (On) btnOnlyLetter->setChecked(false);
    });
    connect(btnScan, &QToolButton::clicked, this, [this] { btnScanClick(); });
    connect(btnUcdSelect, &QToolButton::clicked, this, [this] { btnUcdSelectClick(); });
    connect(btnUcdUnselect, &QToolButton::clicked, this, [this] { btnUcdUnselectClick(); });
    connect(btnUcdACToggle, &QToolButton::clicked, this, [this] { btnUcdACToggleClick(); });
    connect(cbbAlphabet, &QComboBox::activated, this, [this] { cbbAlphabetSelect(); });
    // On an editable list this also fires on each typed character, so the grid's font follows the
    // typing.
    connect(cbbUcdFont, &QComboBox::currentTextChanged, this, [this] { cbbUcdFontChange(); });
    // Enter tries the typed text as a font file's path.
    connect(cbbUcdFont->lineEdit(), &QLineEdit::returnPressed, this, [this] { cbbUcdFontKeyPress(); });
    connect(btnUdcFont, &QToolButton::clicked, this, [this] { btnUdcFontClick(); });
    connect(btnUcdUpdate, &QToolButton::clicked, this, [this] { btnUcdUpdateClick(); });
    // "C0 Control Block" is usable only with "Block Data", "Categories" only with "Char Data".
    connect(chkUcdBlockData, &QCheckBox::toggled, chkUcdC0ControlBlock, &QWidget::setEnabled);
    connect(chkUcdCharData, &QCheckBox::toggled, chkUcdCategory, &QWidget::setEnabled);
    // Kept so that the destructor can cut it; FocusChanged tracks focus entering or leaving the
    // range group and the scan panel.
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, &TfrmUcd::FocusChanged);
}

void TfrmUcd::BlocksChanged() {
    // Each top-level row is a block node and spans the whole width.
    for (int Row = 0; Row < UcdModel->rowCount(); ++Row) vstUcd->setFirstColumnSpanned(Row, {}, true);
    const UCS4Char Count = DataList().CharList().Count();
    // The editor's maximum is the last code point of the table: a count of 0x110000 gives
    // 0x10FFFF; an empty table gives 0 instead of wrapping below zero.
    gpnlUcdRange->SetMax(Count > 0 ? Count - 1 : 0);
}

void TfrmUcd::ReadWriteConfig(bool Read) {
    const std::string& CfgFileName = DataList().CfgFileName();
    // Stored and Properties pair up by index, eleven entries each; the font list appears twice,
    // its text being the face and its tooltip ("Hint") the path of a registered font file.
    QObject* const Stored[] = {cbbUcdFont,  cbbUcdFont,   chkUcdBlockData, chkUcdC0ControlBlock,
                               chkUcdCharData, chkUcdCategory, chkAlphabets, cbbAlphabet,
                               btnOnlyChecked, btnOnlyLetter, btnOnlyPrint};
    const char* const Properties[] = {"Text",    "Hint",    "Checked", "Checked", "Checked", "Checked",
                                      "Checked", "Text",    "Down",    "Down",    "Down"};
    try {
        // Writing returns here, so the fixes after the try block run on reading only.
        if (!Read) {
            IXmlDoc Doc = OpenConfigDoc(CfgFileName);
            TQXQtComponent Owner(*this);
            for (size_t i = 0; i < std::size(Stored); ++i) {
                TQXQtComponent Component(*Stored[i]);
                Doc->WriteComponent(&Owner, Component, Properties[i]);
            }
            Doc->Save();
            return;
        }
        // The lists are filled first, so that the stored texts find their items.
        cbbUcdFont->addItems(QFontDatabase::families());
        // No family is chosen unless the restored text picks one; an empty text falls back to the
        // grid's family below.
        cbbUcdFont->setCurrentIndex(-1);
        FillComboFromXml(CfgFileName, UcdAlphabetsPath, "Alphabet", false, cbbAlphabet);
        ReadComponentState(CfgFileName, *this);
    } catch (const EXmlError& E) {
        ShowXmlError(E);
    } catch (const std::system_error& E) {
        ShowXmlError(E);
    }
    if (!Read) return;
    // Without a stored font the characters are drawn in the grid's own.
    const QString Face = cbbUcdFont->currentText().isEmpty() ? vstUcd->font().family() : cbbUcdFont->currentText();
    // A stored path is registered again, which puts its family back as the list's first item
    // before the face is looked up.
    if (!cbbUcdFont->toolTip().isEmpty()) LoadFontFile(cbbUcdFont->toolTip());
    // A face that is not in the list stays as the edit text.
    if (const int Item = cbbUcdFont->findText(Face); Item >= 0) cbbUcdFont->setCurrentIndex(Item);
    else cbbUcdFont->setEditText(Face);
    ApplyFontFace(Face);
    chkUcdC0ControlBlock->setEnabled(chkUcdBlockData->isChecked());
    chkUcdCategory->setEnabled(chkUcdCharData->isChecked());
    // The alphabet sources are asked over https only.
    chkAlphabets->setEnabled(HttpTlsAvailable());
    if (!QFontMetrics(btnUcdUpdate->font()).inFontUcs4(U'↻')) btnUcdUpdate->setText("U");
    // The "A" toggle is useful only when the configuration lists any alphabet.
    btnUcdACToggle->setVisible(cbbAlphabet->count() > 0);
}

void TfrmUcd::SetScanFrame(QWidget* Frame) {
    // The previous scan frame is deleted; nullptr leaves the panel empty.
    delete FScanFrame;
    FScanFrame = Frame;
    if (Frame) pnlScan->layout()->addWidget(Frame);
}

// A third of the grid group's client height: 600 px give 200.
int TfrmUcd::ScanTextMaxHeight() const { return grpUcd->contentsRect().height() / 3; }

void TfrmUcd::btnScanClick() {
    pnlScan->setVisible(btnScan->isChecked());
    // isVisible is also false while the frame itself is hidden, so nothing is forwarded then.
    if (!pnlScan->isVisible()) return;
    // Sizes and checks may have changed while the panel was hidden.
    if (OnScanResize) OnScanResize(ScanTextMaxHeight());
    if (OnRefreshScanChars) OnRefreshScanChars();
}

void TfrmUcd::resizeEvent(QResizeEvent* Event) {
    TQXBaseFrame::resizeEvent(Event);
    // Forwarded only when a scan frame is installed and shown; btnScanClick catches up when it is
    // shown again.
    if (FScanFrame && pnlScan->isVisible() && OnScanResize) OnScanResize(ScanTextMaxHeight());
}
