/*
 * Holds the state of one album project: its photos, movie and upload values, folders, and working
 * copies of the stored settings. Settings are loaded from a store, checked into the project's own
 * fields, used and changed there, and copied back before saving. The photo list owns the records,
 * while the image object keeps a parallel list built from raw pointers to them, so methods that
 * add, move or remove photos change both in the same order. Output, temporary and upload paths are
 * derived from the checked folders and the file names, which in turn can follow the title.
 */
#include "document/AlbumProject.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>

#include "document/CommonHelpers.h"
#include "document/template/TemplatePaths.h"
#include "platform/AppFolder.h"
#include "platform/LocalTime.h"
#include "platform/RegistryStore.h"
#include "platform/SpecialFolders.h"

namespace {

// MPEG audio layer III bit rates (kbit/s) and sample rates (Hz) the encoder accepts.
constexpr int kMp3Bitrates[] = {8,  16,  24,  32,  40,  48,  56,  64,  80,
                                96, 112, 128, 144, 160, 192, 224, 256, 320};
constexpr int kMp3SampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

template <std::size_t N>
bool OneOf(const int (&table)[N], int value) {
    return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

// Lowers only ASCII letters and leaves bytes from 0x80 up as they are, so multi-byte UTF-8
// characters in a title or file name survive. The unsigned parameter matters because std::tolower
// is undefined for negative char values.
std::string ToLowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    });
    return s;
}

// Letters outside ASCII must match byte for byte, since only ASCII case is folded.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

// An empty folder becomes "/", the root, so callers must rule out an empty value where that would
// be wrong.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// A splitter position that cannot be right (negative, beyond the screen) counts as unset.
int CheckedSplitter(int position, int screenExtent) {
    // Zero means unset to the caller, which then puts in the default. An extent of 0 stands for an
    // unknown screen and skips the upper check, so 500 is kept at extent 0 but dropped at extent
    // 480.
    if (position < 0) return 0;
    if (screenExtent > 0 && position >= screenExtent) return 0;
    return position;
}

}  // namespace

// The order counts: the default folders are built from strDocumentsFolder, and ResetProject reads
// nDecoration, which TakeSettingsCopies sets. No screen size is known here, so 0 is passed for
// both extents.
CAlbumProject::CAlbumProject() : pImageObj(std::make_unique<CImageObj>()) {
    strDocumentsFolder = platform::GetDocumentsFolder() + "/" + kDocumentsSubfolder;
    TakeSettingsCopies(0, 0);
    ResetProject();
}

// The publish thread is joined first, so it cannot still be running while the photo records and
// the image object are destroyed.
CAlbumProject::~CAlbumProject() {
    JoinPublishThread();
    ReleasePhotos();
}

// The one shared project is built on the first call and lives until the program exits.
CAlbumProject& GetAlbumProject() {
    static CAlbumProject project;
    return project;
}

// Passes the shared project's current output and temporary folders to the three-argument overload,
// so a change of either folder affects the next call.
bool DeleteFolderTree(const std::string& path, std::string* error) {
    const CAlbumProject& project = GetAlbumProject();
    return DeleteFolderTree(path, {project.GetOutputFolder(), project.GetTempFolder()}, error);
}

// ---- Settings

CAlbumProject::SplitterPositions CAlbumProject::DefaultSplitterPositions(int screenWidth,
                                                                         int screenHeight) {
    // A 1024 x 768 screen gets 320, 180 and 600; a 1280 x 1024 one gets 480, 260 and 800. An
    // unknown size of 0 counts as small.
    return {screenHeight < 769 ? 320 : 480, screenWidth < 1025 ? 180 : 260,
            screenWidth < 1025 ? 600 : 800};
}

int CAlbumProject::NormalizeThemeStyle(int style) {
    // In C++ the remainder keeps the sign of the dividend, so -1 % 2 is -1 and gives style 0,
    // while 3 gives 1. The result is 0 or 1 for any int.
    const int reduced = style % 2;
    return reduced == 1 ? 1 : 0;
}

