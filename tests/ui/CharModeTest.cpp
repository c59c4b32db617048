// Character-set mode of the window: the character sets frame with its step-by-step scan in place of
// the main area, discovering a game's characters in it, and what the window looks like after.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "tests/TestUtil.h"
#include "ui/fMain.h"
#include "ui/fPresetBars.h"
#include "ui/fScan.h"
#include "ui/fUcd.h"
#include "ui/uOperationRunner.h"
#include "ui/uTextProgressBar.h"
#include "ui/uUcdModel.h"
#include "ui/uUcdView.h"

using namespace QXTest;

namespace {

constexpr char32_t CyrillicA = 0x0410, CyrillicThousands = 0x0482, EAcute = 0x00E9;

// A window that has shown its welcome, on a configuration file of its own.
struct TFixture {
    QTemporaryDir Dir;
    TQXScriptedDialogs Dialogs;
    std::unique_ptr<TfrmMain> Main;

    TFixture() { Open(); }
    std::string Cfg() const { return (Dir.path() + "/quorix.cfg").toStdString(); }
    void Open() {
        Main.reset();
        Main = std::make_unique<TfrmMain>(Cfg());
        Main->setProperty("Tag", 1);
        Main->resize(1200, 900);
        Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    }
    TQXList& List() { return Main->DataList(); }
    TfrmScan* Scan() { return qobject_cast<TfrmScan*>(Main->frmUcd->ScanFrame()); }
    void ClickChars() { QTest::mouseClick(Main->btnChars, Qt::LeftButton); }
    // Types Text into the path box and presses Enter, then waits for the scan to end.
    void OpenPath(const QString& Text) {
        Main->cbbPath->setEditText(Text);
        QTest::keyClick(Main->cbbPath->lineEdit(), Qt::Key_Return);
        Main->WaitForOperation();
    }
    // Clicks the check box of CP's block in the character grid.
    void ClickBlockCheck(char32_t CP) {
        TQXUcdView* View = Main->frmUcd->vstUcd;
        const QModelIndex Block = Main->frmUcd->UcdModel->FindRow(CP).parent();
        QVERIFY(Block.isValid());
        View->scrollTo(Block);
        const QRect Rect = View->visualRect(Block);
        for (int x = Rect.left(); x < Rect.right(); ++x)
            if (View->OnCheckBox(Block, {x, Rect.center().y()})) {
                const QPoint At(x + 3, Rect.center().y());
                QTest::mousePress(View->viewport(), Qt::LeftButton, {}, At);
                QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, At);
                return;
            }
        QFAIL("no check box on the block");
    }
    // ">" in the scan frame, waiting for the step's outcome; the string found.
    QString Step() {
        QTest::mouseClick(Scan()->btnNextStr, Qt::LeftButton);
        Scan()->Wait();
        return Scan()->edtText->text();
    }
    QToolButton* CharButton(char32_t CP) {
        for (QToolButton* Button : Scan()->CharButtons())
            if (Button->property("Tag").toUInt() == CP) return Button;
        return nullptr;
    }
    // Every text the last scan found, in file order.
    QStringList Texts() {
        QStringList Out;
        for (int File = 0; File < List().Count(); ++File)
            for (uint32_t Index = 0; Index < List()[File].TextCount(); ++Index)
                Out << QString::fromStdString(std::string(List().GetTextData(File, int(Index)).Value));
        return Out;
    }
    bool Visible(QWidget* Widget) { return Widget->isVisibleTo(Main.get()); }
};

} // namespace

