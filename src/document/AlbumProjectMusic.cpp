#include "document/AlbumProject.h"

#include "audio/MusicEncodeJob.h"

// The file is the classic movie's sound stream, so it is encoded at a rate the movie can
// declare, whatever the settings hold (the options offer 48 kHz too).
int CAlbumProject::EncodeBackgroundMusic(int& seconds) {
    audio::MusicEncodeJob job;
    job.files = musicList;
    // Cut to the show: the music repeats until the show ends. Otherwise it plays once.
    job.fitToShow = bTruncateMusic != 0;
    if (job.fitToShow) job.showSeconds = GetTotalDuration();
    job.sampleRate = audio::MovieMusicSampleRate(nSampleRate);
    job.channels = bStereo ? 2 : 1;
    job.bitrate = nBitrate;
    job.outputPath = strTempFolder;
    if (!job.outputPath.empty() && job.outputPath.back() != '/') job.outputPath += '/';
    job.outputPath += kMusicFileName;
    job.cancel = hCancelEvent;
    job.sink = hProgressWnd;
    job.musicDone = &hMusicDoneEvent;
    job.encodeDone = &hEncodeDoneEvent;
    return audio::EncodeMusicFile(job, seconds, nullptr) ? 1 : 0;
}