// Fills the working fields from the settings record and replaces values out of range by defaults,
// leaving the record itself alone until PutSettingsCopies. strDocumentsFolder must be set before,
// as the default folders lie under it. Warnings from an earlier call are dropped.
void CAlbumProject::TakeSettingsCopies(int screenWidth, int screenHeight) {
    const CAppSettings& s = settings;
    settingsWarnings.clear();
    auto folderOr = [&](const std::string& stored, const char* sub, const char* what) {
        // Only an absolute folder is taken; anything else would land in the working folder.
        if (!stored.empty() && stored[0] == '/') return WithSlash(stored);
        std::string folder = strDocumentsFolder + "/" + sub + "/";
        // An empty setting is the normal unset case and takes the default silently; only a
        // relative path earns a warning.
        if (!stored.empty())
            settingsWarnings.push_back(std::string("The ") + what + " \"" + stored +
                                       "\" is not an absolute folder; " + folder +
                                       " is used instead.");
        return folder;
    };
    strOutputFolder = folderOr(s.strOutputFolder, "output", "output folder");
    strTempFolder = folderOr(s.strTempFolder, "temp", "temporary folder");

    strDefaultURL = s.strDefaultURL;
    nDefaultURLTarget =
        s.nDefaultURLTarget >= 0 && s.nDefaultURLTarget <= 3 ? s.nDefaultURLTarget : 0;
    bUseTitle = s.nUseTitle ? 1 : 0;
    bTruncateMusic = s.nTruncateMusic ? 1 : 0;
    bCheckNewVersion = s.nCheckNewVersion ? 1 : 0;
    bOpenNimbalo = s.nOpenNimbalo ? 1 : 0;
    // A rate that is not in the table is replaced, not rounded to a neighbour: a stored 100
    // becomes 112, although 96 is nearer.
    nBitrate = OneOf(kMp3Bitrates, s.nBitrate) ? s.nBitrate : 112;
    nSampleRate = OneOf(kMp3SampleRates, s.nSampleRate) ? s.nSampleRate : 44100;
    bStereo = s.nStereo ? 1 : 0;
    strLastFolder = s.strLastFolder;
    nDecoration = s.nDecoration >= 0 && s.nDecoration < kDecorationCount ? s.nDecoration : 0;
    nJpegQuality = s.nJPEGQuality >= 50 && s.nJPEGQuality <= 100 ? s.nJPEGQuality : 85;
    nThemeStyle = NormalizeThemeStyle(s.nThemeStyle);

    const SplitterPositions defaults = DefaultSplitterPositions(screenWidth, screenHeight);
    nSplitPhotoStep = CheckedSplitter(s.nSplitPhotoStep, screenHeight);
    nSplitExplorer = CheckedSplitter(s.nSplitExplorer, screenWidth);
    nSplitTransition = CheckedSplitter(s.nSplitTransition, screenWidth);
    if (nSplitPhotoStep == 0) nSplitPhotoStep = defaults.photoStep;
    if (nSplitExplorer == 0) nSplitExplorer = defaults.explorer;
    if (nSplitTransition == 0) nSplitTransition = defaults.transition;
}

// Writes the checked values back, so a stored value that TakeSettingsCopies replaced is also
// replaced in the store at the next save.
void CAlbumProject::PutSettingsCopies() {
    CAppSettings& s = settings;
    s.strOutputFolder = strOutputFolder;
    s.strTempFolder = strTempFolder;
    s.strDefaultURL = strDefaultURL;
    s.nDefaultURLTarget = nDefaultURLTarget;
    s.nUseTitle = bUseTitle;
    s.nTruncateMusic = bTruncateMusic;
    s.nCheckNewVersion = bCheckNewVersion;
    s.nOpenNimbalo = bOpenNimbalo;
    s.nJPEGQuality = nJpegQuality;
    s.nBitrate = nBitrate;
    s.nSampleRate = nSampleRate;
    s.nStereo = bStereo;
    s.strLastFolder = strLastFolder;
    s.nSplitPhotoStep = nSplitPhotoStep;
    s.nSplitExplorer = nSplitExplorer;
    s.nSplitTransition = nSplitTransition;
    s.nDecoration = nDecoration;
    s.nThemeStyle = GetThemeStyle();
}

