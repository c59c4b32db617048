// The step-by-step scan frame: a walk over a generated folder, its messages, where the next step
// starts, the character buttons, Escape, unreadable files, and the engine it leaves alone.
#include <QtTest>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "UiTestUtil.h"
#include "tests/TestUtil.h"
#include "engine/uQuorix.h"
#include "engine/uStepScan.h"
#include "strings/uStrings.h"
#include "ui/fScan.h"
#include "ui/uTextProgressBar.h"

using namespace QXTest;

namespace {

const QString NotFound = QStringLiteral("Information: File(s) not found.");
const QString Completed = QStringLiteral("Information: Scan completed.");

// A string whose bytes hold another string at the next scan step: a 32-byte inner string "ña…a"
// (length field 20 00 00 00), then "é". Both ñ and é are unallowed.
TBytes NestedString() {
    TBytes Inner = {0x20, 0, 0, 0};
    Append(Inner, "\xC3\xB1" + std::string(30, 'a'));
    Append(Inner, std::string("\xC3\xA9"));
    TBytes Outer = {uint8_t(Inner.size()), 0, 0, 0};
    Append(Outer, Inner);
    while (Outer.size() % 4) Outer.push_back(0);
    return Outer;
}

// Holds the walk's worker once it has named its file, until the test lets it go on.
struct TGate : IQXProgressListener {
    std::atomic<bool> Open{false};
    void Start(int64_t) override {}
    void Step(int64_t) override {}
    void Text(const std::string&) override {
        for (int i = 0; i < 10000 && !Open; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop(bool, int64_t) override {}
};

struct TFixture {
    TTempDir Dir;
    std::unique_ptr<TQXList> List = NewList(Dir);
    TQXScriptedDialogs Dialogs;
    std::unique_ptr<TfrmScan> Frame;

    TFixture() {
        // As the window does while the character sets are open: stop at strings not yet allowed.
        List->Options().SetValue(qxoTestScan, true);
        Frame = std::make_unique<TfrmScan>(nullptr, List.get());
        // As the character sets frame does with a button's click.
        Frame->OnCharClick = [this](char32_t CP, bool Down) { List->CharList().SetChecked(CP, Down); };
        Frame->resize(400, 200);
        Frame->show();
    }
    void SetPath(const std::string& Path) { Frame->edtPath->setText(QString::fromStdString(Path)); }
    // Clicks ">" and waits for the step's outcome; the found text.
    QString Step() {
        QTest::mouseClick(Frame->btnNextStr, Qt::LeftButton);
        Frame->Wait();
        return Frame->edtText->text();
    }
    QString Chars() const {
        QString Text;
        for (QToolButton* Button : Frame->CharButtons()) Text += Button->text();
        return Text;
    }
    void Press(const QString& Caption) {
        for (QToolButton* Button : Frame->CharButtons())
            if (Button->text() == Caption) return QTest::mouseClick(Button, Qt::LeftButton);
        QFAIL(qPrintable("no button " + Caption));
    }
};

} // namespace

class ScanFrameTest : public QObject {
    Q_OBJECT
private slots:
    void WalksStringsInFileOrderAndWrapsAfterTheLastFile() {
        TFixture F;
        WriteFile(F.Dir / "data/a.dat", Concat({StringField("plain"), StringField("café"), StringField("naïve"),
                                                 StringField("ok"), StringField("über")}));
        WriteFile(F.Dir / "data/b.dat", Concat({TBytes(8, 0xFF), StringField("señor")}));
        TBytes Big = StringField("größe");
        Big.resize(2048, 0);
        WriteFile(F.Dir / "data/big.dat", Big); // over the size limit: never visited
        F.List->Options().SetValue(qxoMaxFileSize, int64_t(1024));
        F.SetPath(F.Dir / "data/*.dat");

        QCOMPARE(F.Step(), QStringLiteral("café"));
        QCOMPARE(F.Chars(), QStringLiteral("é"));
        QCOMPARE(F.Frame->seOffset->value(), 12 + 4);
        QVERIFY(F.Frame->pnlText->isVisible());
        GrabToPng(*F.Frame, "ScanFrameAfterStep");
        QCOMPARE(F.Step(), QStringLiteral("naïve"));
        QCOMPARE(F.Step(), QStringLiteral("über"));
        QCOMPARE(F.Frame->ItemIndex(), 0);
        QCOMPARE(F.Step(), QStringLiteral("señor"));
        QCOMPARE(F.Frame->ItemIndex(), 1);
        QVERIFY(F.Dialogs.Shown.isEmpty());

        QCOMPARE(F.Step(), QString());
        QCOMPARE(F.Dialogs.Shown, QStringList{Completed});
        QCOMPARE(F.Frame->ItemIndex(), 0);
        QCOMPARE(F.Frame->seOffset->value(), 0);
        QVERIFY(F.Frame->CharButtons().isEmpty());
        QVERIFY(!F.Frame->pnlText->isVisible());
        QCOMPARE(F.Step(), QStringLiteral("café"));
        QCOMPARE(F.Dialogs.Shown.size(), 1);
    }

