// Writes a few small music files as starting corpora for the audio fuzzers:
// AudioFuzzSeeds <folder> creates <folder>/<target>/ for every target.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioFixtures.h"

using namespace audiotest;

// Builds the seeds in memory before any goes to a target folder. Exit code 2 means a wrong
// argument count, 1 that no WMA clip could be made.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path root = argv[1];
    using Data = std::vector<unsigned char>;

    const auto mono = Tone(8000, 1, 0.05);
    const auto stereo = Tone(8000, 2, 0.05);
    Data mono8;  // the tone's high bytes, as unsigned 8-bit samples
    // The shift keeps the sign and adding 128 moves the result into the unsigned range: -32768
    // becomes 0, silence 128 and 32767 becomes 255.
    for (std::int16_t s : mono) mono8.push_back(static_cast<unsigned char>((s >> 8) + 128));

    Data withTag = Id3v2Tag(16);
    const Data mp3 = EncodeMp3(Tone(22050, 1, 0.2), {22050, 1, 32, false});
    withTag.insert(withTag.end(), mp3.begin(), mp3.end());

    std::vector<std::pair<std::string, Data>> wav = {
        {"mono16.wav", RiffWave({{"fmt ", FmtBody(1, 1, 8000, 16)}, {"data", Bytes(mono)}})},
        {"stereo16.wav",
         RiffWave(
             {{"fmt ", FmtBody(1, 2, 8000, 16)}, {"LIST", Data(4, 'x')}, {"data", Bytes(stereo)}})},
        {"mono8.wav", RiffWave({{"fmt ", FmtBody(1, 1, 8000, 8)}, {"data", mono8}})},
    };
    std::vector<std::pair<std::string, Data>> mpeg = {
        {"cbr.mp3", mp3},
        {"vbr.mp3", EncodeMp3(Tone(44100, 2, 0.2), {44100, 2, 128, true})},
        {"id3.mp3", withTag},
    };
    std::vector<std::pair<std::string, Data>> wma;
    {
        // WriteWma takes a path, so both clips pass through this one file, and root must exist
        // first. The first clip has to be read into memory before the second call reuses the name.
        const std::string scratch = (root / "scratch.wma").string();
        std::filesystem::create_directories(root);
        if (WriteWma(scratch, 8000, 1, mono)) wma.push_back({"mono.wma", ReadFile(scratch)});
        if (WriteWma(scratch, 22050, 2, Tone(22050, 2, 0.1)))
            wma.push_back({"stereo.wma", ReadFile(scratch)});
        std::remove(scratch.c_str());
        // One clip of the two is enough to go on; with neither, the run stops before a corpus is
        // written.
        if (wma.empty()) return 1;
    }

    auto write = [&root](const std::string& target, const std::string& name, const Data& bytes,
                         const Data& prefix = {}) {
        std::filesystem::create_directories(root / target);
        Data all = prefix;
        all.insert(all.end(), bytes.begin(), bytes.end());
        WriteFile((root / target / name).string(), all);
    };
    for (const auto& [name, bytes] : wav) {
        write("audio_wav", name, bytes);
        // The duration fuzzer takes its first byte modulo 3 as an index into mp3, wav, wma, so the
        // prefixes here must follow that order: 1 leads to wav.
        write("audio_duration", name, bytes, {1});
    }
    for (const auto& [name, bytes] : mpeg) {
        write("audio_mpeg", name, bytes);
        write("audio_duration", name, bytes, {0});
    }
    for (const auto& [name, bytes] : wma) {
        write("audio_wma", name, bytes);
        write("audio_duration", name, bytes, {2});
    }
    return 0;
}
