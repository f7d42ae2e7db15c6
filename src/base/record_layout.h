// Packed little-endian records, each described once.
//
// Every record kind of the track model (and later the other tables that the situation
// records store) is a raw byte image of fixed size. Its layout is a table of fields
// (name, type, offset, element count) that is the only description of the record: the
// typed accessors, the loaders' range checks, the JSON dump, the size tests and the
// situation records all read the same table. A record is never a C++ struct written to
// disk.
//
// A layout is a struct with
//     static constexpr std::string_view kName;       // "Signal"
//     static constexpr std::size_t kSize;             // 48
//     enum class Field { ... };                       // one enumerator per table entry
//     static constexpr std::array<FieldSpec, N> kFields;  // in the enumerator order
// and the record is Record<Layout>:
//     Signal s;  s.Set(Signal::Field::X, 100);  s.Get(Signal::Field::X);  s.Link(1);
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvor {

enum class FieldType : std::uint8_t {
    U8,
    I8,
    U16,
    I32,
    F64,
    Char,   // one byte of text
    Str,    // short string: one length byte, then `size` character bytes
    Links,  // four uint16 object codes in slot order 1..4
    Bytes,  // `size` raw bytes owned by the subsystem that uses them
};

struct FieldSpec {
    std::string_view name;  // the name in the JSON dump
    FieldType type;
    std::uint16_t offset;
    std::uint16_t count = 1;  // elements (uint16 x 10, 5 x 171 bytes, ...)
    std::uint16_t size = 0;   // Str: characters; Bytes: bytes per element

    // Bytes of one element and of the whole field.
    constexpr std::size_t ElementWidth() const {
        switch (type) {
            case FieldType::U8:
            case FieldType::I8:
            case FieldType::Char:
                return 1;
            case FieldType::U16:
                return 2;
            case FieldType::I32:
                return 4;
            case FieldType::F64:
            case FieldType::Links:
                return 8;
            case FieldType::Str:
                return std::size_t{size} + 1;
            case FieldType::Bytes:
                return size;
        }
        return 0;
    }
    constexpr std::size_t Width() const { return ElementWidth() * count; }
    constexpr bool IsNumber() const {
        return type == FieldType::U8 || type == FieldType::I8 || type == FieldType::U16 ||
               type == FieldType::I32;
    }
};

// Shorthands for the layout tables.
constexpr FieldSpec U8(std::string_view n, std::uint16_t off, std::uint16_t count = 1) {
    return {n, FieldType::U8, off, count, 0};
}
constexpr FieldSpec I8(std::string_view n, std::uint16_t off) {
    return {n, FieldType::I8, off, 1, 0};
}
constexpr FieldSpec U16(std::string_view n, std::uint16_t off, std::uint16_t count = 1) {
    return {n, FieldType::U16, off, count, 0};
}
constexpr FieldSpec I32(std::string_view n, std::uint16_t off, std::uint16_t count = 1) {
    return {n, FieldType::I32, off, count, 0};
}
constexpr FieldSpec F64(std::string_view n, std::uint16_t off, std::uint16_t count = 1) {
    return {n, FieldType::F64, off, count, 0};
}
constexpr FieldSpec Chr(std::string_view n, std::uint16_t off) {
    return {n, FieldType::Char, off, 1, 0};
}
constexpr FieldSpec Str(std::string_view n, std::uint16_t off, std::uint16_t chars,
                        std::uint16_t count = 1) {
    return {n, FieldType::Str, off, count, chars};
}
constexpr FieldSpec LinksAt(std::uint16_t off) {
    return {"links", FieldType::Links, off, 1, 0};
}
constexpr FieldSpec Raw(std::string_view n, std::uint16_t off, std::uint16_t bytes,
                        std::uint16_t count = 1) {
    return {n, FieldType::Bytes, off, count, bytes};
}

// True when the fields follow each other without gap or overlap from offset 0 and end
// exactly at `size`. Checked at compile time for every layout.
constexpr bool IsPacked(std::span<const FieldSpec> fields, std::size_t size) {
    std::size_t next = 0;
    for (const FieldSpec& f : fields) {
        if (f.offset != next || f.count == 0 || f.ElementWidth() == 0) return false;
        next += f.Width();
    }
    return next == size;
}

// The smallest and largest value that a number field holds.
struct ValueRange {
    std::int64_t min;
    std::int64_t max;
};
constexpr ValueRange RangeOf(const FieldSpec& f) {
    switch (f.type) {
        case FieldType::U8:
        case FieldType::Char:
            return {0, 255};
        case FieldType::I8:
            return {-128, 127};
        case FieldType::U16:
        case FieldType::Links:
            return {0, 65535};
        default:
            return {-2147483648LL, 2147483647LL};
    }
}
constexpr bool Fits(const FieldSpec& f, std::int64_t value) {
    const ValueRange r = RangeOf(f);
    return value >= r.min && value <= r.max;
}

// The generic field access over a record image; the typed Record below forwards here.
// Numbers are stored truncated to their width; callers that take values from outside
// check them with Fits first. The number accessors are inline: with a field known at the
// call site (a Record accessor named with its Field) the table lookup folds away and the
// access is a load or store at a constant offset.
namespace record_detail {

[[noreturn]] void ThrowElementOutside(const FieldSpec& f, std::size_t element);
[[noreturn]] void ThrowLinkElement();
[[noreturn]] void ThrowWrongType(const FieldSpec& f, std::string_view wanted);

inline std::size_t ElementOffset(const FieldSpec& f, std::size_t element) {
    if (element >= f.count) ThrowElementOutside(f, element);
    return f.offset + element * f.ElementWidth();
}

// Little-endian loads and stores of whole values; the images are byte arrays without
// alignment.
template <typename T>
T LoadLittle(const std::uint8_t* at) {
    if constexpr (std::endian::native == std::endian::little) {
        T v;
        std::memcpy(&v, at, sizeof v);
        return v;
    } else {
        std::make_unsigned_t<T> v = 0;
        for (std::size_t i = 0; i < sizeof v; ++i)
            v |= static_cast<std::make_unsigned_t<T>>(at[i]) << (8 * i);
        return static_cast<T>(v);
    }
}
template <typename T>
void StoreLittle(std::uint8_t* at, T value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &value, sizeof value);
    } else {
        const auto v = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof v; ++i)
            at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

}  // namespace record_detail

