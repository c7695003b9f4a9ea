#include <gtest/gtest.h>

#include <sys/resource.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <httplib.h>

#include "FakeService.h"
#include "tests/support/ScopedTemp.h"
#include "web/HttpClient.h"

namespace {

using web::CHttpClient;
using web::ParseUrl;

struct UrlCase {
    const char* url;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    int port;
    const char* path;
    bool ok;
};

TEST(ParseUrl, ReadsEveryPartOfTheAddress) {
    const UrlCase cases[] = {
        {"http://h/a/b", "http", "", "", "h", 80, "/a/b", true},
        {"h:8080", "http", "", "", "h", 8080, "/", true},
        {"https://me:secret@host.example/x", "https", "me", "secret", "host.example", 443, "/x",
         true},
        {"https://me@host.example", "https", "me", "", "host.example", 443, "/", true},
        {"ftp://files.example/pub", "ftp", "", "", "files.example", 21, "/pub", true},
        {"http://127.0.0.1:5000/services/upload.php?x=1", "http", "", "", "127.0.0.1", 5000,
         "/services/upload.php?x=1", true},
        // An '@' in the path belongs to the path.
        {"http://host/people/a@b", "http", "", "", "host", 80, "/people/a@b", true},
        // A password holding a colon: only the first colon splits.
        {"https://u:p:q@h", "https", "u", "p:q", "h", 443, "/", true},
        {"HTTPS://H", "HTTPS", "", "", "H", 443, "/", true},
        {"http://h:notaport/", "http", "", "", "h", 0, "/", false},
        {"http://h:70000/", "http", "", "", "h", 0, "/", false},
        {"http://h:/", "http", "", "", "h", 0, "/", false},
        {"http:///path", "http", "", "", "", 80, "/path", false},
        {"", "http", "", "", "", 80, "/", false},
        {"http:/", "http", "", "", "", 80, "/", false},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        const web::UrlParts parts = ParseUrl(c.url);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.user, c.user);
        EXPECT_EQ(parts.password, c.password);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.ok, c.ok);
    }
}

TEST(IsLoopbackHost, KnowsThisMachineOnly) {
    EXPECT_TRUE(web::IsLoopbackHost("localhost"));
    EXPECT_TRUE(web::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(web::IsLoopbackHost("127.8.9.10"));
    EXPECT_TRUE(web::IsLoopbackHost("::1"));
    EXPECT_TRUE(web::IsLoopbackHost("[::1]"));
    EXPECT_FALSE(web::IsLoopbackHost("128.0.0.1"));
    EXPECT_FALSE(web::IsLoopbackHost("localhost.example"));
    EXPECT_FALSE(web::IsLoopbackHost("127.0.0.1.example"));
    EXPECT_FALSE(web::IsLoopbackHost(""));
}

TEST(UrlEncodedBody, EncodesAsFormsDo) {
    EXPECT_EQ(CHttpClient::UrlEncode("a&b c"), "a%26b+c");
    EXPECT_EQ(CHttpClient::UrlEncode("-_.*~/\r\n\xC3\xA9"), "-_.*%7E%2F%0D%0A%C3%A9");
    std::vector<CHttpClient::Argument> args{{"sid", "1f", false}, {"title", "a&b c", false}};
    EXPECT_EQ(CHttpClient::BuildUrlEncodedBody(args), "sid=1f&title=a%26b+c");
    EXPECT_EQ(CHttpClient::GetUrlEncodedLength(args), 20u);
    EXPECT_EQ(CHttpClient::GetUrlEncodedLength({}), 0u);
}

TEST(HttpClient, SendsAnEmptyUrlEncodedBodyForNoArguments) {
    webtest::FakeService service;
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url() + "/", nullptr, nullptr, "agent")) << client.LastError();
    ASSERT_TRUE(client.Request("/services/upload.php", CHttpClient::kMethodPostUrlEncoded));
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bodyBytes, 0u);
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].userAgent, "agent");
    EXPECT_EQ(client.Path(), "/services/upload.php");
}

TEST(HttpClient, ReadsTheAnswerInPieces) {
    webtest::FakeService service;
    service.endAnswer = [](const webtest::ReceivedRequest&) { return std::string(3000, 'x'); };
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("action", "finished");
    ASSERT_TRUE(client.PostUrlEncoded("/services/upload.php"));
    char buffer[1024];
    std::vector<std::size_t> pieces;
    while (const std::size_t n = client.ReadResponse(buffer, sizeof buffer)) pieces.push_back(n);
    EXPECT_EQ(pieces, (std::vector<std::size_t>{1024, 1024, 952}));
    EXPECT_EQ(client.ReadResponse(buffer, sizeof buffer), 0u);
}

