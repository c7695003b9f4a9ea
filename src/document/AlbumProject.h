#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/MusicEncodeJob.h"
#include "document/AppSettings.h"
#include "document/ThemeStrips.h"
#include "image/ImageObj.h"
#include "image/PhotoListNode.h"
#include "platform/Colorref.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

// The burn settings of a project.
struct _DISC_SETTINGS {
    std::int32_t bTestBurn;
    std::int32_t bSaveOriginalPhotos;  // copy the original photos onto the disc
    std::int32_t nSpeedIndex;          // index into the burn page's speed list
    char szLabel[256];                 // volume label, UTF-8, zero-terminated
};

// The one document of the program: working copies of the user's settings, the slide-show
// project (photos, music, movie options, theme, output names, disc settings, upload texts)
// and the state of one publish run. Reached through GetAlbumProject(). It has no lock:
// workers read it while the window that started them waits.
//
// The photo list and the imaging list (GetImageObj) always hold the same records in the same
// order; every add, insert, remove and reorder below changes both in one step.
class CAlbumProject {
public:
    using PhotoList = std::vector<std::unique_ptr<_PHOTO_LIST_NODE>>;
    // What a publish run does on its thread; given the project it publishes.
    using PublishProcedure = std::function<void(CAlbumProject&)>;

    static constexpr const char* kNoName = "noname.ptv";
    static constexpr const char* kDefaultTitle = "My Album";
    static constexpr const char* kDefaultSwfFileName = "myalbum.swf";
    static constexpr const char* kDefaultHtmlFileName = "myalbum.html";
    static constexpr const char* kMusicFileName = "bkmusic.mp3";
    static constexpr const char* kDocumentsSubfolder = "Pictavo Professional";
    // The classic themes a new project picks from.
    static constexpr int kNewProjectThemes[9] = {0, 2, 9, 17, 19, 21, 30, 45, 49};
    static constexpr int kDecorationCount = 10;

    CAlbumProject();
    virtual ~CAlbumProject();
    CAlbumProject(const CAlbumProject&) = delete;
    CAlbumProject& operator=(const CAlbumProject&) = delete;

    // ---- Settings: read at start-up and written at exit by explicit calls.
    // Loads the settings (a failed load keeps the defaults), takes the working copies with
    // out-of-range values replaced, makes the documents, output and temporary folders, and
    // chooses zero splitter positions from the screen size. True when the store was read.
    bool LoadSettings(CSettingsStore& store, int screenWidth, int screenHeight);
    bool LoadSettings(int screenWidth, int screenHeight);  // the user's settings key
    // Puts the working copies back into the settings record and saves it; false when the
    // store could not be written ("Save project settings error!" is the GUI's to show).
    bool SaveSettings(CSettingsStore& store);
    bool SaveSettings();
    const CAppSettings& GetSettings() const { return settings; }

    struct SplitterPositions {
        int photoStep;
        int explorer;
        int transition;
    };
    // The positions used for a stored 0, by screen size.
    static SplitterPositions DefaultSplitterPositions(int screenWidth, int screenHeight);

    // ---- Life cycle.
    int NewProject();
    void ResetProject();
    int IsModified() const { return bModified; }
    void SetModified(int flag) { bModified = flag; }
    const std::string& GetProjectPath() const { return strProjectPath; }
    void SetProjectPath(const std::string& path) { strProjectPath = path; }

    // ---- The project file (.ptv) and the photo edits beside it (.info).
    // Writes the project atomically: on failure the old file stays, `error` says why and the
    // project stays modified. The path is not made the project's path here, and the caller
    // adds it to the recent-file list after a successful save.
    int SaveToFile(const std::string& path, std::string* error = nullptr);
    // Replaces the project by the one in the file. A file that cannot be read as a project
    // leaves the current project as it was and returns 0 with `error`.
    int LoadFromFile(const std::string& path, std::string* error = nullptr);
    // What the last successful LoadFromFile left out or changed, one sentence each naming
    // the photo, file or value and why: the caller shows them.
    const std::vector<std::string>& GetLoadWarnings() const { return loadWarnings; }
    // The same for the last LoadSettings: stored values that were replaced, and by what.
    const std::vector<std::string>& GetSettingsWarnings() const { return settingsWarnings; }
    // Asks where to save a project that was never saved; nullopt when the user cancels.
    using SavePathPrompt = std::function<std::optional<std::string>()>;
    // The Save command: 1 when saved (or there is no photo to save); 0 when the user
    // cancelled or the save failed, `error` saying why in the second case.
    int Save(const SavePathPrompt& askPath, std::string* error = nullptr);

