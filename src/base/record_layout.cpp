/*
 * Reads and writes the short strings of a record image, dumps whole records to JSON, and throws
 * for the inline accessors' failed checks. ReadText and WriteText check the field's type, then let
 * ElementOffset check the element and find its bytes. RecordToJson walks a field table and picks a
 * JSON form by type. Texts keep their stored bytes in the image; only the dump converts them from
 * CP1250 to UTF-8.
 */
#include "base/record_layout.h"

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace kelvor {

namespace record_detail {

void ThrowElementOutside(const FieldSpec& f, std::size_t element) {
    throw std::out_of_range(std::string(f.name) + " element " + std::to_string(element) +
                            " outside 0.." + std::to_string(f.count - 1));
}

void ThrowLinkElement() {
    throw std::out_of_range("link element");
}

void ThrowWrongType(const FieldSpec& f, std::string_view wanted) {
    throw std::logic_error(std::string(f.name) + " is not " + std::string(wanted));
}

}  // namespace record_detail

namespace {

using record_detail::ElementOffset;

const char* kHex = "0123456789abcdef";

}  // namespace

std::string ReadText(std::span<const std::uint8_t> image, const FieldSpec& f, std::size_t element) {
    if (f.type != FieldType::Str) record_detail::ThrowWrongType(f, "a text");
    const std::size_t at = ElementOffset(f, element);
    // A stored length above the field's width is capped: 200 in a 10-character field reads 10, so
    // the copy stays inside the element.
    const std::size_t length = std::min<std::size_t>(image[at], f.size);
    // One copy of the bytes: a read of a text is among the commonest things a tick does.
    return std::string(reinterpret_cast<const char*>(image.data() + at + 1), length);
}

void WriteText(std::span<std::uint8_t> image, const FieldSpec& f, std::string_view text,
               std::size_t element) {
    if (f.type != FieldType::Str) record_detail::ThrowWrongType(f, "a text");
    const std::size_t at = ElementOffset(f, element);
    const std::size_t length = std::min<std::size_t>(text.size(), f.size);
    image[at] = static_cast<std::uint8_t>(length);
    // The rest of the field is zeroed too. Records compare byte by byte, so leftovers of a longer
    // old text would make equal texts differ.
    for (std::size_t i = 0; i < f.size; ++i) {
        image[at + 1 + i] = i < length ? static_cast<std::uint8_t>(text[i]) : 0;
    }
}

void RecordToJson(std::span<const std::uint8_t> image, std::span<const FieldSpec> fields,
                  nlohmann::json& out) {
    for (const FieldSpec& f : fields) {
        auto one = [&](std::size_t element) -> nlohmann::json {
            switch (f.type) {
                case FieldType::Str:
                    return Utf8FromCp1250(ReadText(image, f, element));
                case FieldType::Char: {
                    const auto c = static_cast<char>(image[f.offset]);
                    // A zero byte means no character and becomes an empty string instead of a text
                    // holding a NUL.
                    return c == '\0' ? std::string() : Utf8FromCp1250(std::string(1, c));
                }
                case FieldType::F64:
                    return ReadDouble(image, f, element);
                case FieldType::Links: {
                    nlohmann::json links = nlohmann::json::array();
                    for (std::size_t s = 0; s < 4; ++s)
                        links.push_back(ReadNumber(image, f, s));
                    return links;
                }
                case FieldType::Bytes: {
                    const std::size_t at = f.offset + element * f.size;
                    std::size_t used = f.size;
                    // Only trailing zeros are dropped: 01 00 A0 00 gives "0100a0", and an all-zero
                    // element gives an empty string.
                    while (used > 0 && image[at + used - 1] == 0)
                        --used;
                    std::string hex;
                    hex.reserve(used * 2);
                    for (std::size_t i = 0; i < used; ++i) {
                        hex.push_back(kHex[image[at + i] >> 4]);
                        hex.push_back(kHex[image[at + i] & 0x0F]);
                    }
                    return hex;
                }
                default:
                    return ReadNumber(image, f, element);
            }
        };
        const std::string key(f.name);
        // A links field has a count of 1 and already yields its own array of four, so it is stored
        // directly; other single fields become a plain value, not a one-element array.
        if (f.count == 1 || f.type == FieldType::Links) {
            out[key] = one(0);
        } else {
            nlohmann::json list = nlohmann::json::array();
            for (std::size_t e = 0; e < f.count; ++e)
                list.push_back(one(e));
            out[key] = std::move(list);
        }
    }
}

}  // namespace kelvor
