// Run variables described once.
//
// The run variables of each part of the simulation are plain members of its state struct.
// Beside the struct stands a table of them: one entry per member, giving the name the dump
// shows, what becomes of the value when a new run starts, and how the value is laid out in
// the fixed-order image that the situation records are made of. The reset at the start of
// a run, the JSON dump and the image all walk these tables, so a member that is added to a
// struct and to its table is reset, dumped and saved without another line of code.
//
// A start value is what the member holds in a freshly made struct: a new Sim holds the
// start value of every run variable, and a table entry says only whether the value goes
// back to it when a run starts or survives from the previous run.
//
// The image of an entry, little-endian, by the member's type:
//   integers       their own width; bool and char one byte
//   texts          a length byte, then `maxLength` characters padded with code 0; a longer
//                  text is cut to `maxLength`, as in the records
//   std::array     its elements one after another
//   nested struct  the image of the nested struct's own table
//
// Every entry is also part of the situation records unless it is marked NotInRecord.
//
// This header is what the structs' headers and the walkers need; the entries themselves
// are made with base/state_table_entries.h in the .cpp beside each struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

struct Sim;

// What becomes of a run variable when a new run starts.
enum class AtRunStart : std::uint8_t {
    Reset,     // back to its start value
    Survives,  // keeps its value; the entry says who sets it, if anyone
};
inline constexpr AtRunStart kSurvives = AtRunStart::Survives;

// How one element of an entry is stored in the image.
enum class ImageKind : std::uint8_t {
    Unsigned,  // a little-endian unsigned number of `width` bytes
    Signed,    // the same, two's complement
    Bool,      // one byte, 0 or 1
    Char,      // one byte of text
    Text,      // a length byte and `maxLength` characters
    Group,     // a nested struct, laid out by its own table
};

template <class S>
struct StateVar;

// The table of one struct's run variables, in the fixed order of its image.
template <class S>
using StateTable = std::span<const StateVar<S>>;

template <class S>
struct StateVar {
    std::string_view name;  // the name in the dump
    AtRunStart atRunStart = AtRunStart::Reset;
    ImageKind kind = ImageKind::Unsigned;
    std::uint16_t width = 0;       // bytes of one element; 0 for a group (see imageWidth)
    std::uint16_t count = 1;       // elements: 1, or the length of an array
    std::uint16_t maxLength = 0;   // the longest text (kind Text)
    const void* nested = nullptr;  // the StateTable of the nested struct (kind Group)

    // Made for each member by base/state_table_entries.h.
    void (*reset)(const StateVar& v, S& object, const S& fresh) = nullptr;
    void (*toJson)(const StateVar& v, const S& object, nlohmann::json& parent) = nullptr;
    void (*write)(const StateVar& v, const S& object, std::vector<std::uint8_t>& image) = nullptr;
    void (*read)(const StateVar& v, S& object, std::span<const std::uint8_t> image,
                 std::size_t& at) = nullptr;
    std::size_t (*imageWidth)(const StateVar& v) = nullptr;  // bytes of the whole entry
    // Whether a situation record keeps the value (see NotInRecord).
    bool inRecord = true;
};

// An entry that a situation record does not keep: a value of the program or of the desk
// rather than of the simulated situation (the start checks, the pointer, the run flags),
// which a restored run sets for itself. Every other entry is saved and restored.
template <class S>
constexpr StateVar<S> NotInRecord(StateVar<S> v) {
    v.inRecord = false;
    return v;
}

// Every entry that does not survive goes back to its value in `fresh`; nested structs
// follow their own tables.
template <class S>
void ResetGroup(StateTable<S> table, S& object, const S& fresh) {
    for (const StateVar<S>& v : table) {
        if (v.atRunStart == AtRunStart::Reset) v.reset(v, object, fresh);
    }
}
template <class S>
void ResetGroup(StateTable<S> table, S& object) {
    const S fresh{};
    ResetGroup(table, object, fresh);
}

// Every entry by its name into the JSON object `out`.
template <class S>
void GroupToJson(StateTable<S> table, const S& object, nlohmann::json& out) {
    for (const StateVar<S>& v : table)
        v.toJson(v, object, out);
}

// Bytes of the image of one struct.
template <class S>
std::size_t ImageWidth(StateTable<S> table) {
    std::size_t width = 0;
    for (const StateVar<S>& v : table)
        width += v.imageWidth(v);
    return width;
}

// Appends the image of `object`, entry by entry in table order.
template <class S>
void AppendImage(StateTable<S> table, const S& object, std::vector<std::uint8_t>& out) {
    for (const StateVar<S>& v : table)
        v.write(v, object, out);
}

// Reads `object` from the front of `in` and removes what it took; false when `in` is too
// short (nothing is changed then).
template <class S>
bool TakeImage(StateTable<S> table, S& object, std::span<const std::uint8_t>& in) {
    const std::size_t need = ImageWidth(table);
    if (in.size() < need) return false;
    std::size_t at = 0;
    for (const StateVar<S>& v : table)
        v.read(v, object, in, at);
    in = in.subspan(need);
    return true;
}

// One top-level entry of the run-variable groups of a Sim (shell/run_variables.h lists
// them all), reachable without the type of its group: where the dump shows it, what a new
// run does with it, whether a situation record keeps it, and its image.
struct RunVariableEntry {
    std::string_view section;
    std::string_view name;
    AtRunStart atRunStart = AtRunStart::Reset;
    bool inRecord = true;
    std::size_t width = 0;  // bytes of its image
    std::function<void(const Sim&, std::vector<std::uint8_t>&)> write;
    // Reads the image at `at` of `in` (which holds at least `width` bytes there) and moves
    // `at` past it.
    std::function<void(Sim&, std::span<const std::uint8_t>, std::size_t&)> read;
};

}  // namespace kelvor
