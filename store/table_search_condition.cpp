/*
 * Turns a search text of words, and/or connectors and brackets into an SQL like condition on one
 * field. Text without a connector is matched as one phrase; other text is split by tokenize,
 * checked by Checker and rebuilt token by token in build. The two Build_search_condition overloads
 * differ in how they render a word: one embeds its pattern, the other writes a marker and hands
 * the pattern over as a parameter.
 */
#include "store/table_search_condition.h"

#include <vector>

#include "platform/error.h"
#include "store/session.h"

namespace {

enum class TokenKind { Word, Open, Close, And, Or };

struct Token {
    TokenKind kind;
    QString word;
};

[[noreturn]] void malformed() {
    throw platform::Error(platform::kErrSql, QStringLiteral("Syntax error in search text"));
}

// A connector needs a blank on both sides, so "sand or" holds none. Brackets alone do not count
// either: "plan (draft)" is searched as written.
bool hasConnector(const QString& text) {
    return text.contains(QLatin1String(" and "), Qt::CaseInsensitive) ||
           text.contains(QLatin1String(" or "), Qt::CaseInsensitive);
}

// Splits the text into words and connectors, in text order. One blank may
// serve two neighbouring connectors (the scan resumes at a connector's
// closing blank).
std::vector<Token> tokenize(const QString& text) {
    std::vector<Token> out;
    int pos = 0;
    const int n = text.size();
    auto addWord = [&out](const QString& w) {
        const QString t = w.trimmed();
        if (!t.isEmpty()) out.push_back({TokenKind::Word, t});
    };
    // Each round takes the nearest connector or bracket and first adds the text before it as a
    // word. "a and (b or c)" gives a, And, Open, b, Or, c, Close.
    while (pos < n) {
        int best = -1;
        TokenKind kind = TokenKind::Word;
        int length = 0;
        auto consider = [&](int at, TokenKind k, int len) {
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                kind = k;
                length = len;
            }
        };
        consider(text.indexOf(QLatin1Char('('), pos), TokenKind::Open, 1);
        consider(text.indexOf(QLatin1Char(')'), pos), TokenKind::Close, 1);
        consider(text.indexOf(QLatin1String(" and "), pos, Qt::CaseInsensitive), TokenKind::And, 5);
        consider(text.indexOf(QLatin1String(" or "), pos, Qt::CaseInsensitive), TokenKind::Or, 4);
        if (best < 0) {
            addWord(text.mid(pos));
            break;
        }
        addWord(text.mid(pos, best - pos));
        out.push_back({kind, QString()});
        // After a connector the scan goes on at its closing blank.
        pos = (kind == TokenKind::And || kind == TokenKind::Or) ? best + length - 1 : best + length;
    }
    return out;
}

// expression := term (connector term)* ; term := word | "(" expression ")"
class Checker {
public:
    // Keeps a reference, so the token list must outlive the checker.
    explicit Checker(const std::vector<Token>& t) : t_(t) {}
    void check() {
        expression();
        // Tokens left over mean a missing connector: in "a (b) and c" the check stops at the
        // opening bracket.
        if (i_ != t_.size()) malformed();
    }

private:
    void expression() {
        term();
        // Both connectors are treated alike; precedence is left to the database, which gets them
        // in text order.
        while (i_ < t_.size() && (t_[i_].kind == TokenKind::And || t_[i_].kind == TokenKind::Or)) {
            ++i_;
            term();
        }
    }
    void term() {
        if (i_ >= t_.size()) malformed();
        if (t_[i_].kind == TokenKind::Word) {
            ++i_;
            return;
        }
        if (t_[i_].kind != TokenKind::Open) malformed();
        ++i_;
        expression();
        if (i_ >= t_.size() || t_[i_].kind != TokenKind::Close) malformed();
        ++i_;
    }
    const std::vector<Token>& t_;
    size_t i_ = 0;
};

template <typename WordCondition>
QString build(const QString& text, WordCondition condition) {
    if (!hasConnector(text)) {
        const QString t = text.trimmed();
        return t.isEmpty() ? QString() : condition(t);
    }
    const std::vector<Token> tokens = tokenize(text);
    Checker(tokens).check();
    QString out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case TokenKind::Word: out += condition(t.word); break;
        case TokenKind::Open: out += QLatin1String(" ( "); break;
        case TokenKind::Close: out += QLatin1String(" ) "); break;
        case TokenKind::And: out += QLatin1String(" and "); break;
        case TokenKind::Or: out += QLatin1String(" or "); break;
        }
    }
    return out;
}

}  // namespace

QString Search_word_pattern(const QString& word) {
    // The pattern the text form embeds, without its quoting for SQL text.
    QString literal = Sql_escape(word, true);
    // A bound value is not parsed as SQL text, so a doubled quote would be searched as two
    // characters.
    literal.replace(QLatin1String("''"), QLatin1String("'"));
    return QLatin1Char('*') + literal + QLatin1Char('*');
}

// field goes into the SQL as given. An "or" at the top level is not bracketed, so a caller that
// joins the result to another condition has to add brackets.
QString Build_search_condition(const QString& field, const QString& text) {
    return build(text, [&field](const QString& word) {
        return QLatin1Char(' ') + field + QStringLiteral(" like '*") + Sql_escape(word, true) + QStringLiteral("*' ");
    });
}

QString Build_search_condition(const QString& field, const QString& text, QVariantList& params) {
    // Filled once per word in text order, matching the markers. It is appended after build
    // returns, so a syntax error leaves params unchanged.
    QVariantList local;
    const QString out = build(text, [&field, &local](const QString& word) {
        local << Search_word_pattern(word);
        return QLatin1Char(' ') + field + QStringLiteral(" like ? ");
    });
    params << local;
    return out;
}
