/*
 * Reads one line of a script into a ScriptCommand: its kind, its arguments and, for a bad line, an
 * error text. parse() trims the line, splits it into words and tests the command names in turn;
 * each branch checks the word count before it touches the arguments, then ends in is() or bad().
 * Arguments that may contain spaces are cut from the line itself instead of being rebuilt from the
 * words. Numbers written as "$PATH" are kept as a path and an offset, and lookup() is the matching
 * way to follow such a path through a JSON document.
 */
#include "engine/host/ScriptCommand.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/JsonRead.h"

namespace engine {

namespace {

// The whole word must be a number, so "1.5s" fails. std::from_chars also accepts "inf" and "nan",
// which the isfinite test turns away.
bool toFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}
bool toDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}
// "12" passes, but "1.5" fails because reading stops at the dot, and a value outside the range of
// int fails through ec.
bool toInt(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
std::string unquote(std::string s) {
    s = trim(s);
    // Removes one pair of quotes and leaves the spaces inside them, so a name can begin or end
    // with a space. The size test keeps a lone quote character from counting as both ends.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}
// The text after the first `n` words of a line.
std::string tailAfter(const std::string& line, int n) {
    // Steps over a gap and then a word, n times. The rest keeps its inner spacing: with n = 1,
    // "tap-object Big  Button" gives "Big  Button" with both spaces, which joining the split words
    // would lose.
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos) return "";
        i = line.find_first_of(" \t", i);
        if (i == std::string::npos) return "";
    }
    return trim(line.substr(i));
}
// A value written in a script: JSON, or else the text itself (quotes removed).
nlohmann::json scriptValue(const std::string& text) {
    // 3 becomes a number and true a boolean, while "3" in quotes stays a string. A bare word such
    // as map is not JSON and ends up as the string map.
    nlohmann::json v = parseJsonOrDiscard(text);
    if (v.is_discarded()) v = unquote(text);
    return v;
}
bool span(double s) {
    return s >= 0 && s <= ScriptCommand::MAX_SECONDS;
}
// A number, or "$PATH" optionally followed by +N or -N.
bool number(const std::string& word, ScriptNumber& out) {
    out.word = word;
    if (word.empty() || word[0] != '$') return toFloat(word, out.value);
    out.fromState = true;
    // The search starts after the dollar sign, and the first + or - ends the path. For
    // "$hero.x-12" the sign is at 7, so the path is the 6 characters "hero.x".
    const size_t sign = word.find_first_of("+-", 1);
    out.path = word.substr(1, sign == std::string::npos ? std::string::npos : sign - 1);
    out.value = 0;
    // The minus stays with the digits and gives -12, but a plus is skipped because std::from_chars
    // does not accept it. Without a sign the offset stays 0.
    return sign == std::string::npos || toFloat(word.substr(sign + (word[sign] == '+' ? 1 : 0)), out.value);
}

}  // namespace

const std::vector<std::string>& ScriptCommand::keyNames() {
    static const std::vector<std::string> names{"back", "f11", "alt+enter", "space", "enter", "escape"};
    return names;
}

// Any run of white space separates words and quotes have no meaning here, so a quoted name with a
// space comes out as two words.
std::vector<std::string> ScriptCommand::split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Follows a path through objects by key and arrays by index. Returns a pointer into root, valid
// only while root lives and is not changed, or null as soon as a step does not exist. An empty
// path gives root itself.
const nlohmann::json* ScriptCommand::lookup(const nlohmann::json& root, const std::string& path) {
    const nlohmann::json* cur = &root;
    std::string token;
    std::string p = path;
    for (auto& c : p) {
        // Brackets become dots, so "list[2].x" turns into "list.2..x"; the empty piece between the
        // two dots is skipped below.
        if (c == '[' || c == ']') c = '.';
    }
    std::istringstream in(p);
    while (std::getline(in, token, '.')) {
        if (token.empty()) continue;
        if (cur->is_object()) {
            auto it = cur->find(token);
            if (it == cur->end()) return nullptr;
            cur = &*it;
        } else if (cur->is_array()) {
            int idx = 0;
            // The sign is tested before the cast, since a negative index would turn into a huge
            // size_t.
            if (!toInt(token, idx) || idx < 0 || static_cast<size_t>(idx) >= cur->size()) return nullptr;
            cur = &(*cur)[static_cast<size_t>(idx)];
        } else {
            return nullptr;
        }
    }
    return cur;
}

