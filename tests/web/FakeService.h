#pragma once

// Loopback servers for the web client's tests: a small photo-sharing service that speaks the
// upload protocol and serves a version file, and a server that drops every connection after
// the first bytes of a request.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace webtest {

struct ReceivedPart {
    std::string name;
    std::string filename;
    std::string content;  // the first kKeptBytes bytes
    std::uint64_t size = 0;
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string authorization;
    std::string userAgent;
    std::multimap<std::string, std::string> headers;
    std::uint64_t contentLength = 0;            // as announced
    std::uint64_t bodyBytes = 0;                // as received
    std::string body;                           // url-encoded bodies only
    std::map<std::string, std::string> fields;  // url-encoded fields, decoded
    std::vector<ReceivedPart> parts;            // multipart parts
    bool IsFileRequest() const { return !parts.empty(); }
    std::string Field(const std::string& name) const;
    std::string PartValue(const std::string& name) const;
};

class FakeService {
public:
    static constexpr std::size_t kKeptBytes = 1 << 20;

    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    std::string Url() const;  // "http://127.0.0.1:PORT"
    int Port() const { return port_; }

    // Answers of the upload paths; the defaults accept every file and confirm the upload.
    std::function<std::string(const ReceivedRequest&, int fileNumber)> fileAnswer;
    std::function<std::string(const ReceivedRequest&)> endAnswer;
    // File requests wait here until Release() (or the server stops) while set.
    void HoldFileAnswers() { hold_ = true; }
    void Release();
    // Called (on the server thread) when a file request arrives, before it is answered.
    std::function<void(int fileNumber)> onFileRequest;
    // Notices of a stopped upload ("action" = "canceled") are never answered while the
    // service runs.
    void HoldStopNotices() { holdNotices_ = true; }
    // How many such notices arrived (answered or not).
    int StopNoticesArrived() const { return stopNotices_; }

    // The version file: GET /pctv_version_pro_v3.ini.
    void SetVersionFile(int status, std::string body, int delayMs = 0);
    // How many times the version file was asked for.
    int VersionRequests() const { return versionRequests_; }

    std::vector<ReceivedRequest> Requests() const;
    std::vector<ReceivedRequest> FileRequests() const;
    std::vector<ReceivedRequest> EndRequests() const;

private:
    void Record(ReceivedRequest request);
    void WaitWhileHeld();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> hold_{false};
    std::atomic<bool> holdNotices_{false};
    std::atomic<int> stopNotices_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<ReceivedRequest> requests_;
    int fileRequests_ = 0;
    int versionStatus_ = 404;
    std::string versionBody_;
    int versionDelayMs_ = 0;
    std::atomic<int> versionRequests_{0};
};

// Accepts connections, reads the first `dropAfter` bytes of what arrives and then resets the
// connection.
class DroppingServer {
public:
    explicit DroppingServer(std::size_t dropAfter);
    ~DroppingServer();
    std::string Url() const;
    int Connections() const { return connections_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::size_t dropAfter_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Listens on a loopback port but takes no connection: its accept queue is filled by
// connections of its own that it never accepts, so the system drops every further SYN and a
// client's connect waits until the client gives up (minutes, far past any connect timeout).
class NoConnectionServer {
public:
    NoConnectionServer();
    ~NoConnectionServer();
    NoConnectionServer(const NoConnectionServer&) = delete;
    NoConnectionServer& operator=(const NoConnectionServer&) = delete;

    // Whether a connect to it was seen to wait (the queue is full).
    bool Full() const { return full_; }
    std::string Url() const;
    // Connects of other sockets to this server that are waiting for its answer now.
    int WaitingConnects() const;

private:
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> queued_;  // connected, never accepted
};

// A file of `size` bytes that takes no disk space.
bool MakeSparseFile(const std::string& path, std::uint64_t size);
// A small, valid zip archive holding the given files (stored, not compressed).
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& files);
// The base64 text of `text`.
std::string Base64(const std::string& text);

}  // namespace webtest
