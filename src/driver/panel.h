// The banner and the four-step status panel:
//   row 1      " Kelvanir v3.0 " (black on cyan), " Brokemoor Software " (black on light grey)
//   rows 3-6   a marker (light red when current, else bright white) and the step text in yellow
#pragma once

#include "console/console.h"

namespace kelvanir {

// Clears the screen and writes row 1; the colours are then black on black.
void showBanner(Console& console);

// Redraws rows 3 to 6 in full with step 1 to 4 as the current one.
void markStep(Console& console, int step);

// Rewrites row 5's marker in bright white; the last console output of a normal run.
void finishPanel(Console& console);

}  // namespace kelvanir
