// The loopback photo-sharing service as a program, for the whole-program tests: it serves on a
// free port of 127.0.0.1, prints "PORT <n>" on a line of its own, and rewrites RECORD.json
// (atomically) with every request it received. It ends when its standard input closes.
#include "FakeService.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Describe(const std::vector<webtest::ReceivedRequest>& requests) {
    std::string out = "[\n";
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const webtest::ReceivedRequest& r = requests[i];
        out += " {\"method\": " + Json(r.method) + ", \"path\": " + Json(r.path) +
               ", \"authorization\": " + Json(r.authorization) + ", \"fields\": {";
        bool first = true;
        for (const auto& [name, value] : r.fields) {
            out += (first ? "" : ", ") + Json(name) + ": " + Json(value);
            first = false;
        }
        out += "}, \"parts\": [";
        for (std::size_t p = 0; p < r.parts.size(); ++p) {
            const webtest::ReceivedPart& part = r.parts[p];
            // Plain fields keep their value; files only their name and size.
            out += (p == 0 ? "" : ", ");
            out += "{\"name\": " + Json(part.name) + ", \"filename\": " + Json(part.filename) +
                   ", \"size\": " + std::to_string(part.size) +
                   ", \"value\": " + Json(part.filename.empty() ? part.content : std::string()) +
                   "}";
        }
        out += "]}";
        out += (i + 1 < requests.size() ? ",\n" : "\n");
    }
    return out + "]\n";
}

bool WriteAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " RECORD.json\n";
        return 2;
    }
    const std::string record = argv[1];
    webtest::FakeService service;
    if (service.Port() <= 0 || !WriteAtomically(record, Describe({}))) {
        std::cerr << "the service could not start\n";
        return 1;
    }
    std::cout << "PORT " << service.Port() << std::endl;

    std::size_t written = 0;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, 50);
        if (ready > 0) {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
        const std::vector<webtest::ReceivedRequest> requests = service.Requests();
        if (requests.size() != written) {
            if (!WriteAtomically(record, Describe(requests))) {
                std::cerr << "cannot write " << record << "\n";
                return 1;
            }
            written = requests.size();
        }
    }
    // What arrived while the input closed is kept too.
    return WriteAtomically(record, Describe(service.Requests())) ? 0 : 1;
}
