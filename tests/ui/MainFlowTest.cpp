// The window at work on a copy of the samples: scan, edit, export, import, pack; Direct Export;
// paths that name nothing; cancelled operations; a folder dropped onto the window.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "ui/fMain.h"
#include "ui/fPresetBars.h"
#include "ui/fResult.h"
#include "ui/uTextProgressBar.h"
#include "ui/uResultModel.h"
#include "ui/uVirtualTreeView.h"

namespace fs = std::filesystem;

namespace {

// The file is opened in binary mode, so packed files are compared byte for byte.
std::string ReadAll(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

// Holds the first operation that starts on its worker until Release.
struct TBlockingListener final : IQXProgressListener {
    // exchange returns the previous value, so only the first Start waits on Gate. Later Starts
    // pass straight through.
    void Start(int64_t) override {
        if (!Started.exchange(true)) Gate.wait();
    }
    void Step(int64_t) override {}
    void Text(const std::string&) override {}
    void Stop(bool, int64_t) override {}
    // Release may be called only once. A second set_value on the same promise throws.
    void Release() { Go.set_value(); }

    std::promise<void> Go;
    // Gate must be declared after Go, because it is initialised from Go's future. Sharing the
    // future lets wait be called from the worker thread.
    std::shared_future<void> Gate = Go.get_future().share();
    // The flag is atomic because Start runs on the worker thread while the test thread owns this
    // object.
    std::atomic<bool> Started{false};
};

// A copy of the samples in a folder of its own, and a window over it that has shown its welcome.
struct TGame {
    TGame() {
        // Each test works on its own recursive copy of the samples, so scans, exports and packs
        // never change the originals.
        fs::copy(SamplesDir(), Game, fs::copy_options::recursive);
        Main.setProperty("Tag", 1);
        Main.resize(1200, 700);
    }
    QString Path(const fs::path& Name) const { return QString::fromStdString(Name.string()); }
    // The trailing slash matches the form the path box shows after a folder has been opened.
    QString Folder() const { return Path(Game) + "/"; }

    // Types Text into the path box and presses Enter, then waits for the operation to end.
    void Open(const QString& Text, Qt::KeyboardModifiers Shift = Qt::NoModifier) {
        // Shift carries the modifiers for Return; with Ctrl, the path is forced to be imported.
        // WaitForOperation makes the next check see the finished result.
        Main.cbbPath->setEditText(Text);
        QTest::keyClick(Main.cbbPath->lineEdit(), Qt::Key_Return, Shift);
        Main.WaitForOperation();
    }
    // Answers the next file dialog with File.
    void ChooseFile(const QString& File) {
        // File is captured by value because the callback runs later, when the window opens its
        // file dialog. The callback returns the dialog's result code as the dialog's answer.
        Dialogs.OnDialog([File](QDialog& Dialog) {
            auto& Files = static_cast<QFileDialog&>(Dialog);
            Files.selectFile(File);
            Dialog.accept();
            return Files.result();
        });
    }

    // The declaration order sets up Dialogs before the window is built. The temporary folder and
    // the paths derived from it come before Main. Main is destroyed before Dir removes the folder.
    TQXScriptedDialogs Dialogs;
    QTemporaryDir Dir;
    fs::path Root = Dir.path().toStdString();
    fs::path Game = Root / "game";
    // The window's configuration file sits in the temporary root, beside the copied game folder.
    TfrmMain Main{(Root / "quorix.cfg").string()};
    TQXList& List = Main.DataList();
};

} // namespace

class MainFlowTest : public QObject {
    Q_OBJECT

private slots:
    void ScanEditExportImportPack() {
        TGame G;
        G.Main.splOptions->setProperty("Tag", 30);
        G.Main.show();
        G.Main.btnOptions->click();
        G.Main.btnFilter->click();
        G.Main.btnPresets->click();
        G.Open(G.Path(G.Game));
        QVERIFY2(G.Dialogs.Shown.isEmpty(), qPrintable(G.Dialogs.Shown.join('\n')));
        // The three sample files give three items and three top-level rows in the result model.
        // After the scan, the path box shows the folder with a trailing slash.
        QCOMPARE(G.List.Count(), 3);
        QCOMPARE(G.Main.cbbPath->currentText(), G.Folder());
        QVERIFY(G.Main.btnExport->isEnabled() && G.Main.btnPack->isEnabled());
        TQXResultModel& Model = *G.Main.frmResult->ResultModel;
        QCOMPARE(Model.rowCount(), 3);
        QVERIFY(G.Main.frmResult->vstResult->isExpanded(Model.index(0, 0)));
        GrabToPng(G.Main, "MainWindow-Samples");

        // This edits column 1 of the first row under the first item. The same cell is read again
        // after the import and after the pack.
        QModelIndex Second = Model.index(0, 1, Model.index(0, 0));
        QVERIFY(Model.setData(Second, QString("Übersetzt"), Qt::EditRole));

        // The export dialog proposes the folder's CSV beside it.
        QString Proposed;
        fs::path Csv = G.Root / "texts.csv";
        // The callback records the proposed file before replacing the selection. The proposal is
        // the folder's name with .csv, placed beside the folder.
        G.Dialogs.OnDialog([&](QDialog& Dialog) {
            auto& Files = static_cast<QFileDialog&>(Dialog);
            Proposed = Files.selectedFiles().value(0);
            Files.selectFile(G.Path(Csv));
            Dialog.accept();
            return Files.result();
        });
        QTest::mouseClick(G.Main.btnExport, Qt::LeftButton);
        G.Main.WaitForOperation();
        QCOMPARE(Proposed, G.Path(G.Root / "game.csv"));
        // The export writes the chosen CSV and a .bin file with the same base name.
        QVERIFY(fs::exists(Csv) && fs::exists(G.Root / "texts.bin"));

        // Opening the CSV imports it, with no new message. The edited text comes back, and the
        // path box now holds two entries.
        G.Open(G.Path(Csv));
        QCOMPARE(G.Dialogs.Shown, QStringList{"Dialog: dlgExport"});
        QCOMPARE(G.List.ImportedCsvFileName(), Csv.string());
        QCOMPARE(Model.index(0, 1, Model.index(0, 0)).data().toString(), QString("Übersetzt"));
        QCOMPARE(G.Main.cbbPath->count(), 2);
        GrabToPng(G.Main, "MainWindow-Import");

        QTest::mouseClick(G.Main.btnPack, Qt::LeftButton);
        G.Main.WaitForOperation();
        // A count of one means the pack added no message to the export dialog entry.
        QCOMPARE(G.Dialogs.Shown.size(), 1);
        // A fresh list reads the same configuration and scans the packed output in "texts_new",
        // the sibling named after the imported CSV. This shows the edited text was written into
        // the packed files.
        TQXList Fresh((G.Root / "quorix.cfg").string());
        Fresh.LoadData();
        Fresh.CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E), TQXCharRange::Create(0xC0, 0xFF)});
        Fresh.ScanPath((G.Root / "texts_new").string() + "/", false);
        QCOMPARE(QString::fromStdString(std::string(Fresh.GetTextData(0, 1).Value)), QString("Übersetzt"));
    }

    void ExportRefusesTheWorkingFile() {
        TGame G;
        G.Open(G.Folder());
        fs::path Csv = G.Root / "texts.csv";
        G.List.SaveToCsv(Csv.string());
        G.Open(G.Path(Csv));
        // The first choice is refused and the dialog stays open for the second.
        QString Proposed;
        G.Dialogs.OnDialog([&](QDialog& Dialog) {
            auto& Files = static_cast<QFileDialog&>(Dialog);
            Proposed = Files.selectedFiles().value(0);
            Files.selectFile(G.Path(Csv));
            Dialog.accept();
            // When the first selection is refused, the dialog has not been accepted. The callback
            // then picks other.csv and accepts again.
            if (Files.result() == QDialog::Accepted) return int(QDialog::Accepted);
            Files.selectFile(G.Path(G.Root / "other.csv"));
            Dialog.accept();
            return Files.result();
        });
        G.Main.btnExportClick();
        G.Main.WaitForOperation();
        // After importing texts.csv, the export proposes texts_new.csv. Choosing texts.csv itself
        // brings up the warning.
        QCOMPARE(Proposed, G.Path(G.Root / "texts_new.csv"));
        QCOMPARE(G.Dialogs.Shown, (QStringList{"Dialog: dlgExport", "Warning: File name can't match a name of working file."}));
        QVERIFY(fs::exists(G.Root / "other.csv"));
    }

    void ExportAsksBeforeReplacingAFile() {
        TGame G;
        G.Open(G.Folder());
        fs::path Csv = G.Root / "old.csv";
        std::ofstream(Csv) << "keep";
        G.ChooseFile(G.Path(Csv));
        // The scripted "No" answers the replace question, so old.csv keeps its contents.
        G.Dialogs.Answer(false);
        G.Main.btnExportClick();
        QCOMPARE(G.Dialogs.Shown, (QStringList{"Dialog: dlgExport", "Ask: old.csv already exists.\nDo you want to replace it?"}));
        QCOMPARE(ReadAll(Csv), std::string("keep"));
    }

    void DirectExportWritesTheFolderCsvAfterAScan() {
        TGame G;
        G.Main.nExportAfterOpening->setChecked(true);
        G.Open(G.Folder());
        // The second wait covers the export that starts after the scan.
        G.Main.WaitForOperation();
        QVERIFY2(G.Dialogs.Shown.isEmpty(), qPrintable(G.Dialogs.Shown.join('\n')));
        QVERIFY(fs::exists(G.Root / "game.csv"));
        QVERIFY(fs::exists(G.Root / "game.bin"));
        // Not after an import: the CSV opened is not written over.
        fs::remove(G.Root / "game.bin");
        fs::rename(G.Root / "game.csv", G.Root / "t.csv");
        // The rewrite restores t.csv after the rename, so that it can be imported. The export
        // after opening must not produce t_new.csv.
        G.List.SaveToCsv((G.Root / "t.csv").string());
        G.Open(G.Path(G.Root / "t.csv"));
        G.Main.WaitForOperation();
        QVERIFY(!fs::exists(G.Root / "t_new.csv"));
    }

    void APresetLinkedToThePathIsLoadedBeforeTheScan() {
        TGame G;
        TQXOptionData& Options = G.List.Options();
        G.Main.cbbPath->setEditText(G.Folder());
        // A preset holds the options of the save list.
        const uint8_t Group = TQXOptionData::GetOptionGroup(qxoMinStrSize);
        const auto& Members = OptionGroups()[Group].Members;
        // The save flag is indexed by the option's position among its group's members, found with
        // std::find.
        Options.SetSave(Group, int(std::find(Members.begin(), Members.end(), qxoMinStrSize) - Members.begin()), true);
        Options.SetValue(qxoMinStrSize, TQXVariant(int64_t(3)));
        // The value 3 is stored in a preset linked to the path. The value is then changed to 7, so
        // reading 3 after the scan proves the preset was applied before it.
        G.Main.pnlPresets->btnPresetAddClick(G.Main.pnlPresets->btnPresetPathAdd);
        Options.SetValue(qxoMinStrSize, TQXVariant(int64_t(7)));
        G.Open(G.Folder());
        QVERIFY2(G.Dialogs.Shown.isEmpty(), qPrintable(G.Dialogs.Shown.join('\n')));
        QCOMPARE(Options.Int(qxoMinStrSize), 3);
        QCOMPARE(G.List.Count(), 3);
    }

    void AnImportsOptionChangesReachTheWindowAfterIt() {
        TGame G;
        G.Open(G.Folder());
        fs::path Csv = G.Root / "texts.csv";
        // The CSV is saved before the length size is changed to 2. Reading 4 after the import
        // therefore shows the value in effect at export time being restored.
        G.List.SaveToCsv(Csv.string());
        // The side file's header carries the length size the export was made with.
        TQXOptionData& Options = G.List.Options();
        const uint8_t Group = TQXOptionData::GetOptionGroup(qxoStrLenSize);
        const auto& Members = OptionGroups()[Group].Members;
        Options.SetSave(Group, int(std::find(Members.begin(), Members.end(), qxoStrLenSize) - Members.begin()), true);
        Options.SetValue(qxoStrLenSize, TQXVariant(int64_t(2)));
        TfrmPresetBars& Bars = *G.Main.pnlPresets;
        // The bar's modified state is cleared first. After the import, a non-zero BarState shows
        // that the import's option change reached the bar.
        Bars.ClearModified(Bars.cbbPresetName);
        G.Open(G.Path(Csv));
        QVERIFY2(G.Dialogs.Shown.isEmpty(), qPrintable(G.Dialogs.Shown.join('\n')));
        QCOMPARE(Options.Int(qxoStrLenSize), 4);
        QVERIFY(Bars.BarState(Bars.cbbPresetName) != 0);
    }

    void PackWritesTheScannedFilesIntoTheNewSibling() {
        TGame G;
        // The mask limits the scan to .assets files. No texts were edited, so each packed file in
        // "game_new" must equal its source byte for byte.
        G.Open(G.Folder() + "*.assets");
        QCOMPARE(G.List.Count(), 3);
        QTest::mouseClick(G.Main.btnPack, Qt::LeftButton);
        G.Main.WaitForOperation();
        QVERIFY2(G.Dialogs.Shown.isEmpty(), qPrintable(G.Dialogs.Shown.join('\n')));
        for (const char* Name : {"level1.assets", "level2.assets", "level3.assets"})
            QCOMPARE(ReadAll(G.Root / "game_new" / Name), ReadAll(G.Game / Name));
    }

    void PathsThatNameNothingLeaveTheStore() {
        TGame G;
        G.Open(G.Folder());
        const int64_t Texts = G.List.GetTextCount(false);
        G.Open(G.Path(G.Root / "missing"));
        QCOMPARE(G.Dialogs.Shown, QStringList{"Warning: File(s) not found."});
        QCOMPARE(G.List.GetTextCount(false), Texts);
        // The missing path is not added to the path box. Export and Pack are disabled although the
        // store still holds the earlier texts, and the main panel is enabled again.
        QCOMPARE(G.Main.cbbPath->count(), 1);
        QVERIFY(!G.Main.btnExport->isEnabled() && !G.Main.btnPack->isEnabled());
        QVERIFY(G.Main.pnlMain->isEnabled());

        // Ctrl forces an import, which a folder cannot be.
        G.Dialogs.Shown.clear();
        G.Open(G.Folder(), Qt::ControlModifier);
        QCOMPARE(G.Dialogs.Shown.size(), 1);
        QVERIFY2(G.Dialogs.Shown[0].startsWith("Error: "), qPrintable(G.Dialogs.Shown[0]));
        QVERIFY(!G.Main.btnExport->isEnabled() && !G.Main.btnPack->isEnabled());
    }

    void CancelledOperationsLeaveTheStoreAndSayWhatHappened() {
        TGame G;
        G.Open(G.Folder());
        const std::string First(G.List.GetTextData(0, 0).Value);
        const int64_t Texts = G.List.GetTextCount(false);
        const std::string ScanDir = G.List.ScanDir();

        // A scan of another folder, cancelled: the store and the buttons stay as they were.
        fs::create_directories(G.Root / "other");
        fs::copy_file(G.Game / "level2.assets", G.Root / "other/x.assets");
        // The cancel flag is set in advance, so the next operation cancels itself. The store, the
        // scan folder and the buttons keep the earlier scan, and no dialog is shown.
        G.List.CancelFlag().Set();
        G.Open(G.Path(G.Root / "other"));
        QVERIFY(G.Dialogs.Shown.isEmpty());
        QCOMPARE(G.List.GetTextCount(false), Texts);
        QCOMPARE(std::string(G.List.GetTextData(0, 0).Value), First);
        QCOMPARE(G.List.ScanDir(), ScanDir);
        QCOMPARE(G.Main.lblStatus->text(), QString("Scan cancelled."));
        QVERIFY(G.Main.btnExport->isEnabled() && G.Main.btnPack->isEnabled());
        QCOMPARE(G.Main.cbbPath->count(), 1);

        G.List.CancelFlag().Set();
        G.ChooseFile(G.Path(G.Root / "c.csv"));
        G.Main.btnExportClick();
        G.Main.WaitForOperation();
        QCOMPARE(G.Main.lblStatus->text(), QString("CSV export cancelled."));
        // A cancelled export leaves neither the CSV nor its .bin file behind.
        QVERIFY(!fs::exists(G.Root / "c.csv") && !fs::exists(G.Root / "c.bin"));

        G.List.CancelFlag().Set();
        G.Main.btnPackClick();
        G.Main.WaitForOperation();
        QCOMPARE(G.Main.lblStatus->text(), QString("Pack cancelled: 0 file(s) written."));
        QVERIFY(G.Main.pnlMain->isEnabled() && G.Main.btnPack->isEnabled());
    }

    void EscapeCancelsARunningScan() {
        TGame G;
        G.Main.show();
        // The window must be active so that the Escape sent later reaches it.
        G.Main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&G.Main));
        G.Open(G.Folder());
        const int64_t Texts = G.List.GetTextCount(false);
        TBlockingListener Blocker;
        // The listener makes the scan's worker wait inside Start, which keeps the operation
        // running while the test checks the window.
        G.List.Progress().AddListener(&Blocker);
        G.Main.cbbPath->setEditText(G.Path(G.Game / "level2.assets"));
        // Return is pressed directly, not through Open, because Open would wait for an operation
        // that is held by the listener.
        QTest::keyClick(G.Main.cbbPath->lineEdit(), Qt::Key_Return);
        // While it runs, only the bar and Cancel take part.
        QTRY_VERIFY(G.Main.pbMain->isVisible());
        QVERIFY(G.Main.Running());
        QVERIFY(G.Main.btnCancel->isVisible() && G.Main.btnCancel->isEnabled());
        QVERIFY(!G.Main.pnlMain->isEnabled() && !G.Main.pnlPresets->isEnabled());
        QVERIFY(!G.Main.btnPack->isEnabled() && !G.Main.btnOptions->isEnabled());
        QTest::keyClick(&G.Main, Qt::Key_Escape);
        QVERIFY(G.List.CancelFlag().IsSet());
        // Escape only sets the flag. Release lets the worker go on, so it can see the flag and
        // finish as cancelled.
        Blocker.Release();
        G.Main.WaitForOperation();
        // The listener is removed after the operation ends and before Blocker, a local object,
        // goes out of scope.
        G.List.Progress().RemoveListener(&Blocker);
        QCOMPARE(G.Main.lblStatus->text(), QString("Scan cancelled."));
        QCOMPARE(G.List.GetTextCount(false), Texts);
        QVERIFY(G.Main.pnlMain->isEnabled() && !G.Main.btnCancel->isVisible() && !G.Main.pbMain->isVisible());
        QVERIFY(G.Main.btnExport->isEnabled() && G.Main.btnOptions->isEnabled());
        QVERIFY(G.Dialogs.Shown.isEmpty());
    }

    void ADroppedFolderOpensAsIfTyped() {
        TGame G;
        G.Main.show();
        QMimeData Data;
        Data.setUrls({QUrl::fromLocalFile(G.Path(G.Game))});
        QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&G.Main, &Enter);
        // A folder's URL is accepted on drag enter. The drop then opens it the same way as typing
        // it into the path box.
        QVERIFY(Enter.isAccepted());
        QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&G.Main, &Drop);
        G.Main.WaitForOperation();
        QCOMPARE(G.List.Count(), 3);
        QCOMPARE(G.Main.cbbPath->currentText(), G.Folder());

        // A file that is no CSV is not taken.
        QMimeData Other;
        Other.setUrls({QUrl::fromLocalFile(G.Path(G.Game / "level1.assets"))});
        QDragEnterEvent Refused(QPoint(10, 10), Qt::CopyAction, &Other, Qt::LeftButton, Qt::NoModifier);
        // The accepted state is cleared before sending, so the check reads only the window's own
        // decision.
        Refused.setAccepted(false);
        QApplication::sendEvent(&G.Main, &Refused);
        QVERIFY(!Refused.isAccepted());
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(MainFlowTest)
#include "MainFlowTest.moc"
