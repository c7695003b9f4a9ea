#pragma once

namespace platform {

// Whether this process runs with the superuser's rights (effective user id 0).
bool RunsAsSuperuser();

// Whether a child of this process may enter a user namespace of its own, which a browser
// engine's sandbox needs when it has no setuid helper. A short-lived child process tries.
bool CanEnterNewUserNamespace();

}  // namespace platform