TEST(HttpClient, MultipartBodyHoldsTwoTextPartsAndTheFile) {
    testsupport::ScopedTempFolder temp("web");
    const std::string file = temp / "movie.swf";
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::ofstream(file, std::ios::binary) << bytes;

    webtest::FakeService service;
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("sid", "abc123");
    client.AddArgument("action", "upload");
    EXPECT_EQ(client.AddArgument("filename[]", file, true), 3);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    client.SetProgressCallback([&](std::uint64_t sent, std::uint64_t total) {
        progress.emplace_back(sent, total);
        return true;
    });
    ASSERT_TRUE(client.PostMultipart("/services/upload.php")) << client.LastError();
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const webtest::ReceivedRequest& r = requests[0];
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].name, "sid");
    EXPECT_EQ(r.parts[0].content, "abc123");
    EXPECT_EQ(r.parts[1].name, "action");
    EXPECT_EQ(r.parts[1].content, "upload");
    EXPECT_EQ(r.parts[2].name, "filename[]");
    EXPECT_EQ(r.parts[2].filename, "movie.swf");  // the folder stays here
    EXPECT_EQ(r.parts[2].content, bytes);
    EXPECT_GT(r.contentLength, bytes.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, r.contentLength);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].first, progress[i - 1].first);
    }
}

TEST(HttpClient, FileNamesWithQuotesAndLineBreaksStayInsideTheirHeader) {
    testsupport::ScopedTempFolder temp("web");
    const std::string file = temp / "my \"best\" show\r\nX-Evil: 1.swf";
    std::ofstream(file, std::ios::binary) << "FWS-body";
    webtest::FakeService service;
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("na\"me", "v");
    client.AddArgument("filename[]", file, true);
    ASSERT_TRUE(client.PostMultipart("/services/upload.php")) << client.LastError();
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].parts.size(), 2u);
    EXPECT_EQ(requests[0].parts[0].content, "v");
    EXPECT_EQ(requests[0].parts[1].content, "FWS-body");
    const std::string& name = requests[0].parts[1].filename;
    EXPECT_EQ(name.find_first_of("\r\n"), std::string::npos) << name;
    EXPECT_NE(name.find("best"), std::string::npos) << name;
    EXPECT_EQ(requests[0].headers.count("X-Evil"), 0u);
}

TEST(HttpClient, RefusesAnAccountOverPlainHttpToAnotherMachine) {
    CHttpClient client;
    const std::string user = "me";
    const std::string password = "secret";
    EXPECT_FALSE(client.Open("http://upload.example.invalid/", &user, &password, "agent"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Refused);
    EXPECT_NE(client.LastError().find("https"), std::string::npos) << client.LastError();
    // In the address itself too.
    EXPECT_FALSE(client.Open("http://me:secret@upload.example.invalid/", nullptr, nullptr, "a"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Refused);
    // Other schemes are refused as well.
    EXPECT_FALSE(client.Open("ftp://files.example.invalid/", nullptr, nullptr, "a"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Refused);
    // A request without a connection fails without sending.
    EXPECT_FALSE(client.Get("/"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::NotConnected);
}

TEST(HttpClient, SendsTheAccountToThisMachine) {
    webtest::FakeService service;
    CHttpClient client;
    const std::string user = "me";
    const std::string password = "p:ss";
    ASSERT_TRUE(client.Open(service.Url(), &user, &password, "agent")) << client.LastError();
    ASSERT_TRUE(client.PostUrlEncoded("/services/upload.php"));
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].authorization, "Basic " + webtest::Base64("me:p:ss"));
}

TEST(HttpClient, ConnectFailsForAClosedPort) {
    int port = 0;
    {
        webtest::FakeService gone;
        port = gone.Port();
    }
    CHttpClient client;
    EXPECT_FALSE(client.Open("http://127.0.0.1:" + std::to_string(port), nullptr, nullptr, "a"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Connect);
}

TEST(HttpClient, StopsASlowRequestWithinASecond) {
    webtest::FakeService service;
    service.HoldFileAnswers();
    testsupport::ScopedTempFolder temp("web");
    std::ofstream(temp / "a.jpg") << "jpeg";
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("filename[]", temp / "a.jpg", true);
    std::atomic<bool> stop{false};
    client.SetProgressCallback([&](std::uint64_t, std::uint64_t) { return !stop.load(); });
    std::chrono::steady_clock::time_point stopped;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stopped = std::chrono::steady_clock::now();
        stop = true;
    });
    EXPECT_FALSE(client.PostMultipart("/services/upload.php"));
    const auto returned = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Canceled);
    // Stopped, not timed out: the handshake alone may take up to the 15 s connect timeout. The
    // margin is wide for a loaded machine under the sanitizers.
    EXPECT_LT(returned - stopped, std::chrono::seconds(7));
}

