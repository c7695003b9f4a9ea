#include "publish/WebPlayerData.h"

#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace publish {
namespace fs = std::filesystem;

namespace {

// Answers the player's requests for files that travel as data scripts. A data script calls
// PictavoFiles.put with the bytes of the file whose name it carries before ".js"; an index
// names files whose data script is loaded only when the player asks for them. Requests for
// anything else go to the browser's fetch.
constexpr std::string_view kLoaderText = R"js((function () {
  'use strict';
  if (window.PictavoFiles) return;
  var entries = new Map();
  var types = {
    wasm: 'application/wasm', swf: 'application/x-shockwave-flash', xml: 'text/xml',
    jpg: 'image/jpeg', jpeg: 'image/jpeg', png: 'image/png', gif: 'image/gif',
    mp3: 'audio/mpeg', txt: 'text/plain'
  };
  function address(url) {
    var u = new URL(url, document.baseURI);
    u.search = '';
    u.hash = '';
    return u;
  }
  // Addresses are compared decoded: the player and the page may encode a name differently.
  function key(url) {
    var path = address(url).pathname;
    try { return decodeURIComponent(path); } catch (e) { return path; }
  }
  function entry(k) {
    var e = entries.get(k);
    if (!e) {
      e = { url: '', data: null, packing: '', requested: false, failed: false };
      e.ready = new Promise(function (resolve) { e.resolve = resolve; });
      entries.set(k, e);
    }
    return e;
  }
  function scriptFolder() {
    var s = document.currentScript;
    return new URL('.', s && s.src ? s.src : document.baseURI);
  }
  window.PictavoFiles = {
    index: function (names) {
      var folder = scriptFolder();
      names.forEach(function (name) {
        var url = new URL(name.split('/').map(encodeURIComponent).join('/'), folder);
        entry(key(url.href)).url = url.href;
      });
    },
    put: function (base64, packing) {
      var s = document.currentScript;
      if (!s || !s.src) return;
      var file = address(s.src).href.replace(/\.js$/, '');
      var e = entry(key(file));
      e.url = e.url || file;
      e.data = base64;
      e.packing = packing || '';
      e.resolve();
    }
  };
  function request(e) {
    if (e.data !== null || e.requested) return;
    e.requested = true;
    var script = document.createElement('script');
    script.src = e.url + '.js';
    script.onerror = function () { e.failed = true; e.resolve(); };
    document.head.appendChild(script);
  }
  function decode(base64) {
    var text = atob(base64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  async function respond(e) {
    request(e);
    await e.ready;
    if (e.failed) return new Response('', { status: 404, statusText: 'Not Found' });
    var body = decode(e.data);
    if (e.packing === 'deflate') {
      var stream = new Blob([body]).stream().pipeThrough(new DecompressionStream('deflate'));
      body = await new Response(stream).arrayBuffer();
    }
    var name = e.url.split('/').pop();
    var dot = name.lastIndexOf('.');
    var type = (dot >= 0 && types[name.slice(dot + 1).toLowerCase()]) || 'application/octet-stream';
    var response = new Response(body, { status: 200, headers: { 'Content-Type': type } });
    // The movie's own address is the base of the relative addresses it loads.
    Object.defineProperty(response, 'url', { value: e.url });
    return response;
  }
  var browserFetch = window.fetch.bind(window);
  window.fetch = function (input, init) {
    try {
      var url = typeof input === 'string' ? input
        : input instanceof URL ? input.href : input && input.url;
      var e = url ? entries.get(key(url)) : undefined;
      if (e && (e.url || e.data !== null)) return respond(e);
    } catch (x) { /* not an address of a file of ours */ }
    return browserFetch(input, init);
  };
  // "?trace" in the page's address shows the movie's trace output in the console.
  window.RufflePlayer = window.RufflePlayer || {};
  var config = window.RufflePlayer.config || {};
  if (new URLSearchParams(location.search).has('trace') && !config.logLevel) {
    config.logLevel = 'info';
  }
  window.RufflePlayer.config = config;
})();
)js";

