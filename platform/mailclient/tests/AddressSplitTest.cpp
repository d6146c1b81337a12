// Splitting address lists at their top-level commas and unfolding raw header
// values: quotes, escapes, comments, angle brackets and groups keep their
// commas; folded lines are joined.
#include "platform/mailclient/AddressList.h"
#include "platform/mailclient/GMimeSupport.h"

#include <gtest/gtest.h>

namespace zq::mailclient::test {
namespace {

// Runs tables of header values through SplitAddressList and gmime::Unfold and compares each result
// byte for byte. A failed row prints its input and the loop goes on, so one run shows every row
// that breaks.
struct SplitCase
{
    const char* value;
    QList<QByteArray> elements;
};

TEST(AddressSplitTest, SplitsAtTopLevelCommasOnly)
{
    // Blanks around an element are trimmed and an element of nothing but blanks is dropped, so " ,
    // ," gives an empty list. A quote that is never closed runs to the end, and its comma splits
    // nothing.
    const SplitCase cases[] = {
        {"", {}},
        {" , ,", {}},
        {"a@b", {"a@b"}},
        {" Anna Bell , bob@example.com ", {"Anna Bell", "bob@example.com"}},
        {"\"Brown, Bob\" <bob@x>, carol@y", {"\"Brown, Bob\" <bob@x>", "carol@y"}},
        {"\"a \\\", b\" <a@x>, c", {"\"a \\\", b\" <a@x>", "c"}},
        {"a@x (note, (inner, x) \\) y), b@y", {"a@x (note, (inner, x) \\) y)", "b@y"}},
        {"<odd,one@x>, b", {"<odd,one@x>", "b"}},
        {"Team: a@x, b@y;, c@z", {"Team: a@x, b@y;", "c@z"}},
        {"undisclosed-recipients:;", {"undisclosed-recipients:;"}},
        {"trailing \\", {"trailing \\"}},
        {"\"open, quote", {"\"open, quote"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitAddressList(QByteArray(c.value)), c.elements) << c.value;
}

TEST(AddressSplitTest, UnfoldJoinsLinesAndTrims)
{
    // Only the line break goes and the blank after it stays: "a,\n\tb\n" gives "a,\tb".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"  one line  ", "one line"},
        {"Bob <bob@x>,\r\n Carol <carol@y>", "Bob <bob@x>, Carol <carol@y>"},
        {"a,\n\tb\n", "a,\tb"},
        {"\r\n x \r\n", "x"},
    };
    for (const auto& [raw, unfolded] : cases)
        EXPECT_EQ(gmime::Unfold(QByteArray(raw)), QByteArray(unfolded)) << raw;
}

} // namespace
} // namespace zq::mailclient::test
