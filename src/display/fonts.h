// The font table of a run: the faces of the installed font files, which every text on the
// surface is drawn from, and the texts themselves.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "display/fon.h"

namespace kelvor {

struct Sim;
struct Surface;

inline constexpr std::string_view kFaceSpec8 = "spec8";
inline constexpr std::string_view kFaceSpec5 = "spec5";
inline constexpr std::string_view kFaceFixedsys = "Fixedsys";

struct InstalledFontFile {
    std::filesystem::path path;
    std::vector<FontFace> faces;
};

struct FontTable {
    std::vector<InstalledFontFile> files;  // in the order of installation
};

// Reads a font file into the table (a second load of the same path replaces the first);
// false, with the table unchanged, when the file cannot be read as a bitmap font.
bool LoadFontFile(FontTable& table, const std::filesystem::path& file);
void DropFontFile(FontTable& table, const std::filesystem::path& file);

// The installed face of that name (letter case ignored; the size-8 face when a file holds
// several sizes), or null.
const FontFace* FindFace(const FontTable& table, std::string_view name);

// The face a text in `name` is drawn in: the face itself, else the first installed face,
// else a built-in stand-in whose characters are empty boxes. Never null.
const FontFace& FaceForText(const FontTable& table, std::string_view name);

// Installs a font file for the run: its faces go into the simulation's font table and the
// window system is told of it. A file that is missing or cannot be installed writes
// "Nezaveden font " + the path to the diary and gives false; a diary that is not open yet
// drops the line, so a caller at that moment of the run tells the diary itself once it is
// open.
bool InstallFont(Sim& sim, const std::filesystem::path& file);

// Removes the faces of the file from the font table and from the window system.
void RemoveFont(Sim& sim, const std::filesystem::path& file);

// The diary line for a font file that could not be installed.
std::string FontNotInstalledLine(const std::filesystem::path& file);

// Writes the text with its top left corner at (x, y) in the face, transparent: only the
// glyphs' ink is drawn. Returns the width of the text in pixels (also for a colour outside
// the palette, which draws nothing).
int TextAt(Surface& surface, const FontTable& fonts, int x, int y, int colour, bool underline,
           std::string_view face, std::string_view text);
int TextAt(Sim& sim, int x, int y, int colour, bool underline, std::string_view face,
           std::string_view text);

// "spec5" for texts longer than five characters, "spec8" otherwise.
std::string_view AutoFace(std::string_view text);
// TextAt without underline in the AutoFace of the text.
int TextAtAuto(Sim& sim, int x, int y, int colour, std::string_view text);

// The width in pixels the text takes in the face.
int TextWidth(const FontTable& fonts, std::string_view face, std::string_view text);

}  // namespace kelvor
