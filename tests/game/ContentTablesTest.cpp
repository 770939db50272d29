// Form of the content tables: sizes, limits, the fixed texts and the
// balloon data values, and the few wording rules every text keeps (teasers
// that tell balloons apart, Mainland words, the ellipsis of each kind of text).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BalloonData.h"
#include "content/GameTexts.h"

namespace {

// Code points of valid UTF-8; -1 when the bytes are not valid UTF-8.
int CountCodePoints(const std::string& s) {
    // Takes one code point per round: the lead byte tells how many continuation bytes follow,
    // their bits are folded into cp, and cp is then checked against the range its length may
    // carry. The width limits in these tests use this count because bytes would mislead: "好冷…" is
    // 9 bytes but 3 code points.
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        // Plain char may be signed; without the cast a byte such as 0xE5 would be negative and
        // pass the test below as ASCII.
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Reached by a stray continuation byte (0x80 to 0xBF) and by 0xF8 and above, none of
            // which can start a sequence.
            return -1;
        }
        // Keeps the loop below inside the string. For "\xe5\xa5" i is 0, extra is 2 and the size
        // is 2, so the third byte is missing and the text is refused.
        if (i + extra >= s.size() && extra > 0) return -1;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return -1;
            // Each continuation byte adds six bits. For "\xed\xa0\x80" cp goes from 0x0D to 0x360
            // to 0xD800, which the range check then refuses as a surrogate.
            cp = (cp << 6) | (n & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF
        static const uint32_t MIN_FOR_LENGTH[4] = {0, 0x80, 0x800, 0x10000};
        // MIN_FOR_LENGTH is indexed by the number of continuation bytes. "\xc0\xaf" decodes to
        // 0x2F, below the 0x80 that a two-byte form must reach, so it is overlong.
        if (cp < MIN_FOR_LENGTH[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
        i += extra + 1;
        ++count;
    }
    return count;
}

// "a\nb\n" gives "a", "b" and an empty third entry, which ExpectBlock reports as an empty line.
// Without that entry a stray break at the end of a text would pass unseen.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line))
        lines.push_back(line);
    // getline drops a final empty line; keep it so a trailing break shows up
    if (!s.empty() && s.back() == '\n') lines.push_back("");
    return lines;
}

// Pairs a text with a label for failure messages. The pointer owns nothing: it refers to a content
// table or to a string the caller must keep alive.
struct Text {
    std::string where;
    const char* text;
};

// Every text of the story, profile, owner, stall and food tables.
std::vector<Text> AllTexts() {
    std::vector<Text> all;
    for (int g = 0; g < GUEST_COUNT; ++g) {
        for (int k = 0; k < PROFILE_COLUMNS; ++k)
            all.push_back({"profile " + std::to_string(g) + "/" + std::to_string(k), GUEST_PROFILES[g][k]});
        for (int i = 0; i < STORY_LIST_LENGTHS[g]; ++i) {
            // The label uses the numbering of the balloon data, guest g from 0 and entry i giving
            // (g + 1) * 1000 + i, so entry 26 of guest 2 is reported as 3026.
            std::string id = std::to_string((g + 1) * 1000 + i);
            all.push_back({"teaser " + id, STORY_TEASERS[g][i]});
            all.push_back({"title " + id, STORY_TITLES[g][i]});
            all.push_back({"text " + id, STORY_TEXTS[g][i]});
        }
    }
    for (int n = 0; n < OWNER_LINE_COUNT; ++n)
        all.push_back({"owner line " + std::to_string(n), OWNER_LINES[n]});
    for (int i = 0; i < FOOD_DESCRIPTION_COUNT; ++i)
        all.push_back({"food " + std::to_string(i), FOOD_DESCRIPTIONS[i]});
    all.push_back({"welcome", TEXT_WELCOME});
    all.push_back({"bill head", TEXT_BILL_HEAD});
    all.push_back({"bill unit", TEXT_BILL_UNIT});
    all.push_back({"stay longer", TEXT_STAY_LONGER});
    return all;
}

// The lists carry no length of their own; an element with id 0 ends them and is not counted. A
// list without that end mark would be read past its end.
int ListLength(const BalloonData* list) {
    int n = 0;
    while (list[n].id != 0)
        ++n;
    return n;
}

// Checks a multi-line text: line count in [minLines, maxLines], every line
// non-empty and at most maxWidth code points.
void ExpectBlock(const std::string& where, const char* text, int minLines, int maxLines, int maxWidth) {
    // A fatal assertion needs a function returning void and leaves only this helper, so the
    // calling test goes on with its next text.
    ASSERT_NE(text, nullptr) << where;
    std::vector<std::string> lines = SplitLines(text);
    EXPECT_GE(static_cast<int>(lines.size()), minLines) << where << ": " << text;
    EXPECT_LE(static_cast<int>(lines.size()), maxLines) << where << ": " << text;
    for (const std::string& line : lines) {
        // A line of broken UTF-8 has width -1 and fails the same lower bound as an empty one.
        int width = CountCodePoints(line);
        EXPECT_GE(width, 1) << where << " has an empty line: " << text;
        EXPECT_LE(width, maxWidth) << where << ": \"" << line << "\"";
    }
}

// Kept by hand next to STORY_LIST_LENGTHS, so that a story added or lost there needs a deliberate
// change here too. The numbers include entry 0: they add up to 295, and less one entry for each of
// the 12 guests that leaves the 283 snippets expected further down.
const int STORY_LENGTHS[GUEST_COUNT] = {30, 29, 27, 20, 20, 25, 22, 22, 29, 25, 22, 24};
// Exact line counts of the introductions, passed to ExpectBlock as both minimum and maximum.
const int PROFILE_LINES[GUEST_COUNT] = {5, 4, 5, 5, 5, 4, 5, 5, 5, 4, 5, 6};

} // namespace

