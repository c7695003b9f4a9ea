/*
 * Plays the upload service for the tests on a free loopback port, along with two servers that
 * misbehave at the socket level, and builds the files and encodings that the tests need. The
 * upload handler turns a request into a ReceivedRequest, chooses an answer by its kind, and
 * records it just before replying. Handlers run on server threads, so mutex_ guards the recorded
 * requests, the hold flag and the version file. One condition variable, released_, wakes every
 * kind of delayed handler, and shutdown depends on it.
 */
#include "FakeService.h"

#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace webtest {
namespace {

// Undoes form encoding: "a+b%41" becomes "a bA". A percent sign without two characters after it is
// kept as it stands, so "a%4" comes back unchanged.
std::string UrlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits at & and at the first = before decoding, so encoded separators stay inside the value:
// "a=1&b=x%26y" gives a = "1" and b = "x&y". A piece without = is left out, and a repeated name
// keeps its last value.
std::map<std::string, std::string> ParseFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            fields[UrlDecode(pair.substr(0, equals))] = UrlDecode(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return fields;
}

// A socket listening on a free loopback port with an accept queue of `backlog`; `address`
// gets the port.
int ListenOnLoopback(int backlog, sockaddr_in* address) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port. getsockname then writes the choice back in
    // network byte order, which is why callers use ntohs. The caller owns the returned descriptor.
    address->sin_port = 0;
    ::bind(listener, reinterpret_cast<sockaddr*>(address), sizeof *address);
    ::listen(listener, backlog);
    socklen_t length = sizeof *address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(address), &length);
    return listener;
}

}  // namespace

// The marker text sets an absent field apart from an empty one. It also makes a request without an
// action differ from "finished" in the handler below.
std::string ReceivedRequest::Field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string("<missing>") : it->second;
}

// The first part of that name wins. Its content may be cut at kKeptBytes.
std::string ReceivedRequest::PartValue(const std::string& name) const {
    for (const ReceivedPart& part : parts) {
        if (part.name == name) return part.content;
    }
    return "<missing>";
}

FakeService::FakeService() : server_(std::make_unique<httplib::Server>()) {
    // By default a file request is accepted by echoing the file name: for upload.zip the answer is
    // "200", then "upload.zip", then an empty line.
    fileAnswer = [](const ReceivedRequest& request, int) {
        std::string name;
        for (const ReceivedPart& part : request.parts) {
            if (!part.filename.empty()) name = part.filename;
        }
        return "200\n" + name + "\n\n";
    };
    // For sid 42 the second line holds two links split by a comma, one ending in 42.html and the
    // other in 42.swf.
    endAnswer = [](const ReceivedRequest& request) {
        return "601\nhttps://photos.example/album/" + request.Field("sid") +
               ".html,https://photos.example/album/" + request.Field("sid") + ".swf\n";
    };
    // Takes a content reader so that the body arrives in chunks, and a large upload need not be
    // held in memory.
    auto upload = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) {
        ReceivedRequest request;
        request.method = req.method;
        request.path = req.path;
        request.contentType = req.get_header_value("Content-Type");
        request.authorization = req.get_header_value("Authorization");
        request.userAgent = req.get_header_value("User-Agent");
        // A missing header reads as an empty string and gives 0.
        request.contentLength =
            std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
        for (const auto& header : req.headers) request.headers.insert(header);
        // A prefix test, since the boundary follows the type in the same header.
        if (request.contentType.rfind("multipart/form-data", 0) == 0) {
            reader(
                [&](const httplib::MultipartFormData& file) {
                    // This callback runs at the start of each part, before its data, so
                    // parts.back() below is the part that the data belongs to.
                    request.parts.push_back({file.name, file.filename, {}, 0});
                    return true;
                },
                [&](const char* data, std::size_t length) {
                    ReceivedPart& part = request.parts.back();
                    // size goes on counting after content is full. With 10 bytes of room left and
                    // a chunk of 100, content gains 10 and size gains 100. For multipart requests
                    // bodyBytes adds up part contents only, so it stays below contentLength, which
                    // includes boundaries and part headers.
                    part.size += length;
                    request.bodyBytes += length;
                    if (part.content.size() < kKeptBytes) {
                        part.content.append(data,
                                            std::min(length, kKeptBytes - part.content.size()));
                    }
                    return true;
                });
        } else {
            reader([&](const char* data, std::size_t length) {
                request.body.append(data, length);
                request.bodyBytes += length;
                return true;
            });
            request.fields = ParseFields(request.body);
        }
        std::string answer;
        if (request.IsFileRequest()) {
            int number = 0;
            {
                std::lock_guard lock(mutex_);
                // Numbers start at 1 and are taken under the lock, so requests handled at the same
                // time get different ones.
                number = ++fileRequests_;
            }
            // Called without mutex_ held and before the wait, so the callback may itself call
            // Release, which takes that mutex.
            if (onFileRequest) onFileRequest(number);
            WaitWhileHeld();
            answer = fileAnswer(request, number);
        } else if (request.Field("action") == "finished") {
            answer = endAnswer(request);
        } else {
            // Whatever is neither a file request nor "finished" counts as a stop notice.
            ++stopNotices_;
            if (holdNotices_) {
                std::unique_lock lock(mutex_);
                // Waits for shutdown alone. Release also wakes this thread, but the condition is
                // still false then and it goes back to sleep.
                released_.wait(lock, [this] { return stopping_.load(); });
            }
            answer = "200\ncanceled\n";
        }
        // Recorded after any hold, so a held request doesn't show in Requests() until it is let
        // go. The move comes last because the answers above still read the request.
        Record(std::move(request));
        res.set_content(answer, "text/plain");
    };
    server_->Post("/services/upload.php", upload);
    server_->Post("/services/uploadNew.php", upload);
    server_->Get("/pctv_version_pro_v3.ini",
                 [this](const httplib::Request&, httplib::Response& res) {
                     ++versionRequests_;
                     int status = 0;
                     std::string body;
                     int delay = 0;
                     {
                         // Copies the settings and lets go of the lock, so SetVersionFile can run
                         // while this answer is delayed.
                         std::lock_guard lock(mutex_);
                         status = versionStatus_;
                         body = versionBody_;
                         delay = versionDelayMs_;
                     }
                     if (delay > 0) {
                         std::unique_lock lock(mutex_);
                         // Sleeps for the full delay unless the service is shutting down; a
                         // Release in between doesn't shorten it.
                         released_.wait_for(lock, std::chrono::milliseconds(delay),
                                            [this] { return stopping_.load(); });
                     }
                     res.status = status;
                     res.set_content(body, "text/plain");
                 });
    // Short waits, so that stopping the server never waits on an idle connection for long.
    server_->set_keep_alive_timeout(1);
    server_->set_read_timeout(2);
    // Binding here and not on the thread means port_ is known before the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Gives the server thread up to 500 times 2 ms, about a second, to start, so that a test can
    // send requests right away.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FakeService::~FakeService() {
    // The order matters: the flag is set first, then Release takes the mutex and notifies, so a
    // waiting handler either sees the flag or gets the wake-up. Only then can the server stop and
    // the thread be joined without waiting on a held request.
    stopping_ = true;
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeService::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeService::Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    released_.notify_all();
}

