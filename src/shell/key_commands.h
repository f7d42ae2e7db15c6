// The keyboard commands as a table: each row a virtual key with the exact modifier state it
// answers, when it acts, and what it does. Both front ends hand their keys to KeyCommand
// through the main window's CtiKlavesnici.
#pragma once

#include <span>
#include <string_view>

namespace kelvor {

struct Sim;

// When a key's row acts.
enum class KeyGate {
    Always,
    DataCheckWaits,  // while the data check at start pauses between its lines
    Running,         // while a run goes on and the settings panel is not shown
};

struct KeyCommandRow {
    int key;        // virtual key code (shell/keys.h)
    int modifiers;  // the exact modifier state it answers: 0, kShift, kAlt or kCtrl
    std::string_view name;
    void (*run)(Sim& sim, int key);  // the key, for rows that share a command
    KeyGate gate;
    // Put in front of the diary lines of the command while it runs ("F1-"); empty for none.
    std::string_view prefix = {};
};

// The keyboard commands in their order.
std::span<const KeyCommandRow> KeyCommandRows();

bool KeyGateOpen(const Sim& sim, KeyGate gate);

// Runs the first row for the key with exactly these modifiers whose gate is open; a key
// with any other modifier state (two modifiers held, say) does nothing. KeyPrefix holds
// the row's prefix while its command runs and is empty before and after. True when a row
// ran.
bool RunKeyCommand(Sim& sim, std::span<const KeyCommandRow> rows, int virtualKey, int modifiers);

// The keyboard commands by key and exact modifier state.
void KeyCommand(Sim& sim, int virtualKey, int modifiers);

// The speed keys: speed 1..3 one up or down, round; at speed 2 the clock goes on from an
// even value, as its steps of two need.
void SpeedUp(Sim& sim, int key);
void SpeedDown(Sim& sim, int key);
// The frequency keys: extra trains 0..8, up round to 0, down not below 0; the mean
// interval between extra trains follows at once.
void FrequencyUp(Sim& sim, int key);
void FrequencyDown(Sim& sim, int key);

}  // namespace kelvor