// The project stays usable when loading fails: defaults are taken, the folders are still prepared,
// and false tells the caller that the store could not be read.
bool CAlbumProject::LoadSettings(CSettingsStore& store, int screenWidth, int screenHeight) {
    settings.Reset();
    const bool loaded = settings.Load(store);
    if (!loaded) {
        // A key that could not be read leaves the defaults, not a half-read record.
        settings = CAppSettings();
    }
    strDocumentsFolder = platform::GetDocumentsFolder() + "/" + kDocumentsSubfolder;
    TakeSettingsCopies(screenWidth, screenHeight);
    // A copy is handed over, so strDocumentsFolder itself stays unchanged; other code joins names
    // to it with its own "/".
    std::string documents = strDocumentsFolder;
    EnsureFolderExists(documents);
    EnsureFolderExists(strOutputFolder);
    EnsureFolderExists(strTempFolder);
    nDecorationId = nDecoration;
    bModified = 0;
    return loaded;
}

bool CAlbumProject::LoadSettings(int screenWidth, int screenHeight) {
    CRegistryStore store(CAppSettings::kKeyPath);
    return LoadSettings(store, screenWidth, screenHeight);
}

// The working fields must be copied into the record first, or the values from the last load would
// be saved again.
bool CAlbumProject::SaveSettings(CSettingsStore& store) {
    PutSettingsCopies();
    return settings.Save(store);
}

bool CAlbumProject::SaveSettings() {
    CRegistryStore store(CAppSettings::kKeyPath);
    return SaveSettings(store);
}

// ---- Life cycle

void CAlbumProject::ResetProject() {
    nMovieWidth = 640;
    nMovieHeight = 480;
    nPhotoWidth = 640;
    nPhotoHeight = 480;
    nFrameRate = 25;
    nShowDuration = 2;
    nTransitionDuration = 2;
    crBackground = 0;

    strTitle = kDefaultTitle;
    strSwfFileName = kDefaultSwfFileName;
    strHtmlFileName = kDefaultHtmlFileName;
    strProjectPath = kNoName;
    strMusicFileName = kMusicFileName;

    std::random_device seed;
    std::mt19937 rng(seed());
    // Both bounds of this distribution are inclusive, hence the size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kNewProjectThemes) - 1);
    nThemeId = kNewProjectThemes[pick(rng)];
    nDecorationId = nDecoration;
    nThumbWidth = 120;
    nThumbHeight = 90;

    // Needs no image object, so a reset also works after ReleasePhotos.
    ClearPhotoList();
    discSettings = _DISC_SETTINGS{};
    discSettings.bSaveOriginalPhotos = 1;
    discSettings.nSpeedIndex = 4;
    image::SetNodeText(discSettings.szLabel, "Pictavo");
    // Depends on the theme picked above, so it has to come after it.
    bShowThumbnails = ClassicThemeHasThumbnails(nThemeId) ? 1 : 0;
    strUploadTitle.clear();
    strUploadDescription.clear();
    strUploadTag.clear();
    nPrivacy = 0;
    musicList.clear();
    strXmlFile.clear();
    strXmlPath.clear();
    strPresetXmlFile.clear();
    strPresetXmlPath.clear();
}

int CAlbumProject::NewProject() {
    // The reset empties the old image object's list before that object is replaced. The new one
    // starts without a text effect folder and is given it here.
    ResetProject();
    pImageObj = std::make_unique<CImageObj>();
    pImageObj->SetTextEffectBaseFolder(::GetAppFolder());
    return 1;
}

// ---- Photos

_PHOTO_LIST_NODE* CAlbumProject::GetPhoto(int index) const {
    if (index < 0 || index >= GetPhotoCount()) return nullptr;
    return photoList[static_cast<std::size_t>(index)].get();
}