// The size test keeps the subtraction from reaching before the start of `text`. The casts matter
// because tolower is undefined for negative char values, which bytes of non-ASCII names can be.
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<long>(tail.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Works byte by byte, so the result is as long as the input; WithWebPlayer relies on this when it
// uses offsets found in the lowercase page on the original.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void AppendUnicodeEscape(std::string& out, unsigned unit) {
    static const char* hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 15];
}

// Deflated (zlib) bytes; empty when zlib fails.
std::string Deflate(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    // This writes the zlib format, which is what the browser's DecompressionStream calls
    // 'deflate'. A raw deflate stream would not be accepted there.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  6) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

bool IsPage(const fs::path& path) {
    const std::string extension = Lower(path.extension().string());
    return extension == ".html" || extension == ".htm";
}

// Compares the paths as text, without asking the disk, and joins with forward slashes, since the
// loader splits the names at '/' to build addresses.
std::string Relative(const fs::path& path, const fs::path& base) {
    return path.lexically_relative(base).generic_string();
}

}  // namespace

std::string JsStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = platform::Utf8SequenceLength(text, i);
        // Length 0 marks a byte that starts no valid sequence. It becomes the replacement
        // character U+FFFD and the scan moves on by one byte, so the text after it is kept.
        if (length == 0) {
            AppendUnicodeEscape(out, 0xFFFD);
            ++i;
            continue;
        }
        if (length == 1) {
            // Angle brackets and the ampersand are escaped along with the quotes, so text such as
            // "</script>" cannot end a script element if the literal is placed in a page.
            if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' ||
                c == '>' || c == '&') {
                AppendUnicodeEscape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four. Each following byte then adds six bits.
        char32_t cp = c & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            AppendUnicodeEscape(out, 0xD800 + static_cast<unsigned>(v >> 10));
            AppendUnicodeEscape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            AppendUnicodeEscape(out, static_cast<unsigned>(cp));
        }
        i += length;
    }
    return out + "\"";
}

// Percent-encodes byte by byte but keeps '/', so folders stay separate: "my pics/1.jpg" becomes
// "my%20pics/1.jpg".
std::string AddressOfPath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Base64(std::string_view bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four digits and a started group counts as full: 5 bytes need 8
    // characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Joins three bytes into 24 bits and cuts them into four 6-bit digits: "Man" gives "TWFu".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group:
    // "M" gives "TQ==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string FileDataScript(std::string_view bytes, bool tryPacking) {
    // Photos and compressed movies do not shrink; the player's WebAssembly shrinks to a third.
    const std::string packed = tryPacking && bytes.size() >= 1024 ? Deflate(bytes) : std::string();
    // Packing costs the browser an extra step, so it has to save more than an eighth: 8000 bytes
    // must shrink below 7000. An empty result from Deflate falls back to the plain bytes.
    const bool usePacked = !packed.empty() && packed.size() < bytes.size() - bytes.size() / 8;
    std::string script = "PictavoFiles.put(\"";
    script += Base64(usePacked ? std::string_view(packed) : bytes);
    // The second argument must match the name the loader tests for; without it the bytes are
    // served as decoded. Base64 digits need no escaping inside the quotes.
    script += usePacked ? "\",\"deflate\");\n" : "\");\n";
    return script;
}

std::string DataScriptForFile(const std::string& file, std::string_view bytes) {
    bool tryPacking = true;
    for (const char* packedKind : {".jpg", ".jpeg", ".png", ".gif", ".mp3", ".zip"})
        tryPacking = tryPacking && !EndsWithNoCase(file, packedKind);
    // CWS and ZWS are the signatures of movies already compressed with zlib and LZMA. An
    // uncompressed FWS movie is still worth a try.
    if (bytes.rfind("CWS", 0) == 0 || bytes.rfind("ZWS", 0) == 0) tryPacking = false;
    return FileDataScript(bytes, tryPacking);
}

bool WriteFileDataScript(const std::string& file, std::string* error) {
    // The script's name must be the file's full name plus ".js", as in 1.jpg.js: the loader's put
    // removes that ending from the script's address to learn which file it carries.
    std::string bytes;
    if (!platform::ReadWholeFile(file, bytes, error)) return false;
    // A copy of the file beside it, remade by any later publish: nothing waits for the disk.
    return platform::WriteScratchFileAtomically(file + ".js", DataScriptForFile(file, bytes),
                                                error);
}

