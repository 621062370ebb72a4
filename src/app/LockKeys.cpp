/*
 * Reads whether Num Lock or Caps Lock is on. On Windows it uses the key's toggle bit; elsewhere it
 * asks the X keyboard extension of the X11 display the application runs on. Whenever that cannot
 * be asked (no X11 display, a missing library or function, an unknown indicator), the result is
 * empty instead of a guess.
 */
#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QLibrary>
#endif

#ifdef Q_OS_WIN

std::optional<bool> lockKeyState(LockKey key) {
    // The low bit of GetKeyState is the toggle state, set while the lock is on.
    return (GetKeyState(key == LockKey::NumLock ? VK_NUMLOCK : VK_CAPITAL) & 1) != 0;
}

#else

namespace {

// Xlib is reached at run time, so the program needs no X11 library to build or to
// run on other windowing systems.
using AtomT = unsigned long;
using InternAtomFn = AtomT (*)(void*, const char*, int);
using GetNamedIndicatorFn = int (*)(void*, AtomT, int*, int*, void*, int*);

struct Xkb {
    InternAtomFn internAtom = nullptr;
    GetNamedIndicatorFn getNamedIndicator = nullptr;
    bool loaded = false;
};

// Loaded once, on first use. If the library or either function is missing, loaded stays false for
// the rest of the run.
const Xkb& xkb() {
    static const Xkb x = [] {
        Xkb r;
        QLibrary lib(QStringLiteral("X11"), 6);
        if (!lib.load()) return r;
        r.internAtom = reinterpret_cast<InternAtomFn>(lib.resolve("XInternAtom"));
        r.getNamedIndicator = reinterpret_cast<GetNamedIndicatorFn>(lib.resolve("XkbGetNamedIndicator"));
        r.loaded = r.internAtom && r.getNamedIndicator;
        return r;
    }();
    return x;
}

// Null when Qt runs on another platform plugin, such as Wayland, or was built without xcb.
void* x11Display() {
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->display();
#endif
    return nullptr;
}

} // namespace

std::optional<bool> lockKeyState(LockKey key) {
    void* display = x11Display();
    if (!display || !xkb().loaded) return std::nullopt;
    const char* name = key == LockKey::NumLock ? "Num Lock" : "Caps Lock";
    // With only-if-exists set, a name the server does not know gives atom 0 instead of creating
    // it.
    const AtomT atom = xkb().internAtom(display, name, 1 /* only if it exists */);
    if (!atom) return std::nullopt;
    int on = 0;
    // A false return means the indicator could not be read.
    if (!xkb().getNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return std::nullopt;
    return on != 0;
}

#endif