    // ---- Photos.
    const PhotoList& GetPhotoList() const { return photoList; }
    int GetPhotoCount() const { return static_cast<int>(photoList.size()); }
    _PHOTO_LIST_NODE* GetPhoto(int index) const;
    int IndexOfPhoto(const _PHOTO_LIST_NODE* node) const;
    // A new record for a photo file with its default title, link and description (a summary
    // of its Exif data). Not added to any list. nullptr for a path longer than the record's
    // 255 bytes: a cut path would name another file.
    std::unique_ptr<_PHOTO_LIST_NODE> CreatePhotoNode(const std::string& path) const;
    // Appends; returns the record, now owned by the project.
    _PHOTO_LIST_NODE* AddPhoto(std::unique_ptr<_PHOTO_LIST_NODE> node);
    // Inserts records so that the first stands at `index` (-1 or the count: appended), in
    // order. Returns the index of the first, or -1 for a bad index (nothing changes).
    int InsertPhotos(int index, std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes);
    // Moves the photos at `indices` so that they stand right before the photo now at
    // `target` in their old relative order; target -1 moves them to the end. False, with
    // nothing changed, for an empty or invalid index list, a bad target, or a target that is
    // itself one of the moved photos.
    bool MovePhotos(std::vector<int> indices, int target);
    // Takes the photo out of both lists and hands its record to the caller; nullptr for a
    // bad index.
    std::unique_ptr<_PHOTO_LIST_NODE> RemovePhotoAt(int index);
    // Frees every record and empties both lists.
    void ClearPhotoList();
    // ClearPhotoList, then the imaging list goes too (at exit).
    void ReleasePhotos();
    CImageObj* GetImageObj() const { return pImageObj.get(); }
    void ApplyDefaultDurations();
    // Seconds of the show: each photo's show plus transition duration, as stored.
    int GetTotalDuration();
    // Sets the default link and gives it to every photo without a link.
    void SetDefaultURL(const std::string& url);
    const std::string& GetDefaultURL() const { return strDefaultURL; }
    // Renders the first photo as the 120 x 90 upload thumbnail into the temporary folder (made
    // when missing); `path` receives its path. 1 when written, 0 without photos or on failure,
    // with the reason in `why`.
    int MakeUploadThumbnail(std::string& path, std::string* why = nullptr) const;
    // Deletes the resized photo files of the last classic publish from the temporary folder.
    void DeleteResizedPhotos() const;

    // ---- Movie values.
    void GetMovieSize(int& width, int& height) const { width = nMovieWidth, height = nMovieHeight; }
    void SetMovieSize(int width, int height) { nMovieWidth = width, nMovieHeight = height; }
    int GetPhotoWidth() const { return nPhotoWidth; }
    int GetPhotoHeight() const { return nPhotoHeight; }
    void SetPhotoSize(int width, int height) { nPhotoWidth = width, nPhotoHeight = height; }
    void GetFrameRate(int& rate) const { rate = nFrameRate; }
    int GetFrameRate() const { return nFrameRate; }
    void SetFrameRate(int rate) { nFrameRate = rate; }
    void GetDurations(int& transition, int& show) const {
        transition = nTransitionDuration, show = nShowDuration;
    }
    void SetDurations(int transition, int show) {
        nTransitionDuration = transition, nShowDuration = show;
    }
    COLORREF GetBackgroundColor() const { return crBackground; }
    void SetBackgroundColor(COLORREF color) { crBackground = color; }
    void GetTitle(std::string& title) const { title = strTitle; }
    const std::string& GetTitle() const { return strTitle; }
    // Also the upload title; output names still at their defaults follow the title.
    void SetTitle(const std::string& title);
    void GetThemeId(int& id) const { id = nThemeId; }
    int GetThemeId() const { return nThemeId; }
    // The thumbnail-strip flag follows the theme.
    void SetThemeId(int id) {
        nThemeId = id;
        bShowThumbnails = ClassicThemeHasThumbnails(id) ? 1 : 0;
    }
    void GetDecorationId(int& id) const { id = nDecorationId; }
    int GetDecorationId() const { return nDecorationId; }
    void SetDecorationId(int id) { nDecorationId = id; }
    void GetThumbnailSize(int& width, int& height) const {
        width = nThumbWidth, height = nThumbHeight;
    }
    int GetShowThumbnails() const { return bShowThumbnails; }
    void SetShowThumbnails(int flag) { bShowThumbnails = flag; }
    const std::string& GetSwfFileName() const { return strSwfFileName; }
    void SetSwfFileName(const std::string& name) { strSwfFileName = name; }
    const std::string& GetHtmlFileName() const { return strHtmlFileName; }
    void SetHtmlFileName(const std::string& name) { strHtmlFileName = name; }
    const std::string& GetMusicFileName() const { return strMusicFileName; }
    int GetAutoPlay() const { return bAutoPlay; }
    void SetAutoPlay(int flag) { bAutoPlay = flag; }
    int GetAutoRepeat() const { return bAutoRepeat; }
    void SetAutoRepeat(int flag) { bAutoRepeat = flag; }
    int GetShowControlButton() const { return bShowControlButton; }
    void SetShowControlButton(int flag) { bShowControlButton = flag; }
    int GetEnableURL() const { return bEnableURL; }
    void SetEnableURL(int flag) { bEnableURL = flag; }
    int GetContinueAfterClick() const { return bContinueAfterClick; }
    void SetContinueAfterClick(int flag) { bContinueAfterClick = flag; }
    // 0 classic, 1 template themes; anything else is taken modulo 2, and what is still not
    // 0 or 1 (a negative value) becomes 0.
    int GetThemeStyle() const { return NormalizeThemeStyle(nThemeStyle); }
    void SetThemeStyle(int style) { nThemeStyle = NormalizeThemeStyle(style); }
    static int NormalizeThemeStyle(int style);
    void SetThemeXmlFile(const std::string& s) { strXmlFile = s; }
    void SetThemeXmlPath(const std::string& s) { strXmlPath = s; }
    void SetPresetXmlFile(const std::string& s) { strPresetXmlFile = s; }
    void SetPresetXmlPath(const std::string& s) { strPresetXmlPath = s; }

