/*
 * Turns a statement written for Oracle into PostgreSQL text plus an ordered list of bind slots.
 * translateOracle splits the text into tokens and takes the first form that fits: a role change
 * with password, a BEGIN ... END block, or a plain statement. Derived tables and outer joins are
 * rewritten while the statement is still tokens; the Writer then produces the text token by token.
 * The Writer either numbers parameters as $1, $2 and so on, or writes their values into the text,
 * which a DO block needs.
 */
#include "platform/oracle/OracleTranslation.h"

#include <algorithm>
#include <span>

#include "platform/oracle/OuterJoins.h"
#include "platform/oracle/SqlTokens.h"
#include "platform/text/Text.h"
#include "platform/values/Errors.h"

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

// Oracle's SYSDATE carries whole seconds and no time zone, hence the truncation and the cast to
// timestamp.
constexpr std::string_view kSysdate = "date_trunc('second', statement_timestamp()::timestamp)";
constexpr std::string_view kBlockQuote = "$kravo_block$";

bool startsWithPkg(std::string_view name) {
    return name.size() > 4 && equalsIgnoreCase(name.substr(0, 4), "pkg_");
}

// On Oracle a quoted name in upper case is the name an unquoted identifier folds to; PostgreSQL folds
// unquoted identifiers to lower case, so such a name is written in lower case to reach the same object.
std::string foldedQuotedName(const std::string& quoted) {
    // One lower-case letter keeps the name as written: "Cliente" stays, "CLIENTE" becomes
    // "cliente", still in its quotes.
    if (std::ranges::any_of(quoted, [](char c) { return c >= 'a' && c <= 'z'; }))
        return quoted;
    return lowerCase(quoted);
}

// ---- derived tables without alias ----------------------------------------------------------------

bool endsFromItem(const SqlToken& t) {
    // Any symbol or a listed keyword means no alias stands here; another word is taken for the
    // alias itself. A keyword missing from the list would therefore suppress the generated alias.
    if (t.kind == Kind::Symbol)
        return true;
    if (t.kind != Kind::Word)
        return false;
    for (std::string_view stop :
         {"where",   "union", "minus", "intersect", "except", "order", "group", "having",
          "connect", "start", "join",  "left",      "right",  "inner", "full",  "cross",
          "natural", "on",    "limit", "fetch",     "offset", "for",   "window"})
        if (isWord(t, stop))
            return true;
    return false;
}

// "FROM (SELECT ...)" without an alias: PostgreSQL wants one, Oracle does not.
Tokens aliasDerivedTables(std::span<const SqlToken> t) {
    std::vector<size_t> unnamed;  // closing parentheses that need an alias after them
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isSymbol(t[i], '('))
            continue;
        const size_t before = significantBack(t, i);
        const size_t first = significant(t, i + 1);
        // before is one past the previous significant token, 0 when there is none. Requiring FROM
        // or JOIN there leaves subqueries such as IN (SELECT ...) alone.
        if (before == 0 || !(isWord(t[before - 1], "from") || isWord(t[before - 1], "join")))
            continue;
        if (first >= t.size() || !isWord(t[first], "select"))
            continue;
        const size_t close = matchingParen(t, i);
        const size_t after = significant(t, close + 1);
        if (after >= t.size() || endsFromItem(t[after]))
            unnamed.push_back(close);
    }
    Tokens out;
    int counter = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(t[i]);
        // Numbers follow the closing parentheses: in FROM (SELECT * FROM (SELECT 1 FROM dual)) the
        // inner table becomes kravo_derived_1 and the outer kravo_derived_2.
        if (std::ranges::find(unnamed, i) != unnamed.end()) {
            out.push_back(space());
            out.push_back(word("kravo_derived_" + std::to_string(++counter)));
        }
    }
    return out;
}

// ---- token rewriting ------------------------------------------------------------------------------

class Writer {
  public:
    // Keeps only a reference, so params must outlive the Writer. inlineParams chooses literals
    // over numbered slots.
    Writer(const ParamList& params, bool inlineParams) : params_(params), inline_(inlineParams) {}

