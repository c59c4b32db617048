#pragma once
// The character grid's tree: the frame decides what a press, a move and a release of the mouse do
// (its handlers get every one), the tree keeps its expand buttons, and typing searches the shown
// block nodes by the start of their text.
#include <QBasicTimer>
#include <QTreeView>
#include <functional>

class QMouseEvent;

class TQXUcdView : public QTreeView {
    Q_OBJECT
public:
    explicit TQXUcdView(QWidget* Parent = nullptr);

    // Mouse handlers of the frame; Pos is in viewport coordinates.
    std::function<void(QMouseEvent* Event)> OnMouseDown;
    std::function<void(QMouseEvent* Event)> OnMouseMove;
    std::function<void(QMouseEvent* Event)> OnMouseUp;
    // The text of the incremental search while it runs, empty when it has ended.
    std::function<void(const QString& Text)> OnSearchText;
    // How long the incremental search waits for the next key.
    static constexpr int SearchTimeoutMs = 1000;

    // Whether Pos (viewport) lies on the check box of the column-0 cell Index.
    bool OnCheckBox(const QModelIndex& Index, const QPoint& Pos) const;
    // Whether Pos lies left of the cell's content, where the expand button is.
    bool OnExpandButton(const QModelIndex& Index, const QPoint& Pos) const;
    // Finds the first shown top-level row from the current one on (wrapping) whose column-0 text
    // starts with Text (the shorter length compared, case ignored), and makes it current.
    void keyboardSearch(const QString& Search) override;
    const QString& SearchText() const { return FSearch; }
    // Ends a running incremental search.
    void EndSearch();

protected slots:
    // Heights are fixed per level, so a change only needs a repaint; QTreeView would measure every
    // row of the range again (a second for a large block).
    void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight, const QList<int>& Roles = {}) override;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;

private:
    QString FSearch;
    QBasicTimer FSearchTimer;
};
