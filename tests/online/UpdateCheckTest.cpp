// The update check against a loopback server: what the window is told and asked for each
// kind of answer, the choice of sources, the one-check-at-a-time gate, and what the check
// remembers (addresses, first use, the new-version flag).
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "AppInfo.h"
#include "Log.h"
#include "OnlineFixture.h"
#include "PageAddresses.h"
#include "TempFolder.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

// The news text that a successful check shows first.
std::string FirstStatus(const MessageSink& sink) {
    std::vector<std::string> texts = sink.Texts(UM_SET_STATUS);
    return texts.empty() ? std::string("(none)") : texts[0];
}

class UpdateCheckTest : public OnlineTest {};

TEST_F(UpdateCheckTest, SameVersionReportsUpToDateAndAsksNothing) {
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        PointAt(server_.Root());
        Serve(UpdateDocumentText("2018", "<news>今日新闻</news>"));
        MessageSink sink;
        RecordingHost host;
        StartUpdateCheck(&host, manual, true).join();

        EXPECT_EQ(std::vector<bool>{manual}, host.DoneCalls());
        EXPECT_EQ((std::vector<std::string>{"今日新闻", "客户端已是最新"}), sink.Texts(UM_SET_STATUS));
        EXPECT_EQ(manual ? std::vector<WPARAM>{kMessageUpToDate} : std::vector<WPARAM>{}, MessageKinds(sink));
        EXPECT_TRUE(sink.Messages(UM_UPDATE_AVAILABLE).empty());
        EXPECT_TRUE(host.Opened().empty());
        EXPECT_FALSE(NewVersionAnnounced());
    }
}

struct AnswerCase {
    LRESULT answer;
    std::vector<std::string> opened;  // relative to the server root
};

class NewVersionManualTest : public OnlineTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(NewVersionManualTest, AsksAndDownloadsTheExeOnYes) {
    sink_.SetAnswer(GetParam().answer);
    Serve(UpdateDocumentText("2019", "<downurl>" + server_.Root() +
                                         "files/tarnwick.rar.rar</downurl>"
                                         "<news>修复了若干问题</news>"));
    RunCheck(true);

    std::vector<SunkMessage> questions = sink_.Messages(UM_SHOW_MESSAGE);
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ(static_cast<WPARAM>(kMessageQuestion), questions[0].wParam);
    EXPECT_EQ("发现新版本：2019，更新内容：\n\n修复了若干问题\n\n是否更新？", questions[0].lText);
    std::vector<std::string> expected;
    for (const std::string& path : GetParam().opened) expected.push_back(server_.Root() + path);
    EXPECT_EQ(expected, host_.Opened());
    if (!expected.empty()) {
        EXPECT_EQ(std::vector<int>{SW_SHOWNORMAL}, host_.OpenShowCommands());
    }
    EXPECT_TRUE(NewVersionAnnounced());
    EXPECT_TRUE(host_.DoneCalls().empty());
    EXPECT_TRUE(sink_.Messages(UM_UPDATE_AVAILABLE).empty());
    EXPECT_EQ(std::vector<std::string>{"修复了若干问题"}, sink_.Texts(UM_SET_STATUS));
}

INSTANTIATE_TEST_SUITE_P(Answers, NewVersionManualTest,
                         testing::Values(AnswerCase{IDYES, {"files/tarnwick.exe.exe"}}, AnswerCase{IDNO, {}}));

TEST_F(UpdateCheckTest, AutomaticCheckAnnouncesTheNewVersionWithoutAsking) {
    Serve(UpdateDocumentText("2019", "<downurl>" + server_.Root() + "t.rar</downurl><news>新版本</news>"));
    RunCheck(false);

    EXPECT_TRUE(sink_.WaitFor(UM_UPDATE_AVAILABLE));  // posted, so it may arrive after the check
    EXPECT_EQ(std::vector<std::string>{"新版本"}, sink_.Texts(UM_SET_STATUS));
    EXPECT_TRUE(MessageKinds(sink_).empty());
    EXPECT_TRUE(host_.Opened().empty());
    EXPECT_TRUE(NewVersionAnnounced());
}

