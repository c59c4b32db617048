// The update check as the window uses it, against a service on 127.0.0.1 started by the test.
#include <QSignalSpy>
#include <QtTest>
#include <fstream>

#include "tests/TestUtil.h"
#include "tests/charset/LocalHttpServer.h"
#include "ui/uUpdateCheck.h"

using QXTest::TLocalHttpServer;
using QXTest::TTempDir;

namespace {

const std::string Key = "KeyOfTheFolder%3D%3D";
// This is the exact request line the server is set to answer. The key is written unchanged into
// both the configuration and this query, so Serve and the Requests comparison match only if the
// check sends the key as configured.
const std::string KeyQuery = "/v1/disk/public/resources?public_key=" + Key + "&path=/Quorix.7z";

// A configuration whose update source is Attributes of the "Config\Update" element.
std::string WriteConfig(const TTempDir& Dir, const std::string& Attributes) {
    const std::string FileName = Dir / "quorix.cfg";
    // Binary mode writes exactly these bytes. The temporary stream closes at the end of the
    // statement, before the path is returned.
    std::ofstream(FileName, std::ios::binary) << "<?xml version=\"1.0\"?><Config><Update " + Attributes + "/></Config>";
    return FileName;
}

std::string Source(const TLocalHttpServer& Server, const std::string& Base = "") {
    // Base goes to Server.Url, so passing HoldPrefix makes the service address one whose requests
    // the server keeps open.
    return "BaseUrl=\"" + Server.Url(Base) + "\" ParentDirKey=\"" + Key + "\" DownloadPath=\"/Quorix.7z\"";
}

} // namespace

class UpdateCheckUiTest : public QObject {
    Q_OBJECT
private slots:
    // The two archive dates fall on either side of the build day, so both answers are produced.
    // Each round gets a fresh folder and server, so its request list starts empty.
    void ReportsOnTheUiThreadWhetherTheArchiveIsNewer() {
        // The build's own day lies between these two.
        for (const auto& [Modified, New] : {std::pair{"2999-01-01T00:00:00+00:00", true},
                                            std::pair{"2001-01-01T00:00:00+00:00", false}}) {
            TTempDir Dir;
            TLocalHttpServer Server;
            Server.Serve(KeyQuery, std::string(R"({"modified":")") + Modified + "\"}");
            TQXUpdateCheck Check(WriteConfig(Dir, Source(Server)));
            bool OnUiThread = false;
            // With this as context, the lambda runs in this object's thread, and the flag records
            // which thread that turned out to be.
            connect(&Check, &TQXUpdateCheck::Done, this,
                    [&] { OnUiThread = QThread::currentThread() == qApp->thread(); });
            QSignalSpy Done(&Check, &TQXUpdateCheck::Done);
            Check.Start();
            // Running must already hold when Start returns, before any event has been processed.
            QVERIFY(Check.Running());
            QVERIFY(Done.wait(30000));
            QCOMPARE(Done.count(), 1);
            QCOMPARE(Done.first().at(0).toBool(), New);
            QCOMPARE(Check.NewVersion(), New);
            QVERIFY(!Check.Running());
            QVERIFY(OnUiThread);
            // Exactly one request is made, the key query, because the source sets no download
            // link.
            QCOMPARE(Server.Requests(), std::vector<std::string>{KeyQuery});
        }
    }

    void NothingConfiguredIsNoNewVersionWithoutARequest() {
        TTempDir Dir;
        TLocalHttpServer Server;
        // A service but neither key nor link; no Update element; no configuration file at all.
        for (const std::string& Cfg : {WriteConfig(Dir, "BaseUrl=\"" + Server.Url() + "\""),
                                       WriteConfig(Dir, ""), Dir / "missing.cfg"}) {
            // Every one of the three configurations must still finish through Done with false; the
            // check after the loop shows none of them reached the server.
            TQXUpdateCheck Check(Cfg);
            QSignalSpy Done(&Check, &TQXUpdateCheck::Done);
            Check.Start();
            QVERIFY(Done.wait(30000));
            QCOMPARE(Done.first().at(0).toBool(), false);
        }
        QVERIFY(Server.Requests().empty());
    }

    void AbandonedOrDestroyedCheckStopsAndNeverReports() {
        TTempDir Dir;
        TLocalHttpServer Server;
        // The held service keeps each request open, so the check stays busy until it is abandoned
        // or destroyed.
        const std::string Cfg = WriteConfig(Dir, Source(Server, TLocalHttpServer::HoldPrefix));
        TQXUpdateCheck Check(Cfg);
        QSignalSpy Done(&Check, &TQXUpdateCheck::Done);
        Check.Start();
        // Waiting until the request arrives means Abandon has a request in flight to cut, not one
        // not yet sent.
        QTRY_COMPARE_WITH_TIMEOUT(Server.Requests().size(), size_t(1), 30000);
        // Running is false at once, without waiting for the held request to end.
        Check.Abandon();
        QVERIFY(!Check.Running());
        QTRY_COMPARE_WITH_TIMEOUT(Server.Dropped(), 1, 30000);
        // This lets any Done already queued for the main thread be delivered before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(Done.count(), 0);

        // Destroying a check that waits for its answer does not wait for the network.
        {
            // It shares Cfg and Server, so its request is the second one in Requests.
            TQXUpdateCheck Destroyed(Cfg);
            Destroyed.Start();
            QTRY_COMPARE_WITH_TIMEOUT(Server.Requests().size(), size_t(2), 30000);
        }
        // The held request can end only because destroying the check closed it.
        QTRY_COMPARE_WITH_TIMEOUT(Server.Dropped(), 2, 30000);

        // The same object checks again, and only the new check reports.
        Server.Serve(KeyQuery, R"({"modified":"2999-01-01T00:00:00+00:00"})");
        // The same file is rewritten without the hold prefix, and the answer below shows that
        // Check reads the file again on Start.
        WriteConfig(Dir, Source(Server));
        Check.Start();
        QVERIFY(Done.wait(30000));
        // Events are processed after the wait so a late Done from the abandoned round would show
        // up; a count of 1 means only the new check reported.
        QCoreApplication::processEvents();
        QCOMPARE(Done.count(), 1);
        QCOMPARE(Done.first().at(0).toBool(), true);
    }
};

QTEST_MAIN(UpdateCheckUiTest)
#include "UpdateCheckUiTest.moc"