TEST(ContentTablesTest, Utf8CounterCountsCodePointsAndRejectsBadBytes) {
    // The width checks rest on the counter, so it is tested by itself. The fourth case shows that
    // the ideographic space counts as one: three characters, the space and two more make 6.
    struct Case {
        const char* bytes;
        int expected;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"好冷…", 3},
        {"增加了　滞留", 6},
        {"\xe5\xa5", -1},     // cut short
        {"\xc0\xaf", -1},     // overlong
        {"\xed\xa0\x80", -1}, // surrogate
        {"\xff", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountCodePoints(c.bytes), c.expected) << c.bytes;
}

// Only the -1 of the counter fails here; a count of 0 passes, and the limits on length are left to
// the tests below.
TEST(ContentTablesTest, EveryTextIsValidUtf8) {
    for (const Text& t : AllTexts()) {
        ASSERT_NE(t.text, nullptr) << t.where;
        EXPECT_GE(CountCodePoints(t.text), 0) << t.where;
    }
}

TEST(ContentTablesTest, StoryListsHaveTheirLengthsAndAnEmptyEntryZero) {
    // Ties three sources together: the table's own length, the hand-kept length and the balloon
    // list. Guest 0 has 29 snippets and therefore 30 story entries, so that a snippet's index can
    // serve directly as the index of its story.
    for (int g = 0; g < GUEST_COUNT; ++g) {
        EXPECT_EQ(STORY_LIST_LENGTHS[g], STORY_LENGTHS[g]) << "guest " << g;
        EXPECT_STREQ(STORY_TEASERS[g][0], "") << "guest " << g;
        EXPECT_STREQ(STORY_TITLES[g][0], "") << "guest " << g;
        EXPECT_STREQ(STORY_TEXTS[g][0], "") << "guest " << g;
        // one story entry per snippet, on top of entry 0
        EXPECT_EQ(ListLength(BALLOON_DATA[g]) + 1, STORY_LIST_LENGTHS[g]) << "guest " << g;
    }
}

TEST(ContentTablesTest, StoryEntriesKeepTheirLimits) {
    for (int g = 0; g < GUEST_COUNT; ++g) {
        // Starts at 1 because entry 0 belongs to no snippet.
        for (int i = 1; i < STORY_LIST_LENGTHS[g]; ++i) {
            std::string id = std::to_string((g + 1) * 1000 + i);
            ExpectBlock("teaser " + id, STORY_TEASERS[g][i], 1, 1, 8);
            // ExpectBlock only asks for one code point in a line; a teaser needs at least two,
            // which leaves it a range of 2 to 8.
            EXPECT_GE(CountCodePoints(STORY_TEASERS[g][i]), 2) << "teaser " << id;
            ExpectBlock("title " + id, STORY_TITLES[g][i], 1, 1, 7);
            ExpectBlock("text " + id, STORY_TEXTS[g][i], 2, 5, 18);
        }
    }
}

TEST(ContentTablesTest, ProfilesHaveTheGivenTextsAndLineCounts) {
    struct Row {
        const char* name;
        const char* appear;
        const char* check;
    } rows[GUEST_COUNT] = {
        {"女孩", "你好～", "那我要回家啰"},
        {"青年", "还有空位吗？", "麻烦帮我结账"},
        {"没用的老伯", "唷！", "老爹　我吃饱了！"},
        {"课长", "还有再卖吗？", "今晚就到这里吧…"},
        {"新进社员", "…你好～", "…这要多少钱呢？"},
        {"谜之上班族", "有位子吗？", "嗯　差不多该回去了…"},
        {"女强人太太", "还有开吗～？", "帮我结账吧～"},
        {"大婶", "打扰啰！", "该回去啰！"},
        {"家庭主妇", "不好意思～", "差不多该回去了\n一个人的家里…"},
        {"存在感薄的少女", "・・・・・", "晚安…"},
        {"夜店小恶魔", "今天也有开嘛", "我想差不多\n也该回店里了"},
        {"上进青年", "打扰啰！", "麻烦结账！"},
    };
    // The short columns are compared word for word, while the introduction is only held to its
    // line count and to 15 code points a line, so it can be reworded without touching this test.
    for (int g = 0; g < GUEST_COUNT; ++g) {
        EXPECT_STREQ(GUEST_PROFILES[g][PROFILE_NAME], rows[g].name) << "guest " << g;
        EXPECT_STREQ(GUEST_PROFILES[g][PROFILE_APPEAR], rows[g].appear) << "guest " << g;
        EXPECT_STREQ(GUEST_PROFILES[g][PROFILE_CHECK], rows[g].check) << "guest " << g;
        std::string where = "profile " + std::to_string(g);
        ExpectBlock(where, GUEST_PROFILES[g][PROFILE_INTRO], PROFILE_LINES[g], PROFILE_LINES[g], 15);
    }
}

