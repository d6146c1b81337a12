// Datetimeformat: decoding the server's timestamps and an own bounded
// date-time formatter.
#include "server/DateTimeFormat.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace zq::server {
namespace {

// Turns the server's day count and time of day into calendar fields, and writes such fields out by
// a pattern. The formatter walks the pattern from left to right, measures the run of equal letters
// at each code and appends the matching text to one output string. Codes that stand for a whole
// date or time run a fixed pattern through the same walk with a smaller depth, which ends the
// recursion. Pattern and result lengths are both bounded.
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
    "Friday", "Saturday"};

constexpr const char* kShortDate = "yyyy-mm-dd";
constexpr const char* kLongDate = "dddd, d mmmm yyyy";
constexpr const char* kShortTime = "hh:nn";
constexpr const char* kLongTime = "hh:nn:ss";

// Days since 1 January 1970 of the modified Julian day 0 (17 November 1858).
constexpr long kMjdEpochOffset = -40587;

// Pads with zeros to at least `width` and never cuts: 7 at width 2 gives "07", 123 at width 2
// gives "123".
std::string number(int value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// Counts how often the letter at `i` repeats, ignoring case, up to `max`. `i` must lie inside the
// pattern. A longer run is split: seven d's with a maximum of 6 give a code of six and then one of
// one.
std::size_t runLength(std::string_view p, std::size_t i, std::size_t max)
{
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
    std::size_t n = 0;
    while (i + n < p.size() && n < max && std::tolower(static_cast<unsigned char>(p[i + n])) == c)
        ++n;
    return n;
}

// Only the pattern side is lowered, so `word` must be given in lower case. `i` may not exceed the
// pattern's size, or the subtraction would wrap round.
bool startsWithNoCase(std::string_view p, std::size_t i, std::string_view word)
{
    if (p.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(p[i + k])) != word[k])
            return false;
    return true;
}

bool usesTwelveHours(std::string_view p)
{
    for (std::size_t i = 0; i < p.size(); ++i)
        if (startsWithNoCase(p, i, "am/pm") || startsWithNoCase(p, i, "a/p") || startsWithNoCase(p, i, "ampm"))
            return true;
    return false;
}

// Collects the output of one formatting call. It keeps a reference to the parts, which must
// outlive it, and take() moves the text out, so it serves for one result.
class Formatter {
public:
    explicit Formatter(const DateTimeParts& t) : m_t(t) {}

