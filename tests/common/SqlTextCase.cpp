/*
 * Finds the places in SQL text where case would decide a comparison, a GROUP BY or a DISTINCT,
 * given the set of names of text columns, which, as the comments put it, fold case by their NOCASE
 * collation. textColumns collects those names from the CREATE TABLE statements of a schema script,
 * and schemaTextColumns does this once for the project's schema.sql. cppStrings pulls the string
 * literals out of C++ code, joining adjacent ones as the compiler does, so that SQL written in
 * code can be checked. caseSensitiveSpots tokenizes one statement and has a Scan find each
 * comparison operator, IN, GROUP BY and DISTINCT, mark out its operands, classify each one as a
 * Kind, and report the text of each spot whose result would depend on case.
 */
#include "SqlTextCase.h"

#include <QFile>
#include <QRegularExpression>
#include <vector>

namespace sqlcase {

namespace {

// Param covers :name, @name, $name and ?N. Placeholder is %N, which mentionsText counts as text.
// Op is any other character, or one of the listed two-character operators.
enum class Tok { Name, Param, Placeholder, Text, Number, Op, Open, Close, Comma };

struct Token {
    Tok kind;
    QString word;   // Name: the whole reference in lower case; Op: the operator
    QString column; // Name: its last part, unquoted, in lower case
    // Set anew for each part of a dotted name, so it ends up telling whether the last part was
    // quoted.
    bool quoted = false;
    // Half-open offsets into the statement; text() uses them to cut out the original wording.
    qsizetype begin = 0, end = 0; // in the statement
};

bool nameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
// '$' may appear inside a name but cannot start one.
bool nameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Reads one part of a name at i, quoted or not; returns its end.
qsizetype namePart(const QString& s, qsizetype i, QString& part, bool& quoted) {
    // For example, "[a b]" at 0 closes at 4, so end is 5 and the part is "a b"; a '"' or '`' quote
    // closes on the same character.
    const QChar c = s[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        const qsizetype e = s.indexOf(close, i + 1);
        const qsizetype end = e < 0 ? s.size() : e + 1;
        part = s.mid(i + 1, end - i - 2);
        quoted = true;
        return end;
    }
    // An unquoted part runs over letters, digits, '_' and '$'.
    qsizetype e = i;
    while (e < s.size() && nameChar(s[e]))
        ++e;
    part = s.mid(i, e - i);
    quoted = false;
    return e;
}

// Makes a single pass: spaces and both kinds of comment are dropped, and every other character
// starts exactly one token.
std::vector<Token> tokenize(const QString& s) {
    static const QStringList twoChar{"<>", "!=", "==", "<=", ">=", "||", "<<", ">>"};
    std::vector<Token> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The newline itself is not consumed here; the next round skips it as a space.
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? s.size() : e;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? s.size() : e + 2;
        } else if (c == QLatin1Char('\'')) {
            // A doubled quote stays inside the literal: in 'it''s' the quote at 3 is followed by
            // one at 4, so the search goes on from 5 and ends at the quote at 6.
            qsizetype e = i + 1;
            for (;;) {
                e = s.indexOf(QLatin1Char('\''), e);
                if (e < 0 || e + 1 >= s.size() || s[e + 1] != QLatin1Char('\'')) break;
                e += 2;
            }
            const qsizetype end = e < 0 ? s.size() : e + 1;
            out.push_back({Tok::Text, s.mid(i, end - i), {}, false, i, end});
            i = end;
        } else if (nameStart(c) || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            Token t{Tok::Name, {}, {}, false, i, i};
            QString part;
            qsizetype e = namePart(s, i, part, t.quoted);
            t.word = part;
            // A dot continues the reference only when a letter, '_' or '"' follows it, so T."Col"
            // becomes word t.col and column col.
            while (e + 1 < s.size() && s[e] == QLatin1Char('.') &&
                   (nameStart(s[e + 1]) || s[e + 1] == QLatin1Char('"'))) {
                e = namePart(s, e + 1, part, t.quoted);
                t.word += QLatin1Char('.') + part;
            }
            // The last part's text after its last dot, so a quoted "a.b" gives column b; with no
            // dot, lastIndexOf gives -1 and the whole part is kept.
            t.column = part.mid(part.lastIndexOf(QLatin1Char('.')) + 1).toLower();
            t.word = t.word.toLower();
            t.end = e;
            out.push_back(t);
            i = e;
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) &&
                   nameChar(next)) {
            qsizetype e = i + 1;
            while (e < s.size() && nameChar(s[e]))
                ++e;
            out.push_back({Tok::Param, s.mid(i, e - i), {}, false, i, e});
            i = e;
        } else if (c == QLatin1Char('?')) {
            qsizetype e = i + 1;
            while (e < s.size() && s[e].isDigit())
                ++e;
            out.push_back({Tok::Param, s.mid(i, e - i), {}, false, i, e});
            i = e;
        } else if (c == QLatin1Char('%') && next.isDigit()) {
            qsizetype e = i + 1;
            while (e < s.size() && s[e].isDigit())
                ++e;
            out.push_back({Tok::Placeholder, s.mid(i, e - i), {}, false, i, e});
            i = e;
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            qsizetype e = i;
            while (e < s.size() && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('.')))
                ++e;
            out.push_back({Tok::Number, s.mid(i, e - i), {}, false, i, e});
            i = e;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            const Tok k = c == QLatin1Char('(') ? Tok::Open : c == QLatin1Char(')') ? Tok::Close : Tok::Comma;
            out.push_back({k, QString(c), {}, false, i, i + 1});
            ++i;
        } else {
            // Any other character, ';' and '*' included, becomes an operator of one character
            // unless it starts one of the two-character operators above.
            const QString two = s.mid(i, 2);
            const qsizetype len = twoChar.contains(two) ? 2 : 1;
            out.push_back({Tok::Op, s.mid(i, len), {}, false, i, i + len});
            i += len;
        }
    }
    return out;
}