std::string WebPlayerLoaderScript(const std::vector<std::string>& wasmNames) {
    std::string script = "// Lets the web player read this show's files from file:// addresses.\n";
    // The loader text must come before the index call, because it defines PictavoFiles. Names are
    // resolved against the folder of the running script, so bare WebAssembly file names are
    // enough.
    script += kLoaderText;
    script += "PictavoFiles.index([";
    for (std::size_t i = 0; i < wasmNames.size(); ++i) {
        if (i) script += ',';
        script += JsStringLiteral(wasmNames[i]);
    }
    script += "]);\n";
    return script;
}

namespace {

// What a player folder holds: the files that travel as they are (scripts, licences, and in a
// prepared folder the data scripts and the loader), its WebAssembly, and the loader it needs.
struct PlayerFiles {
    std::vector<fs::path> copies;
    std::vector<fs::path> wasm;
    // Text of the loader script. IsPrepared and WriteWebPlayer compare it byte for byte with the
    // one on disk.
    std::string loader;
};

bool ReadPlayerFiles(const std::string& playerSource, PlayerFiles& files, std::string* error) {
    std::error_code ec;
    const fs::path source(playerSource);
    // ruffle.js is the one file that has to exist; a folder without it is refused before anything
    // is listed.
    if (!fs::is_regular_file(source / "ruffle.js", ec)) {
        if (error) *error = "The web player is missing from " + playerSource;
        return false;
    }
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        // A data script such as x.wasm.js ends in ".js", so in a prepared folder it is gathered
        // with the copies and not taken for WebAssembly.
        if (EndsWithNoCase(name, ".wasm")) {
            files.wasm.push_back(it->path());
        } else if (EndsWithNoCase(name, ".js") || name.rfind("LICENSE", 0) == 0) {
            files.copies.push_back(it->path());
        }
    }
    // The walk also stops when it cannot open the folder or step on, so the error code has to be
    // looked at after the loop, or a partial list would pass as complete.
    if (ec) {
        if (error)
            *error = "The web player cannot be read from " + playerSource + ": " + ec.message();
        return false;
    }
    // Directory order is not fixed. Sorting makes the loader text depend on the file names alone,
    // which its comparison with an existing loader needs.
    std::sort(files.copies.begin(), files.copies.end());
    std::sort(files.wasm.begin(), files.wasm.end());
    std::vector<std::string> wasmNames;
    for (const auto& w : files.wasm) wasmNames.push_back(w.filename().string());
    files.loader = WebPlayerLoaderScript(wasmNames);
    return true;
}

// Whether the player's folder already holds its data scripts and loader, written by
// PrepareWebPlayer.
bool IsPrepared(const fs::path& source, const PlayerFiles& files) {
    // A loader made for another set of WebAssembly names differs in its index line and so counts
    // as not prepared.
    std::string present;
    if (!platform::ReadWholeFile((source / kWebPlayerLoaderName).string(), present) ||
        present != files.loader) {
        return false;
    }
    std::error_code ec;
    for (const auto& w : files.wasm) {
        if (!fs::is_regular_file(source / (w.filename().string() + ".js"), ec)) return false;
    }
    return true;
}

