#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// The parts of an address as the client reads them: "scheme://user:password@host:port/path".
// Without "scheme:/" the scheme is "http"; without a port the scheme's own (443 for https,
// 21 for ftp, else 80); without a path "/". `ok` is false when the port is not a number from
// 1 to 65535 or the host is empty.
struct UrlParts {
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;
    int port = 0;
    std::string path;
    bool ok = false;
};
UrlParts ParseUrl(std::string_view url);

// Whether `host` names this machine: "localhost", an IPv4 address in 127.0.0.0/8, or ::1.
bool IsLoopbackHost(std::string_view host);

// A small HTTP/HTTPS client: one server, a list of form arguments, and one request at a time
// whose whole answer is then read with ReadResponse. Requests run on the calling thread; the
// progress callback is called from there too, often enough that returning false stops a
// request within a tenth of a second, even while the server sends nothing.
class CHttpClient {
public:
    enum ServiceType { kServiceFtp = 0, kServiceHttp = 1, kServiceHttps = 2 };
    enum Method { kMethodGet = 0, kMethodPostUrlEncoded = 1, kMethodPostMultipart = 2 };

    // Why the last operation failed.
    enum class Failure {
        None,
        Refused,         // the address or its use was refused before anything was sent
        NotConnected,    // no Open/Connect before the request
        Connect,         // the server could not be reached (or its certificate was not valid)
        Canceled,        // the progress callback asked to stop
        ConnectionLost,  // the connection broke while sending or receiving
        Timeout,         // the server stopped answering
        File,            // a file argument could not be read
        AnswerTooLong,   // the answer passed kMaxResponseBytes
        Other,
    };

    struct Argument {
        std::string name;
        std::string value;
        bool isFile = false;  // value is the path of a file whose bytes are sent
    };

    // (bytes of the request body sent so far, bytes of the whole body); false stops the request.
    using ProgressCallback = std::function<bool(std::uint64_t sent, std::uint64_t total)>;

    static constexpr std::size_t kMaxResponseBytes = 4 * 1024 * 1024;

    CHttpClient();
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Parses `url`, keeps its path, and connects. A null `user` or `password` takes the one
    // in the address.
    bool Open(const std::string& url, const std::string* user, const std::string* password,
              const std::string& agent);
    // Checks that the server can be reached (a TCP connection, and for https a verified TLS
    // handshake) and keeps the server's values; clears the arguments. A port of 0 takes the
    // type's default. A user or password is only accepted for https, or for http to this
    // machine: anything else is refused with a reason in LastError().
    virtual bool Connect(const std::string& host, int port, const std::string& user,
                         const std::string& password, int serviceType, const std::string& agent);
    void CloseHandles();

    void ClearArguments() { arguments_.clear(); }
    // Appends an argument; the new count.
    int AddArgument(const std::string& name, const std::string& value, bool isFile = false);
    const std::vector<Argument>& Arguments() const { return arguments_; }

    // Runs one request kind (kMethod...); on success the path becomes the client's path.
    bool Request(const std::string& path, int method, const std::string& referrer = {});
    virtual bool Get(const std::string& path, const std::string& referrer = {});
    virtual bool PostUrlEncoded(const std::string& path, const std::string& referrer = {});
    // The arguments as multipart/form-data; file arguments are streamed from disk and sent
    // under their file name only (the folder stays on this machine).
    virtual bool PostMultipart(const std::string& path, const std::string& referrer = {});

    // Copies the next at most `size` bytes of the last answer; 0 at its end.
    std::size_t ReadResponse(char* buffer, std::size_t size);
    // The whole answer of the last request.
    const std::string& Response() const { return response_; }
    long StatusCode() const { return statusCode_; }

    void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
    // How long a connection may take, and how long a request may go without any byte moving.
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds stall);

    Failure LastFailure() const { return failure_; }
    const std::string& LastError() const { return error_; }

    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    int Type() const { return type_; }
    const std::string& Path() const { return path_; }

    // application/x-www-form-urlencoded: letters, digits and "-_.*" stay, a space becomes '+',
    // every other byte "%XX" with upper-case digits.
    static std::string UrlEncode(std::string_view text);
    static std::size_t GetUrlEncodedLength(const std::vector<Argument>& arguments);
    static std::string BuildUrlEncodedBody(const std::vector<Argument>& arguments);

private:
    struct Transfer;
    static std::size_t OnAnswer(char* data, std::size_t size, std::size_t count, void* user);
    bool Prepare(Transfer& transfer, const std::string& path, const std::string& referrer);
    bool Fail(Failure failure, std::string message);
    std::string BaseUrl() const;
    bool Perform(Transfer& transfer);

    std::string host_;
    std::string user_;
    std::string password_;
    std::string agent_;
    std::string path_ = "/";
    int port_ = 0;
    int type_ = kServiceHttp;
    bool connected_ = false;
    std::vector<Argument> arguments_;

    std::string response_;
    std::size_t readPos_ = 0;
    long statusCode_ = 0;
    ProgressCallback progress_;
    std::chrono::milliseconds connectTimeout_{15000};
    std::chrono::milliseconds stallTimeout_{60000};
    Failure failure_ = Failure::None;
    std::string error_;
};

}  // namespace web
