/*
 * Runs a Node script that plays movies, and the clip compiler, both as shell commands. PlayAll
 * writes the jobs as JSON into a new temporary folder, waits for the script and matches the
 * returned array to the jobs by index. A problem with the whole batch returns false with a reason,
 * while one movie's trouble stays in its Result. RunClipCompiler likewise sends the program's
 * output to a log file and reads it back before the folder goes.
 */
#include "PlayerHarness.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace player {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kHarnessDir = PICTAVO_PLAYER_HARNESS_DIR;

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// A new folder of its own under the temporary folder.
fs::path MakeWorkFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("pictavo-player-" + std::to_string(random()));
        std::error_code ec;
        // False for a folder that already exists, so one belonging to another run is never taken
        // over and a new number is drawn. After 100 failures the empty path tells the caller.
        if (fs::create_directory(candidate, ec)) return candidate;
    }
    return {};
}

// A file that cannot be opened reads as empty text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Strings(const json& j, const char* key) {
    std::vector<std::string> out;
    // The key must be known to exist before the lookup, since operator[] on a const json does not
    // check it. A missing key or a value that is no array gives an empty list.
    if (j.contains(key) && j[key].is_array()) {
        for (const auto& item : j[key])
            out.push_back(item.is_string() ? item.get<std::string>() : item.dump());
    }
    return out;
}

}  // namespace

std::string Result::Describe() const {
    std::string out = "loaded=" + std::string(loaded ? "yes" : "no");
    if (!failure.empty()) out += " failure: " + failure;
    for (const auto& e : errors) out += "\n  error: " + e;
    for (const auto& t : traces) out += "\n  trace: " + t;
    return out;
}

// Checks in turn and returns the first reason found, so a second missing piece shows only after
// the first is installed.
std::string Unavailable() {
    if (std::system("node --version >/dev/null 2>&1") != 0) return "node is not installed";
    // The environment variable replaces the default browser path.
    const char* chromium = std::getenv("PICTAVO_CHROMIUM");
    const fs::path browser = chromium ? chromium : "/usr/bin/chromium";
    if (!fs::exists(browser)) return browser.string() + " is not installed";
    for (const char* package : {"playwright-core", "@ruffle-rs/ruffle"}) {
        if (!fs::exists(kHarnessDir / "node_modules" / package / "package.json")) {
            return std::string("the npm package ") + package + " is missing in " +
                   kHarnessDir.string() + " (run tools/bootstrap)";
        }
    }
    return {};
}

bool PlayAll(const std::vector<Job>& jobs, std::vector<Result>& results, std::string* error,
             int parallel) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Sized before anything can fail, so the caller has one Result for each job even when this
    // returns false.
    results.assign(jobs.size(), Result{});
    // An empty batch succeeds even where no browser is installed.
    if (jobs.empty()) return true;
    if (const std::string why = Unavailable(); !why.empty()) return fail(why);

    const fs::path work = MakeWorkFolder();
    if (work.empty()) return fail("cannot create a temporary folder");
    // Removes the folder on every return below. The failure messages read the log while building
    // their text, which happens before this destructor runs.
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } cleanup{work};

    json list = json::array();
    for (const auto& job : jobs) {
        json j{{"timeMs", job.timeMs}};
        // A page takes the place of the swf entry, so the script gets one or the other. Paths are
        // made absolute here, against this process's working directory.
        if (job.page.empty()) {
            j["swf"] = fs::absolute(job.swf).string();
        } else {
            j["page"] = fs::absolute(job.page).string();
        }
        // The key is left out when unset, so the script can tell "no line to wait for" from an
        // empty one.
        if (job.untilTrace) j["untilTrace"] = *job.untilTrace;
        if (!job.folder.empty()) j["folder"] = fs::absolute(job.folder).string();
        j["screenshots"] = json::array();
        for (const auto& s : job.screenshots) {
            json shot{{"atMs", s.atMs}, {"path", fs::absolute(s.path).string()}};
            if (!s.afterTrace.empty()) shot["afterTrace"] = s.afterTrace;
            j["screenshots"].push_back(std::move(shot));
        }
        j["clicks"] = json::array();
        for (const auto& c : job.clicks) {
            json click{{"atMs", c.atMs}, {"x", c.x}, {"y", c.y}};
            if (!c.afterTrace.empty()) click["afterTrace"] = c.afterTrace;
            j["clicks"].push_back(std::move(click));
        }
        j["flashVars"] = json::object();
        for (const auto& [name, value] : job.flashVars) j["flashVars"][name] = value;
        list.push_back(std::move(j));
    }
    const fs::path jobsFile = work / "jobs.json";
    const fs::path resultsFile = work / "results.json";
    const fs::path logFile = work / "harness.log";
    // The temporary stream closes with this statement, so the file is complete before node starts.
    std::ofstream(jobsFile) << list.dump();

    // The log redirection stands before 2>&1, so standard error goes to the log as well and can be
    // quoted in a failure message.
    const std::string command =
        "node " + ShellQuote((kHarnessDir / "play.mjs").string()) + " --jobs " +
        ShellQuote(jobsFile.string()) + " --out " + ShellQuote(resultsFile.string()) +
        " --parallel " + std::to_string(parallel) + " >" + ShellQuote(logFile.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    // The status is the raw value from system(), so on Linux an exit code of 1 shows as 256. The
    // results file is checked too, in case the script ends with 0 without writing it.
    if (status != 0 || !fs::exists(resultsFile)) {
        return fail("the player harness failed (status " + std::to_string(status) +
                    "): " + ReadText(logFile));
    }
    json parsed;
    try {
        parsed = json::parse(ReadText(resultsFile));
    } catch (const json::exception& e) {
        return fail(std::string("unreadable harness results: ") + e.what());
    }
    // The loop below indexes `parsed` by job number without a check of its own, so the sizes must
    // agree first.
    if (!parsed.is_array() || parsed.size() != jobs.size()) {
        return fail("the harness returned " + std::to_string(parsed.size()) + " results for " +
                    std::to_string(jobs.size()) + " movies");
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const json& r = parsed[i];
        Result& out = results[i];
        // A key the script left out falls back to the default given here.
        out.loaded = r.value("loaded", false);
        out.traces = Strings(r, "traces");
        out.errors = Strings(r, "errors");
        out.log = Strings(r, "log");
        out.failure = r.value("failure", std::string());
        if (r.contains("screenshots")) {
            for (const auto& s : r["screenshots"]) {
                // The values fill ScreenshotResult by position, so their order must follow its
                // fields.
                out.screenshots.push_back({s.value("atMs", 0), s.value("path", std::string()),
                                           s.value("ok", false), s.value("lateMs", 0),
                                           s.value("tookMs", 0)});
            }
        }
    }
    return true;
}

int RunClipCompiler(const std::vector<std::string>& args, std::string& output) {
    output.clear();
    const fs::path work = MakeWorkFolder();
    if (work.empty()) {
        output = "cannot create a temporary folder";
        return -1;
    }
    std::string command = ShellQuote(PICTAVO_CLIPC);
    for (const auto& a : args) command += " " + ShellQuote(a);
    const fs::path log = work / "clipc.log";
    command += " >" + ShellQuote(log.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    // Read before the folder is removed, because the log lies inside it.
    output = ReadText(log);
    std::error_code ec;
    fs::remove_all(work, ec);
    if (status == -1) return -1;
    // Turns the raw status into the exit code, for example 512 into 2 on Linux. A program ended by
    // a signal gives -1; one the shell cannot find gives the shell's own 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace player