TEST_F(UpdateCheckTest, DownloadAddressesThatAreNoWebAddressAreRefusedAndLogged) {
    TempFolder folder;
    ASSERT_TRUE(OpenLog(folder.File("kelvara.txt")));
    for (const char* address : {"file:///c:/windows/notepad.rar", "c:\\windows\\notepad.rar", "notepad.rar",
                                "\\\\server\\share\\x.rar", "http://127.0.0.1/x.rar\" --evil"}) {
        SCOPED_TRACE(address);
        Serve(UpdateDocumentText("2019", std::string("<downurl>") + address + "</downurl><news>n</news>"));
        RunCheck(true);
        EXPECT_TRUE(host_.Opened().empty());
    }
    CloseLog();
    std::string log = ReadWholeFile(folder.File("kelvara.txt"));
    std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / 2);
    EXPECT_NE(std::wstring::npos, text.find(L"refused to open the address from the server: notepad.exe"));
    EXPECT_NE(std::wstring::npos,
              text.find(L"refused to open the address from the server: file:///c:/windows/notepad.exe"));
}

TEST_F(UpdateCheckTest, ServerDownGivesTheUnreachableNotice) {
    PointAt(UnusedRoot());
    RunCheck(true);

    std::vector<SunkMessage> messages = sink_.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(static_cast<UINT>(UM_SHOW_MESSAGE), messages[0].message);
    EXPECT_EQ(static_cast<WPARAM>(kMessageServerUnreachable), messages[0].wParam);
    EXPECT_EQ("", messages[0].lText);
    EXPECT_TRUE(host_.DoneCalls().empty());
    EXPECT_EQ(-1, app_->GetProfileInt("main", "firstuse", -1));
}

TEST_F(UpdateCheckTest, EmptyDocumentCountsAsUnreachable) {
    Serve("");
    RunCheck(false);
    EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink_));
    EXPECT_TRUE(sink_.Texts(UM_SET_STATUS).empty());
}

TEST_F(UpdateCheckTest, FirstSuccessfulCheckClearsFirstUse) {
    Serve(UpdateDocumentText("2018"));
    EXPECT_EQ(-1, app_->GetProfileInt("main", "firstuse", -1));
    RunCheck(false);
    EXPECT_EQ(0, app_->GetProfileInt("main", "firstuse", -1));
}

// Each fetch method announces itself differently: the first none, the second the
// application's name, the third the system's download service. The server lets only the
// third one through, so the first two fail on purpose. Every one is a GET that follows no
// redirect it has not checked itself, so nothing asks the server ahead with another method.
TEST_F(UpdateCheckTest, FetchMethodsAreTriedInOrder) {
    std::string appAgent = GetAppInfo().displayName;
    std::string doc = UpdateDocumentText("2018", "<news>third time</news>");
    server_.SetHandler([&](const ServerRequest& request) {
        if (request.userAgent.empty() || request.userAgent == appAgent) return ServerReply{500, "no"};
        return ServerReply{200, doc};
    });
    RunCheck(false);

    std::vector<ServerRequest> requests = server_.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("", requests[0].userAgent);
    EXPECT_EQ(appAgent, requests[1].userAgent);
    EXPECT_NE("", requests[2].userAgent);
    for (const ServerRequest& request : requests) EXPECT_EQ("GET", request.method);
    for (const ServerRequest& request : requests) EXPECT_EQ(DocumentPath(), request.path);
    EXPECT_EQ("third time", FirstStatus(sink_));
}

struct SourceCase {
    const char* name;
    const char* planb;      // the primary document's <planb> value, or null for none
    bool alternateAnswers;  // whether the alternate source serves a document
    std::vector<const char*> paths;
    const char* news;
};

class SourceChoiceTest : public OnlineTest, public testing::WithParamInterface<SourceCase> {};