TEST(ContentTablesTest, FixedTextsAreVerbatim) {
    EXPECT_STREQ(STORY_TEASERS[0][1], "好冷…");
    EXPECT_STREQ(STORY_TITLES[0][1], "好冷…");
    // Of this story only the number of lines is fixed here, not the wording.
    EXPECT_EQ(SplitLines(STORY_TEXTS[0][1]).size(), 4u);
    EXPECT_STREQ(OWNER_LINES[0], "");
    EXPECT_STREQ(OWNER_LINES[5], "…嗯嗯。\n我知道喔。");
    EXPECT_STREQ(FOOD_DESCRIPTIONS[0], "关东煮的主角之一。吸饱了\n汤汁的萝卜在关东煮界可以\n说是谁与争锋。");
    EXPECT_STREQ(TEXT_WELCOME, "欢迎光临");
    EXPECT_STREQ(TEXT_BILL_HEAD, "谢谢惠顾一共是\n");
    EXPECT_STREQ(TEXT_BILL_UNIT, "元");
    // the gap is an ideographic space
    EXPECT_STREQ(TEXT_STAY_LONGER, "增加了\xe3\x80\x80滞留的时间长度！");
    // Written as escapes because an ideographic space is hard to tell from ordinary spaces in an
    // editor. The hex escape ends where it should, since the character after it is not a hex
    // digit.
    EXPECT_STREQ(GUEST_PROFILES[2][PROFILE_CHECK], "老爹\xe3\x80\x80我吃饱了！");
}

TEST(ContentTablesTest, OwnerLinesAndFoodDescriptionsKeepTheirForm) {
    for (int n = 1; n < OWNER_LINE_COUNT; ++n)
        ExpectBlock("owner line " + std::to_string(n), OWNER_LINES[n], 1, 4, 18);
    for (int i = 0; i < FOOD_DESCRIPTION_COUNT; ++i)
        ExpectBlock("food " + std::to_string(i), FOOD_DESCRIPTIONS[i], 3, 3, 14);
}

TEST(ContentTablesTest, BalloonListsHoldConsecutiveIdsAndSaneFields) {
    // One less than STORY_LENGTHS for each guest, as entry 0 has no balloon.
    const int lengths[GUEST_COUNT] = {29, 28, 26, 19, 19, 24, 21, 21, 28, 24, 21, 23};
    int total = 0;
    for (int g = 0; g < GUEST_COUNT; ++g) {
        const BalloonData* list = BALLOON_DATA[g];
        // Fatal on purpose: the loop below indexes up to lengths[g], and a shorter list would be
        // read beyond its end mark.
        ASSERT_EQ(ListLength(list), lengths[g]) << "guest " << g;
        for (int i = 0; i < lengths[g]; ++i) {
            const BalloonData& d = list[i];
            // Ids run without gaps from (g + 1) * 1000 + 1. For g = 2 and i = 11 the id is 3012,
            // from which GetGuest must give back 2 and GetIndex 12.
            EXPECT_EQ(d.id, (g + 1) * 1000 + i + 1);
            EXPECT_EQ(d.GetGuest(), g) << d.id;
            EXPECT_EQ(d.GetIndex(), i + 1) << d.id;
            EXPECT_GE(d.image, 0) << d.id;
            EXPECT_LE(d.image, 6) << d.id;
            EXPECT_GE(d.rank, 0) << d.id;
            EXPECT_LE(d.rank, 2) << d.id;
            EXPECT_EQ(d.requiredGuest, 0) << d.id;
            EXPECT_TRUE(d.feel[0] || d.feel[1] || d.feel[2] || d.feel[3]) << d.id << " can never be said";
            // a prerequisite is an earlier snippet of the same guest
            if (d.prerequisite != 0) {
                // The field holds an index within the guest's own list, not a full id: 23 is right
                // where 1023 would fail. Demanding a smaller index than the snippet's own also
                // rules out a snippet that waits for itself and any circle of prerequisites.
                EXPECT_LT(d.prerequisite, 1000) << d.id;
                EXPECT_GE(d.prerequisite, 1) << d.id;
                EXPECT_LT(d.prerequisite, d.GetIndex()) << d.id;
            }
        }
        total += lengths[g];
    }
    EXPECT_EQ(total, 283);
}

