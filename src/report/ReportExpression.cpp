/*
 * Parses and evaluates report expressions. A recursive-descent Parser turns the text into a tree
 * of Node values, and an Evaluator walks that tree against a TExpressionScope, which supplies data
 * set rows, page counters, supplied variables and band rows for aggregates. Values travel as the
 * tagged Value type and are converted from and back to QVariant at the edges. Every error is
 * thrown as a Failure, which only the exported functions at the end catch and turn into an error
 * string or a plain fallback. ExpandText finds bracketed expressions in template text, splits off
 * any inline "#n", "#d" or "#b" format, then evaluates and formats each one, while report
 * variables written as expressions are evaluated by name through the same path with a depth
 * counter.
 */
#include "report/ReportExpression.h"

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Carries the user-facing message. Parse and evaluation errors travel as this exception, so deeply
// recursive code can abort in one step, and only the exported functions at the bottom catch it.
struct Failure
{
    QString message;
};

// Never returns, so functions such as numberOf and momentOf can end with a call to it and need no
// return statement.
[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

// ---- values -------------------------------------------------------------

enum class DateKind { DateTime, Date, Time };

// A tagged value: kind selects which one of number, text, moment or flag is meaningful, and the
// other fields keep their defaults.
struct Value
{
    // Null is the default kind, so a default-constructed Value, as in `return {}`, is the empty
    // value that most operators pass through.
    enum Kind { Null, Number, Text, Moment, Flag } kind = Null;
    double number = 0;
    QString text;
    QDateTime moment;
    // Only meaningful for Moment. Date and Time moments are still stored as a full QDateTime, a
    // Date at midnight and a Time on the fixed epoch day, so arithmetic and comparison treat all
    // three alike; the tag only changes how plainText prints them.
    DateKind dateKind = DateKind::DateTime;
    bool flag = false;

    static Value ofNumber(double v) { return Value{Number, v, {}, {}, DateKind::DateTime, false}; }
    static Value ofText(const QString &v) { return Value{Text, 0, v, {}, DateKind::DateTime, false}; }
    static Value ofFlag(bool v) { return Value{Flag, 0, {}, {}, DateKind::DateTime, v}; }
    static Value ofMoment(const QDateTime &v, DateKind k = DateKind::DateTime)
    {
        return Value{Moment, 0, {}, v, k, false};
    }
};

// Invalid or null variants become Null. All integer and floating types become Number as a double,
// so very large 64-bit integers lose precision. Dates and times become Moments tagged with their
// kind, and anything else falls back to its string form as Text.
Value fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value::ofFlag(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Value::ofNumber(v.toDouble());
    case QMetaType::QDate:
        return Value::ofMoment(v.toDate().startOfDay(), DateKind::Date);
    case QMetaType::QTime:
        // A bare time is placed on the same epoch day that momentOf counts day numbers from, so
        // two times compare and subtract by time of day alone.
        return Value::ofMoment(QDateTime(QDate(1899, 12, 30), v.toTime()), DateKind::Time);
    case QMetaType::QDateTime:
        return Value::ofMoment(v.toDateTime());
    default:
        return Value::ofText(v.toString());
    }
}

// Inverse of fromVariant, except that the DateKind tag is lost: dates and times both come back as
// a QDateTime. Null gives an invalid QVariant.
QVariant toVariant(const Value &v)
{
    switch (v.kind) {
    case Value::Number:
        return v.number;
    case Value::Text:
        return v.text;
    case Value::Moment:
        return v.moment;
    case Value::Flag:
        return v.flag;
    case Value::Null:
        break;
    }
    return {};
}

// Trims, then parses. Text that does not parse, empty text and non-finite results all give
// nullopt, so infinities cannot enter arithmetic.
std::optional<double> numberOfText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Canonical text of a value, used for concatenation, text comparison, error messages and
// unformatted display.
QString plainText(const Value &v)
{
    switch (v.kind) {
    case Value::Null:
        return {};
    case Value::Number:
        return PlainNumberText(v.number);
    case Value::Text:
        return v.text;
    case Value::Flag:
        return v.flag ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Moment:
        // A DateTime whose time is exactly midnight prints as a date only. A moment at 00:00:00
        // prints as "yyyy-MM-dd", while one at 08:30 also prints its time.
        if (v.dateKind == DateKind::Date ||
            (v.dateKind == DateKind::DateTime && v.moment.time() == QTime(0, 0)))
            return v.moment.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.dateKind == DateKind::Time)
            return v.moment.time().toString(QStringLiteral("hh:mm:ss"));
        return v.moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return {};
}

// Only used to name the offending kind in numberOf's error message.
const char *kindName(const Value &v)
{
    switch (v.kind) {
    case Value::Null:
        return "空值";
    case Value::Number:
        return "数字";
    case Value::Text:
        return "文本";
    case Value::Moment:
        return "日期";
    case Value::Flag:
        return "逻辑值";
    }
    return "";
}

// Flags give 1 or 0, and text is parsed as numberOfText does, so "  12.5 " gives 12.5. Null,
// Moments and non-numeric text fail, with where naming the operator or function.
double numberOf(const Value &v, const QString &where)
{
    if (v.kind == Value::Number)
        return v.number;
    if (v.kind == Value::Flag)
        return v.flag ? 1 : 0;
    if (v.kind == Value::Text)
        if (const auto n = numberOfText(v.text))
            return *n;
    fail(QStringLiteral("%1 需要数字，得到%2“%3”").arg(where, QString::fromUtf8(kindName(v)), plainText(v)));
}

