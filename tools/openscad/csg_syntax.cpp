/*
 * Parses CSG text into a tree of calls by recursive descent. The lexer keeps exactly one token
 * ready, and the parser chooses each step by looking at it, then takes it, which reads the next.
 * Statements nest through child blocks and values through vectors and signs, both counted against
 * one depth limit. The first fault in either half throws a syntax error with a line number, so a
 * caller gets a whole tree or none.
 */
#include "csg_syntax.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdlib>

namespace {

struct Token {
    enum Kind { kEnd, kName, kNumber, kString, kSymbol };
    Kind kind = kEnd;
    std::string text;  // the name, the string's value, or the symbol
    double number = 0.0;
    int line = 1;
};

// Holds a reference to the text, not a copy, so the text must outlive the lexer. The constructor
// already reads the first token and can therefore throw.
class Lexer {
public:
    explicit Lexer(const std::string& text) : mText(text) { advance(); }

    const Token& peek() const { return mToken; }
    // Copies the current token before reading the next one. At the end of the text it gives kEnd
    // again however often it is called.
    Token take()
    {
        Token t = mToken;
        advance();
        return t;
    }

private:
    void skipSpaceAndComments()
    {
        while (mPos < mText.size()) {
            const char c = mText[mPos];
            if (c == '\n') {
                ++mLine;
                ++mPos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++mPos;
            } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '/') {
                while (mPos < mText.size() && mText[mPos] != '\n')
                    ++mPos;
            } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '*') {
                const int start = mLine;
                mPos += 2;
                while (mPos + 1 < mText.size() && !(mText[mPos] == '*' && mText[mPos + 1] == '/')) {
                    if (mText[mPos] == '\n')
                        ++mLine;
                    ++mPos;
                }
                // The search stops one character short of the end, since a closing pair needs two.
                // The error names the line where the comment began, not the last line of the file.
                if (mPos + 1 >= mText.size())
                    throw CsgSyntaxError(start, "a comment that is never closed");
                mPos += 2;
            } else {
                return;
            }
        }
    }

    void advance()
    {
        skipSpaceAndComments();
        // A fresh token is of kind kEnd, which is what remains when no text is left. Its line is
        // taken after the skipping, so it is the line the token starts on.
        mToken = Token();
        mToken.line = mLine;
        if (mPos >= mText.size())
            return;
        const char c = mText[mPos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            const size_t start = mPos;
            while (mPos < mText.size() && (std::isalnum(static_cast<unsigned char>(mText[mPos])) ||
                                           mText[mPos] == '_' || mText[mPos] == '$'))
                ++mPos;
            mToken.kind = Token::kName;
            // A dollar sign counts as a letter here, so "$fn" is one name.
            mToken.text = mText.substr(start, mPos - start);
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && mPos + 1 < mText.size() &&
                                                                     std::isdigit(static_cast<unsigned char>(mText[mPos + 1])))) {
            const size_t start = mPos;
            // Gathers digits and dots loosely and leaves the judgement to strtod below. A sign is
            // never part of the number: "-5" becomes the symbol "-" and the number 5, joined again
            // by the parser.
            while (mPos < mText.size() && (std::isdigit(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '.'))
                ++mPos;
            if (mPos < mText.size() && (mText[mPos] == 'e' || mText[mPos] == 'E')) {
                ++mPos;
                if (mPos < mText.size() && (mText[mPos] == '+' || mText[mPos] == '-'))
                    ++mPos;
                while (mPos < mText.size() && std::isdigit(static_cast<unsigned char>(mText[mPos])))
                    ++mPos;
            }
            const std::string digits = mText.substr(start, mPos - start);
            char* stop = nullptr;
            errno = 0;
            mToken.number = std::strtod(digits.c_str(), &stop);
            // The conversion must use up every gathered character: "1.2.3" stops after "1.2" and
            // "1e" after "1", so both are refused.
            if (stop != digits.c_str() + digits.size())
                throw CsgSyntaxError(mLine, "'" + digits + "' is not a number");
            mToken.kind = Token::kNumber;
        } else if (c == '"') {
            ++mPos;
            std::string value;
            while (true) {
                if (mPos >= mText.size() || mText[mPos] == '\n')
                    throw CsgSyntaxError(mToken.line, "a string that is never closed");
                const char d = mText[mPos++];
                if (d == '"')
                    break;
                if (d == '\\' && mPos < mText.size()) {
                    const char e = mText[mPos++];
                    // Only n, t and r have a special meaning after a backslash. Any other
                    // character stands for itself, which is how a quote or a backslash gets into a
                    // string.
                    value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                } else {
                    value += d;
                }
            }
            mToken.kind = Token::kString;
            mToken.text = value;
        } else {
            // Any other character becomes a symbol of its own, even one the grammar has no use
            // for; the parser refuses it where it turns up.
            ++mPos;
            mToken.kind = Token::kSymbol;
            mToken.text = std::string(1, c);
        }
    }

    const std::string& mText;
    size_t mPos = 0;
    int mLine = 1;
    Token mToken;
};

