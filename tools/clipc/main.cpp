// pictavo-clipc [--width W] [--height H] [--rate R] [--frames N] -o out.swf file.as...
//
// Compiles the files, in order, as one ActionScript program into a SWF 6 movie whose first
// frame runs it. Errors go to stderr as "file:line:column: message"; the exit status is 1 for
// a compile or file error and 2 for bad arguments.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "swf/Movie.h"
#include "swf/actionscript/Compiler.h"

namespace {

constexpr const char* kUsage =
    "usage: pictavo-clipc [--width W] [--height H] [--rate R] [--frames N] -o out.swf "
    "file.as...\n";

struct Options {
    double width = 550;
    double height = 400;
    double rate = 12;
    int frames = 1;
    std::string output;
    std::vector<std::string> inputs;
};

std::string Format(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// from_chars ignores the locale and takes no leading blank or plus sign. Comparing ptr with end
// makes the whole argument count, so "12px" fails although 12 was read.
bool ParseNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool ParseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// False (with the message printed) when the arguments are unusable.
bool ParseArguments(int argc, char** argv, Options& o) {
    // Returns false so that a caller can print the message and leave the parser in one statement.
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "pictavo-clipc: %s\n%s", message.c_str(), kUsage);
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Captures i by reference: taking the value moves i on, so the loop's own ++i lands on the
        // next option and not on this value.
        auto number = [&](double& value, double low, double high) {
            if (!hasValue) return fail(std::string(arg) + " needs a value");
            const std::string_view text = argv[++i];
            // The range test is written as a negation because from_chars accepts "nan".
            // Comparisons with NaN are false, so the negated form rejects it where value < low ||
            // value > high would let it through.
            if (!ParseNumber(text, value) || !(value >= low && value <= high)) {
                return fail(std::string(arg) + " must be a number from " + Format(low) + " to " +
                            Format(high) + ", not \"" + std::string(text) + "\"");
            }
            return true;
        };
        if (arg == "--width") {
            if (!number(o.width, 1, 8000)) return false;
        } else if (arg == "--height") {
            if (!number(o.height, 1, 8000)) return false;
        } else if (arg == "--rate") {
            if (!number(o.rate, 0.01, 255)) return false;
        } else if (arg == "--frames") {
            if (!hasValue) return fail("--frames needs a value");
            const std::string_view text = argv[++i];
            // A number too large for int makes from_chars report an error, so ParseInt fails
            // before the range is looked at.
            if (!ParseInt(text, o.frames) || o.frames < 1 || o.frames > 16000) {
                return fail("--frames must be a whole number from 1 to 16000, not \"" +
                            std::string(text) + "\"");
            }
        } else if (arg == "-o") {
            if (!hasValue) return fail("-o needs a file name");
            o.output = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            // Help ends the process with status 0 from inside the parser, so the checks after the
            // loop don't complain about missing files.
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + std::string(arg));
        } else {
            // The order of the arguments is kept because it is the order of the program. A lone
            // "-" also lands here, since options need at least two characters.
            o.inputs.emplace_back(arg);
        }
    }
    // Checked after the loop because -o may stand before, between or after the inputs. When it is
    // repeated, the last one wins.
    if (o.output.empty()) return fail("no output file (-o)");
    if (o.inputs.empty()) return fail("no ActionScript files");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) return 2;

    std::vector<swf::actionscript::SourceFile> files;
    for (const auto& path : options.inputs) {
        std::string text, why;
        if (!platform::ReadWholeFile(path, text, &why)) {
            std::fprintf(stderr, "%s: cannot read: %s\n", path.c_str(), why.c_str());
            return 1;
        }
        // The path travels with its text, while the text itself is moved to avoid copying a whole
        // source file.
        files.push_back({path, std::move(text)});
    }
    swf::actionscript::CompileResult compiled = swf::actionscript::Compile(files);
    if (!compiled.ok()) {
        std::fprintf(stderr, "%s\n", compiled.error->ToString().c_str());
        return 1;
    }

    swf::Movie movie;
    movie.SetDimension(options.width, options.height);
    movie.SetRate(options.rate);
    // The actions have to be added before the first NextFrame, so that they belong to frame one.
    // An empty program adds none.
    if (!compiled.actions.empty()) movie.AddActions(std::move(compiled.actions));
    // One call per frame: the default of 1 gives a single frame.
    for (int i = 0; i < options.frames; ++i) movie.NextFrame();
    std::string error;
    if (!movie.Save(options.output, swf::kNoCompression, &error)) {
        std::fprintf(stderr, "%s: cannot write: %s\n", options.output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