    void NothingFoundTellsSoAndTheNextClickTriesAgain() {
        TFixture F;
        F.SetPath(F.Dir / "data/*.dat");
        QCOMPARE(F.Step(), QString());
        QCOMPARE(F.Dialogs.Shown, QStringList{NotFound});
        QCOMPARE(F.Frame->ItemIndex(), -1);

        WriteFile(F.Dir / "data/a.dat", StringField("café"));
        WriteFile(F.Dir / "data/b.dat", StringField("naïve"));
        QCOMPARE(F.Step(), QStringLiteral("café"));
        QCOMPARE(F.Step(), QStringLiteral("naïve"));
        QCOMPARE(F.Dialogs.Shown.size(), 1);

        // Enter in the path or in the string's text starts the walk anew at the first file.
        for (QLineEdit* Edit : {F.Frame->edtPath, F.Frame->edtText}) {
            QCOMPARE(F.Frame->ItemIndex(), 1); // a click would read the second file from 0
            F.Frame->seOffset->setValue(0);
            Edit->setFocus();
            QTest::keyClick(Edit, Qt::Key_Return);
            F.Frame->Wait();
            QCOMPARE(F.Frame->edtText->text(), QStringLiteral("café"));
            QCOMPARE(F.Step(), QStringLiteral("naïve"));
        }
        QCOMPARE(F.Dialogs.Shown.size(), 1);
    }

    void AllowedCharactersDecideWhereTheNextStepStarts() {
        TFixture F;
        WriteFile(F.Dir / "n.dat", Concat({NestedString(), StringField("über")}));
        F.SetPath(F.Dir / "n.dat");

        QVERIFY(F.Step().endsWith(QStringLiteral("é")));
        QCOMPARE(F.Chars(), QStringLiteral("ñé"));
        F.Press("é"); // one of two: on at the next scan step, inside the string
        QVERIFY(F.List->CharList().GetChecked(0xE9));
        QCOMPARE(F.Step(), QStringLiteral("ñ") + QString(30, 'a'));
        QCOMPARE(F.Chars(), QStringLiteral("ñ"));

        F.List->CharList().SetChecked(0xE9, false);
        F.Frame->seOffset->setValue(0);
        QVERIFY(F.Step().endsWith(QStringLiteral("é")));
        F.Press("é");
        F.Press("ñ"); // both: on after the string
        QCOMPARE(F.Step(), QStringLiteral("über"));

        // The buttons follow the table when the owner asks them to.
        F.List->CharList().SetChecked(0xFC, true);
        F.Frame->RefreshCharButtons();
        QVERIFY(F.Frame->CharButtons().at(0)->isChecked());
        F.Press("ü");
        QVERIFY(!F.List->CharList().GetChecked(0xFC));
    }

    void ATypedOffsetIsRoundedDownToTheScanStep() {
        TFixture F;
        WriteFile(F.Dir / "o.dat", Concat({StringField("ñé"), StringField("ça")})); // the second at 8
        F.SetPath(F.Dir / "o.dat");
        F.Frame->seOffset->setValue(10);
        QCOMPARE(F.Step(), QStringLiteral("ça"));
        QCOMPARE(F.Frame->seOffset->value(), 8 + 4);
    }

