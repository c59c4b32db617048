#pragma once
// A progress bar that paints a text of its own over the bar, shortened to fit: a path loses the
// middle of its folders, any other text its end.
#include <QProgressBar>

class QFontMetrics;

class TQXTextProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TQXTextProgressBar(QWidget* Parent = nullptr);

    void SetProgressText(const QString& AText);
    QString ProgressText() const { return FProgressText; }
    void SetProgressTextIsPath(bool AIsPath);
    bool ProgressTextIsPath() const { return FProgressTextIsPath; }

    // The rectangle the text is drawn in: Bounds less half its height on the left and the right.
    static QRect TextRect(const QRect& Bounds);
    // Text shortened to Width pixels: a path keeps its first folder and its file name and loses the
    // middle; other texts lose their end. A text that fits comes back unchanged.
    static QString ElidedText(const QString& Text, bool IsPath, const QFontMetrics& Metrics, int Width);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FProgressText;
    bool FProgressTextIsPath = false;
};