    // Writes one statement: SYSDATE, package members, DELETE without FROM, parameters, "::".
    void statement(std::span<const SqlToken> t) {
        const size_t first = significant(t, 0);
        for (size_t i = 0; i < t.size(); ++i) {
            const SqlToken& tok = t[i];
            // DELETE clientes becomes DELETE FROM clientes. Only the first significant token is
            // tested, so the word elsewhere is left alone.
            if (i == first && isWord(tok, "delete")) {
                out_ += tok.text;
                const size_t next = significant(t, i + 1);
                if (next < t.size() && (t[next].kind == Kind::Word || t[next].kind == Kind::QuotedName) &&
                    !isWord(t[next], "from"))
                    out_ += " FROM";
                continue;
            }
            // Right after a dot the word is a member or column name and is copied.
            if (tok.kind == Kind::Word && isWord(tok, "sysdate") && !(i > 0 && isSymbol(t[i - 1], '.'))) {
                out_ += kSysdate;
                continue;
            }
            if (isWord(tok, "user") && !(i > 0 && isSymbol(t[i - 1], '.')) && !followedBy(t, i, '.') &&
                !followedBy(t, i, '(')) {
                // Oracle's USER is the user logged on, also after SET ROLE.
                out_ += "session_user";
                continue;
            }
            if (tok.kind == Kind::Word && i + 4 < t.size() && isSymbol(t[i + 1], '.') &&
                t[i + 2].kind == Kind::Word && startsWithPkg(t[i + 2].text) && isSymbol(t[i + 3], '.') &&
                t[i + 4].kind == Kind::Word) {
                // owner.package.member: each package is a schema of its own name.
                out_ += t[i + 2].text + "." + t[i + 4].text;
                // Oracle lets a function without arguments be called bare, PostgreSQL does not:
                // own.pkg_a.total becomes pkg_a.total(), while own.pkg_a.total(1) keeps its own
                // list. The two-part pkg_a.total does not match this branch and gains no
                // parentheses here.
                const size_t next = significant(t, i + 5);
                if (next >= t.size() || !isSymbol(t[next], '('))
                    out_ += "()";
                i += 4;
                continue;
            }
            if (tok.kind == Kind::Param) {
                out_ += inline_ ? inlineLiteral(tok.text) : placeholder(tok.text);
                continue;
            }
            if (tok.kind == Kind::EscapedColon) {
                out_ += ':';
                continue;
            }
            if (tok.kind == Kind::QuotedName) {
                out_ += foldedQuotedName(tok.text);
                continue;
            }
            out_ += tok.text;
        }
    }

    void text(std::string_view s) { out_ += s; }
    std::string placeholderFor(std::string fixedText) {
        // Slot k is bound to $k, so the number is the count after adding.
        slots_.push_back({{}, std::move(fixedText)});
        return "$" + std::to_string(slots_.size());
    }

    PgStatement result() && { return {std::move(out_), std::move(slots_)}; }
    const std::string& written() const { return out_; }

  private:
    std::string placeholder(const std::string& name) {
        // A repeated name shares its slot whatever its case: :a, :b, :A gives $1, $2, $1. Slots
        // with fixed text have no parameter name and are passed over.
        for (size_t k = 0; k < slots_.size(); ++k)
            if (!slots_[k].fixedText && equalsIgnoreCase(slots_[k].param, name))
                return "$" + std::to_string(k + 1);
        slots_.push_back({name, std::nullopt});
        return "$" + std::to_string(slots_.size());
    }

    std::string inlineLiteral(const std::string& name) {
        // A literal needs its value now, so an unknown or unbound parameter stops the translation;
        // placeholders never look at the list.
        const Param* p = params_.find(name);
        if (!p || !p->bound())
            throw DatabaseError("Parameter '" + name + "' has no value");
        return sqlLiteral(*p);
    }

    const ParamList& params_;
    bool inline_;
    std::string out_;
    std::vector<BindSlot> slots_;
};

