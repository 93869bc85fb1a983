/*
 * Turns script source text into a flat list of tokens for one of three dialects, ending with an
 * End token. tokenize builds a Lexer over the text, and its run loop alternates between skipping
 * blanks and comments and reading one token through lexOne. lexOne picks a reader by the first
 * character and the dialect. The position state (pos_, line_, lineStart_) moves only through
 * advance, so line and column stay in step with the byte offset. Malformed input throws
 * SyntaxError with the position where scanning stopped.
 */
#include "engine/script/lexer.h"

#include "base/strings.h"
#include "engine/script/script_error.h"
#include "engine/script/text_utils.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace pt::engine::script {

namespace {

bool isIdentStart(char c)
{
    // Every byte at or above 0x80 counts as a letter, so all bytes of a UTF-8 multi-byte letter
    // stay inside one identifier.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (unsigned char)c >= 0x80;
}
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Lexer {
public:
    Lexer(std::string_view src, Dialect dialect) : src_(src), dialect_(dialect) {}

    // The position is recorded after blanks are skipped, so it points at the token's first
    // character. Empty or all-comment source yields a single End token.
    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanksAndComments();
            Token t;
            t.line = line_;
            t.column = column();
            t.offset = pos_;
            if (pos_ >= src_.size()) {
                tokens.push_back(t);
                return tokens;
            }
            lexOne(t);
            tokens.push_back(std::move(t));
        }
    }

