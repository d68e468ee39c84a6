// Exceptions and number conversions with the class library's semantics.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

// Root of the errors the recorder raises and shows in its standard error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EAbstractError : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };
class EFCreateError : public EInOutError { using EInOutError::EInOutError; };

// Separators of the user's locale, used where texts show dates and numbers.
struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
};
TFormatSettings& FormatSettings();

// The integer conversion: leading blanks, an optional sign, then decimal digits,
// or hexadecimal introduced by "$", "x", "X", "0x" or "0X". Nothing may follow;
// a value outside 32 bits does not convert (hexadecimal may use all 32 bits).
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToIntDef(std::string_view text, int32_t fallback);

// "'0xG1' n'est pas une valeur entière correcte" style message.
std::string InvalidIntegerMessage(std::string_view text);


// Appends a full stop when the last character sorts after "." (the error box rule).
std::string WithFullStop(const std::string& message);

std::string UpperCase(std::string_view text);  // ASCII letters only
std::string LowerCase(std::string_view text);  // ANSI (Windows-1252) letters
bool SameText(std::string_view a, std::string_view b);  // ANSI, ignoring case

// Every occurrence of `from` replaced by `to`; the inserted text is not searched again.
std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace vcl
