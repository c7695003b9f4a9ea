#pragma once

#include "audio/PcmOutput.h"

#include <cstdint>
#include <string>

namespace platform {
class Event;
class MessageSink;
}  // namespace platform

// Thread messages of the playback engine.
inline constexpr std::uint32_t WM_ENGINE_EXIT = 0x8001;
inline constexpr std::uint32_t WM_ENGINE_OPEN = 0x8002;
inline constexpr std::uint32_t WM_ENGINE_PLAY = 0x8004;
inline constexpr std::uint32_t WM_ENGINE_STOP = 0x8005;
inline constexpr std::uint32_t WM_ENGINE_SETVOLUME = 0x800F;

// One music file at a time, decoded and played on a thread of its own, driven by messages.
// The end-of-stream event is set when the decoder has delivered its last block, the
// end-of-playback event when the device has played everything queued.
struct _PLAYBACK_ENGINE;

// Null when the thread cannot be started.
_PLAYBACK_ENGINE* EngineCreate(platform::MessageSink* window, platform::Event* streamEnd,
                               platform::Event* playbackEnd,
                               audio::PcmOutputFactory factory = audio::DefaultPcmOutputFactory());
void EngineSetStreamEndEvent(_PLAYBACK_ENGINE* engine, platform::Event* streamEnd);
void EngineOpenFile(_PLAYBACK_ENGINE* engine, const std::string& path);
void EnginePlay(_PLAYBACK_ENGINE* engine);
void EngineStop(_PLAYBACK_ENGINE* engine);
void EngineSetVolume(_PLAYBACK_ENGINE* engine, int volume);
// Stops, ends the thread, waits for it and frees the engine.
void EngineDestroy(_PLAYBACK_ENGINE* engine);
