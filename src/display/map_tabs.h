// The two map tabs of the info panel: the picture of the area and the table of its
// stations with their kilometre positions.
#pragma once

#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

// The info panel's tabs that show the map picture and the map table.
inline constexpr int kMapPictureTab = 4;
inline constexpr int kMapTableTab = 5;

// The room of the panel above its tab bar, from (InfoPanelLeft + 1, 1).
inline constexpr int kMapRoomWidth = 398;
inline constexpr int kMapRoomHeight = 64;
// The map table's lines that the room holds.
inline constexpr int kMapTableLines = 6;

// "mapa_" + the first two characters of the area name + ".bmp".
std::string MapPictureFileName(std::string_view area);

// Tab 1 (the picture) or 2 (the table) of the maps, drawn into the info panel.
void DrawMapTab(Sim& sim, int tab);

}  // namespace kelvor
