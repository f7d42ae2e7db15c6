// The two map tabs of the info panel: the picture of the area (tab 4) and the table of its
// stations with their kilometre positions (tab 5).
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// The room of the panel above its tab bar, from (InfoPanelLeft + 1, 1).
inline constexpr int kMapRoomWidth = 398;
inline constexpr int kMapRoomHeight = 64;
// The map table's lines that the room holds.
inline constexpr int kMapTableLines = 6;

// "mapa_" + the first two characters of the area name + ".bmp".
std::string MapPictureFileName(std::string_view area);

// Tab 4 (1: the picture) or tab 5 (2: the table), drawn into the info panel.
void DrawMapTab(Sim& sim, int which);

}  // namespace kelvor