inline std::int64_t ReadNumber(std::span<const std::uint8_t> image, const FieldSpec& f,
                               std::size_t element = 0) {
    using namespace record_detail;
    switch (f.type) {
        case FieldType::U8:
        case FieldType::Char:
            return image[ElementOffset(f, element)];
        case FieldType::I8:
            return static_cast<std::int8_t>(image[ElementOffset(f, element)]);
        case FieldType::U16:
            return LoadLittle<std::uint16_t>(image.data() + ElementOffset(f, element));
        case FieldType::I32:
            return LoadLittle<std::int32_t>(image.data() + ElementOffset(f, element));
        case FieldType::Links:
            if (element >= 4) ThrowLinkElement();
            return LoadLittle<std::uint16_t>(image.data() + f.offset + 2 * element);
        default:
            ThrowWrongType(f, "a number field");
    }
}

inline void WriteNumber(std::span<std::uint8_t> image, const FieldSpec& f, std::int64_t value,
                        std::size_t element = 0) {
    using namespace record_detail;
    switch (f.type) {
        case FieldType::U8:
        case FieldType::I8:
        case FieldType::Char:
            image[ElementOffset(f, element)] = static_cast<std::uint8_t>(value);
            return;
        case FieldType::U16:
            StoreLittle(image.data() + ElementOffset(f, element),
                        static_cast<std::uint16_t>(value));
            return;
        case FieldType::I32:
            StoreLittle(image.data() + ElementOffset(f, element),
                        static_cast<std::uint32_t>(value));
            return;
        case FieldType::Links:
            if (element >= 4) ThrowLinkElement();
            StoreLittle(image.data() + f.offset + 2 * element, static_cast<std::uint16_t>(value));
            return;
        default:
            ThrowWrongType(f, "a number field");
    }
}