class CharModeTest : public QObject {
    Q_OBJECT
private slots:
    void theModeReplacesTheMainAreaAndLocksWhatDoesNotBelongToIt() {
        TFixture F;
        TfrmMain& Main = *F.Main;
        Main.cbbPath->setEditText(F.Dir.path() + "/game");
        QVERIFY(Main.btnChars->isEnabled());
        QCOMPARE(Main.btnChars->toolTip(), QString("Char Ranges"));

        F.ClickChars();
        QVERIFY(Main.frmUcd);
        QVERIFY(F.Visible(Main.frmUcd));
        QVERIFY(!F.Visible(Main.pnlMain));
        QCOMPARE(F.Scan()->edtPath->text(), F.Dir.path() + "/game");
        QCOMPARE(&Main.frmUcd->OperationRunner(), Main.findChild<TQXOperationRunner*>());
        QVERIFY(F.List().Options().Bool(qxoTestScan));
        for (QWidget* Locked : {(QWidget*)Main.btnOptions, (QWidget*)Main.btnFilter, (QWidget*)Main.btnPresets,
                                (QWidget*)Main.btnExport, (QWidget*)Main.btnPack})
            QVERIFY2(!Locked->isEnabled(), qPrintable(Locked->objectName()));
        QVERIFY(F.Visible(Main.pnlPresets));
        QVERIFY(!F.Visible(Main.pnlPresets->btnPresetPathAdd));
        QVERIFY(!F.Visible(Main.pnlPresets->grpFilterPreset));

        // A download of the frame runs on the window's runner: the window's bar goes when it ends.
        TQXOperationRunner& Runner = Main.frmUcd->OperationRunner();
        QVERIFY(Runner.Run([] {}));
        Main.pbMain->setVisible(true); // as its progress start shows it
        Runner.Wait();
        QVERIFY(!F.Visible(Main.pbMain));

        // A check change in the grid marks the selected preset modified.
        Main.pnlPresets->cbbPresetName->setFocus();
        QTest::keyClicks(Main.pnlPresets->cbbPresetName, "Game");
        F.Dialogs.Answer(true);
        QTest::keyClick(Main.pnlPresets->cbbPresetName, Qt::Key_Return);
        QCOMPARE(Main.pnlPresets->grpPresets->title(), QString("Presets"));
        F.ClickBlockCheck(CyrillicA);
        QCOMPARE(Main.pnlPresets->grpPresets->title(), QString("Presets (Mod)"));

        // Loading the preset again brings back its ranges, in the open grid as well.
        const QModelIndex Cyrillic = Main.frmUcd->UcdModel->FindRow(CyrillicA).parent();
        QVERIFY(Cyrillic.data(Qt::CheckStateRole).toInt() != int(Qt::Unchecked));
        Main.pnlPresets->cbbPresetName->setFocus();
        Main.pnlPresets->cbbPresetName->lineEdit()->selectAll();
        QTest::keyClicks(Main.pnlPresets->cbbPresetName, "Game");
        QTest::keyClick(Main.pnlPresets->cbbPresetName, Qt::Key_Return);
        QVERIFY(!F.List().CharList().GetChecked(CyrillicA));
        QCOMPARE(Cyrillic.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!F.Visible(Main.pnlPresets->grpFilterPreset));

        F.ClickChars();
        QVERIFY(!Main.frmUcd);
        QVERIFY(F.Visible(Main.pnlMain));
        QVERIFY(!F.List().Options().Bool(qxoTestScan));
        for (QWidget* Free : {(QWidget*)Main.btnOptions, (QWidget*)Main.btnFilter, (QWidget*)Main.btnPresets})
            QVERIFY2(Free->isEnabled(), qPrintable(Free->objectName()));
        // Nothing scanned: nothing to export.
        QVERIFY(!Main.btnExport->isEnabled());
        QVERIFY(!Main.btnPack->isEnabled());
        // The presets panel follows "P" again, which is up.
        QVERIFY(!F.Visible(Main.pnlPresets));
        QVERIFY(!Main.pnlPresets->btnPresetPathAdd->isHidden());
        QCOMPARE(F.Dialogs.Shown, QStringList{"Ask: Preset 'Game' not exists. Do you wish to save it?"});
        QVERIFY(!F.Dialogs.Unexpected);
    }

    // Printable characters in place of ranges leave nothing to choose: "C" is off, and a preset that
    // turns them on in the mode ends it.
    void printableInsteadOfRangesTurnsTheModeOff() {
        TFixture F;
        TfrmMain& Main = *F.Main;
        F.ClickChars();
        QVERIFY(Main.frmUcd);
        F.List().Options().SetValue(qxoOnlyPrintable, true);
        QVERIFY(!Main.btnChars->isEnabled());
        QVERIFY(!Main.btnChars->isChecked());
        QVERIFY(!Main.frmUcd);
        QVERIFY(F.Visible(Main.pnlMain));
        QVERIFY(!F.List().Options().Bool(qxoTestScan));
        QCOMPARE(Main.btnChars->toolTip(), QString("Enabled 'Printable Instead of Ranges' option"));
        F.List().Options().SetValue(qxoOnlyPrintable, false);
        QVERIFY(Main.btnChars->isEnabled());
        QCOMPARE(Main.btnChars->toolTip(), QString("Char Ranges"));
    }

