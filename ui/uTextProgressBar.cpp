/*
 * A progress bar that draws its own single-line text over the style's painting, shortened to the
 * bar's width less an inset. The setters repaint only when a value actually changes. paintEvent
 * hands the text to ElidedText, which keeps a path's first folder and its file name.
 */
#include "ui/uTextProgressBar.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
bool IsSeparator(QChar Char) { return Char == '/' || Char == '\\'; }
} // namespace

TQXTextProgressBar::TQXTextProgressBar(QWidget* Parent) : QProgressBar(Parent) {
    // The style's own percentage text would collide with ours.
    setTextVisible(false);
}

void TQXTextProgressBar::SetProgressText(const QString& AText) {
    if (AText == FProgressText)
        return;
    FProgressText = AText;
    update();
}

void TQXTextProgressBar::SetProgressTextIsPath(bool AIsPath) {
    if (AIsPath == FProgressTextIsPath)
        return;
    FProgressTextIsPath = AIsPath;
    update();
}

QRect TQXTextProgressBar::TextRect(const QRect& Bounds) {
    // The inset is half the bar's height on each side: a bar 20 pixels high loses 10 pixels on the
    // left and 10 on the right.
    int Inset = Bounds.height() / 2;
    return Bounds.adjusted(Inset, 0, -Inset, 0);
}

QString TQXTextProgressBar::ElidedText(const QString& Text, bool IsPath, const QFontMetrics& Metrics, int Width) {
    if (Metrics.horizontalAdvance(Text) <= Width)
        return Text;
    if (!IsPath)
        return Metrics.elidedText(Text, Qt::ElideRight, Width);
    // Head: up to the separator that ends the first named part ("D:\", "/home/"); tail: the last
    // separator and the file name.
    qsizetype HeadEnd = 0;
    // Skips leading separators, then runs to the next one; for "/home/user/docs/file.txt", HeadEnd
    // stops at 5, which gives the head "/home/".
    while (HeadEnd < Text.size() && IsSeparator(Text[HeadEnd]))
        ++HeadEnd;
    while (HeadEnd < Text.size() && !IsSeparator(Text[HeadEnd]))
        ++HeadEnd;
    qsizetype TailStart = Text.size();
    while (TailStart > 0 && !IsSeparator(Text[TailStart - 1]))
        --TailStart;
    // Steps back onto the last separator, so the tail is "/file.txt"; with no separator, TailStart
    // stays at 0.
    if (TailStart > 0)
        --TailStart;
    // A path with nothing between head and tail, such as "/file.txt", falls back to plain middle
    // elision.
    if (HeadEnd >= TailStart)
        return Metrics.elidedText(Text, Qt::ElideMiddle, Width);
    QString Head = Text.left(HeadEnd + 1), Tail = Text.mid(TailStart);
    QString Ellipsis(QChar(0x2026));
    int Room = Width - Metrics.horizontalAdvance(Head) - Metrics.horizontalAdvance(Tail);
    // When head and tail alone leave no room for an ellipsis, the whole text is elided in the
    // middle instead.
    if (Room < Metrics.horizontalAdvance(Ellipsis))
        return Metrics.elidedText(Text, Qt::ElideMiddle, Width);
    QString Middle = Metrics.elidedText(Text.mid(Head.size(), TailStart - Head.size()), Qt::ElideMiddle, Room);
    // An empty middle is replaced by the bare ellipsis, so the cut stays visible.
    return Head + (Middle.isEmpty() ? Ellipsis : Middle) + Tail;
}

void TQXTextProgressBar::paintEvent(QPaintEvent* Event) {
    QProgressBar::paintEvent(Event);
    // The base bar is painted first; when there is no text, nothing more is drawn.
    if (FProgressText.isEmpty())
        return;
    QPainter Painter(this);
    Painter.setFont(font());
    Painter.setPen(palette().color(QPalette::WindowText));
    QRect Bounds = TextRect(rect());
    Painter.drawText(Bounds, Qt::AlignCenter | Qt::TextSingleLine,
                     ElidedText(FProgressText, FProgressTextIsPath, fontMetrics(), Bounds.width()));
}
