#pragma once

class QWidget;

namespace moorline {

// Moves a top-level window to the middle of the primary screen's free area (without a screen,
// it stays where it is).
void centerOnPrimaryScreen(QWidget& window);

} // namespace moorline
