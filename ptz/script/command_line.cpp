/*
 * Builds the bytes of one command from a script line of the form number:key:length:items.
 * BuildCommandLine checks the leading fields, then ItemReader works through the comma-separated
 * items until the length is reached. Within an item the operators apply strictly from left to
 * right to one running value, whose low byte is stored. Later items can read bytes stored earlier,
 * as a checksum does, so the order of items matters. The result holds the count in its first
 * element and the bytes after it.
 */
#include "ptz/script/command_line.h"

#include <climits>

namespace ptz::script {

namespace {

// Any other character counts as 0, so a bad digit alters the value but does not fail the line.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

int DecimalDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The items of one line, read into a command.
class ItemReader {
public:
    ItemReader(std::string_view items, const VariableLookup& variables, Command& out)
        : text_(items), variables_(variables), out_(out) {}

    // Fills bytes until count reaches length; false when the line cannot be built.
    bool Fill(int length) {
        // At the end of the text each further item stores 0, so length 4 with "1,2" gives 1, 2, 0,
        // 0. Items beyond the length are not read.
        while (count_ < length)
            if (!ReadItem()) return false;
        // The real count, which exceeds length when a quoted text runs past it: length 2 with
        // "ABC" in quotes gives 3.
        out_[0] = static_cast<uint8_t>(count_);
        return true;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }

    // The next n characters (fewer at the end of the line), consumed.
    std::string_view Take(size_t n) {
        const std::string_view taken = text_.substr(pos_, n);
        pos_ += taken.size();
        return taken;
    }

    bool Store(int32_t value) {
        if (count_ >= kMaxCommandBytes) return false;
        // Only the low byte is kept: -1 is stored as 0xFF and 256 as 0.
        out_[1 + count_++] = static_cast<uint8_t>(value & 0xFF);
        return true;
    }

    // Index 0 is the first byte after the count; a byte not stored yet reads as 0.
    uint8_t Byte(int index) const { return index < count_ ? out_[1 + index] : 0; }

    // Stores each character between the quotes as a byte. A value computed earlier in the same
    // item is dropped.
    bool ReadText() {
        ++pos_;  // the opening quote
        while (!AtEnd() && text_[pos_] != '"')
            if (!Store(static_cast<uint8_t>(text_[pos_++]))) return false;
        if (!AtEnd()) ++pos_;  // the closing quote
        if (!AtEnd() && text_[pos_] == ',') ++pos_;
        return true;
    }

    // Combines the running value with one term: "2+3*4" gives 20, not 14. The operator stays in
    // force until another replaces it. Sums and products use unsigned numbers, where overflow
    // wraps instead of being undefined.
    bool Apply(int32_t term) {
        const uint32_t a = static_cast<uint32_t>(value_), b = static_cast<uint32_t>(term);
        switch (op_) {
            case '+':
                value_ = static_cast<int32_t>(a + b);
                break;
            case '-':
                value_ = static_cast<int32_t>(a - b);
                break;
            case '*':
                value_ = static_cast<int32_t>(a * b);
                break;
            case '/':
                if (term == 0) return false;
                // INT_MIN / -1 does not fit in 32 bits and is undefined, as is the matching
                // remainder.
                value_ = (value_ == INT_MIN && term == -1) ? INT_MIN : value_ / term;
                break;
            case '%':
                if (term == 0) return false;
                value_ = term == -1 ? 0 : value_ % term;
                break;
            case '<':
                // Shifting by 32 or more is undefined, so only the low five bits of the count are
                // used.
                value_ = static_cast<int32_t>(a << (b & 31));
                break;
            case '^':
                value_ ^= term;
                break;
            default:
                value_ = 0;
                break;  // '#' before anything but dNN
        }
        return true;
    }