// "SET ROLE r IDENTIFIED BY p": role and password travel as bound values, never in the statement
// text (the server may log it). The password is a parameter (":senha") or one name; anything else is
// refused before it reaches the server, in words that do not repeat it.
std::optional<PgStatement> translateSetRole(std::span<const SqlToken> t) {
    std::vector<const SqlToken*> sig;
    for (const SqlToken& tok : t)
        if (!isBlank(tok))
            sig.push_back(&tok);
    if (!sig.empty() && isSymbol(*sig.back(), ';'))
        sig.pop_back();
    // With blanks dropped the words have fixed places: role name at 2, password at 5. A plain SET
    // ROLE r has too few and goes on as an ordinary statement.
    if (sig.size() < 5 || !isWord(*sig[0], "set") || !isWord(*sig[1], "role") ||
        !isWord(*sig[3], "identified") || !isWord(*sig[4], "by"))
        return std::nullopt;
    auto isName = [](const SqlToken& tok) { return tok.kind == Kind::Word || tok.kind == Kind::QuotedName; };
    if (sig.size() != 6 || !isName(*sig[2]) || !(isName(*sig[5]) || sig[5]->kind == Kind::Param))
        throw DatabaseError("SET ROLE ... IDENTIFIED BY takes the password as one parameter or one name");
    auto unquote = [](const SqlToken& tok) {
        if (tok.kind != Kind::QuotedName)
            return tok.text;
        return tok.text.substr(1, tok.text.size() - 2);
    };
    // The empty list is enough because placeholders are not looked up in it. SET ROLE r IDENTIFIED
    // BY :p becomes SELECT oracompat.set_role($1, $2), with slot 1 holding the text r and slot 2
    // naming p.
    ParamList none;
    Writer w(none, false);
    w.text("SELECT oracompat.set_role(" + w.placeholderFor(unquote(*sig[2])) + ", ");
    if (sig[5]->kind == Kind::Param)
        w.statement(std::span(sig[5], 1));
    else
        w.text(w.placeholderFor(unquote(*sig[5])));
    w.text(")");
    return std::move(w).result();
}

bool isCall(std::span<const SqlToken> stmt) {
    const Tokens t = trimmed(stmt);
    if (t.empty() || t[0].kind != Kind::Word)
        return false;
    for (std::string_view keyword :
         {"select", "insert", "update", "delete", "merge", "commit", "rollback", "null", "savepoint", "lock",
          "execute", "raise", "return", "if", "call", "perform"})
        if (isWord(t[0], keyword))
            return false;
    // Steps over the dotted name: for a.b.c(1), i goes 1, 3, 5 and stops at the parenthesis. That
    // parenthesis must close at the last token, so f(1) + g(2) is no call.
    size_t i = 1;
    while (i + 1 < t.size() && isSymbol(t[i], '.') && t[i + 1].kind == Kind::Word)
        i += 2;
    if (i == t.size())
        return true;
    return isSymbol(t[i], '(') && matchingParen(t, i) == t.size() - 1;
}

bool hasArgumentList(std::span<const SqlToken> stmt) {
    const Tokens t = trimmed(stmt);
    return !t.empty() && isSymbol(t.back(), ')');
}

// "BEGIN ... END;" with its body, or nothing when the text is no anonymous block.
std::optional<Tokens> blockBody(std::span<const SqlToken> t) {
    const Tokens all = trimmed(t);
    if (all.empty() || !isWord(all.front(), "begin"))
        return std::nullopt;
    // last is one past the final token still considered; the semicolon, the label and END are
    // peeled off in that order. BEGIN a; b; END x; leaves a; b; as the body.
    size_t last = all.size();
    if (isSymbol(all[last - 1], ';'))
        last = significantBack(all, last - 1);
    // An optional label after END.
    if (last > 0 && all[last - 1].kind == Kind::Word && !isWord(all[last - 1], "end")) {
        const size_t before = significantBack(all, last - 1);
        if (before > 0 && isWord(all[before - 1], "end"))
            last = before;
    }
    if (last == 0 || !isWord(all[last - 1], "end"))
        return std::nullopt;
    return Tokens(all.begin() + 1, all.begin() + last - 1);
}

}  // namespace

