#include "platform/oracle/OuterJoins.h"

#include <algorithm>
#include <string>

#include "platform/oracle/SqlTokens.h"
#include "platform/text/Text.h"
#include "platform/values/Errors.h"
#include "platform/values/Params.h"

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

// Position just after "(+)" starting at i (blanks allowed inside), or 0 when there is none.
size_t outerJoinMarkEnd(std::span<const SqlToken> t, size_t i) {
    if (!isSymbol(t[i], '('))
        return 0;
    const size_t plus = significant(t, i + 1);
    if (plus >= t.size() || !isSymbol(t[plus], '+'))
        return 0;
    const size_t close = significant(t, plus + 1);
    return close < t.size() && isSymbol(t[close], ')') ? close + 1 : 0;
}

bool hasOuterJoinMark(std::span<const SqlToken> t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (outerJoinMarkEnd(t, i))
            return true;
    return false;
}

void append(Tokens& out, std::span<const SqlToken> tokens) {
    out.insert(out.end(), tokens.begin(), tokens.end());
}

// Phase 1: each parenthesised subquery is rewritten on its own; everything else is copied.
Tokens withSubqueriesRewritten(std::span<const SqlToken> block) {
    Tokens t;
    for (size_t i = 0; i < block.size(); ++i) {
        if (!isSymbol(block[i], '(') || outerJoinMarkEnd(block, i)) {
            t.push_back(block[i]);
            continue;
        }
        const size_t close = matchingParen(block, i);
        const size_t first = significant(block, i + 1);
        const std::span<const SqlToken> inside = block.subspan(i + 1, close - i - 1);
        t.push_back(block[i]);
        if (first < close && isWord(block[first], "select"))
            append(t, rewriteOuterJoins(inside));
        else
            append(t, inside);
        t.push_back(block[close]);
        i = close;
    }
    return t;
}

// Phase 2: the query blocks of a set operation are rewritten one by one. Returns the positions of
// the depth-0 UNION, MINUS and INTERSECT that separate them.
std::vector<size_t> setOperators(std::span<const SqlToken> t) {
    std::vector<size_t> positions;
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        depth += isSymbol(t[i], '(') ? 1 : isSymbol(t[i], ')') ? -1 : 0;
        if (depth == 0 && (isWord(t[i], "union") || isWord(t[i], "minus") || isWord(t[i], "intersect")))
            positions.push_back(i);
    }
    return positions;
}

// Phase 3: where FROM and WHERE begin and where the conditions end, at depth 0; t.size() when absent.
struct Clauses {
    size_t from, where, end;
};

Clauses findClauses(std::span<const SqlToken> t) {
    Clauses c{t.size(), t.size(), t.size()};
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        depth += isSymbol(t[i], '(') ? 1 : isSymbol(t[i], ')') ? -1 : 0;
        if (depth != 0 || t[i].kind != Kind::Word)
            continue;
        if (c.from == t.size() && isWord(t[i], "from"))
            c.from = i;
        else if (c.from < t.size() && c.where == t.size() && isWord(t[i], "where"))
            c.where = i;
        else if (c.where < t.size() && c.end == t.size())
            for (std::string_view stop : {"group", "order", "having", "connect"})
                if (isWord(t[i], stop))
                    c.end = i;
    }
    return c;
}

// Phase 4: the tables of FROM and the conditions of WHERE.
struct FromItem {
    Tokens tokens;
    std::string alias;       // the last name of the item: its alias, or the table's own name
    std::vector<Tokens> on;  // the conditions that mark this table with (+)
};

std::string lastName(std::span<const SqlToken> item) {
    for (size_t i = item.size(); i-- > 0;)
        if (item[i].kind == Kind::Word || item[i].kind == Kind::QuotedName)
            return item[i].text;
    return {};
}

std::vector<FromItem> fromItems(std::span<const SqlToken> from) {
    std::vector<FromItem> items;
    for (const Tokens& item :
         splitTopLevel(from, [](std::span<const SqlToken> s, size_t i) { return isSymbol(s[i], ','); }))
        items.push_back({trimmed(item), lastName(item), {}});
    return items;
}

std::vector<Tokens> whereConditions(std::span<const SqlToken> where) {
    return splitTopLevel(where, [](std::span<const SqlToken> s, size_t i) {
        if (!isWord(s[i], "and"))
            return false;
        for (size_t j = i; j-- > 0;) {  // the AND of "BETWEEN x AND y" is no separator
            if (isWord(s[j], "between"))
                return false;
            if (isWord(s[j], "and"))
                break;
        }
        return true;
    });
}

// Phase 5: each marked condition, without its marks, goes to the ON clause of the table it marks.
struct MarkedCondition {
    std::string alias;
    Tokens tokens;
};

// Removes the marks of a condition and names the one table they mark. Oracle refuses (+) beside an
// OR, and a condition marking two tables would join one of them wrongly.
MarkedCondition takeOuterMarks(const Tokens& condition) {
    MarkedCondition out;
    for (size_t i = 0; i < condition.size(); ++i) {
        if (isWord(condition[i], "or"))
            throw DatabaseError("Outer join (+) is not allowed in a condition with OR");
        const size_t end = outerJoinMarkEnd(condition, i);
        if (!end) {
            out.tokens.push_back(condition[i]);
            continue;
        }
        // The marked column is "alias.column" right before the mark.
        const size_t column = significantBack(condition, i);
        if (column < 3 || !isSymbol(condition[column - 2], '.') || condition[column - 3].kind != Kind::Word)
            throw DatabaseError("Outer join (+) needs a column written as alias.column");
        const std::string& alias = condition[column - 3].text;
        if (!out.alias.empty() && !equalsIgnoreCase(out.alias, alias))
            throw DatabaseError("Outer join (+) marks two tables in one condition: '" + out.alias +
                                "' and '" + alias + "'");
        out.alias = alias;
        i = end - 1;
    }
    return out;
}