std::string describe(const Token& t)
{
    switch (t.kind) {
    case Token::kEnd: return "the end of the file";
    case Token::kName: return "'" + t.text + "'";
    case Token::kNumber: return "a number";
    case Token::kString: return "a string";
    case Token::kSymbol: return "'" + t.text + "'";
    }
    return "?";
}

class Parser {
public:
    explicit Parser(const std::string& text) : mLex(text) {}

    // The loop ends because every statement either takes at least one token or throws.
    std::vector<CsgCall> file()
    {
        std::vector<CsgCall> calls;
        while (mLex.peek().kind != Token::kEnd)
            statement(calls, 0);
        return calls;
    }

private:
    bool isSymbol(const char* s) const { return mLex.peek().kind == Token::kSymbol && mLex.peek().text == s; }

    void expect(const char* s, const std::string& where)
    {
        if (!isSymbol(s))
            throw CsgSyntaxError(mLex.peek().line,
                                 "expected '" + std::string(s) + "' " + where + ", found " + describe(mLex.peek()));
        mLex.take();
    }

    // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
    // stack.
    void deeper(int depth, int line)
    {
        if (depth >= kMaxCsgDepth)
            throw CsgSyntaxError(line, "nested more than " + std::to_string(kMaxCsgDepth) + " levels deep");
    }

    // One call, appended to `out` (an empty statement ';' adds nothing).
    void statement(std::vector<CsgCall>& out, int depth)
    {
        deeper(depth, mLex.peek().line);
        if (isSymbol(";")) {
            mLex.take();
            return;
        }
        CsgCall call;
        while (isSymbol("!") || isSymbol("#") || isSymbol("%") || isSymbol("*")) {
            const char m = mLex.take().text[0];
            // With several modifiers, '*' and '%' replace what came before, while '!' and '#'
            // count only when first: "#%" and "%#" both give '%', and "!#" gives '!'.
            if (call.modifier == 0 || m == '*' || m == '%')
                call.modifier = m;
        }
        const Token name = mLex.take();
        if (name.kind != Token::kName)
            throw CsgSyntaxError(name.line, "expected the name of a module, found " + describe(name));
        call.name = name.text;
        call.line = name.line;
        expect("(", "after '" + call.name + "'");
        if (!isSymbol(")")) {
            while (true) {
                // Values start at the depth of their statement, so a vector inside a nested call
                // has fewer levels left. After a comma another argument must follow: "(1,)" is
                // refused.
                call.arguments.push_back(argument(depth));
                if (isSymbol(",")) {
                    mLex.take();
                    continue;
                }
                break;
            }
        }
        expect(")", "after the arguments of '" + call.name + "'");
        if (isSymbol(";")) {
            mLex.take();
        } else if (isSymbol("{")) {
            mLex.take();
            while (!isSymbol("}")) {
                // Checked here so that the error points to the call that opened the block rather
                // than to the end of the file.
                if (mLex.peek().kind == Token::kEnd)
                    throw CsgSyntaxError(call.line, "the block of '" + call.name + "' is never closed");
                statement(call.children, depth + 1);
            }
            mLex.take();
        } else {
            // No block and no semicolon: the next statement is the single child, so "a() b();"
            // makes b a child of a.
            statement(call.children, depth + 1);
        }
        out.push_back(std::move(call));
    }

