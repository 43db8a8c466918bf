#pragma once

// One full-screen saver per X display, as the host's "is a saver window up?" test: the
// running one owns an X selection named after the saver window class; a preview only
// looks at it. The hold lasts as long as this object (its own X connection).
class SaverInstance {
public:
    SaverInstance() = default;
    ~SaverInstance();
    SaverInstance(const SaverInstance&) = delete;
    SaverInstance& operator=(const SaverInstance&) = delete;

    // True when no full-screen saver holds the display; with claim, this one then does.
    bool Acquire(bool claim);

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
};

// The host's display settings dialog ("Display Properties") when it has the focus, else 0:
// the options dialog then stays above it.
unsigned long DisplayPropertiesParent();
