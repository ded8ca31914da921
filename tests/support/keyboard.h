#pragma once

#include <Qt>

// Keys as the keyboard sends them: each event goes to the window that has the
// keyboard focus at that moment (a window that an earlier key opened included), and
// from there to its focus widget, as the platform delivers them. A press that opens a
// modal window returns only when that window has closed, as in the program. With no
// window of the program in focus, the key reaches none of them.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void ReleaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Pressed and released.
void TypeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The repeats of a held key: each a press and a release marked as auto-repeat, as
// X11 sends them.
void RepeatKey(Qt::Key key, int repeats);
