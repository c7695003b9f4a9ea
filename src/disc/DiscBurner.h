#pragma once

#include "disc/DiscRules.h"
#include "disc/DiscTree.h"
#include "disc/DriveManager.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <string>

namespace burn {
struct burn_source;
}  // namespace burn

namespace disc {

// What the burn page stored in the project's disc settings.
struct BurnSettings {
    bool testBurn = false;
    int speedIndex = 4;
    std::string label;
};

// Results of BurnDisc besides 0 (success).
inline constexpr int kBurnNothingTried = 31;
inline constexpr int kBurnFailed = 1;
inline constexpr int kBurnCancelled = 2;

// The medium in the selected drive as the medium check needs it. A pseudo-drive's file
// counts as a DVD+RW, a sequential device (a pipe, /dev/null) as a DVD-R.
MediumState QueryMedium(CDriveManager& manager);

// An ISO 9660 image with Joliet names of `tree`, as a source the burning library reads.
// Null with `error` when it cannot be made. Release it with burn_source_free.
burn::burn_source* CreateImageSource(const DiscTree& tree, const std::string& label,
                                     std::string* error = nullptr);

// Burns `tree` onto the medium of the manager's selected drive in disc-at-once mode: blanks a
// written rewritable disc first, writes at the speed of the tables, ejects. Progress goes to
// `progress` as burn messages; WM_BURN_DONE goes to `host` on every path. 0 on success,
// otherwise kBurnNothingTried, kBurnFailed or kBurnCancelled with the reason in `error`. A
// tree with problems (missing files) is not burned.
int BurnDisc(CDriveManager& manager, const DiscTree* tree, const BurnSettings& settings,
             platform::MessageSink& host, platform::MessageSink& progress,
             platform::Event* cancel = nullptr, std::string* error = nullptr);

}  // namespace disc