std::string sqlLiteral(const Param& p) {
    const Variant& v = p.value();
    if (v.isNull())
        return "NULL";
    switch (p.type()) {
        case ParamType::Float:
        case ParamType::Integer:
        case ParamType::LargeInt: {
            const std::string n = v.toString();
            // Without parentheses, x-:n with -5 would read x--5, and -- starts a comment.
            return n.starts_with('-') ? "(" + n + ")" : n;
        }
        case ParamType::Boolean:
            return v.toBool() ? "true" : "false";
        case ParamType::Date:
            return "CAST('" + v.toDateTime().isoText() + "' AS date)";
        case ParamType::DateTime:
            return "CAST('" + v.toDateTime().isoText() + "' AS timestamp)";
        case ParamType::Blob: {
            static constexpr char kHex[] = "0123456789abcdef";
            std::string hex;
            for (unsigned char c : v.toBytes().data) {
                hex += kHex[c >> 4];
                hex += kHex[c & 15];
            }
            return "decode('" + hex + "', 'hex')";
        }
        case ParamType::Unknown:
        case ParamType::String:
        case ParamType::Memo:
            break;
    }
    const std::string s = v.toString();
    // Oracle treats an empty string as NULL.
    if (s.empty())
        return "NULL";
    if (s.find('\0') != std::string::npos)
        throw DatabaseError("Text parameter '" + p.name() + "' holds a NUL byte");
    return quoted(s, '\'');
}

PgStatement translateOracle(std::string_view oracleSql, const ParamList& params) {
    const Tokens tokens = tokenizeSql(oracleSql);
    if (auto setRole = translateSetRole(tokens))
        return *setRole;

    if (std::optional<Tokens> body = blockBody(tokens)) {
        // This text inside the body would end the DO string early.
        if (oracleSql.find(kBlockQuote) != std::string_view::npos)
            throw DatabaseError("Anonymous block holds the text " + std::string(kBlockQuote));
        // Each statement is rewritten by itself, so derived table numbers start at 1 again; the
        // empty piece after the last semicolon is dropped.
        std::vector<Tokens> statements;
        for (Tokens& s :
             splitTopLevel(*body, [](std::span<const SqlToken> t, size_t i) { return isSymbol(t[i], ';'); }))
            if (Tokens stmt = trimmed(s); !stmt.empty())
                statements.push_back(rewriteOuterJoins(aliasDerivedTables(stmt)));

        // A lone call can keep bound parameters, which a DO block cannot.
        if (statements.size() == 1 && isCall(statements[0])) {
            Writer w(params, false);
            w.text("CALL ");
            w.statement(statements[0]);
            // Oracle calls a procedure without arguments by its bare name, but CALL needs the
            // parentheses. The Writer has already added them for owner.package.member, so the
            // written text is checked too: pkg_a.run and own.pkg_a.run both end as CALL
            // pkg_a.run().
            if (!hasArgumentList(statements[0]) && !w.written().ends_with("()"))
                w.text("()");
            return std::move(w).result();
        }
        // Several statements: a DO block, which takes no parameters.
        Writer w(params, true);
        // A single statement that is not a call, and an empty body, also come here.
        w.text("DO ");
        w.text(kBlockQuote);
        w.text("\nBEGIN\n");
        for (const Tokens& stmt : statements) {
            const bool call = isCall(stmt);
            w.text(call ? "CALL " : "");
            w.statement(stmt);
            if (call && !hasArgumentList(stmt) && !w.written().ends_with("()"))
                w.text("()");
            w.text(";\n");
        }
        w.text("END\n");
        w.text(kBlockQuote);
        return std::move(w).result();
    }

    Writer w(params, false);
    w.statement(rewriteOuterJoins(aliasDerivedTables(tokens)));
    return std::move(w).result();
}

}  // namespace platform::db
