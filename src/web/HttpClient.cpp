/*
 * Sends HTTP and HTTPS requests through libcurl and keeps the last answer in memory to be read in
 * pieces. Connect checks its input, stores the server and account and probes the server once; only
 * then will Prepare accept a request. Each request builds its own short-lived Transfer, which
 * Prepare fills with the shared options, the request kind completes and Perform drives to its end.
 * Failures go through Fail, which records a category and a text. Arguments collected beforehand
 * form the body of the two POST kinds.
 */
#include "web/HttpClient.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>

namespace web {
namespace {

// curl_global_init must run before other curl use, and call_once makes that hold when several
// clients are constructed on different threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

int DefaultPort(int type) {
    switch (type) {
        case CHttpClient::kServiceFtp:
            return 21;
        case CHttpClient::kServiceHttps:
            return 443;
        default:
            return 80;
    }
}

// Text that goes into a curl option must not carry line breaks or NULs (they would end a
// header line and start another).
bool HasLineBreakOrNul(std::string_view text) {
    // The length 3 is explicit because a view built from the bare literal would end at the NUL and
    // never search for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlMimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

UrlParts ParseUrl(std::string_view url) {
    UrlParts parts;
    std::string_view rest = url;
    const std::size_t colon = url.find(':');
    // A colon ends a scheme only when a slash follows, so "host:8080/x" is read as an http address
    // with a port and not as a scheme "host".
    if (colon != std::string_view::npos && colon + 1 < url.size() && url[colon + 1] == '/') {
        parts.scheme = std::string(url.substr(0, colon));
        // Skips "://". The min matters for a cut-off address such as "a:/", where colon + 3 is 4
        // but the size is 3 and substr would throw.
        rest = url.substr(std::min(url.size(), colon + 3));
    } else {
        parts.scheme = "http";
    }
    // User information belongs to the server part only: an '@' in the path is the path's.
    const std::size_t slash = rest.find('/');
    // The last '@' of the server part separates the user information, so in "u:p@q@h" the password
    // is "p@q" and the host "h".
    const std::size_t at = rest.substr(0, slash).rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view info = rest.substr(0, at);
        const std::size_t split = info.find(':');
        if (split != std::string_view::npos) {
            parts.user = std::string(info.substr(0, split));
            parts.password = std::string(info.substr(split + 1));
        } else {
            parts.user = std::string(info);
        }
        rest = rest.substr(at + 1);
    }
    const std::size_t end = rest.find('/');
    const std::string_view server = rest.substr(0, end);
    parts.path = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
    const std::size_t portColon = server.find(':');
    parts.ok = true;
    if (portColon != std::string_view::npos) {
        parts.host = std::string(server.substr(0, portColon));
        const std::string_view digits = server.substr(portColon + 1);
        int port = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The number must use up all digits: "80a" stops early, an empty port gives an error code,
        // and so does a value too large for int. Each of them makes the address invalid.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || port < 1 || port > 65535) {
            parts.ok = false;
        }
        parts.port = parts.ok ? port : 0;
    } else {
        parts.host = std::string(server);
        if (StartsWithNoCase(parts.scheme, "https")) {
            parts.port = 443;
        } else if (StartsWithNoCase(parts.scheme, "ftp")) {
            parts.port = 21;
        } else {
            parts.port = 80;
        }
    }
    if (parts.host.empty()) parts.ok = false;
    return parts;
}

// Decides whether Connect may send an account without encryption. Names are not resolved: apart
// from "localhost", only literal addresses can qualify, and every other name gives false.
bool IsLoopbackHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, lower.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, lower.c_str(), &v6) == 1) {
        static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
        return std::equal(std::begin(v6.s6_addr), std::end(v6.s6_addr),
                          std::begin(loopback.s6_addr));
    }
    return false;
}

// ---- Transfers

