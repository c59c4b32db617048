#pragma once
// A layout that places its items left to right and wraps them into further rows, like a flow
// panel: its height follows its width.
#include <QLayout>
#include <QList>

class TQXFlowLayout : public QLayout {
public:
    explicit TQXFlowLayout(QWidget* Parent = nullptr, int Spacing = 2);
    ~TQXFlowLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int Index) const override { return FItems.value(Index); }
    QLayoutItem* takeAt(int Index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override { return DoLayout(QRect(0, 0, Width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& Rect) override;

private:
    // Places the items in Rect (only measures unless Apply); returns the height they take.
    int DoLayout(const QRect& Rect, bool Apply) const;

    QList<QLayoutItem*> FItems;
};
