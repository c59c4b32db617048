#pragma once
// The edit strip under a tree for long cell texts: a memo with Apply and Cancel, resizable by a
// grip above it up to half the tree's height.
#include <QGroupBox>
#include <functional>

class QAbstractItemView;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class TVirtualTreeEditPanel : public QGroupBox {
    Q_OBJECT
public:
    TVirtualTreeEditPanel(QAbstractItemView* ATree, bool IsShowing, QWidget* Parent = nullptr);

    // Loads the focused cell's text (when there is one), shows the strip, focuses the memo.
    void Show();
    // Hides the strip and gives the tree the focus.
    void Hide();

    QPlainTextEdit* mmoPattern;
    QToolButton* btnApply;
    QToolButton* btnCancel;
    // The grip above the memo: dragging it sets the strip's height, kept below half the tree's.
    QWidget* splPattern;
    // The line under the memo that OnMeasure fills.
    QLabel* lblMeasure;

    // When set, replaces the default Apply (which stores a changed, non-empty text into the focused
    // cell and hides the strip).
    std::function<void()> OnApply;
    // When set, the line under the memo shows Measure(text), red when Over is set; updated on every
    // edit.
    std::function<QString(const QString& Text, bool& Over)> OnMeasure;

    void btnApplyClick();
    void btnCancelClick();
    // Refreshes the line under the memo from OnMeasure (hidden without it).
    void UpdateMeasure();
    // Sets the strip's height when it stays below half the tree's (or shrinks); returns whether it did.
    bool SetPanelHeight(int Height);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FocusChanged(QWidget* Old, QWidget* Now);

    QAbstractItemView* FTree;
    bool FHiding = false;
    int FDragStartY = 0;
    int FDragStartHeight = 0;
};