void FakeService::WaitWhileHeld() {
    std::unique_lock lock(mutex_);
    // Also gives way to shutdown, even if hold_ were set again after the release.
    released_.wait(lock, [this] { return !hold_ || stopping_; });
}

void FakeService::SetVersionFile(int status, std::string body, int delayMs) {
    std::lock_guard lock(mutex_);
    versionStatus_ = status;
    versionBody_ = std::move(body);
    versionDelayMs_ = delayMs;
}

void FakeService::Record(ReceivedRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<ReceivedRequest> FakeService::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ReceivedRequest> FakeService::FileRequests() const {
    std::vector<ReceivedRequest> out;
    // Requests() returns a copy, so moving elements out of it leaves the recorded ones whole.
    for (ReceivedRequest& r : Requests()) {
        if (r.IsFileRequest()) out.push_back(std::move(r));
    }
    return out;
}

// Returns everything that isn't a file request, stop notices included, so a count of 1 also says
// that no cancel was sent beside the finish.
std::vector<ReceivedRequest> FakeService::EndRequests() const {
    std::vector<ReceivedRequest> out;
    for (ReceivedRequest& r : Requests()) {
        if (!r.IsFileRequest()) out.push_back(std::move(r));
    }
    return out;
}

// ---- Dropping server

DroppingServer::DroppingServer(std::size_t dropAfter) : dropAfter_(dropAfter) {
    sockaddr_in address;
    listener_ = ListenOnLoopback(8, &address);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        // Both polls wake every 50 ms to look at stop_, so the destructor's join returns soon.
        // Connections are served one at a time.
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            ++connections_;
            std::size_t received = 0;
            char buffer[16384];
            // The limit is checked between reads, so more may be taken than asked: with a limit of
            // 20000, two full reads take 32768 bytes. A limit of 0 drops the connection before
            // reading anything.
            while (!stop_ && received < dropAfter_) {
                pollfd data{connection, POLLIN, 0};
                if (::poll(&data, 1, 50) <= 0) continue;
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0) break;
                received += static_cast<std::size_t>(n);
            }
            linger reset{1, 0};  // close with a reset, as a broken line does
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(connection);
        }
    });
}