TEST(ContentTablesTest, OwnerLinesAreCarriedOnceEachInGuestOrder) {
    // Gathers the numbers in table order and compares the whole sequence, so a line that is
    // missing, carried twice or out of order fails alike. An ownerLine of 0 means the snippet
    // carries none.
    std::vector<int> seen;
    for (int g = 0; g < GUEST_COUNT; ++g)
        for (const BalloonData* d = BALLOON_DATA[g]; d->id != 0; ++d)
            if (d->ownerLine != 0) seen.push_back(d->ownerLine);
    // numbered 1..32 by guest index, then snippet order (the owner menu reads them in its own guest order)
    std::vector<int> expected;
    for (int n = 1; n <= 32; ++n)
        expected.push_back(n);
    EXPECT_EQ(seen, expected);
}

TEST(ContentTablesTest, RanksEndingMasksAndPictureSixFollowTheDesign) {
    int ranks[3] = {0, 0, 0};
    for (int g = 0; g < GUEST_COUNT; ++g) {
        for (const BalloonData* d = BALLOON_DATA[g]; d->id != 0; ++d) {
            ++ranks[d->rank];
            // Just two snippets have a mask: 1029 has bit 2 (value 4) and 3026 has bit 5 (value
            // 32). They are the last snippets of guests 0 and 2, so lengthening either list raises
            // the question of where the mask belongs.
            int expectedMask = d->id == 1029 ? 1 << 2 : d->id == 3026 ? 1 << 5 : 0;
            EXPECT_EQ(d->endingMask, expectedMask) << d->id;
            // Picture 6 goes with the last feel slot alone; the reverse is not demanded, and slot
            // 3 appears with other pictures as well.
            if (d->image == 6) {
                EXPECT_TRUE(!d->feel[0] && !d->feel[1] && !d->feel[2] && d->feel[3]) << d->id;
            }
        }
    }
    // The three counts add up to 283, the total number of snippets. Changing one snippet's rank
    // therefore moves two of them.
    EXPECT_EQ(ranks[0], 102);
    EXPECT_EQ(ranks[1], 99);
    EXPECT_EQ(ranks[2], 82);
}

namespace {

// Joins one field of the list into a row such as "0 0 5", the form of the plan below. The field is
// chosen by a plain function pointer, to which a lambda without captures converts.
std::string Row(const BalloonData* list, int (*field)(const BalloonData&)) {
    std::string s;
    for (const BalloonData* d = list; d->id != 0; ++d)
        s += (s.empty() ? "" : " ") + std::to_string(field(*d));
    return s;
}

std::string FeelRow(const BalloonData* list) {
    std::string s;
    for (const BalloonData* d = list; d->id != 0; ++d) {
        if (!s.empty()) s += ' ';
        // Writes the numbers of the slots that are set, without a separator: feel[0] and feel[1]
        // together give "01". A snippet with no slot set would leave an empty place between two
        // spaces and so differ from the plan.
        for (int f = 0; f < 4; ++f)
            if (d->feel[f]) s += static_cast<char>('0' + f);
    }
    return s;
}

// "s after p" pairs and "s > n" owner pairs, in snippet order
std::string LinkRow(const BalloonData* list, bool owner) {
    std::string s;
    for (const BalloonData* d = list; d->id != 0; ++d) {
        int v = owner ? d->ownerLine : d->prerequisite;
        if (v == 0) continue;
        if (!s.empty()) s += ", ";
        s += std::to_string(d->GetIndex()) + (owner ? " > " : " after ") + std::to_string(v);
    }
    return s;
}

} // namespace