// The program's alternate address is the primary one; here it gets a path of its own so that
// the server can tell the two sources apart.
TEST_P(SourceChoiceTest, FollowsPlanB) {
    GetAppInfo().alternateUpdateInfoUrl = server_.Root() + "alt.xml";
    std::string primary = UpdateDocumentText(
        "2018", std::string(GetParam().planb ? std::string("<planb>") + GetParam().planb + "</planb>" : "") +
                    "<news>primary</news>");
    std::string alternate = UpdateDocumentText("2018", "<news>alternate</news>");
    bool alternateAnswers = GetParam().alternateAnswers;
    std::string documentPath = DocumentPath();
    server_.SetHandler([=](const ServerRequest& request) {
        if (request.path == documentPath) return ServerReply{200, primary};
        if (request.path == "/alt.xml" && alternateAnswers) return ServerReply{200, alternate};
        return ServerReply{404, ""};
    });
    RunCheck(false);

    std::vector<std::string> paths = server_.Paths();
    // A failing source is asked by each of the three methods; collapse repeats to compare.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<std::string> expected(GetParam().paths.begin(), GetParam().paths.end());
    EXPECT_EQ(expected, paths);
    EXPECT_EQ(GetParam().news, FirstStatus(sink_));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceChoiceTest,
    testing::Values(SourceCase{"NoPlanB", nullptr, true, {"/update2019/kelvara.xml"}, "primary"},
                    SourceCase{"PlanBZero", "0", true, {"/update2019/kelvara.xml"}, "primary"},
                    SourceCase{"PlanBReadsAlternate", "1", true, {"/update2019/kelvara.xml", "/alt.xml"}, "alternate"},
                    SourceCase{"AlternateDownFallsBackToPrimary",
                               "1",
                               false,
                               {"/update2019/kelvara.xml", "/alt.xml", "/update2019/kelvara.xml"},
                               "primary"}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, ASecondCheckWhileOneRunsDoesNothing) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> requested;
    std::once_flag firstRequest;
    std::string doc = UpdateDocumentText("2018", "<news>once</news>");
    server_.SetHandler([&](const ServerRequest&) {
        std::call_once(firstRequest, [&] { requested.set_value(); });
        released.wait();
        return ServerReply{200, doc};
    });
    std::thread first = StartUpdateCheck(&host_, true, true);
    if (requested.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        release.set_value();
        first.join();
        FAIL() << "the first check never asked the server";
    }

    StartUpdateCheck(&host_, true, true).join();
    EXPECT_EQ(1u, server_.Requests().size());
    EXPECT_TRUE(sink_.Messages().empty());

    release.set_value();
    first.join();
    EXPECT_EQ(std::vector<bool>{true}, host_.DoneCalls());
    EXPECT_EQ(std::vector<WPARAM>{kMessageUpToDate}, MessageKinds(sink_));
    EXPECT_EQ(1u, server_.Requests().size());

    // The gate is free again afterwards.
    RunCheck(false);
    EXPECT_EQ(2u, server_.Requests().size());
}

TEST_F(UpdateCheckTest, ServerAddressesReplaceTheDefaultsAndHelpIsResetEachCheck) {
    const AppInfo& info = GetAppInfo();
    EXPECT_EQ(server_.Root() + "help/kelvara.html", CurrentUpdateInfo().helpUrl);
    EXPECT_EQ(server_.Root(), CurrentUpdateInfo().homeUrl);

    Serve(UpdateDocumentText("2018",
                             "<help>http://127.0.0.1/about.html</help><bbs>http://127.0.0.1/forum/</bbs>"
                             "<mailme>mailto:team@127.0.0.1</mailme>"));
    RunCheck(false);
    EXPECT_EQ("http://127.0.0.1/about.html", AboutPageAddress());
    EXPECT_EQ("http://127.0.0.1/forum/", HomePageAddress());
    EXPECT_EQ("mailto:team@127.0.0.1", MailPageAddress());

    Serve(UpdateDocumentText("2018"));
    RunCheck(false);
    EXPECT_EQ(info.helpPageUrl, AboutPageAddress());
    EXPECT_EQ("http://127.0.0.1/forum/", HomePageAddress());  // only the help address is reset
    EXPECT_EQ("mailto:team@127.0.0.1", MailPageAddress());
}

TEST_F(UpdateCheckTest, PageCommandsOpenOnlyWebAndMailAddresses) {
    Serve(UpdateDocumentText("2018", "<help>c:\\windows\\notepad.exe</help><bbs>file:///c:/</bbs>"));
    RunCheck(false);
    EXPECT_EQ("", AboutPageAddress());
    EXPECT_EQ("", HomePageAddress());
    EXPECT_EQ("", MailPageAddress());  // no mail address: the refused home page stands in

    Serve(UpdateDocumentText("2018", "<bbs>http://127.0.0.1/forum/</bbs><mailme>cmd.exe</mailme>"));
    RunCheck(false);
    EXPECT_EQ("http://127.0.0.1/forum/", HomePageAddress());
    EXPECT_EQ("", MailPageAddress());  // a refused mail address does not fall back to the home page

    Serve(UpdateDocumentText("2018", "<mailme>https://127.0.0.1/contact</mailme>"));
    RunCheck(false);
    EXPECT_EQ("https://127.0.0.1/contact", MailPageAddress());
}

}  // namespace
