#pragma once

// The driver database's parsed rules and the parser that reads their text;
// private to the database.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/io/kvDriverDatabase.h"

namespace Zuz::Core {

struct kvDriverDatabase::Token {
    virtual ~Token() = default;
    TOKEN_TYPE type;
    explicit Token(TOKEN_TYPE t) : type(t) {}
};

struct kvDriverDatabase::TokenList {
    std::vector<std::unique_ptr<Token>> tokens;
};

namespace kvDriverRules {

struct PropertyToken : kvDriverDatabase::Token {
    PropertyToken() : Token(kvDriverDatabase::TT_PROPERTY) {}
    kvDriverDatabase::DRIVER_PROPERTY_TYPE property = kvDriverDatabase::OS;
    std::string value;
    kvDriverDatabase::TokenList nested;
    kvDriverDatabase::OPERATOR op = kvDriverDatabase::OP_EQUAL;
    bool hasSubProperty = false;
    std::string subProperty;
};

struct Assignment {
    std::string key;
    std::string value;
};

struct SettingsToken : kvDriverDatabase::Token {
    SettingsToken() : Token(kvDriverDatabase::TT_SETTING) {}
    std::vector<Assignment> assignments;
    std::string section;
};

// Reads the rule text of one application.
class Parser {
public:
    Parser(const std::string& text, int32_t& line) : _text(text), _line(line) { _line = 1; }

    // False when a block did not parse.
    bool parseAll(kvDriverDatabase::TokenList& out);

private:
    bool atEnd() const { return _pos >= _text.size(); }
    char peek() const { return atEnd() ? '\0' : _text[_pos]; }
    void skipSpace();
    void skipBlanks();
    std::string readIdentifier();
    bool readOperator(kvDriverDatabase::OPERATOR& op);
    bool readValue(std::string& value);
    bool expect(char c);
    std::unique_ptr<kvDriverDatabase::Token> parseToken(int depth);
    std::unique_ptr<kvDriverDatabase::Token> parseProperty(kvDriverDatabase::DRIVER_PROPERTY_TYPE type,
                                                           int depth);
    std::unique_ptr<kvDriverDatabase::Token> parseSettings();

    const std::string& _text;
    int32_t& _line;
    size_t _pos = 0;
};

} // namespace kvDriverRules

} // namespace Zuz::Core