// Writes the data script of every WebAssembly file into `target`; packing them is most of the
// work: one thread a file.
bool WriteWasmDataScripts(const std::vector<fs::path>& wasm, const fs::path& target,
                          std::string* error) {
    std::vector<std::string> errors(wasm.size());
    // One char for each file rather than vector<bool>, whose packed bits would make threads that
    // store neighbouring results race on the same word.
    std::vector<char> written(wasm.size(), 0);
    {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < wasm.size(); ++i) {
            // The index is captured by value because the loop goes on changing it. The shared
            // vectors have their final size, and a thread writes to its own slot alone, so no lock
            // is needed.
            threads.emplace_back([&, i] {
                std::string bytes;
                written[i] = platform::ReadWholeFile(wasm[i].string(), bytes, &errors[i]) &&
                             platform::WriteFileAtomically(
                                 (target / (wasm[i].filename().string() + ".js")).string(),
                                 FileDataScript(bytes), &errors[i]);
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    // Read after the joins. Every file has been tried by now; the first failure in list order is
    // the one reported.
    for (std::size_t i = 0; i < wasm.size(); ++i) {
        if (!written[i]) {
            if (error) *error = errors[i];
            return false;
        }
    }
    return true;
}

// The player's files are copies of the program's own: the kernel copies them (sharing the
// blocks where the file system can) into a temporary that is then renamed over the target.
// Nothing waits for the disk: the copy is remade by any later publish into the folder.
bool CopyFileAtomically(const fs::path& from, const fs::path& to, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "The web player's file " + from.string() + " was not copied: " + why;
        return false;
    };
    std::string why;
    const int in = platform::OpenRegularFile(from.string(), platform::kDefaultReadLimit, &why);
    if (in < 0) return fail(why);
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        // The text is made before closing, since close may change errno.
        why = std::strerror(errno);
        ::close(in);
        return fail(why);
    }
    // The temporary lies beside the target, because rename works only within one file system.
    std::string tmp = to.string() + ".tmpXXXXXX";
    // mkstemp fills in the X's in place, so tmp holds the real name afterwards. It opens the file
    // to its owner alone, hence the mode 0644 set next.
    const int out = ::mkstemp(tmp.data());
    if (out < 0) {
        why = "cannot create a temporary file for " + to.string() + ": " + std::strerror(errno);
        ::close(in);
        return fail(why);
    }
    ::fchmod(out, 0644);
    bool ok = true;
    auto left = static_cast<std::uint64_t>(st.st_size);
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (ok && left > 0) {
        ssize_t n = -1;
        if (kernelCopy) {
            // With null offsets the call advances both descriptors' own positions, so the read and
            // write branch can take over in mid-file. It may copy less than asked; the loop goes
            // on until nothing is left.
            n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
            // Not across these file systems: plain reads and writes from where it stopped.
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), std::min<std::uint64_t>(left, buffer.size()));
            // write may accept part of the buffer, so it is repeated from `done`. A real error is
            // turned into n = -1 for the shared check after the branch.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w =
                    ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        // An interrupted call moved no data, so `left` is still right and the step is simply
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot write " + to.string() + ": " + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            // `left` began as the size at opening, so reaching the end while it is above zero
            // means that bytes have gone.
            why = "the file shrank while it was copied";
            ok = false;
        } else {
            left -= static_cast<std::uint64_t>(n);
        }
    }
    ::close(in);
    // Closing can be the first to report a failed write. An earlier failure keeps its own message.
    if (::close(out) != 0 && ok) {
        why = "cannot write " + to.string() + ": " + std::strerror(errno);
        ok = false;
    }
    // The rename swaps the whole file in at once: a reader finds the old file or the complete new
    // one, not a part.
    if (ok && std::rename(tmp.c_str(), to.c_str()) != 0) {
        why = "cannot replace " + to.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace

bool PrepareWebPlayer(const std::string& playerFolder, std::string* error) {
    PlayerFiles files;
    if (!ReadPlayerFiles(playerFolder, files, error)) return false;
    const fs::path folder(playerFolder);
    // Written before the loader, so when a first preparation fails here there is no loader yet and
    // IsPrepared answers no.
    if (!WriteWasmDataScripts(files.wasm, folder, error)) return false;
    return platform::WriteFileAtomically((folder / kWebPlayerLoaderName).string(), files.loader,
                                         error);
}

// Tests presence only; unlike WriteWebPlayer it does not compare the loader's text or the sizes of
// the files.
bool HasWebPlayer(const std::string& folder) {
    std::error_code ec;
    const fs::path player = fs::path(folder) / kWebPlayerFolderName;
    return fs::is_regular_file(player / kWebPlayerLoaderName, ec) &&
           fs::is_regular_file(player / "ruffle.js", ec);
}

bool WriteWebPlayer(const std::string& playerSource, const std::string& folder,
                    std::string* error) {
    PlayerFiles files;
    if (!ReadPlayerFiles(playerSource, files, error)) return false;
    const fs::path source(playerSource);
    // A prepared player is copied as it is; a bare one has its WebAssembly packed here.
    const bool prepared = IsPrepared(source, files);
    const fs::path target = fs::path(folder) / kWebPlayerFolderName;
    // The player is written once per folder: the same loader and every file of the same size
    // say it is there already.
    auto same = [&]() {
        std::string present;
        if (!platform::ReadWholeFile((target / kWebPlayerLoaderName).string(), present) ||
            present != files.loader) {
            return false;
        }
        std::error_code e;
        for (const auto& c : files.copies) {
            const fs::path copy = target / c.filename();
            if (!fs::is_regular_file(copy, e) || fs::file_size(copy, e) != fs::file_size(c, e))
                return false;
        }
        for (const auto& w : files.wasm) {
            if (!fs::is_regular_file(target / (w.filename().string() + ".js"), e)) return false;
        }
        return true;
    };
    if (same()) return true;

    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        if (error) *error = "The folder " + target.string() + " cannot be made: " + ec.message();
        return false;
    }
    // The loader last: its presence says the folder is complete.
    for (const auto& c : files.copies) {
        // A prepared folder lists the loader among its copies, so it has to be passed over here
        // and written at the end.
        if (c.filename() == kWebPlayerLoaderName) continue;
        if (!CopyFileAtomically(c, target / c.filename(), error)) return false;
    }
    // For a prepared player the loop above has already brought the data scripts along.
    if (!prepared && !WriteWasmDataScripts(files.wasm, target, error)) return false;
    return platform::WriteScratchFileAtomically((target / kWebPlayerLoaderName).string(),
                                                files.loader, error);
}

