#pragma once

#include "HostParameter.h"

#include <initializer_list>
#include <vector>

// The host gestures of one press, drag and release that edits several host parameters: each
// parameter is bracketed once, from the press (or its first edit) to the release, as hosts record
// a touch.
class DragGestures
{
public:
    // Opens a gesture for each of these parameters (null ones are skipped), after ending any
    // still open.
    void begin (std::initializer_list<HostParameter*> parameters);

    // Assigns a plain value: inside the parameter's gesture while one is open, else as an edit of
    // its own. The host hears of it only when the value differs.
    void assign (HostParameter* parameter, float plainValue);

    // Assigns a plain value inside the parameter's gesture, opening it at the parameter's first
    // edit of the drag: for drags that cannot tell at the press which parameters they will reach.
    void assignOpening (HostParameter* parameter, float plainValue);

    // Ends every open gesture. Safe to repeat.
    void end();

    bool isOpen() const noexcept { return ! open.empty(); }

private:
    struct Open
    {
        HostParameter* parameter;
        HostEditGesture gesture;
    };

    // The open gesture of this parameter; null when it has none.
    HostEditGesture* gestureOf (const HostParameter* parameter);

    std::vector<Open> open;
};