    // `depth` is how many further levels of composite codes may expand; at 0 such a code writes
    // nothing. The fixed patterns hold only simple codes, so one level below the caller's pattern
    // is enough for them.
    void run(std::string_view p, int depth)
    {
        // Decided before the walk, because the marker usually follows the hour it changes, as in
        // "hh:nn am/pm".
        const bool twelve = usesTwelveHours(p);
        // Tells minutes from months for the letter m. Ordinary characters and quoted text leave it
        // set, so in "hh:mm" the m's are minutes, while another code in between makes them a month
        // again.
        bool afterHour = false;
        // The limit is tested before each element, so the last one can overshoot it; take() cuts
        // the rest.
        for (std::size_t i = 0; i < p.size() && m_out.size() < kMaxDateResult;) {
            const char c = p[i];
            const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c == '\'' || c == '"') {
                const std::size_t close = p.find(c, i + 1);
                // An unclosed quote takes the rest of the pattern as literal text; `i` then passes
                // the end and the loop stops.
                const std::size_t end = close == std::string_view::npos ? p.size() : close;
                m_out.append(p.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            std::size_t n = 1;
            switch (lc) {
            case 'c':
                if (depth > 0) {
                    run(kShortDate, depth - 1);
                    // At exactly midnight only the date is written. Milliseconds alone do not
                    // bring the time back.
                    if (m_t.hour || m_t.minute || m_t.second) {
                        m_out.push_back(' ');
                        run(kLongTime, depth - 1);
                    }
                }
                afterHour = false;
                break;
            case 'd':
                n = runLength(p, i, 6);
                day(n, depth);
                afterHour = false;
                break;
            case 'm':
                n = runLength(p, i, 4);
                // Three or four m's are a month name even after an hour.
                if (afterHour && n <= 2)
                    m_out += number(m_t.minute, static_cast<int>(n));
                else
                    month(n);
                afterHour = false;
                break;
            case 'y':
                n = runLength(p, i, 4);
                // One or two y's give two digits, three or four give four: 2005 becomes "05" or
                // "2005".
                m_out += n <= 2 ? number(m_t.year % 100, 2) : number(m_t.year, 4);
                afterHour = false;
                break;
            case 'h': {
                n = runLength(p, i, 2);
                int h = m_t.hour;
                // Maps 0 to 12, 12 to 12 and 13 to 1.
                if (twelve)
                    h = h % 12 == 0 ? 12 : h % 12;
                m_out += number(h, static_cast<int>(n));
                afterHour = true;
                break;
            }
            case 'n':
                n = runLength(p, i, 2);
                m_out += number(m_t.minute, static_cast<int>(n));
                afterHour = false;
                break;
            case 's':
                n = runLength(p, i, 2);
                m_out += number(m_t.second, static_cast<int>(n));
                afterHour = false;
                break;
            case 'z':
                n = runLength(p, i, 3);
                // A single z is unpadded, two or three give three digits: 7 milliseconds show as
                // "7" or "007".
                m_out += number(m_t.millisecond, n == 1 ? 1 : 3);
                afterHour = false;
                break;
            case 't':
                n = runLength(p, i, 2);
                if (depth > 0)
                    run(n == 1 ? kShortTime : kLongTime, depth - 1);
                afterHour = false;
                break;
            case 'a':
                n = amPm(p, i);
                // An 'a' that starts no marker is copied like an ordinary character and leaves
                // afterHour as it was.
                if (n == 0) {
                    m_out.push_back(c);
                    n = 1;
                } else {
                    afterHour = false;
                }
                break;
            default:
                m_out.push_back(c);
                break;
            }
            i += n;
        }
    }

    std::string take()
    {
        if (m_out.size() > kMaxDateResult)
            m_out.resize(kMaxDateResult);
        return std::move(m_out);
    }

private:
    void day(std::size_t n, int depth)
    {
        switch (n) {
        case 1: m_out += number(m_t.day, 1); break;
        case 2: m_out += number(m_t.day, 2); break;
        // The weekday is used as an index without a check, so it must be 0 to 6, as
        // decodeTimestamp delivers it.
        case 3: m_out += std::string(kDays[static_cast<std::size_t>(m_t.weekday)]).substr(0, 3); break;
        case 4: m_out += kDays[static_cast<std::size_t>(m_t.weekday)]; break;
        case 5: if (depth > 0) run(kShortDate, depth - 1); break;
        default: if (depth > 0) run(kLongDate, depth - 1); break;
        }
    }

    void month(std::size_t n)
    {
        // A month outside 1 to 12, such as the 0 of default parts, gives an empty name instead of
        // an index outside the table.
        const std::string name = m_t.month >= 1 && m_t.month <= 12 ? kMonths[static_cast<std::size_t>(m_t.month - 1)] : "";
        switch (n) {
        case 1: m_out += number(m_t.month, 1); break;
        case 2: m_out += number(m_t.month, 2); break;
        case 3: m_out += name.substr(0, 3); break;
        default: m_out += name; break;
        }
    }

    // am/pm, a/p and ampm; the length consumed, 0 when none starts here.
    std::size_t amPm(std::string_view p, std::size_t i)
    {
        const bool pm = m_t.hour >= 12;
        if (startsWithNoCase(p, i, "am/pm")) {
            // The letters are copied from the pattern and so keep its case: at 15 hours "AM/PM"
            // gives "PM" and "am/pm" gives "pm". The form "ampm" below always gives capitals.
            const std::string_view word = p.substr(pm ? i + 3 : i, 2);
            m_out.append(word);
            return 5;
        }
        if (startsWithNoCase(p, i, "a/p")) {
            m_out.push_back(p[pm ? i + 2 : i]);
            return 3;
        }
        if (startsWithNoCase(p, i, "ampm")) {
            m_out += pm ? "PM" : "AM";
            return 4;
        }
        return 0;
    }

    const DateTimeParts& m_t;
    std::string m_out;
};

} // namespace

// Counts in 400-year eras of 146097 days, with years that begin in March so that the leap day
// comes last. For date 40587, z is 719468: era 4, day 135080 of the era, year 369, day 306 of that
// year, month index 10, hence 1 January 1970.
DateTimeParts decodeTimestamp(int date, unsigned int time)
{
    // Civil date from a day count (proleptic Gregorian calendar).
    const long z = static_cast<long>(date) + kMjdEpochOffset + 719468;
    // Division truncates toward zero, so a negative z is shifted first to round down; `doe` then
    // stays within 0 to 146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    DateTimeParts t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Index 0 is March, so 10 and 11 are January and February, which belong to the next civil year
    // in the line below.
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    const long days1970 = static_cast<long>(date) + kMjdEpochOffset;
    // The added 7 keeps the remainder positive for days before 1970: day 0 gives -1, then 10 % 7 =
    // 3, a Wednesday.
    t.weekday = static_cast<int>(((days1970 % 7) + 7 + 4) % 7); // 1 January 1970 was a Thursday

    // A day has 864000000 ten-thousandths of a second; larger values wrap round. The fraction of a
    // second is dropped, so `millisecond` stays 0.
    const unsigned int seconds = (time % 864000000u) / 10000u;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

std::string formatDateTime(std::string_view pattern, const DateTimeParts& t)
{
    if (pattern.size() > kMaxDatePattern)
        return {};
    Formatter f(t);
    f.run(pattern.empty() ? std::string_view("c") : pattern, 2);
    return f.take();
}

} // namespace zq::server
