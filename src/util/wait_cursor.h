#pragma once

// The hourglass pointer for as long as it lives, where there is a screen to show it on
// (a program without a GUI application, such as a command, shows nothing).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};