// Blank lines and lines starting with # come back with neither a name nor an error, while a bad
// line has both, which lets a caller tell them apart.
ScriptCommand ScriptCommand::parse(const std::string& raw) {
    ScriptCommand c;
    c.line = trim(raw);
    if (c.line.empty() || c.line[0] == '#') return c;
    const std::string& line = c.line;
    const std::vector<std::string> w = split(line);
    // Only white space of another kind (a vertical tab, a form feed): a blank line too.
    if (w.empty()) return c;
    c.name = w[0];
    const std::string& cmd = c.name;
    const auto need = [&](size_t n) { return w.size() == n; };
    // Returns a copy of c, so the references line and cmd into c stay valid until parse() ends.
    const auto is = [&](Kind kind) {
        c.kind = kind;
        return c;
    };
    const auto bad = [&](const std::string& why) {
        c.kind = Kind::Nothing;
        c.error = why;
        return c;
    };
    // The number arguments from word `from` on; with `usage`, what a line must look like.
    const auto numbers = [&](size_t from, size_t count, const std::string& usage) {
        // Stored before the numbers are read so that a good command carries it too: a "$PATH" has
        // no value yet, and its range cannot be judged here. The caller must have checked the word
        // count first, because w is indexed without a test; the branches rely on || stopping at a
        // failed need().
        c.usage = usage;
        for (size_t i = 0; i < count; ++i) {
            ScriptNumber n;
            if (!number(w[from + i], n)) return false;
            c.numbers.push_back(std::move(n));
        }
        return true;
    };
    // Tells whether a number is already known. Range checks apply to literals alone, so "$PATH"
    // arguments pass them unchecked.
    const auto literal = [&](size_t i) { return !c.numbers[i].fromState; };

    if (cmd == "wait") {
        if (!need(2) || !toDouble(w[1], c.seconds) || !span(c.seconds))
            return bad("wait S (seconds from 0 to 86400)");
        return is(Kind::Wait);
    }
    if (cmd == "frames") {
        // Just the lower bound is tested here; the usage text, which also names the upper one,
        // travels with the command.
        c.usage = "frames N (N >= 0, at most a day of frames)";
        if (!need(2) || !toInt(w[1], c.count) || c.count < 0) return bad(c.usage);
        return is(Kind::Frames);
    }
    if (cmd == "tap") {
        if (!need(3) || !numbers(1, 2, "tap X Y")) return bad("tap X Y");
        return is(Kind::Tap);
    }
    if (cmd == "touch-down" || cmd == "touch-move" || cmd == "touch-up") {
        const std::string usage = cmd + " ID X Y";
        if (!need(4) || !toInt(w[1], c.count) || !numbers(2, 2, usage)) return bad(usage);
        return is(cmd == "touch-down"   ? Kind::TouchDown
                  : cmd == "touch-move" ? Kind::TouchMove
                                        : Kind::TouchUp);
    }
    if (cmd == "drag") {
        const std::string usage = "drag X1 Y1 X2 Y2 S (S from 0 to 86400)";
        // numbers[4] is S, the fifth argument. Reading it is valid only once numbers() has
        // succeeded and filled all five entries.
        if (!need(6) || !numbers(1, 5, usage) || (literal(4) && !span(c.numbers[4].value))) return bad(usage);
        return is(Kind::Drag);
    }
    if (cmd == "pinch") {
        const std::string usage = "pinch X Y FROM TO S (S from 0 to 86400)";
        // Entries 2 and 3 are FROM and TO, which may be zero but not negative; X and Y have no
        // limit.
        if (!need(6) || !numbers(1, 5, usage) || (literal(4) && !span(c.numbers[4].value)) ||
            (literal(2) && c.numbers[2].value < 0) || (literal(3) && c.numbers[3].value < 0))
            return bad(usage);
        return is(Kind::Pinch);
    }
    if (cmd == "wheel") {
        const std::string usage = "wheel X Y DELTA [DELTAX]";
        // The count is 3 or 4 depending on whether DELTAX is given, so a reader of the command
        // must look at the size of numbers.
        if ((!need(4) && !need(5)) || !numbers(1, w.size() - 1, usage)) return bad(usage);
        return is(Kind::Wheel);
    }
    if (cmd == "key") {
        const char* usage = "key back | f11 | alt+enter | space | enter | escape";
        if (!need(2)) return bad(usage);
        for (const auto& name : keyNames()) {
            if (w[1] != name) continue;
            c.text = name;
            return is(Kind::Key);
        }
        return bad(usage);
    }
    if (cmd == "window") {
        const char* usage = "window WxH | fullscreen | windowed | close";
        if (!need(2)) return bad(usage);
        if (w[1] == "fullscreen") return is(Kind::Fullscreen);
        if (w[1] == "windowed") return is(Kind::Windowed);
        if (w[1] == "close") return is(Kind::CloseWindow);
        const auto x = w[1].find('x');
        // The width goes into count and the height into height: "1024x768" gives 1024 and 768.
        if (x == std::string::npos || !toInt(w[1].substr(0, x), c.count) ||
            !toInt(w[1].substr(x + 1), c.height) || c.count < 16 || c.height < 16 || c.count > 16384 ||
            c.height > 16384)
            return bad(usage);
        return is(Kind::WindowSize);
    }
    if (cmd == "app") {
        if (!need(2) || (w[1] != "background" && w[1] != "foreground"))
            return bad("app background | app foreground");
        return is(w[1] == "background" ? Kind::Background : Kind::Foreground);
    }
    if (cmd == "tap-object") {
        if (w.size() < 2) return bad("tap-object NAME");
        c.text = unquote(tailAfter(line, 1));
        return is(Kind::TapObject);
    }
    // Has to stand before the general wait-for branch, which does not accept state and would
    // report an error.
    if (cmd == "wait-for" && w.size() >= 2 && w[1] == "state") {
        if (w.size() < 4) return bad("wait-for state PATH VALUE [TIMEOUT]");
        c.text = w[2];
        std::string valueText = tailAfter(line, 3);
        c.seconds = DEFAULT_TIMEOUT;
        // A trailing number after the value is the time-out.
        const auto words = split(valueText);
        double t = 0;
        // At least two words are needed, so a single number is the value itself. "wait-for state
        // score 10 5" gives the value 10 and a time-out of 5, while "wait-for state score 10"
        // keeps the default time-out.
        if (words.size() >= 2 && toDouble(words.back(), t) && t >= 0) {
            if (t > MAX_SECONDS) return bad("wait-for TIMEOUT from 0 to 86400 seconds");
            c.seconds = t;
            // Cuts at the last occurrence of the final word, which is the time-out itself, so an
            // equal number earlier in the value survives: "5 5" leaves "5".
            valueText = trim(valueText.substr(0, valueText.rfind(words.back())));
        }
        c.value = scriptValue(valueText);
        return is(Kind::WaitForState);
    }
    if (cmd == "wait-for") {
        if (w.size() < 3)
            return bad("wait-for screen ID | object NAME | log TEXT | state PATH VALUE [TIMEOUT]");
        const std::string& what = w[1];
        if (what != "screen" && what != "object" && what != "log")
            return bad("wait-for screen|object|log|state");
        std::string arg = tailAfter(line, 2);
        c.seconds = DEFAULT_TIMEOUT;
        // A trailing number is the time-out (a log text ending in a number can be quoted).
        if (!(arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')) {
            // "wait-for log wave 3" gives the text wave and a time-out of 3; with "wave 3" in
            // quotes this block is skipped and the 3 stays in the text.
            const auto words = split(arg);
            double t = 0;
            if (words.size() >= 2 && toDouble(words.back(), t) && t >= 0) {
                if (!span(t)) return bad("wait-for TIMEOUT from 0 to 86400 seconds");
                c.seconds = t;
                arg = trim(arg.substr(0, arg.rfind(words.back())));
            }
        }
        c.text = unquote(arg);
        // Catches an argument of two bare quotes, which has passed the word count but is empty
        // once unquoted.
        if (c.text.empty()) return bad("wait-for needs a value");
        return is(what == "screen"   ? Kind::WaitForScreen
                  : what == "object" ? Kind::WaitForObject
                                     : Kind::WaitForLog);
    }
    if (cmd == "expect") {
        if (w.size() < 3) return bad("expect screen ID | object NAME | log TEXT | state PATH VALUE");
        const std::string& what = w[1];
        if (what == "screen" || what == "object" || what == "log") {
            // There is no time-out here, so a trailing number belongs to the text: "expect log
            // wave 3" looks for "wave 3".
            c.text = unquote(tailAfter(line, 2));
            return is(what == "screen"   ? Kind::ExpectScreen
                      : what == "object" ? Kind::ExpectObject
                                         : Kind::ExpectLog);
        }
        if (what == "state") {
            if (w.size() < 4) return bad("expect state PATH VALUE");
            c.text = w[2];
            c.value = scriptValue(tailAfter(line, 3));
            return is(Kind::ExpectState);
        }
        return bad("expect screen|object|log|state");
    }
    if (cmd == "screenshot") {
        if (w.size() < 2) return bad("screenshot FILE.png");
        // Taken from the line and not from w[1], so a file name may contain spaces, with or
        // without quotes.
        c.text = unquote(tailAfter(line, 1));
        return is(Kind::Screenshot);
    }
    if (cmd == "dump") {
        if (!need(2) || (w[1] != "state" && w[1] != "tree" && w[1] != "stats"))
            return bad("dump state | dump tree | dump stats");
        return is(w[1] == "state" ? Kind::DumpState : w[1] == "stats" ? Kind::DumpStats : Kind::DumpTree);
    }
    if (cmd == "quit") {
        if (!need(1)) return bad("quit takes no argument");
        return is(Kind::Quit);
    }
    return bad("unknown command");
}

}  // namespace engine