// Words that are followed by a parenthesis without calling a function.
const QSet<QString>& keywords() {
    static const QSet<QString> k{
        "all",        "and",     "as",     "between",  "by",     "case",   "check",   "collate",
        "create",     "default", "delete", "distinct", "else",   "end",    "except",  "exists",
        "filter",     "from",    "glob",   "group",    "having", "in",     "index",   "insert",
        "intersect",  "into",    "is",     "join",     "key",    "like",   "limit",   "not",
        "null",       "offset",  "on",     "or",       "order",  "over",   "primary", "recursive",
        "references", "select",  "set",    "table",    "then",   "union",  "unique",  "update",
        "using",      "values",  "view",   "when",     "where",  "window", "with"};
    return k;
}

// Functions whose value holds no letters that a case could change.
const QSet<QString>& caseFreeFunctions() {
    static const QSet<QString> f{"abs",       "avg",    "count",  "date",   "datetime", "instr",
                                 "julianday", "length", "random", "round",  "strftime", "sum",
                                 "time",      "total",  "typeof", "unicode"};
    return f;
}

// Column types that mark a column as text in textColumns, and cast targets that keep a column's
// text in classify.
const QSet<QString>& textTypes() {
    static const QSet<QString> t{"text", "char", "varchar", "nvarchar", "clob", "memo"};
    return t;
}

// What an operand gives a comparison.
enum class Kind {
    Column,  // a text column: its NOCASE decides
    Lost,    // a function's value of a text column: compared with case
    Folded,  // lower() or upper(): ASCII letters folded, as NOCASE folds them
    Free,    // nothing a case could change: numbers, NULL, '' or digits
    Value,   // a parameter or a text with letters, in any case
    Unknown, // anything else: a derived column, a subquery, a number's function
};

// Holds the token list of one statement; spots walks it once and collects each spot into found_.
class Scan {
public:
    // sql_ and text_ are kept as references, so both must outlive the Scan, as they do in
    // caseSensitiveSpots.
    Scan(const QString& sql, const QSet<QString>& text) : sql_(sql), text_(text), t_(tokenize(sql)) {}