    bool ReadByteTerm() {
        const std::string_view digits = Take(2);
        int index = 0;
        for (char c : digits)
            index = index * 10 + DecimalDigit(c);
        if (index >= kMaxCommandBytes) return false;
        if (op_ != '#') {
            lastPlainByte_ = index;
            return Apply(Byte(index));
        }
        uint32_t sum = 0;
        // "d01#d04" adds bytes 2 to 4 to byte 1.
        for (int i = lastPlainByte_ + 1; i <= index; ++i)
            sum += Byte(i);
        value_ = static_cast<int32_t>(static_cast<uint32_t>(value_) + sum);
        return true;
    }

    bool ReadTerm(char c) {
        switch (c) {
            case '\'': {
                // Takes both quotes along with the character, so a quoted comma is data and does
                // not end the item.
                const std::string_view quoted = Take(3);
                return Apply(quoted.size() > 1 ? static_cast<uint8_t>(quoted[1]) : 0);
            }
            case 'h':
            case 'H': {
                ++pos_;
                int32_t byte = 0;
                for (char digit : Take(2))
                    byte = byte * 16 + HexDigit(digit);
                return Apply(byte);
            }
            case 'd':
            case 'D':
                ++pos_;
                return ReadByteTerm();
            case 'v':
            case 'V': {
                ++pos_;
                int32_t variable = 0;
                // An unknown variable leaves the running value as it was: "5+vXX" stays 5.
                return variables_(Take(2), variable) ? Apply(variable) : true;
            }
            default: {
                int32_t number = 0;
                // Stops after three digits; a fourth starts a new term, so "1234" gives 123 + 4 =
                // 127.
                for (int i = 0; i < 3 && !AtEnd() && IsDigit(text_[pos_]); ++i)
                    number = number * 10 + (text_[pos_++] - '0');
                return Apply(number);
            }
        }
    }

    bool ReadItem() {
        value_ = 0;
        op_ = '+';
        lastPlainByte_ = 0;  // a '#' sum starts at byte 1 until a plain dNN names one
        while (!AtEnd()) {
            const char c = text_[pos_];
            switch (c) {
                case ',':
                    ++pos_;
                    return Store(value_);
                case '"':
                    return ReadText();
                case '+':
                case '-':
                case '*':
                case '/':
                case '%':
                case '<':
                case '^':
                case '#':
                    op_ = c;
                    ++pos_;
                    break;
                case '@':
                    // Turns a value into a hex digit character: 7 gives '7' and 12 gives 'C'.
                    value_ = value_ < 10 ? value_ + '0' : 'A' + value_ % 10;
                    ++pos_;
                    break;
                case '~':
                    value_ = ~value_;
                    ++pos_;
                    break;
                default:
                    // Any other character, a space included, fails the whole line.
                    if (c != '\'' && c != 'h' && c != 'H' && c != 'd' && c != 'D' && c != 'v' && c != 'V' &&
                        !IsDigit(c))
                        return false;
                    if (!ReadTerm(c)) return false;
                    break;
            }
        }
        return Store(value_);
    }

    std::string_view text_;
    const VariableLookup& variables_;
    Command& out_;
    size_t pos_ = 0;
    int count_ = 0;
    int32_t value_ = 0;
    char op_ = '+';
    int lastPlainByte_ = 0;
};

}  // namespace

bool BuildCommandLine(std::string_view line, const VariableLookup& variables, Command& out) {
    // Past the line number and the key, each with its colon.
    const size_t numberEnd = line.find(':');
    if (numberEnd == std::string_view::npos) return false;
    const size_t keyEnd = line.find(':', numberEnd + 1);
    if (keyEnd == std::string_view::npos) return false;
    size_t pos = keyEnd + 1;
    int length = 0;
    for (int i = 0; i < 3 && pos < line.size() && IsDigit(line[pos]); ++i)
        length = length * 10 + (line[pos++] - '0');
    // The length is taken as one byte: 300 becomes 44, and 256 becomes 0, which the next line
    // refuses.
    length &= 0xFF;
    if (length == 0 || length > kMaxCommandBytes) return false;
    // A fourth length digit is refused here, since a colon must follow.
    if (pos >= line.size() || line[pos] != ':') return false;
    out.fill(0);
    ItemReader reader(line.substr(pos + 1), variables, out);
    return reader.Fill(length);
}

}  // namespace ptz::script
