/*
 * Turns a finished run's Summary and visit rows into a text table for people, a CSV with one line
 * per visit, and a JSON object. The sweep functions then read values back out of that JSON text to
 * print one line per run, so the writer and the small reader here must agree on key names and
 * spacing. Throughout, a negative time means that the event did not happen; it becomes "-",
 * "never" or null depending on the output.
 */
#include "Report.h"

#include "BalloonData.h"
#include "BalloonMan.h"
#include "Food.h"
#include "Guest.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace sim {
namespace {

// `f` must hold exactly one conversion, and it must take a double; integers passed as `v` are
// converted, which is why whole numbers are printed with "%2.0f". Results over 63 characters are
// cut.
std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Display width of UTF-8 text: CJK takes two columns.
int columns(const std::string& s) {
    // The lead byte gives the sequence length, and a length of three or more counts as wide: a
    // two-byte accented letter takes one column, a three-byte kanji two.
    int w = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += len >= 3 ? 2 : 1;
        i += size_t(len);
    }
    return w;
}

// Pads by display width, since printf would count bytes: a name of three kanji is 9 bytes but 6
// columns, so a width of 12 adds 6 spaces. Longer text is kept whole; without the max, the
// negative difference would become a huge size_t.
std::string pad(const std::string& s, int width) {
    int w = columns(s);
    return s + std::string(size_t(std::max(0, width - w)), ' ');
}

std::string days(double d) {
    return d < 0 ? "never" : fmt("%.1f", d);
}

// The null written here is what dayCell() later turns into "never" in the sweep table.
std::string jsonDays(double d) {
    return d < 0 ? "null" : fmt("%.3f", d);
}

std::string jsonTime(double seconds) {
    return seconds < 0 ? "null" : fmt("%.0f", seconds);
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: the bytes of UTF-8 text would be negative there
        // and be escaped as control characters. As it is, they pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string hoursOfDay(const std::vector<double>& secs) {
    std::string out;
    for (double s : secs) {
        // Rounded to the nearest minute, so 45000 s gives 750 and prints 12:30. A time in the
        // day's last half minute rounds to 1440, which the % 24 turns into 00:00.
        int m = int(std::lround(s / 60));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%02d:%02d", out.empty() ? "" : " ", m / 60 % 24, m % 60);
        out += buf;
    }
    return out;
}

// t: seconds since day 0's midnight (UTC).
std::string when(double t) {
    if (t < 0) return "-";
    // For t = 190000 the day is 2, leaving 17200 s, which prints as 04:46.
    long long day = (long long)std::floor(t / 86400);
    long long tod = (long long)std::floor(t) - day * 86400;
    char buf[40];
    std::snprintf(buf, sizeof buf, "day %3lld %02lld:%02lld", day, tod / 3600, tod / 60 % 60);
    return buf;
}

} // namespace

