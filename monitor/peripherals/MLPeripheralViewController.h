#pragma once

#include "monitor/peripherals/MLPeripheralDetector.h"

namespace moorline {

// Owns the process's peripheral detector and is its delegate; it has no view in the monitor,
// so a change needs no reaction here.
class MLPeripheralViewController : public MLPeripheralDetectorDelegate {
public:
    MLPeripheralViewController(DisplayRegistry& registry, MLLogRecorder& recorder,
                               NotificationCenter& center,
                               MLPeripheralDetector::TimeStampSource timeStamp)
        : detector_(this, registry, recorder, center, std::move(timeStamp)) {}

    MLPeripheralDetector& detector() { return detector_; }
    void peripheralDidChangeDetector(MLPeripheralDetector&) override {}

private:
    MLPeripheralDetector detector_;
};

} // namespace moorline
