// The progress bar's own text: where it goes and how it is shortened.
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/uTextProgressBar.h"

class TextProgressBarTest : public QObject {
    Q_OBJECT
private slots:
    // Half the path's own width forces shortening in both modes.
    void ShortensPathsInTheMiddleAndOtherTextsAtTheEnd() {
        QFontMetrics Metrics(QApplication::font());
        const QString Path = "/home/user/games/the long game/data/levels/the castle/rooms/room042.dat";
        const QString Ellipsis(QChar(0x2026));
        int Width = Metrics.horizontalAdvance(Path) / 2;

        // true selects path mode, which keeps the first folder and the file name and puts the
        // ellipsis between them.
        QString Short = TQXTextProgressBar::ElidedText(Path, true, Metrics, Width);
        QVERIFY2(Short.startsWith("/home/") && Short.endsWith("/room042.dat") && Short.contains(Ellipsis),
                 qPrintable(Short));
        QVERIFY(Metrics.horizontalAdvance(Short) <= Width);
        // Windows separators count too: the drive and the name stay.
        QString Windows = TQXTextProgressBar::ElidedText(QString(Path).replace('/', '\\').mid(1).prepend("D:\\"), true,
                                                         Metrics, Width);
        QVERIFY2(Windows.startsWith("D:\\home") && Windows.endsWith("\\room042.dat") && Windows.contains(Ellipsis),
                 qPrintable(Windows));

        // Plain mode keeps the start and cuts at the end.
        QString Plain = TQXTextProgressBar::ElidedText(Path, false, Metrics, Width);
        QVERIFY2(Plain.startsWith("/home/user/games") && Plain.endsWith(Ellipsis), qPrintable(Plain));
        QVERIFY(Metrics.horizontalAdvance(Plain) <= Width);

        // A text that fits stays; a width too small for the first folder and the name still fits.
        QCOMPARE(TQXTextProgressBar::ElidedText(Path, true, Metrics, Metrics.horizontalAdvance(Path)), Path);
        // Tiny is only the file name's width, too narrow for "/home/" plus the name; the result
        // must still stay within it.
        int Tiny = Metrics.horizontalAdvance("room042.dat");
        QVERIFY(Metrics.horizontalAdvance(TQXTextProgressBar::ElidedText(Path, true, Metrics, Tiny)) <= Tiny);
        // An empty text stays empty whatever the width.
        QCOMPARE(TQXTextProgressBar::ElidedText("", true, Metrics, 10), QString());
    }

    void TextAreaLeavesHalfTheHeightOnEachSide() {
        // Half of the height 21 is 10 in integer division, so the text area loses 10 pixels on
        // each side: 200 - 2 × 10 = 180 wide.
        QCOMPARE(TQXTextProgressBar::TextRect(QRect(0, 0, 200, 21)), QRect(10, 0, 180, 21));
    }

    void KeepsTheTextAndPaintsIt() {
        TQXTextProgressBar Bar;
        // Qt's own percentage text stays off; the bar draws its progress text itself.
        QVERIFY(!Bar.isTextVisible());
        Bar.resize(300, 23);
        Bar.setValue(40);
        Bar.SetProgressTextIsPath(true);
        Bar.SetProgressText("/home/user/games/the long game/data/levels/the castle/rooms/room042.dat");
        QCOMPARE(Bar.ProgressText(), QString("/home/user/games/the long game/data/levels/the castle/rooms/room042.dat"));
        QVERIFY(Bar.ProgressTextIsPath());
        QImage WithText = Bar.grab().toImage();
        GrabToPng(Bar, "TextProgressBar");
        Bar.SetProgressText("");
        // A different picture once the text is cleared shows that the text was actually painted.
        QVERIFY(Bar.grab().toImage() != WithText);
    }
};

QTEST_MAIN(TextProgressBarTest)
#include "TextProgressBarTest.moc"
