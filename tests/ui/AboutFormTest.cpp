// The About dialog: name and version, the history page, the stored "Check for update" choice and
// the new-version indicator handed back to the window.
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/fAbout.h"
#include "ui/uAppIcon.h"
#include "update/uUpdater.h"

namespace {

// Removes the history file beside the test program when the test ends, however it ends.
struct THistoryFile {
    // Written is true only when the file opened and every byte of Text was written, so the test
    // can check it before relying on the file. The local QFile closes at the end of the
    // constructor, so the text is on disk before any dialog reads it.
    explicit THistoryFile(const QByteArray& Text) {
        QFile File(HistoryFileName());
        Written = File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size();
    }
    // The file is removed whether or not it was written. A failed check returns from the slot
    // early, and this still runs, so no history file is left for the next test.
    ~THistoryFile() { QFile::remove(HistoryFileName()); }
    bool Written = false;
};

// Gives an empty array when the file cannot be opened. A configuration that was never written then
// fails the contains() check and prints an empty message, instead of stopping the test.
QByteArray ReadAll(const std::string& FileName) {
    QFile File(QString::fromStdString(FileName));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace

class AboutFormTest : public QObject {
    Q_OBJECT
private slots:
    void NameComesFromTheWindowCaption_data() {
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<QString>("Name");
        QTest::newRow("plain") << "Quorix 2" << "Quorix 2";
        QTest::newRow("with state") << " Quorix 2 | /g/Data/*.dat" << "Quorix 2";
        // Control characters at either end (\x01, \t and \x7f here) are trimmed the same way
        // spaces are.
        QTest::newRow("control characters") << QString("\x01\tQuorix 2\x7f|") << "Quorix 2";
        QTest::newRow("bar first") << "|Quorix 2" << "";
    }
    void NameComesFromTheWindowCaption() {
        QFETCH(QString, Caption);
        QFETCH(QString, Name);
        QCOMPARE(AboutName(Caption), Name);
    }

    void ShowsNameAndVersionOfThisBuild() {
        QTemporaryDir Dir;
        QWidget Window;
        Window.setWindowTitle("Quorix 2 | samples");
        // The window is the dialog's parent, so its caption "Quorix 2 | samples" becomes the name.
        // The configuration path lies in a temporary folder, so stored choices stay out of any
        // real configuration. The file does not exist yet.
        TAboutForm Dialog((Dir.path() + "/q.cfg").toStdString(), &Window);
        QCOMPARE(Dialog.lblName->text(), QString("Quorix 2"));
        QCOMPARE(Dialog.lblVersion->text(), VersionText());
        // The icon is compiled into a static library, where an unreferenced resource gets lost.
        QVERIFY(QXAppIcon().availableSizes().contains(QSize(256, 256)));

        // The version text must be exactly four dot-separated numbers. The third number is the
        // release, checked against GetFileVersion next.
        const QRegularExpressionMatch Match =
            QRegularExpression(R"(^(\d+)\.(\d+)\.(\d+)\.(\d+)$)").match(VersionText());
        QVERIFY2(Match.hasMatch(), qPrintable(VersionText()));
        QCOMPARE(Match.captured(3).toInt(), int(GetFileVersion().Release));
        // The release is the build day counted from 2000-01-01: not in the future, and this build
        // is recent.
        const QDate BuildDay = QDate(2000, 1, 1).addDays(Match.captured(3).toInt());
        // Today is taken in UTC so it matches the day counting, whatever the local time zone is.
        const QDate Today = QDateTime::currentDateTimeUtc().date();
        // This fails both for a release number that points past today and for a build older than a
        // year. The message shows the computed day.
        QVERIFY2(BuildDay <= Today && BuildDay > Today.addYears(-1), qPrintable(BuildDay.toString(Qt::ISODate)));
    }

    void HistoryButtonOnlyWithAHistoryFile() {
        QTemporaryDir Dir;
        const std::string Cfg = (Dir.path() + "/q.cfg").toStdString();
        // Any leftover history file is removed first, so the first dialog is built with none.
        QFile::remove(HistoryFileName());
        {
            // The scope destroys this dialog before the history file exists, so the second dialog
            // is the only one that reads the file.
            TAboutForm Dialog(Cfg);
            QVERIFY(!Dialog.btnHistory->isVisibleTo(&Dialog));
            QVERIFY(Dialog.mmoHistory->toPlainText().isEmpty());
        }
        THistoryFile History("2.1.6841 First line\n2.1.6800 Second line\n");
        QVERIFY(History.Written);
        TAboutForm Dialog(Cfg);
        Dialog.AddText("Translated with care", "Project page", "https://example.org/quorix");
        QVERIFY(Dialog.btnHistory->isVisibleTo(&Dialog));
        // The memo holds the file text exactly, line order and final newline included.
        QCOMPARE(Dialog.mmoHistory->toPlainText(), QString("2.1.6841 First line\n2.1.6800 Second line\n"));
        Dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
        GrabToPng(Dialog, "About");

        // The history button toggles the page: the first click shows the memo and checks the
        // button, and the second brings back pnlAddInfo and unchecks it.
        QTest::mouseClick(Dialog.btnHistory, Qt::LeftButton);
        QCOMPARE(Dialog.nbInfo->currentWidget(), Dialog.mmoHistory);
        QVERIFY(Dialog.btnHistory->isChecked());
        GrabToPng(Dialog, "AboutHistory");
        QTest::mouseClick(Dialog.btnHistory, Qt::LeftButton);
        QCOMPARE(Dialog.nbInfo->currentWidget(), Dialog.pnlAddInfo);
        QVERIFY(!Dialog.btnHistory->isChecked());

        // Escape closes the dialog even from inside the history text.
        QTest::mouseClick(Dialog.btnHistory, Qt::LeftButton);
        // Focus goes into the text editor before Escape is sent. The dialog must still reject and
        // hide even though the key reaches the memo first.
        Dialog.mmoHistory->setFocus();
        QTest::keyClick(Dialog.mmoHistory, Qt::Key_Escape);
        QCOMPARE(Dialog.result(), int(QDialog::Rejected));
        QVERIFY(!Dialog.isVisible());
    }

    void CheckForUpdateIsStoredHoweverTheDialogCloses() {
        // Without HTTPS support there is nothing to store, so the test is skipped rather than
        // failed.
        if (!CanCheckUpdate()) QSKIP("no HTTPS support: the box is hidden and nothing is stored");
        QTemporaryDir Dir;
        const std::string Cfg = (Dir.path() + "/q.cfg").toStdString();
        {
            TAboutForm Dialog(Cfg);
            // A fresh configuration starts with the box ticked.
            QVERIFY(Dialog.chkCheckUpdate->isChecked());
            QTest::mouseClick(Dialog.chkCheckUpdate, Qt::LeftButton);
            QVERIFY(!Dialog.chkCheckUpdate->isChecked());
            // Leaving the scope destroys the dialog after accept, so the choice must be written by
            // then for the file check that follows.
            Dialog.accept();
        }
        // The window reads the choice back by the component's name.
        QVERIFY2(ReadAll(Cfg).contains("<chkCheckUpdate Checked=\"False\""), ReadAll(Cfg).constData());
        {
            TAboutForm Dialog(Cfg);
            QVERIFY(!Dialog.chkCheckUpdate->isChecked());
            QTest::mouseClick(Dialog.chkCheckUpdate, Qt::LeftButton);
            // Reject after ticking the box again: the next dialog still shows it ticked, so the
            // choice is stored however the dialog closes.
            Dialog.reject();
        }
        TAboutForm Dialog(Cfg);
        QVERIFY(Dialog.chkCheckUpdate->isChecked());
    }

    void EscapeLeavesTheIndicatorAndOkHandsItBack() {
        // The indicator carries over between iterations. Escape runs first: the dialog is
        // rejected, so it stays true. Return then accepts, and it takes the dialog's false.
        bool WindowIndicator = true;
        for (const auto& [Key, Expected] : {std::pair{Qt::Key_Escape, true}, std::pair{Qt::Key_Return, false}}) {
            // What the window does: hand its indicator in, take it back after OK.
            QTemporaryDir Dir;
            // Each iteration uses a new temporary folder. Unticking "Check for update" in the
            // first pass would otherwise be stored and change the second.
            TAboutForm Dialog((Dir.path() + "/q.cfg").toStdString());
            Dialog.SetDownloadBlinking(WindowIndicator);
            Dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
            QVERIFY(Dialog.DownloadBlinking());
            // While blinking, the label switches between "New Version!" and "Download". Each is
            // awaited for up to two seconds.
            QTRY_VERIFY_WITH_TIMEOUT(Dialog.lblYDisk->text().contains("New Version!"), 2000);
            QTRY_VERIFY_WITH_TIMEOUT(Dialog.lblYDisk->text().contains("Download"), 2000);
            // Unticking "Check for update" ends the blinking in the dialog.
            if (Dialog.chkCheckUpdate->isVisibleTo(&Dialog))
                QTest::mouseClick(Dialog.chkCheckUpdate, Qt::LeftButton);
            else
                Dialog.SetDownloadBlinking(false);
            // Blinking is off whichever way it was stopped, and the label is left on "Download",
            // not stuck on "New Version!".
            QVERIFY(!Dialog.DownloadBlinking());
            QVERIFY(Dialog.lblYDisk->text().contains("Download"));
            QTest::keyClick(&Dialog, Key);
            QVERIFY(!Dialog.isVisible());
            // Only an accepted dialog hands its state back. This is the rule that makes Escape
            // keep true and Return give false.
            if (Dialog.result() == QDialog::Accepted) WindowIndicator = Dialog.DownloadBlinking();
            QCOMPARE(WindowIndicator, Expected);
        }
    }

    // With no Update entry in the configuration the download label stays hidden. Once
    // Config/Update with BaseUrl and DownloadLink is written, the label shows as a link.
    void DownloadLabelOnlyWithAnUpdateSource() {
        QTemporaryDir Dir;
        const QString Cfg = Dir.path() + "/q.cfg";
        {
            TAboutForm Dialog(Cfg.toStdString());
            QVERIFY(!Dialog.lblYDisk->isVisibleTo(&Dialog));
        }
        // The configuration is written before the second dialog is built, because the visibility
        // check runs right after construction.
        QFile File(Cfg);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><Update BaseUrl=\"https://127.0.0.1:9\" "
                   "DownloadLink=\"https://127.0.0.1:9/Quorix.7z\"/></Config>\n");
        File.close();
        TAboutForm Dialog(Cfg.toStdString());
        QVERIFY(Dialog.lblYDisk->isVisibleTo(&Dialog));
        QCOMPARE(Dialog.lblYDisk->text(), QString("<a href=\"#\">Download</a>"));
        // Blinking is switched on directly, so the new-version text shows without any update
        // check.
        Dialog.SetDownloadBlinking(true);
        Dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
        QTRY_VERIFY_WITH_TIMEOUT(Dialog.lblYDisk->text().contains("New Version!"), 2000);
        GrabToPng(Dialog, "AboutNewVersion");
    }

    // A check result that arrives while the dialog is hidden is ignored, so blinking stays off.
    // Once the dialog is shown, true starts blinking and false stops it.
    void CheckResultCountsOnlyWhileShowing() {
        QTemporaryDir Dir;
        TAboutForm Dialog((Dir.path() + "/q.cfg").toStdString());
        Dialog.UpdateCheckDone(true);
        QVERIFY(!Dialog.DownloadBlinking());
        Dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
        Dialog.UpdateCheckDone(true);
        QVERIFY(Dialog.DownloadBlinking());
        Dialog.UpdateCheckDone(false);
        QVERIFY(!Dialog.DownloadBlinking());
    }
};

QTEST_MAIN(AboutFormTest)
#include "AboutFormTest.moc"