    QStringList spots() {
        const qsizetype n = qsizetype(t_.size());
        for (qsizetype i = 0; i < n; ++i) {
            const Token& k = t_[size_t(i)];
            // Only these eight operators and "in" start a comparison check.
            if (k.kind == Tok::Op && (k.word == QLatin1String("=") || k.word == QLatin1String("==") ||
                                      k.word == QLatin1String("<>") || k.word == QLatin1String("!=") ||
                                      k.word == QLatin1String("<") || k.word == QLatin1String("<=") ||
                                      k.word == QLatin1String(">") || k.word == QLatin1String(">=")))
                compare(i, false);
            else if (word(i, "in"))
                compare(i, true);
            else if (word(i, "group") && word(i + 1, "by"))
                groupBy(i, i + 2);
            else if (word(i, "distinct"))
                distinct(i);
        }
        return found_;
    }

private:
    const Token& at(qsizetype i) const { return t_[size_t(i)]; }
    qsizetype size() const { return qsizetype(t_.size()); }
    // Bounds-checked, so callers may test i - 1 or i + 1 at either end; a quoted name never
    // matches a word.
    bool word(qsizetype i, const char* w) const {
        return i >= 0 && i < size() && at(i).kind == Tok::Name && !at(i).quoted &&
               at(i).word == QLatin1String(w);
    }
    bool keyword(qsizetype i) const {
        return at(i).kind == Tok::Name && !at(i).quoted && keywords().contains(at(i).word);
    }
    // A call is a name that is not a keyword, directly followed by '(': "count(" is a call, "in ("
    // is not.
    bool isCall(qsizetype i) const {
        return i >= 0 && i + 1 < size() && at(i).kind == Tok::Name && !keyword(i) &&
               at(i + 1).kind == Tok::Open;
    }
    // Counts nesting from the '(' at open; if the parentheses are unbalanced, the result is the
    // last token.
    qsizetype closeOf(qsizetype open) const {
        int depth = 0;
        for (qsizetype i = open; i < size(); ++i) {
            if (at(i).kind == Tok::Open) ++depth;
            if (at(i).kind == Tok::Close && --depth == 0) return i;
        }
        return size() - 1;
    }
    qsizetype openOf(qsizetype close) const {
        int depth = 0;
        for (qsizetype i = close; i >= 0; --i) {
            if (at(i).kind == Tok::Close) ++depth;
            if (at(i).kind == Tok::Open && --depth == 0) return i;
        }
        return 0;
    }
    // The "end" of the "case" at i, and back.
    qsizetype endOfCase(qsizetype i) const {
        int depth = 0;
        for (; i < size(); ++i) {
            if (word(i, "case")) ++depth;
            if (word(i, "end") && --depth == 0) return i;
        }
        return size() - 1;
    }
    qsizetype caseOfEnd(qsizetype i) const {
        int depth = 0;
        for (; i >= 0; --i) {
            if (word(i, "end")) ++depth;
            if (word(i, "case") && --depth == 0) return i;
        }
        return 0;
    }
    // The last and the first token of the operand that starts or ends at i.
    qsizetype primaryEnd(qsizetype i) const {
        if (i >= size()) return size() - 1;
        if (word(i, "case")) return endOfCase(i);
        if (isCall(i)) return closeOf(i + 1);
        if (at(i).kind == Tok::Open) return closeOf(i);
        return i;
    }
    // Mirrors primaryEnd going backwards; a ')' that closes a call reaches back to the function's
    // name.
    qsizetype primaryStart(qsizetype j) const {
        if (j < 0) return 0;
        if (word(j, "end")) return caseOfEnd(j);
        if (at(j).kind == Tok::Close) {
            const qsizetype o = openOf(j);
            return isCall(o - 1) ? o - 1 : o;
        }
        return j;
    }

    // simplified() collapses line breaks and runs of spaces, so a reported spot reads as one line.
    QString text(qsizetype a, qsizetype b) const {
        return sql_.mid(at(a).begin, at(b).end - at(a).begin).simplified();
    }

    // Matched by column part only, so t.x counts when any table has a text column x.
    bool mentionsText(qsizetype a, qsizetype b) const {
        for (qsizetype i = a; i <= b; ++i) {
            const Token& k = at(i);
            if (k.kind == Tok::Placeholder) return true;
            if (k.kind == Tok::Name && !keyword(i) && !isCall(i) && text_.contains(k.column)) return true;
        }
        return false;
    }
    bool mentionsParam(qsizetype a, qsizetype b) const {
        for (qsizetype i = a; i <= b; ++i)
            if (at(i).kind == Tok::Param) return true;
        return false;
    }