struct CHttpClient::Transfer {
    // Members are destroyed in reverse order, so the form and the header list are freed before the
    // handle that refers to them.
    std::unique_ptr<CURL, CurlEasyDeleter> easy;
    std::unique_ptr<curl_slist, CurlSlistDeleter> headers;
    std::unique_ptr<curl_mime, CurlMimeDeleter> mime;
    // The form body; curl keeps only a pointer to it, so it has to live as long as the transfer.
    std::string body;
    // Set by OnAnswer so that Perform can tell its own size limit from other write errors, which
    // curl reports with the same code.
    bool answerTooLong = false;
    CHttpClient* owner = nullptr;
};

CHttpClient::CHttpClient() {
    InitCurlOnce();
}

CHttpClient::~CHttpClient() {
    CloseHandles();
}

void CHttpClient::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds stall) {
    connectTimeout_ = connect;
    stallTimeout_ = stall;
}

// Returns false so that callers can record the failure and leave in one statement.
bool CHttpClient::Fail(Failure failure, std::string message) {
    failure_ = failure;
    error_ = std::move(message);
    return false;
}

// Returns the new number of arguments, which is also the 1-based position of the one just added.
int CHttpClient::AddArgument(const std::string& name, const std::string& value, bool isFile) {
    arguments_.push_back({name, value, isFile});
    return static_cast<int>(arguments_.size());
}

bool CHttpClient::Open(const std::string& url, const std::string* user, const std::string* password,
                       const std::string& agent) {
    const UrlParts parts = ParseUrl(url);
    if (!parts.ok) return Fail(Failure::Refused, "The address \"" + url + "\" is not valid.");
    // The type stays FTP for any scheme that does not start with "http", and Connect then refuses
    // it. "https" has to be tested first because "http" is a prefix of it.
    int type = kServiceFtp;
    if (StartsWithNoCase(parts.scheme, "https")) {
        type = kServiceHttps;
    } else if (StartsWithNoCase(parts.scheme, "http")) {
        type = kServiceHttp;
    }
    path_ = parts.path;
    // A null user or password falls back to the one in the address, while a pointer to an empty
    // string overrides it with nothing.
    return Connect(parts.host, parts.port, user ? *user : parts.user,
                   password ? *password : parts.password, type, agent);
}

