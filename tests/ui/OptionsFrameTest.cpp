// The options frame: tree shape, texts, styles, hints, the menu and in-place editing.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/fOptions.h"
#include "ui/uCellTreeView.h"
#include "ui/uOptionsModel.h"

namespace {

struct TFixture {
    QTemporaryDir Dir;
    TQXList List{(Dir.path() + "/test.cfg").toStdString()};
    TQXScriptedDialogs Dialogs;
    TfrmOptions Frame{nullptr, &List};
    TQXOptionData& Options = List.Options();

    TFixture() {
        Frame.resize(451, 600);
        Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Frame));
    }
    QString Text(TQXOption Option, int Column) const {
        return Frame.OptionsModel->OptionIndex(Option, Column).data().toString();
    }
    bool Bold(TQXOption Option) const {
        return Frame.OptionsModel->OptionIndex(Option).data(Qt::FontRole).value<QFont>().bold();
    }
    QPoint CellCenter(TQXOption Option, int Column) const {
        return Frame.vstOptions->visualRect(Frame.OptionsModel->OptionIndex(Option, Column)).center();
    }
    // Opens the context menu from the keyboard and clicks Item in it.
    void ClickMenuItem(QAction* Item) {
        Frame.vstOptions->setFocus();
        QTest::keyClick(Frame.vstOptions, Qt::Key_Menu);
        QTRY_VERIFY(Frame.pmOptions->isVisible());
        QTest::mouseClick(Frame.pmOptions, Qt::LeftButton, {}, Frame.pmOptions->actionGeometry(Item).center());
        QTRY_VERIFY(!Frame.pmOptions->isVisible());
    }
};

QStringList TopLevelNames(const QAbstractItemModel& Model) {
    QStringList Names;
    for (int r = 0; r < Model.rowCount(); ++r) Names << Model.index(r, 0).data().toString();
    return Names;
}

} // namespace

class OptionsFrameTest : public QObject {
    Q_OBJECT
private slots:
    void ShowsGroupsOptionsAndDependentsExpanded() {
        TFixture F;
        auto& Model = *F.Frame.OptionsModel;
        QCOMPARE(TopLevelNames(Model), QStringList({"Search Options", "Scan Options", "Csv Export Options",
                                                    "Csv Options", "Expert options"}));
        QCOMPARE(Model.rowCount(Model.index(qxoSearch, 0)), 2);
        QCOMPARE(F.Text(qxoSearchDepth, 0), QString("Search Depth"));
        // Dependents sit beneath their option, and every node starts expanded.
        QModelIndex MultiCol = Model.OptionIndex(qxoCsvMultiCol);
        QCOMPARE(Model.index(0, 0, MultiCol).data().toString(), QString("Assume Array Length"));
        QVERIFY(F.Frame.vstOptions->isExpanded(MultiCol));
        QVERIFY(F.Frame.vstOptions->isExpanded(Model.OptionIndex(qxoStrAlign)));
        QCOMPARE(Model.index(0, 0, Model.OptionIndex(qxoStrAlign)).data().toString(), QString("Alignment is Null"));
        // Hidden options never show.
        QVERIFY(!Model.OptionIndex(qxoCsvCellStrLen).isValid());
        QVERIFY(!Model.OptionIndex(qxoMinStrLen).isValid());
        QCOMPARE(Model.headerData(2, Qt::Horizontal).toString(), QString("Save"));
        QVERIFY(F.Frame.vstOptions->header()->sectionSize(0) >= 126);
        QVERIFY(F.Options.Bool(qxoExpertMode));
        GrabToPng(F.Frame, "OptionsFrame");
    }

    void ValueTexts_data() {
        QTest::addColumn<int>("Option");
        QTest::addColumn<QVariant>("Value");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("bool yes") << int(qxoBigEndian) << QVariant(true) << "Yes";
        QTest::newRow("bool no") << int(qxoSkipNonLetter) << QVariant(false) << "No";
        QTest::newRow("int") << int(qxoMaxFileSize) << QVariant(2048) << "2048";
        QTest::newRow("delimiter tab") << int(qxoCsvDelim) << QVariant(9) << "Tab";
        QTest::newRow("delimiter bar") << int(qxoCsvDelim) << QVariant(int('|')) << "| (U+007c)";
        QTest::newRow("delimiter semicolon") << int(qxoCsvDelim) << QVariant(59) << "Semicolon";
        QTest::newRow("quote") << int(qxoCsvQuote) << QVariant(39) << "Single quote";
        QTest::newRow("quote not named") << int(qxoCsvQuote) << QVariant(0x1F600) << QString::fromUtf8("\U0001F600 (U+1f600)");
        QTest::newRow("encoding") << int(qxoEncoding) << QVariant(65001) << "65001 (UTF-8)";
        QTest::newRow("unknown encoding") << int(qxoCsvEncod) << QVariant(4242) << "4242";
    }
    void ValueTexts() {
        QFETCH(int, Option);
        QFETCH(QVariant, Value);
        QFETCH(QString, Shown);
        TFixture F;
        TQXVariant V = Value.typeId() == QMetaType::Bool ? TQXVariant(Value.toBool()) : TQXVariant(Value.toInt());
        F.Options.SetValue(TQXOption(Option), V);
        QCOMPARE(F.Text(TQXOption(Option), TQXOptionsModel::ColValue), Shown);
    }

