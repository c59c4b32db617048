// Widget state stored in the configuration file by component name, and read back.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "ui/fBaseFrame.h"
#include "ui/uQtComponent.h"

class QtComponentTest : public QObject {
    Q_OBJECT
private slots:
    void StoresUnderTheOwningFrameAndRestores() {
        QTemporaryDir Dir;
        // The configuration file sits in the temporary directory, so it is removed when Dir goes
        // out of scope.
        std::string Cfg = (Dir.path() + "/q.cfg").toStdString();
        TQXList List(Cfg);
        QWidget Window;
        Window.setObjectName("frmMain");
        auto* Frame = new TQXBaseFrame(&Window, &List);
        Frame->setObjectName("frmResult");
        auto* Item = new QAction(Frame);
        Item->setObjectName("nSearchPanel");
        Item->setCheckable(true);
        Item->setChecked(true);
        auto* Path = new QComboBox(&Window);
        Path->setObjectName("cbbPath");
        Path->setEditable(true);
        Path->addItems({"/a/b", "/c/d"});
        Path->setCurrentText("/typed");
        auto* Toggle = new QToolButton(&Window);
        Toggle->setObjectName("btnFilter");
        Toggle->setCheckable(true);

        // Frame is written under Window and Item under Frame; the check below looks for a
        // frmResult element and for Item's Checked attribute.
        WriteComponentState(Cfg, Window, *Frame, "Tag");
        WriteComponentState(Cfg, *Frame, *Item, "Checked");
        WriteComponentState(Cfg, Window, *Path, "Items");
        // Items and Text are stored apart: "/typed" is only the edit text, not one of the two
        // items.
        WriteComponentState(Cfg, Window, *Path, "Text");
        WriteComponentState(Cfg, Window, *Toggle, "Down");
        QFile File(QString::fromStdString(Cfg));
        QVERIFY(File.open(QIODevice::ReadOnly));
        QByteArray Xml = File.readAll();
        QVERIFY2(Xml.contains("<frmResult>") && Xml.contains("<nSearchPanel Checked=\"True\""), Xml.constData());
        QVERIFY2(Xml.contains("<string>/c/d</string>"), Xml.constData());

        // Each state is changed after writing so that every read below has something to restore.
        Item->setChecked(false);
        Path->clear();
        Toggle->setChecked(true);
        // Reading under Frame restores Item; reading under Window restores the combo box and the
        // button.
        ReadComponentState(Cfg, *Frame);
        QVERIFY(Item->isChecked());
        ReadComponentState(Cfg, Window);
        QCOMPARE(Path->count(), 2);
        QCOMPARE(Path->itemText(1), QString("/c/d"));
        QCOMPARE(Path->currentText(), QString("/typed"));
        // The button was unchecked when its "Down" state was written, so reading it back undoes
        // setChecked(true).
        QVERIFY(!Toggle->isChecked());
    }
};

QTEST_MAIN(QtComponentTest)
#include "QtComponentTest.moc"