// The rows serve only the line of money over time; the other figures come from the summary, the
// options and the game's tables. When visit hours are given, the times shown are those of day 0.
void writeTable(std::ostream& out, const Options& o, const Summary& s, const std::vector<VisitRow>& rows) {
    const ModelOptions& m = o.model;
    out << "oden-sim: " << fmt("%.1f", s.daysPlayed) << " days played of " << s.daysAsked << ", " << s.visits
        << " visits, " << s.frames << " frames, seed " << s.seed << ", the game through the " << s.driver
        << "\n";
    out << "player: " << m.visitsPerDay << " visits a day ";
    if (m.visitHours.empty())
        out << "spread over 07:00-23:00";
    else
        out << "at " << hoursOfDay(visitTimes(m, 0, o.seed));
    out << ", " << fmt("%g", m.visitMinutes) << " min each; reacts in " << fmt("%g", m.reactionSeconds)
        << " s, misses " << fmt("%g", m.missChance * 100) << "%" << (m.swipe ? ", swipes" : "")
        << "; restocks "
        << (m.restock == Restock::WHEN_EMPTY    ? "when the pot is empty"
            : m.restock == Restock::EVERY_VISIT ? "every visit"
                                                : "never")
        << " with "
        << (m.pick == Pick::ALL        ? "every unlocked ingredient"
            : m.pick == Pick::CHEAPEST ? "the cheapest ingredients"
                                       : "the favourites of guests not met")
        << "; reads " << fmt("%g", m.readSeconds) << " s; video " << (m.acceptVideo ? "accepted" : "declined")
        << "; "
        << (m.restart ? "the app ended after each visit (" + std::to_string(s.restarts) + " restarts)"
                      : "the app kept in the background")
        << "\n\n";

    out << "Ingredient            unlocks at   unlocked\n";
    for (int i = 6; i < 18; ++i)
        out << "  " << fmt("%2.0f", i) << " " << pad(Food::FOOD_NAMES[i], 12)
            << fmt("%9.0f", Food::GetLevelUp(i)) << "    " << when(s.unlockAt[i]) << "\n";
    out << "\nGuest                    texts  first met    regular 1    regular 2    regular 3    ending\n";
    for (int g = 0; g < 12; ++g) {
        int total = 0;
        // The array ends at an entry whose id is 0; a null array counts as no texts.
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
            ++total;
        out << "  " << fmt("%2.0f", g) << " " << pad(Guest::GetName(g), 16) << " "
            << pad(std::to_string(s.textsByGuest[g]) + "/" + std::to_string(total), 5);
        out << "  " << pad(when(s.metAt[g]), 11);
        for (int l = 0; l < 3; ++l)
            out << "  " << pad(when(s.regularAt[g][l]), 11);
        out << "  " << when(s.endingAt[g]) << "\n";
    }
    out << "\nTexts collected       " << s.textsCollected << " of " << s.textsTotal << "\n";
    if (!s.missing.empty()) {
        // What each missing text waits for: a feel level, another text, a
        // guest beside, other endings.
        out << "Not collected         ";
        // `col` starts at the width of the heading, 22, which is also the indent of the
        // continuation lines. A guest's number is printed only where it differs from the item
        // before.
        int col = 22, lastGuest = -1, lines = 1;
        size_t shown = 0;
        for (int id : s.missing) {
            // Tested before `shown` is raised, so the rest is exactly the ids not yet reached:
            // with 100 missing and 60 gone through, it says 40 more.
            if (lines > 8) {
                out << "and " << s.missing.size() - shown << " more";
                break;
            }
            ++shown;
            const BalloonData* d = BalloonMan::GetBalloonData(id);
            if (!d) continue;
            std::string item = (d->GetGuest() != lastGuest ? "g" + std::to_string(d->GetGuest()) + ":" : "") +
                               "#" + std::to_string(d->GetIndex());
            std::string why;
            std::string feels;
            for (int f = 0; f < 4; ++f)
                if (d->feel[f]) feels += std::to_string(f);
            // All four feel levels set means no condition, so nothing is printed. With only levels
            // 2 and 3 set the item gets "f23".
            if (feels != "0123") why += "f" + feels;
            if (d->prerequisite) {
                // From 1000 up, the thousands hold the other guest's number plus one and the
                // remainder the text's index: 3012 is text 12 of guest 2. Below 1000 it is a text
                // of the same guest.
                int pg = d->prerequisite >= 1000 ? d->prerequisite / 1000 - 1 : d->GetGuest();
                why += std::string(why.empty() ? "" : ",") + "after " +
                       (pg != d->GetGuest() ? "g" + std::to_string(pg) : "") + "#" +
                       std::to_string(d->prerequisite % 1000);
            }
            // Stored as the guest's number plus one, so that 0 can mean no guest is required.
            if (d->requiredGuest)
                why += std::string(why.empty() ? "" : ",") + "with g" + std::to_string(d->requiredGuest - 1);
            // Bit j stands for guest j's ending: a mask of 5 gives "end g0,end g2".
            for (int j = 0; j < 12; ++j)
                if (d->endingMask & (1 << j))
                    why += std::string(why.empty() ? "" : ",") + "end g" + std::to_string(j);
            if (!why.empty()) item += "(" + why + ")";
            if (col + int(item.size()) > 110) {
                out << "\n                      ";
                col = 22;
                ++lines;
            }
            out << item << " ";
            col += int(item.size()) + 1;
            lastGuest = d->GetGuest();
        }
        out << "\n";
    }
    out << "Owner lines readable  " << s.ownerLinesReadable << " of " << s.ownerLinesTotal << "\n";
    out << "Endings reached       " << s.endings << " of 12\n";
    out << "Money                 " << s.money << " at the end; " << s.earned << " earned, " << s.spent
        << " spent; " << s.bills << " bills, " << s.purchases << " pots bought\n";
    double hours = s.daysPlayed * 24;
    // A run with no time played leaves out the percentage, which would divide by zero.
    out << "Pot idle              " << fmt("%.1f", s.idleHours) << " h"
        << (hours > 0 ? " (" + fmt("%.0f", 100 * s.idleHours / hours) + "% of the time)" : "") << "\n";

    // Money at the end of every tenth of the run.
    if (!rows.empty()) {
        int lastDay = rows.back().day;
        // For 365 days the step is 365 / 10 = 36, giving days 0, 36, 72 and so on when each day
        // has a visit. Runs shorter than ten days use a step of 1.
        int every = std::max(1, (lastDay + 1) / 10);
        out << "Money over time      ";
        int next = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            // The size test comes first so that rows[k + 1] is not read past the end. The last row
            // is printed even if its step is not yet due, so the line closes on the final money.
            bool dayEnds = k + 1 == rows.size() || rows[k + 1].day != rows[k].day;
            if (!dayEnds || (rows[k].day < next && k + 1 != rows.size())) continue;
            out << " d" << rows[k].day << " " << rows[k].money;
            next = rows[k].day + every;
        }
        out << "\n";
    }
    out << "\nFirst unlock day " << days(firstUnlockDay(s)) << ", first guest beyond the starters day "
        << days(firstNewGuestDay(s)) << ", first ending day " << days(firstEndingDay(s))
        << ", last ending day " << days(lastEndingDay(s)) << "\n";
    if (!s.failure.empty()) out << "STOPPED: invariant broken on " << s.failure << "\n";
}