    Kind classify(qsizetype a, qsizetype b) const {
        // (x) is x; (select …) and lists are looked at by their callers.
        while (a < b && at(a).kind == Tok::Open && closeOf(a) == b && !word(a + 1, "select")) {
            ++a;
            --b;
        }
        if (a == b) {
            const Token& k = at(a);
            switch (k.kind) {
            case Tok::Name:
                if (k.word == QLatin1String("null")) return Kind::Free;
                // A lone keyword is Unknown, a text column is Column, and any other name is
                // Unknown.
                return !k.quoted && keyword(a)    ? Kind::Unknown
                       : text_.contains(k.column) ? Kind::Column
                                                  : Kind::Unknown;
            case Tok::Param:
                return Kind::Value;
            case Tok::Text: {
                // Only ASCII letters count: 'Ab' is Value, while '123', '' and a text of Chinese
                // characters are Free.
                static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
                return k.word.contains(letter) ? Kind::Value : Kind::Free;
            }
            case Tok::Number:
                return Kind::Free;
            default:
                return Kind::Unknown;
            }
        }
        if (isCall(a) && closeOf(a + 1) == b) {
            const QString fn = at(a).word;
            if (fn == QLatin1String("lower") || fn == QLatin1String("upper")) return Kind::Folded;
            // cast(x as text) is classified as x itself, cast(x as integer) is Free, and a cast
            // with no "as" is Unknown.
            if (fn == QLatin1String("cast")) {
                // A cast keeps the column's collation; one to a number holds no letters.
                for (qsizetype i = a + 2; i < b; ++i) {
                    if (at(i).kind == Tok::Open) i = closeOf(i);
                    if (word(i, "as"))
                        return textTypes().contains(at(i + 1).word) ? classify(a + 2, i - 1) : Kind::Free;
                }
                return Kind::Unknown;
            }
            // For example, length(fName) gives Unknown, as a number does.
            if (caseFreeFunctions().contains(fn)) return Kind::Unknown;
            // Any other function of a text column, such as trim(fName), compares with case; a
            // function of parameters only, such as trim(:p), is Value.
            if (mentionsText(a + 2, b - 1)) return Kind::Lost;
            return mentionsParam(a + 2, b - 1) ? Kind::Value : Kind::Unknown;
        }
        // A subquery in parentheses, or a whole case…end, is Unknown.
        if (at(a).kind == Tok::Open || (word(a, "case") && endOfCase(a) == b)) return Kind::Unknown;
        // An expression of several operands ("a || b") has no collation of its own.
        return mentionsText(a, b) ? Kind::Lost : Kind::Unknown;
    }

    // An operator that binds more tightly than a comparison, so that its operands
    // belong to the compared value.
    bool bindsTighter(qsizetype i) const {
        // compare widens an operand across these operators, so that in "a || b = c" the left
        // operand is "a || b".
        static const QSet<QString> ops{"||", "*", "/", "%", "+", "-", "&", "|", "<<", ">>"};
        return i >= 0 && i < size() && at(i).kind == Tok::Op && ops.contains(at(i).word);
    }

    // The values of "in (…)": a subquery is unknown, a list what its items are.
    Kind classifyList(qsizetype open, qsizetype close) const {
        // Any Lost item makes the list Lost. An empty or all-number list is Free, all
        // lower()/upper() items give Folded, and any other mix is Value: in ('A', 1) gives Value.
        if (word(open + 1, "select")) return Kind::Unknown;
        bool allFree = true, allFolded = true;
        for (const auto& [a, b] : split(open + 1, close - 1)) {
            const Kind k = classify(a, b);
            if (k == Kind::Lost) return Kind::Lost;
            allFree = allFree && k == Kind::Free;
            allFolded = allFolded && k == Kind::Folded;
        }
        return allFree ? Kind::Free : allFolded ? Kind::Folded : Kind::Value;
    }

