#include "engine/core/io/kvDriverDatabaseRules.h"

#include <cctype>
#include <cstring>

namespace Zuz::Core {

const char* const kvDriverDatabaseString =
    R"(; Built-in driver rules; drivers.ini and kelvane.ini override them.
SETTINGS
{
    CPUVertexBlendEfficiency = 1.0
    GPUVertexShaderPerfRating = 4.0
    GPUTLPerfRating = 1.0
}
CPU_VENDOR = amd
{
    CPU_TYPE >= athlon
    {
        SETTINGS { CPUVertexBlendEfficiency = 1.0 }
    }
}
CPU_VENDOR = intel
{
    CPU_TYPE >= pentium_3
    {
        SETTINGS { CPUVertexBlendEfficiency = 1.0 }
    }
    CPU_TYPE >= pentium_4
    {
        SETTINGS { CPUVertexBlendEfficiency = 1.2 }
    }
}
PLATFORM >= dx
{
    VENDOR = 000010C8
    {
        CHIPSET >= 00000016 { SETTINGS { forceSquareTextures = true } }
    }
    VENDOR = 00001002
    {
        CHIPSET >= 0000474 { CHIPSET >= 0000475 { SETTINGS { disableTexCoordSrcCpos = true } } }
        CHIPSET >= 00004242
        {
            CHIPSET >= 0000514C
            {
                SETTINGS
                {
                    GPUVertexShaderPerfRating = 1.28
                    GPUTLPerfRating = 1.2
                }
            }
        }
    }
    VENDOR = 0000102B
    {
        CHIPSET >= 00000525 { SETTINGS { disableTexCoordSrcCpos = true } }
    }
    VENDOR = 0000121A
    {
        CHIPSET >= 00000005
        {
            SETTINGS
            {
                disableTexCoordSrcCpos = true
                maxTexStages = 1
            }
        }
    }
    VENDOR = 000010DE
    {
        CHIPSET >= 00000200 { SETTINGS {
            GPUVertexShaderPerfRating = 1.0
            GPUTLPerfRating = 1.0
        } }
        CHIPSET >= 00000201 { SETTINGS {
            GPUVertexShaderPerfRating = 0.9
            GPUTLPerfRating = 0.95
        } }
        CHIPSET >= 00000202 { SETTINGS {
            GPUVertexShaderPerfRating = 1.2
            GPUTLPerfRating = 1.1
        } }
        CHIPSET >= 00000250 { SETTINGS {
            GPUVertexShaderPerfRating = 2.1
            GPUTLPerfRating = 1.5
        } }
        CHIPSET >= 00000251 { SETTINGS {
            GPUVertexShaderPerfRating = 1.5
            GPUTLPerfRating = 1.3
        } }
        CHIPSET >= 00000253 { SETTINGS {
            GPUVertexShaderPerfRating = 1.4
            GPUTLPerfRating = 1.1
        } }
    }
    PLATFORM_VERSION = xbox
    {
        SETTINGS
        {
            CPUVertexBlendEfficiency = 0.2
            GPUVertexShaderPerfRating = 1.5
            GPUTLPerfRating = 1.0
        }
    }
}
PLATFORM = ogl
{
    VENDOR = Intel { SETTINGS { disableVertexArrays = true } }
    CHIPSET >= RAGE PRO
    {
        SETTINGS
        {
            disableTXADD = true
            disableVertexArrays = true
        }
    }
    CHIPSET >= Savage2000 { SETTINGS { cantTexSubImage = true } }
    CHIPSET >= Matrox G400 { SETTINGS { disableVertexArrays = true } }
    CHIPSET >= 3Dfx/Voodoo3
    {
        SETTINGS
        {
            noVAcolor = true
            maxTexStages = 1
        }
    }
    VENDOR >= ATI
    {
        SETTINGS
        {
            noVertexArraysInDLists = true
            brokenVertexShaderVertexArrayBind = true
        }
    }
    PLATFORM_VERSION = 1.2.1 { }
}
)";

namespace kvDriverRules {

namespace {

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '\\' ||
           c == '-';
}

} // namespace

bool Parser::parseAll(kvDriverDatabase::TokenList& out) {
    for (;;) {
        skipSpace();
        if (atEnd())
            return true;
        std::unique_ptr<kvDriverDatabase::Token> token = parseToken(0);
        if (!token)
            return false;
        out.tokens.push_back(std::move(token));
    }
}