    // ---- Music.
    std::vector<std::string>& GetMusicList() { return musicList; }
    const std::vector<std::string>& GetMusicList() const { return musicList; }
    // Bytes of 16-bit stereo PCM for `seconds` at `sampleRate`.
    static std::int64_t MusicByteCount(std::int64_t seconds, std::int64_t sampleRate) {
        return audio::MusicByteCount(seconds, sampleRate);
    }
    // Encodes the music list to temporary folder + "bkmusic.mp3" at the movie's music rate
    // (audio::MovieMusicSampleRate of the sample-rate setting); `seconds` receives its length.
    // 0 for no music, failure and cancel alike; a folder in the list is not music.
    int EncodeBackgroundMusic(int& seconds);

    // ---- Settings copies.
    int GetBitrate() const { return nBitrate; }
    void SetBitrate(int kbps) { nBitrate = kbps; }
    int GetSampleRate() const { return nSampleRate; }
    void SetSampleRate(int hz) { nSampleRate = hz; }
    int GetStereo() const { return bStereo; }
    void SetStereo(int flag) { bStereo = flag; }
    const std::string& GetLastFolder() const { return strLastFolder; }
    void SetLastFolder(const std::string& folder) { strLastFolder = folder; }
    int GetSplitPhotoStep() const { return nSplitPhotoStep; }
    void SetSplitPhotoStep(int pos) { nSplitPhotoStep = pos; }
    int GetSplitExplorer() const { return nSplitExplorer; }
    void SetSplitExplorer(int pos) { nSplitExplorer = pos; }
    int GetSplitTransition() const { return nSplitTransition; }
    void SetSplitTransition(int pos) { nSplitTransition = pos; }
    int GetDecoration() const { return nDecoration; }
    void SetDecoration(int decoration) { nDecoration = decoration; }
    int GetJpegQuality() const { return nJpegQuality; }
    // Kept only when 50 <= quality <= 100.
    void SetJpegQuality(int quality);

    // ---- Folders and paths (kept folders end with '/').
    const std::string& GetOutputFolder() const { return strOutputFolder; }
    void SetOutputFolder(const std::string& folder);  // adds the '/' and creates the folder
    const std::string& GetTempFolder() const { return strTempFolder; }
    void SetTempFolder(const std::string& folder);
    const std::string& GetDocumentsFolder() const { return strDocumentsFolder; }
    std::string GetAppFolder() const;
    // The output folder + the slide-show sub-folder named after the page (or movie) file,
    // or after the local time when neither name has an extension.
    std::string GetAlbumFolder() const;
    std::string GetUploadZipPath() const;
    std::string GetUploadLogPath() const;  // creates the documents folder