    // The parts of a..b between its top-level commas.
    std::vector<std::pair<qsizetype, qsizetype>> split(qsizetype a, qsizetype b) const {
        // Commas inside parentheses or case…end do not split, and empty parts between two commas
        // are dropped.
        std::vector<std::pair<qsizetype, qsizetype>> parts;
        qsizetype start = a;
        for (qsizetype i = a; i <= b; ++i) {
            if (at(i).kind == Tok::Open)
                i = closeOf(i);
            else if (word(i, "case"))
                i = endOfCase(i);
            else if (at(i).kind == Tok::Comma) {
                if (i > start) parts.push_back({start, i - 1});
                start = i + 1;
            }
        }
        if (b >= start) parts.push_back({start, b});
        return parts;
    }

    // The collation named after b, or before b ("x collate nocase"); moves b off it.
    QString collationAt(qsizetype& b, qsizetype a) const {
        // For "x collate nocase" with b at nocase, this returns "nocase" and moves b back to x;
        // the check b - 2 >= a keeps the operand from being empty.
        if (b - 2 >= a && word(b - 1, "collate")) {
            const QString c = at(b).word;
            b -= 2;
            return c;
        }
        return {};
    }

    // Marks out the left operand before the operator and the right one after it, classifies both,
    // and reports the whole comparison when case would decide it.
    void compare(qsizetype op, bool in) {
        qsizetype leftEnd = op - 1;
        // In "x not in (…)", the left operand ends before "not".
        if (in && word(leftEnd, "not")) --leftEnd;
        // An operator at the very start or end of the statement has no two operands and is
        // skipped.
        if (leftEnd < 0 || op + 1 >= size()) return;
        qsizetype le = leftEnd;
        const QString leftColl = collationAt(le, 0);
        qsizetype ls = primaryStart(le);
        // ls >= 2 makes sure a tighter-binding operator before the operand has an operand of its
        // own before it.
        while (ls >= 2 && bindsTighter(ls - 1))
            ls = primaryStart(ls - 2);
        const qsizetype rs = op + 1;
        qsizetype re = primaryEnd(rs);
        while (re + 2 < size() && bindsTighter(re + 1))
            re = primaryEnd(re + 2);
        QString rightColl;
        qsizetype end = re;
        // A collation after the right operand is included in the reported text through end.
        if (word(re + 1, "collate") && re + 2 < size()) {
            rightColl = at(re + 2).word;
            end = re + 2;
        }
        const Kind left = classify(ls, le);
        // A parenthesized right side of IN is a list or a subquery; "in :p" is classified as one
        // operand.
        const Kind right = in && at(rs).kind == Tok::Open ? classifyList(rs, re) : classify(rs, re);
        if (leftColl == QLatin1String("nocase") || rightColl == QLatin1String("nocase")) return;
        // Another collation named is chosen on purpose for a column, but not enough for
        // a function's value.
        const auto either = [&](Kind k) { return left == k || right == k; };
        bool lost = false;
        // The order of these checks matters: Column is tested before Lost, so fName = trim(fOther)
        // is not reported, while trim(fName) = 'x' and lower(fName) = :p are.
        if (either(Kind::Free) || either(Kind::Column))
            lost = false; // the column's NOCASE decides
        else if (either(Kind::Lost))
            lost = true;
        else
            lost = either(Kind::Folded) && either(Kind::Value);
        if (lost) found_ << text(ls, end);
    }

    // A grouped or distinct term: lost when it is a function's text of a column
    // without NOCASE of its own. A column grouped with another collation named is
    // grouped so on purpose ("x collate binary", to be folded later).
    void term(const QString& what, qsizetype a, qsizetype b, qsizetype select) {
        qsizetype e = b;
        if (collationAt(e, a) == QLatin1String("nocase")) return;
        qsizetype ra = a, rb = e;
        // A single-token term may be an alias or a position: in "select trim(fName) n … group by
        // 1", the 1 resolves to trim(fName), which is Lost, and "group by 1" is reported.
        if (select >= 0 && a == e) {
            resolve(select, ra, rb);
            if (collationAt(rb, ra) == QLatin1String("nocase")) return;
        }
        if (classify(ra, rb) == Kind::Lost) found_ << what + QLatin1Char(' ') + text(a, b);
    }

