#pragma once

#include <cstdint>
#include <string>

#include "platform/SettingsStore.h"

// A settings record: its values are declared once, in Exchange, which serves loading,
// saving and resetting.
class CSettingsMap {
public:
    virtual ~CSettingsMap() = default;

    virtual void OnBeforeSave(bool /*opened*/) {}
    virtual void OnAfterSave(bool /*result*/) {}
    virtual void OnBeforeLoad(bool /*opened*/) {}
    virtual void OnAfterLoad(bool /*result*/) {}

    // With `reset`: the defaults. Otherwise every value is read or written through `store`.
    // When a value cannot be exchanged: without `tolerant` the exchange stops and fails;
    // with it, loading gives that value its default and goes on, saving goes on and fails.
    virtual bool Exchange(bool tolerant, CSettingsStore* store, bool saving, bool reset) = 0;

    // Open, exchange, close; true when all three succeeded.
    virtual bool Load(CSettingsStore& store);
    virtual bool Save(CSettingsStore& store);
};

// The user's settings, as kept under the program's settings key.
class CAppSettings : public CSettingsMap {
public:
    static constexpr const char* kKeyPath = "Software\\Qorvex\\Pictavo Professional";
    static constexpr int kValueCount = 18;

    CAppSettings();

    bool Exchange(bool tolerant, CSettingsStore* store, bool saving, bool reset) override;
    void Reset() { Exchange(false, nullptr, false, true); }

    std::string strOutputFolder;  // empty: "output" in the documents folder
    std::string strTempFolder;    // empty: "temp" in the documents folder
    std::string strDefaultURL;    // link given to new photos
    std::int32_t nUseTitle = 1;
    std::int32_t nTruncateMusic = 1;
    std::int32_t nDefaultURLTarget = 0;  // 0 "_blank", 1 "_parent", 2 "_self", 3 "_top"
    std::int32_t nCheckNewVersion = 1;
    std::int32_t nOpenNimbalo = 1;
    std::int32_t nJPEGQuality = 85;
    std::int32_t nBitrate = 112;       // kbit/s
    std::int32_t nSampleRate = 44100;  // Hz
    std::int32_t nStereo = 1;
    std::string strLastFolder;
    std::int32_t nSplitPhotoStep = 0;  // 0: chosen from the screen size
    std::int32_t nSplitExplorer = 0;
    std::int32_t nSplitTransition = 0;
    std::int32_t nDecoration = 0;
    std::int32_t nThemeStyle = 0;  // 0 classic, 1 template themes

    // The last folder of a first start: the root, where the Windows original used "c:\".
    static constexpr const char* kDefaultLastFolder = "/";
};
