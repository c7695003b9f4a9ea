/*
 * Fixed numbers for the main window's messages, step-bar buttons and menu commands, shared by the
 * code that raises one and the code that answers it.
 */
#pragma once

#include <cstdint>

// Numbers of the main window's messages and commands.
namespace app {

inline constexpr std::uint32_t WM_EDIT_PHOTO = 2024;
inline constexpr std::uint32_t WM_REFRESH_PAGES = 2031;
inline constexpr std::uint32_t WM_BURN_START = 3024;
inline constexpr std::uint32_t WM_STEPBAR_CLICK = 3225;

// Step-bar button ids.
inline constexpr int kStepPhoto = 0;
inline constexpr int kStepTheme = 1;
// This is 3 while StepPage::Publish has the value 2, so a button id cannot be cast to a StepPage.
inline constexpr int kStepPublish = 3;

// Menu commands.
enum Command : int {
    // The list is not in numeric order and the compiler accepts two enumerators with one value, so
    // check a new number against the whole list.
    ID_FILE_NEW = 32771,
    ID_FILE_OPEN = 32772,
    ID_FILE_SAVE = 32773,
    ID_FILE_SAVE_AS = 32774,
    ID_OPEN_OUTPUT_FOLDER = 32792,
    ID_VIEW_UPLOAD_HISTORY = 32795,
    // Both ends belong to the range: 57631 - 57616 + 1 = 16 ids, enough for the 12 entries
    // CRecentFileList keeps by default.
    ID_FILE_MRU_FIRST = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_APP_EXIT = 32805,
    ID_VIEW_PHOTO = 32831,
    ID_VIEW_THEME = 32829,
    ID_VIEW_NEW_THEME = 32836,
    ID_VIEW_PUBLISH = 32830,
    ID_ADD_PHOTOS = 32779,
    ID_ADD_FOLDER = 32812,
    ID_SELECT_ALL = 32835,
    ID_REMOVE_SELECTED = 32780,
    ID_ADD_BLANK = 32820,
    ID_ROTATE_CW = 32781,
    ID_ROTATE_CCW = 32782,
    ID_EDIT_PHOTOS = 32783,
    ID_ADD_MUSIC = 32813,
    ID_MUSIC_FROM_CD = 32814,
    ID_CREATE_MOVIE = 32803,
    ID_CREATE_DISC = 32806,
    ID_CREATE_UPLOAD = 32807,
    ID_CREATE_ACCOUNT = 32815,
    ID_SIGN_IN = 32816,
    ID_OPTIONS = 32797,
    ID_HELP = 32777,
    ID_SUPPORT_FORUM = 32794,
    ID_WEBSITE = 32775,
    ID_CHECK_VERSION = 32776,
    ID_VISIT_SERVICE = 32817,
    ID_APP_ABOUT = 32778,
};

}  // namespace app