    void AnUnreadableFileIsReportedAndTheWalkGoesOnAfterIt() {
        TFixture F;
        WriteFile(F.Dir / "a.dat", StringField("café"));
        WriteFile(F.Dir / "b.dat", StringField("naïve"));
        WriteFile(F.Dir / "c.dat", StringField("über"));
        F.SetPath(F.Dir / "*.dat");
        QCOMPARE(F.Step(), QStringLiteral("café"));
        std::filesystem::remove(F.Dir / "b.dat");
        QCOMPARE(F.Step(), QString());
        QCOMPARE(F.Dialogs.Shown.size(), 1);
        QVERIFY(F.Dialogs.Shown[0].startsWith("Error: "));
        QVERIFY(F.Dialogs.Shown[0].contains("b.dat"));
        QVERIFY(F.Frame->pnlMain->isVisible());
        QVERIFY(!F.Frame->pbScan->isVisible());
        QCOMPARE(F.Step(), QStringLiteral("über"));
    }

    void EscapeStopsAStepWhileTheWindowGoesOn() {
        TFixture F;
        const std::string Large = F.Dir / "large/zeros.dat";
        WriteFile(Large, TBytes(4 << 20, 0)); // nothing to accept in it
        F.List->Options().SetValue(qxoMaxFileSize, int64_t(8 << 20));
        F.SetPath(Large);
        TGate Gate;
        F.Frame->StepScan().List().Progress().AddListener(&Gate);

        QTest::mouseClick(F.Frame->btnNextStr, Qt::LeftButton);
        QVERIFY(F.Frame->Scanning());
        QVERIFY(F.Frame->pbScan->isVisible());
        QVERIFY(!F.Frame->pnlMain->isVisible());
        QVERIFY(!F.Frame->pnlText->isEnabled());
        QTRY_VERIFY(!F.Frame->pbScan->ProgressText().isEmpty()); // the window goes on meanwhile
        GrabToPng(*F.Frame, "ScanFrameScanning");
        QTest::mouseClick(F.Frame->btnNextStr, Qt::LeftButton); // hidden and busy: no second step
        QTest::keyClick(F.Frame.get(), Qt::Key_Escape);
        Gate.Open = true;
        F.Frame->Wait();
        F.Frame->StepScan().List().Progress().RemoveListener(&Gate);
        QVERIFY(!F.Frame->Scanning());
        QVERIFY(F.Dialogs.Shown.isEmpty());
        QCOMPARE(F.Frame->ItemIndex(), 0);
        QCOMPARE(F.Frame->seOffset->value(), 0);
        QVERIFY(F.Frame->pnlMain->isVisible());
        QVERIFY(F.Frame->pnlText->isEnabled());

        WriteFile(F.Dir / "small/a.dat", StringField("café"));
        F.SetPath(F.Dir / "small/a.dat");
        QCOMPARE(F.Step(), QStringLiteral("café")); // the cancel ended with its step
    }

    void LeavesTheEnginesStoreAndProgressAlone() {
        TFixture F;
        WriteFile(F.Dir / "data/a.dat", Concat({StringField("plain"), StringField("café")}));
        int Steps = 0;
        F.List->OnProgress = [&](int64_t) { ++Steps; };
        F.List->Progress().SetBatch(1);
        F.SetPath(F.Dir / "data/*.dat");
        QCOMPARE(F.Step(), QStringLiteral("café"));
        QCOMPARE(Steps, 0);
        QCOMPARE(F.List->Count(), 0);
        QCOMPARE(F.List->TextList().Count(), size_t(1));

        F.Frame.reset();
        F.List->ScanPath(F.Dir / "data/*.dat", false);
        QVERIFY(Steps > 0);
        QCOMPARE(F.List->Count(), 1);
    }

    void TheTextPanelShowsEveryRowOfButtonsUpToTheOwnersLimit() {
        TFixture F;
        std::string Text;
        for (char32_t C = 0x410; C < 0x410 + 40; ++C) Text += QString::fromUcs4(&C, 1).toStdString();
        WriteFile(F.Dir / "r.dat", StringField(Text));
        F.SetPath(F.Dir / "r.dat");
        F.Frame->resize(200, 200);
        F.Step();
        QCOMPARE(F.Frame->CharButtons().size(), 40);
        QTRY_COMPARE(F.Frame->pgsChars->verticalScrollBar()->maximum(), 0);
        const QToolButton* Last = F.Frame->CharButtons().last();
        QVERIFY(Last->y() > F.Frame->CharButtons().first()->y()); // wrapped into rows
        GrabToPng(*F.Frame, "ScanFrameManyChars");

        F.Frame->SetTextPanelMaxHeight(60);
        QCOMPARE(F.Frame->pnlText->height(), 60);
        QTRY_VERIFY(F.Frame->pgsChars->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(ScanFrameTest)
#include "ScanFrameTest.moc"
