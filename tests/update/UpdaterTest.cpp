#include "update/uCheckUpdater.h"
#include "update/uUpdateSource.h"
#include "update/uUpdater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestUtil.h"
#include "charset/LocalHttpServer.h"

using namespace std::chrono;
using QXTest::TLocalHttpServer;
using QXTest::TTempDir;

namespace {

const std::string Key = "KeyOfTheFolder%3D%3D";
const std::string ArchivePath = "/Quorix.7z";
const std::string Resources = "/v1/disk/public/resources?";
const std::string Download = "/v1/disk/public/resources/download?";

std::string ModifiedJson(const std::string& Modified) {
    return R"({"name":"Quorix.7z","modified":")" + Modified + R"(","size":1})";
}

sys_seconds At(int Year, unsigned Month, unsigned Day, int Hour = 0, int Minute = 0, int Second = 0) {
    return sys_days(year(Year) / month(Month) / day(Day)) + hours(Hour) + minutes(Minute) + seconds(Second);
}

// Polls Condition until it holds or half a minute has passed; a guard against hanging, not a timing.
template <class TCondition>
bool WaitUntil(TCondition Condition) {
    const auto Deadline = steady_clock::now() + seconds(30);
    while (!Condition()) {
        if (steady_clock::now() > Deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// Runs a whole check against Source for a build of day Release; the handler's answer, or nothing
// when it never came.
std::optional<bool> RunCheck(const TUpdateSource& Source, uint16_t Release) {
    auto Answer = std::make_shared<std::promise<bool>>();
    std::future<bool> Future = Answer->get_future();
    TVersion Version;
    Version.Release = Release;
    TCheckUpdater Checker(Source, [Answer](bool NewVersion) { Answer->set_value(NewVersion); }, Version);
    Checker.Start();
    if (Future.wait_for(seconds(30)) != std::future_status::ready) return std::nullopt;
    const bool NewVersion = Future.get();
    EXPECT_TRUE(WaitUntil([&] { return !Checker.Running(); }));
    EXPECT_EQ(Checker.NewVersion(), NewVersion);
    return NewVersion;
}

// A check against the server with key, path and a link on the same server.
struct TCheckFixture {
    TLocalHttpServer Server;
    TUpdateSource Source;

    explicit TCheckFixture(std::string AKey = Key, std::string APath = ArchivePath) {
        Source.BaseUrl = Server.Url();
        Source.YadData = TYadData::Create(std::move(AKey), std::move(APath), Server.Url("/d/abc"));
    }
    std::string Link() const { return Source.YadData.DownloadLink; }
    std::string KeyQuery() const { return "public_key=" + Key + "&path=" + ArchivePath; }
    std::string LinkQuery() const { return "public_key=" + Link(); }
};

void WriteText(const std::string& FileName, const std::string& Text) {
    std::ofstream(FileName, std::ios::binary) << Text;
}

} // namespace

// ---- Values ----

TEST(UpdateValues, CreateGivesALinkWithoutSchemePlainHttp) {
    struct Case {
        std::string Link, Expected;
    };
    for (const Case& C : {Case{"yadi.sk/d/abc", "http://yadi.sk/d/abc"}, Case{"https://yadi.sk/d/abc", "https://yadi.sk/d/abc"},
                          Case{"", ""}}) {
        const TYadData Data = TYadData::Create("k", "/p", C.Link);
        EXPECT_EQ(Data.ParentDirKey, "k");
        EXPECT_EQ(Data.DownloadPath, "/p");
        EXPECT_EQ(Data.DownloadLink, C.Expected) << C.Link;
    }
}

TEST(UpdateValues, VersionTextAndBuildVersion) {
    const TVersion Version = ParseVersion("2.1.6841.19286");
    EXPECT_EQ(Version.Major, 2);
    EXPECT_EQ(Version.Minor, 1);
    EXPECT_EQ(Version.Release, 6841);
    EXPECT_EQ(Version.Build, 19286);
    for (const char* Bad : {"", "2.1.6841", "2.1.6841.1.1", "2.x.6841.1", "2.1.70000.1", "2.1..1", "2.1.6841.1 "})
        EXPECT_EQ(ParseVersion(Bad), TVersion{}) << Bad;

    // The build carries its day: at most today, and not before this program existed.
    const TVersion Build = GetFileVersion();
    EXPECT_EQ(Build.Major, 2);
    EXPECT_LE(Build.Release, DaysSince2000(time_point_cast<seconds>(system_clock::now())));
    EXPECT_GT(Build.Release, 9000);
}

TEST(UpdateValues, ModifiedDateRule) {
    struct Case {
        const char* Value;
        std::optional<sys_seconds> Expected;
    };
    const Case Cases[] = {
        {"2018-09-24T10:42:52+00:00", At(2018, 9, 24, 10, 42, 52)},
        {"2018-09-24T23:59:59+05:00", At(2018, 9, 24, 23, 59, 59)}, // the offset is dropped
        {"2018-09-24T10:42:52Z", At(2018, 9, 24)},                  // no "+": the time is lost
        {"2018-09-24T10:42:52-05:00", At(2018, 9, 24)},
        {"2018-9-4T1:2:3+00:00", At(2018, 9, 4, 1, 2, 3)},
        {"2018-09-24T24:00:00+00:00", std::nullopt},
        {"2018-09-24T10:42+00:00", std::nullopt},
        {"2018-02-30T10:42:52+00:00", std::nullopt},
        {"18-09-24T10:42:52+00:00", std::nullopt},
        {"2018-09-24", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ParseModified(C.Value), C.Expected) << C.Value;

    // Version 2.1.6841 was built on 2018-09-24.
    EXPECT_EQ(DaysSince2000(At(2018, 9, 24)), 6841);
    EXPECT_EQ(DaysSince2000(At(2018, 9, 24, 23, 59, 59)), 6841);
    EXPECT_EQ(DaysSince2000(At(2018, 9, 25)), 6842);
    EXPECT_EQ(DaysSince2000(At(1999, 12, 31, 12)), 0); // truncated toward zero
}

// ---- The check against a server ----

TEST(UpdateCheck, NewOnlyFromTheDayAfterTheBuildWhateverTheTime) {
    struct Case {
        const char* Modified;
        bool NewVersion;
    };
    for (const Case& C : {Case{"2018-09-24T00:00:00+00:00", false}, Case{"2018-09-24T23:59:59+00:00", false},
                          Case{"2018-09-25T00:00:00+00:00", true}, Case{"2018-09-25T23:59:59+03:00", true},
                          Case{"2018-09-25T10:00:00Z", true}, Case{"2018-09-23T10:00:00Z", false}}) {
        TCheckFixture Check;
        Check.Server.Serve(Resources + Check.KeyQuery(), ModifiedJson(C.Modified));
        EXPECT_EQ(RunCheck(Check.Source, 6841), C.NewVersion) << C.Modified;
        EXPECT_EQ(Check.Server.Requests(), std::vector<std::string>{Resources + Check.KeyQuery()});
    }
}

TEST(UpdateCheck, QueryOfBothRequests) {
    // Key and path; a key without path; no key: the link alone is the public key.
    struct Case {
        std::string Key, Path, Query;
    };
    TLocalHttpServer Server;
    const std::string Link = Server.Url("/d/abc");
    for (const Case& C : {Case{Key, ArchivePath, "public_key=" + Key + "&path=" + ArchivePath},
                          Case{Key, "", "public_key=" + Key}, Case{"", ArchivePath, "public_key=" + Link}}) {
        TLocalHttpServer Service;
        Service.Serve(Resources + C.Query, ModifiedJson("2030-01-01T00:00:00+00:00"));
        Service.Serve(Download + C.Query, R"({"href":"https://downloader.example/Quorix.7z"})");
        const TYadData Data = TYadData::Create(C.Key, C.Path, Link);
        EXPECT_EQ(GetResourceModified(Service.Url(), Data), At(2030, 1, 1)) << C.Query;
        EXPECT_EQ(GetDownloadLink(Service.Url() + "/", Data, "fallback"), "https://downloader.example/Quorix.7z")
            << C.Query;
        EXPECT_EQ(Service.Requests(), (std::vector<std::string>{Resources + C.Query, Download + C.Query}));
    }
}

TEST(UpdateCheck, RetriesOnceWithTheLinkAsKey) {
    // A 500 counts as no answer, even with a readable body.
    {
        TCheckFixture Check;
        Check.Server.Serve(Resources + Check.KeyQuery(), ModifiedJson("2030-01-01T00:00:00+00:00"), 500);
        Check.Server.Serve(Resources + Check.LinkQuery(), ModifiedJson("2018-09-25T00:00:00+00:00"));
        EXPECT_EQ(RunCheck(Check.Source, 6841), true);
        EXPECT_EQ(Check.Server.Requests(),
                  (std::vector<std::string>{Resources + Check.KeyQuery(), Resources + Check.LinkQuery()}));
    }
    // The second request fails too: no new version, and no third request.
    {
        TCheckFixture Check;
        Check.Server.Serve(Resources + Check.LinkQuery(), ModifiedJson("2030-01-01T00:00:00+00:00"), 404);
        EXPECT_EQ(RunCheck(Check.Source, 6841), false);
        EXPECT_EQ(Check.Server.Requests().size(), 2u);
    }
    // An answer that is no JSON object, or lacks "modified", is an answer: no retry.
    for (const char* Body : {"<html>busy</html>", R"({"name":"Quorix.7z"})", R"(["modified"])"}) {
        TCheckFixture Check;
        Check.Server.Serve(Resources + Check.KeyQuery(), Body);
        Check.Server.Serve(Resources + Check.LinkQuery(), ModifiedJson("2030-01-01T00:00:00+00:00"));
        EXPECT_EQ(RunCheck(Check.Source, 6841), false) << Body;
        EXPECT_EQ(Check.Server.Requests().size(), 1u) << Body;
    }
    // Without a link there is nothing to retry with.
    TLocalHttpServer Server;
    EXPECT_EQ(GetResourceModified(Server.Url(), TYadData::Create(Key, ArchivePath, "")), std::nullopt);
    EXPECT_EQ(Server.Requests().size(), 1u);
}

TEST(UpdateCheck, EmptySettingsMakeNoRequest) {
    TTempDir Dir;
    TLocalHttpServer Server;
    const std::string Cfg = Dir / "quorix.cfg";
    WriteText(Cfg, "<?xml version=\"1.0\"?><Config><Filters/></Config>");
    const TUpdateSource Empty = ReadUpdateSource(Cfg);
    EXPECT_FALSE(Empty.Configured());
    EXPECT_EQ(RunCheck(Empty, 0), false);
    EXPECT_EQ(GetDownloadLink(Empty.BaseUrl, Empty.YadData, "fallback"), "fallback");
    // A key and a link but no service address: nothing to ask either.
    TUpdateSource NoService;
    NoService.YadData = TYadData::Create(Key, ArchivePath, Server.Url("/d/abc"));
    EXPECT_EQ(RunCheck(NoService, 0), false);
    EXPECT_TRUE(Server.Requests().empty());

    WriteText(Cfg, "<?xml version=\"1.0\"?><Config><Update BaseUrl=\"https://service.example\" ParentDirKey=\"" +
                       Key + "\" DownloadPath=\"/Quorix.7z\" DownloadLink=\"yadi.sk/d/abc\"/></Config>");
    const TUpdateSource Read = ReadUpdateSource(Cfg);
    EXPECT_TRUE(Read.Configured());
    EXPECT_EQ(Read.BaseUrl, "https://service.example");
    EXPECT_EQ(Read.YadData.ParentDirKey, Key);
    EXPECT_EQ(Read.YadData.DownloadPath, "/Quorix.7z");
    EXPECT_EQ(Read.YadData.DownloadLink, "http://yadi.sk/d/abc");
}

TEST(UpdateCheck, AbandonedCheckNeverReports) {
    TLocalHttpServer Server;
    TUpdateSource Source;
    Source.BaseUrl = Server.Url("/hold");
    Source.YadData = TYadData::Create(Key, ArchivePath, Server.Url("/d/abc"));
    auto Called = std::make_shared<std::atomic<bool>>(false);
    TCheckUpdater Checker(Source, [Called](bool) { *Called = true; });
    Checker.TimeoutMs = 600000; // only the abandon can end the held request in time
    Checker.Start();
    ASSERT_TRUE(WaitUntil([&] { return Server.Requests().size() == 1; }));
    Checker.Abandon();
    ASSERT_TRUE(WaitUntil([&] { return !Checker.Running(); }));
    EXPECT_FALSE(*Called);
    // The server notices the closed connection on its own time.
    EXPECT_TRUE(WaitUntil([&] { return Server.Dropped() == 1; }));
    EXPECT_EQ(Server.Requests().size(), 1u); // no retry once abandoned
}

TEST(UpdateCheck, DestroyingARunningCheckStopsItsRequest) {
    TLocalHttpServer Server;
    TUpdateSource Source;
    Source.BaseUrl = Server.Url("/hold");
    Source.YadData = TYadData::Create(Key, ArchivePath, Server.Url("/d/abc"));
    auto Called = std::make_shared<std::atomic<bool>>(false);
    auto Checker = std::make_unique<TCheckUpdater>(Source, [Called](bool) { *Called = true; });
    Checker->TimeoutMs = 600000;
    Checker->Start();
    ASSERT_TRUE(WaitUntil([&] { return Server.Requests().size() == 1; }));
    Checker.reset(); // the held request can only end because the checker stopped it
    ASSERT_TRUE(WaitUntil([&] { return Server.Dropped() == 1; }));
    EXPECT_FALSE(*Called);
    EXPECT_EQ(Server.Requests().size(), 1u);
}

TEST(UpdateCheck, StartUpdateCheckReports) {
    TCheckFixture Check;
    Check.Server.Serve(Resources + Check.KeyQuery(), ModifiedJson("2999-01-01T00:00:00+00:00"));
    std::promise<bool> Answer;
    std::future<bool> Future = Answer.get_future();
    const auto Checker = StartUpdateCheck(Check.Source, [&Answer](bool NewVersion) { Answer.set_value(NewVersion); });
    ASSERT_EQ(Future.wait_for(seconds(30)), std::future_status::ready);
    EXPECT_TRUE(Future.get()); // later than any build day
    EXPECT_TRUE(WaitUntil([&] { return !Checker->Running(); }));
}

// ---- The download link ----

TEST(UpdateDownloadLink, ServiceLinkRetryPublicLinkAndFallback) {
    // The service's href, when it is a web address.
    {
        TCheckFixture Check;
        Check.Server.Serve(Download + Check.KeyQuery(), R"({"href":"https://downloader.example/a?b=c"})");
        EXPECT_EQ(GetDownloadLink(Check.Source.BaseUrl, Check.Source.YadData, "fallback"),
                  "https://downloader.example/a?b=c");
    }
    // No usable href in an answer: the fallback, with no further request.
    for (const char* Body : {R"({"method":"GET"})", R"({"href":"file:///etc/passwd"})", R"({"href":7})", "oops"}) {
        TCheckFixture Check;
        Check.Server.Serve(Download + Check.KeyQuery(), Body);
        EXPECT_EQ(GetDownloadLink(Check.Source.BaseUrl, Check.Source.YadData, "fallback"), "fallback") << Body;
        EXPECT_EQ(Check.Server.Requests().size(), 1u) << Body;
    }
    // The service fails with the folder key: the link as key.
    {
        TCheckFixture Check;
        Check.Server.Serve(Download + Check.LinkQuery(), R"({"href":"https://downloader.example/b"})");
        EXPECT_EQ(GetDownloadLink(Check.Source.BaseUrl, Check.Source.YadData, "fallback"),
                  "https://downloader.example/b");
        EXPECT_EQ(Check.Server.Requests(),
                  (std::vector<std::string>{Download + Check.KeyQuery(), Download + Check.LinkQuery()}));
    }
    // The service fails both times: the public link when it answers a HEAD over plain HTTP (the
    // server speaks no TLS, so an https link is asked without its scheme), else the fallback.
    for (const bool LinkAnswers : {true, false}) {
        TCheckFixture Check;
        Check.Source.YadData.DownloadLink = "https://127.0.0.1" + Check.Link().substr(Check.Link().rfind(':'));
        if (LinkAnswers) Check.Server.Serve("/d/abc", "archive");
        EXPECT_EQ(GetDownloadLink(Check.Source.BaseUrl, Check.Source.YadData, "fallback"),
                  LinkAnswers ? Check.Source.YadData.DownloadLink : "fallback");
        EXPECT_EQ(Check.Server.Requests(), (std::vector<std::string>{Download + Check.KeyQuery(),
                                                                     Download + Check.LinkQuery(), "/d/abc"}));
        EXPECT_EQ(Check.Server.Methods().back(), "HEAD");
    }
    // No link: the fallback once the service failed.
    {
        TCheckFixture Check;
        Check.Source.YadData.DownloadLink.clear();
        EXPECT_EQ(GetDownloadLink(Check.Source.BaseUrl, Check.Source.YadData, "fallback"), "fallback");
        EXPECT_EQ(Check.Server.Requests().size(), 1u);
    }
    // Nothing reachable at all.
    {
        TCheckFixture Check;
        Check.Server.Stop();
        EXPECT_EQ(GetDownloadLink(Check.Source.BaseUrl, Check.Source.YadData, "fallback"), "fallback");
    }
}

TEST(UpdateValues, CanCheckUpdateWhenTheClientSpeaksHttps) {
    // This machine's libcurl is built with TLS (setup installs the OpenSSL flavour).
    EXPECT_TRUE(CanCheckUpdate());
}