    void HintsNameTheOptionAndTheSaveColumn() {
        TFixture F;
        QModelIndex Depth = F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 1);
        QCOMPARE(Depth.data(Qt::ToolTipRole).toString(),
                 QString("Search Depth\n\nSubfolders level up to which occurs search of files."));
        QCOMPARE(F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 2).data(Qt::ToolTipRole).toString(),
                 QString("Save in Preset"));
        QVERIFY(!F.Frame.OptionsModel->index(0, 0).data(Qt::ToolTipRole).isValid());
        // A multi-line hint keeps its lines; a filled template shows its filled text.
        QString Printable = F.Frame.OptionsModel->OptionIndex(qxoOnlyPrintable).data(Qt::ToolTipRole).toString();
        QVERIFY2(Printable.endsWith("allowed. Option substitute for\n'Char Ranges'."), qPrintable(Printable));
    }

    void ExpertModeHidesItsGroupAndWarnsOnlyWhenTheUserChecksIt() {
        TFixture F;
        QVERIFY(F.Dialogs.Shown.isEmpty()); // on at start, without a warning
        F.ClickMenuItem(F.Frame.ExpertMode);
        QVERIFY(!F.Frame.ExpertMode->isChecked());
        QCOMPARE(F.Frame.OptionsModel->rowCount(), 4);
        QVERIFY(!TopLevelNames(*F.Frame.OptionsModel).contains("Expert options"));
        QVERIFY(!F.Options.Bool(qxoExpertMode));
        QVERIFY(F.Dialogs.Shown.isEmpty()); // unchecking asks nothing

        F.ClickMenuItem(F.Frame.ExpertMode);
        QCOMPARE(F.Frame.OptionsModel->rowCount(), 5);
        QVERIFY(F.Options.Bool(qxoExpertMode));
        QCOMPARE(F.Dialogs.Shown, QStringList("Information: " + QString(QXStrings::SExpertModeWarning)));
        QVERIFY(F.Frame.vstOptions->isExpanded(F.Frame.OptionsModel->OptionIndex(qxoStrAlign)));
    }

    void BoldMarksSavedOptionsUnlessAllAreSaved() {
        TFixture F;
        F.Options.SetSaveList({qxoScanFreq});
        QVERIFY(F.Bold(qxoScanFreq));
        QVERIFY(!F.Bold(qxoSearchDepth));
        QCOMPARE(F.Text(qxoScanFreq, 2), QString("Yes"));

        F.ClickMenuItem(F.Frame.nSaveAll);
        QVERIFY(F.Options.IsAll());
        QVERIFY(!F.Bold(qxoScanFreq));
        QCOMPARE(F.Text(qxoSearchDepth, 2), QString("Yes"));
        QCOMPARE(F.Text(qxoStrAlignIsNull, 2), QString("Yes"));

        F.Options.SetValue(qxoScanFreq, 9);
        F.ClickMenuItem(F.Frame.nReset);
        QVERIFY(F.Options.SaveList().IsEmpty());
        QCOMPARE(F.Text(qxoScanFreq, 1), QString("4"));
        for (TQXOption O : {qxoSearchDepth, qxoScanFreq, qxoCsvDelim, qxoStrAlignIsNull}) {
            QCOMPARE(F.Text(O, 2), QString("No"));
            QVERIFY(!F.Bold(O));
        }
    }

    void RepaintsWhenTheOptionsChangeElsewhere() {
        TFixture F;
        QSignalSpy Changed(F.Frame.OptionsModel, &QAbstractItemModel::dataChanged);
        F.Options.SetValue(qxoScanFreq, 7);
        QModelIndex Cell = F.Frame.OptionsModel->OptionIndex(qxoScanFreq, 1);
        bool Covered = false;
        for (const QList<QVariant>& Args : Changed) {
            QModelIndex From = Args[0].value<QModelIndex>(), To = Args[1].value<QModelIndex>();
            Covered |= From.parent() == Cell.parent() && From.row() <= Cell.row() && Cell.row() <= To.row() &&
                       From.column() <= 1 && 1 <= To.column();
        }
        QVERIFY(Covered);
        QCOMPARE(Cell.data().toString(), QString("7"));
    }

    void FocusGoesOnlyToValueAndSaveCells() {
        TFixture F;
        auto* View = F.Frame.vstOptions;
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoSearchDepth, 1));
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 1));
        QTest::keyClick(View, Qt::Key_Escape);
        // A click on a group row or a name leaves the focus where it was.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {},
                          View->visualRect(F.Frame.OptionsModel->index(qxoScan, 0)).center());
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 1));
        // Moving down steps over the next group's row, keeping the column.
        QTest::keyClick(View, Qt::Key_Escape);
        View->setFocus();
        QTest::keyClick(View, Qt::Key_Down);
        QTest::keyClick(View, Qt::Key_Escape);
        QTest::keyClick(View, Qt::Key_Down);
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoBigEndian, 1));
    }
};

QTEST_MAIN(OptionsFrameTest)
#include "OptionsFrameTest.moc"
