#pragma once
// One small tagged value for options and filter values: empty, Boolean, integer or string.
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

class TQXVariant {
public:
    TQXVariant() = default;
    TQXVariant(bool Value) : FValue(Value) {}
    TQXVariant(int Value) : FValue(int64_t(Value)) {}
    TQXVariant(int64_t Value) : FValue(Value) {}
    TQXVariant(uint32_t Value) : FValue(int64_t(Value)) {}
    TQXVariant(std::string Value) : FValue(std::move(Value)) {}
    TQXVariant(const char* Value) : FValue(std::string(Value)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }
    bool IsBool() const { return std::holds_alternative<bool>(FValue); }
    bool IsInt() const { return std::holds_alternative<int64_t>(FValue); }
    bool IsString() const { return std::holds_alternative<std::string>(FValue); }

    // Numeric reading: empty is 0, true is -1; a string that is not a decimal integer gives Default.
    int64_t AsInt(int64_t Default = 0) const;
    // Boolean reading: any non-zero number is true, empty is false; strings "True"/"False" (any case) too.
    bool AsBool() const;
    // Text form: "" for empty, "True"/"False" for Booleans, decimal for integers.
    std::string AsString() const;

    // Equality as the option model needs it: true equals -1, an integer equals the same number,
    // a decimal string equals its number; empty equals only empty.
    friend bool operator==(const TQXVariant& A, const TQXVariant& B);

private:
    std::variant<std::monostate, bool, int64_t, std::string> FValue;
};

// Parses a whole decimal integer (optional sign, no blanks); false when Text is not one.
bool TryStrToInt64(std::string_view Text, int64_t& Value);

// Readable output in test failures and diagnostics.
inline std::ostream& operator<<(std::ostream& Out, const TQXVariant& Value) {
    return Out << (Value.IsEmpty() ? std::string("<empty>") : Value.AsString());
}
