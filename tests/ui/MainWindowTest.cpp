// The window itself: its controls, the rules of the path box, the history, the side panels'
// widths, the welcome box and the state that survives a restart.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "UiTestUtil.h"
#include "base/uExceptions.h"
#include "engine/uQuorix.h"
#include "strings/uWindowStrings.h"
#include "ui/fAbout.h"
#include "ui/fMain.h"
#include "ui/fPresetBars.h"
#include "ui/uOpenPath.h"

namespace {

// Opens Path for writing, which replaces any earlier content. QVERIFY inside a void helper only
// returns from the helper, so a failed open skips the write and is recorded as a test failure. The
// file is closed when File goes out of scope.
void WriteText(const QString& Path, const QByteArray& Text) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Text);
}

// Drags a splitter handle by Dx pixels with the left button held.
void DragHandle(QSplitterHandle* Handle, int Dx) {
    // From is the handle's centre in the handle's own coordinates; the drag is purely horizontal,
    // so a positive Dx moves the handle to the right.
    QPoint From = Handle->rect().center(), To = From + QPoint(Dx, 0);
    auto Send = [Handle](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        // The event carries both the local and the global position. The changed button is always
        // the left one, while Buttons gives the buttons still held, which is none on release.
        QMouseEvent Event(Type, QPointF(At), QPointF(Handle->mapToGlobal(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Handle, &Event);
    };
    // The three events are sent synchronously in press, move, release order, so the handle has
    // seen a whole drag before DragHandle returns and the caller can read the result at once.
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton);
    Send(QEvent::MouseMove, To, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, To, Qt::NoButton);
}

} // namespace

// Every slot builds its own TfrmMain on the file Cfg(), and TQXScriptedDialogs collects each
// dialog the window would show in Shown as a "Kind: text" line, so the tests can assert on
// messages without a user.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    // Cfg sits in Dir, a temporary directory created with the test object and removed with it.
    std::string Cfg() const { return (Dir.path() + "/quorix.cfg").toStdString(); }