bool CHttpClient::Connect(const std::string& host, int port, const std::string& user,
                          const std::string& password, int serviceType, const std::string& agent) {
    // Ends the earlier connection before any check, so a refused call leaves the client
    // unconnected and not still tied to the previous server.
    CloseHandles();
    failure_ = Failure::None;
    error_.clear();
    if (serviceType != kServiceHttp && serviceType != kServiceHttps) {
        return Fail(Failure::Refused, "Only http and https addresses are supported.");
    }
    if (host.empty() || HasLineBreakOrNul(host) || HasLineBreakOrNul(agent) ||
        host.find_first_of("/@ ") != std::string::npos) {
        return Fail(Failure::Refused, "The server name \"" + host + "\" is not valid.");
    }
    if (port < 0 || port > 65535) return Fail(Failure::Refused, "The port is not valid.");
    // Basic authentication is readable on an unencrypted connection, so over plain http an account
    // is accepted only for the local machine.
    if (serviceType == kServiceHttp && (!user.empty() || !password.empty()) &&
        !IsLoopbackHost(host)) {
        return Fail(Failure::Refused,
                    "The account is only sent over an encrypted (https) connection; the "
                    "service address \"http://" +
                        host + "\" is not encrypted.");
    }
    host_ = host;
    // Port 0 asks for the default of the service, 443 for https and 80 for http.
    port_ = port == 0 ? DefaultPort(serviceType) : port;
    type_ = serviceType;
    user_ = user;
    password_ = password;
    agent_ = agent;

    // Reach the server once: a TCP connection, and for https the verified TLS handshake.
    // Run like a request, so that the progress callback can stop a slow server here too.
    Transfer probe;
    probe.owner = this;
    probe.easy.reset(curl_easy_init());
    if (!probe.easy) return Fail(Failure::Other, "open internet failed...");
    const std::string url = BaseUrl() + "/";
    curl_easy_setopt(probe.easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(probe.easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Stops after connecting, so no HTTP request is sent by the probe. The connection goes away
    // with the probe, and each later request opens its own.
    curl_easy_setopt(probe.easy.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(probe.easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(probe.easy.get(), CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(connectTimeout_.count()));
    // connected_ is still false from CloseHandles, so after a failed probe Prepare turns requests
    // away.
    if (!Perform(probe)) {
        host_.clear();
        return false;
    }
    connected_ = true;
    // Arguments for a request must therefore be added after connecting; earlier ones are dropped
    // here.
    arguments_.clear();
    return true;
}

// No curl handle outlives a call, so closing means clearing the flag and the unread answer.
// Server, account and arguments stay as they are.
void CHttpClient::CloseHandles() {
    connected_ = false;
    response_.clear();
    readPos_ = 0;
}

std::string CHttpClient::BaseUrl() const {
    std::string host = host_;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return std::string(type_ == kServiceHttps ? "https://" : "http://") + host + ":" +
           std::to_string(port_);
}

// True means that the exchange completed, not that the server agreed: a 404 also gives true, and
// the caller has to look at the status code. path_ changes only after success.
bool CHttpClient::Request(const std::string& path, int method, const std::string& referrer) {
    bool ok = false;
    switch (method) {
        case kMethodGet:
            ok = Get(path, referrer);
            break;
        case kMethodPostUrlEncoded:
            ok = PostUrlEncoded(path, referrer);
            break;
        case kMethodPostMultipart:
            ok = PostMultipart(path, referrer);
            break;
        default:
            return Fail(Failure::Other, "request failed...");
    }
    if (ok) path_ = path;
    return ok;
}

// Hands out the answer in consecutive pieces; 0 marks the end. A 10-byte answer read with a 4-byte
// buffer gives 4, 4, 2 and then 0.
std::size_t CHttpClient::ReadResponse(char* buffer, std::size_t size) {
    if (buffer == nullptr || readPos_ >= response_.size()) return 0;
    const std::size_t n = std::min(size, response_.size() - readPos_);
    std::copy_n(response_.data() + readPos_, n, buffer);
    readPos_ += n;
    return n;
}

std::size_t CHttpClient::OnAnswer(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::string& answer = transfer.owner->response_;
    const std::size_t bytes = size * count;
    // Checked before appending, so the stored answer never exceeds the limit; one of exactly
    // kMaxResponseBytes is still accepted.
    if (answer.size() + bytes > kMaxResponseBytes) {
        transfer.answerTooLong = true;
        return 0;  // makes curl stop with a write error
    }
    answer.append(data, bytes);
    return bytes;
}

// A request with the options every kind shares; false when the client is not connected or
// the path cannot be used.
bool CHttpClient::Prepare(Transfer& transfer, const std::string& path,
                          const std::string& referrer) {
    // The previous result is reset before the first check, so a refused request cannot be mistaken
    // for the answer of an earlier one.
    response_.clear();
    readPos_ = 0;
    statusCode_ = 0;
    failure_ = Failure::None;
    error_.clear();
    if (!connected_) return Fail(Failure::NotConnected, "handle not opened...");
    if (path.empty() || path.front() != '/' || HasLineBreakOrNul(path) ||
        path.find_first_of(" \t") != std::string::npos || HasLineBreakOrNul(referrer)) {
        return Fail(Failure::Refused, "request failed... the path is not valid");
    }
    transfer.owner = this;
    transfer.easy.reset(curl_easy_init());
    if (!transfer.easy) return Fail(Failure::Other, "request failed...");
    CURL* easy = transfer.easy.get();
    const std::string url = BaseUrl() + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed; a 3xx answer reaches the caller with its own status code.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent_.c_str());
    if (!referrer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, referrer.c_str());
    if (!user_.empty() || !password_.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(easy, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password_.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CHttpClient::OnAnswer);
    // curl keeps this address, so the Transfer must stay where it is until Perform has returned.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // The list is attached only in Perform, which lets a request kind append more headers first.
    // Appending to a non-empty list keeps its head, so later return values need not be stored.
    transfer.headers.reset(curl_slist_append(nullptr, "Accept: */*"));
    // No "Expect: 100-continue" round trip before a body.
    curl_slist_append(transfer.headers.get(), "Expect:");
    return true;
}

// Runs the transfer on a private multi handle instead of curl_easy_perform, so that between steps
// the loop can check for a stall and ask the progress callback whether to go on. The probe in
// Connect and all request kinds end up here.
bool CHttpClient::Perform(Transfer& transfer) {
    CURL* easy = transfer.easy.get();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers.get());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    if (!multi) return Fail(Failure::Other, "request failed...");
    curl_multi_add_handle(multi.get(), easy);
    bool canceled = false;
    bool stalled = false;
    CURLcode result = CURLE_OK;
    bool done = false;
    // A request that moves no byte either way for the stall time has stalled.
    curl_off_t lastMoved = -1;
    auto lastMove = std::chrono::steady_clock::now();
    while (!done) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        // Collects the result of the finished transfer; a transport error appears here and not in
        // the return code of curl_multi_perform.
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) {
            done = true;
            break;
        }
        curl_off_t sent = 0;
        curl_off_t received = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        const auto now = std::chrono::steady_clock::now();
        // lastMoved starts at -1, so the first pass, even with 0 bytes, counts as movement and
        // starts the clock. After that any change in the sum of both directions restarts it.
        if (sent + received != lastMoved) {
            lastMoved = sent + received;
            lastMove = now;
        } else if (now - lastMove >= stallTimeout_) {
            stalled = true;
            break;
        }
        if (progress_) {
            curl_off_t total = 0;
            // curl reports -1 while the upload length is unknown; the callback then receives 0 as
            // the total.
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &total);
            if (!progress_(static_cast<std::uint64_t>(std::max<curl_off_t>(0, sent)),
                           static_cast<std::uint64_t>(std::max<curl_off_t>(0, total)))) {
                canceled = true;
                break;
            }
        }
        // Sleeps until there is socket activity, but for 100 ms at most, so cancellation and
        // stalls are noticed even when the server is silent.
        curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &statusCode_);
    // A small request can finish in the first pass without reaching the callback in the loop. This
    // last report gives equal values, so progress ends complete; its return value is ignored
    // because nothing is left to cancel.
    if (progress_ && !canceled && result == CURLE_OK) {
        curl_off_t sent = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        const auto bytes = static_cast<std::uint64_t>(std::max<curl_off_t>(0, sent));
        progress_(bytes, bytes);
    }
    // The easy handle must leave the multi handle before either is cleaned up, and multi is
    // destroyed first when this method returns.
    curl_multi_remove_handle(multi.get(), easy);
    // Cancellation and stall are tested before the result: both leave the loop without a finished
    // message, so result still says CURLE_OK and would pass for success.
    if (canceled) {
        response_.clear();
        return Fail(Failure::Canceled, "request failed... canceled");
    }
    if (stalled) {
        response_.clear();
        return Fail(Failure::Timeout, "request failed... the server stopped answering");
    }
    if (result == CURLE_OK) return true;
    // A partly received answer is dropped so that ReadResponse cannot hand it out as a whole one.
    response_.clear();
    // curl does not fill the error buffer for every failure; the general text for the code stands
    // in when it is empty.
    const std::string reason = errorText[0] ? errorText : curl_easy_strerror(result);
    switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return Fail(Failure::Connect, "connect failed... " + reason);
        case CURLE_OPERATION_TIMEDOUT:
            return Fail(Failure::Timeout, "request failed... " + reason);
        case CURLE_READ_ERROR:
            return Fail(Failure::File, "request failed... " + reason);
        case CURLE_WRITE_ERROR:
            if (transfer.answerTooLong) {
                return Fail(Failure::AnswerTooLong, "response failed... the answer is too long");
            }
            return Fail(Failure::Other, "response failed... " + reason);
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return Fail(Failure::ConnectionLost, "request failed... " + reason);
        default:
            return Fail(Failure::Other, "request failed... " + reason);
    }
}