    // The items of the select list that starts after the "select" at s, each without
    // its alias; alias names the alias of each.
    std::vector<std::pair<qsizetype, qsizetype>> selectItems(qsizetype s,
                                                             QStringList* alias = nullptr) const {
        // The list ends at "from" or at a ')' of this level, skipping nested parentheses and
        // case…end.
        qsizetype a = s + 1;
        if (word(a, "distinct") || word(a, "all")) ++a;
        qsizetype b = a;
        while (b < size() && !word(b, "from") && at(b).kind != Tok::Close) {
            if (at(b).kind == Tok::Open)
                b = closeOf(b);
            else if (word(b, "case"))
                b = endOfCase(b);
            ++b;
        }
        std::vector<std::pair<qsizetype, qsizetype>> items = split(a, b - 1);
        for (auto& [ia, ib] : items) {
            QString name;
            // Both "expr as n" and "expr n" give alias n, the latter only when a ')' or a name
            // precedes n and "collate" is not directly before it; an item without an alias still
            // adds "", so aliases line up with the items by index.
            if (ib - 1 > ia && word(ib - 1, "as")) {
                name = at(ib).word;
                ib -= 2;
            } else if (ib > ia && at(ib).kind == Tok::Name && !keyword(ib) && !word(ib - 1, "collate") &&
                       (at(ib - 1).kind == Tok::Close || at(ib - 1).kind == Tok::Name)) {
                name = at(ib).word;
                ib -= 1;
            }
            if (alias) *alias << name;
        }
        return items;
    }

    // A grouped term that names a result column, by its number or its alias, stands
    // for that column's expression.
    void resolve(qsizetype select, qsizetype& a, qsizetype& b) const {
        QStringList alias;
        const auto items = selectItems(select, &alias);
        const Token& k = at(a);
        bool number = false;
        // toInt fails on "1.5", so only whole numbers are taken as positions.
        const int n = k.kind == Tok::Number ? k.word.toInt(&number) : 0;
        int index = -1;
        if (number)
            index = n - 1;
        else if (k.kind == Tok::Name && !k.word.contains(QLatin1Char('.')) && !text_.contains(k.column))
            index = int(alias.indexOf(k.word));
        // A position out of range or an unknown alias leaves a and b unchanged.
        if (index < 0 || index >= int(items.size())) return;
        a = items[size_t(index)].first;
        b = items[size_t(index)].second;
    }

    // The "select" of the statement level at i, or -1.
    qsizetype selectOf(qsizetype i) const {
        // Walks back over whole parenthesized groups; reaching an unmatched '(' first means no
        // select on this level, so the result is -1.
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (at(j).kind == Tok::Close)
                j = openOf(j);
            else if (at(j).kind == Tok::Open)
                return -1;
            else if (word(j, "select"))
                return j;
        }
        return -1;
    }

    void groupBy(qsizetype g, qsizetype first) {
        qsizetype b = first;
        // The grouped terms end at a ')' of this level, at the next clause or set operator, or at
        // ';'.
        while (b < size() && at(b).kind != Tok::Close && !word(b, "having") && !word(b, "order") &&
               !word(b, "limit") && !word(b, "window") && !word(b, "union") && !word(b, "except") &&
               !word(b, "intersect") && !(at(b).kind == Tok::Op && at(b).word == QLatin1String(";"))) {
            if (at(b).kind == Tok::Open)
                b = closeOf(b);
            else if (word(b, "case"))
                b = endOfCase(b);
            ++b;
        }
        const qsizetype select = selectOf(g);
        for (const auto& [a, e] : split(first, b - 1))
            term(QStringLiteral("group by"), a, e, select);
    }

    void distinct(qsizetype d) {
        // For "select distinct", each select item is a term, with no alias lookup.
        if (word(d - 1, "select")) {
            for (const auto& [a, b] : selectItems(d - 1))
                term(QStringLiteral("distinct"), a, b, -1);
        } else if (d > 0 && at(d - 1).kind == Tok::Open && d + 1 < size()) {
            // For "count(distinct …)", the term runs from after "distinct" up to the token before
            // the call's ')'.
            term(QStringLiteral("distinct"), d + 1, closeOf(d - 1) - 1, -1); // count(distinct …)
        }
    }

    const QString& sql_;
    const QSet<QString>& text_;
    std::vector<Token> t_;
    QStringList found_;
};

} // namespace