    // One token of lookahead cannot tell "r = 5" from "true", so the name is taken first and the
    // symbol after it decides. A bare name can no longer be put back and goes straight to word().
    // Arguments without a name keep it empty.
    CsgArgument argument(int depth)
    {
        CsgArgument a;
        if (mLex.peek().kind == Token::kName) {
            const Token name = mLex.take();
            if (isSymbol("=")) {
                mLex.take();
                a.name = name.text;
                a.value = value(depth);
                return a;
            }
            a.value = word(name);
            return a;
        }
        a.value = value(depth);
        return a;
    }

    CsgValue word(const Token& t)
    {
        CsgValue v;
        if (t.text == "true" || t.text == "false") {
            v.kind = CsgValue::kBool;
            v.boolean = t.text == "true";
        } else if (t.text == "undef") {
            v.kind = CsgValue::kUndef;
        } else if (t.text == "inf" || t.text == "nan") {
            v.kind = CsgValue::kNumber;
            v.number = t.text == "inf" ? HUGE_VAL : std::nan("");
        } else {
            throw CsgSyntaxError(t.line, "expected a value, found '" + t.text + "'");
        }
        return v;
    }

    CsgValue value(int depth)
    {
        deeper(depth, mLex.peek().line);
        const Token t = mLex.take();
        CsgValue v;
        if (t.kind == Token::kNumber) {
            v.kind = CsgValue::kNumber;
            v.number = t.number;
        } else if (t.kind == Token::kString) {
            v.kind = CsgValue::kString;
            v.text = t.text;
        } else if (t.kind == Token::kName) {
            v = word(t);
        } else if (t.kind == Token::kSymbol && (t.text == "-" || t.text == "+")) {
            // The sign applies to whatever value follows, itself possibly signed: "--5" recurses
            // twice and gives 5. Each sign uses up a level of depth, and "-inf" works the same
            // way.
            v = value(depth + 1);
            if (v.kind != CsgValue::kNumber)
                throw CsgSyntaxError(t.line, "a sign before something that is not a number");
            if (t.text == "-")
                v.number = -v.number;
        } else if (t.kind == Token::kSymbol && t.text == "[") {
            v.kind = CsgValue::kVector;
            if (!isSymbol("]")) {
                while (true) {
                    // A vector may be empty or hold values of mixed kinds, other vectors included,
                    // but "[1,]" is refused because a value must follow the comma.
                    v.items.push_back(value(depth + 1));
                    if (isSymbol(",")) {
                        mLex.take();
                        continue;
                    }
                    break;
                }
            }
            expect("]", "to close a vector");
        } else {
            throw CsgSyntaxError(t.line, "expected a value, found " + describe(t));
        }
        return v;
    }

    Lexer mLex;
};

}  // namespace

// The first argument of that name wins when it is repeated, and null means there is none. The
// pointer leads into this call's own list, so it lasts only while that list is unchanged.
const CsgValue* CsgCall::argument(const std::string& key) const
{
    for (const CsgArgument& a : arguments)
        if (a.name == key)
            return &a.value;
    return nullptr;
}

// The parser refers to `text` only during this call; the returned tree owns its strings.
std::vector<CsgCall> ParseCsg(const std::string& text)
{
    Parser p(text);
    return p.file();
}
