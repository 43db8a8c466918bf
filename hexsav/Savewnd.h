#pragma once

#include "Mywnd.h"

// The full-screen saver: the pointer hidden, any key, click, activation change or a move
// away from where the pointer first showed up ends it.
class CSaveWnd : public CMyWnd {
public:
    explicit CSaveWnd(platform::Display& display) : CMyWnd(display) {}

    bool Create(std::string* error);
    // Whether this input ends the saver. `first` is where the pointer was when the window
    // appeared; {-1, -1} while unknown, and then the first report only records it. Any
    // other place ends the saver.
    static bool ClosesOn(const platform::Event& e, platform::Point& first)
    {
        using platform::EventType;
        switch (e.type) {
        case EventType::MouseMove:
            if (first.x == -1 && first.y == -1) {
                first = e.position;
                return false;
            }
            return e.position.x != first.x || e.position.y != first.y;
        case EventType::ButtonDown:
            // the scene covers the whole window and passes on only the left and right
            // buttons; the middle one and the wheel never get here
            return e.button == 1 || e.button == 3;
        case EventType::KeyDown:
        case EventType::Deactivate:
        case EventType::MonitorsChanged:
            return true;
        default:
            return false;
        }
    }

protected:
    void OnEvent(const platform::Event& event) override;

private:
    platform::Point m_ptFirstMouse {-1, -1};
};