// Nonzero numbers are true and Null is false. Text counts only if it is "true" or "false" in any
// letter case. Anything else fails, including Moments and text such as "1".
bool flagOf(const Value &v, const QString &where)
{
    if (v.kind == Value::Flag)
        return v.flag;
    if (v.kind == Value::Number)
        return v.number != 0;
    if (v.kind == Value::Null)
        return false;
    if (v.kind == Value::Text) {
        if (v.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    fail(QStringLiteral("%1 需要逻辑值，得到“%2”").arg(where, plainText(v)));
}

// A number of days as milliseconds; beyond a few hundred thousand years there is
// no date to compute.
qint64 msecsOfDays(double days, const QString &where)
{
    // The negated comparison also rejects NaN, which compares false with everything. For example,
    // 1.5 days gives 129600000 ms.
    if (!(std::fabs(days) <= 1e8))
        fail(QStringLiteral("%1 的天数 %2 超出日期范围").arg(where, PlainNumberText(days)));
    // llround rounds half away from zero to whole milliseconds.
    return qint64(std::llround(days * 86400000.0));
}

// Moments pass through unchanged. Numbers count days from the fixed epoch, so 1.5 is noon on the
// day after it. Text is tried against four formats in order, and the first valid parse wins.
QDateTime momentOf(const Value &v, const QString &where)
{
    if (v.kind == Value::Moment)
        return v.moment;
    if (v.kind == Value::Number) // days since 1899-12-30, as Delphi counts
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(msecsOfDays(v.number, where));
    if (v.kind == Value::Text) {
        // fromString must match the whole trimmed string, so text carrying a time only matches a
        // format with a time part, and the slash forms accept single-digit months and days.
        for (const QString &f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                                 QStringLiteral("yyyy/M/d H:mm:ss"), QStringLiteral("yyyy/M/d")}) {
            const QDateTime moment = QDateTime::fromString(v.text.trimmed(), f);
            if (moment.isValid())
                return moment;
        }
    }
    fail(QStringLiteral("%1 需要日期，得到“%2”").arg(where, plainText(v)));
}

// Whole days and fractions between two moments, as Delphi date arithmetic has it.
double daysBetween(const QDateTime &from, const QDateTime &to)
{
    // Signed: positive when to is after from. Two moments 36 hours apart give 1.5.
    return double(from.msecsTo(to)) / 86400000.0;
}

// A character position or count from a number; out-of-range values stop at the ends.
qsizetype position(double value)
{
    // NaN cannot be converted meaningfully, so it becomes 0. The ±1e15 bound keeps the cast in
    // range, and callers clamp further.
    if (std::isnan(value))
        return 0;
    return qsizetype(qBound(-1e15, value, 1e15));
}

// Rounds to fifteen significant digits, so that sums of prices carry no binary dust.
double tidy(double value)
{
    // Zero, infinities and NaN pass untouched. Other values go through a 15-digit decimal string,
    // so 0.1 + 0.2, which is stored as 0.30000000000000004, becomes 0.3.
    if (!std::isfinite(value) || value == 0)
        return value;
    return QString::number(value, 'g', 15).toDouble();
}

// ---- syntax tree --------------------------------------------------------

struct Node;
using NodePtr = std::unique_ptr<Node>;

// One tree node; type selects which fields are used. Literal uses literal, Field uses name for the
// data set plus field, Variable and Call use name, and Unary and Binary use name as the operator.
// args owns the children, so destroying the root frees the whole tree recursively.
struct Node
{
    // Defaults to Literal. That is why variable() can return a true, false or null node after
    // setting only its literal.
    enum Type { Literal, Field, Variable, Call, Unary, Binary } type = Literal;
    Value literal;
    QString name;  // field: data set; variable; function; operator
    QString field; // field name
    std::vector<NodePtr> args;
    // Filled in by Parser::measured; leaves keep 1.
    int depth = 1; // levels of the tree from this node down
};

// Deeper trees are refused: evaluating (and freeing) a tree recurses once per
// level, and "1+1+…+1" nests one level per operator.
constexpr int kMaxTreeDepth = 256;

// Matched case-insensitively. The parser uses this to forbid nesting aggregates, while
// Evaluator::call checks the same five names with its own comparisons.
bool isAggregate(const QString &name)
{
    static const QStringList names = {"sum", "avg", "min", "max", "count"};
    return names.contains(name.toLower());
}

// The letter test is Unicode-aware, so identifiers may use non-Latin letters. Digits may follow
// the first character but cannot start a name.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == '_';
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

// Recursive-descent parser over one source string. Precedence runs from loosest to tightest:
// or/xor, and, not, a single comparison, + and -, then * / div mod, then unary sign, then
// primaries. m_p is the one cursor every method advances. Construct one parser per expression and
// call parse once.
class Parser
{
public:
    // m_s is held by reference, so the source must outlive the parser; evaluate passes its own
    // parameter, which does.
    explicit Parser(const QString &source) : m_s(source) {}

    NodePtr parse()
    {
        // Any non-blank text left after the top-level expression is an error that shows up to 10
        // characters from the 1-based position. For "1 2", parsing stops at the 2.
        NodePtr node = parseOr();
        skipSpace();
        if (m_p < m_s.size())
            fail(QStringLiteral("语法错误：位置 %1 的“%2”无法理解").arg(m_p + 1).arg(m_s.mid(m_p, 10)));
        return node;
    }

private:
    void skipSpace()
    {
        while (m_p < m_s.size() && m_s[m_p].isSpace())
            ++m_p;
    }
    // Matches case-insensitively and requires that no identifier character follows, so "order"
    // does not begin with the keyword "or". Does not move the cursor past the word.
    bool atKeyword(const char *word)
    {
        skipSpace();
        const QLatin1String w(word);
        if (m_s.mid(m_p, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_p + w.size();
        return end >= m_s.size() || !isIdentChar(m_s[end]);
    }
    bool takeKeyword(const char *word)
    {
        if (!atKeyword(word))
            return false;
        // The keyword is ASCII, so strlen equals the span that atKeyword just matched.
        m_p += qsizetype(strlen(word));
        return true;
    }
    // Exact, case-sensitive match. Callers try "<=" before "<", so the longer symbol wins.
    bool takeSymbol(const QString &symbol)
    {
        skipSpace();
        if (m_s.mid(m_p, symbol.size()) != symbol)
            return false;
        m_p += symbol.size();
        return true;
    }
    // Sets the depth of a node from its arguments.
    static NodePtr measured(NodePtr node)
    {
        // A node is one level deeper than its deepest child: 1+2 has depth 2, and (1+2)*3 has
        // depth 3.
        for (const NodePtr &arg : node->args)
            node->depth = qMax(node->depth, arg->depth + 1);
        // This bounds the tree the Evaluator recurses over. It covers left-leaning chains such as
        // 1+1+1, which the loops build without nesting parser calls and so without tripping the
        // Depth guard.
        if (node->depth > kMaxTreeDepth)
            fail(QStringLiteral("表达式太长或嵌套太深（超过 %1 层）").arg(kMaxTreeDepth));
        return node;
    }
    static NodePtr binary(const QString &op, NodePtr left, NodePtr right)
    {
        auto node = std::make_unique<Node>();
        node->type = Node::Binary;
        node->name = op;
        node->args.push_back(std::move(left));
        node->args.push_back(std::move(right));
        return measured(std::move(node));
    }

    // Guards the recursion of nested parentheses, signs and "not".
    struct Depth
    {
        // Increments the shared counter on entry, and the destructor decrements it, also when fail
        // throws, so the count always matches the live recursion. Parsing stops beyond 200 nested
        // levels.
        explicit Depth(int &depth) : m_depth(depth)
        {
            if (++m_depth > 200)
                fail(QStringLiteral("表达式嵌套太深"));
        }
        ~Depth() { --m_depth; }
        int &m_depth;
    };

    // Loops instead of recursing per operator, so "a or b xor c" groups as ((a or b) xor c). Only
    // parseOr, parseNot and parseUnary take a Depth, and every recursive cycle passes through one
    // of them: parentheses and call arguments re-enter here, and "not" and signs recurse on
    // themselves.
    NodePtr parseOr()
    {
        const Depth depth(m_depth);
        NodePtr left = parseAnd();
        for (;;) {
            if (takeKeyword("or"))
                left = binary(QStringLiteral("or"), std::move(left), parseAnd());
            else if (takeKeyword("xor"))
                left = binary(QStringLiteral("xor"), std::move(left), parseAnd());
            else
                return left;
        }
    }
    // "and" binds tighter than "or", so "a or b and c" is a or (b and c).
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (takeKeyword("and"))
            left = binary(QStringLiteral("and"), std::move(left), parseNot());
        return left;
    }
    // "not" applies to a whole comparison: "not a = b" parses as not (a = b).
    NodePtr parseNot()
    {
        const Depth depth(m_depth);
        if (takeKeyword("not")) {
            auto node = std::make_unique<Node>();
            node->type = Node::Unary;
            node->name = QStringLiteral("not");
            node->args.push_back(parseNot());
            return measured(std::move(node));
        }
        return parseCompare();
    }
    // At most one comparison is taken. In "a < b < c", the second "<" is left unread and parse()
    // reports it. Two-character operators are tried before their one-character prefixes, and "!="
    // is stored as "<>" so the evaluator knows only one spelling.
    NodePtr parseCompare()
    {
        NodePtr left = parseAdd();
        for (const QString &op :
             {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!="),
              QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")}) {
            if (takeSymbol(op))
                return binary(op == QLatin1String("!=") ? QStringLiteral("<>") : op, std::move(left),
                              parseAdd());
        }
        return left;
    }
    // Left-associative: "10-3-2" is (10-3)-2, which is 5.
    NodePtr parseAdd()
    {
        NodePtr left = parseMul();
        for (;;) {
            if (takeSymbol(QStringLiteral("+")))
                left = binary(QStringLiteral("+"), std::move(left), parseMul());
            else if (takeSymbol(QStringLiteral("-")))
                left = binary(QStringLiteral("-"), std::move(left), parseMul());
            else
                return left;
        }
    }
    // "div" and "mod" need a word boundary, so "7 div 2" works but "7 divx 2" leaves "divx 2"
    // unread.
    NodePtr parseMul()
    {
        NodePtr left = parseUnary();
        for (;;) {
            if (takeSymbol(QStringLiteral("*")))
                left = binary(QStringLiteral("*"), std::move(left), parseUnary());
            else if (takeSymbol(QStringLiteral("/")))
                left = binary(QStringLiteral("/"), std::move(left), parseUnary());
            else if (takeKeyword("div"))
                left = binary(QStringLiteral("div"), std::move(left), parseUnary());
            else if (takeKeyword("mod"))
                left = binary(QStringLiteral("mod"), std::move(left), parseUnary());
            else
                return left;
        }
    }
    // Signs bind tighter than * and /, so "-2*3" is (-2)*3, and signs may repeat: "--3" is -(-3).
    // A plus sign just returns its operand and adds no node.
    NodePtr parseUnary()
    {
        const Depth depth(m_depth);
        skipSpace();
        if (m_p < m_s.size() && (m_s[m_p] == '-' || m_s[m_p] == '+')) {
            const bool minus = m_s[m_p++] == '-';
            NodePtr operand = parseUnary();
            if (!minus)
                return operand;
            auto node = std::make_unique<Node>();
            node->type = Node::Unary;
            node->name = QStringLiteral("-");
            node->args.push_back(std::move(operand));
            return measured(std::move(node));
        }
        return parsePrimary();
    }

    // Leaves m_p just after the closing quote, so 'it''s' yields it's. Reaching the end of the
    // source first is an error.
    QString quoted(QChar quote)
    {
        // m_p stands on the opening quote; a doubled quote stands for itself.
        QString text;
        ++m_p;
        for (;;) {
            if (m_p >= m_s.size())
                fail(QStringLiteral("语法错误：缺少结束引号 %1").arg(quote));
            if (m_s[m_p] == quote) {
                if (m_p + 1 < m_s.size() && m_s[m_p + 1] == quote) {
                    text += quote;
                    m_p += 2;
                    continue;
                }
                ++m_p;
                return text;
            }
            text += m_s[m_p++];
        }
    }

    // Reads letters, digits and underscores, plus at most one trailing '#'. It does not check the
    // first character and may return an empty string, which callers test.
    QString identifier()
    {
        skipSpace();
        const qsizetype start = m_p;
        while (m_p < m_s.size() && isIdentChar(m_s[m_p]))
            ++m_p;
        if (m_p < m_s.size() && m_s[m_p] == '#')
            ++m_p; // Page#, TotalPages#, Line#
        return m_s.mid(start, m_p - start);
    }

    // After "name.": "field" or field.
    NodePtr fieldOf(const QString &dataSet)
    {
        // The field name may be quoted, so names with blanks or symbols work, as in d."unit
        // price".
        skipSpace();
        auto node = std::make_unique<Node>();
        node->type = Node::Field;
        node->name = dataSet;
        if (m_p < m_s.size() && (m_s[m_p] == '"' || m_s[m_p] == '\''))
            node->field = quoted(m_s[m_p]);
        else
            node->field = identifier();
        if (node->field.isEmpty())
            fail(QStringLiteral("语法错误：数据集 %1 后缺少字段名").arg(dataSet));
        return node;
    }

    // true, false and null in any case become literal nodes. Any other name becomes a Variable
    // node that is resolved at evaluation time.
    NodePtr variable(const QString &name)
    {
        auto node = std::make_unique<Node>();
        const QString lower = name.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
            node->literal = Value::ofFlag(lower == QLatin1String("true"));
        } else if (lower == QLatin1String("null")) {
            node->literal = Value();
        } else {
            node->type = Node::Variable;
            node->name = name;
        }
        return node;
    }

    // <d."dNum">, <Page#>
    NodePtr angleReference()
    {
        // parsePrimary only sees '<' where an operand is expected. In a comparison such as a < b,
        // parseCompare has already taken the '<' before any primary is parsed.
        ++m_p; // '<'
        skipSpace();
        const QString name = identifier();
        if (name.isEmpty())
            fail(QStringLiteral("语法错误：“<”后缺少名称"));
        NodePtr node;
        skipSpace();
        // A dot after the name makes a field reference; otherwise the name is a variable. Either
        // way the reference must close with '>'.
        if (m_p < m_s.size() && m_s[m_p] == '.') {
            ++m_p;
            node = fieldOf(name);
        } else {
            node = variable(name);
        }
        if (!takeSymbol(QStringLiteral(">")))
            fail(QStringLiteral("语法错误：缺少“>”"));
        return node;
    }

    // Chooses by the first character: a digit or ".5" starts a number, '"' a variable name, a
    // single quote or '#' a string, '(' a group, '<' an angle reference, and a letter or
    // underscore a call, field or variable.
    NodePtr parsePrimary()
    {
        skipSpace();
        if (m_p >= m_s.size())
            fail(QStringLiteral("语法错误：表达式不完整"));
        const QChar c = m_s[m_p];
        auto node = std::make_unique<Node>();
        if (c.isDigit() || (c == '.' && m_p + 1 < m_s.size() && m_s[m_p + 1].isDigit())) {
            const qsizetype start = m_p;
            // The scan accepts several dots, as in 1.2.3, and numberOfText then rejects them. An
            // exponent is only taken when digits follow, so in "2e" the 'e' stays unread.
            while (m_p < m_s.size() && (m_s[m_p].isDigit() || m_s[m_p] == '.'))
                ++m_p;
            if (m_p < m_s.size() && (m_s[m_p] == 'e' || m_s[m_p] == 'E')) {
                qsizetype q = m_p + 1;
                if (q < m_s.size() && (m_s[q] == '+' || m_s[q] == '-'))
                    ++q;
                if (q < m_s.size() && m_s[q].isDigit()) {
                    m_p = q;
                    while (m_p < m_s.size() && m_s[m_p].isDigit())
                        ++m_p;
                }
            }
            const auto number = numberOfText(m_s.mid(start, m_p - start));
            if (!number)
                fail(QStringLiteral("语法错误：数字“%1”无效").arg(m_s.mid(start, m_p - start)));
            node->literal = Value::ofNumber(*number);
            return node;
        }
        if (c == '"') {
            // "name": a report variable, as the designer writes names with blanks.
            const QString name = quoted(c);
            if (name.isEmpty())
                fail(QStringLiteral("语法错误：变量名为空"));
            node->type = Node::Variable;
            node->name = name;
            return node;
        }
        if (c == '\'' || c == '#') {
            // Pascal strings: quoted parts and character codes, 'a'#13#10'b'.
            QString text;
            // Parts follow one another with no operator and are joined: each quoted run adds its
            // text and each #n adds the character with that code, so 'a'#66 gives "aB".
            while (m_p < m_s.size() && (m_s[m_p] == '#' || m_s[m_p] == '\'')) {
                if (m_s[m_p] == '\'') {
                    text += quoted('\'');
                    continue;
                }
                const qsizetype start = ++m_p;
                while (m_p < m_s.size() && m_s[m_p].isDigit())
                    ++m_p;
                if (m_p == start)
                    fail(QStringLiteral("语法错误：“#”后缺少字符编码"));
                text += QChar(m_s.mid(start, m_p - start).toUShort());
            }
            node->literal = Value::ofText(text);
            return node;
        }
        // The inner parseOr restarts precedence. The inner node is returned as it is, with no
        // extra level for the parentheses.
        if (c == '(') {
            ++m_p;
            NodePtr inner = parseOr();
            if (!takeSymbol(QStringLiteral(")")))
                fail(QStringLiteral("语法错误：缺少“)”"));
            return inner;
        }
        if (c == '<')
            return angleReference();
        // After a name, '(' makes a call, '.' makes a field of the data set with that name, and
        // anything else makes a variable. Names ending in '#' are never taken as data sets.
        if (isIdentStart(c)) {
            const QString name = identifier();
            skipSpace();
            if (m_p < m_s.size() && m_s[m_p] == '(') {
                ++m_p;
                node->type = Node::Call;
                node->name = name;
                // An aggregate runs its argument once per row: one inside another
                // would run rows × rows times.
                const bool aggregate = isAggregate(name);
                // m_inAggregate stays set for the whole argument list, so an aggregate anywhere
                // inside it is refused, even when wrapped in another function.
                if (aggregate && m_inAggregate)
                    fail(QStringLiteral("合计函数 %1 不能用在另一个合计函数里").arg(name));
                m_inAggregate = m_inAggregate || aggregate;
                skipSpace();
                // An empty argument list is allowed. Otherwise arguments are full comma-separated
                // expressions.
                if (!takeSymbol(QStringLiteral(")"))) {
                    do {
                        node->args.push_back(parseOr());
                    } while (takeSymbol(QStringLiteral(",")));
                    if (!takeSymbol(QStringLiteral(")")))
                        fail(QStringLiteral("语法错误：%1 的参数后缺少“)”").arg(name));
                }
                // Only the aggregate that set the flag clears it; non-aggregate calls leave it as
                // they found it.
                if (aggregate)
                    m_inAggregate = false;
                return measured(std::move(node));
            }
            if (m_p < m_s.size() && m_s[m_p] == '.' && !name.endsWith('#')) {
                ++m_p;
                return fieldOf(name);
            }
            return variable(name);
        }
        fail(QStringLiteral("语法错误：位置 %1 的“%2”无法理解").arg(m_p + 1).arg(c));
    }

    const QString &m_s;
    // Index of the next unread character of m_s.
    qsizetype m_p = 0;
    // Current nesting, maintained by the Depth guards.
    int m_depth = 0;
    // True while the arguments of an aggregate call are being parsed.
    bool m_inAggregate = false;
};

// ---- evaluation ---------------------------------------------------------

int findKey(const QStringList &keys, const QString &name)
{
    // Prefers an exact match, then the first case-insensitive match in list order. Returns -1 if
    // there is none.
    const qsizetype exact = keys.indexOf(name);
    if (exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Variables whose expressions name further variables stop here (a loop).
constexpr int kMaxVariableDepth = 16;

// Lets Evaluator::variable evaluate a variable's expression through the same parse-then-evaluate
// path.
Value evaluate(const QString &expression, const TExpressionScope &scope, int variableDepth);

// Walks a parsed tree against one scope and returns a Value or throws Failure. It holds the scope
// by reference and never changes it; aggregates copy the scope for each row and use a fresh
// Evaluator. m_variableDepth counts how many variable expressions enclose this one.
class Evaluator
{
public:
    explicit Evaluator(const TExpressionScope &scope, int variableDepth = 0)
        : m_scope(scope), m_variableDepth(variableDepth)
    {
    }

    // Unary minus keeps Null as Null, but "not" treats Null as false, so "not null" is true.
    Value eval(const Node &node) const
    {
        switch (node.type) {
        case Node::Literal:
            return node.literal;
        case Node::Field:
            return field(node.name, node.field);
        case Node::Variable:
            return variable(node.name);
        case Node::Call:
            return call(node);
        case Node::Unary: {
            const Value v = eval(*node.args[0]);
            if (node.name == QLatin1String("not"))
                return Value::ofFlag(!flagOf(v, QStringLiteral("not")));
            if (v.kind == Value::Null)
                return v;
            return Value::ofNumber(-numberOf(v, QStringLiteral("负号")));
        }
        case Node::Binary:
            return binary(node);
        }
        return {};
    }

private:
    // Finds the data set, then the field, with findKey. The current row comes from scope.rows,
    // keyed by the lowercase data set name, and defaults to row 0. A missing data set or field
    // fails, while an out-of-range row gives Null.
    Value field(const QString &dataSet, const QString &name) const
    {
        if (!m_scope.data)
            fail(QStringLiteral("没有数据集 %1").arg(dataSet));
        // The keys are copied into a list so the index findKey returns maps back to the real key
        // with its original case.
        const QStringList names = m_scope.data->dataSets.keys();
        const int at = findKey(names, dataSet);
        if (at < 0)
            fail(QStringLiteral("没有数据集 %1").arg(dataSet));
        const QList<QVariantMap> &rows = m_scope.data->dataSets[names[at]];
        const int row = m_scope.rows.value(dataSet.toLower(), 0);
        if (row < 0 || row >= rows.size())
            return {}; // an empty row, or a data set without rows
        const QVariantMap &values = rows[row];
        const QStringList fields = values.keys();
        const int f = findKey(fields, name);
        if (f < 0)
            fail(QStringLiteral("数据集 %1 中没有字段 %2").arg(dataSet, name));
        return fromVariant(values.value(fields[f]));
    }

    // Built-in names come first: date, time, now, page, totalpages and line, each with or without
    // '#'. Next come values in scope.data->variables, matched case-insensitively, and last report
    // variables written as expressions, which are evaluated recursively.
    Value variable(const QString &name) const
    {
        const QString lower = name.toLower();
        // A valid scope.now fixes the clock, so every expression in one pass sees the same
        // instant.
        const QDateTime now = m_scope.now.isValid() ? m_scope.now : QDateTime::currentDateTime();
        if (lower == QLatin1String("date"))
            return Value::ofMoment(now.date().startOfDay(), DateKind::Date);
        if (lower == QLatin1String("time"))
            return Value::ofMoment(QDateTime(QDate(1899, 12, 30), now.time()), DateKind::Time);
        if (lower == QLatin1String("now"))
            return Value::ofMoment(now);
        if (lower == QLatin1String("page#") || lower == QLatin1String("page"))
            return Value::ofNumber(m_scope.page);
        if (lower == QLatin1String("totalpages#") || lower == QLatin1String("totalpages"))
            return Value::ofNumber(m_scope.totalPages);
        if (lower == QLatin1String("line#") || lower == QLatin1String("line"))
            return Value::ofNumber(m_scope.line);
        if (m_scope.data) {
            for (auto it = m_scope.data->variables.constBegin(); it != m_scope.data->variables.constEnd();
                 ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return fromVariant(it.value());
        }
        // scope.variables is keyed by lowercase names, as ReportVariables builds it. An empty or
        // blank expression counts as no value.
        const QString expression = m_scope.variables.value(lower).trimmed();
        if (!expression.isEmpty()) {
            // A variable that names itself recurses until this limit, so A = "A + 1" fails once 16
            // nested evaluations are open.
            if (m_variableDepth >= kMaxVariableDepth)
                fail(QStringLiteral("变量 %1 的表达式引用自身或嵌套太深").arg(name));
            return evaluate(expression, m_scope, m_variableDepth + 1);
        }
        fail(QStringLiteral("变量 %1 没有值（应由调用模板的程序提供）").arg(name));
    }

    void expectArgs(const Node &node, int minimum, int maximum) const
    {
        const int n = int(node.args.size());
        if (n < minimum || n > maximum)
            fail(QStringLiteral("%1 的参数个数不对").arg(node.name));
    }

    // Aggregates and iif evaluate their arguments themselves. Every other function evaluates all
    // of its arguments first, left to right. Function names are case-insensitive.
    Value call(const Node &node) const
    {
        const QString f = node.name.toLower();
        if (f == QLatin1String("sum") || f == QLatin1String("avg") || f == QLatin1String("min") ||
            f == QLatin1String("max") || f == QLatin1String("count"))
            return aggregate(node, f);
        // Only the chosen branch is evaluated, so the other branch may hold an expression that
        // would fail, such as a division by zero.
        if (f == QLatin1String("iif")) {
            expectArgs(node, 3, 3);
            return flagOf(eval(*node.args[0]), node.name) ? eval(*node.args[1]) : eval(*node.args[2]);
        }

        std::vector<Value> a;
        for (const NodePtr &arg : node.args)
            a.push_back(eval(*arg));
        const QString where = node.name;
        // Indexes a without a bounds check, so it is only called after expectArgs.
        auto text = [&](size_t i) { return plainText(a[i]); };

        if (f == QLatin1String("formatfloat")) {
            expectArgs(node, 2, 2);
            if (a[1].kind == Value::Null)
                return Value::ofText(QString());
            return Value::ofText(FormatFloat(text(0), numberOf(a[1], where)));
        }
        if (f == QLatin1String("formatdatetime")) {
            expectArgs(node, 2, 2);
            if (a[1].kind == Value::Null)
                return Value::ofText(QString());
            return Value::ofText(FormatDateTime(text(0), momentOf(a[1], where)));
        }
        // Positions are 1-based: copy('abcdef', 2, 3) gives "bcd". A start below 1 counts as 1, a
        // count of zero or less gives empty text, and without a count the rest of the string is
        // taken.
        if (f == QLatin1String("copy")) {
            expectArgs(node, 2, 3);
            const QString s = text(0);
            const qsizetype from = qMax<qsizetype>(1, position(numberOf(a[1], where))) - 1;
            const qsizetype count = a.size() > 2 ? position(numberOf(a[2], where)) : s.size();
            return Value::ofText(count <= 0 ? QString() : s.mid(from, count));
        }
        if (f == QLatin1String("trim")) {
            expectArgs(node, 1, 1);
            return Value::ofText(text(0).trimmed());
        }
        if (f == QLatin1String("uppercase") || f == QLatin1String("lowercase")) {
            expectArgs(node, 1, 1);
            return Value::ofText(f == QLatin1String("uppercase") ? text(0).toUpper() : text(0).toLower());
        }
        if (f == QLatin1String("length")) {
            expectArgs(node, 1, 1);
            return Value::ofNumber(double(text(0).size()));
        }
        // Argument order is (substring, text). The result is the 1-based position of the first
        // occurrence, or 0 when absent because indexOf's -1 plus 1 is 0: pos('c', 'abc') is 3.
        if (f == QLatin1String("pos")) {
            expectArgs(node, 2, 2);
            return Value::ofNumber(double(text(1).indexOf(text(0)) + 1));
        }
        // A Null argument gives empty text instead of failing, as it does for formatfloat,
        // floattostr and the date-to-text functions.
        if (f == QLatin1String("inttostr")) {
            expectArgs(node, 1, 1);
            if (a[0].kind == Value::Null)
                return Value::ofText(QString());
            return Value::ofText(DecimalText(numberOf(a[0], where), 0));
        }
        if (f == QLatin1String("floattostr")) {
            expectArgs(node, 1, 1);
            if (a[0].kind == Value::Null)
                return Value::ofText(QString());
            return Value::ofText(PlainNumberText(numberOf(a[0], where)));
        }
        // Both parse the argument's plainText, so a number argument round-trips through text.
        // strtoint truncates toward zero: "3.9" gives 3 and "-3.9" gives -3.
        if (f == QLatin1String("strtofloat") || f == QLatin1String("strtoint")) {
            expectArgs(node, 1, 1);
            const auto n = numberOfText(text(0));
            if (!n)
                fail(QStringLiteral("“%1”不是数字").arg(text(0)));
            return Value::ofNumber(f == QLatin1String("strtoint") ? std::trunc(*n) : *n);
        }
        // round goes through DecimalText with zero decimals and back to a number. trunc and int
        // both truncate toward zero. frac keeps the sign, so frac(-2.75) is -0.75, tidied.
        if (f == QLatin1String("round") || f == QLatin1String("trunc") || f == QLatin1String("int") ||
            f == QLatin1String("abs") || f == QLatin1String("frac")) {
            expectArgs(node, 1, 1);
            if (a[0].kind == Value::Null)
                return {};
            const double n = numberOf(a[0], where);
            if (f == QLatin1String("round"))
                return Value::ofNumber(DecimalText(n, 0).toDouble());
            if (f == QLatin1String("abs"))
                return Value::ofNumber(std::fabs(n));
            if (f == QLatin1String("frac"))
                return Value::ofNumber(tidy(n - std::trunc(n)));
            return Value::ofNumber(std::trunc(n));
        }
        // Each accepts moments, day numbers or parsable text through momentOf and prints it in a
        // fixed numeric format.
        if (f == QLatin1String("datetostr") || f == QLatin1String("timetostr") ||
            f == QLatin1String("datetimetostr")) {
            expectArgs(node, 1, 1);
            if (a[0].kind == Value::Null)
                return Value::ofText(QString());
            const QDateTime m = momentOf(a[0], where);
            if (f == QLatin1String("datetostr"))
                return Value::ofText(m.date().toString(QStringLiteral("yyyy-MM-dd")));
            if (f == QLatin1String("timetostr"))
                return Value::ofText(m.time().toString(QStringLiteral("hh:mm:ss")));
            return Value::ofText(m.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        }
        fail(QStringLiteral("未知的函数 %1").arg(node.name));
    }

    // A band may be named bare, as an identifier that is never looked up as a variable, or as a
    // quoted text literal; a double-quoted name also parses as a Variable node and works the same
    // way.
    QString bandName(const Node &node) const
    {
        if (node.type == Node::Variable)
            return node.name;
        if (node.type == Node::Literal && node.literal.kind == Value::Text)
            return node.literal.text;
        fail(QStringLiteral("需要数据带的名称"));
    }

    // The band is argument 0 for count and argument 1 for the others. Without it,
    // scope.defaultBand is used. bandRows reports the band's data set and the row indices to
    // visit, and count returns just their number.
    Value aggregate(const Node &node, const QString &f) const
    {
        const bool count = f == QLatin1String("count");
        if (count)
            expectArgs(node, 0, 2);
        else
            expectArgs(node, 1, 3);
        const size_t bandArg = count ? 0 : 1;
        const QString band = node.args.size() > bandArg ? bandName(*node.args[bandArg]) : m_scope.defaultBand;
        QString dataSet;
        QList<int> rows;
        if (!m_scope.bandRows || band.isEmpty())
            fail(QStringLiteral("%1 在此处无法计算").arg(node.name));
        if (!m_scope.bandRows(band, &dataSet, &rows))
            fail(QStringLiteral("没有数据带 %1").arg(band));
        if (count)
            return Value::ofNumber(rows.size());

        double sum = 0;
        int counted = 0;
        std::optional<double> least, most;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Each row gets a copy of the scope with that row selected for the band's data set and
            // line set to the 1-based row index, so fields and Line inside the argument refer to
            // that row.
            TExpressionScope rowScope = m_scope;
            rowScope.rows.insert(dataSet.toLower(), rows[i]);
            rowScope.line = int(i) + 1;
            const Value v = Evaluator(rowScope, m_variableDepth).eval(*node.args[0]);
            // Every aggregate skips Null results, so avg over 10, null and 20 is 15, not 10.
            if (v.kind == Value::Null)
                continue;
            const double n = numberOf(v, node.name);
            sum += n;
            ++counted;
            least = least ? qMin(*least, n) : n;
            most = most ? qMax(*most, n) : n;
        }
        if (f == QLatin1String("sum"))
            return Value::ofNumber(tidy(sum));
        // avg of no counted rows is 0, while min and max return Null.
        if (f == QLatin1String("avg"))
            return Value::ofNumber(counted ? tidy(sum / counted) : 0);
        const auto extreme = f == QLatin1String("min") ? least : most;
        return extreme ? Value::ofNumber(*extreme) : Value();
    }

    Value binary(const Node &node) const
    {
        const QString &op = node.name;
        // "and" and "or" short-circuit: in "false and x", x is never evaluated. "xor" always
        // evaluates both sides.
        if (op == QLatin1String("and") || op == QLatin1String("or") || op == QLatin1String("xor")) {
            const bool l = flagOf(eval(*node.args[0]), op);
            if (op == QLatin1String("and") && !l)
                return Value::ofFlag(false);
            if (op == QLatin1String("or") && l)
                return Value::ofFlag(true);
            const bool r = flagOf(eval(*node.args[1]), op);
            return Value::ofFlag(op == QLatin1String("xor") ? l != r : r);
        }
        const Value l = eval(*node.args[0]);
        const Value r = eval(*node.args[1]);
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
            op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">="))
            return compare(op, l, r);

        // "+" concatenates when either side is text and neither is a number: '1' + '2' gives "12",
        // while 'a' + 1 adds numerically and fails. Text with Null concatenates as empty text, but
        // other Nulls give Null. A number added to a moment shifts it by that many days and keeps
        // the moment's kind.
        if (op == QLatin1String("+")) {
            if ((l.kind == Value::Text || r.kind == Value::Text) &&
                (l.kind != Value::Number && r.kind != Value::Number))
                return Value::ofText(plainText(l) + plainText(r));
            if (l.kind == Value::Null || r.kind == Value::Null)
                return {};
            if (l.kind == Value::Moment && r.kind != Value::Moment)
                return Value::ofMoment(l.moment.addMSecs(msecsOfDays(numberOf(r, op), op)), l.dateKind);
            if (r.kind == Value::Moment && l.kind != Value::Moment)
                return Value::ofMoment(r.moment.addMSecs(msecsOfDays(numberOf(l, op), op)), r.dateKind);
            return Value::ofNumber(numberOf(l, op) + numberOf(r, op));
        }
        // For every operator below, a Null on either side makes the result Null.
        if (l.kind == Value::Null || r.kind == Value::Null)
            return {};
        // Moment minus moment gives signed days, so noon minus the previous midnight is 0.5.
        // Moment minus number moves back by that many days.
        if (op == QLatin1String("-")) {
            if (l.kind == Value::Moment && r.kind == Value::Moment)
                return Value::ofNumber(daysBetween(r.moment, l.moment));
            if (l.kind == Value::Moment)
                return Value::ofMoment(l.moment.addMSecs(-msecsOfDays(numberOf(r, op), op)), l.dateKind);
            return Value::ofNumber(numberOf(l, op) - numberOf(r, op));
        }
        const double a = numberOf(l, op);
        const double b = numberOf(r, op);
        if (op == QLatin1String("*"))
            return Value::ofNumber(a * b);
        // "/" fails only on an exact zero, but div and mod also fail when the divisor truncates to
        // zero, as in 5 mod 0.5. Both truncate their operands: 7.9 div 2.5 is 7 div 2, which is 3,
        // and mod keeps the dividend's sign, so -7 mod 2 is -1.
        if (b == 0 || (op != QLatin1String("/") && std::trunc(b) == 0))
            fail(QStringLiteral("除数为零"));
        if (op == QLatin1String("/"))
            return Value::ofNumber(a / b);
        const double ia = std::trunc(a), ib = std::trunc(b);
        if (op == QLatin1String("div"))
            return Value::ofNumber(std::trunc(ia / ib));
        return Value::ofNumber(std::fmod(ia, ib));
    }

    // Both Null are equal. A moment on either side compares as a date, with Null before any date.
    // A number or flag on either side compares numerically when both sides convert, with Null
    // counting as 0, so 2 = '2.0' is true while '2' = '2.0' compares as text and is false. Other
    // pairs compare by QString::compare, which is case-sensitive.
    static Value compare(const QString &op, const Value &l, const Value &r)
    {
        int order = 0;
        auto sign = [](double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
        const bool numeric = (l.kind == Value::Number || r.kind == Value::Number || l.kind == Value::Flag ||
                              r.kind == Value::Flag) &&
                             l.kind != Value::Moment && r.kind != Value::Moment;
        if (l.kind == Value::Null && r.kind == Value::Null) {
            order = 0;
        } else if (l.kind == Value::Moment || r.kind == Value::Moment) {
            if (l.kind == Value::Null || r.kind == Value::Null)
                order = l.kind == Value::Null ? -1 : 1;
            else
                order = sign(daysBetween(momentOf(r, op), momentOf(l, op)));
        } else if (numeric) {
            // Empty counts as zero; text that is not a number compares as text.
            auto asNumber = [](const Value &v) -> std::optional<double> {
                if (v.kind == Value::Null)
                    return 0.0;
                if (v.kind == Value::Number)
                    return v.number;
                if (v.kind == Value::Flag)
                    return v.flag ? 1.0 : 0.0;
                return numberOfText(v.text);
            };
            // When one side is text that is not a number, as in 10 < 'abc', both sides fall back
            // to text comparison.
            const auto a = asNumber(l), b = asNumber(r);
            if (a && b)
                order = sign(*a - *b);
            else
                order = plainText(l).compare(plainText(r));
        } else {
            order = plainText(l).compare(plainText(r));
        }
        bool result = false;
        if (op == QLatin1String("="))
            result = order == 0;
        else if (op == QLatin1String("<>"))
            result = order != 0;
        else if (op == QLatin1String("<"))
            result = order < 0;
        else if (op == QLatin1String(">"))
            result = order > 0;
        else if (op == QLatin1String("<="))
            result = order <= 0;
        else
            result = order >= 0;
        return Value::ofFlag(result);
    }

    // Held by reference, so an Evaluator must not outlive its scope; each per-row scope in
    // aggregate lives for its single eval.
    const TExpressionScope &m_scope;
    int m_variableDepth = 0;
};

// Parses afresh on every call, including each evaluation of a report variable; the tree is freed
// on return.
Value evaluate(const QString &expression, const TExpressionScope &scope, int variableDepth)
{
    const NodePtr tree = Parser(expression).parse();
    return Evaluator(scope, variableDepth).eval(*tree);
}

Value evaluate(const QString &expression, const TExpressionScope &scope)
{
    return evaluate(expression, scope, 0);
}

// An empty format, the Text kind or a Null value print plainly. Numeric takes numbers or numeric
// text and uses printf-style formatting when the format has '%', otherwise FormatFloat. DateTime
// needs a Moment. Boolean takes a word pair such as "Y,N", printing Y for true or any nonzero
// number. Values of a non-matching kind print plainly.
QString formatted(const Value &v, TDisplayKind kind, const QString &format)
{
    if (format.isEmpty() || kind == TDisplayKind::Text || v.kind == Value::Null)
        return plainText(v);
    switch (kind) {
    case TDisplayKind::Numeric: {
        std::optional<double> n;
        if (v.kind == Value::Number)
            n = v.number;
        else if (v.kind == Value::Text)
            n = numberOfText(v.text);
        if (!n)
            return plainText(v);
        if (format.contains('%')) {
            QString problem;
            // A problem reported for the printf format is raised as a Failure. If no text comes
            // back and no problem is reported, the plain value is shown.
            const auto text = FormatPrintf(format, *n, &problem);
            if (!problem.isEmpty())
                fail(problem);
            return text.value_or(plainText(v));
        }
        return FormatFloat(format, *n);
    }
    case TDisplayKind::DateTime:
        if (v.kind != Value::Moment)
            return plainText(v);
        return FormatDateTime(format, v.moment);
    case TDisplayKind::Boolean: {
        // Without a comma in the format, value(1) is empty, so false prints as nothing.
        const QStringList words = format.split(',');
        if (v.kind != Value::Flag && v.kind != Value::Number)
            return plainText(v);
        const bool on = v.kind == Value::Flag ? v.flag : v.number != 0;
        return on ? words.value(0) : words.value(1);
    }
    case TDisplayKind::Text:
        break;
    }
    return plainText(v);
}

// Index of the ']' closing the '[' at `open`, or -1. Quotes and nested brackets are skipped.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    // Counts brackets from the one at open, so "[a[1]b]" closes at its last ']'. Brackets inside
    // quotes are ignored, and a doubled quote closes and reopens the quote, so the scan ends in
    // the right state.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Splits "expr #n0.00" into the expression and its inline format.
void splitInlineFormat(const QString &source, QString &expression, TDisplayKind &kind, QString &format)
{
    // Takes the first '#' followed by n, d or b in any case that lies outside quotes and angle
    // brackets and follows no identifier character, so <Page#> and Line# are left alone. "Price *
    // 2 #n0.00" gives expression "Price * 2", kind Numeric and format "0.00". Without a marker,
    // kind and format keep the caller's values.
    QChar quote;
    int angle = 0;
    qsizetype marker = -1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '<') {
            ++angle;
        } else if (c == '>' && angle > 0) {
            --angle;
        } else if (c == '#' && angle == 0 && i + 1 < source.size() &&
                   QStringLiteral("nNdDbB").contains(source[i + 1]) &&
                   (i == 0 || !isIdentChar(source[i - 1]))) {
            marker = i;
            break;
        }
    }
    if (marker < 0) {
        expression = source;
        return;
    }
    expression = source.left(marker).trimmed();
    const QChar letter = source[marker + 1].toLower();
    kind = letter == 'n'   ? TDisplayKind::Numeric
           : letter == 'd' ? TDisplayKind::DateTime
                           : TDisplayKind::Boolean;
    format = source.mid(marker + 2);
}

} // namespace

// error is only written when a Failure is thrown and may be null. A Null result and a failure both
// give an invalid QVariant, so callers tell them apart by the error text.
QVariant EvaluateExpression(const QString &expression, const TExpressionScope &scope, QString *error)
{
    try {
        return toVariant(evaluate(expression, scope));
    } catch (const Failure &failure) {
        if (error)
            *error = failure.message;
        return {};
    }
}

// fromVariant fixes the kind first, so a numeric format applied to a date value prints the plain
// value rather than failing.
QString FormatReportValue(const QVariant &value, TDisplayKind kind, const QString &format)
{
    try {
        return formatted(fromVariant(value), kind, format);
    } catch (const Failure &) {
        return FormatReportValue(value); // a format the engine refuses: the plain value
    }
}

// Replaces each [expression] with its formatted value. kind and format are defaults that an inline
// "#..." format overrides for a single bracket. A '[' without a matching ']' ends expansion, and
// the rest is copied unchanged. A failing expression expands to nothing and expansion continues.
QString ExpandText(const QString &text, const TExpressionScope &scope, TDisplayKind kind,
                   const QString &format, QString *error)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf('[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const qsizetype close = closingBracket(text, open);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString source = text.mid(open + 1, close - open - 1);
        QString expression;
        TDisplayKind k = kind;
        QString f = format;
        splitInlineFormat(source, expression, k, f);
        try {
            out += formatted(evaluate(expression, scope), k, f);
        } catch (const Failure &failure) {
            // Only the first failure is recorded, and only when error was empty on entry.
            if (error && error->isEmpty())
                *error = QStringLiteral("[%1]：%2").arg(source, failure.message);
        }
        i = close + 1;
    }
    return out;
}

// Maps names to expression text from every page tagged "Variables", keyed by trimmed lowercase
// name, which is how Evaluator::variable looks them up. A later duplicate name replaces an earlier
// one, and the value text is stored untrimmed.
QHash<QString, QString> ReportVariables(const TReport &report)
{
    QHash<QString, QString> variables;
    for (const TReportPage &page : report.pages) {
        if (page.tag != QLatin1String("Variables"))
            continue;
        for (const TReportBand &item : page.bands) {
            const QString name = AttributeValue(item.attributes, QStringLiteral("Name"));
            if (name.isEmpty() || name.startsWith(' ')) // " Category": a heading in the designer's list
                continue;
            variables.insert(name.trimmed().toLower(),
                             AttributeValue(item.attributes, QStringLiteral("Value")));
        }
    }
    return variables;
}