// The lists written out the other way round, as they are planned; any slip
// in the source table shows up as a differing row.
TEST(ContentTablesTest, BalloonListsMatchThePlannedValues) {
    // Each string holds one column of a guest's list. The first three have one item per snippet,
    // so position counts: the 25th image of guest 0 is 6 and belongs to 1025. The last two list
    // only the snippets that have a link.
    struct Plan {
        const char* image;
        const char* feel;
        const char* rank;
        const char* prerequisite;
        const char* owner;
    } plans[GUEST_COUNT] = {
        {"0 0 5 0 0 0 0 5 2 2 3 2 2 4 5 5 1 1 3 3 3 4 5 0 6 3 3 3 5",
         "0 0 0 0 0 01 01 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 3 3 3 3 3",
         "0 0 0 0 0 0 0 2 0 0 0 1 0 0 0 0 1 1 2 2 1 2 2 2 2 1 2 2 2", "25 after 23, 26 after 21, 29 after 28",
         "5 > 1, 18 > 2, 19 > 3, 20 > 4, 22 > 5, 23 > 6, 24 > 7, 25 > 8, 29 > 9"},
        {"0 2 4 2 5 2 2 2 2 1 5 5 2 2 2 2 3 4 3 5 1 3 2 2 5 1 4 6",
         "0 0 0 0 01 01 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 3 3 3 3 3",
         "0 0 0 0 0 0 0 0 0 0 0 1 0 1 1 1 2 1 2 1 2 1 1 1 2 2 1 2",
         "14 after 9, 15 after 9, 16 after 8, 19 after 10, 20 after 19, 21 after 10, 25 after 20, "
         "26 after 21, 28 after 27",
         "10 > 10, 28 > 11"},
        {"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 5 2 6",
         "0 0 0 01 01 01 01 12 12 12 12 12 12 12 12 123 123 123 123 123 23 23 23 23 3 3",
         "0 0 0 0 0 0 0 0 1 1 1 1 1 1 1 1 0 1 1 1 2 2 2 2 2 2", "25 after 22, 26 after 25",
         "15 > 12, 26 > 13"},
        {"2 2 2 2 2 2 2 2 2 2 6 6 6 3 3 4 0 0 0", "1 1 12 2 2 2 2 3 3 3 3 3 3 012 12 01 0123 0123 12",
         "1 1 1 1 1 1 1 2 2 2 1 2 1 0 0 0 0 0 0", "12 after 10, 13 after 12", "7 > 14, 13 > 15"},
        {"2 2 2 2 2 2 2 2 2 2 2 6 6 6 4 4 2 0 0", "1 1 12 2 2 2 2 2 23 3 3 3 3 3 12 12 01 01 0123",
         "1 1 1 1 1 1 1 1 1 2 2 2 2 2 0 0 0 0 0", "13 after 12, 14 after 13", "8 > 16, 14 > 17"},
        {"0 2 2 4 4 5 4 4 4 5 3 4 3 3 5 4 5 2 5 5 5 6 6 6",
         "0 0 0 01 01 1 1 1 1 1 1 2 2 2 2 23 23 23 3 3 3 3 3 3",
         "0 0 0 0 0 0 0 0 0 1 2 1 2 2 1 1 1 1 2 2 2 2 2 2", "22 after 19, 23 after 22, 24 after 23",
         "7 > 18, 24 > 19"},
        {"0 0 2 2 3 2 3 3 3 3 3 3 2 3 3 3 3 3 5 6 6", "0 0 0 01 1 1 1 1 1 1 12 2 2 2 2 2 23 3 3 3 3",
         "0 0 0 0 0 0 0 1 1 1 1 1 0 1 1 2 2 2 2 2 2", "8 after 5, 20 after 18, 21 after 20",
         "18 > 20, 21 > 21"},
        {"0 0 0 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 6 6", "0 0 0 0 0 0 01 1 1 1 12 12 12 2 2 2 2 2 23 3 3",
         "0 0 0 0 1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2", "18 after 12, 20 after 18, 21 after 20",
         "12 > 22, 21 > 23"},
        {"5 3 5 5 5 3 5 3 3 5 3 3 3 5 1 3 3 1 3 3 3 1 1 3 5 6 6 6",
         "0 0 0 0 01 01 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 3 3 3 3 3 3 3",
         "0 0 2 0 0 0 0 1 1 1 1 1 1 1 1 1 2 1 1 2 2 2 2 2 2 2 2 2",
         "24 after 22, 26 after 24, 27 after 24, 28 after 27", "6 > 24, 28 > 25"},
        {"0 0 0 3 3 3 3 4 0 0 5 5 1 1 2 4 5 0 1 6 6 6 5 6",
         "0 0 0 01 01 1 1 1 12 12 12 12 12 12 12 2 2 2 2 3 3 3 3 3",
         "0 0 0 1 1 0 0 0 0 0 0 1 1 1 1 0 1 0 1 2 2 2 2 2",
         "20 after 19, 21 after 20, 23 after 21, 24 after 23", "20 > 26, 24 > 27"},
        {"0 0 0 1 2 1 2 1 1 1 1 1 1 1 5 5 5 3 3 3 6",
         "0 0 0 01 01 01 01 12 12 12 12 12 12 12 23 23 23 23 23 3 3",
         "0 0 0 0 0 0 0 0 0 1 1 1 1 1 2 2 2 2 2 2 2",
         "17 after 16, 18 after 16, 19 after 16, 20 after 19, 21 after 20", "16 > 28, 21 > 29"},
        {"5 0 5 0 0 5 5 0 5 0 0 0 5 5 0 0 5 5 0 0 0 0 0",
         "0 0 0 1 0 0 0 01 12 12 12 12 2 2 2 12 2 2 23 3 3 3 3",
         "2 0 0 2 1 0 1 1 0 0 0 1 2 2 2 1 0 0 2 1 1 1 0", "", "7 > 30, 11 > 31, 23 > 32"},
    };
    for (int g = 0; g < GUEST_COUNT; ++g) {
        const BalloonData* list = BALLOON_DATA[g];
        // The row is a std::string, so the comparison with the plan's const char* is by content,
        // and a failure prints both rows in full.
        EXPECT_EQ(Row(list, [](const BalloonData& d) { return static_cast<int>(d.image); }), plans[g].image)
            << "guest " << g;
        EXPECT_EQ(FeelRow(list), plans[g].feel) << "guest " << g;
        EXPECT_EQ(Row(list, [](const BalloonData& d) { return static_cast<int>(d.rank); }), plans[g].rank)
            << "guest " << g;
        EXPECT_EQ(LinkRow(list, false), plans[g].prerequisite) << "guest " << g;
        EXPECT_EQ(LinkRow(list, true), plans[g].owner) << "guest " << g;
    }
}

