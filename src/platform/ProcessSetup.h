#pragma once

namespace platform {

// Called once at start-up by every program: writes to a closed pipe must return EPIPE.
void IgnoreSigpipe();

}  // namespace platform