bool CHttpClient::Get(const std::string& path, const std::string& referrer) {
    Transfer transfer;
    if (!Prepare(transfer, path, referrer)) return false;
    curl_easy_setopt(transfer.easy.get(), CURLOPT_HTTPGET, 1L);
    return Perform(transfer);
}

// Sends the collected arguments as a form. They are not cleared afterwards, so another post
// repeats them along with any added since.
bool CHttpClient::PostUrlEncoded(const std::string& path, const std::string& referrer) {
    Transfer transfer;
    if (!Prepare(transfer, path, referrer)) return false;
    transfer.body = BuildUrlEncodedBody(arguments_);
    CURL* easy = transfer.easy.get();
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
    // With the size given, curl does not measure the body with strlen.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer.body.size()));
    curl_slist_append(transfer.headers.get(), "Content-Type: application/x-www-form-urlencoded");
    return Perform(transfer);
}

// Sends each argument as a part of its own. File contents are read by curl during the transfer and
// not loaded here beforehand.
bool CHttpClient::PostMultipart(const std::string& path, const std::string& referrer) {
    Transfer transfer;
    if (!Prepare(transfer, path, referrer)) return false;
    CURL* easy = transfer.easy.get();
    transfer.mime.reset(curl_mime_init(easy));
    for (const Argument& argument : arguments_) {
        curl_mimepart* part = curl_mime_addpart(transfer.mime.get());
        // curl percent-encodes quotes and line breaks in the names it writes into the part
        // header, as browsers do.
        curl_mime_name(part, argument.name.c_str());
        if (argument.isFile) {
            // A file that cannot be opened ends the request before anything is sent. A read error
            // later, during the transfer, also becomes Failure::File, through CURLE_READ_ERROR in
            // Perform.
            if (curl_mime_filedata(part, argument.value.c_str()) != CURLE_OK) {
                return Fail(Failure::File, "request failed... cannot read " + argument.value);
            }
        } else {
            // The explicit size lets a value contain NUL bytes.
            curl_mime_data(part, argument.value.data(), argument.value.size());
        }
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime.get());
    return Perform(transfer);
}

// Encodes bytes, not characters, by the rules for HTML forms: a space becomes '+', and "a b&c"
// gives "a+b%26c". A UTF-8 character of two bytes yields two escapes.
std::string CHttpClient::UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed, and the
        // kHex index would fall outside the table.
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || c == '-' || c == '_' || c == '.' || c == '*') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Builds the whole body just to measure it, so the length always matches what PostUrlEncoded
// sends, at the cost of encoding twice.
std::size_t CHttpClient::GetUrlEncodedLength(const std::vector<Argument>& arguments) {
    return BuildUrlEncodedBody(arguments).size();
}

std::string CHttpClient::BuildUrlEncodedBody(const std::vector<Argument>& arguments) {
    std::string body;
    for (const Argument& argument : arguments) {
        // Every argument adds at least its '=', so an empty body reliably means the first one,
        // even if its name and value are empty. Arguments a = "1" and b = "x y" give "a=1&b=x+y".
        if (!body.empty()) body += '&';
        body += UrlEncode(argument.name);
        body += '=';
        body += UrlEncode(argument.value);
    }
    return body;
}

}  // namespace web
