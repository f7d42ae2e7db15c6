// The entries of the run-variable tables (base/state_table.h), made from member pointers:
//
//     Var<&RunState::SimClock>("SimClock")                  a number, bool, char or enum, or an
//                                                           std::array of them
//     Text<&RunState::TimeText>("TimeText", 8)              a text of at most 8 characters,
//                                                           or an std::array of texts
//     Group<&InterlockingState::selection>("selection", kRouteSelectionTable)
//                                                           a nested struct, or an
//                                                           std::array of them
//
// each with an optional last argument kSurvives for a value that a new run keeps. Include
// this only in the .cpp that defines a table: it brings the JSON library with it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/state_table.h"
#include "base/text.h"

namespace kelvor {

namespace state_detail {

// The struct and the type of a member pointer.
template <auto M>
struct MemberOf;
// Takes a member pointer apart into its struct and its member type. The general template has no
// body, so an argument that is not a pointer to a member does not compile.
template <class S, class T, T S::*M>
struct MemberOf<M> {
    using Owner = S;
    using Type = T;
};
template <auto M>
using Owner = typename MemberOf<M>::Owner;
template <auto M>
using MemberType = typename MemberOf<M>::Type;

// A member is one element or an std::array of them.
template <class T>
struct Elements {
    using Element = T;
    static constexpr std::size_t kCount = 1;
    // A lone member is seen as a span of length one, so the loops below treat it like an array.
    // The span points into the object itself: writing through it changes the member, and it must
    // not outlive the object.
    static std::span<T, 1> Of(T& v) { return std::span<T, 1>(&v, 1); }
    static std::span<const T, 1> Of(const T& v) { return std::span<const T, 1>(&v, 1); }
};
// Only the outer array is unwrapped. The element of an array of arrays is itself an array, which
// Var and Text refuse.
template <class T, std::size_t N>
struct Elements<std::array<T, N>> {
    using Element = T;
    static constexpr std::size_t kCount = N;
    static std::span<T, N> Of(std::array<T, N>& v) { return v; }
    static std::span<const T, N> Of(const std::array<T, N>& v) { return v; }
};
template <auto M>
using ElementOf = typename Elements<MemberType<M>>::Element;
template <auto M>
constexpr std::uint16_t kCountOf = static_cast<std::uint16_t>(Elements<MemberType<M>>::kCount);

template <auto M>
auto ElementsIn(Owner<M>& object) {
    return Elements<MemberType<M>>::Of(object.*M);
}
template <auto M>
auto ElementsIn(const Owner<M>& object) {
    return Elements<MemberType<M>>::Of(object.*M);
}

// An enumeration is stored as its underlying number.
template <class T>
struct Number {
    using Type = T;
};
// The constraint keeps std::underlying_type_t away from types that are not enumerations, for which
// it is not defined.
template <class T>
requires std::is_enum_v<T>
struct Number<T> {
    using Type = std::underlying_type_t<T>;
};
template <class T>
using NumberOf = typename Number<T>::Type;

template <class T>
constexpr ImageKind KindOf() {
    // The order of the tests matters: bool would otherwise fall through to Unsigned, and char
    // would become Signed or Unsigned depending on the platform.
    if constexpr (std::is_enum_v<T>) {
        return KindOf<NumberOf<T>>();
    } else if constexpr (std::is_same_v<T, bool>) {
        return ImageKind::Bool;
    } else if constexpr (std::is_same_v<T, char>) {
        return ImageKind::Char;
    } else if constexpr (std::is_signed_v<T>) {
        return ImageKind::Signed;
    } else {
        return ImageKind::Unsigned;
    }
}

// One number, bool or char.
template <class T>
nlohmann::json ScalarJson(T value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<NumberOf<T>>(value);
    } else if constexpr (std::is_same_v<T, char>) {
        // A char goes into the dump as text, not as its code. Code 0 gives an empty string, and
        // other codes are converted because JSON strings must be UTF-8.
        return value == '\0' ? std::string() : Utf8FromCp1250(std::string(1, value));
    } else {
        return value;
    }
}
template <class T>
void WriteScalar(T value, std::vector<std::uint8_t>& out) {
    // bool needs its own branch because std::make_unsigned_t does not accept it.
    if constexpr (std::is_same_v<T, bool>) {
        out.push_back(value ? 1 : 0);
    } else {
        using N = std::make_unsigned_t<NumberOf<T>>;
        const auto bits = static_cast<std::uint64_t>(static_cast<N>(value));
        // Shifting puts the low byte first whatever the byte order of the machine. A 32-bit 650
        // (hex 28A) is written as 8A 02 00 00, and a 16-bit -2 becomes 65534 and is written as FE
        // FF.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}
template <class T>
T ReadScalar(std::span<const std::uint8_t> in, std::size_t& at) {
    // There is no length check here: the caller must make sure that sizeof(T) bytes remain at
    // `at`. TakeImage does so for a whole table before it calls the first read.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= std::uint64_t{in[at + i]} << (8 * i);
    at += sizeof(T);
    if constexpr (std::is_same_v<T, bool>) {
        return bits != 0;
    } else {
        // The cast to the unsigned type of the same width comes first, so that the sign bit lands
        // in the right place: FE FF read as a 16-bit signed number gives 65534 and then -2.
        return static_cast<T>(static_cast<std::make_unsigned_t<NumberOf<T>>>(bits));
    }
}

// One text: a length byte, then maxLength characters.
inline void WriteText(std::string_view text, std::size_t maxLength,
                      std::vector<std::uint8_t>& out) {
    // The length written is that of the cut text, so ReadText never counts characters that were
    // not stored. It fits its byte because Text refuses a maxLength above 255.
    const std::size_t length = std::min(text.size(), maxLength);
    out.push_back(static_cast<std::uint8_t>(length));
    // The padding gives the entry the same width whatever the text holds, which FixedWidth relies
    // on. "F1-" with a maxLength of 60 becomes the byte 3, three characters and 57 zeros, 61 bytes
    // in all.
    for (std::size_t i = 0; i < maxLength; ++i)
        out.push_back(i < length ? static_cast<std::uint8_t>(text[i]) : 0);
}
inline std::string ReadText(std::span<const std::uint8_t> in, std::size_t maxLength,
                            std::size_t& at) {
    // A stored length above maxLength is cut down, so the loop stays within this entry's bytes.
    const std::size_t length = std::min<std::size_t>(in[at], maxLength);
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(in[at + 1 + i]);
    // Steps over the padding as well, not just over the characters read; otherwise the next entry
    // would start in the middle of this one.
    at += 1 + maxLength;
    return text;
}

// The value of a member in the dump: its element's form, an array for an std::array.
template <auto M, class One>
void PutJson(const StateVar<Owner<M>>& v, const Owner<M>& object, nlohmann::json& parent, One one) {
    const auto elements = ElementsIn<M>(object);
    nlohmann::json value;
    // The test is on the number of elements, not on the type, so an std::array of length one is
    // also shown as a plain value.
    if constexpr (Elements<MemberType<M>>::kCount == 1) {
        value = one(elements[0]);
    } else {
        value = nlohmann::json::array();
        for (const auto& e : elements)
            value.push_back(one(e));
    }
    // A name used twice in one table would leave only the later value in the dump.
    parent[std::string(v.name)] = std::move(value);
}

template <auto M>
void CopyFresh(const StateVar<Owner<M>>&, Owner<M>& object, const Owner<M>& fresh) {
    // Copies the whole member at once, arrays included, since a number or text has no table of its
    // own that could exempt a part of it.
    object.*M = fresh.*M;
}
template <auto M>
std::size_t FixedWidth(const StateVar<Owner<M>>& v) {
    // The width of one element times their number: a text of at most 8 characters has width 9, so
    // an array of three such texts takes 27 bytes.
    return std::size_t{v.width} * v.count;
}

// Numbers, bools and chars.
template <auto M>
void ScalarToJson(const StateVar<Owner<M>>& v, const Owner<M>& object, nlohmann::json& parent) {
    PutJson<M>(v, object, parent, [](auto e) { return ScalarJson(e); });
}
template <auto M>
void WriteScalars(const StateVar<Owner<M>>&, const Owner<M>& object,
                  std::vector<std::uint8_t>& out) {
    for (const auto e : ElementsIn<M>(object))
        WriteScalar(e, out);
}
template <auto M>
void ReadScalars(const StateVar<Owner<M>>&, Owner<M>& object, std::span<const std::uint8_t> in,
                 std::size_t& at) {
    // The loop variable refers to the member itself, and each call moves `at` to the next element,
    // so the elements must be read in the order WriteScalars wrote them.
    for (auto& e : ElementsIn<M>(object))
        e = ReadScalar<ElementOf<M>>(in, at);
}

// Texts.
template <auto M>
void TextToJson(const StateVar<Owner<M>>& v, const Owner<M>& object, nlohmann::json& parent) {
    // The members hold Windows-1250, while the JSON library expects UTF-8 strings.
    PutJson<M>(v, object, parent, [](const std::string& e) { return Utf8FromCp1250(e); });
}
template <auto M>
void WriteTexts(const StateVar<Owner<M>>& v, const Owner<M>& object,
                std::vector<std::uint8_t>& out) {
    for (const std::string& e : ElementsIn<M>(object))
        WriteText(e, v.maxLength, out);
}
template <auto M>
void ReadTexts(const StateVar<Owner<M>>& v, Owner<M>& object, std::span<const std::uint8_t> in,
               std::size_t& at) {
    for (std::string& e : ElementsIn<M>(object))
        e = ReadText(in, v.maxLength, at);
}

// Nested structs, each by its own table.
template <auto M>
StateTable<ElementOf<M>> NestedTable(const StateVar<Owner<M>>& v) {
    // StateVar keeps the table as an untyped pointer because it knows only the outer struct. The
    // cast matches because Group accepts only a table of this member's element type.
    return *static_cast<const StateTable<ElementOf<M>>*>(v.nested);
}
template <auto M>
void ResetNested(const StateVar<Owner<M>>& v, Owner<M>& object, const Owner<M>& fresh) {
    const auto elements = ElementsIn<M>(object);
    const auto freshElements = ElementsIn<M>(fresh);
    // Each element goes through its own table instead of being copied whole, so a nested entry
    // marked kSurvives keeps its value. If the group's own entry survives, ResetGroup does not
    // come here and nothing inside is reset.
    for (std::size_t i = 0; i < elements.size(); ++i)
        ResetGroup(NestedTable<M>(v), elements[i], freshElements[i]);
}
template <auto M>
void NestedToJson(const StateVar<Owner<M>>& v, const Owner<M>& object, nlohmann::json& parent) {
    const auto table = NestedTable<M>(v);
    PutJson<M>(v, object, parent, [table](const ElementOf<M>& e) {
        nlohmann::json one = nlohmann::json::object();
        GroupToJson(table, e, one);
        return one;
    });
}
template <auto M>
void WriteNested(const StateVar<Owner<M>>& v, const Owner<M>& object,
                 std::vector<std::uint8_t>& out) {
    for (const auto& e : ElementsIn<M>(object))
        AppendImage(NestedTable<M>(v), e, out);
}
template <auto M>
void ReadNested(const StateVar<Owner<M>>& v, Owner<M>& object, std::span<const std::uint8_t> in,
                std::size_t& at) {
    for (auto& e : ElementsIn<M>(object)) {
        // TakeImage reads from the front of a span and shortens it, while `at` counts from the
        // start of the whole image. The difference in size turns one into the other: a nested
        // image of 16 bytes moves `at` on by 16.
        std::span<const std::uint8_t> rest = in.subspan(at);
        const std::size_t before = rest.size();
        TakeImage(NestedTable<M>(v), e, rest);
        at += before - rest.size();
    }
}
template <auto M>
std::size_t NestedWidth(const StateVar<Owner<M>>& v) {
    // Worked out from the nested table on each call, since the entry's own width is 0. An entry
    // added to the nested table therefore widens the outer image too.
    return ImageWidth(NestedTable<M>(v)) * v.count;
}

}  // namespace state_detail

// A number, bool or char, or an std::array of them.
template <auto M>
constexpr StateVar<state_detail::Owner<M>> Var(std::string_view name,
                                               AtRunStart atRunStart = AtRunStart::Reset) {
    using namespace state_detail;
    using E = ElementOf<M>;
    // The image has no form for floating-point numbers, so such a member is refused when compiled.
    static_assert(std::is_integral_v<E> || std::is_enum_v<E>,
                  "Var takes numbers, bools, chars and enumerations");
    // The values follow the order of StateVar's members, so a member inserted there must be
    // inserted in Var, Text and Group too. inRecord is left out and stays true until NotInRecord
    // clears it.
    return {name,
            atRunStart,
            KindOf<E>(),
            static_cast<std::uint16_t>(sizeof(E)),
            kCountOf<M>,
            0,
            nullptr,
            &CopyFresh<M>,
            &ScalarToJson<M>,
            &WriteScalars<M>,
            &ReadScalars<M>,
            &FixedWidth<M>};
}

// A text of at most maxLength characters (Windows-1250), or an std::array of them.
template <auto M>
constexpr StateVar<state_detail::Owner<M>> Text(std::string_view name, std::size_t maxLength,
                                                AtRunStart atRunStart = AtRunStart::Reset) {
    using namespace state_detail;
    static_assert(std::is_same_v<ElementOf<M>, std::string>, "Text takes std::string members");
    // In a constexpr table, reaching this throw is a compile error, so a limit that is too long
    // never gets as far as a running program.
    if (maxLength > 255) throw "a text's length byte holds at most 255";
    return {name,
            atRunStart,
            ImageKind::Text,
            static_cast<std::uint16_t>(maxLength + 1),
            kCountOf<M>,
            static_cast<std::uint16_t>(maxLength),
            nullptr,
            &CopyFresh<M>,
            &TextToJson<M>,
            &WriteTexts<M>,
            &ReadTexts<M>,
            &FixedWidth<M>};
}

// A nested struct with its own table, or an std::array of them.
template <auto M>
constexpr StateVar<state_detail::Owner<M>> Group(
    std::string_view name, const StateTable<state_detail::ElementOf<M>>& table,
    AtRunStart atRunStart = AtRunStart::Reset) {
    using namespace state_detail;
    // Only the address of the table is kept, so a constexpr entry can name a table that is so far
    // just declared extern. The table must live as long as the entry, since its contents are
    // looked up at each use.
    return {name,
            atRunStart,
            ImageKind::Group,
            0,
            kCountOf<M>,
            0,
            &table,
            &ResetNested<M>,
            &NestedToJson<M>,
            &WriteNested<M>,
            &ReadNested<M>,
            &NestedWidth<M>};
}

}  // namespace kelvor