// Every unwritten text carried this marker while the writing was going on.
TEST(ContentTablesTest, NoPlaceholderIsLeft) {
    // Searches the tables only; the picture texts read from files are not part of AllTexts.
    for (const Text& t : AllTexts())
        EXPECT_EQ(std::strstr(t.text, "待写"), nullptr) << t.where << ": " << t.text;
}

namespace {

// The picture texts sit in tools/assets/text/ of the same checkout.
std::string AssetTextPath(const char* name) {
    std::string here = __FILE__;
    // The last match is taken, so a checkout that itself lies below a directory of the same name
    // still resolves. A relative __FILE__ gives a relative path, which holds only when the test
    // runs from the directory the compiler used.
    size_t cut = here.rfind("tests/game/");
    if (cut == std::string::npos) return name;
    return here.substr(0, cut) + "tools/assets/text/" + name;
}

// Appends to *lines without clearing it, so several files can be gathered in one vector. Binary
// mode keeps the bytes as they are on any platform; a carriage return would stay in its line and
// count towards the width.
bool ReadLines(const char* name, std::vector<std::string>* lines) {
    std::ifstream in(AssetTextPath(name), std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line))
        lines->push_back(line);
    return true;
}

// Splits at lines holding only "---".
std::vector<std::vector<std::string>> Pages(const std::vector<std::string>& lines) {
    // Starts with one page, so n separators make n + 1 pages: five help pages need four "---"
    // lines. A separator at the very end adds an empty page, which the page count or ExpectPage
    // then reports.
    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& line : lines) {
        if (line == "---")
            pages.emplace_back();
        else
            pages.back().push_back(line);
    }
    return pages;
}

void ExpectPage(const std::string& where, const std::vector<std::string>& page, size_t maxLines,
                int maxWidth) {
    // Two lines at least, so a page with a heading and nothing below it fails.
    EXPECT_GE(page.size(), 2u) << where;
    EXPECT_LE(page.size(), maxLines) << where;
    for (const std::string& line : page) {
        int width = CountCodePoints(line);
        EXPECT_GE(width, 1) << where << " has an empty or broken line";
        EXPECT_LE(width, maxWidth) << where << ": \"" << line << "\"";
    }
}

} // namespace

TEST(ContentTablesTest, HelpHasFivePagesEachWithAHeading) {
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines("help.txt", &lines)) << AssetTextPath("help.txt");
    std::vector<std::vector<std::string>> pages = Pages(lines);
    ASSERT_EQ(pages.size(), 5u);
    for (size_t i = 0; i < pages.size(); ++i)
        ExpectPage("help page " + std::to_string(i), pages[i], 13, 16);
}

TEST(ContentTablesTest, EndingsHaveTwoPagesForEachGuestInOrder) {
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines("endings.txt", &lines)) << AssetTextPath("endings.txt");
    std::vector<std::vector<std::string>> sections;
    for (const std::string& line : lines) {
        // rfind with position 0 can match only at the start, which makes this a "begins with" test
        // that does not search the rest of the line.
        if (line.rfind("# ", 0) == 0) {
            // The count of sections so far is the number the next heading must have: the first is
            // "# 0", the second "# 1". A skipped, repeated or misplaced guest shows up here.
            EXPECT_EQ(line, "# " + std::to_string(sections.size()));
            sections.emplace_back();
        } else {
            // Fatal because back() on an empty vector is undefined.
            ASSERT_FALSE(sections.empty()) << "text before the first section: " << line;
            sections.back().push_back(line);
        }
    }
    ASSERT_EQ(static_cast<int>(sections.size()), GUEST_COUNT);
    for (int g = 0; g < GUEST_COUNT; ++g) {
        // The "---" lines were kept as ordinary lines of the section, so the page break can be
        // found inside it now.
        std::vector<std::vector<std::string>> pages = Pages(sections[g]);
        ASSERT_EQ(pages.size(), 2u) << "ending " << g;
        ExpectPage("ending " + std::to_string(g) + " page 0", pages[0], 8, 16);
        ExpectPage("ending " + std::to_string(g) + " page 1", pages[1], 8, 16);
    }
}