DroppingServer::~DroppingServer() {
    // The thread still polls the listener, so it is joined before the descriptor is closed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

std::string DroppingServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Nothing ever calls accept, so connections that complete stay in the queue and fill it.
NoConnectionServer::NoConnectionServer() {
    sockaddr_in address;
    listener_ = ListenOnLoopback(0, &address);  // the smallest accept queue
    port_ = ntohs(address.sin_port);
    // Connect until one does not complete: every later connect waits like that one.
    for (int i = 0; i < 64 && !full_; ++i) {
        // Non-blocking, so connect returns at once and the poll below decides how long to wait.
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd wait{client, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // Poll also reports a socket whose connect failed, so SO_ERROR must be 0 as well. No
        // result within 250 ms is taken to mean that the queue is full.
        if (::poll(&wait, 1, 250) == 1 &&
            ::getsockopt(client, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            // Kept open until the destructor, so the place in the queue stays taken.
            queued_.push_back(client);
        } else {
            full_ = true;
            ::close(client);
        }
    }
}

NoConnectionServer::~NoConnectionServer() {
    for (int fd : queued_) ::close(fd);
    ::close(listener_);
}

std::string NoConnectionServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

int NoConnectionServer::WaitingConnects() const {
    // A connect that waits is a socket in SYN-SENT (state 02) towards this port.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    char remote[16];
    std::snprintf(remote, sizeof remote, "0100007F:%04X", static_cast<unsigned>(port_));
    int waiting = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state;
        fields >> slot >> local >> peer >> state;
        if (peer == remote && state == "02") ++waiting;
    }
    return waiting;
}

// ---- Files

bool MakeSparseFile(const std::string& path, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Sets the length without writing data, so on file systems with sparse files even a huge size
    // takes almost no disk space. The contents read as zeros.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return ok;
}

namespace {
// Low byte first, as ZIP requires. Put32 builds on it, so 0x04034b50 comes out as the bytes 50 4B
// 03 04, which begin with "PK".
void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, unsigned long value) {
    Put16(out, static_cast<unsigned>(value & 0xFFFF));
    Put16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}
}  // namespace

// Builds the archive in memory with the files stored uncompressed, so both size fields hold the
// same number. Local entries go straight to zip while the matching directory entries collect on
// the side, to be appended after the last file and followed by the end record.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string zip;
    std::string directory;
    for (const auto& [name, data] : files) {
        const unsigned long crc =
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before the header is written, as the directory entry must point at its start. A
        // first file named "a" with 3 bytes takes 30 + 1 + 3 = 34 bytes, so the second entry
        // starts at 34.
        const auto offset = static_cast<unsigned long>(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 10), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0);
        Put32(zip, crc), Put32(zip, data.size()), Put32(zip, data.size());
        Put16(zip, static_cast<unsigned>(name.size())), Put16(zip, 0);
        zip += name;
        zip += data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20), Put16(directory, 10), Put16(directory, 0), Put16(directory, 0);
        Put16(directory, 0), Put16(directory, 0);
        Put32(directory, crc), Put32(directory, data.size()), Put32(directory, data.size());
        Put16(directory, static_cast<unsigned>(name.size()));
        Put16(directory, 0), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
        Put32(directory, 0), Put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, while zip still ends where the directory will
    // begin.
    const auto directoryOffset = static_cast<unsigned long>(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0), Put16(zip, 0);
    // The end record holds the count twice, for this disk and for the whole archive, which are the
    // same here. The fields have 16 bits, so the count must stay below 65536.
    Put16(zip, static_cast<unsigned>(files.size())),
        Put16(zip, static_cast<unsigned>(files.size()));
    Put32(zip, directory.size()), Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

// Turns each 3 bytes into 24 bits and writes them as four 6-bit characters: "Man" gives "TWFu".
// Empty text gives an empty string.
std::string Base64(const std::string& text) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
    for (; i + 2 < text.size(); i += 3) {
        // The casts to unsigned char keep bytes above 0x7F from being sign-extended into the
        // neighbouring bits.
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        out += kAlphabet[(v >> 18) & 63], out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63], out += kAlphabet[v & 63];
    }
    // One byte left over gives two characters and two signs of padding, so "M" becomes "TQ=="; two
    // bytes give three and one, so "Ma" becomes "TWE=".
    if (i + 1 == text.size()) {
        const unsigned v = static_cast<unsigned char>(text[i]) << 16;
        out += kAlphabet[(v >> 18) & 63], out += kAlphabet[(v >> 12) & 63], out += "==";
    } else if (i + 2 == text.size()) {
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63], out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63], out += '=';
    }
    return out;
}

}  // namespace webtest
