#include "csv/uCsvFormat.h"

#include <locale>

#include "base/uUtf8.h"

void CsvAppendChar(std::string& Out, char32_t C) { Utf8Append(Out, uint32_t(C)); }

namespace {

// Decodes the UTF-8 sequence at Text[i] (any byte at least gives itself) and advances i.
char32_t NextChar(std::string_view Text, size_t& i) {
    const auto* Start = reinterpret_cast<const uint8_t*>(Text.data());
    const uint8_t* P = Start + i;
    const char32_t C = Utf8NextUnchecked(P, Start + Text.size());
    i = size_t(P - Start);
    return C;
}

} // namespace

void CsvQuoteCell(std::string& Out, std::string_view Cell, char32_t Delimiter, char32_t Quote, bool AlwaysQuote) {
    if (Delimiter < 0x80 && Quote < 0x80) {
        // ASCII delimiter and quote: no byte of a multi-byte character can equal them.
        const char D = char(Delimiter), Q = char(Quote);
        bool Special = AlwaysQuote, HasQuote = false;
        for (char C : Cell) {
            if (C == Q) {
                HasQuote = Special = true;
                break;
            }
            if (C == D || C == '\r' || C == '\n') Special = true;
        }
        if (!Special) {
            Out.append(Cell);
            return;
        }
        Out += Q;
        if (!HasQuote) {
            Out.append(Cell);
        } else {
            for (char C : Cell) {
                Out += C;
                if (C == Q) Out += Q;
            }
        }
        Out += Q;
        return;
    }
    bool Special = AlwaysQuote;
    bool HasQuote = false;
    for (size_t i = 0; i < Cell.size() && !(Special && HasQuote);) {
        char32_t C = NextChar(Cell, i);
        if (C == Quote) HasQuote = Special = true;
        else if (C == Delimiter || C == '\r' || C == '\n') Special = true;
    }
    if (!Special) {
        Out.append(Cell);
        return;
    }
    std::string QuoteText;
    CsvAppendChar(QuoteText, Quote);
    Out += QuoteText;
    if (!HasQuote) {
        Out.append(Cell);
    } else {
        for (size_t i = 0; i < Cell.size();) {
            size_t Start = i;
            char32_t C = NextChar(Cell, i);
            Out.append(Cell.substr(Start, i - Start));
            if (C == Quote) Out += QuoteText;
        }
    }
    Out += QuoteText;
}

std::string_view CsvByteOrderMark(uint32_t CodePage) {
    switch (CodePage) {
    case 65001: return "\xEF\xBB\xBF";
    case 1200: return "\xFF\xFE";
    case 1201: return "\xFE\xFF";
    default: return {};
    }
}

uint32_t CsvDetectByteOrderMark(std::string_view Data, size_t& MarkSize) {
    for (uint32_t CodePage : {65001u, 1200u, 1201u}) {
        std::string_view Mark = CsvByteOrderMark(CodePage);
        if (Data.substr(0, Mark.size()) == Mark) {
            MarkSize = Mark.size();
            return CodePage;
        }
    }
    MarkSize = 0;
    return 0;
}

char32_t LocaleListSeparator() {
    try {
        // The user's locale as the environment names it (LC_ALL, LC_NUMERIC, LANG).
        std::locale User("");
        return std::use_facet<std::numpunct<char>>(User).decimal_point() == ',' ? U';' : U',';
    } catch (const std::exception&) {
        return U',';
    }
}