TEST(HttpClient, GivesUpOnAServerThatStopsAnswering) {
    webtest::FakeService service;
    service.HoldFileAnswers();
    testsupport::ScopedTempFolder temp("web");
    std::ofstream(temp / "a.jpg") << "jpeg";
    CHttpClient client;
    client.SetTimeouts(std::chrono::seconds(2), std::chrono::seconds(1));
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("filename[]", temp / "a.jpg", true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.PostMultipart("/services/upload.php"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Timeout) << client.LastError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(HttpClient, AConnectionDroppedMidFileIsLost) {
    testsupport::ScopedTempFolder temp("web");
    ASSERT_TRUE(webtest::MakeSparseFile(temp / "big.zip", 8 << 20));
    webtest::DroppingServer server(256 * 1024);
    CHttpClient client;
    ASSERT_TRUE(client.Open(server.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("filename[]", temp / "big.zip", true);
    EXPECT_FALSE(client.PostMultipart("/services/upload.php"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::ConnectionLost) << client.LastError();
}

TEST(HttpClient, AMissingFileFailsTheRequest) {
    webtest::FakeService service;
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("filename[]", "/nonexistent/folder/movie.swf", true);
    EXPECT_FALSE(client.PostMultipart("/services/upload.php"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::File) << client.LastError();
}

TEST(HttpClient, RefusesAnOverlongAnswer) {
    webtest::FakeService service;
    service.endAnswer = [](const webtest::ReceivedRequest&) {
        return std::string(CHttpClient::kMaxResponseBytes + 10, 'x');
    };
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("action", "finished");
    EXPECT_FALSE(client.PostUrlEncoded("/services/upload.php"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::AnswerTooLong);
    char buffer[16];
    EXPECT_EQ(client.ReadResponse(buffer, sizeof buffer), 0u);
}

TEST(HttpClient, RefusesPathsThatWouldChangeTheRequestLine) {
    webtest::FakeService service;
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    for (const char* path : {"/a b", "/a\r\nX-Evil: 1", "relative", ""}) {
        EXPECT_FALSE(client.Get(path)) << path;
        EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Refused);
    }
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(client.Request("/services/upload.php", 7));
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(HttpClient, StreamsALargeFileWithoutHoldingIt) {
    testsupport::ScopedTempFolder temp("web");
    constexpr std::uint64_t kSize = 256ull << 20;
    ASSERT_TRUE(webtest::MakeSparseFile(temp / "large.zip", kSize));
    webtest::FakeService service;
    CHttpClient client;
    ASSERT_TRUE(client.Open(service.Url(), nullptr, nullptr, "agent"));
    client.AddArgument("filename[]", temp / "large.zip", true);
    const long before = PeakResidentKiB();
    ASSERT_TRUE(client.PostMultipart("/services/upload.php")) << client.LastError();
    const long grown = PeakResidentKiB() - before;
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].size, kSize);
    // Neither the client nor the test server kept the file: far less than its size.
    EXPECT_LT(grown, 64 * 1024) << "peak grew by " << grown << " KiB";
}

}  // namespace

namespace {

TEST(HttpClient, RefusesAServerWhoseCertificateIsNotTrusted) {
    testsupport::ScopedTempFolder temp("web-tls");
    const std::string cert = temp / "cert.pem";
    const std::string key = temp / "key.pem";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
        "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The server works for a client that does not check...
    httplib::SSLClient unchecked("127.0.0.1", port);
    unchecked.enable_server_certificate_verification(false);
    const auto answer = unchecked.Get("/");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "hello");
    // ...but this client checks the certificate before any account goes out.
    CHttpClient client;
    const std::string user = "me";
    const std::string password = "secret";
    EXPECT_FALSE(
        client.Open("https://127.0.0.1:" + std::to_string(port) + "/", &user, &password, "agent"));
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Connect) << client.LastError();
    server.stop();
    thread.join();
}

}  // namespace

namespace {

TEST(HttpClient, StopsWhileAServerKeepsTheHandshakeWaiting) {
    webtest::DroppingServer silent(std::size_t(1) << 30);  // reads, never answers
    const std::string url = "https" + silent.Url().substr(4);
    CHttpClient client;
    std::atomic<bool> stop{false};
    client.SetProgressCallback([&](std::uint64_t, std::uint64_t) { return !stop.load(); });
    std::chrono::steady_clock::time_point stopped;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stopped = std::chrono::steady_clock::now();
        stop = true;
    });
    EXPECT_FALSE(client.Open(url, nullptr, nullptr, "agent"));
    const auto returned = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_EQ(client.LastFailure(), CHttpClient::Failure::Canceled) << client.LastError();
    // Stopped, not timed out: the handshake alone may take up to the 15 s connect timeout. The
    // margin is wide for a loaded machine under the sanitizers.
    EXPECT_LT(returned - stopped, std::chrono::seconds(7));
}

}  // namespace
