/*
 * Converts the tagged value between its integer, Boolean and string readings and compares two
 * values. AsBool and operator== both rest on AsInt, and a string is read as a number only through
 * TryStrToInt64.
 */
#include "base/uVariant.h"

#include <charconv>

bool TryStrToInt64(std::string_view Text, int64_t& Value) {
    // from_chars takes a minus sign but no plus, so one leading '+' is removed first.
    if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
    if (Text.empty()) return false;
    auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // A partial parse such as "12a" returns false even though Value then holds 12.
    return Error == std::errc() && End == Text.data() + Text.size();
}

static bool EqualsIgnoreAsciiCase(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i) {
        char a = A[i], b = B[i];
        // Adding 32 lowers ASCII letters only; every other byte compares as it is.
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return true;
}

int64_t TQXVariant::AsInt(int64_t Default) const {
    // Empty reads as 0, not as Default.
    if (IsEmpty()) return 0;
    if (IsBool()) return std::get<bool>(FValue) ? -1 : 0;
    if (IsInt()) return std::get<int64_t>(FValue);
    int64_t Value;
    return TryStrToInt64(std::get<std::string>(FValue), Value) ? Value : Default;
}

bool TQXVariant::AsBool() const {
    if (IsString()) {
        const std::string& Text = std::get<std::string>(FValue);
        // Any other string goes through AsInt, where a non-number gives 0 and so false.
        if (EqualsIgnoreAsciiCase(Text, "true")) return true;
        if (EqualsIgnoreAsciiCase(Text, "false")) return false;
    }
    return AsInt() != 0;
}

std::string TQXVariant::AsString() const {
    if (IsEmpty()) return {};
    if (IsBool()) return std::get<bool>(FValue) ? "True" : "False";
    if (IsInt()) return std::to_string(std::get<int64_t>(FValue));
    return std::get<std::string>(FValue);
}

bool operator==(const TQXVariant& A, const TQXVariant& B) {
    if (A.IsEmpty() || B.IsEmpty()) return A.IsEmpty() && B.IsEmpty();
    if (A.IsString() && B.IsString()) return std::get<std::string>(A.FValue) == std::get<std::string>(B.FValue);
    if (A.IsString() || B.IsString()) {
        const TQXVariant& Text = A.IsString() ? A : B;
        const TQXVariant& Other = A.IsString() ? B : A;
        int64_t Value;
        // "007" equals 7, and "-1" equals true since true reads as -1.
        return TryStrToInt64(std::get<std::string>(Text.FValue), Value) && Value == Other.AsInt();
    }
    return A.AsInt() == B.AsInt();
}