inline double ReadDouble(std::span<const std::uint8_t> image, const FieldSpec& f,
                         std::size_t element) {
    using namespace record_detail;
    if (f.type != FieldType::F64) ThrowWrongType(f, "F64");
    return std::bit_cast<double>(
        LoadLittle<std::uint64_t>(image.data() + ElementOffset(f, element)));
}

inline void WriteDouble(std::span<std::uint8_t> image, const FieldSpec& f, double value,
                        std::size_t element) {
    using namespace record_detail;
    if (f.type != FieldType::F64) ThrowWrongType(f, "F64");
    StoreLittle(image.data() + ElementOffset(f, element), std::bit_cast<std::uint64_t>(value));
}
// A short string's text (its length byte is capped at its width).
std::string ReadText(std::span<const std::uint8_t> image, const FieldSpec& f,
                     std::size_t element = 0);
// Stores the text cut to the width of the field.
void WriteText(std::span<std::uint8_t> image, const FieldSpec& f, std::string_view text,
               std::size_t element = 0);
// Every field by its name: numbers, texts (UTF-8), "links" as four codes, elements of a
// repeated field as an array, raw bytes as lower-case hex up to the last non-zero byte.
void RecordToJson(std::span<const std::uint8_t> image, std::span<const FieldSpec> fields,
                  nlohmann::json& out);

template <typename L>
concept RecordLayout = requires {
    { L::kName } -> std::convertible_to<std::string_view>;
    { L::kSize } -> std::convertible_to<std::size_t>;
    L::kFields;
    typename L::Field;
};

template <RecordLayout L>
class Record {
  public:
    using Layout = L;
    using Field = typename L::Field;
    static constexpr std::size_t kSize = L::kSize;
    static constexpr std::string_view kName = L::kName;
    static_assert(IsPacked(L::kFields, L::kSize), "record fields must be packed to kSize");

    // The layout's table under its full type. Loads from this copy fold at compile time
    // where the field is known; GCC 12 does not fold loads from a table whose type was
    // deduced from its initialiser, as the layouts write theirs.
    static constexpr std::array<FieldSpec, std::size(L::kFields)> kSpecs = L::kFields;

    static constexpr const FieldSpec& Spec(Field f) { return kSpecs[static_cast<std::size_t>(f)]; }
    static constexpr std::span<const FieldSpec> Fields() { return kSpecs; }

    std::int64_t Get(Field f, std::size_t element = 0) const {
        return ReadNumber(bytes, Spec(f), element);
    }
    void Set(Field f, std::int64_t value, std::size_t element = 0) {
        WriteNumber(bytes, Spec(f), value, element);
    }
    double GetDouble(Field f, std::size_t element) const {
        return ReadDouble(bytes, Spec(f), element);
    }
    void SetDouble(Field f, double value, std::size_t element) {
        WriteDouble(bytes, Spec(f), value, element);
    }
    std::string Text(Field f, std::size_t element = 0) const {
        return ReadText(bytes, Spec(f), element);
    }
    // The text in place, without a copy: for the tests of a tick that only look at it.
    // Valid while the record lives and the text is not changed.
    std::string_view TextView(Field f) const {
        const FieldSpec& spec = Spec(f);
        if (spec.type != FieldType::Str) record_detail::ThrowWrongType(spec, "a text");
        const std::size_t length = std::min<std::size_t>(bytes[spec.offset], spec.size);
        return {reinterpret_cast<const char*>(bytes.data() + spec.offset + 1), length};
    }
    void SetText(Field f, std::string_view text, std::size_t element = 0) {
        WriteText(bytes, Spec(f), text, element);
    }
    char Char(Field f) const { return static_cast<char>(bytes[Spec(f).offset]); }
    void SetChar(Field f, char c) { bytes[Spec(f).offset] = static_cast<std::uint8_t>(c); }