private slots:
    // init runs before each test slot. Deleting the config makes each slot start from defaults,
    // while windows built one after another within one slot read what the earlier ones wrote when
    // they were destroyed.
    void init() { QFile::remove(QString::fromStdString(Cfg())); }

    void ControlsCarryTheirCaptionsAndHints() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        QCOMPARE(Main.windowTitle(), QString("Quorix 2"));
        QVERIFY(Main.minimumWidth() >= 640 && Main.minimumHeight() >= 480);
        // Each entry is a button, its expected caption and its expected tooltip; an empty string
        // means the button has no tooltip.
        const std::tuple<QAbstractButton*, const char*, const char*> Buttons[] = {
            {Main.btnPath, "...", ""},         {Main.btnCsv, "csv", ""},         {Main.btnHelp, "?", "About..."},
            {Main.btnOptions, "O", "Options"}, {Main.btnFilter, "F", "Filter"}, {Main.btnPresets, "P", "Presets"},
            {Main.btnChars, "C", "Char Ranges"}, {Main.btnExport, "Export", ""}, {Main.btnPack, "Pack", ""}};
        for (auto [Button, Caption, Hint] : Buttons) {
            QCOMPARE(Button->text(), QString(Caption));
            QCOMPARE(Button->toolTip(), QString(Hint));
        }
        // These four buttons toggle panels, so they must keep a checked state.
        for (QAbstractButton* Toggle : {Main.btnOptions, Main.btnFilter, Main.btnPresets, Main.btnChars})
            QVERIFY(Toggle->isCheckable());
        QCOMPARE(Main.grpPath->title(), QString("Path to Files"));
        QCOMPARE(Main.grpOptions->title(), QString("Options"));
        QCOMPARE(Main.grpResult->title(), QString("Result"));
        QCOMPARE(Main.grpFilter->title(), QString("Filter"));
        QVERIFY(Main.btnChars->isEnabled());
        QVERIFY(!Main.btnExport->isEnabled());
        QVERIFY(!Main.btnPack->isEnabled());
        QVERIFY(Main.chkCheckUpdate->isChecked());
        // isVisibleTo(&Main) checks the panels relative to the window, so they can be checked
        // hidden even though the window is never shown.
        QVERIFY(!Main.grpOptions->isVisibleTo(&Main) && !Main.pnlFilter->isVisibleTo(&Main));
        // The path box's Tag starts at 10; the broken-config test expects the same value after a
        // failed load.
        QCOMPARE(Main.cbbPath->property("Tag").toInt(), 10);
        // Constructing the window without showing it raises no dialog; the welcome test shows that
        // the welcome box only appears once the window is active.
        QVERIFY(Dialogs.Shown.isEmpty());
    }

    void ExportMenuHoldsDirectExportAndTheCsvExportOptions() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        const QList<QAction*> Items = Main.pmExport->actions();
        QCOMPARE(Main.pmExport->property("Tag").toInt(), 2);
        QCOMPARE(Items[0], Main.nExportAfterOpening);
        QCOMPARE(Items[0]->text(), QString("Direct Export"));
        QCOMPARE(Items[0]->toolTip(), QString("To export data at once after scaning of files."));
        QVERIFY(Items[1]->isSeparator());
        const std::pair<const char*, TQXOption> Options[] = {{"External Bin Data", qxoCsvExtBin},
                                                             {"Esc-Sequences", qxoCsvEscSeq},
                                                             {"Index Column", qxoCsvIndexCol},
                                                             {"Multicolumn Mode", qxoCsvMultiCol},
                                                             {"Quote Texts", qxoCsvQuoteTexts}};
        // The menu holds the direct-export item and a separator, followed by exactly five CSV
        // options in the order of the table above.
        QCOMPARE(Items.size(), 2 + 5);
        TQXOptionData& Values = Main.DataList().Options();
        for (int i = 0; i < 5; ++i) {
            QAction* Item = Items[2 + i];
            QCOMPARE(Item->text(), QString(Options[i].first));
            // Each option item's Tag holds the numeric TQXOption it edits, so the menu can map a
            // click back to its option.
            QCOMPARE(Item->property("Tag").toInt(), int(Options[i].second));
            QCOMPARE(Item->isChecked(), Values.Bool(Options[i].second));
            // A click sets the option; a change of the option sets the check.
            Item->trigger();
            QCOMPARE(Values.Bool(Options[i].second), Item->isChecked());
            // Writing the opposite of the current check makes the next compare fail unless the
            // check really follows the option.
            Values.SetValue(Options[i].second, !Item->isChecked());
            QCOMPARE(Item->isChecked(), Values.Bool(Options[i].second));
        }
    }

    // DecideOpenKind chooses Scan or Import from the path and the held modifiers, and may rewrite
    // the path. Traced from the cases: "b.csv" and "c.txt" import while "a.CSV" and "data.bin"
    // scan, so the extension test is case-sensitive. Shift turns a csv into a scan, Control forces
    // an import, and with both held Control wins. A folder scans or imports and gains a trailing
    // "/". A wildcard pattern is accepted even when its folder does not exist.
    void PathRulesDecideScanOrImport() {
        QTemporaryDir Files;
        // "stage1" has no extension; it is only used by the csv-name table below.
        for (const char* Name : {"a.CSV", "b.csv", "c.txt", "stage1", "data.bin"}) WriteText(Files.filePath(Name), "x");
        const QString Folder = Files.path();
        struct TCase {
            QString Path;
            Qt::KeyboardModifiers Shift;
            TQXOpenKind Kind;
            QString After;
        };
        const TCase Cases[] = {
            {Folder + "/a.CSV", Qt::NoModifier, TQXOpenKind::Scan, {}},
            {Folder + "/b.csv", Qt::NoModifier, TQXOpenKind::Import, {}},
            {Folder + "/c.txt", Qt::NoModifier, TQXOpenKind::Import, {}},
            {Folder + "/data.bin", Qt::NoModifier, TQXOpenKind::Scan, {}},
            {Folder + "/b.csv", Qt::ShiftModifier, TQXOpenKind::Scan, {}},
            {Folder + "/data.bin", Qt::ControlModifier, TQXOpenKind::Import, {}},
            {Folder + "/b.csv", Qt::ShiftModifier | Qt::ControlModifier, TQXOpenKind::Import, {}},
            {Folder, Qt::NoModifier, TQXOpenKind::Scan, Folder + "/"},
            {Folder, Qt::ControlModifier, TQXOpenKind::Import, Folder + "/"},
            {Folder + "/missing/*.dat;*.pak", Qt::NoModifier, TQXOpenKind::Scan, {}},
            {Folder + "/none?.dat", Qt::NoModifier, TQXOpenKind::Scan, {}},
        };
        for (const TCase& Case : Cases) {
            QString Path = Case.Path;
            QCOMPARE(int(DecideOpenKind(Path, Case.Shift)), int(Case.Kind));
            // An empty After means the path must come back unchanged.
            QCOMPARE(Path, Case.After.isEmpty() ? Case.Path : Case.After);
        }
        // A missing path without wildcards, with or without a trailing slash, and an empty path
        // throw EQuorix, even with Shift held.
        for (QString Missing : {Folder + "/missing", Folder + "/missing/", QString()})
            QVERIFY_THROWS_EXCEPTION(EQuorix, DecideOpenKind(Missing, Qt::ShiftModifier));

        // DefaultCsvName turns the path into a csv name. "b.csv" becomes "b_new.csv", any other
        // extension is replaced ("a.CSV" gives "a.csv", "c.txt" gives "c.csv"), a name without one
        // gains ".csv", and a folder, with or without a slash, gives a csv beside it. A wildcard
        // pattern takes the name of its folder.
        const std::pair<QString, QString> Names[] = {
            {Folder + "/b.csv", Folder + "/b_new.csv"},     {Folder + "/a.CSV", Folder + "/a.csv"},
            {Folder + "/stage1", Folder + "/stage1.csv"},   {Folder + "/c.txt", Folder + "/c.csv"},
            {Folder + "/", Folder + ".csv"},                {Folder, Folder + ".csv"},
            {Folder + "/missing/*.pak", Folder + "/missing.csv"}};
        for (const auto& [Path, Csv] : Names) QCOMPARE(DefaultCsvName(Path), Csv);

        // Tab and NUL count as invalid, while the wildcards "*" and "?" and the ";" separator are
        // allowed.
        QVERIFY(HasInvalidPathChars("/g/a\tb"));
        QVERIFY(HasInvalidPathChars(QString("/g/a") + QChar(0)));
        QVERIFY(!HasInvalidPathChars("/g/Data/*.dat;?.pak"));
    }

    void HistoryKeepsTenPathsWithoutDuplicates() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        QComboBox& Box = *Main.cbbPath;
        // The newest path goes to index 0, so after this loop Data10 is first and Data1 is last at
        // index 9.
        for (int i = 1; i <= 10; ++i) AddPathToHistory(Box, QString("/g/Data%1/").arg(i));
        QCOMPARE(Box.count(), 10);
        // The duplicate test ignores case: "/G/data3/" replaces "/g/Data3/" instead of being
        // added, so the count stays 10 and the new spelling moves to the top.
        AddPathToHistory(Box, "/G/data3/");
        QCOMPARE(Box.count(), 10);
        QCOMPARE(Box.itemText(0), QString("/G/data3/"));
        QCOMPARE(Box.currentText(), QString("/G/data3/"));
        QCOMPARE(Box.findText("/g/Data3/"), -1);
        // The eleventh distinct path drops the oldest.
        AddPathToHistory(Box, "/g/Data11/");
        // With ten entries already present, the new path pushes out Data1, the entry at the
        // bottom.
        QCOMPARE(Box.count(), 10);
        QCOMPARE(Box.findText("/g/Data1/"), -1);
        QCOMPARE(Box.itemText(0), QString("/g/Data11/"));
    }

    void InvalidCharactersAreRefusedBeforeAnythingHappens() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        Main.setProperty("Tag", 1);
        Main.cbbPath->setEditText(Dir.path() + "/a\tb");
        // A tab in the edit text makes cbbPathKeyDown show exactly one error and leave the history
        // empty, so the invalid path is neither opened nor remembered.
        Main.cbbPathKeyDown(Qt::NoModifier);
        QCOMPARE(Dialogs.Shown, QStringList{"Error: Invalid characters in file name"});
        QCOMPARE(Main.cbbPath->count(), 0);
    }

    void SplittersKeepTheirPercentagesWithinBounds() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        Main.setProperty("Tag", 1);
        Main.resize(1000, 600);
        Main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main));
        Main.btnOptions->click();
        Main.btnFilter->click();
        // Panel visibility is settled through events, so they are processed before widths are
        // measured.
        QCoreApplication::processEvents(); // the splitter shows the panels' handles
        const int Width = Main.splMain->width();
        // An opened panel takes 20% of splMain's width; with splMain at 1000 px that is 200 px.
        QCOMPARE(Main.grpOptions->width(), qRound(Width * 0.2));
        QCOMPARE(Main.pnlFilter->width(), qRound(Width * 0.2));

        // Within the bounds a drag is taken and stored; past them it is refused at the bound.
        DragHandle(Main.splOptions, Width / 20);
        QCOMPARE(Main.splOptions->property("Tag").toInt(), 25);
        // Adding another 20% would give 45, but the options panel stops at its 30% bound.
        DragHandle(Main.splOptions, Width / 5);
        QCOMPARE(Main.splOptions->property("Tag").toInt(), 30);
        QCOMPARE(Main.grpOptions->width(), qRound(Width * 0.3));
        // Widening the filter panel by half would give 70%; it is held at its 50% bound.
        DragHandle(Main.splFilter, -Width / 2);
        QCOMPARE(Main.splFilter->property("Tag").toInt(), 50);
        QCOMPARE(Main.pnlFilter->width(), qRound(Width * 0.5));
        // Narrowed as far as its content lets it, the panel stays within its bounds.
        DragHandle(Main.splFilter, Width / 2);
        const int Narrow = Main.splFilter->property("Tag").toInt();
        QVERIFY(Narrow >= 5 && Narrow < 50);

        // A resized window keeps the percentages (a wide filter panel may have pushed the options
        // panel narrower: its stored width follows).
        const int OptionsTag = Main.splOptions->property("Tag").toInt();
        Main.resize(1400, 700);
        // The resize reaches splMain through events, so QTRY polls until it has grown.
        QTRY_VERIFY(Main.splMain->width() > Width);
        // Widths are recomputed from the stored percentages. OptionsTag is read after the drags,
        // so it already reflects any narrowing caused by the wide filter panel.
        QCOMPARE(Main.grpOptions->width(), qRound(Main.splMain->width() * OptionsTag / 100.0));
        QCOMPARE(Main.pnlFilter->width(), qRound(Main.splMain->width() * Narrow / 100.0));
    }

    void WelcomeShowsOnlyUntilItWasShown() {
        {
            TQXScriptedDialogs Dialogs;
            TfrmMain Main(Cfg());
            Main.show();
            QVERIFY(QTest::qWaitForWindowActive(&Main));
            // The welcome box comes after the window becomes active rather than during
            // construction, so the count is polled.
            QTRY_COMPARE(Dialogs.Shown.size(), 1);
            QCOMPARE(Dialogs.Shown[0], "Information: " + QString::fromStdString(QXStrings::WelcomeText()));
            QVERIFY(Dialogs.Shown[0].contains("'Step-by-Step Scan' function"));
            QVERIFY(Dialogs.Shown[0].contains("'Printable Instead of Ranges' ('Scan Options')"));
            // Five blank-line breaks mean the welcome text has six paragraphs.
            QCOMPARE(Dialogs.Shown[0].count("\n\n"), 5);
            // A second activation of the same window does not show the welcome again.
            Main.FormActivate();
            QCOMPARE(Dialogs.Shown.size(), 1);
        }
        TQXScriptedDialogs Dialogs;
        // This window reads the config written when the first window was destroyed, so the welcome
        // is not shown again.
        TfrmMain Main(Cfg());
        Main.show();
        QVERIFY(QTest::qWaitForWindowActive(&Main));
        QTest::qWait(20);
        QVERIFY(Dialogs.Shown.isEmpty());
    }

    void StateSurvivesARestart() {
        {
            TQXScriptedDialogs Dialogs;
            // Destroying this window at the end of the block writes the config that is read below.
            TfrmMain Main(Cfg());
            Main.setProperty("Tag", 1);
            Main.resize(900, 650);
            Main.move(40, 30);
            for (const char* Path : {"/g/One/", "/g/Two/", "/g/Three/"}) AddPathToHistory(*Main.cbbPath, Path);
            Main.btnOptions->click();
            Main.btnFilter->click();
            Main.btnPresets->click();
            // The percentages are set directly instead of by dragging, to check that they are
            // saved exactly as stored.
            Main.splOptions->setProperty("Tag", 27);
            Main.splFilter->setProperty("Tag", 41);
            Main.nExportAfterOpening->setChecked(true);
        }
        QFile File(QString::fromStdString(Cfg()));
        QVERIFY(File.open(QIODevice::ReadOnly));
        QString Xml = QString::fromUtf8(File.readAll());
        // The trailing space matches only the start of the frmMain element with its attributes.
        int Form = Xml.indexOf("<frmMain ");
        QVERIFY(Form >= 0);
        // The maximised state comes after the size, so that it is applied last.
        QVERIFY(Xml.indexOf("Top=", Form) < Xml.indexOf("WindowState=", Form));

        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        QCOMPARE(Main.property("Tag").toInt(), 1);
        QCOMPARE(Main.size(), QSize(900, 650));
        QCOMPARE(Main.pos(), QPoint(40, 30));
        QCOMPARE(Main.cbbPath->currentText(), QString("/g/Three/"));
        QCOMPARE(Main.cbbPath->count(), 3);
        QCOMPARE(Main.cbbPath->itemText(2), QString("/g/One/"));
        QVERIFY(Main.btnOptions->isChecked());
        QVERIFY(Main.btnFilter->isChecked());
        QVERIFY(Main.btnPresets->isChecked());
        // The three toggles are restored together with the visibility of the panels they open.
        QVERIFY(Main.grpOptions->isVisibleTo(&Main) && Main.pnlFilter->isVisibleTo(&Main) && Main.pnlPresets->isVisibleTo(&Main));
        // The checked filter toggle turns filtering on in the data list, and that state is
        // restored too.
        QVERIFY(Main.DataList().FilterOn());
        QCOMPARE(Main.splOptions->property("Tag").toInt(), 27);
        QCOMPARE(Main.splFilter->property("Tag").toInt(), 41);
        QVERIFY(Main.nExportAfterOpening->isChecked());
        QVERIFY(Dialogs.Shown.isEmpty());
    }

    void MaximisedWindowKeepsItsLastNormalSize() {
        {
            TQXScriptedDialogs Dialogs;
            TfrmMain Main(Cfg());
            Main.setProperty("Tag", 1);
            // The first window saves a normal size of 800×600.
            Main.resize(800, 600);
        }
        {
            TQXScriptedDialogs Dialogs;
            TfrmMain Main(Cfg());
            // The second window reads that size and is only maximised, so the saved normal size
            // must remain 800×600.
            Main.showMaximized();
        }
        QFile File(QString::fromStdString(Cfg()));
        QVERIFY(File.open(QIODevice::ReadOnly));
        QString Xml = QString::fromUtf8(File.readAll());
        // Both attributes are expected side by side in this exact order and spelling.
        QVERIFY(Xml.contains("Height=\"600\" Width=\"800\""));
        QVERIFY(Xml.contains("WindowState=\"wsMaximized\""));
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        // The third window restores the maximised state on top of the saved normal size.
        QVERIFY(Main.windowState() & Qt::WindowMaximized);
    }

    void OptionAndFilterChangesMarkTheBars() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        TfrmPresetBars& Bars = *Main.pnlPresets;
        // A BarState of 0 means the bar is unmarked; any other value means it is marked.
        QCOMPARE(Bars.BarState(Bars.cbbPresetName), 0);
        // An option outside the save list leaves the preset as it is.
        TQXOptionData& Options = Main.DataList().Options();
        QVERIFY(!Options.SaveList().Contains(qxoSearchDepth));
        // qxoSearchDepth is outside the save list, so changing it must not mark the preset bar.
        Options.SetValue(qxoSearchDepth, TQXVariant(int64_t(Options.Int(qxoSearchDepth) + 1)));
        QCOMPARE(Bars.BarState(Bars.cbbPresetName), 0);
        // SetSave changes the save list itself, which does mark the preset bar.
        Options.SetSave(0, 0, true);
        QVERIFY(Bars.BarState(Bars.cbbPresetName) != 0);

        QCOMPARE(Bars.BarState(Bars.cbbFilterName), 0);
        // Adding a filter marks the filter bar and sets the filter panel's Tag to -1.
        Main.DataList().FilterList().AddCopy(TQXFilterData("dragon", true));
        QVERIFY(Bars.BarState(Bars.cbbFilterName) != 0);
        QCOMPARE(Main.pnlFilter->property("Tag").toInt(), -1);
        QVERIFY(Dialogs.Shown.isEmpty());
    }

    void NewVersionBlinksUntilTheAboutDialogStopsIt() {
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        // A found new version starts a 500 ms timer and makes the help button bold.
        Main.UpdateCheckDone(true, true);
        QVERIFY(Main.tmrNewVersion->isActive());
        QCOMPARE(Main.tmrNewVersion->interval(), 500);
        QVERIFY(Main.btnHelp->font().bold());
        // Each timer tick swaps the caption between "!" and "?"; the first tick gives "?" and the
        // second gives "!".
        Main.tmrNewVersionTimer();
        QCOMPARE(Main.btnHelp->text(), QString("?"));
        Main.tmrNewVersionTimer();
        QCOMPARE(Main.btnHelp->text(), QString("!"));

        // The About dialog shows the same state and, closed with OK, hands its own back.
        bool ShownBlinking = false;
        // The handler stands in for the user: it reads the state the About dialog was given,
        // clears it, and its return value becomes the dialog's result.
        Dialogs.OnDialog([&](QDialog& Dialog) {
            auto& About = dynamic_cast<TAboutForm&>(Dialog);
            ShownBlinking = About.DownloadBlinking();
            About.SetDownloadBlinking(false);
            return int(QDialog::Accepted);
        });
        Main.btnHelp->click();
        QVERIFY(ShownBlinking);
        // Accepting the dialog with blinking off stops the timer and puts the button back to a
        // plain "?".
        QVERIFY(!Main.tmrNewVersion->isActive());
        QCOMPARE(Main.btnHelp->text(), QString("?"));
        QVERIFY(!Main.btnHelp->font().bold());

        Main.UpdateCheckDone(true, true);
        // A later check that reports no new version turns the blinking off again.
        Main.UpdateCheckDone(true, false);
        QVERIFY(!Main.tmrNewVersion->isActive() && !Main.btnHelp->font().bold());
    }

    void ABrokenConfigurationIsAnXmlErrorAndStartUpGoesOn() {
        // The XML is cut off after opening tags, so loading it fails part-way.
        WriteText(QString::fromStdString(Cfg()), "<?xml version=\"1.0\"?><Config><Components>");
        TQXScriptedDialogs Dialogs;
        TfrmMain Main(Cfg());
        QVERIFY(!Dialogs.Shown.isEmpty());
        // Every dialog raised is an Xml error; QVERIFY2 prints the offending text if one is not.
        for (const QString& Shown : Dialogs.Shown) QVERIFY2(Shown.startsWith("Error: Xml: "), qPrintable(Shown));
        // Start-up continues with defaults, so the path box's Tag is the same as on a fresh start.
        QCOMPARE(Main.cbbPath->property("Tag").toInt(), 10);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