TEST(ContentTablesTest, CreditsAreValidUtf8) {
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLines("credits.txt", &lines)) << AssetTextPath("credits.txt");
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_GE(CountCodePoints(line), 0) << line;
}

namespace {

// A teaser as the eye reads it on a balloon: the words without the marks.
std::string TeaserWords(const std::string& teaser) {
    static const char* const MARKS[] = {"…", "！", "？", "，", "。", "、", "～"};
    std::string s = teaser;
    for (const char* mark : MARKS) {
        // The marks are several bytes long, so the byte length is erased and not one char.
        // Searching again from the start finds repeated marks, and the loop ends because each
        // round shortens the string. "好冷…" becomes "好冷".
        size_t len = std::strlen(mark);
        for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark))
            s.erase(at, len);
    }
    return s;
}

// Every text a player reads: the tables and the words the pictures carry.
// The picture lines are read into *lines, which must outlive the result.
std::vector<Text> AllTextsAndPictureWords(std::vector<std::string>* lines) {
    std::vector<Text> all = AllTexts();
    std::vector<std::string> names;
    for (const char* name : {"help.txt", "endings.txt", "credits.txt", "captions.txt"}) {
        size_t before = lines->size();
        EXPECT_TRUE(ReadLines(name, lines)) << AssetTextPath(name);
        // Gives the lines just added the name of their file and leaves earlier names alone, so
        // names[i] stays the source of line i.
        names.resize(lines->size(), name);
        EXPECT_GT(lines->size(), before) << name;
    }
    // The c_str pointers are taken only after the last file is read: a growing vector moves its
    // strings, and pointers taken earlier could dangle.
    for (size_t i = 0; i < lines->size(); ++i)
        all.push_back({names[i], (*lines)[i].c_str()});
    return all;
}

} // namespace

TEST(ContentTablesTest, BalloonsOfOneGuestCanBeToldApart) {
    for (int g = 0; g < GUEST_COUNT; ++g) {
        std::set<std::string> seen;
        for (int i = 1; i < STORY_LIST_LENGTHS[g]; ++i) {
            std::string words = TeaserWords(STORY_TEASERS[g][i]);
            // insert reports false when the words are already in the set, so two teasers that
            // differ only in their marks count as a repeat.
            EXPECT_TRUE(seen.insert(words).second)
                << "teaser " << (g + 1) * 1000 + i << " \"" << STORY_TEASERS[g][i] << "\" repeats another";
        }
    }
    // guests greeting alike may sit side by side; their balloons must still differ
    for (int a = 0; a < GUEST_COUNT; ++a) {
        for (int b = a + 1; b < GUEST_COUNT; ++b) {
            // By the arrival lines fixed above, guests 7 and 11 are the one pair that passes, both
            // saying "打扰啰！". Their 21 and 23 teasers are then compared each with each.
            if (std::strcmp(GUEST_PROFILES[a][PROFILE_APPEAR], GUEST_PROFILES[b][PROFILE_APPEAR]) != 0)
                continue;
            for (int i = 1; i < STORY_LIST_LENGTHS[a]; ++i)
                for (int j = 1; j < STORY_LIST_LENGTHS[b]; ++j)
                    EXPECT_NE(TeaserWords(STORY_TEASERS[a][i]), TeaserWords(STORY_TEASERS[b][j]))
                        << "teasers " << (a + 1) * 1000 + i << " and " << (b + 1) * 1000 + j;
        }
    }
}

// Mainland usage. The fixed lines (arrivals, leavings, owner line 5) keep
// their own wording and are the only ones allowed 喔, 啰 and ・.
TEST(ContentTablesTest, TextsKeepMainlandUsage) {
    // words with no Mainland use in these texts (前辈, 合格 or 同期 have one, elsewhere):
    // 气球 is a toy, the speech balloons are 气泡; a heater is 取暖器; 汤头 is 汤 or
    // 汤底; lists join with ／ or 、, not ·
    static const char* const NEVER[] = {
        "...",  "传讯息", "群组", "暖暖包", "底片", "公车", "重考", "顾店",     "便当",       "设定", "量表",
        "干瓢", "小小声", "代班", "汤头",   "暖炉", "提早", "气球", "一次算好", "存在感很薄", "·",
    };
    static const char* const FIXED_ONLY[] = {"喔", "啰", "・"};
    // The exempt texts are known by their whole content, not by their place in a table. The
    // exemption covers the FIXED_ONLY marks alone; the NEVER words are checked before it and apply
    // to the fixed lines as well.
    std::set<std::string> fixed = {OWNER_LINES[5]};
    for (int g = 0; g < GUEST_COUNT; ++g) {
        fixed.insert(GUEST_PROFILES[g][PROFILE_APPEAR]);
        fixed.insert(GUEST_PROFILES[g][PROFILE_CHECK]);
    }
    // Declared outside the loop because the texts of the picture files point into it.
    std::vector<std::string> pictureLines;
    for (const Text& t : AllTextsAndPictureWords(&pictureLines)) {
        std::string text = t.text;
        for (const char* word : NEVER)
            EXPECT_EQ(text.find(word), std::string::npos) << t.where << " says " << word << ": " << text;
        if (fixed.count(text)) continue;
        // 啰嗦 is a word of its own
        std::string free = text;
        for (size_t at = free.find("啰嗦"); at != std::string::npos; at = free.find("啰嗦"))
            free.erase(at, std::strlen("啰嗦"));
        for (const char* mark : FIXED_ONLY)
            EXPECT_EQ(free.find(mark), std::string::npos) << t.where << " says " << mark << ": " << text;
    }
    // 山芋 is a sweet potato in much of the country: the descriptions say 山药,
    // while the ingredients keep their catalogue names
    for (int i = 0; i < FOOD_DESCRIPTION_COUNT; ++i)
        EXPECT_EQ(std::string(FOOD_DESCRIPTIONS[i]).find("山芋"), std::string::npos) << "food " << i;
}

