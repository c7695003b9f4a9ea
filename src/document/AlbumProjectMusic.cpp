#include "document/AlbumProject.h"

#include "audio/BkMusicList.h"
#include "audio/Mp3Encoder.h"
#include "platform/Pipe.h"

#include <filesystem>
#include <system_error>

// The music list decodes the project's music into one PCM stream and the MP3 encoder turns
// it into the temporary folder's music file; a 1 MiB pipe joins the two threads.
int CAlbumProject::EncodeBackgroundMusic(int& seconds) {
    if (musicList.empty()) return 0;
    CBkMusicList list;
    for (const std::string& path : musicList) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) list.AddFile(path);
    }
    if (list.GetCount() == 0) return 0;

    std::optional<platform::Pipe> pipe = platform::Pipe::Create(0x100000);
    if (!pipe) return 0;

    // Cut to the show: the music repeats until the show ends. Otherwise it plays once.
    const bool fitToShow = bTruncateMusic != 0;
    seconds = fitToShow ? GetTotalDuration() : list.GetTotalDuration();
    if (seconds <= 0 || nSampleRate <= 0) return 0;
    const auto bytes = static_cast<std::uint64_t>(MusicByteCount(seconds, nSampleRate));

    std::string output = strTempFolder;
    if (!output.empty() && output.back() != '/') output += '/';
    output += kMusicFileName;

    // Without a cancel event of the publish page the run still needs one to be stoppable.
    platform::ManualResetEvent ownCancel;
    platform::Event* cancel = hCancelEvent ? hCancelEvent : &ownCancel;
    cancel->Reset();
    hMusicDoneEvent.Reset();
    hEncodeDoneEvent.Reset();

    list.SetTotalBytes(bytes);
    list.SetFade(1);
    _BKMUSIC_PARAMS decode;
    decode.hStopEvent = cancel;
    decode.hDoneEvent = &hMusicDoneEvent;
    decode.hPcmWrite = &*pipe;
    decode.hWnd = hProgressWnd;
    decode.bPlayOnce = fitToShow ? 0 : 1;
    decode.nSampleRate = nSampleRate;

    CMp3Encoder encoder;
    _MP3_ENCODER_PARAMS encode;
    encode.hPcmRead = &*pipe;
    encode.hStopEvent = cancel;
    encode.hDoneEvent = &hEncodeDoneEvent;
    encode.nByteLimit = bytes;
    encode.hWnd = hProgressWnd;
    encode.nSampleRate = nSampleRate;
    encode.nChannels = bStereo ? 2 : 1;
    encode.nBitrate = nBitrate;
    encode.szOutputPath = output;

    // A refused start sets its done event and closes its end of the pipe, so the other
    // thread ends too and neither wait below hangs.
    list.Start(decode);
    encoder.Start(encode);
    hMusicDoneEvent.Wait();
    hEncodeDoneEvent.Wait();

    if (cancel->IsSet()) return 0;
    // A file that could not be written whole is a failure, not music.
    return encoder.GetExitCode() == CMp3Encoder::kDone ? 1 : 0;
}