std::string WebPlayerScripts(const std::vector<std::string>& dataScripts, int depth) {
    std::string up;
    // Depth counts the folders between the page and the show's top: 2 gives "../../".
    for (int i = 0; i < depth; ++i) up += "../";
    const std::string player = up + kWebPlayerFolderName + "/";
    // The order of the tags matters. The loader defines PictavoFiles for the data scripts after
    // it, and its fetch and configuration must be in place before ruffle.js runs, so that one is
    // added last.
    std::string html = "<script src=\"" + player + kWebPlayerLoaderName + "\"></script>\n";
    for (const std::string& script : dataScripts) {
        std::string attribute;
        for (char c : script) {
            // Addresses come encoded; this keeps any stray quote or bracket inside the value.
            if (c == '"')
                attribute += "%22";
            else if (c == '<')
                attribute += "%3C";
            else if (c == '>')
                attribute += "%3E";
            else if (c == '&')
                attribute += "%26";
            else
                attribute += c;
        }
        html += "<script src=\"" + attribute + "\"></script>\n";
    }
    html += "<script src=\"" + player + "ruffle.js\"></script>\n";
    return html;
}

std::string WithWebPlayer(const std::string& page, const std::vector<std::string>& dataScripts,
                          int depth) {
    const std::string lower = Lower(page);
    // Returning a page that already has the player keeps a second publish from adding the tags
    // twice. The search runs on lowercase text, so it can match only while kWebPlayerFolderName
    // has no capitals.
    if (lower.find(std::string(kWebPlayerFolderName) + "/ruffle.js") != std::string::npos)
        return page;
    // A page without an object or embed element has no movie to play and stays as it is.
    if (lower.find("<object") == std::string::npos && lower.find("<embed") == std::string::npos)
        return page;
    // The tags go before the end of the head; failing that, right after the opening body tag, past
    // its attributes; and failing that, at the very start of the page.
    std::size_t at = lower.find("</head>");
    if (at == std::string::npos) {
        at = lower.find("<body");
        if (at != std::string::npos) at = lower.find('>', at);
        at = at == std::string::npos ? 0 : at + 1;
    }
    std::string result = page;
    result.insert(at, WebPlayerScripts(dataScripts, depth));
    return result;
}

