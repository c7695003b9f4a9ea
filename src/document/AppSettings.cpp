/*
 * Moves the settings between memory and a store. Load and Save open the store, run Exchange when
 * that worked, and close it, with a hook called after the open and another after the close.
 * Exchange names each stored value once for both directions, and the store itself says whether one
 * bad value ends the pass.
 */
#include "document/AppSettings.h"

bool CSettingsMap::Load(CSettingsStore& store) {
    const bool opened = store.OpenForRead();
    OnBeforeLoad(opened);
    bool exchanged = false;
    if (opened) exchanged = Exchange(store.IsTolerant(), &store, false, false);
    // Close is called even when the open failed, and its own failure makes the load fail. Values
    // already exchanged are not rolled back, so a false result can leave the record partly
    // changed.
    const bool closed = store.Close();
    const bool result = opened && exchanged && closed;
    OnAfterLoad(result);
    return result;
}

bool CSettingsMap::Save(CSettingsStore& store) {
    const bool opened = store.OpenForWrite();
    OnBeforeSave(opened);
    bool exchanged = false;
    if (opened) exchanged = Exchange(store.IsTolerant(), &store, true, false);
    const bool closed = store.Close();
    const bool result = opened && exchanged && closed;
    OnAfterSave(result);
    return result;
}

CAppSettings::CAppSettings() {
    // During construction the virtual call inside Reset reaches this class's Exchange, not an
    // override in a derived class.
    Reset();
}

bool CAppSettings::Exchange(bool tolerant, CSettingsStore* store, bool saving, bool reset) {
    if (reset) {
        nUseTitle = 1;
        nTruncateMusic = 1;
        nCheckNewVersion = 1;
        nOpenNimbalo = 1;
        nStereo = 1;
        nJPEGQuality = 85;
        nBitrate = 112;
        nSampleRate = 44100;
        strLastFolder = kDefaultLastFolder;
        nSplitPhotoStep = nSplitExplorer = nSplitTransition = nDecoration = nThemeStyle = 0;
        return true;
    }
    if (!store) return false;

    bool result = true;
    // Returns false when the exchange must stop.
    auto handle = [&](bool ok, auto applyDefault) {
        if (ok) return true;
        // A strict pass stops here: the values before this one are already exchanged, the later
        // ones stay untouched.
        if (!tolerant) return false;
        if (saving) {
            // Only a failed write clears the result. A tolerant load that finds none of its values
            // still returns true, with the defaults in place.
            result = false;
        } else {
            applyDefault();
        }
        return true;
    };
    auto str = [&](const char* name, std::string& value, const char* def) {
        return handle(store->ExchangeString(name, value, saving), [&] { value = def; });
    };
    auto num = [&](const char* name, std::int32_t& value, std::int32_t def) {
        return handle(store->ExchangeInt(name, value, saving), [&] { value = def; });
    };

    // The eighteen values, in their exchange order.
    if (!str("OutputFolder", strOutputFolder, "")) return false;
    if (!str("TempFolder", strTempFolder, "")) return false;
    if (!str("DefaultURL", strDefaultURL, "")) return false;
    if (!num("UseTitle", nUseTitle, 1)) return false;
    if (!num("TruncateMusic", nTruncateMusic, 1)) return false;
    if (!num("DefaultURLTarget", nDefaultURLTarget, 0)) return false;
    if (!num("CheckNewVersion", nCheckNewVersion, 1)) return false;
    if (!num("OpenNimbalo", nOpenNimbalo, 1)) return false;
    if (!num("JPEGQuality", nJPEGQuality, 85)) return false;
    if (!num("Bitrate", nBitrate, 112)) return false;
    if (!num("SampleRate", nSampleRate, 44100)) return false;
    if (!num("Stereo", nStereo, 1)) return false;
    if (!str("LastFolder", strLastFolder, kDefaultLastFolder)) return false;
    if (!num("SplitPhotoStep", nSplitPhotoStep, 0)) return false;
    if (!num("SplitExplorer", nSplitExplorer, 0)) return false;
    if (!num("SplitTransition", nSplitTransition, 0)) return false;
    if (!num("Decoration", nDecoration, 0)) return false;
    if (!num("ThemeStyle", nThemeStyle, 0)) return false;
    return result;
}
