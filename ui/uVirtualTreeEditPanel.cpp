/*
 * Builds the edit strip: a grip on top, then the memo with an optional measure line, and the Apply
 * and Cancel buttons beside it. The panel filters the memo's keys (Ctrl+Enter applies, Escape
 * cancels, Ctrl+A selects all) and the grip's mouse events (a drag resizes through
 * SetPanelHeight). It watches focus changes across the whole application and hides itself when the
 * focus moves from inside it to another widget. FHiding keeps that watcher out of the panel's own
 * hiding. Show loads the tree's current cell; Apply either calls OnApply or writes the text back
 * through the model.
 */
#include "ui/uVirtualTreeEditPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int ButtonSize = 21;
constexpr int GripHeight = 4;
// The starting fixed height in pixels; only SetPanelHeight changes it later, since the layout
// cannot resize a fixed height.
constexpr int DefaultHeight = 98;

QToolButton* MakeButton(QWidget* Parent, const QString& Caption, const QString& Hint) {
    auto* Button = new QToolButton(Parent);
    Button->setText(Caption);
    Button->setToolTip(Hint);
    Button->setFixedSize(ButtonSize, ButtonSize);
    return Button;
}

bool IsEnter(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }
} // namespace

TVirtualTreeEditPanel::TVirtualTreeEditPanel(QAbstractItemView* ATree, bool IsShowing, QWidget* Parent)
    : QGroupBox(QStringLiteral("Editing"), Parent), FTree(ATree) {
    setObjectName(QStringLiteral("grpEdit"));
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(0, 0, 0, 2);
    Outer->setSpacing(0);

    splPattern = new QWidget(this);
    splPattern->setObjectName(QStringLiteral("splPattern"));
    splPattern->setFixedHeight(GripHeight);
    splPattern->setCursor(Qt::SizeVerCursor);
    // The grip has no drag logic of its own; eventFilter handles its press and move.
    splPattern->installEventFilter(this);
    Outer->addWidget(splPattern);

    auto* Row = new QHBoxLayout;
    Row->setContentsMargins(5, 1, 5, 0);
    Row->setSpacing(2);
    Outer->addLayout(Row, 1);

    auto* Memo = new QVBoxLayout;
    Memo->setSpacing(1);
    mmoPattern = new QPlainTextEdit(this);
    mmoPattern->setObjectName(QStringLiteral("mmoPattern"));
    mmoPattern->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab inserts a tab in the memo instead of moving the focus.
    mmoPattern->setTabChangesFocus(false);
    mmoPattern->installEventFilter(this);
    Memo->addWidget(mmoPattern, 1);
    lblMeasure = new QLabel(this);
    lblMeasure->setObjectName(QStringLiteral("lblMeasure"));
    lblMeasure->hide();
    Memo->addWidget(lblMeasure);
    Row->addLayout(Memo, 1);

    auto* Buttons = new QVBoxLayout;
    Buttons->setSpacing(2);
    btnApply = MakeButton(this, QStringLiteral("="), QStringLiteral("Apply"));
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = MakeButton(this, QStringLiteral("-"), QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Buttons->addWidget(btnApply);
    Buttons->addWidget(btnCancel);
    Buttons->addStretch(1);
    Row->addLayout(Buttons);

    connect(btnApply, &QToolButton::clicked, this, &TVirtualTreeEditPanel::btnApplyClick);
    connect(btnCancel, &QToolButton::clicked, this, &TVirtualTreeEditPanel::btnCancelClick);
    connect(mmoPattern, &QPlainTextEdit::textChanged, this, &TVirtualTreeEditPanel::UpdateMeasure);
    // The application's focusChanged is used because the focus can leave to any widget.
    connect(qApp, &QApplication::focusChanged, this, &TVirtualTreeEditPanel::FocusChanged);

    setFixedHeight(DefaultHeight);
    if (!IsShowing)
        setVisible(false);
}

void TVirtualTreeEditPanel::Show() {
    setVisible(true);
    // Without a current cell the memo keeps its earlier text.
    QModelIndex Focused = FTree->currentIndex();
    if (Focused.isValid())
        mmoPattern->setPlainText(Focused.data(Qt::DisplayRole).toString());
    UpdateMeasure();
    mmoPattern->setFocus();
}

void TVirtualTreeEditPanel::Hide() {
    // Hiding moves the focus out of the strip; FHiding makes FocusChanged ignore that move, and
    // the tree gets the focus afterwards.
    FHiding = true;
    setVisible(false);
    FHiding = false;
    FTree->setFocus();
}

void TVirtualTreeEditPanel::btnApplyClick() {
    // OnApply takes over entirely: nothing is stored and the strip is not hidden here.
    if (OnApply) {
        OnApply();
        return;
    }
    QModelIndex Focused = FTree->currentIndex();
    QString Text = mmoPattern->toPlainText();
    // Empty text is never stored, and unchanged text skips setData; the strip hides either way.
    if (Focused.isValid() && !Text.isEmpty() && Text != Focused.data(Qt::DisplayRole).toString())
        FTree->model()->setData(Focused, Text, Qt::EditRole);
    Hide();
}

void TVirtualTreeEditPanel::btnCancelClick() { Hide(); }

void TVirtualTreeEditPanel::UpdateMeasure() {
    lblMeasure->setVisible(static_cast<bool>(OnMeasure));
    if (!OnMeasure)
        return;
    bool Over = false;
    lblMeasure->setText(OnMeasure(mmoPattern->toPlainText(), Over));
    // Starts from the parent's palette each time, so the red of an earlier over-limit text goes
    // away once Over is false.
    QPalette Palette = lblMeasure->parentWidget()->palette();
    if (Over)
        Palette.setColor(QPalette::WindowText, Qt::red);
    lblMeasure->setPalette(Palette);
}

bool TVirtualTreeEditPanel::SetPanelHeight(int Height) {
    // Shrinking is always allowed, so a strip already past the bound (a small window) can get back.
    bool Grows = Height > height();
    // Growing is refused once the height reaches half the tree's: with a 300-pixel tree, 150 is
    // refused and 149 allowed. Any height under the minimum size hint is refused, growing or not.
    if ((Grows && Height >= FTree->height() / 2) || Height < minimumSizeHint().height())
        return false;
    setFixedHeight(Height);
    return true;
}

void TVirtualTreeEditPanel::FocusChanged(QWidget* Old, QWidget* Now) {
    // Leaving the strip for another widget closes it without storing. A popup or another window
    // first takes the focus away from every widget (Now null), so they keep the strip and its text.
    if (FHiding || !isVisible() || !Old || !Now || !isAncestorOf(Old) || isAncestorOf(Now))
        return;
    // Unlike Hide, the focus stays where the user put it, and nothing is stored.
    FHiding = true;
    setVisible(false);
    FHiding = false;
}

bool TVirtualTreeEditPanel::eventFilter(QObject* Watched, QEvent* Event) {
    // ShortcutOverride is handled too, so application shortcuts cannot take Ctrl+Enter, Ctrl+A or
    // Escape before the memo gets them.
    if (Watched == mmoPattern && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        bool Ctrl = Key->modifiers() & Qt::ControlModifier;
        bool Ours = (Ctrl && (IsEnter(Key->key()) || Key->key() == Qt::Key_A)) || Key->key() == Qt::Key_Escape;
        if (!Ours)
            return false;
        // Accepting the override makes Qt deliver the key as a KeyPress, which the code below acts
        // on.
        if (Event->type() == QEvent::ShortcutOverride) {
            Event->accept();
            return true;
        }
        // Clicking the buttons sends keys through the same slots as the mouse, so an OnApply hook
        // covers Ctrl+Enter too.
        if (Key->key() == Qt::Key_Escape)
            btnCancel->click();
        else if (Key->key() == Qt::Key_A)
            mmoPattern->selectAll();
        else
            btnApply->click();
        return true;
    }
    bool Press = Event->type() == QEvent::MouseButtonPress, Move = Event->type() == QEvent::MouseMove;
    if (Watched == splPattern && (Press || Move)) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        // Global coordinates are used because the grip itself moves as the strip resizes.
        if (Press && Mouse->button() == Qt::LeftButton) {
            FDragStartY = Mouse->globalPosition().toPoint().y();
            FDragStartHeight = height();
            return true;
        }
        if (Move && (Mouse->buttons() & Qt::LeftButton)) {
            // Dragging up grows the strip.
            SetPanelHeight(FDragStartHeight - (Mouse->globalPosition().toPoint().y() - FDragStartY));
            return true;
        }
    }
    return QGroupBox::eventFilter(Watched, Event);
}