// Compares addresses, not contents, and gives -1 for a record that is not in the list.
int CAlbumProject::IndexOfPhoto(const _PHOTO_LIST_NODE* node) const {
    for (std::size_t i = 0; i < photoList.size(); ++i) {
        if (photoList[i].get() == node) return static_cast<int>(i);
    }
    return -1;
}

// Takes ownership and returns a borrowed pointer. It stays valid while the list grows, because the
// vector moves the unique_ptrs and not the records, and ends when the photo is removed and
// destroyed.
_PHOTO_LIST_NODE* CAlbumProject::AddPhoto(std::unique_ptr<_PHOTO_LIST_NODE> node) {
    if (!node) return nullptr;
    _PHOTO_LIST_NODE* raw = node.get();
    photoList.push_back(std::move(node));
    if (pImageObj) pImageObj->AddFlashPhotoNode(raw);
    return raw;
}

void CAlbumProject::InsertRecord(int index, std::unique_ptr<_PHOTO_LIST_NODE> node) {
    // Changes only the owning list; the caller must check the index and update the image object's
    // list itself.
    photoList.insert(photoList.begin() + index, std::move(node));
}

// Inserts before index, or appends for -1 or the photo count, and returns where the first node
// landed. Null nodes are dropped beforehand, so the position is returned even when nothing was
// left to insert. An index out of range gives -1, and the nodes passed in are destroyed.
int CAlbumProject::InsertPhotos(int index, std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes) {
    const int count = GetPhotoCount();
    if (index < -1 || index > count) return -1;
    nodes.erase(std::remove(nodes.begin(), nodes.end(), nullptr), nodes.end());
    if (index == -1 || index == count) {
        for (auto& node : nodes) {
            _PHOTO_LIST_NODE* raw = node.get();
            photoList.push_back(std::move(node));
            if (pImageObj) pImageObj->AddTail(raw);
        }
        return count;
    }
    CImageObj::Position pos{};
    const bool mirrored = pImageObj && pImageObj->GetPositionByIndex(index, &pos) >= 0;
    int before = 1;
    int at = index;
    // With five photos and index 2, three nodes land at 2, 3 and 4 and the old photo 2 moves to 5.
    // In the image list the first goes before the found position; each later one follows the node
    // just inserted, through the updated pos.
    for (auto& node : nodes) {
        _PHOTO_LIST_NODE* raw = node.get();
        InsertRecord(at++, std::move(node));
        if (mirrored) pImageObj->InsertPhotListNode(pos, raw, before, &pos);
        before = 0;
    }
    return index;
}

// Moves the chosen photos, in ascending order, before the target, or to the end for -1. Duplicate
// indices count once. An empty selection, an index out of range or a target inside the selection
// returns false with both lists untouched.
bool CAlbumProject::MovePhotos(std::vector<int> indices, int target) {
    const int count = GetPhotoCount();
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (indices.empty() || indices.front() < 0 || indices.back() >= count) return false;
    if (target < -1 || target >= count) return false;
    if (std::binary_search(indices.begin(), indices.end(), target)) return false;
    _PHOTO_LIST_NODE* targetNode = target >= 0 ? GetPhoto(target) : nullptr;

    // Entry data of the imaging list, in ascending order, before anything moves.
    std::vector<CImageObj::NodeData*> entries;
    if (pImageObj) {
        for (int i : indices) {
            CImageObj::NodeData* data = nullptr;
            pImageObj->GetNodeData(i, &data);
            entries.push_back(data);
        }
    }
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> moved(indices.size());
    // Going from the highest index down keeps the lower ones valid while entries are erased.
    for (std::size_t k = indices.size(); k-- > 0;) {
        const int i = indices[k];
        moved[k] = std::move(photoList[static_cast<std::size_t>(i)]);
        photoList.erase(photoList.begin() + i);
        if (pImageObj) pImageObj->RemoveAt(i);
    }

    // Removals may have shifted the target, so it is looked up again by address. Moving 0 and 1
    // before 3 in A B C D E leaves C D E, finds D at 1, and ends as C A B D E.
    const int at = targetNode ? IndexOfPhoto(targetNode) : -1;
    CImageObj::Position pos{};
    const bool mirrored = pImageObj && pImageObj->GetPositionByIndex(at, &pos) >= 0;
    int before = 1;
    int insertAt = at < 0 ? GetPhotoCount() : at;
    for (std::size_t k = 0; k < moved.size(); ++k) {
        InsertRecord(insertAt++, std::move(moved[k]));
        // mirrored is true only with an image object, and then entries holds one item per moved
        // photo, so k is in range for both.
        if (mirrored) pImageObj->InsertNode(pos, entries[k], before, &pos);
        before = 0;
    }
    return true;
}