// Returns the conditions that stay in WHERE.
std::vector<Tokens> attachMarkedConditions(const std::vector<Tokens>& conditions,
                                           std::vector<FromItem>& items) {
    std::vector<Tokens> remaining;
    for (const Tokens& condition : conditions) {
        if (!hasOuterJoinMark(condition)) {
            remaining.push_back(trimmed(condition));
            continue;
        }
        MarkedCondition marked = takeOuterMarks(condition);
        auto item = std::ranges::find_if(
            items, [&](const FromItem& it) { return equalsIgnoreCase(it.alias, marked.alias); });
        if (item == items.end())
            throw DatabaseError("Outer join (+) names '" + marked.alias + "', which is not in FROM");
        item->on.push_back(trimmed(marked.tokens));
    }
    return remaining;
}

// Phase 6: the order of the joins. The tables no mark names come first; then each outer table, in
// FROM order, once every table its ON clause names has been joined.
bool namesTable(const FromItem& item, const FromItem& other) {
    for (const Tokens& condition : item.on)
        for (size_t i = 0; i + 1 < condition.size(); ++i)
            if (condition[i].kind == Kind::Word && isSymbol(condition[i + 1], '.') &&
                !(i > 0 && isSymbol(condition[i - 1], '.')) &&
                equalsIgnoreCase(condition[i].text, other.alias))
                return true;
    return false;
}

std::vector<const FromItem*> joinOrder(const std::vector<FromItem>& items) {
    std::vector<const FromItem*> order, waiting;
    for (const FromItem& item : items)
        (item.on.empty() ? order : waiting).push_back(&item);
    if (order.empty())
        throw DatabaseError("Outer join (+) on every table of FROM");
    auto joined = [&](const FromItem& item) { return std::ranges::find(order, &item) != order.end(); };
    auto ready = [&](const FromItem* item) {
        return std::ranges::none_of(items, [&](const FromItem& other) {
            return &other != item && !joined(other) && namesTable(*item, other);
        });
    };
    while (!waiting.empty()) {
        const auto next = std::ranges::find_if(waiting, ready);
        if (next == waiting.end()) {
            std::string names;
            for (const FromItem* item : waiting)
                names += (names.empty() ? "'" : ", '") + item->alias + "'";
            throw DatabaseError("Outer join (+) conditions of " + names + " name each other in a cycle");
        }
        order.push_back(*next);
        waiting.erase(next);
    }
    return order;
}

// Phase 7: the FROM clause as joins and what stays of WHERE.
void appendJoined(Tokens& out, const std::vector<Tokens>& parts, std::string_view separator) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.insert(out.end(), {space(), word(std::string(separator)), space()});
        append(out, parts[i]);
    }
}

Tokens joinedFrom(const std::vector<const FromItem*>& order) {
    Tokens out;
    for (const FromItem* item : order) {
        if (item->on.empty()) {
            if (!out.empty())
                out.insert(out.end(), {space(), word("CROSS"), space(), word("JOIN"), space()});
            append(out, item->tokens);
            continue;
        }
        out.insert(out.end(), {space(), word("LEFT"), space(), word("JOIN"), space()});
        append(out, item->tokens);
        out.insert(out.end(), {space(), word("ON"), space()});
        appendJoined(out, item->on, "AND");
    }
    return out;
}

Tokens rewriteQueryBlock(std::span<const SqlToken> t) {
    const Clauses c = findClauses(t);
    if (c.where == t.size() || !hasOuterJoinMark(t.subspan(c.where, c.end - c.where)))
        return Tokens(t.begin(), t.end());
    std::vector<FromItem> items = fromItems(t.subspan(c.from + 1, c.where - c.from - 1));
    const std::vector<Tokens> remaining =
        attachMarkedConditions(whereConditions(t.subspan(c.where + 1, c.end - c.where - 1)), items);

    Tokens out(t.begin(), t.begin() + c.from + 1);
    out.push_back(space());
    append(out, joinedFrom(joinOrder(items)));
    if (!remaining.empty()) {
        out.insert(out.end(), {space(), word("WHERE"), space()});
        appendJoined(out, remaining, "AND");
    }
    out.push_back(space());
    append(out, t.subspan(c.end));
    return out;
}

}  // namespace

Tokens rewriteOuterJoins(std::span<const SqlToken> block) {
    const Tokens t = withSubqueriesRewritten(block);
    const std::span<const SqlToken> all(t);
    Tokens out;
    size_t start = 0;
    for (size_t separator : setOperators(all)) {
        append(out, rewriteQueryBlock(all.subspan(start, separator - start)));
        out.push_back(t[separator]);
        start = separator + 1;
    }
    append(out, rewriteQueryBlock(all.subspan(start)));
    return out;
}

}  // namespace platform::db
