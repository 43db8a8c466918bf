#pragma once

#include "Mywnd.h"

// The full-screen saver: the pointer hidden, any key, click, activation change or a move
// away from where the pointer first showed up ends it.
class CSaveWnd : public CMyWnd {
public:
    explicit CSaveWnd(platform::Display& display) : CMyWnd(display) {}

    bool Create(std::string* error);
    // The rule on its own, for windows the saver only tries out (--window).
    static bool ClosesOn(const platform::Event& e, platform::Point& firstMouse);

protected:
    void OnEvent(const platform::Event& event) override;

private:
    platform::Point m_ptFirstMouse {-1, -1};
};
