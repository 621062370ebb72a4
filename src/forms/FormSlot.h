#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

// A window class and its unit's form variable.
struct FormSlot {
    std::function<QWidget*()> current;              // the variable's window, or nullptr
    std::function<QWidget*(QWidget* owner)> create; // creates the window and stores it
    explicit operator bool() const { return bool(create); }
};

// The slot of a form variable `T* variable` whose class has a constructor taking
// the owner (nullptr for none). A window that is destroyed while still stored also
// empties the variable, so it never points at a freed window.
template <class T> FormSlot form(T*& variable) {
    T** slot = &variable;
    return {[slot]() -> QWidget* { return *slot; },
            [slot](QWidget* owner) -> QWidget* {
                T* w = new T(owner);
                *slot = w;
                QObject::connect(w, &QObject::destroyed, [slot, w] {
                    if (*slot == w) *slot = nullptr;
                });
                return w;
            }};
}
