// The frame base: who owns the engine object.
#include <QtTest>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "ui/fBaseFrame.h"

class BaseFrameTest : public QObject {
    Q_OBJECT
private slots:
    // When a list is passed in, the frame uses that object and does not own it. Its default size
    // is 451 by 305.
    void UsesTheListItIsGiven() {
        TQXList List;
        TQXBaseFrame Frame(nullptr, &List);
        QCOMPARE(&Frame.DataList(), &List);
        QVERIFY(!Frame.OwnsData());
        QCOMPARE(Frame.size(), QSize(451, 305));
    }
    // Without a list, the frame makes and owns one and loads its character blocks and a non-zero
    // default colour. No dialog may be shown while it does.
    void CreatesAndLoadsAListOfItsOwn() {
        TQXScriptedDialogs Dialogs;
        TQXBaseFrame Frame;
        QVERIFY(Frame.OwnsData());
        QVERIFY(Frame.DataList().CharList().Blocks().size() > 0);
        QVERIFY(Frame.DataList().CharList().DefaultColor() != 0);
        QVERIFY2(Dialogs.Shown.isEmpty(), qPrintable(Dialogs.Shown.join('\n')));
    }
};

QTEST_MAIN(BaseFrameTest)
#include "BaseFrameTest.moc"
