// The folder dialog: the type list built from a folder's files, and the path it yields.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/fDirSelect.h"

namespace {

// Each name becomes an empty file, created by opening it for writing; the QFile closes as it
// leaves the loop body.
void MakeFiles(const QString& Folder, const QStringList& Names) {
    for (const QString& Name : Names) {
        QFile File(Folder + "/" + Name);
        QVERIFY(File.open(QIODevice::WriteOnly));
    }
}

// Item texts are collected in box order, so comparisons also check the order.
QStringList Items(const QComboBox& Box) {
    QStringList Result;
    for (int i = 0; i < Box.count(); ++i) Result << Box.itemText(i);
    return Result;
}

} // namespace

class DirSelectTest : public QObject {
    Q_OBJECT
private slots:
    // The rows expect one mask per extension, taken from the text after the last dot. The first
    // name decides the case: "A.DAT" before "b.dat" gives "*.DAT". A name without a dot gives "*".
    // ".hidden" gives "*.hidden". No names give no masks.
    void MasksFollowTheFirstNameOfEachExtension_data() {
        QTest::addColumn<QStringList>("Names");
        QTest::addColumn<QStringList>("Masks");
        QTest::newRow("two kinds") << QStringList{"a.dat", "b.pak", "c.dat"} << QStringList{"*.dat", "*.pak"};
        QTest::newRow("no extension") << QStringList{"README", "x.bin"} << QStringList{"*", "*.bin"};
        QTest::newRow("last dot counts") << QStringList{"a.tar.gz", "b.gz"} << QStringList{"*.gz"};
        QTest::newRow("case folds") << QStringList{"A.DAT", "b.dat"} << QStringList{"*.DAT"};
        QTest::newRow("dot file") << QStringList{".hidden"} << QStringList{"*.hidden"};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }
    void MasksFollowTheFirstNameOfEachExtension() {
        QFETCH(QStringList, Names);
        QFETCH(QStringList, Masks);
        QCOMPARE(FileTypeMasks(Names), Masks);
    }

    void ListsTheFolderTypesAndYieldsFolderAndMask() {
        QTemporaryDir Dir;
        MakeFiles(Dir.path(), {"c.dat", "b.pak", "a.dat"});
        // The subfolder's name ends in ".txt" and it holds "x.lst". Neither mask may appear, so
        // only files directly in the folder are counted.
        QVERIFY(QDir(Dir.path()).mkpath("sub.txt/deeper"));
        MakeFiles(Dir.path() + "/sub.txt", {"x.lst"});

        TfrmDirSelect Dialog(nullptr, Dir.path());
        QVERIFY(Dialog.pnlFilter->isVisibleTo(&Dialog));
        QCOMPARE(Items(*Dialog.cbbFilter), (QStringList{"*.*", "*.dat", "*.pak"}));
        QCOMPARE(Dialog.cbbFilter->currentText(), QString("*.*"));
        QVERIFY(Dialog.cbbFilter->isEnabled() && Dialog.btnOK->isEnabled());
        // While "*.*" is selected the result is the folder alone, with no mask added.
        QCOMPARE(Dialog.Path(), Dir.path());
        GrabToPng(Dialog, "DirSelect");

        Dialog.cbbFilter->setCurrentText("*.dat");
        QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
        QCOMPARE(Dialog.result(), int(QDialog::Accepted));
        // Once a mask is chosen and OK is clicked, the result is the folder followed by "/" and
        // the mask.
        QCOMPARE(Dialog.Path(), Dir.path() + "/*.dat");
    }

    // In an empty folder the default mode still offers "*.*", but the box is locked and OK stays
    // usable. With doWithFilter there are no items, so OK is disabled as there is no mask to
    // yield.
    void EmptyFolderOffersOnlyAllFilesOrNothing() {
        QTemporaryDir Dir;
        TfrmDirSelect WithAll(nullptr, Dir.path());
        QCOMPARE(Items(*WithAll.cbbFilter), QStringList{"*.*"});
        QVERIFY(!WithAll.cbbFilter->isEnabled());
        QVERIFY(WithAll.btnOK->isEnabled());

        TfrmDirSelect FilterOnly(nullptr, Dir.path(), doWithFilter);
        QCOMPARE(FilterOnly.cbbFilter->count(), 0);
        QVERIFY(!FilterOnly.cbbFilter->isEnabled());
        QVERIFY(!FilterOnly.btnOK->isEnabled());
    }

    void AnotherFolderReplacesTheTypes() {
        QTemporaryDir Dir;
        QDir(Dir.path()).mkpath("one");
        QDir(Dir.path()).mkpath("two");
        MakeFiles(Dir.path() + "/one", {"a.dat", "b.pak"});
        MakeFiles(Dir.path() + "/two", {"c.pak", "d.txt"});
        TfrmDirSelect Dialog(nullptr, Dir.path() + "/one");
        QCOMPARE(Items(*Dialog.cbbFilter), (QStringList{"*.*", "*.dat", "*.pak"}));
        // Choosing another folder rebuilds the list: "*.dat" from the old folder is gone, and
        // "*.txt" from the new one appears after "*.*".
        Dialog.SelectFolder(Dir.path() + "/two");
        QCOMPARE(Dialog.SelectedFolder(), Dir.path() + "/two");
        QCOMPARE(Items(*Dialog.cbbFilter), (QStringList{"*.*", "*.pak", "*.txt"}));
    }

    void WithoutTypeRowYieldsTheFolderAlone() {
        QTemporaryDir Dir;
        MakeFiles(Dir.path(), {"a.dat"});
        // Flags of 0 hide the type row. OK is then triggered directly through btnOKClick, and only
        // the folder is returned.
        TfrmDirSelect Dialog(nullptr, Dir.path(), 0);
        QVERIFY(!Dialog.pnlFilter->isVisibleTo(&Dialog));
        Dialog.btnOKClick();
        QCOMPARE(Dialog.Path(), Dir.path());
    }

    void MissingStartFolderFallsBackToTheProgramFolder() {
        QTemporaryDir Dir;
        TfrmDirSelect Dialog(nullptr, Dir.path() + "/gone");
        // A start folder that does not exist falls back to the program folder, written with native
        // separators.
        QCOMPARE(Dialog.SelectedFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    }

    void EnterInTheTreeConfirmsAndEscapeCancels() {
        QTemporaryDir Dir;
        MakeFiles(Dir.path(), {"a.pak"});
        TfrmDirSelect Dialog(nullptr, Dir.path());
        Dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
        // The folder tree has focus when the dialog opens, so Return and Escape sent to it reach
        // the dialog's accept and reject.
        QCOMPARE(QApplication::focusWidget(), Dialog.stvFolder);
        Dialog.cbbFilter->setCurrentText("*.pak");
        QTest::keyClick(Dialog.stvFolder, Qt::Key_Return);
        QCOMPARE(Dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Dialog.Path(), Dir.path() + "/*.pak");

        TfrmDirSelect Cancelled(nullptr, Dir.path());
        Cancelled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Cancelled));
        QTest::keyClick(Cancelled.stvFolder, Qt::Key_Escape);
        QCOMPARE(Cancelled.result(), int(QDialog::Rejected));
        QVERIFY(!Cancelled.isVisible());
    }
};

QTEST_MAIN(DirSelectTest)
#include "DirSelectTest.moc"