// The values must keep the order of the header names. The last four columns, texts_f0 to texts_f3,
// come from the loop over textsByFeel, so its length has to match them.
void writeCsv(std::ostream& out, const std::vector<VisitRow>& rows) {
    out << "day,visit,hours,money,earned,spent,food_count,guests_met,texts,owner_lines,endings,bills,taps,"
           "swipes,"
           "missed,purchases,notices,pot_left,idle_hours,seated,balloons,texts_f0,texts_f1,texts_f2,texts_"
           "f3\n";
    for (const VisitRow& r : rows) {
        out << r.day << ',' << r.visit << ',' << fmt("%.4f", r.hours) << ',' << r.money << ',' << r.earned
            << ',' << r.spent << ',' << r.foodCount << ',' << r.guestsMet << ',' << r.texts << ','
            << r.ownerLines << ',' << r.endings << ',' << r.bills << ',' << r.taps << ',' << r.swipes << ','
            << r.missed << ',' << r.purchases << ',' << r.notices << ',' << fmt("%.1f", r.potLeft) << ','
            << fmt("%.3f", r.idleHours) << ',' << r.seated << ',' << r.balloons;
        for (int n : r.textsByFeel)
            out << ',' << n;
        out << '\n';
    }
}

// jsonValue() finds a key by its exact text, with one space after the colon, and takes the first
// match. Renaming a key that sweepLine() asks for, or using it earlier in another object, would
// change the sweep table.
void writeJson(std::ostream& out, const Options& o, const Summary& s) {
    const ModelOptions& m = o.model;
    out << "{\n";
    out << "  \"driver\": " << jsonString(s.driver) << ",\n";
    out << "  \"label\": " << jsonString(o.label) << ",\n";
    out << "  \"seed\": " << s.seed << ",\n  \"clock\": " << s.clock << ",\n";
    out << "  \"daysAsked\": " << s.daysAsked << ",\n  \"daysPlayed\": " << fmt("%.3f", s.daysPlayed)
        << ",\n";
    out << "  \"visits\": " << s.visits << ",\n  \"frames\": " << s.frames << ",\n";
    out << "  \"model\": {\"visitsPerDay\": " << m.visitsPerDay << ", \"visitTimes\": "
        << jsonString(m.visitHours.empty() ? "spread" : hoursOfDay(visitTimes(m, 0, o.seed)))
        << ", \"visitMinutes\": " << fmt("%g", m.visitMinutes)
        << ", \"reactionSeconds\": " << fmt("%g", m.reactionSeconds)
        << ", \"swipe\": " << (m.swipe ? "true" : "false") << ", \"missChance\": " << fmt("%g", m.missChance)
        << ", \"restock\": " << jsonString(restockName(m.restock))
        << ", \"pick\": " << jsonString(pickName(m.pick)) << ", \"readSeconds\": " << fmt("%g", m.readSeconds)
        << ", \"acceptVideo\": " << (m.acceptVideo ? "true" : "false")
        << ", \"restart\": " << (m.restart ? "true" : "false") << "},\n";
    out << "  \"restarts\": " << s.restarts << ",\n";
    out << "  \"firstUnlockDay\": " << jsonDays(firstUnlockDay(s)) << ",\n";
    out << "  \"firstNewGuestDay\": " << jsonDays(firstNewGuestDay(s)) << ",\n";
    out << "  \"firstEndingDay\": " << jsonDays(firstEndingDay(s)) << ",\n";
    out << "  \"lastEndingDay\": " << jsonDays(lastEndingDay(s)) << ",\n";
    out << "  \"unlockSeconds\": [";
    for (int i = 0; i < 18; ++i)
        out << (i ? ", " : "") << jsonTime(s.unlockAt[i]);
    out << "],\n  \"guests\": [\n";
    for (int g = 0; g < 12; ++g) {
        out << "    {\"guest\": " << g << ", \"name\": " << jsonString(Guest::GetName(g))
            << ", \"metSeconds\": " << jsonTime(s.metAt[g]) << ", \"regularSeconds\": [";
        for (int l = 0; l < 3; ++l)
            out << (l ? ", " : "") << jsonTime(s.regularAt[g][l]);
        out << "], \"endingSeconds\": " << jsonTime(s.endingAt[g]) << "}" << (g < 11 ? "," : "") << "\n";
    }
    out << "  ],\n";
    // Each comparison adds 1 or 0, so entries with a negative time are not counted.
    out << "  \"unlocked\": " << [&] {
        int n = 0;
        for (double t : s.unlockAt)
            n += t >= 0;
        return n;
    }() << ",\n";
    out << "  \"guestsMet\": " << [&] {
        int n = 0;
        for (double t : s.metAt)
            n += t >= 0;
        return n;
    }() << ",\n";
    out << "  \"textsCollected\": " << s.textsCollected << ",\n  \"textsTotal\": " << s.textsTotal << ",\n";
    out << "  \"ownerLinesReadable\": " << s.ownerLinesReadable
        << ",\n  \"ownerLinesTotal\": " << s.ownerLinesTotal << ",\n";
    out << "  \"endings\": " << s.endings << ",\n  \"money\": " << s.money << ",\n  \"earned\": " << s.earned
        << ",\n  \"spent\": " << s.spent << ",\n";
    out << "  \"bills\": " << s.bills << ",\n  \"purchases\": " << s.purchases
        << ",\n  \"videos\": " << s.videos << ",\n";
    out << "  \"potIdleHours\": " << fmt("%.3f", s.idleHours) << ",\n";
    out << "  \"failure\": " << (s.failure.empty() ? "null" : jsonString(s.failure)) << "\n}\n";
}