// For example, "create table t (fName varchar(20) collate nocase, fQty int)" yields fname. Names
// from all tables go into one set, in lower case.
QSet<QString> textColumns(const QString& schemaScript) {
    QSet<QString> names;
    static const QRegularExpression table(QStringLiteral("^\\s*create\\s+table\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^\\s*\"?(\\w+)\"?\\s+(\\w+)"));
    for (const QString& statement : sqlStatements(schemaScript)) {
        if (!statement.contains(table)) continue;
        const qsizetype open = statement.indexOf(QLatin1Char('('));
        const qsizetype close = statement.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open) continue;
        // One definition a line or between top-level commas.
        QString body = statement.mid(open + 1, close - open - 1);
        int depth = 0;
        // Nesting depth keeps commas inside varchar(20,2) or check(…) from splitting a definition.
        for (QChar& c : body) {
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')')) --depth;
            if (c == QLatin1Char(',') && depth == 0) c = QLatin1Char('\n');
        }
        for (const QString& line : body.split(QLatin1Char('\n'))) {
            // A constraint line such as "primary key (a, b)" reads as name primary with type key,
            // which is not a text type, so it is skipped.
            const QRegularExpressionMatch m = column.match(line);
            if (m.hasMatch() && textTypes().contains(m.captured(2).toLower()))
                names.insert(m.captured(1).toLower());
        }
    }
    return names;
}

const QSet<QString>& schemaTextColumns() {
    // Read once per process; if the file cannot be opened, the set is empty and no name counts as
    // a text column.
    static const QSet<QString> names = [] {
        QFile f(QStringLiteral(TEST_SOURCE_DIR "/tools/mkdb/schema.sql"));
        return f.open(QIODevice::ReadOnly) ? textColumns(QString::fromUtf8(f.readAll())) : QSet<QString>{};
    }();
    return names;
}

QStringList caseSensitiveSpots(const QString& sql, const QSet<QString>& text) {
    return Scan(sql, text).spots();
}

QStringList cppStrings(const QString& code) {
    // The alternatives are line comment, block comment, raw string with its delimiter, ordinary
    // string, and char literal; matching char literals keeps '"' from starting a string.
    static const QRegularExpression token(
        QStringLiteral(
            "//[^\\n]*|/\\*.*?\\*/"
            "|R\"([^(\\s]*)\\((.*?)\\)\\1\"|\"((?:[^\"\\\\\\n]|\\\\.)*)\"|'(?:[^'\\\\\\n]|\\\\.)*'"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList texts;
    QString current;
    qsizetype lastEnd = -1;
    for (auto it = token.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString t = m.captured();
        // Two literals are adjacent when only whitespace lies between them, so "select a " "from
        // t" yields one text, "select a from t". Escapes are kept as written.
        const bool adjacent =
            lastEnd >= 0 && code.mid(lastEnd, m.capturedStart() - lastEnd).trimmed().isEmpty();
        if (t.startsWith(QLatin1Char('/'))) {
            // Moving lastEnd past such a comment lets the next part still count as adjacent.
            if (adjacent) lastEnd = m.capturedEnd(); // a comment between two parts of one text
            continue;
        }
        if (t.startsWith(QLatin1Char('\''))) continue;
        const QString text = t.startsWith(QLatin1Char('R')) ? m.captured(2) : m.captured(3);
        // A literal that is not adjacent closes the text collected so far.
        if (!adjacent && !current.isEmpty()) texts << current, current.clear();
        current += text;
        lastEnd = m.capturedEnd();
    }
    if (!current.isEmpty()) texts << current;
    return texts;
}

QStringList sqlStatements(const QString& script) {
    // Removes each -- to the end of its line, then splits at each ';'; the piece after the last
    // ';' is returned as well.
    static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
    return QString(script).remove(comment).split(QLatin1Char(';'));
}

} // namespace sqlcase