namespace {

// Lengths of the runs of "…" in s, in order.
std::vector<int> EllipsisRuns(const std::string& s) {
    // For "a……b…" the result is {2, 1}. A run is counted to its end before the search goes on,
    // otherwise a double ellipsis would look like two single ones.
    static const std::string DOT = "…";
    std::vector<int> runs;
    size_t at = s.find(DOT);
    while (at != std::string::npos) {
        int n = 0;
        // At the end of the string compare sees an empty rest, which differs from the mark, so the
        // loop stops there without reading past the end.
        while (s.compare(at, DOT.size(), DOT) == 0) {
            ++n;
            at += DOT.size();
        }
        runs.push_back(n);
        at = s.find(DOT, at);
    }
    return runs;
}

} // namespace

// The full texts take the standard "……"; the teasers and titles a balloon or
// a list shows keep the one "…" of their short form; the fixed lines (the
// arrivals and leavings, owner line 5, teaser and title 1001) stay as they are.
TEST(ContentTablesTest, FullTextsUseTheDoubleEllipsisAndShortFormsTheSingle) {
    struct Kind {
        const char* name;
        int run;
        std::vector<Text> texts;
    };
    // The number is the only run length allowed in that kind: a full text with one or three marks
    // in a row fails, and so does a teaser with two.
    std::vector<Kind> kinds = {{"full text", 2, {}}, {"short form", 1, {}}};
    for (int g = 0; g < GUEST_COUNT; ++g) {
        kinds[0].texts.push_back({"profile " + std::to_string(g), GUEST_PROFILES[g][PROFILE_INTRO]});
        for (int i = 1; i < STORY_LIST_LENGTHS[g]; ++i) {
            std::string id = std::to_string((g + 1) * 1000 + i);
            kinds[0].texts.push_back({"text " + id, STORY_TEXTS[g][i]});
            kinds[1].texts.push_back({"teaser " + id, STORY_TEASERS[g][i]});
            kinds[1].texts.push_back({"title " + id, STORY_TITLES[g][i]});
        }
    }
    for (int n = 1; n < OWNER_LINE_COUNT; ++n)
        if (n != 5) kinds[0].texts.push_back({"owner line " + std::to_string(n), OWNER_LINES[n]});
    for (int i = 0; i < FOOD_DESCRIPTION_COUNT; ++i)
        kinds[0].texts.push_back({"food " + std::to_string(i), FOOD_DESCRIPTIONS[i]});
    std::vector<std::string> lines;
    std::vector<std::string> names;
    for (const char* name : {"help.txt", "endings.txt", "credits.txt"}) {
        EXPECT_TRUE(ReadLines(name, &lines)) << AssetTextPath(name);
        names.resize(lines.size(), name);
    }
    // Filled in after the last read for the same reason as in AllTextsAndPictureWords: the texts
    // point into lines.
    for (size_t i = 0; i < lines.size(); ++i)
        kinds[0].texts.push_back({names[i], lines[i].c_str()});
    for (const Kind& kind : kinds) {
        int seen = 0;
        for (const Text& t : kind.texts) {
            for (int run : EllipsisRuns(t.text)) {
                EXPECT_EQ(run, kind.run) << kind.name << ", " << t.where << ": " << t.text;
                ++seen;
            }
        }
        // both forms are in use, so a check that finds nothing has gone wrong
        EXPECT_GT(seen, 0) << kind.name;
    }
    EXPECT_EQ(EllipsisRuns(OWNER_LINES[5]), std::vector<int>{1});
    EXPECT_EQ(EllipsisRuns(GUEST_PROFILES[3][PROFILE_CHECK]), std::vector<int>{1});
}