std::vector<std::string> ShowFilesOf(const std::string& folder) {
    std::vector<std::string> files;
    const fs::path base(folder);
    std::error_code ec;
    fs::recursive_directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        // Skips hidden entries and the player's own folder. The latter is recognized at the top
        // level only, so a deeper folder of the same name still counts as part of the show.
        if (name.empty() || name.front() == '.' ||
            (isFolder && it.depth() == 0 && name == kWebPlayerFolderName)) {
            // Without this the walk would pass over the folder's entry but still go into it.
            if (isFolder) it.disable_recursion_pending();
            continue;
        }
        if (isFolder || !it->is_regular_file(typeError)) continue;
        // Leaving out scripts also leaves out the data scripts of an earlier publish; otherwise
        // 1.jpg.js would be wrapped again as 1.jpg.js.js.
        if (IsPage(path) || EndsWithNoCase(name, ".css") || EndsWithNoCase(name, ".js")) continue;
        files.push_back(Relative(path, base));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The names are relative to the show's top folder and the loader resolves them against the
// script's own address, so the index has to be stored in that folder.
std::string ShowIndexScript(const std::vector<std::string>& files) {
    std::string script = "PictavoFiles.index([";
    for (std::size_t i = 0; i < files.size(); ++i) {
        script += i ? ",\n" : "\n";
        script += JsStringLiteral(files[i]);
    }
    script += "\n]);\n";
    return script;
}

bool AddWebPlayerToShowFolder(const std::string& playerSource, const std::string& folder,
                              std::vector<std::string>& problems) {
    std::string error;
    if (!WriteWebPlayer(playerSource, folder, &error)) {
        // Without the player the data scripts would have no reader, so the show folder is left
        // without them and its pages stay unchanged.
        problems.push_back(error + ": the show plays only where a Flash player is installed.");
        return false;
    }
    const fs::path base(folder);
    const std::vector<std::string> files = ShowFilesOf(folder);
    bool ok = true;
    // Reading, encoding and writing each file is independent of the others: a few threads
    // share the list; the problems come out in the list's order.
    std::vector<std::string> errors(files.size());
    std::vector<char> written(files.size(), 0);
    {
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            // next++ is atomic, so each index goes to one thread. A thread ends when it draws an
            // index past the end of the list.
            for (std::size_t i = next++; i < files.size(); i = next++)
                written[i] = WriteFileDataScript((base / files[i]).string(), &errors[i]);
        };
        // Eight threads at most, and no more than there are files. The calling thread works too,
        // so helpers are counted from 1; with no files none start and work() returns at once.
        const std::size_t threads = std::min<std::size_t>(
            {files.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
        std::vector<std::thread> helpers;
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
        work();
        for (std::thread& helper : helpers) helper.join();
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!written[i]) {
            // One bad file does not stop the rest: the problem is noted, the result becomes false
            // and the remaining steps still run.
            problems.push_back("The show's file " + files[i] +
                               " will not play from a disc: " + errors[i]);
            ok = false;
        }
    }
    if (!platform::WriteFileAtomically((base / kShowIndexName).string(), ShowIndexScript(files),
                                       &error)) {
        problems.push_back("The list of the show's files was not written: " + error);
        // Returns before any page is touched, because the new tags would point to an index that
        // was not written.
        return false;
    }
    // Pages that show the movie load the player; pages below the top level reach the player
    // and the list through "../".
    std::error_code ec;
    fs::recursive_directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            // The player's folder is not the show's content, so no tags are put into pages there.
            if (it.depth() == 0 && it->path().filename() == kWebPlayerFolderName)
                it.disable_recursion_pending();
            continue;
        }
        if (!IsPage(it->path())) continue;
        std::string page;
        if (!platform::ReadWholeFile(it->path().string(), page, &error)) {
            problems.push_back(error);
            ok = false;
            continue;
        }
        // Files directly in the show folder have depth 0 and need no prefix; a page one folder
        // down has depth 1 and reaches the index through a single "../".
        const int depth = it.depth();
        std::string up;
        for (int i = 0; i < depth; ++i) up += "../";
        // The page names just the index; the loader fetches a file's data script when the movie
        // asks for it.
        const std::string changed = WithWebPlayer(page, {up + kShowIndexName}, depth);
        // Unchanged pages are not rewritten, which covers those without a movie and those done by
        // an earlier publish.
        if (changed != page &&
            !platform::WriteFileAtomically(it->path().string(), changed, &error)) {
            problems.push_back("The page " + it->path().string() +
                               " cannot load the web player: " + error);
            ok = false;
        }
    }
    return ok;
}

}  // namespace publish
