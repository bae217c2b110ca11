// Drawing the banner and the status panel; every redraw is presented in one piece.
#include "driver/panel.h"

#include <array>
#include <string_view>

namespace kelvanir {
namespace {

constexpr std::array<std::string_view, 4> kStepTexts = {
    " Reading MCONF.DAT",
    " Reading USERS.SUP",
    " Writing to .DAT file",
    " Creating display screens",
};

constexpr char kMarkerByte = static_cast<char>(kPanelMarker);
// The length is given because the lone byte has no terminating null to measure by.
constexpr std::string_view kMarkerText(&kMarkerByte, 1);

}  // namespace

void showBanner(Console& console) {
  if (!console.showsDrawing()) return;
  console.clearScreen();
  console.moveCursor(1, 1);
  console.setColours(kBlack, kLightCyan);
  console.writeText(" Kelvanir v3.0 ");
  console.setColours(kBlack, kBrightWhite);
  console.writeText(" Brokemoor Software ");
  console.endLine();
  console.setColours(kBlack, kBlack);
  console.present();
}

void markStep(Console& console, int step) {
  if (!console.showsDrawing()) return;
  for (int s = 1; s <= 4; ++s) {
    console.moveCursor(s + 2, 1);
    console.setForeground(s == step ? kLightRed : kBrightWhite);
    console.writeText(kMarkerText);
    console.setForeground(kYellow);
    console.writeText(kStepTexts[static_cast<std::size_t>(s - 1)]);
    console.endLine();
  }
  console.present();
}

void finishPanel(Console& console) {
  if (!console.showsDrawing()) return;
  console.moveCursor(5, 1);
  console.setForeground(kBrightWhite);
  console.writeText(kMarkerText);
  console.endLine();
  console.present();
}

}  // namespace kelvanir
