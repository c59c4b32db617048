// The window over a copy of the samples: scan by Enter, edit, export, import the CSV by Enter,
// pack, and find the edit in a fresh scan of the packed files.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "ui/fMain.h"
#include "ui/fResult.h"
#include "ui/uResultModel.h"
#include "ui/uVirtualTreeView.h"

namespace fs = std::filesystem;

class MainWindowTest : public QObject {
    Q_OBJECT

    static void Open(TfrmMain& Main, const QString& Path) {
        Main.cbbPath->setEditText(Path);
        QTest::keyClick(Main.cbbPath->lineEdit(), Qt::Key_Return);
    }

private slots:
    void ScanEditExportImportPack() {
        TQXScriptedDialogs Dialogs;
        QTemporaryDir Dir;
        fs::path Game = fs::path(Dir.path().toStdString()) / "game";
        fs::copy(SamplesDir(), Game, fs::copy_options::recursive);
        TfrmMain Main((fs::path(Dir.path().toStdString()) / "quorix.cfg").string());
        Main.show();

        Open(Main, QString::fromStdString(Game.string() + "/"));
        TQXList& List = Main.DataList();
        QVERIFY2(Dialogs.Shown.isEmpty(), qPrintable(Dialogs.Shown.join('\n')));
        QVERIFY(List.Count() > 0);
        TQXResultModel& Model = *Main.frmResult->ResultModel;
        QCOMPARE(Model.rowCount(), List.Count());
        QVERIFY(Main.frmResult->vstResult->isExpanded(Model.index(0, 0)));
        GrabToPng(Main, "MainWindow-Samples");

        QModelIndex Second = Model.index(0, 1, Model.index(0, 0));
        QVERIFY(Model.setData(Second, QString("Übersetzt"), Qt::EditRole));
        fs::path Csv = fs::path(Dir.path().toStdString()) / "texts.csv";
        List.SaveToCsv(Csv.string());

        Open(Main, QString::fromStdString(Csv.string()));
        QVERIFY2(Dialogs.Shown.isEmpty(), qPrintable(Dialogs.Shown.join('\n')));
        QCOMPARE(List.ImportedCsvFileName(), Csv.string());
        QCOMPARE(Model.index(0, 1, Model.index(0, 0)).data().toString(), QString("Übersetzt"));
        GrabToPng(Main, "MainWindow-Import");

        QTest::mouseClick(Main.btnPack, Qt::LeftButton);
        QVERIFY2(Dialogs.Shown.isEmpty(), qPrintable(Dialogs.Shown.join('\n')));
        TQXList Fresh((fs::path(Dir.path().toStdString()) / "quorix.cfg").string());
        Fresh.LoadData();
        Fresh.CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E), TQXCharRange::Create(0xC0, 0xFF)});
        Fresh.ScanPath((fs::path(Dir.path().toStdString()) / "texts_new").string() + "/", false);
        QCOMPARE(QString::fromStdString(std::string(Fresh.GetTextData(0, 1).Value)), QString("Übersetzt"));
    }

    void APathWithoutFilesIsAWarning() {
        TQXScriptedDialogs Dialogs;
        QTemporaryDir Dir;
        TfrmMain Main((Dir.path() + "/quorix.cfg").toStdString());
        Open(Main, Dir.path() + "/nothing/*.dat");
        QCOMPARE(Dialogs.Shown, QStringList{"Warning: File(s) not found."});
        QVERIFY(Main.centralWidget()->isEnabled());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
