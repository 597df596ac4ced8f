#pragma once

namespace moorline {

// A long-lived controller that the top object creates at start-up and owns for the life of the
// process. The top object only holds it: the controller attaches itself to the tick's
// notifications when it is created.
class MonitorComponent {
public:
    virtual ~MonitorComponent() = default;
};

} // namespace moorline
