/*
 * Checks which parts of a preview have to be written again. The state compares the music list with
 * the one last handed to PreviewFinished, and keeps the pictures due until a preview finishes or
 * when SetPhotosPending or Reset asks for them.
 */
#include "steps/template/TemplatePreviewState.h"

#include <gtest/gtest.h>

using tplui::IsSameMusicList;
using tplui::TemplatePreviewState;

TEST(TemplatePreviewStateTest, MusicListsCompareByPathIgnoringCase) {
    struct Case {
        std::vector<std::string> a, b;
        bool same;
    };
    // Order and length both count: the same two songs swapped make a different list.
    const Case cases[] = {
        {{}, {}, true},
        {{"/m/a.mp3"}, {"/M/A.MP3"}, true},
        {{"/m/a.mp3", "/m/b.mp3"}, {"/m/b.mp3", "/m/a.mp3"}, false},
        {{"/m/a.mp3"}, {"/m/a.mp3", "/m/b.mp3"}, false},
        {{"/m/a.mp3"}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSameMusicList(c.a, c.b), c.same);
}

TEST(TemplatePreviewStateTest, WhatTheNextPreviewWritesAgain) {
    TemplatePreviewState state;
    const std::vector<std::string> music{"/m/a.mp3"};
    // The first preview writes the pictures (pending from the start) and the music.
    EXPECT_EQ(state.WritePhotos(), 1);
    EXPECT_EQ(state.WriteMusic(music), 1);
    state.PreviewFinished(music);
    EXPECT_EQ(state.WritePhotos(), 0);
    // Only the case differs from the finished list, so the music stays.
    EXPECT_EQ(state.WriteMusic({"/M/A.mp3"}), 0);
    EXPECT_EQ(state.WriteMusic({}), 1);  // a removed file
    // Play asks for the pictures again.
    state.SetPhotosPending(1);
    EXPECT_EQ(state.WritePhotos(), 1);
    state.Reset();
    EXPECT_EQ(state.WritePhotos(), 1);
    EXPECT_TRUE(state.LastMusic().empty());
}