    // ---- Publish state.
    // Starts `procedure` on the publish thread with `movie` and `progress` recorded for it.
    // False without a procedure or while the last run's thread has not been joined (its
    // owner joins it after the run's end message).
    bool StartPublishThread(void* movie, platform::MessageSink* progress,
                            PublishProcedure procedure);
    // Waits for the publish thread, if any.
    void JoinPublishThread();
    bool HasPublishThread() const { return publishThread.joinable(); }
    void* GetMovie() const { return pMovie; }
    platform::MessageSink* GetProgressSink() const { return hProgressWnd; }
    void SetProgressSink(platform::MessageSink* sink) { hProgressWnd = sink; }
    void SetCancelEvent(platform::Event* event) { hCancelEvent = event; }
    platform::Event* GetCancelEvent() const { return hCancelEvent; }
    platform::ManualResetEvent& GetMusicDoneEvent() { return hMusicDoneEvent; }
    platform::ManualResetEvent& GetEncodeDoneEvent() { return hEncodeDoneEvent; }
    int GetOutputType() const { return nOutputType; }
    void SetOutputType(int type) { nOutputType = type; }
    _DISC_SETTINGS* GetDiscSettings() { return &discSettings; }

    // ---- Account and upload.
    void SetAccount(const std::string& user, const std::string& password) {
        strUserName = user, strPassword = password;
    }
    void GetAccount(std::string& user, std::string& password) const {
        user = strUserName, password = strPassword;
    }
    void SetUploadInfo(const std::string& title, const std::string& description,
                       const std::string& tag, int privacy);
    void GetUploadInfo(std::string& title, std::string& description, std::string& tag,
                       int& privacy) const;

    // Read and written directly by the Options dialog and their users.
    int bUseTitle = 1;
    int bTruncateMusic = 1;
    int bCheckNewVersion = 1;
    int bOpenNimbalo = 1;
    int nDefaultURLTarget = 0;
    // The project's template theme (template file and folder, preset file and folder).
    std::string strXmlFile;
    std::string strXmlPath;
    std::string strPresetXmlFile;
    std::string strPresetXmlPath;

private:
    std::vector<std::string> loadWarnings;
    std::vector<std::string> settingsWarnings;
    // Takes the working copies from `settings`, with out-of-range values replaced.
    void TakeSettingsCopies(int screenWidth, int screenHeight);
    void PutSettingsCopies();
    void InsertRecord(int index, std::unique_ptr<_PHOTO_LIST_NODE> node);

    int bAutoPlay = 1;
    int bAutoRepeat = 1;
    int bShowControlButton = 1;
    int bEnableURL = 1;
    int bContinueAfterClick = 1;
    int nBitrate = 112;
    int nSampleRate = 44100;
    int bStereo = 1;
    std::string strLastFolder;
    int nSplitPhotoStep = 0;
    int nSplitExplorer = 0;
    int nSplitTransition = 0;
    int nDecoration = 0;
    CAppSettings settings;
    PhotoList photoList;
    std::unique_ptr<CImageObj> pImageObj;
    std::vector<std::string> musicList;
    std::string strOutputFolder;
    std::string strTempFolder;
    int nMovieWidth = 640;
    int nMovieHeight = 480;
    int nPhotoWidth = 640;
    int nPhotoHeight = 480;
    int nFrameRate = 25;
    int nShowDuration = 2;
    int nTransitionDuration = 2;
    COLORREF crBackground = 0;
    std::string strTitle = kDefaultTitle;
    int bShowThumbnails = 0;
    platform::MessageSink* hProgressWnd = nullptr;
    platform::ManualResetEvent hMusicDoneEvent;
    platform::ManualResetEvent hEncodeDoneEvent;
    platform::Event* hCancelEvent = nullptr;  // owned by the publish page
    void* pMovie = nullptr;                   // the running classic publish run's movie
    std::thread publishThread;
    std::string strSwfFileName = kDefaultSwfFileName;
    std::string strHtmlFileName = kDefaultHtmlFileName;
    std::string strMusicFileName = kMusicFileName;
    std::string strProjectPath = kNoName;
    int nThemeId = 0;
    int nDecorationId = 0;
    int nThumbWidth = 120;
    int nThumbHeight = 90;
    _DISC_SETTINGS discSettings{};
    int nOutputType = 0;
    int bModified = 0;
    std::string strUserName;
    std::string strPassword;
    std::string strUploadTitle;
    std::string strUploadDescription;
    std::string strUploadTag;
    int nPrivacy = 0;
    int nJpegQuality = 85;
    std::string strDefaultURL;
    std::string strDocumentsFolder;
    int nThemeStyle = 0;
};

// The program's one project.
CAlbumProject& GetAlbumProject();

// Deletes the folder and everything below it (DeleteFolderTree of TemplatePaths) inside the
// project's output or temporary folder only.
bool DeleteFolderTree(const std::string& path, std::string* error = nullptr);