    // Letters of a block checked at once, a new character found by walking the files and allowed by
    // its button, and a scan afterwards that finds the texts that use them.
    void discoveringTheCharactersOfAGame() {
        TFixture F;
        TfrmMain& Main = *F.Main;
        TTempDir Game;
        WriteFile(Game / "a.dat", Concat({StringField("plain"), StringField("Привет")}));
        WriteFile(Game / "b.dat", StringField("café"));
        const QString Folder = QString::fromStdString(Game / "");
        F.OpenPath(Folder);
        QCOMPARE(F.Texts(), QStringList{"plain"});
        QVERIFY(Main.btnExport->isEnabled());

        F.ClickChars();
        Main.frmUcd->btnOnlyLetter->click();
        F.ClickBlockCheck(CyrillicA);
        TQXCharList& Chars = F.List().CharList();
        QVERIFY(Chars.GetChecked(CyrillicA));
        QVERIFY(Chars.GetChecked(0x0442)); // т
        QVERIFY(!Chars.GetChecked(CyrillicThousands));

        QTest::mouseClick(Main.frmUcd->btnScan, Qt::LeftButton);
        QVERIFY(F.Visible(F.Scan()));
        QCOMPARE(F.Scan()->edtPath->text(), Folder);
        // The Cyrillic word is allowed now: the walk goes on to the first string that is not.
        QCOMPARE(F.Step(), QString("café"));
        QToolButton* Button = F.CharButton(EAcute);
        QVERIFY(Button);
        QCOMPARE(F.Scan()->CharButtons().size(), 1);
        QVERIFY(!Button->isChecked());
        QCoreApplication::processEvents();
        // The text panel shows the string and its button, within a third of the grid group.
        QVERIFY(F.Visible(Button));
        QVERIFY(F.Scan()->pnlText->height() >= F.Scan()->edtText->height() + Button->height());
        QVERIFY(F.Scan()->pnlText->height() <= Main.frmUcd->ScanTextMaxHeight());
        GrabToPng(Main, "CharMode");
        QTest::mouseClick(Button, Qt::LeftButton);
        QVERIFY(Chars.GetChecked(EAcute));
        const QModelIndex Row = Main.frmUcd->UcdModel->FindRow(EAcute);
        QCOMPARE(Row.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        // The grid's changes reach the buttons: the block unchecked from the grid releases é.
        Main.frmUcd->btnOnlyLetter->setChecked(false);
        Main.frmUcd->btnOnlyPrint->setChecked(false);
        F.ClickBlockCheck(EAcute);
        F.ClickBlockCheck(EAcute);
        QVERIFY(!Chars.GetChecked(EAcute));
        QVERIFY(!Button->isChecked());
        QTest::mouseClick(Button, Qt::LeftButton);
        QVERIFY(Chars.GetChecked(EAcute));

        F.ClickChars();
        QVERIFY(Main.btnExport->isEnabled());
        QVERIFY(Main.btnPack->isEnabled());
        F.OpenPath(Folder);
        QCOMPARE(F.Texts(), (QStringList{"plain", "Привет", "café"}));
        QVERIFY2(F.Dialogs.Shown.isEmpty(), qPrintable(F.Dialogs.Shown.join("; ")));
    }

    // Closed in the mode, the window comes back in its normal view with the stored "P" state.
    void closingInTheModeStoresTheNormalView() {
        TFixture F;
        F.Main->btnPresets->click();
        QVERIFY(F.Visible(F.Main->pnlPresets));
        F.ClickChars();
        F.Open();
        QVERIFY(!F.Main->btnChars->isChecked());
        QVERIFY(!F.Main->frmUcd);
        QVERIFY(F.Visible(F.Main->pnlMain));
        QVERIFY(F.Main->btnPresets->isEnabled());
        QVERIFY(F.Main->btnPresets->isChecked());
        QVERIFY(F.Visible(F.Main->pnlPresets->btnPresetPathAdd));
        QVERIFY(!F.List().Options().Bool(qxoTestScan));
    }
};

QTEST_MAIN(CharModeTest)
#include "CharModeTest.moc"
