// Runs in a binary of its own that links the audio library and nothing that brings libav, so
// the process shows what a program using the audio library loads.
#include "audio/AudioCodec.h"
#include "audio/AudioItem.h"
#include "audio/WmaModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)),
                           std::istreambuf_iterator<char>());
    return text.find(library) != std::string::npos;
}

TEST(WmaModule, LibavComesInWithTheFirstWmaFileOnly) {
    ASSERT_FALSE(audio::IsWmaModuleLoaded());
    EXPECT_FALSE(Mapped("libavformat"));
    EXPECT_FALSE(Mapped("libavcodec"));

    // Making codecs, asking about other music and closing loads nothing.
    auto codec = InitWmaCodec();
    codec->Close();
    _AUDIO_FILE_INFO info;
    codec->GetFileInfo(&info);
    EXPECT_EQ(info.nSampleRate, 0);
    EXPECT_EQ(GetAudioFileInfo("/nonexistent/song.mp3", &info), 0);
    EXPECT_FALSE(audio::IsWmaModuleLoaded());
    EXPECT_FALSE(Mapped("libavformat"));

    // A file that is not WMA at all is refused by the loaded decoder.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("wma-module-" + std::to_string(::getpid()) + ".wma");
    std::ofstream(path, std::ios::binary) << "RIFF, not an ASF header";
    EXPECT_EQ(codec->Open(path.string()), 0);
    std::filesystem::remove(path);
    EXPECT_TRUE(audio::IsWmaModuleLoaded()) << audio::WmaModuleError();
    EXPECT_EQ(audio::WmaModuleError(), "");
    EXPECT_TRUE(Mapped("libavformat"));
    std::size_t bytes = 4096;
    char buffer[4096];
    EXPECT_EQ(codec->GetPCMBlock(buffer, &bytes), 0);
    EXPECT_EQ(bytes, 0u);
}

// Fault: a module that was not there could not be told apart from a damaged WMA file; the
// error names the missing file, which the variable can point anywhere. The module is looked
// for once a process, so this runs in a fresh process of its own.
TEST(WmaModule, AMissingModuleNamesTheMissingFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = "/nonexistent/lib/pictavo/pictavo-wma.so";
    const std::string error = "The WMA decoder module pictavo-wma.so cannot be loaded: the file " +
                              missing + " is missing.";
    EXPECT_EXIT(
        {
            ::setenv(audio::kWmaModuleVariable, missing.c_str(), 1);
            const bool onlyThere =
                audio::WmaModuleCandidates() == std::vector<std::string>{missing};
            auto codec = InitWmaCodec();
            const bool refused = codec->Open("/nonexistent/song.wma") == 0;
            const bool told = audio::WmaModuleError() == error;
            std::fprintf(stderr, "only there %d, refused %d, loaded %d, error \"%s\", libav %d\n",
                         onlyThere, refused, audio::IsWmaModuleLoaded(),
                         audio::WmaModuleError().c_str(), Mapped("libavformat"));
            std::_Exit(onlyThere && refused && !audio::IsWmaModuleLoaded() && told &&
                               !Mapped("libavformat")
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WmaModule, IsLookedForBesideTheProgramFirst) {
    const auto candidates = audio::WmaModuleCandidates();
    ASSERT_GE(candidates.size(), 2u);
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(candidates.front(),
              (exe.parent_path().parent_path() / "lib/pictavo" / audio::kWmaModuleName).string());
    for (const std::string& c : candidates)
        EXPECT_EQ(std::filesystem::path(c).filename(), audio::kWmaModuleName);
}

}  // namespace