private:
    std::string_view src_;
    Dialect dialect_;
    std::size_t pos_ = 0;
    int line_ = 1;
    // Offset of the first byte of the current line; column() and the checks for '#' at the start
    // of a line rely on it.
    std::size_t lineStart_ = 0;

    // Counts bytes, not characters, from the line start, 1-based: pos_ 10 with lineStart_ 7 gives
    // column 4.
    int column() const { return int(pos_ - lineStart_) + 1; }
    // Reads past the end as '\0', so lookahead of one or two characters never indexes out of
    // range.
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    // Indexes src_[pos_] without a check, so callers only advance over a character they have
    // already seen in range.
    void advance()
    {
        if (src_[pos_] == '\n') {
            ++line_;
            lineStart_ = pos_ + 1;
        }
        ++pos_;
    }

    // Reports where scanning stopped, not where the token began; an unterminated string is
    // reported at its line end.
    [[noreturn]] void fail(const std::string& message) const { throw SyntaxError(message, line_, column()); }

    void skipBlanksAndComments()
    {
        // Basic has its own skipper because line ends are tokens there and must not be eaten here.
        if (dialect_ == Dialect::Basic)
            return skipBasicBlanks();
        while (pos_ < src_.size()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                // Stops before the '\n', which the next turn of the loop skips as a blank.
                while (pos_ < src_.size() && peek() != '\n')
                    advance();
            } else if (dialect_ == Dialect::CFamily) {
                if (c == '/' && peek(1) == '*') {
                    advance();
                    advance();
                    while (pos_ < src_.size() && !(peek() == '*' && peek(1) == '/'))
                        advance();
                    if (pos_ >= src_.size())
                        fail("Unterminated comment");
                    advance();
                    advance();
                } else if (c == '#' && int(pos_ - lineStart_) == 0) {
                    while (pos_ < src_.size() && peek() != '\n')  // #language C++Script
                        advance();
                } else {
                    return;
                }
            } else if (c == '{') {
                while (pos_ < src_.size() && peek() != '}')
                    advance();
                if (pos_ >= src_.size())
                    fail("Unterminated comment");
                advance();
            } else if (c == '(' && peek(1) == '*') {
                advance();
                advance();
                while (pos_ < src_.size() && !(peek() == '*' && peek(1) == ')'))
                    advance();
                if (pos_ >= src_.size())
                    fail("Unterminated comment");
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    // True when only spaces, tabs or CRs lie between `from` and the line end or the end of input.
    bool restOfLineIsBlank(std::size_t from) const
    {
        for (std::size_t i = from; i < src_.size() && src_[i] != '\n'; ++i)
            if (src_[i] != ' ' && src_[i] != '\t' && src_[i] != '\r')
                return false;
        return true;
    }

    void skipToLineEnd()
    {
        while (pos_ < src_.size() && peek() != '\n')
            advance();
    }

    // Line ends are tokens in Basic; only blanks, comments and continuations go.
    void skipBasicBlanks()
    {
        while (pos_ < src_.size()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '\'' || (c == '#' && int(pos_ - lineStart_) == 0)) {
                skipToLineEnd();
            } else if ((c == 'R' || c == 'r') && src_.size() - pos_ >= 3 &&
                       equalsIgnoreCase(src_.substr(pos_, 3), "rem") &&
                       (pos_ + 3 == src_.size() || !isIdentChar(src_[pos_ + 3])) &&
                       (pos_ == 0 || !isIdentChar(src_[pos_ - 1]))) {
                // Rem is taken only as a whole word, with no identifier character before or after
                // it, so Remark or xrem stay identifiers. The newline after it is kept as a token.
                skipToLineEnd();
            } else if (c == '_' && restOfLineIsBlank(pos_ + 1) && pos_ > 0 && !isIdentChar(src_[pos_ - 1])) {
                // A lone '_' with nothing after it on the line joins the next line: the newline is
                // consumed here, so no "\n" token appears. For example, "a = 1 + _" followed by
                // "2" lexes as a = 1 + 2.
                skipToLineEnd();
                if (pos_ < src_.size())
                    advance();  // the line goes on
            } else {
                return;
            }
        }
    }

    // Reached only for characters that start neither an identifier nor a number.
    void lexBasic(Token& t)
    {
        const char c = peek();
        t.kind = TokenKind::Symbol;
        if (c == '\n') {
            t.text = "\n";
            advance();
            return;
        }
        if (c == '"') {
            advance();
            // pos_ is already past the opening quote, so pos_ - 2 is the byte before it.
            // ds."field" therefore gives a QuotedName.
            t.kind = pos_ >= 2 && src_[pos_ - 2] == '.' ? TokenKind::QuotedName : TokenKind::String;
            for (;;) {
                if (pos_ >= src_.size() || peek() == '\n')
                    fail("Unterminated string");
                // A doubled quote falls through and appends one quote: "a""b" gives a"b.
                if (peek() == '"') {
                    advance();
                    if (peek() != '"')
                        return;
                }
                t.text += peek();
                advance();
            }
        }
        // &H needs at least one hex digit after it; otherwise '&' stays the concatenation symbol.
        if (c == '&' && (peek(1) == 'H' || peek(1) == 'h') && isHexDigit(peek(2))) {
            advance();
            advance();
            std::uint64_t v = 0;
            while (isHexDigit(peek())) {
                const char h = peek();
                // (h | 0x20) folds an upper-case letter to lower case, so 'A' and 'a' both give
                // 10.
                v = v * 16 + std::uint64_t(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                advance();
            }
            t.kind = TokenKind::Integer;
            // The cast to int64 makes sixteen digits with the top bit set negative:
            // &HFFFFFFFFFFFFFFFF gives -1.
            t.integer = std::int64_t(v);
            return;
        }
        // tryDataRef needs a letter right after '<', so <> and <= still reach the pairs below.
        if (c == '<' && tryDataRef(t))
            return;
        static const char* const pairs[] = {"<>", "<=", ">="};
        for (const char* p : pairs) {
            if (peek() == p[0] && peek(1) == p[1]) {
                t.text = p;
                advance();
                advance();
                return;
            }
        }
        static const std::string_view single = "()[],.:+-*/\\^&=<>";
        if (single.find(c) == std::string_view::npos)
            fail(std::string("Invalid character '") + c + "'");
        t.text = std::string(1, c);
        advance();
    }

    // The order of the checks matters. A '#' right after a name is taken by lexIdentifier before
    // lexString sees it. '$' followed by a hex digit means a hex number only outside Basic; in
    // Basic it reaches lexBasic, which rejects it.
    void lexOne(Token& t)
    {
        const char c = peek();
        if (dialect_ == Dialect::Basic && !isIdentStart(c) && !isDigit(c))
            return lexBasic(t);
        if (isIdentStart(c))
            return lexIdentifier(t);
        if (isDigit(c) || (c == '$' && isHexDigit(peek(1))))
            return lexNumber(t);
        if (dialect_ == Dialect::CFamily) {
            if (c == '\'' || c == '"')
                return lexEscapedString(t);
            if (c == '<' && tryDataRef(t))
                return;
            return lexSymbol(t);
        }
        if (c == '\'' || c == '#')
            return lexString(t);
        if (c == '"')
            return lexQuotedName(t);
        if (c == '<' && tryDataRef(t))
            return;
        lexSymbol(t);
    }

    void lexIdentifier(Token& t)
    {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && isIdentChar(peek()))
            advance();
        // Page#, Line#: a '#' glued to a name that is not a character code.
        if (peek() == '#' && !isDigit(peek(1)) && peek(1) != '$')
            advance();
        t.kind = TokenKind::Identifier;
        t.text = std::string(src_.substr(start, pos_ - start));
    }

    // For $ numbers, strtoull clamps a value too large for 64 bits to ULLONG_MAX, which the cast
    // turns into -1.
    void lexNumber(Token& t)
    {
        const std::size_t start = pos_;
        if (peek() == '$') {
            advance();
            while (isHexDigit(peek()))
                advance();
            t.kind = TokenKind::Integer;
            t.integer = std::int64_t(
                std::strtoull(std::string(src_.substr(start + 1, pos_ - start - 1)).c_str(), nullptr, 16));
            return;
        }
        while (isDigit(peek()))
            advance();
        bool isFloat = false;
        // A dot becomes a fraction only when a digit follows it. So 1..5 lexes as Integer 1 and
        // the ".." symbol, not as a float.
        if (peek() == '.' && isDigit(peek(1))) {
            isFloat = true;
            advance();
            while (isDigit(peek()))
                advance();
        }
        // An exponent needs a digit, optionally after a sign. In 2e the 'e' is left to start an
        // identifier.
        if ((peek() == 'e' || peek() == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            isFloat = true;
            advance();
            if (peek() == '+' || peek() == '-')
                advance();
            while (isDigit(peek()))
                advance();
        }
        const std::string text(src_.substr(start, pos_ - start));
        if (!isFloat) {
            errno = 0;
            const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
            // A decimal integer above INT64_MAX, or one strtoull cannot hold, falls through to
            // Float: 9223372036854775808 lexes as about 9.22e18.
            if (errno == 0 && v <= 9223372036854775807ULL) {
                t.kind = TokenKind::Integer;
                t.integer = std::int64_t(v);
                return;
            }
        }
        t.kind = TokenKind::Float;
        t.number = std::strtod(text.c_str(), nullptr);
    }

    // 'it''s', #13, #$0A and their concatenation without blanks.
    void lexString(Token& t)
    {
        t.kind = TokenKind::String;
        // Pieces join only while the next character is a quote or '#', so a blank ends the token.
        // 'a'#13#10'b' gives "a\r\nb" as one String.
        for (;;) {
            if (peek() == '\'') {
                advance();
                for (;;) {
                    if (pos_ >= src_.size() || peek() == '\n')
                        fail("Unterminated string");
                    if (peek() == '\'') {
                        // Inside quotes, '' stands for one quote: 'it''s' gives it's.
                        if (peek(1) == '\'') {
                            t.text += '\'';
                            advance();
                            advance();
                            continue;
                        }
                        advance();
                        break;
                    }
                    t.text += peek();
                    advance();
                }
            } else if (peek() == '#') {
                advance();
                std::uint32_t code = 0;
                if (peek() == '$') {
                    advance();
                    if (!isHexDigit(peek()))
                        fail("Invalid character code");
                    while (isHexDigit(peek())) {
                        const char h = peek();
                        code = code * 16 + std::uint32_t(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                        // The code is checked after every digit, so it cannot overflow uint32 and
                        // never exceeds 0x10FFFF before encodeUtf8 sees it.
                        if (code > 0x10FFFF)
                            fail("Invalid character code");
                        advance();
                    }
                } else {
                    // A '#' without digits after it is an error, not a symbol.
                    if (!isDigit(peek()))
                        fail("Invalid character code");
                    while (isDigit(peek())) {
                        code = code * 10 + std::uint32_t(peek() - '0');
                        if (code > 0x10FFFF)
                            fail("Invalid character code");
                        advance();
                    }
                }
                t.text += encodeUtf8(code);
            } else {
                return;
            }
        }
    }

    // "text" or 'text' with backslash escapes. A double-quoted name right after a dot
    // (ds."field") stays a quoted name.
    void lexEscapedString(Token& t)
    {
        const char quote = peek();
        // Looks only at the byte right before the quote, so a blank between the dot and the quote
        // makes a plain String.
        const bool afterDot = pos_ > 0 && src_[pos_ - 1] == '.';
        advance();
        // A single-quoted text after a dot stays a String.
        t.kind = quote == '"' && afterDot ? TokenKind::QuotedName : TokenKind::String;
        for (;;) {
            if (pos_ >= src_.size() || peek() == '\n')
                fail("Unterminated string");
            const char c = peek();
            advance();
            if (c == quote)
                return;
            if (c != '\\') {
                t.text += c;
                continue;
            }
            // A backslash as the last byte of the source fails here.
            if (pos_ >= src_.size())
                fail("Unterminated string");
            const char e = peek();
            advance();
            switch (e) {
            case 'n': t.text += '\n'; break;
            case 'r': t.text += '\r'; break;
            case 't': t.text += '\t'; break;
            case '0': t.text += '\0'; break;
            default: t.text += e; break;
            }
        }
    }

    // Pascal only: the text is taken raw, with no escapes, and cannot hold '"' or a line end.
    void lexQuotedName(Token& t)
    {
        advance();
        const std::size_t start = pos_;
        while (pos_ < src_.size() && peek() != '"' && peek() != '\n')
            advance();
        // At the end of input peek() gives '\0', so a missing closing quote also fails here.
        if (peek() != '"')
            fail("Unterminated quoted name");
        t.kind = TokenKind::QuotedName;
        t.text = std::string(src_.substr(start, pos_ - start));
        advance();
    }

    // <Name>, <Page#>, <ds."field">, <My Data."field name">. Anything else leaves '<'
    // an operator.
    bool tryDataRef(Token& t)
    {
        // Scans with a local index and moves pos_ only on success, so a false result consumes
        // nothing and '<' is lexed as an operator.
        std::size_t p = pos_ + 1;
        if (p >= src_.size() || !isIdentStart(src_[p]))
            return false;
        const std::size_t nameStart = p;
        while (p < src_.size() &&
               (isIdentChar(src_[p]) || src_[p] == ' ' || src_[p] == '.' || src_[p] == '#'))
            ++p;
        if (p >= src_.size())
            return false;
        std::string name(src_.substr(nameStart, p - nameStart));
        std::string field;
        bool quoted = false;
        if (src_[p] == '"') {
            // The quoted form needs the scanned name to end in a dot, which is then dropped.
            if (name.empty() || name.back() != '.')
                return false;
            name.pop_back();
            const std::size_t fieldStart = p + 1;
            const std::size_t fieldEnd = src_.find('"', fieldStart);
            if (fieldEnd == std::string_view::npos)
                return false;
            field = std::string(src_.substr(fieldStart, fieldEnd - fieldStart));
            if (field.find('\n') != std::string::npos)
                return false;
            p = fieldEnd + 1;
            quoted = true;
        } else if (name.find(' ') != std::string::npos) {
            return false;
        }
        if (p >= src_.size() || src_[p] != '>')
            return false;
        // Trims blanks before the dot or '>': <My Data ."f"> gives the dataset "My Data" and the
        // field f.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name.empty())
            return false;
        t.kind = TokenKind::DataRef;
        if (quoted) {
            t.dataset = name;
            t.text = field;
        } else {
            t.text = name;
        }
        // Moves through the closing '>' with advance, so any line counting stays right.
        while (pos_ <= p)
            advance();
        return true;
    }

    // Two-character symbols are tried first, so := is one token and not ':' followed by '='.
    void lexSymbol(Token& t)
    {
        static const char* const pascalPairs[] = {":=", "<>", "<=", ">=", ".."};
        static const char* const cPairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++",
                                             "--", "+=", "-=", "*=", "/=", "<<", ">>"};
        t.kind = TokenKind::Symbol;
        if (dialect_ == Dialect::CFamily) {
            for (const char* s : cPairs) {
                if (peek() == s[0] && peek(1) == s[1]) {
                    t.text = s;
                    advance();
                    advance();
                    return;
                }
            }
            static const std::string_view cSingle = "()[]{},;:.+-*/=<>!~%&|^?";
            if (cSingle.find(peek()) == std::string_view::npos)
                fail(std::string("Invalid character '") + peek() + "'");
            t.text = std::string(1, peek());
            advance();
            return;
        }
        for (const char* s : pascalPairs) {
            if (peek() == s[0] && peek(1) == s[1]) {
                t.text = s;
                advance();
                advance();
                return;
            }
        }
        const char c = peek();
        static const std::string_view single = "()[],;:.+-*/=<>^@";
        if (single.find(c) == std::string_view::npos)
            fail(std::string("Invalid character '") + c + "'");
        t.text = std::string(1, c);
        advance();
    }
};

}  // namespace

SyntaxError::SyntaxError(const std::string& message, int line, int column)
    : pt::Exception(message + " at line " + std::to_string(line) + ", column " + std::to_string(column)),
      line_(line),
      column_(column)
{
}

// A fresh Lexer per call, so no state carries over between sources.
std::vector<Token> tokenize(std::string_view source, Dialect dialect) { return Lexer(source, dialect).run(); }

}  // namespace pt::engine::script