    // The link slots 1..4 of a record that has links.
    std::uint16_t Link(int slot) const requires requires { Field::Links; }
    { return static_cast<std::uint16_t>(Get(Field::Links, LinkElement(slot))); }
    void SetLink(int slot, std::uint16_t code) requires requires { Field::Links; }
    { Set(Field::Links, code, LinkElement(slot)); }

    // The bytes of a field (for runtime areas of other subsystems).
    std::span<std::uint8_t> Area(Field f) {
        return std::span<std::uint8_t>(bytes).subspan(Spec(f).offset, Spec(f).Width());
    }
    std::span<const std::uint8_t> Area(Field f) const {
        return std::span<const std::uint8_t>(bytes).subspan(Spec(f).offset, Spec(f).Width());
    }

    std::span<const std::uint8_t> Image() const { return bytes; }
    std::span<std::uint8_t> Image() { return bytes; }

    void ToJson(nlohmann::json& out) const { RecordToJson(bytes, kSpecs, out); }

    bool operator==(const Record&) const = default;

    std::array<std::uint8_t, kSize> bytes{};

  private:
    static std::size_t LinkElement(int slot) {
        if (slot < 1 || slot > 4) throw std::out_of_range("link slot outside 1..4");
        return static_cast<std::size_t>(slot - 1);
    }
};

// A 1-based array of records: the index is the record's own index, checked against the
// array's range on every access.
template <typename R>
class RecordArray {
  public:
    RecordArray() = default;
    explicit RecordArray(std::size_t count) : records_(count) {}

    std::size_t Count() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }
    bool Has(std::int64_t index) const {
        return index >= 1 && static_cast<std::uint64_t>(index) <= records_.size();
    }

    R& operator[](std::int64_t index) { return records_[Checked(index)]; }
    const R& operator[](std::int64_t index) const { return records_[Checked(index)]; }
    // The record, or nullptr when the index lies outside the array.
    R* Find(std::int64_t index) { return Has(index) ? &records_[Position(index)] : nullptr; }
    const R* Find(std::int64_t index) const {
        return Has(index) ? &records_[Position(index)] : nullptr;
    }

    // For range-for over the records in index order 1..n.
    auto begin() { return records_.begin(); }
    auto end() { return records_.end(); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    // The images of all records in index order, as the situation records store them.
    void AppendImages(std::vector<std::uint8_t>& out) const {
        for (const R& r : records_)
            out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    // Overwrites every record from the front of `in` and removes what it took; false when
    // `in` is too short (nothing is changed then).
    bool TakeImages(std::span<const std::uint8_t>& in) {
        const std::size_t need = records_.size() * R::kSize;
        if (in.size() < need) return false;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const auto part = in.subspan(i * R::kSize, R::kSize);
            std::copy(part.begin(), part.end(), records_[i].bytes.begin());
        }
        in = in.subspan(need);
        return true;
    }

    bool operator==(const RecordArray&) const = default;

  private:
    static std::size_t Position(std::int64_t index) { return static_cast<std::size_t>(index - 1); }
    std::size_t Checked(std::int64_t index) const {
        if (!Has(index)) ThrowOutside(index);
        return Position(index);
    }
    // Out of line, so that the check of every access stays a compare and a branch.
    [[noreturn, gnu::cold, gnu::noinline]] void ThrowOutside(std::int64_t index) const {
        throw std::out_of_range(std::string(R::kName) + " index " + std::to_string(index) +
                                " outside 1.." + std::to_string(records_.size()));
    }
    std::vector<R> records_;
};

}  // namespace kelvor
