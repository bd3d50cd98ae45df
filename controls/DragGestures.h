#pragma once

#include "HostParameter.h"

#include <initializer_list>
#include <vector>

// The host gestures of one press, drag and release that edits several host parameters: each
// parameter is bracketed once, from the press to the release, as hosts record a touch.
class DragGestures
{
public:
    // Opens a gesture for each of these parameters (null ones are skipped), after ending any
    // still open.
    void begin (std::initializer_list<HostParameter*> parameters);

    // Assigns a plain value: inside the parameter's gesture while one is open, else as an edit of
    // its own. The host hears of it only when the value differs.
    void assign (HostParameter* parameter, float plainValue);

    // Ends every open gesture. Safe to repeat.
    void end();

    bool isOpen() const noexcept { return ! open.empty(); }

private:
    struct Open
    {
        HostParameter* parameter;
        HostEditGesture gesture;
    };

    std::vector<Open> open;
};
