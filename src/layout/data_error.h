// Internal to the readers of the layout data: where a reader is, and how it stops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "layout/topology_reader.h"
#include "layout/track_model.h"

namespace kelvor {

// Thrown inside a reader and caught at its boundary; never leaves the layout readers.
struct DataErrorThrown {
    DataError error;
};

// The file, line and record that a reader is working on.
struct ErrorContext {
    std::string file;
    std::uint32_t line = 0;
    char kind = 0;
    std::int64_t index = 0;

    void At(std::uint32_t lineNumber, char kindChar = 0, std::int64_t recordIndex = 0) {
        line = lineNumber;
        kind = kindChar;
        index = recordIndex;
    }
    [[noreturn]] void Fail(std::string_view reason) const {
        throw DataErrorThrown{DataError{file, line, kind, index, std::string(reason)}};
    }

    // The record `index` of a kind whose indices run 1..max, after checking that it lies
    // in that range and that the file has that many records of the kind.
    template <typename R>
    R& Record(RecordArray<R>& array, std::int64_t recordIndex, int max) const {
        if (recordIndex < 1 || recordIndex > max) {
            Fail(std::string("index "_w) + std::to_string(recordIndex) +
                 std::string(" mimo rozsah 1.."_w) + std::to_string(max));
        }
        if (!array.Has(recordIndex)) {
            Fail(std::string("index "_w) + std::to_string(recordIndex) +
                 std::string(" je větší než počet záznamů tohoto druhu ("_w) +
                 std::to_string(array.Count()) + ")");
        }
        return array[recordIndex];
    }
};

// One line in the middle of being parsed: its fields and where it is, for messages.
class LineParser {
  public:
    LineParser(std::string_view rest, const ErrorContext& where,
               std::vector<DataError>* notes = nullptr)
        : rest_(rest), where_(where), notes_(notes) {}

    std::string_view Field() {
        ++fieldNumber_;
        return NextField(rest_);
    }
    std::optional<char> FieldChar() {
        ++fieldNumber_;
        return NextFieldChar(rest_);
    }
    char RequiredChar() {
        const auto c = FieldChar();
        if (!c)
            Fail(std::string("pole F"_w) + std::to_string(fieldNumber_) +
                 std::string(" je prázdné"_w));
        return *c;
    }
    std::int64_t Number() {
        const std::string_view field = Field();
        if (notes_ != nullptr && !IsNumberText(field)) {
            notes_->push_back(DataError{where_.file, where_.line, where_.kind, where_.index,
                                        std::string("pole F"_w) + std::to_string(fieldNumber_) +
                                            " (" + std::string(field) +
                                            std::string(") není číslo, čte se jako 0"_w)});
        }
        return TextToNumber(field);
    }
    std::string_view Rest() const { return rest_; }
    bool AtEnd() const { return rest_.empty(); }
    int FieldNumber() const { return fieldNumber_; }

    // The next field as a number into a number field of a record.
    template <typename R>
    void Put(R& record, typename R::Field f, std::size_t element = 0) {
        PutValue(record, f, Number(), element);
    }
    template <typename R>
    void PutValue(R& record, typename R::Field f, std::int64_t value, std::size_t element = 0) {
        CheckFits(R::Spec(f), value);
        record.Set(f, value, element);
    }
    void CheckFits(const FieldSpec& spec, std::int64_t value) const {
        if (!Fits(spec, value)) {
            const ValueRange r = RangeOf(spec);
            Fail(std::string("číslo "_w) + std::to_string(value) + " v poli F" +
                 std::to_string(fieldNumber_) + std::string(" se nevejde do pole "_w) +
                 std::string(spec.name) + " (" + std::to_string(r.min) + ".." +
                 std::to_string(r.max) + ")");
        }
    }
    template <typename R>
    void PutText(R& record, typename R::Field f) {
        record.SetText(f, Field());
    }

    [[noreturn]] void Fail(std::string_view reason) const { where_.Fail(reason); }

  private:
    std::string_view rest_;
    const ErrorContext& where_;
    std::vector<DataError>* notes_;
    int fieldNumber_ = 1;  // F1 has been taken by the caller
};

// A data error about a record of a loaded model, with the line that filled the record.
inline DataError RecordError(const TrackModel& model, char kind, std::int64_t index,
                             std::string reason) {
    return DataError{model.fileName, model.SourceLine(kind, index), kind, index, std::move(reason)};
}

// The load values of a LineSignal entry.
void InitLineSignal(LineSignal& s);

}  // namespace kelvor
