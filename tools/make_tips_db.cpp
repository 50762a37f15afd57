// Makes the tips database lang.db (plain SQLite, table "tips") from the text
// source resources/tips.txt at build time.
//
// Source format (UTF-8):
//   - lines beginning "#" before the first tip are comments;
//   - a tip begins with a line "== <number> | <help topic or -> | <title>";
//   - the lines up to the next "==" line are the tip's text (blank lines at
//     its start and end are dropped; inner lines are joined with CR LF).
//
// Usage: make_tips_db <tips.txt> <lang.db>
// The database is written beside the target and renamed into place.

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the tips text into a database in two stages run by main: parse reads and checks the whole
// source into Tip records, then write stores them in a temporary file that takes the target's name
// at the end. Errors are printed where they are found and travel back as false, which main turns
// into exit code 1. Since parsing is finished before a database is opened, a bad source leaves an
// existing target untouched.
struct Tip {
    int nr = 0;
    bool has_help = false;
    // Counts only when has_help is set; otherwise write stores NULL instead of this 0.
    long help = 0;
    std::string title;
    std::vector<std::string> lines;
    // Kept because a tip without text is noticed only after the whole file is read, when the
    // current line number no longer points to it.
    int source_line = 0;
};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Returning false lets a caller report and give up in a single return statement.
bool fail(const std::string& message) {
    std::cerr << "make_tips_db: " << message << "\n";
    return false;
}

// On failure the vector may already hold some tips, so the caller must not use it.
bool parse(const std::string& path, std::vector<Tip>& tips) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    std::string line;
    int n = 0;
    std::set<int> numbers;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("==", 0) == 0) {
            std::vector<std::string> parts;
            std::stringstream fields(line.substr(2));
            std::string part;
            while (std::getline(fields, part, '|')) parts.push_back(trim(part));
            // More than three parts are accepted, because a title may itself contain "|".
            if (parts.size() < 3) return fail(path + ":" + std::to_string(n) + ": expected \"== nr | help | title\"");
            Tip tip;
            tip.source_line = n;
            try {
                size_t used = 0;
                tip.nr = std::stoi(parts[0], &used);
                // stoi stops at the first character that is no digit: "12x" gives 12 with used 2,
                // and the length 3 shows the rest. The throw joins stoi's own errors in the catch
                // below.
                if (used != parts[0].size()) throw std::invalid_argument("nr");
                if (parts[1] != "-") {
                    tip.help = std::stol(parts[1], &used);
                    if (used != parts[1].size()) throw std::invalid_argument("help");
                    tip.has_help = true;
                }
            } catch (const std::exception&) {
                return fail(path + ":" + std::to_string(n) + ": bad tip or help number");
            }
            if (tip.nr < 1 || tip.nr > 32767) return fail(path + ":" + std::to_string(n) + ": tip number out of range");
            // Numbers must be unique because tip_nr is the table's primary key.
            if (!numbers.insert(tip.nr).second) return fail(path + ":" + std::to_string(n) + ": tip number used twice");
            // The title is the rest of the line after the second "|".
            const auto first = line.find('|');
            // Cut from the line itself, as parts[2] would end at a further "|": "== 5 | - | Save |
            // Load" gives "Save | Load".
            tip.title = trim(line.substr(line.find('|', first + 1) + 1));
            if (tip.title.empty()) return fail(path + ":" + std::to_string(n) + ": empty title");
            tips.push_back(tip);
            continue;
        }
        if (tips.empty()) {
            // The test for an empty line comes first, so line[0] is read only when there is a
            // character. After the first tip, a line beginning "#" is ordinary text.
            if (trim(line).empty() || line[0] == '#') continue;
            return fail(path + ":" + std::to_string(n) + ": text before the first tip");
        }
        tips.back().lines.push_back(line);
    }
    // Blank lines can be dropped only now, when it is known which lines end each tip.
    for (Tip& tip : tips) {
        while (!tip.lines.empty() && trim(tip.lines.front()).empty()) tip.lines.erase(tip.lines.begin());
        while (!tip.lines.empty() && trim(tip.lines.back()).empty()) tip.lines.pop_back();
        if (tip.lines.empty()) return fail(path + ":" + std::to_string(tip.source_line) + ": tip without text");
    }
    if (tips.empty()) return fail(path + ": no tips");
    return true;
}

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    // The message is copied into the string before SQLite's buffer is freed.
    fail(std::string("SQL error: ") + (err ? err : "?"));
    sqlite3_free(err);
    return false;
}

bool write(const std::string& target, const std::vector<Tip>& tips) {
    // Being in the target's own folder, the file can be renamed without crossing file systems.
    const std::string temp = target + ".new";
    // A file left by an interrupted run would already have the table, and CREATE TABLE would fail.
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return fail("cannot create " + temp);
    }
    bool ok = exec(db, "PRAGMA journal_mode=DELETE") &&
              exec(db, "CREATE TABLE tips (tip_nr INTEGER PRIMARY KEY, tip_title TEXT COLLATE NOCASE, "
                       "tip_content TEXT COLLATE NOCASE, help_nr INTEGER)") &&
              exec(db, "BEGIN");
    // Stays null if an earlier step failed; finalizing a null statement does nothing.
    sqlite3_stmt* st = nullptr;
    if (ok && sqlite3_prepare_v2(db, "INSERT INTO tips (tip_nr, tip_title, tip_content, help_nr) VALUES (?, ?, ?, ?)",
                                 -1, &st, nullptr) != SQLITE_OK)
        ok = fail("cannot prepare the insert");
    for (const Tip& tip : tips) {
        if (!ok) break;
        std::string content;
        // The separator goes before every line but the first, so "a", "", "b" become "a", two CR
        // LF pairs and "b", with none at the end.
        for (size_t k = 0; k < tip.lines.size(); ++k) content += (k ? "\r\n" : "") + tip.lines[k];
        sqlite3_bind_int(st, 1, tip.nr);
        sqlite3_bind_text(st, 2, tip.title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, content.c_str(), -1, SQLITE_TRANSIENT);
        if (tip.has_help) sqlite3_bind_int64(st, 4, tip.help);
        else sqlite3_bind_null(st, 4);
        if (sqlite3_step(st) != SQLITE_DONE) ok = fail("cannot insert tip " + std::to_string(tip.nr));
        // The statement must be reset before it can take the next tip's values.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    // An unfinalized statement would make sqlite3_close below refuse to close.
    sqlite3_finalize(st);
    if (ok) ok = exec(db, "COMMIT");
    if (ok) {
        sqlite3_stmt* check = nullptr;
        // The order matters: the column may be read only once a row has arrived. A sound database
        // answers with the single row "ok".
        ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        if (!ok) fail("the new database does not pass its check");
    }
    // Closed before the rename and even after a failure, when closing rolls back the open
    // transaction.
    if (sqlite3_close(db) != SQLITE_OK) ok = fail("cannot close " + temp);
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = fail("cannot rename " + temp + " to " + target);
    // Reached after a failed rename too, so no temporary file is left behind.
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_tips_db <tips.txt> <lang.db>\n";
        return 2;
    }
    std::vector<Tip> tips;
    if (!parse(argv[1], tips)) return 1;
    if (!write(argv[2], tips)) return 1;
    return 0;
}