// Hands the record to the caller, who decides when it dies; an index out of range gives null.
std::unique_ptr<_PHOTO_LIST_NODE> CAlbumProject::RemovePhotoAt(int index) {
    if (index < 0 || index >= GetPhotoCount()) return nullptr;
    std::unique_ptr<_PHOTO_LIST_NODE> node = std::move(photoList[static_cast<std::size_t>(index)]);
    photoList.erase(photoList.begin() + index);
    if (pImageObj) pImageObj->RemoveFlashPhotoNodeByIndex(index);
    return node;
}

void CAlbumProject::ClearPhotoList() {
    // The image list was built from raw pointers to the records, so it is emptied before they are
    // destroyed.
    if (pImageObj) pImageObj->RemoveAll();
    photoList.clear();
}

void CAlbumProject::ReleasePhotos() {
    ClearPhotoList();
    pImageObj.reset();
}

// Zero or a negative duration counts as unset; positive values set for a photo are kept.
void CAlbumProject::ApplyDefaultDurations() {
    for (auto& photo : photoList) {
        if (photo->nShowDuration <= 0) photo->nShowDuration = nShowDuration;
        if (photo->nTransitionDuration <= 0) photo->nTransitionDuration = nTransitionDuration;
    }
}

// Not a pure getter: a frame rate of zero or less is set to 25 on the way, though the rate does
// not enter the sum. Adding in long long and clamping at the end keeps many long photos from
// overflowing int.
int CAlbumProject::GetTotalDuration() {
    if (nFrameRate <= 0) nFrameRate = 25;
    long long total = 0;
    for (const auto& photo : photoList) {
        total += static_cast<long long>(photo->nShowDuration) + photo->nTransitionDuration;
    }
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

void CAlbumProject::SetDefaultURL(const std::string& url) {
    strDefaultURL = url;
    for (auto& photo : photoList) {
        // Only photos without a link take the new one. Those filled by an earlier call now have a
        // link and keep it when the default changes again.
        if (photo->szUrl[0] == '\0') image::SetNodeText(photo->szUrl, url);
    }
}

// Renders the first photo at 120 x 90 and returns 1, or 0 with the reason in why, which may be
// null. path is already set when rendering fails, so the return value decides whether the file can
// be used.
int CAlbumProject::MakeUploadThumbnail(std::string& path, std::string* why) const {
    if (photoList.empty() || !pImageObj) {
        if (why) *why = "The project has no photo.";
        return 0;
    }
    // The temporary folder is made when it is set, but may not be there (yet) when an upload
    // comes: the packer of a template show makes it only after the thumbnail.
    const std::string folder = WithSlash(strTempFolder);
    std::string error;
    if (!platform::CreateDirectories(folder, &error)) {
        if (why) *why = "The temporary folder " + folder + " cannot be made: " + error;
        return 0;
    }
    path = folder + "nimbalo_thumbnail.jpg";
    std::vector<long> results;
    if (pImageObj->SaveNodeToFiles(0, {{path, 120, 90, false}}, nJpegQuality, results, &error) <
        0) {
        if (why) *why = error.empty() ? "The first photo cannot be rendered." : error;
        return 0;
    }
    return 1;
}

void CAlbumProject::DeleteResizedPhotos() const {
    for (const auto& photo : photoList) {
        char name[32];
        std::snprintf(name, sizeof name, "resized_%04d.jpg", photo->nIndex);
        std::error_code ignored;
        // The error_code overload does not throw, so a photo that has no resized file is simply
        // passed over. An nIndex of 7 gives resized_0007.jpg.
        std::filesystem::remove(strTempFolder + name, ignored);
    }
}

// ---- Movie values

void CAlbumProject::SetTitle(const std::string& title) {
    strTitle = title;
    strUploadTitle = title;
    if (EqualsIgnoreCase(title, kDefaultTitle)) return;
    // The output names follow the title while they are the defaults. An empty title (or one
    // that makes no file name) leaves them, so they still follow the title typed next.
    std::string base = title;
    SanitizeFileName(base, '-');
    base = ToLowerAscii(base);
    if (base.empty()) return;
    // Once a name has been derived it is no longer the default, so later titles leave it: "Summer"
    // gives summer.swf, and a following "Winter" does not change it. Each name is checked on its
    // own, so one chosen by the user stays.
    if (EqualsIgnoreCase(strSwfFileName, kDefaultSwfFileName)) strSwfFileName = base + ".swf";
    if (EqualsIgnoreCase(strHtmlFileName, kDefaultHtmlFileName)) strHtmlFileName = base + ".html";
}

void CAlbumProject::SetJpegQuality(int quality) {
    // A value outside 50 to 100 is ignored, not clamped, and the current quality stays.
    if (quality >= 50 && quality <= 100) nJpegQuality = quality;
}

// ---- Folders

void CAlbumProject::SetOutputFolder(const std::string& folder) {
    if (folder.empty()) return;  // would be the root
    strOutputFolder = folder;
    EnsureFolderExists(strOutputFolder);
}

void CAlbumProject::SetTempFolder(const std::string& folder) {
    if (folder.empty()) return;
    strTempFolder = folder;
    EnsureFolderExists(strTempFolder);
}

std::string CAlbumProject::GetAppFolder() const {
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::GetAppFolder();
}

// Names the album's folder after the HTML file, or after the SWF file if the HTML name has no dot.
// Only the last extension goes, so "trip.v2.html" gives "trip.v2". The result has no trailing
// slash.
std::string CAlbumProject::GetAlbumFolder() const {
    auto stem = [](const std::string& name) {
        const std::size_t dot = name.find_last_of('.');
        return dot == std::string::npos ? std::string() : name.substr(0, dot);
    };
    std::string name;
    if (strHtmlFileName.find('.') != std::string::npos) {
        name = stem(strHtmlFileName);
    } else if (strSwfFileName.find('.') != std::string::npos) {
        name = stem(strSwfFileName);
    }
    SanitizeFileName(name, '-');
    // A name such as ".html" leaves nothing and falls back to the local time, two digits for each
    // part from year to second. Calls in different seconds then give different folders, so keep
    // the result if it is needed again.
    if (name.empty()) {
        const platform::LocalTime t = platform::GetLocalTime();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day,
                      t.hour, t.minute, t.second);
        name = buf;
    }
    return WithSlash(strOutputFolder) + name;
}

std::string CAlbumProject::GetUploadZipPath() const {
    return WithSlash(strTempFolder) + "upload.zip";
}

std::string CAlbumProject::GetUploadLogPath() const {
    // Creates the folder so that the log can be written there; a failure is not reported here and
    // the path is returned anyway.
    platform::CreateDirectories(strDocumentsFolder);
    return strDocumentsFolder + "/upload.html";
}

// ---- Account and upload

void CAlbumProject::SetUploadInfo(const std::string& title, const std::string& description,
                                  const std::string& tag, int privacy) {
    // SetTitle also sets the upload title, so a different one must be given after it. ResetProject
    // clears all four values.
    strUploadTitle = title;
    strUploadDescription = description;
    strUploadTag = tag;
    nPrivacy = privacy;
}

void CAlbumProject::GetUploadInfo(std::string& title, std::string& description, std::string& tag,
                                  int& privacy) const {
    title = strUploadTitle;
    description = strUploadDescription;
    tag = strUploadTag;
    privacy = nPrivacy;
}
