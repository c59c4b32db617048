// Taskbar progress as a dock hears it: the launcher signals on a private session bus.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/uTaskbarProgress.h"

// Collects the launcher's Update signals.
class TLauncherWatcher : public QObject {
    Q_OBJECT
public:
    // One received Update signal: the object path it was sent on, the first argument as the
    // application URI, and the second argument's property dictionary.
    struct TUpdate {
        QString Path, AppUri;
        QVariantMap Properties;
    };
    QList<TUpdate> Updates;

public slots:
    // Messages without exactly two arguments are dropped, so only the launcher's (URI, properties)
    // shape is recorded; the dictionary arrives as a QDBusArgument and must be demarshalled with
    // qdbus_cast before its values can be read.
    void OnUpdate(const QDBusMessage& Message) {
        const QList<QVariant> Arguments = Message.arguments();
        if (Arguments.size() != 2) return;
        Updates.append({Message.path(), Arguments[0].toString(),
                        qdbus_cast<QVariantMap>(Arguments[1].value<QDBusArgument>())});
    }
};

// FBus runs the private dbus-daemon, FDir holds its config file and socket directory, and FAddress
// keeps the address it printed, for the environment and for the watcher's own connection.
class TaskbarProgressTest : public QObject {
    Q_OBJECT
    QProcess FBus;
    QTemporaryDir FDir;
    QString FAddress;

private slots:
    // A bus of this test's own, made the session bus before anything asks for one.
    void initTestCase() {
        // Without the daemon the whole case is skipped, which leaves FBus not running;
        // cleanupTestCase checks for that.
        const QString Daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (Daemon.isEmpty()) QSKIP("dbus-daemon is not installed: there is no bus to hear the signals on");
        QFile Config(FDir.filePath("bus.conf"));
        QVERIFY(Config.open(QIODevice::WriteOnly));
        // A session-type bus listening on a Unix socket in the temporary directory; the default
        // policy allows sending to anyone, eavesdropping and owning any name, so the watcher hears
        // signals from any sender.
        Config.write("<busconfig><type>session</type><listen>unix:tmpdir=" + FDir.path().toUtf8() +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        Config.close();
        // --nofork keeps the daemon as this QProcess's child so terminate reaches it, and
        // --print-address=1 writes the address to standard output, read below as its first line.
        FBus.start(Daemon, {"--config-file=" + Config.fileName(), "--nofork", "--print-address=1"});
        QVERIFY(FBus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(FBus.canReadLine(), 10000);
        FAddress = QString::fromUtf8(FBus.readLine()).trimmed();
        QVERIFY(!FAddress.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", FAddress.toUtf8());
    }

    void cleanupTestCase() {
        // Nothing to stop when the daemon was never started.
        if (FBus.state() == QProcess::NotRunning) return;
        FBus.terminate();
        FBus.waitForFinished(5000);
    }

    // Dots and hyphens in the desktop file name become underscores, since a D-Bus object path
    // allows only letters, digits, underscores and slashes; "org.kde-x.y" gives "org_kde_x_y".
    void ObjectPathHoldsOnlyPathCharacters() {
        QCOMPARE(TQXTaskbarProgress::ObjectPath("quorix.desktop"),
                 QString("/com/canonical/unity/launcherentry/quorix_desktop"));
        QCOMPARE(TQXTaskbarProgress::ObjectPath("org.kde-x.y"), QString("/com/canonical/unity/launcherentry/org_kde_x_y"));
    }

    void SignalsTheDockWhatTheWindowShows() {
        // A separately named connection; the same name is passed to disconnectFromBus at the end
        // to release it.
        QDBusConnection Watch = QDBusConnection::connectToBus(FAddress, "watcher");
        QVERIFY(Watch.isConnected());
        TLauncherWatcher Watcher;
        // Empty service and path match Update signals from any sender on any object path; only the
        // interface and member name filter them.
        QVERIFY(Watch.connect(QString(), QString(), TQXTaskbarProgress::Interface, "Update", &Watcher,
                              SLOT(OnUpdate(QDBusMessage))));
        // A round trip, so that the bus has the match rule before the first signal.
        QVERIFY(Watch.interface()->isServiceRegistered("org.freedesktop.DBus"));

        // Progress is value over maximum: SetValue(50) after SetMax(200) gives 50 / 200 = 0.25.
        TQXTaskbarProgress Taskbar;
        QVERIFY(Taskbar.Available());
        QCOMPARE(Taskbar.AppUri(), QString("application://quorix.desktop"));
        Taskbar.SetMax(200);
        Taskbar.SetState(TQXTaskbarState::Normal);
        Taskbar.SetValue(50);
        Taskbar.SetValue(50); // nothing changed: nothing sent
        Taskbar.SetState(TQXTaskbarState::Error);
        Taskbar.SetState(TQXTaskbarState::None);

        // Exactly four updates are expected: Normal, the first SetValue, Error and None; the
        // repeated SetValue adds none.
        QTRY_COMPARE_WITH_TIMEOUT(Watcher.Updates.size(), 4, 10000);
        struct TExpected {
            double Progress;
            bool Visible, Urgent;
        };
        // Normal shows the bar at 0, the value moves it to 0.25, Error keeps 0.25 and sets urgent,
        // and None hides the bar and clears urgent.
        const TExpected Expected[] = {{0, true, false}, {0.25, true, false}, {0.25, true, true}, {0.25, false, false}};
        for (int i = 0; i < 4; ++i) {
            const auto& Update = Watcher.Updates[i];
            QCOMPARE(Update.Path, TQXTaskbarProgress::ObjectPath("quorix.desktop"));
            QCOMPARE(Update.AppUri, Taskbar.AppUri());
            QCOMPARE(Update.Properties.value("progress").toDouble(), Expected[i].Progress);
            QCOMPARE(Update.Properties.value("progress-visible").toBool(), Expected[i].Visible);
            QCOMPARE(Update.Properties.value("urgent").toBool(), Expected[i].Urgent);
        }
        QDBusConnection::disconnectFromBus("watcher");
    }
};

QTEST_MAIN(TaskbarProgressTest)
#include "TaskbarProgressTest.moc"