void Parser::skipSpace() {
    while (!atEnd() && std::isspace(static_cast<unsigned char>(_text[_pos]))) {
        if (_text[_pos] == '\n')
            ++_line;
        ++_pos;
    }
}

void Parser::skipBlanks() {
    while (!atEnd() && (_text[_pos] == ' ' || _text[_pos] == '\t'))
        ++_pos;
}

std::string Parser::readIdentifier() {
    const size_t start = _pos;
    while (!atEnd() && isIdentifierChar(_text[_pos]))
        ++_pos;
    return _text.substr(start, _pos - start);
}

bool Parser::readOperator(kvDriverDatabase::OPERATOR& op) {
    const size_t start = _pos;
    while (!atEnd() && std::strchr("=<>!", _text[_pos]))
        ++_pos;
    const std::string text = _text.substr(start, _pos - start);
    for (int i = 0; i < kvDriverDatabase::OP_NUM_OPERATORS; ++i) {
        if (text == kvDriverDatabase::_operatorStrings[i]) {
            op = kvDriverDatabase::OPERATOR(i);
            return true;
        }
    }
    return false;
}

bool Parser::readValue(std::string& value) {
    skipSpace();
    const size_t start = _pos;
    while (!atEnd() && !std::strchr("\n\r{};", _text[_pos]))
        ++_pos;
    size_t end = _pos;
    while (end > start && std::isspace(static_cast<unsigned char>(_text[end - 1])))
        --end;
    value = _text.substr(start, end - start);
    return !value.empty();
}

bool Parser::expect(char c) {
    skipSpace();
    if (peek() != c)
        return false;
    ++_pos;
    return true;
}

std::unique_ptr<kvDriverDatabase::Token> Parser::parseToken(int depth) {
    if (depth > kvDriverDatabase::kMaxNesting)
        return nullptr;
    skipSpace();
    const std::string name = readIdentifier();
    if (name == "SETTINGS")
        return parseSettings();
    for (int i = 0; i < kvDriverDatabase::NUM_PROPERTY_TYPES; ++i)
        if (name == kvDriverDatabase::_propertyTypeNames[i])
            return parseProperty(kvDriverDatabase::DRIVER_PROPERTY_TYPE(i), depth);
    return nullptr;
}

std::unique_ptr<kvDriverDatabase::Token> Parser::parseProperty(kvDriverDatabase::DRIVER_PROPERTY_TYPE type,
                                                               int depth) {
    auto token = std::make_unique<PropertyToken>();
    token->property = type;
    skipSpace();
    if (peek() == '(') {
        ++_pos;
        skipSpace();
        token->subProperty = readIdentifier();
        token->hasSubProperty = true;
        skipBlanks();
        if (atEnd())
            return nullptr;
        ++_pos; // taken as the closing parenthesis
    }
    skipSpace();
    if (!readOperator(token->op) || !readValue(token->value) || !expect('{'))
        return nullptr;
    for (;;) {
        skipSpace();
        if (atEnd())
            return nullptr;
        if (peek() == '}') {
            ++_pos;
            return token;
        }
        std::unique_ptr<kvDriverDatabase::Token> nested = parseToken(depth + 1);
        if (!nested)
            return nullptr;
        token->nested.tokens.push_back(std::move(nested));
    }
}

std::unique_ptr<kvDriverDatabase::Token> Parser::parseSettings() {
    auto token = std::make_unique<SettingsToken>();
    skipSpace();
    if (peek() == '(') {
        ++_pos;
        skipSpace();
        token->section = readIdentifier();
        if (!expect(')'))
            return nullptr;
    }
    if (!expect('{'))
        return nullptr;
    for (;;) {
        skipSpace();
        if (atEnd())
            return nullptr;
        if (peek() == '}') {
            ++_pos;
            return token;
        }
        Assignment a;
        a.key = readIdentifier();
        kvDriverDatabase::OPERATOR unused;
        skipSpace();
        if (a.key.empty() || !readOperator(unused) || !readValue(a.value))
            return nullptr;
        token->assignments.push_back(std::move(a));
    }
}

} // namespace kvDriverRules

} // namespace Zuz::Core