namespace {

// The value after "key": in our own JSON (a number, null or a string).
std::string jsonValue(const std::string& json, const std::string& key) {
    size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) return "?";
    // Steps over the key, its two quotes, the colon and the space. In `"money": 1200,` the value
    // then runs up to the comma and is 1200; a string value is returned with its quotes.
    at += key.size() + 4;
    size_t end = at;
    if (json[at] == '"')
        end = json.find('"', at + 1) + 1;
    else
        while (end < json.size() && json[end] != ',' && json[end] != '\n' && json[end] != '}')
            ++end;
    return json.substr(at, end - at);
}

std::string dayCell(const std::string& v) {
    if (v == "null") return "never";
    char* e = nullptr;
    double d = std::strtod(v.c_str(), &e);
    // Only text that is a number to its last character is rounded to one decimal. The "?" of an
    // absent key is passed on as it is.
    return e && *e == 0 ? fmt("%.1f", d) : v;
}

} // namespace

// The column widths must stay the same as in sweepLine(), or the headings no longer stand over
// their values.
std::string sweepHeader() {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%-28s %7s %7s %7s %7s %6s %6s %6s %8s %11s %8s", "run", "unlock1",
                  "guest+", "ending1", "endingN", "food", "guests", "texts", "endings", "money", "idle h");
    return buf;
}

std::string sweepLine(const std::string& label, const std::string& json) {
    // An empty text stands for a run that left no JSON; the line still shows its label.
    if (json.empty()) return label + "  (no result)";
    auto v = [&](const char* k) { return jsonValue(json, k); };
    char buf[512];
    std::snprintf(buf, sizeof buf, "%-28s %7s %7s %7s %7s %6s %6s %6s %8s %11s %8s", label.c_str(),
                  dayCell(v("firstUnlockDay")).c_str(), dayCell(v("firstNewGuestDay")).c_str(),
                  dayCell(v("firstEndingDay")).c_str(), dayCell(v("lastEndingDay")).c_str(),
                  v("unlocked").c_str(), v("guestsMet").c_str(), v("textsCollected").c_str(),
                  v("endings").c_str(), v("money").c_str(), dayCell(v("potIdleHours")).c_str());
    // The failure is appended outside the fixed buffer, so its length cannot cut it short. Both
    // null and an absent key add nothing.
    std::string out = buf;
    std::string failure = v("failure");
    if (failure != "null" && failure != "?") out += "  STOPPED " + failure;
    return out;
}

} // namespace sim
