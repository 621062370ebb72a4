#pragma once

#include <optional>

// The state of the Num Lock and Caps Lock keys, where the windowing system reports
// it (Windows, X11); nothing elsewhere.
enum class LockKey { NumLock, CapsLock };
std::optional<bool> lockKeyState(LockKey key);
